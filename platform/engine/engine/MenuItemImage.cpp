/*
 * Loads up to three pictures as sprites for the normal, selected and disabled looks of a menu
 * item. The create overloads with arguments fill in null for what they lack and meet in the
 * five-argument one, which hands the names to initWithNormalImage. Later changes can go through
 * the sprite frame setters.
 */
#include "engine/MenuItemImage.h"

#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace kite {

MenuItemImage* MenuItemImage::create() { return createNode<MenuItemImage>(); }

MenuItemImage* MenuItemImage::create(const char* normal, const char* selected) {
    return create(normal, selected, nullptr, nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const char* normal, const char* selected, const char* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

MenuItemImage* MenuItemImage::create(const char* normal, const char* selected, Ref* target, SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemImage* MenuItemImage::create(const char* normal, const char* selected, const char* disabled, Ref* target,
                                     SEL_MenuHandler selector) {
    auto* m = new MenuItemImage();
    if (m->initWithNormalImage(normal, selected, disabled, target, selector))
        return static_cast<MenuItemImage*>(m->autorelease());
    delete m;
    return nullptr;
}

// With no names nothing is loaded, and the item starts without pictures.
bool MenuItemImage::init() { return initWithNormalImage(nullptr, nullptr, nullptr, nullptr, nullptr); }

bool MenuItemImage::initWithNormalImage(const char* normal, const char* selected, const char* disabled, Ref* target,
                                        SEL_MenuHandler selector) {
    Node* images[3] = {nullptr, nullptr, nullptr};
    const char* names[3] = {normal, selected, disabled};
    // Names and images share an index: with only normal and disabled given, images[1] stays null.
    for (int i = 0; i < 3; ++i) {
        if (!names[i]) continue;
        images[i] = Sprite::create(names[i]);
        // One named picture that cannot be made fails the whole item; create then deletes it and
        // returns null.
        if (!images[i]) return false;
    }
    return initWithNormalSprite(images[0], images[1], images[2], target, selector);
}

// Each of these setters wraps the frame in a new sprite and passes it on as that state's picture.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(Sprite::createWithSpriteFrame(frame)); }
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) { setSelectedImage(Sprite::createWithSpriteFrame(frame)); }
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) { setDisabledImage(Sprite::createWithSpriteFrame(frame)); }

}  // namespace kite
