// A sprite menu item (normal, pressed and disabled pictures as nodes) that
// plays a sound effect when it fires.
//
//   auto* item = MenuItemSpriteEx::create(normal, pressed, this, menu_selector(My::onTap));
//   item->m_SE = 0;   // silent
//
// The item's content size is the normal picture's. Firing runs the
// target's callback first, then the sound; the id is read before the
// callback, so a callback that removes the item is safe. Game thread only.
#pragma once
#include "engine/MenuItemSprite.h"

class MenuItemSpriteEx : public kite::MenuItemSprite {
public:
    static MenuItemSpriteEx* create(kite::Node* normal, kite::Node* selected, kite::Node* disabled,
                                    kite::Ref* target, kite::SEL_MenuHandler selector);
    static MenuItemSpriteEx* create(kite::Node* normal, kite::Node* selected, kite::Ref* target,
                                    kite::SEL_MenuHandler selector);
    static MenuItemSpriteEx* create(kite::Node* normal, kite::Node* selected, kite::Node* disabled = nullptr);
    static MenuItemSpriteEx* itemWithNormalSprite(kite::Node* normal, kite::Node* selected, kite::Node* disabled,
                                                  kite::Ref* target, kite::SEL_MenuHandler selector) {
        return create(normal, selected, disabled, target, selector);
    }
    static MenuItemSpriteEx* itemWithNormalSprite(kite::Node* normal, kite::Node* selected, kite::Ref* target,
                                                  kite::SEL_MenuHandler selector) {
        return create(normal, selected, target, selector);
    }
    static MenuItemSpriteEx* itemWithNormalSprite(kite::Node* normal, kite::Node* selected,
                                                  kite::Node* disabled = nullptr) {
        return create(normal, selected, disabled);
    }
    ~MenuItemSpriteEx() override = default;

    bool initWithNormalSprite(kite::Node* normal, kite::Node* selected, kite::Node* disabled, kite::Ref* target,
                              kite::SEL_MenuHandler selector) override;
    void activate() override;

    int m_SE = 2;  // sound-effect id played on firing; 0 silent
};
