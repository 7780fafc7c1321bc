/*
 * Decodes the grid's cell words into one object per cell and finds a cell again by its
 * coordinates. Both directions rely on the row-by-row cell order, so initObject's division and
 * cellAt's multiplication must change together.
 */
#include "Quest/ChMap.h"

namespace mivet {

int ChMap::getRawDataLength() const {
    const long long w = width(), h = height();
    return w < 1 || h < 1 ? 0 : static_cast<int>(w * h);
}

void ChMap::initObject() {
    const RawWords cells = getRawData();
    const int w = width();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        MapObj& o = *objects_[i];
        const uint16_t word = static_cast<uint16_t>(cells.at(i));
        o.type = static_cast<uint8_t>(word & kCellTypeMask);
        o.joint = Set_Joint(word & kJointMask);
        o.visible = (word & kHiddenMask) == 0 ? 1 : 0;
        o.sprite = nullptr;
        o.iconSprite = nullptr;
        if (o.type != 0) {
            // With a width of 5, cell 13 gets column 3 and row 2, and cellAt(3, 2) gets back to 2
            // * 5 + 3 = 13.
            o.x = static_cast<int32_t>(i % static_cast<std::size_t>(w));
            o.y = static_cast<int32_t>(i / static_cast<std::size_t>(w));
        }
    }
}

MapObj* ChMap::cellAt(int x, int y) const {
    if (!onGrid(x, y)) return nullptr;
    return at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width()) + static_cast<std::size_t>(x));
}

}  // namespace mivet
