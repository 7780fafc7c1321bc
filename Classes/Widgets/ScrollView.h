// The game's scroll view: the engine's, plus the scroll fraction that scroll
// bars and arrow markers follow, and the two touch rules every scroll list
// of the game shares (what still counts as a tap, how long a long press is).
//
//   ScrollView* list = ScrollView::create(kite::Size(283, 370), container);
//   list->setDirection(kite::kScrollViewDirectionVertical);
//   bar->updateCursor(list->getScrollPersent());          // -1 top .. 0 bottom
//   if (ScrollView::isTap(touchStart, touch->getLocation())) ...
//
// Scroll fraction: horizontal lists go from 0 (start in view) to 1 (end in
// view), vertical ones from -1 (top of the content in view) to 0 (bottom),
// both clamped; a list whose content is no longer than its view has
// nothing to scroll and reports 0 (horizontal) or -1 (vertical), the values
// of a list at rest at its start. A view scrolling both ways reports 0.
//
// Tap zone: a touch stays a tap while |(x0 - x) + (y0 - y)| <= 10 points,
// the signed sum of the two differences from the touch start, so equal
// moves in opposite directions on the two axes cancel out (a diagonal drag
// still counts as a tap).
//
// Autoreleased, owned by its parent. Game thread only.
#pragma once
#include <vector>

#include "engine/ScrollView.h"

class ScrollView : public kite::ScrollView {
public:
    static constexpr float TAP_MOVE_LIMIT = 10.0f;   // points, signed sum
    static constexpr float LONG_PRESS_TIME = 0.2f;   // seconds

    // Null on failure.
    static ScrollView* create(const kite::Size& viewSize, kite::Node* container);

    // The fraction of this view (content size is the container's, offset
    // the engine's content offset).
    float getScrollPersent() const;

    // ---- the rules, callable without a view
    static float scrollFraction(kite::ScrollViewDirection direction, const kite::Vec2& offset,
                                const kite::Size& content, const kite::Size& view);
    static bool isTap(const kite::Vec2& start, const kite::Vec2& now);

protected:
    // The container's entries in tag order, 0 to the child count - 1: the
    // first child of each tag, as a lookup by tag finds it; null for a tag
    // no child has. The lists' entries are tagged by their index.
    std::vector<kite::Node*> entriesByTag() const;
};
