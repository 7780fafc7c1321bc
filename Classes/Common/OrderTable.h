// A screen's layout table: up to 199 rows read from a layout file in the
// cache directory, each an image with its box, draw priority, tag and kind.
//
//   OrderTable table;                         // 0 rows, every row zeroed
//   if (table.Load_IniFile("mypage.ini")) {
//       kite::Point at = table.Get_Position(2);   // centre of row 2, engine frame
//       int z = table.Get_ZOrder(2);              // 200 - Prio
//       kite::Rect box = table.Get_Rect(2);       // (0, 0, w, h)
//   }
//
// Layout file: [Form] NumSection = N, then [Section1] .. [SectionN] with the
// keys Tag, Disp, Prio, Type, x, y, w, h, a, Filename (read through
// r4IniFile: names in any case, values untrimmed, a missing key 0, false
// or an empty name). Boxes are in the 320 x 480 design frame with the
// origin at the top left; positions come out in the engine's bottom-left
// frame.
//
// A scene owns its tables by value. Game thread only.
#pragma once
#include <cstdint>

#include "Common/OT_INFO.h"
#include "engine/Types.h"

namespace kite {
class Node;
}

class OrderTable {
public:
    static constexpr int MAX_ORDER = 200;     // rows held
    static constexpr int kMaxRowsRead = 199;  // rows a file may fill
    static constexpr float kFrameHeight = 480.0f;

    int32_t NumData = 0;
    OT_INFO Data[MAX_ORDER];

    // Back to 0 rows, every row zeroed.
    void Clear();

    // Clears the table and reads the layout file of that plain file name in
    // the cache directory; the row count is NumSection capped at 199. 1 when
    // the file was read, else 0 with the table empty (one diagnostic).
    int Load_IniFile(const char* name);
    // The same from a full path.
    int Load_IniFilePath(const char* path);
    // Writes the table back as a layout file. 1 when written, else 0.
    int Save_IniFile(const char* path) const;
    // Reads the packed form of a table (see the implementation for the
    // framing). 1 when the whole file was read; 0 for a missing or cut file,
    // which leaves the table empty.
    int loadData(const char* path);
    // Every row read, as three level-4 diagnostic lines each.
    void Log_Data() const;

    // ---- a row's geometry; a row outside 0 to 199 reads as a zeroed row
    // The centre of the row's box in the engine frame: (x + w/2, 480 - y - h/2).
    kite::Point Get_Position(int row) const;
    // Origin (0, 0), size (w, h).
    kite::Rect Get_Rect(int row) const;
    // The z order the row's node is added with: 200 - Prio.
    int Get_ZOrder(int row) const;
    const OT_INFO& Get_Info(int row) const;

    // The engine-frame centre of a box given in the design frame.
    static kite::Point positionOf(float x, float y, float w, float h);
    static int zOrderOf(int prio) { return MAX_ORDER - prio; }

    // ---- display (the screen side lives in OrderTableDisplay)
    void Display(kite::Node* layer) const;
    void Display_ByType(kite::Node* layer, int type) const;
    void Display_ByIndex(kite::Node* layer, int row) const;
    static void Add_OtData(kite::Node* layer, const char* file, int tag, int prio, const kite::Point& point,
                           const kite::Size& size, bool disp, int type, float a);
};
