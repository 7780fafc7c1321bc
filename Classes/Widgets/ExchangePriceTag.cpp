/*
 * Builds the price picture with its number as a child, so a caller moves one node and the digits
 * follow.
 */
#include "Widgets/ExchangePriceTag.h"

#include <string>

#include "Common/OrderTableDisplay.h"
#include "engine/LabelAtlas.h"
#include "engine/Sprite.h"

kite::Sprite* ExchangePriceTag::createNumberPrice(int price, const kite::Vec2& digitsAt, float digitScale) {
    kite::Sprite* tag = OrderTableDisplay::createSprite(kPicture);
    if (!tag) return nullptr;
    const std::string digits = std::to_string(price);
    // Cells count up from '*' (42), so '-' is cell 3 and '0' cell 6.
    if (kite::LabelAtlas* label = kite::LabelAtlas::create(digits.c_str(), kAtlas, kCell, kCell, kFirstChar)) {
        label->setPosition(digitsAt);
        label->setScale(digitScale);
        label->setRotation(kDigitRotation);
        label->setColor(kite::Color3B(255, 255, 255));
        tag->addChild(label, 1, kTagDigits);
    }
    return tag;
}
