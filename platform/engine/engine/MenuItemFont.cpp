/*
 * Makes a menu item around a TrueType label built from class-wide font defaults.
 */
#include "engine/MenuItemFont.h"

#include "engine/LabelTTF.h"

namespace kite {

MenuItemFont* MenuItemFont::create(const char* text) { return create(text, nullptr, nullptr); }

MenuItemFont* MenuItemFont::create(const char* text, Ref* target, SEL_MenuHandler selector) {
    auto* m = new MenuItemFont();
    if (m->initWithString(text, target, selector)) return static_cast<MenuItemFont*>(m->autorelease());
    delete m;
    return nullptr;
}

bool MenuItemFont::initWithString(const char* text, Ref* target, SEL_MenuHandler selector) {
    // The defaults are read here, so changing them later leaves existing items as they are. Null
    // text becomes an empty label.
    LabelTTF* label = LabelTTF::create(text ? text : "", defaultName_, defaultSize_);
    return label && initWithLabel(label, target, selector);
}

}  // namespace kite
