// One slot of the character room's card decks: a DeckDragMenu (the card's
// picture, item 0, and a transparent hit item of the same size, item 1, at
// the slot's home point) that takes every touch the engine menu takes,
// an empty slot's too, so the deck can tell a tap on an empty slot from a
// tap outside it. It plays the pick sound (5) on each taken touch.
//
//   auto* slot = mivetRoom::CardDragMenu::create(pictureItem, hitItem, home);
//   slotLayer->addChild(slot, 100, 30000 + n);
//
// Autoreleased, owned by the deck's slot layer. Game thread only.
#pragma once
#include "Widgets/DeckDragMenu.h"

namespace mivetRoom {

class CardDragMenu : public DeckDragMenu {
public:
    // Null when the menu cannot be made; a null item is left out.
    static CardDragMenu* create(kite::MenuItem* image, kite::MenuItem* hit, const kite::Vec2& home);

    bool touchBegan(kite::Touch* touch) override;
};

}  // namespace mivetRoom
