// An image menu item made from picture file names that plays a sound
// effect when it fires.
//
//   auto* item = MenuItemImageEx::create("cmm_framebtn.png", "cmm_framebtn.png", this, menu_selector(My::onClose));
//   item->m_SE = 3;   // the cancel sound
//
// Each name that is not null becomes an engine sprite before the sprite
// item is set up; null when a named picture cannot be made. Firing runs the
// callback, then the sound (the id is read first). Game thread only.
#pragma once
#include "engine/MenuItemImage.h"

class MenuItemImageEx : public kite::MenuItemImage {
public:
    static MenuItemImageEx* create(const char* normal, const char* selected, const char* disabled,
                                   kite::Ref* target, kite::SEL_MenuHandler selector);
    static MenuItemImageEx* create(const char* normal, const char* selected, kite::Ref* target,
                                   kite::SEL_MenuHandler selector);
    static MenuItemImageEx* create(const char* normal, const char* selected, const char* disabled);
    static MenuItemImageEx* create(const char* normal, const char* selected);
    static MenuItemImageEx* create();
    static MenuItemImageEx* node() { return create(); }
    static MenuItemImageEx* itemWithNormalImage(const char* normal, const char* selected, const char* disabled,
                                                kite::Ref* target, kite::SEL_MenuHandler selector) {
        return create(normal, selected, disabled, target, selector);
    }
    static MenuItemImageEx* itemWithNormalImage(const char* normal, const char* selected, kite::Ref* target,
                                                kite::SEL_MenuHandler selector) {
        return create(normal, selected, target, selector);
    }
    static MenuItemImageEx* itemWithNormalImage(const char* normal, const char* selected, const char* disabled) {
        return create(normal, selected, disabled);
    }
    static MenuItemImageEx* itemWithNormalImage(const char* normal, const char* selected) {
        return create(normal, selected);
    }
    ~MenuItemImageEx() override = default;

    bool initWithNormalImage(const char* normal, const char* selected, const char* disabled, kite::Ref* target,
                             kite::SEL_MenuHandler selector) override;
    void activate() override;

    int m_SE = 2;  // sound-effect id played on firing; 0 silent
};
