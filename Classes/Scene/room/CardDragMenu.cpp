/*
 * Sets a slot's home point and then its two items, and plays the pick sound after the inherited
 * menu has accepted a touch, so that a touch the menu refuses stays silent.
 */
#include "Scene/room/CardDragMenu.h"

#include "Manager/AppSoundPlayer.h"

namespace mivetRoom {

CardDragMenu* CardDragMenu::create(kite::MenuItem* image, kite::MenuItem* hit, const kite::Vec2& home) {
    auto* menu = new CardDragMenu();
    if (!menu->initWithArray({})) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    menu->setPosition(kite::Vec2(0, 0));
    menu->setItemBasePos(home);
    menu->spriteChange(ITEM_TYPE_IMAGE, image);
    menu->spriteChange(ITEM_TYPE_HIT, hit);
    return menu;
}

bool CardDragMenu::touchBegan(kite::Touch* touch) {
    if (!menuTouchBegan(touch)) return false;
    AppSoundPlayer::playSE(kPickSE);
    return true;
}

}  // namespace mivetRoom
