/*
 * Makes a menu item around a character-atlas label that it builds itself.
 */
#include "engine/MenuItemAtlasFont.h"

#include "engine/LabelAtlas.h"

namespace kite {

MenuItemAtlasFont* MenuItemAtlasFont::create(const char* text, const char* charMapFile, unsigned itemWidth,
                                             unsigned itemHeight, unsigned startCharMap, Ref* target,
                                             SEL_MenuHandler selector) {
    LabelAtlas* label = LabelAtlas::create(text, charMapFile, itemWidth, itemHeight, startCharMap);
    // Checked before the item is allocated, so a failed label leaves no item to delete; a failed
    // init deletes it below.
    if (!label) return nullptr;
    auto* m = new MenuItemAtlasFont();
    if (m->initWithLabel(label, target, selector)) return static_cast<MenuItemAtlasFont*>(m->autorelease());
    delete m;
    return nullptr;
}

}  // namespace kite
