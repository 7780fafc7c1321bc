/*
 * Fills an item from its id and the texts handed in.
 */
#include "Common/ItemInfo.h"

#include <cstdio>

ItemInfo ItemInfo::make(int32_t id, std::string name, std::string description) {
    ItemInfo item;
    item.id = id;
    item.name = std::move(name);
    item.description = std::move(description);
    char buffer[64];
    // Five digits is a minimum width: id 123456 is not cut and gives "item_123456_t1.jpg".
    std::snprintf(buffer, sizeof buffer, "item_%05d_t1.jpg", id);
    item.thumbImage = buffer;
    std::snprintf(buffer, sizeof buffer, "item_%05d_l1.jpg", id);
    item.largeImage = buffer;
    return item;
}
