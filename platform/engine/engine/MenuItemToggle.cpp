/*
 * Holds a reference to each sub-item but attaches only the current one as a child.
 * setSelectedIndex() does the swap, and creation, the first addSubItem() and activate() all go
 * through it. Presses are passed to the current sub-item, while enabled state, colour and opacity
 * go to the whole list, so a sub-item is up to date when its turn comes.
 */
#include "engine/MenuItemToggle.h"

#include <cstdarg>

namespace kite {

MenuItemToggle* MenuItemToggle::createWithTarget(Ref* target, SEL_MenuHandler selector, MenuItem* item, ...) {
    va_list ap;
    va_start(ap, item);
    std::vector<MenuItem*> items = collectMenuItems(item, ap);
    va_end(ap);
    auto* t = new MenuItemToggle();
    if (t->initWithItems(target, selector, items)) return static_cast<MenuItemToggle*>(t->autorelease());
    delete t;
    return nullptr;
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item) {
    auto* t = new MenuItemToggle();
    std::vector<MenuItem*> items;
    if (item) items.push_back(item);
    if (t->initWithItems(nullptr, nullptr, items)) return static_cast<MenuItemToggle*>(t->autorelease());
    delete t;
    return nullptr;
}

bool MenuItemToggle::initWithItems(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items) {
    if (!initWithTarget(target, selector)) return false;
    for (MenuItem* i : items) addSubItem(i);
    selectedIndex_ = 0;
    // Clearing shown_ makes the next call attach item 0 again, although addSubItem() has already
    // shown it. With an empty list that call returns and nothing is shown.
    shown_ = false;
    setSelectedIndex(0);
    return true;
}

// Balances the retain in addSubItem().
MenuItemToggle::~MenuItemToggle() {
    // The shown one is also a child; the node's own teardown releases that.
    for (MenuItem* i : subItems_) i->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    item->retain();
    subItems_.push_back(item);
    if (subItems_.size() == 1) {
        shown_ = false;
        setSelectedIndex(0);
    }
}

MenuItem* MenuItemToggle::selectedItem() const {
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_] : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= subItems_.size()) return;
    // An index of 0 can mean the first item is shown or nothing is yet; shown_ tells the two
    // apart.
    if (shown_ && index == selectedIndex_) return;
    // Removed without cleanup, the old item keeps its actions and schedules, and the reference in
    // subItems_ keeps it alive for its next turn.
    if (Node* old = getChildByTag(kMenuItemToggleCurrentTag)) removeChild(old, false);
    selectedIndex_ = index;
    MenuItem* item = subItems_[index];
    addChild(item, 0, kMenuItemToggleCurrentTag);
    Size s = item->getContentSize();
    setContentSize(s);
    item->setPosition(Vec2(s.width / 2, s.height / 2));
    shown_ = true;
}

void MenuItemToggle::activate() {
    if (!enabled_) return;
    // The index moves before the base call so that the callback reads the new one. Three items go
    // 0, 1, 2, 0. The empty check prevents a division by zero.
    if (!subItems_.empty()) setSelectedIndex(static_cast<unsigned>((selectedIndex_ + 1) % subItems_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* i = selectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* i = selectedItem()) i->unselected();
}

void MenuItemToggle::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    for (MenuItem* i : subItems_) i->setEnabled(on);
}

void MenuItemToggle::setColor(const Color3B& c) {
    Node::setColor(c);
    for (MenuItem* i : subItems_) i->setColor(c);
}

void MenuItemToggle::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    for (MenuItem* i : subItems_) i->setOpacity(o);
}

}  // namespace kite
