// One row of a layout table: an image of a screen with its box in the
// 320 x 480 design frame (origin top left, y down), draw priority, tag and kind.
//
//   const OT_INFO& row = table.Data[3];
//   if (row.Type != 0) use(row.Filename, row.Tag);
//
// Plain value; any thread. A new row is all zeros.
#pragma once
#include <cstdint>

struct OT_INFO {
    int32_t Tag = 0;         // the tag the row's node gets
    bool Disp = false;       // initially visible
    int32_t Prio = 0;        // draw priority: the node's z order is 200 - Prio
    int32_t Type = 0;        // the row's kind; 0 is an empty row
    float x = 0, y = 0, w = 0, h = 0;
    float a = 0;             // kept and saved, never applied
    char Filename[64] = {};  // image file name, at most 63 bytes
};
