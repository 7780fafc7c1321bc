/*
 * Builds symbols from variable-length records and moves them along their paths. initObject copies
 * each record into one object with its step counter at 0; inclementCount advances that counter,
 * and currentPosition turns it into a pair of path entries. getCurrentObjectDataFromXY compares
 * that derived position, not x and y.
 */
#include "Quest/Symbol.h"

namespace mivet {

int Symbol::getRawDataLength() const { return recordCount(); }

void Symbol::initObject() {
    const RawWords records = getRawData();
    std::size_t at = 0;
    for (const std::unique_ptr<MapObj>& p : objects_) {
        MapObj& o = *p;
        const int len = records.at(at);
        o.id = static_cast<uint8_t>(records.at(at + 1) & 0xFF);
        o.type = static_cast<uint8_t>(records.at(at + 2) & 0xFF);
        const int max = records.at(at + 3);
        o.x = records.at(at + kHeaderWords);
        o.y = records.at(at + kHeaderWords + 1);
        o.counters["max"] = max;
        o.counters["count"] = 0;
        o.path.clear();
        for (int v = 0; v < 2 * max; ++v) o.path.push_back(records.at(at + kHeaderWords + static_cast<std::size_t>(v)));
        o.joint = JointInfo();
        o.visible = 0;
        o.sprite = nullptr;
        o.iconSprite = nullptr;
        // A length of 0 or less still moves on by one word; a negative one would wrap in the
        // unsigned cast.
        at += static_cast<std::size_t>(len > 0 ? len : 1);
    }
}

void Symbol::inclementCount(MapObj* obj) const {
    if (!obj) return;
    int& count = obj->counters["count"];
    // With max 3 the counter runs 0, 1, 2, 0; with max 0 it stays at 0.
    if (++count >= obj->counter("max")) count = 0;
}

bool Symbol::currentPosition(const MapObj& symbol, int& x, int& y) {
    const long long i = 2LL * symbol.counter("count");
    if (i < 0 || i + 1 >= static_cast<long long>(symbol.path.size())) return false;
    x = symbol.path[static_cast<std::size_t>(i)];
    y = symbol.path[static_cast<std::size_t>(i) + 1];
    return true;
}

MapObj* Symbol::getCurrentObjectDataFromXY(int x, int y) const {
    for (const std::unique_ptr<MapObj>& o : objects_) {
        int sx = 0, sy = 0;
        if (currentPosition(*o, sx, sy) && sx == x && sy == y) return o.get();
    }
    return nullptr;
}

}  // namespace mivet
