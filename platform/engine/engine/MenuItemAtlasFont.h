// A label menu item with its own character-atlas label.
//
//   auto* item = kite::MenuItemAtlasFont::create("0123", "number.png", 12, 16, '0', this, menu_selector(My::onTap));
//
// Game thread only.
#pragma once
#include "engine/MenuItemLabel.h"

namespace kite {

class MenuItemAtlasFont : public MenuItemLabel {
public:
    static MenuItemAtlasFont* create(const char* text, const char* charMapFile, unsigned itemWidth,
                                     unsigned itemHeight, unsigned startCharMap, Ref* target = nullptr,
                                     SEL_MenuHandler selector = nullptr);
};

}  // namespace kite
