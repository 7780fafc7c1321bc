// The common shape of the quest map's three tables (cells, gimmicks,
// symbols): one raw array of 16-bit words and one owned MapObj per object
// it describes.
//
//   class ChMap : public r4ChipBase<ChMap> { ... the four virtual slots ... };
//   ChMap cells;
//   cells.createObject(words);          // getRawDataLength() objects, then initObject()
//   MapObj* o = cells.getObjectDataFromXY(3, 5);
//
// The arrays are outside input: they are checked whole (QuestMapCheck)
// before a table is built from them, and every word is read through
// RawWords, which reads 0 past the end, so a table built from an unchecked
// array still reads nothing outside it. The raw words are not owned and
// must outlive the table; the objects are owned. Game thread.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "Quest/JointInfo.h"
#include "Quest/MapObj.h"
#include "Quest/RawWords.h"

namespace mivet {

template <class T>
class r4ChipBase {
public:
    r4ChipBase() = default;
    r4ChipBase(const r4ChipBase&) = delete;
    r4ChipBase& operator=(const r4ChipBase&) = delete;

    // ---- the virtual slots, in their order
    // Fills the created objects from the raw words.
    virtual void initObject() = 0;
    virtual ~r4ChipBase() = default;
    // The number of objects the raw words describe (0 for a negative count).
    virtual int getRawDataLength() const = 0;
    // The words that describe the objects (after the table's own header).
    virtual RawWords getRawData() const = 0;
    // The first object, in list order, whose x and y are these; null when none.
    virtual MapObj* getObjectDataFromXY(int x, int y) const {
        for (const std::unique_ptr<MapObj>& o : objects_)
            if (o->x == x && o->y == y) return o.get();
        return nullptr;
    }

    // Remembers raw, makes getRawDataLength() empty objects and fills them.
    void createObject(const RawWords& raw) {
        raw_ = raw;
        objects_.clear();
        const int n = getRawDataLength();
        objects_.reserve(n > 0 ? static_cast<std::size_t>(n) : 0);
        for (int i = 0; i < n; ++i) objects_.push_back(std::make_unique<MapObj>());
        initObject();
    }
    // The joint record of a word's joint bits.
    JointInfo Set_Joint(int bits) const { return JointInfo::fromBits(bits); }

    const RawWords& raw() const { return raw_; }
    std::size_t count() const { return objects_.size(); }
    MapObj* at(std::size_t i) const { return i < objects_.size() ? objects_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<MapObj>>& objects() const { return objects_; }

protected:
    // Word 0 as a record count (the gimmick and symbol arrays); 0 when negative.
    int recordCount() const {
        const int n = raw_.at(0);
        return n < 0 ? 0 : n;
    }

    RawWords raw_;
    std::vector<std::unique_ptr<MapObj>> objects_;
};

}  // namespace mivet
