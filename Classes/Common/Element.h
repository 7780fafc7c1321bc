// A card's element, and how the server's and master data's "trademark_id"
// maps onto it (1, 2, 3 become 0, 1, 2; 0 becomes -1, no element).
//
//   card.element = Element_FromTrademark(JSON::getInteger(card, "trademark_id"));
#pragma once

enum Element {
    ELEMENT_NONE = -1,
    ELEMENT_POWER = 0,
    ELEMENT_TECHNIQUE = 1,
    ELEMENT_SPEED = 2,
};

inline int Element_FromTrademark(int trademarkId) {
    return trademarkId - 1;
}
