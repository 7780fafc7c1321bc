/*
 * Turns gimmick records of varying length into objects and swings their counters. The length that
 * opens each record is the only way to the next one, so records are read front to back. initObject
 * sets the counters that inclementCount later moves.
 */
#include "Quest/Gimmick.h"

namespace mivet {

int Gimmick::getRawDataLength() const { return recordCount(); }

void Gimmick::initObject() {
    const RawWords records = getRawData();
    std::size_t at = 0;
    for (const std::unique_ptr<MapObj>& p : objects_) {
        MapObj& o = *p;
        const int len = records.at(at);
        const uint16_t word = static_cast<uint16_t>(records.at(at + 1));
        o.type = static_cast<uint8_t>(word & kCellTypeMask);
        o.joint = Set_Joint(word & kJointMask);
        o.visible = (word & kHiddenMask) == 0 ? 1 : 0;
        o.x = records.at(at + 2);
        o.y = records.at(at + 3);
        const int max = records.at(at + 4);
        o.counters["max"] = max;
        o.counters["reverse"] = 0;
        o.counters["count"] = 0;
        o.path.clear();
        for (int v = 0; v < max; ++v) o.path.push_back(records.at(at + kHeaderWords + static_cast<std::size_t>(v)));
        o.sprite = nullptr;
        o.iconSprite = nullptr;
        // A checked array never has a record length below 1; an unchecked
        // one still moves on.
        at += static_cast<std::size_t>(len > 0 ? len : 1);
    }
}

void Gimmick::inclementCount(MapObj* obj) const {
    if (!obj) return;
    const int max = obj->counter("max");
    int& count = obj->counters["count"];
    int& reverse = obj->counters["reverse"];
    // The turn below needs two values: with max 1 it would set the count to max - 2 = -1.
    if (max < 2) {
        count = 0;
        reverse = 0;
        return;
    }
    // With max 3 the count runs 0, 1, 2, 1, 0, 1: stepping to 3 turns back to 1, and stepping to
    // -1 turns forward to 1.
    if (reverse == 0) {
        if (++count >= max) {
            count = max - 2;
            reverse = 1;
        }
    } else if (--count < 0) {
        count = 1;
        reverse = 0;
    }
}

}  // namespace mivet
