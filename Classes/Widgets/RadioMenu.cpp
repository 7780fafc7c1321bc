/*
 * Replaces the base menu's touch handling with a selection that lasts between touches. touchBegan
 * keeps the old selection and moves it provisionally to the touched item; touchEnded then commits
 * the change and fires the item, or puts the old one back, as touchCancelled does. Within a touch
 * the highlights change only on commit, so an abandoned one leaves them alone.
 */
#include "Widgets/RadioMenu.h"

#include <cstdarg>

RadioMenu* RadioMenu::create() { return createWithArray({}); }

RadioMenu* RadioMenu::create(kite::MenuItem* item, ...) {
    va_list ap;
    va_start(ap, item);
    std::vector<kite::MenuItem*> items = kite::collectMenuItems(item, ap);
    va_end(ap);
    return createWithArray(items);
}

RadioMenu* RadioMenu::createWithArray(const std::vector<kite::MenuItem*>& items) {
    auto* menu = new RadioMenu();
    if (menu->initWithArray(items)) return static_cast<RadioMenu*>(menu->autorelease());
    delete menu;
    return nullptr;
}

bool RadioMenu::touchBegan(kite::Touch* touch) {
    if (state_ != kite::kMenuStateWaiting || !visible_ || !enabled_) return false;
    for (kite::Node* p = parent_; p; p = p->getParent())
        if (!p->isVisible()) return false;
    prevSelected_ = selectedItem_;
    kite::MenuItem* item = itemForTouch(touch);
    if (!item || item == selectedItem_) {
        prevSelected_ = nullptr;
        return false;
    }
    selectedItem_ = item;
    state_ = kite::kMenuStateTrackingTouch;
    return true;
}

// Does nothing on purpose of the selection rule: touchEnded looks at the release point alone, so a
// finger may leave the item and come back.
void RadioMenu::touchMoved(kite::Touch*) {}

void RadioMenu::touchEnded(kite::Touch* touch) {
    if (state_ != kite::kMenuStateTrackingTouch) return;
    state_ = kite::kMenuStateWaiting;
    kite::MenuItem* chosen = selectedItem_;
    kite::MenuItem* previous = prevSelected_;
    prevSelected_ = nullptr;
    if (!chosen || itemForTouch(touch) != chosen) {
        selectedItem_ = previous;
        return;
    }
    chosen->retain();  // the callback may remove the menu and its items
    if (previous) previous->unselected();
    // The highlight and selectedItem_ are both up to date before activate, so the callback already
    // sees the new tab.
    chosen->selected();
    chosen->activate();
    chosen->release();
}

void RadioMenu::touchCancelled(kite::Touch*) {
    if (state_ != kite::kMenuStateTrackingTouch) return;
    state_ = kite::kMenuStateWaiting;
    selectedItem_ = prevSelected_;
    prevSelected_ = nullptr;
}

void RadioMenu::setSelected(int tag) {
    auto* item = dynamic_cast<kite::MenuItem*>(getChildByTag(tag));
    if (!item) return;
    item->selected();
    selectedItem_ = item;
}

void RadioMenu::setUnselected(int tag) {
    if (auto* item = dynamic_cast<kite::MenuItem*>(getChildByTag(tag))) item->unselected();
    // The selection is emptied whatever the tag was, so when switching tabs call this before
    // setSelected, not after.
    selectedItem_ = nullptr;
}

void RadioMenu::selectedRestore() {
    if (selectedItem_) selectedItem_->selected();
}

int RadioMenu::getSelected() const {
    const int n = static_cast<int>(getChildren().size());
    for (int i = 0; i < n; ++i) {
        kite::Node* child = getChildByTag(i);
        if (child && child == selectedItem_) return i;
    }
    return 0;
}

void RadioMenu::childDestroyed(kite::Node* child) {
    // A touch under way must not restore a child that is gone.
    if (child == prevSelected_) prevSelected_ = nullptr;
    kite::Menu::childDestroyed(child);
}
