// A bath item record: its id and two image file names.
//
//   BathItemInfo item = BathItemInfo::make(3);   // "bath_item_00003_t1.jpg", "bath_item_00003_l1.jpg"
#pragma once
#include <cstdint>
#include <string>

struct BathItemInfo {
    int32_t id = 0;
    int32_t value = 0;
    std::string name;          // empty when made from an id alone
    std::string description;   // likewise
    std::string thumbImage;    // "bath_item_%05d_t1.jpg"
    std::string largeImage;    // "bath_item_%05d_l1.jpg"

    static BathItemInfo make(int32_t id);
};
