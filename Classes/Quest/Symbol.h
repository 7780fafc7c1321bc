// The quest map's wandering symbols: one object per record of "symbol_dat"
// (word 0 the record count N, then N records: length, id, type, max and
// max x, y positions of its path; the first is where it starts).
//
//   mivet::Symbol symbols;
//   symbols.createObject(symbolWords);
//   symbols.inclementCount(s);                                // one step along its path
//   mivet::MapObj* here = symbols.getCurrentObjectDataFromXY(5, 9);   // who stands there now
//
// Types: 1 kagami, 2 greeting, 3 miko shop, 4 raid boss. x and y stay the
// start (getObjectDataFromXY finds a symbol only there); the position now
// is path[2 * count], path[2 * count + 1]. Present (visible) is 0 until
// the symbol's sprite is made. Game thread.
#pragma once
#include "Quest/r4ChipBase.h"

namespace mivet {

class Symbol : public r4ChipBase<Symbol> {
public:
    static constexpr int kKagami = 1;
    static constexpr int kGreeting = 2;
    static constexpr int kMikoShop = 3;
    static constexpr int kRaidBoss = 4;
    static constexpr int kHeaderWords = 4;  // length, id, type, max

    void initObject() override;
    // Word 0, the record count (0 when negative).
    int getRawDataLength() const override;
    RawWords getRawData() const override { return raw_.from(1); }

    // count + 1, back to 0 at max: the symbol loops over its path.
    void inclementCount(MapObj* obj) const;
    // The first symbol whose position now is (x, y); null when none.
    MapObj* getCurrentObjectDataFromXY(int x, int y) const;
    // Where a symbol stands now; false (out untouched) when its count
    // names no position of its path.
    static bool currentPosition(const MapObj& symbol, int& x, int& y);
};

}  // namespace mivet
