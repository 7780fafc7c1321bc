/*
 * Turns up to three picture names into sprites for the engine's sprite item and plays a sound
 * after each firing; every create overload funnels into the five-argument one, which gives null
 * when a picture fails.
 */
#include "Widgets/MenuItemImageEx.h"

#include "Widgets/WidgetSound.h"
#include "engine/Sprite.h"

MenuItemImageEx* MenuItemImageEx::create(const char* normal, const char* selected, const char* disabled,
                                         kite::Ref* target, kite::SEL_MenuHandler selector) {
    auto* item = new MenuItemImageEx();
    if (item->initWithNormalImage(normal, selected, disabled, target, selector))
        return static_cast<MenuItemImageEx*>(item->autorelease());
    delete item;
    return nullptr;
}

MenuItemImageEx* MenuItemImageEx::create(const char* normal, const char* selected, kite::Ref* target,
                                         kite::SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemImageEx* MenuItemImageEx::create(const char* normal, const char* selected, const char* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemImageEx* MenuItemImageEx::create(const char* normal, const char* selected) {
    return create(normal, selected, nullptr, nullptr, nullptr);
}

// Five nulls pick the full overload; the resulting item has no pictures and no callback.
MenuItemImageEx* MenuItemImageEx::create() { return create(nullptr, nullptr, nullptr, nullptr, nullptr); }

bool MenuItemImageEx::initWithNormalImage(const char* normal, const char* selected, const char* disabled,
                                          kite::Ref* target, kite::SEL_MenuHandler selector) {
    kite::Node* images[3] = {nullptr, nullptr, nullptr};
    const char* names[3] = {normal, selected, disabled};
    for (int i = 0; i < 3; ++i) {
        // A null name is allowed and leaves that state's node null; the remaining names are still
        // tried.
        if (!names[i]) continue;
        images[i] = kite::Sprite::create(names[i]);
        // Failing here makes create delete the half-built item and return null, even if the
        // earlier pictures loaded.
        if (!images[i]) return false;
    }
    return initWithNormalSprite(images[0], images[1], images[2], target, selector);
}

void MenuItemImageEx::activate() {
    const int se = m_SE;
    kite::MenuItemImage::activate();
    WidgetSound::playSE(se);
}
