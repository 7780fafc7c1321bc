// A label menu item that plays a sound effect when it fires.
//
//   auto* item = MenuItemLabelEx::create(kite::LabelTTF::create("OK", "Arial", 14), this, menu_selector(My::onOk));
//
// Resting scale 1, disabled colour (126, 126, 126). Firing stops the press
// zoom, restores the scale, runs the callback, then plays the sound (the id
// is read first). Game thread only.
#pragma once
#include "engine/MenuItemLabel.h"

class MenuItemLabelEx : public kite::MenuItemLabel {
public:
    static MenuItemLabelEx* create(kite::Node* label);
    static MenuItemLabelEx* create(kite::Node* label, kite::Ref* target, kite::SEL_MenuHandler selector);
    static MenuItemLabelEx* itemWithLabel(kite::Node* label) { return create(label); }
    static MenuItemLabelEx* itemWithLabel(kite::Node* label, kite::Ref* target, kite::SEL_MenuHandler selector) {
        return create(label, target, selector);
    }
    ~MenuItemLabelEx() override = default;

    bool initWithLabel(kite::Node* label, kite::Ref* target, kite::SEL_MenuHandler selector) override;
    void activate() override;

    int m_SE = 2;  // sound-effect id played on firing; 0 silent
};
