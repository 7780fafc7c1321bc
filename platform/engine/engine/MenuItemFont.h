// A label menu item with its own TrueType label: text, font name and size
// (the font defaults below).
//
//   auto* item = kite::MenuItemFont::create("FPS DISP ON", this, menu_selector(My::toggleFps));
//
// Game thread only.
#pragma once
#include "engine/MenuItemLabel.h"

namespace kite {

class MenuItemFont : public MenuItemLabel {
public:
    static MenuItemFont* create(const char* text);
    static MenuItemFont* create(const char* text, Ref* target, SEL_MenuHandler selector);
    bool initWithString(const char* text, Ref* target, SEL_MenuHandler selector);
    static void setFontSize(float size) { defaultSize_ = size; }
    static float fontSize() { return defaultSize_; }
    static void setFontName(const char* name) { defaultName_ = name ? name : "Arial"; }
    static const char* fontName() { return defaultName_; }

private:
    static inline float defaultSize_ = 32;
    static inline const char* defaultName_ = "Arial";
};

}  // namespace kite
