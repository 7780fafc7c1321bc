// The price tag on an offer of the exchange shops' strips: the picture
// "vtip_price.png" holding the price in the digit atlas "font22.png"
// (cells of 9 x 9 texture pixels from '*', white), the digits placed,
// scaled and turned by 45 degrees as the shop asks. Both shops put one on
// every entry of their strip, anchored at its top right corner.
//
//   kite::Node* tag = ExchangePriceTag::createNumberPrice(1200, kite::Vec2(4, 4), 0.7f);   // point exchange
//   kite::Node* tag = ExchangePriceTag::createNumberPrice(50, kite::Vec2(3.5f, 3.5f), 0.6f); // data exchange
//   if (tag) { tag->setAnchorPoint(kite::Vec2(1, 1)); tag->setPosition(kite::Vec2(58, 58)); entry->addChild(tag, 100); }
//
// Children of the tag: kTagDigits the digits (anchor (0, 0)). A missing
// picture gives null; a missing atlas a tag without digits. Prices are
// written in full, a negative one with its sign. Autoreleased. Game thread
// only.
#pragma once
#include "engine/Types.h"

namespace kite {
class Sprite;
}

class ExchangePriceTag {
public:
    static constexpr int kTagDigits = 1;
    static constexpr float kDigitRotation = 45;
    static constexpr const char* kPicture = "vtip_price.png";
    static constexpr const char* kAtlas = "font22.png";
    static constexpr unsigned kCell = 9;
    static constexpr char kFirstChar = '*';

    static kite::Sprite* createNumberPrice(int price, const kite::Vec2& digitsAt, float digitScale);
};
