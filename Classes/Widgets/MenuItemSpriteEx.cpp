/*
 * Makes a menu item from ready-built nodes, sizes it to the normal picture and plays a sound after
 * each firing; the shorter create overloads fill in nulls and call the five-argument one.
 */
#include "Widgets/MenuItemSpriteEx.h"

#include "Widgets/WidgetSound.h"

MenuItemSpriteEx* MenuItemSpriteEx::create(kite::Node* normal, kite::Node* selected, kite::Node* disabled,
                                           kite::Ref* target, kite::SEL_MenuHandler selector) {
    auto* item = new MenuItemSpriteEx();
    if (item->initWithNormalSprite(normal, selected, disabled, target, selector))
        return static_cast<MenuItemSpriteEx*>(item->autorelease());
    delete item;
    return nullptr;
}

MenuItemSpriteEx* MenuItemSpriteEx::create(kite::Node* normal, kite::Node* selected, kite::Ref* target,
                                           kite::SEL_MenuHandler selector) {
    // A null disabled node means no separate picture for that state.
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSpriteEx* MenuItemSpriteEx::create(kite::Node* normal, kite::Node* selected, kite::Node* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

bool MenuItemSpriteEx::initWithNormalSprite(kite::Node* normal, kite::Node* selected, kite::Node* disabled,
                                            kite::Ref* target, kite::SEL_MenuHandler selector) {
    if (!kite::MenuItemSprite::initWithNormalSprite(normal, selected, disabled, target, selector)) return false;
    // Done after the base init so that this size is the one that stays; it is read once, and a
    // null normal node leaves the size the base set.
    if (normal) setContentSize(normal->getContentSize());
    return true;
}

void MenuItemSpriteEx::activate() {
    const int se = m_SE;
    kite::MenuItemSprite::activate();
    WidgetSound::playSE(se);
}
