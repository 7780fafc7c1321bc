/*
 * A menu in which a press belongs to the item it began on. A touch that begins on an item selects
 * it, sliding off drops it for the rest of that touch, and lifting the finger activates it only if
 * it is still selected. The hold flag is separate from the selection: it stays set after a
 * slide-off, until the touch ends or is cancelled, touches are disabled or the menu exits.
 */
#include "Widgets/MenuEx.h"

#include <cstdarg>

MenuEx* MenuEx::create() { return createWithArray({}); }

MenuEx* MenuEx::create(kite::MenuItem* item, ...) {
    va_list ap;
    va_start(ap, item);
    std::vector<kite::MenuItem*> items = kite::collectMenuItems(item, ap);
    va_end(ap);
    return createWithArray(items);
}

MenuEx* MenuEx::createWithArray(const std::vector<kite::MenuItem*>& items) {
    auto* menu = new MenuEx();
    if (menu->initWithArray(items)) return static_cast<MenuEx*>(menu->autorelease());
    delete menu;
    return nullptr;
}

bool MenuEx::initWithArray(const std::vector<kite::MenuItem*>& items) {
    if (!kite::Menu::initWithArray(items)) return false;
    setPosition(kite::Vec2(0, 0));
    return true;
}

bool MenuEx::touchBegan(kite::Touch* touch) {
    if (state_ != kite::kMenuStateWaiting || !visible_ || !enabled_) return false;
    // visible_ covers this menu alone, so a hidden parent or grandparent has to be found by
    // walking up.
    for (kite::Node* p = parent_; p; p = p->getParent())
        if (!p->isVisible()) return false;
    kite::MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    state_ = kite::kMenuStateTrackingTouch;
    item->selected();
    m_isTouchHold = true;
    return true;
}

void MenuEx::touchMoved(kite::Touch* touch) {
    if (state_ != kite::kMenuStateTrackingTouch) return;
    if (!selectedItem_) return;  // already dropped: nothing is pressed again
    // Another item and empty space (null) both count as leaving.
    if (itemForTouch(touch) == selectedItem_) return;
    selectedItem_->unselected();
    selectedItem_ = nullptr;
}

void MenuEx::touchEnded(kite::Touch*) {
    // Cleared even when the touch lock reset the tracking mid-touch, so the
    // button never reads as held after the finger is gone.
    m_isTouchHold = false;
    if (state_ != kite::kMenuStateTrackingTouch) return;
    // Reset before activate(), since the callback may remove this menu; no member is touched after
    // it.
    state_ = kite::kMenuStateWaiting;
    kite::MenuItem* item = selectedItem_;
    if (!item) return;
    item->retain();  // the callback may remove the menu and its items
    item->unselected();
    item->activate();
    item->release();
}

void MenuEx::touchCancelled(kite::Touch* touch) {
    m_isTouchHold = false;
    kite::Menu::touchCancelled(touch);
}

void MenuEx::setTouchEnabled(bool enabled) {
    if (!enabled) m_isTouchHold = false;
    kite::Menu::setTouchEnabled(enabled);
}

void MenuEx::onExit() {
    m_isTouchHold = false;
    kite::Menu::onExit();
}

int MenuEx::getSelectedItemTag() const {
    // After a slide-off the state is still tracking, so the null check is what gives -1 here.
    if (state_ != kite::kMenuStateTrackingTouch || !selectedItem_) return -1;
    return selectedItem_->getTag();
}
