/*
 * Turns a content offset into a scroll fraction, judges whether a touch is still a tap, and lists
 * the container's children by tag. The first two rules are static and work on plain values;
 * getScrollPersent only feeds them this view's state.
 */
#include "Widgets/ScrollView.h"

#include <algorithm>
#include <cmath>

ScrollView* ScrollView::create(const kite::Size& viewSize, kite::Node* container) {
    auto* view = new ScrollView();
    if (view->initWithViewSize(viewSize, container)) return static_cast<ScrollView*>(view->autorelease());
    delete view;
    return nullptr;
}

float ScrollView::getScrollPersent() const {
    return scrollFraction(getDirection(), getContentOffset(), getContentSize(), getViewSize());
}

float ScrollView::scrollFraction(kite::ScrollViewDirection direction, const kite::Vec2& offset,
                                 const kite::Size& content, const kite::Size& view) {
    if (direction == kite::kScrollViewDirectionHorizontal) {
        const float range = content.width - view.width;
        if (!(range > 0)) return 0.0f;  // nothing to scroll: at its start
        // With content 600 and view 200 the range is 400, so an offset of -100 gives 0.25.
        return std::min(1.0f, std::max(0.0f, -offset.x / range));
    }
    if (direction == kite::kScrollViewDirectionVertical) {
        const float range = content.height - view.height;
        if (!(range > 0)) return -1.0f;  // nothing to scroll: its top in view
        // With the same sizes vertically, an offset of -400 gives -1 and 0 gives 0; overscroll
        // beyond either is clamped.
        return std::min(0.0f, std::max(-1.0f, offset.y / range));
    }
    return 0.0f;
}

bool ScrollView::isTap(const kite::Vec2& start, const kite::Vec2& now) {
    return std::fabs((start.x - now.x) + (start.y - now.y)) <= TAP_MOVE_LIMIT;
}

std::vector<kite::Node*> ScrollView::entriesByTag() const {
    kite::Node* container = getContainer();
    if (!container) return {};
    const std::vector<kite::Node*>& children = container->getChildren();
    std::vector<kite::Node*> byTag(children.size(), nullptr);
    for (kite::Node* c : children) {
        const int tag = c->getTag();
        // Of three children tagged 0, 1 and 7, the last is dropped and slot 2 stays null.
        if (tag >= 0 && static_cast<size_t>(tag) < byTag.size() && !byTag[static_cast<size_t>(tag)])
            byTag[static_cast<size_t>(tag)] = c;
    }
    return byTag;
}
