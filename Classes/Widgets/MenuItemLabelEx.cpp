/*
 * Wraps a label node as a menu item with its own resting scale and disabled colour, and plays a
 * sound after the engine has handled the firing.
 */
#include "Widgets/MenuItemLabelEx.h"

#include "Widgets/WidgetSound.h"

MenuItemLabelEx* MenuItemLabelEx::create(kite::Node* label) { return create(label, nullptr, nullptr); }

MenuItemLabelEx* MenuItemLabelEx::create(kite::Node* label, kite::Ref* target, kite::SEL_MenuHandler selector) {
    auto* item = new MenuItemLabelEx();
    if (item->initWithLabel(label, target, selector)) return static_cast<MenuItemLabelEx*>(item->autorelease());
    delete item;
    return nullptr;
}

bool MenuItemLabelEx::initWithLabel(kite::Node* label, kite::Ref* target, kite::SEL_MenuHandler selector) {
    // Set ahead of the base init, so that it already runs with these values.
    originalScale_ = 1.0f;
    colorBackup_ = kite::Color3B::white();
    disabledColor_ = kite::Color3B{126, 126, 126};
    return kite::MenuItemLabel::initWithLabel(label, target, selector);
}

void MenuItemLabelEx::activate() {
    const int se = m_SE;
    kite::MenuItemLabel::activate();
    WidgetSound::playSE(se);
}
