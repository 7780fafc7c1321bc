// The quest map's gimmicks: one object per record of "gimmick_dat" (word 0
// the record count N, then N records, each starting with its own length in
// words: the type word, x, y, max and the max values).
//
//   mivet::Gimmick gimmicks;
//   gimmicks.createObject(gimmickWords);
//   mivet::MapObj* g = gimmicks.getObjectDataFromXY(3, 4);   // the gimmick on that square
//   gimmicks.inclementCount(g);                             // one step of its counter
//
// Types: 1 pointer, 2 turn arrow (values: direction words), 3 warp (the
// target's column and row), 4 switch (column/row pairs of hidden squares).
// Counters "max" (the value count), "count" (the value in use) and
// "reverse". Game thread.
#pragma once
#include "Quest/r4ChipBase.h"

namespace mivet {

class Gimmick : public r4ChipBase<Gimmick> {
public:
    static constexpr int kPointer = 1;
    static constexpr int kTurnArrow = 2;
    static constexpr int kWarp = 3;
    static constexpr int kSwitch = 4;
    static constexpr int kHeaderWords = 5;  // length, type word, x, y, max

    void initObject() override;
    // Word 0, the record count (0 when negative).
    int getRawDataLength() const override;
    RawWords getRawData() const override { return raw_.from(1); }

    // Moves the counter back and forth over 0 .. max - 1: 0, 1, .., max - 1,
    // max - 2, .., 0, 1, ... A gimmick with fewer than two values keeps
    // count 0 (a swing needs two).
    void inclementCount(MapObj* obj) const;
};

}  // namespace mivet
