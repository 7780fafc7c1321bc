// An item record with its texts and its two image file names.
//
//   ItemInfo item = ItemInfo::make(12, "體力回復藥", "回復全部體力");
//   item.thumbImage;   // "item_00012_t1.jpg"
#pragma once
#include <cstdint>
#include <string>

struct ItemInfo {
    int32_t id = 0;
    std::string name;
    std::string description;
    std::string thumbImage;   // "item_%05d_t1.jpg"
    std::string largeImage;   // "item_%05d_l1.jpg"

    static ItemInfo make(int32_t id, std::string name, std::string description);
};
