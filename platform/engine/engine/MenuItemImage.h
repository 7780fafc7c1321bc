// A sprite menu item made from picture files (each name may be null).
//
//   auto* item = kite::MenuItemImage::create("btn.png", "btn_on.png", this, menu_selector(My::onTap));
//
// Returns null when a named picture cannot be loaded. Game thread only.
#pragma once
#include "engine/MenuItemSprite.h"

namespace kite {

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    static MenuItemImage* create(const char* normal, const char* selected);
    static MenuItemImage* create(const char* normal, const char* selected, const char* disabled);
    static MenuItemImage* create(const char* normal, const char* selected, Ref* target, SEL_MenuHandler selector);
    static MenuItemImage* create(const char* normal, const char* selected, const char* disabled, Ref* target,
                                 SEL_MenuHandler selector);
    bool init() override;
    virtual bool initWithNormalImage(const char* normal, const char* selected, const char* disabled, Ref* target,
                                     SEL_MenuHandler selector);
    void setNormalSpriteFrame(class SpriteFrame* frame);
    void setSelectedSpriteFrame(class SpriteFrame* frame);
    void setDisabledSpriteFrame(class SpriteFrame* frame);
};

}  // namespace kite
