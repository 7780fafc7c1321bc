/*
 * Builds a self-releasing menu item whose activate hands the tap to the engine and then plays a
 * sound; a failed init deletes the item and gives null.
 */
#include "Widgets/MenuItemEx.h"

#include "Widgets/WidgetSound.h"

MenuItemEx* MenuItemEx::create() { return create(nullptr, nullptr); }

MenuItemEx* MenuItemEx::create(kite::Ref* target, kite::SEL_MenuHandler selector) {
    auto* item = new MenuItemEx();
    if (item->initWithTarget(target, selector)) return static_cast<MenuItemEx*>(item->autorelease());
    delete item;
    return nullptr;
}

bool MenuItemEx::initWithTarget(kite::Ref* target, kite::SEL_MenuHandler selector) {
    if (!kite::MenuItem::initWithTarget(target, selector)) return false;
    setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    setTarget(target, selector);
    enabled_ = true;
    selected_ = false;
    return true;
}

void MenuItemEx::activate() {
    // A callback that changes m_SE affects the next firing, not this one.
    const int se = m_SE;
    kite::MenuItem::activate();
    WidgetSound::playSE(se);
}
