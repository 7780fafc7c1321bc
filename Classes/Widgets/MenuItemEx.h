// A plain menu item that plays a sound effect when it fires.
//
//   auto* item = MenuItemEx::create(this, menu_selector(My::onTap));
//   item->m_SE = 3;   // the cancel sound; 0 is silent
//
// Firing runs the target's callback first, then the sound. The sound id is
// read before the callback, so a callback that removes the item is safe.
// Game thread only.
#pragma once
#include "engine/MenuItem.h"

class MenuItemEx : public kite::MenuItem {
public:
    static MenuItemEx* create();
    static MenuItemEx* create(kite::Ref* target, kite::SEL_MenuHandler selector);
    static MenuItemEx* itemWithTarget(kite::Ref* target, kite::SEL_MenuHandler selector) {
        return create(target, selector);
    }
    ~MenuItemEx() override = default;

    bool initWithTarget(kite::Ref* target, kite::SEL_MenuHandler selector) override;
    void activate() override;

    int m_SE = 2;  // sound-effect id played on firing; 0 silent
};
