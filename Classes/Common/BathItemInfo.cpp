/*
 * Derives a bath item's two image names from its id, leaving value and texts at their defaults.
 */
#include "Common/BathItemInfo.h"

#include <cstdio>

BathItemInfo BathItemInfo::make(int32_t id) {
    BathItemInfo item;
    item.id = id;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "bath_item_%05d_t1.jpg", id);
    item.thumbImage = buffer;
    std::snprintf(buffer, sizeof buffer, "bath_item_%05d_l1.jpg", id);
    item.largeImage = buffer;
    return item;
}
