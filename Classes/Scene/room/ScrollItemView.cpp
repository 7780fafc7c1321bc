/*
 * Turns a touch into either a tap on an entry or a scroll of the page. touchBegan marks the entry
 * under the finger in pressed_, touchMoved drops the mark once the finger has gone too far, and
 * touchEnded activates an entry only while the mark is still set. Moves made without a mark go on
 * to SnapScrollView.
 */
#include "Scene/room/ScrollItemView.h"

#include <algorithm>
#include <cmath>

#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Touch.h"

namespace mivetRoom {

ScrollItemView* ScrollItemView::create(kite::Node* container, const kite::Size& viewSize) {
    return makeView<ScrollItemView>(container, viewSize);
}

float ScrollItemView::getScrollPersent() const {
    if (!container_) return 0;
    const kite::Size content = container_->getContentSize();
    const kite::Vec2 offset = getContentOffset();
    float span = 0, at = 0;
    if (direction_ == kite::kScrollViewDirectionHorizontal) {
        span = content.width - viewSize_.width;
        // The offset goes negative as the content scrolls: 960 wide content in a 320 wide view at
        // offset x -320 gives 320 / 640 = 0.5.
        at = -offset.x;
    } else if (direction_ == kite::kScrollViewDirectionVertical) {
        span = content.height - viewSize_.height;
        at = -offset.y;
    }
    if (span <= 0) return 0;
    return std::max(0.0f, std::min(1.0f, at / span));
}

void ScrollItemView::allUnselected() {
    // Ends at the first index without a menu, so the entries must be numbered from 0 without a
    // gap.
    for (int i = 0; getMenu(i); ++i)
        if (kite::MenuItem* item = getItem(i)) item->unselected();
}

bool ScrollItemView::touchBeganAction(int entry) {
    kite::MenuItem* item = getItem(entry);
    if (!item || !item->isVisible()) return false;
    item->selected();
    pressed_ = entry;
    return true;
}

bool ScrollItemView::touchEndedAction(int entry) {
    kite::MenuItem* item = getItem(entry);
    if (!item || !item->isVisible()) return false;
    // Set before activate, so the item's callback can already read its entry from
    // getSelectedEntry.
    chosen_ = entry;
    if (item->isEnabled()) item->activate();
    item->unselected();
    return true;
}

void ScrollItemView::setClickCallBack(int count) {
    for (int i = 0; i < count; ++i)
        if (kite::MenuItem* item = getItem(i))
            item->setTarget(this, menu_selector(ScrollItemView::clickCallBack));
}

void ScrollItemView::clickCallBack(kite::Ref* sender) { (void)sender; }

bool ScrollItemView::touchBegan(kite::Touch* touch) {
    touchActive_ = true;
    moving_ = true;
    beganPoint_ = currentPoint_ = touch->getLocation();
    pressed_ = -1;
    checkCollision(beganPoint_, static_cast<Action>(&ScrollItemView::touchBeganAction));
    if (SnapScrollView::touchBegan(touch)) return true;
    // Not this view's touch (outside it): nothing stays pressed.
    allUnselected();
    pressed_ = -1;
    touchActive_ = moving_ = false;
    return false;
}

void ScrollItemView::touchMoved(kite::Touch* touch) {
    moving_ = true;
    currentPoint_ = touch->getLocation();
    if (pressed_ >= 0) {
        const kite::Vec2 d = currentPoint_ - beganPoint_;
        // A move of (4, 3) sums to 7 and starts a scroll; (6, -4) sums to 2 and remains a tap.
        if (std::fabs(d.x + d.y) <= kTapSlop) return;
        if (kite::MenuItem* item = getItem(pressed_)) item->unselected();
        pressed_ = -1;
    }
    SnapScrollView::touchMoved(touch);
}

void ScrollItemView::touchEnded(kite::Touch* touch) {
    endPoint_ = touch->getLocation();
    if (pressed_ >= 0) {
        allUnselected();
        pressed_ = -1;
        // Tests the end point afresh, so the entry under the finger at release is the one
        // activated.
        checkCollision(endPoint_, static_cast<Action>(&ScrollItemView::touchEndedAction));
    }
    touchActive_ = false;
    moving_ = false;
    SnapScrollView::touchEnded(touch);
}

}  // namespace mivetRoom
