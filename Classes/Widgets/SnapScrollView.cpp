/*
 * Runs the glide after a flick and brings the container to rest on a multiple of the pitch.
 * touchEnded() schedules deaccelerateScrolling(), which moves the container step by step and, once
 * slow or on a bound, unschedules itself and calls relocateContainer() for the final clamp and
 * snap. checkCollision() is separate from this: it walks the tagged entries to find one under a
 * point.
 */
#include "Widgets/SnapScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/kite.h"

namespace {

// When lo is above hi the result is hi, so bounds that may be crossed must be ordered first.
float clampTo(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Near the end of a glide the speed on the snapped axis is steered toward
// the last snap target.
void steer(float position, float& speed, float& lastTarget, float snapped) {
    // Outside 1 to 2 the target follows the snapped position; inside, it is frozen and only the
    // direction is chosen. Position -95, target -120 and speed 1.5 give speed -1.
    const float v = std::fabs(speed);
    if (v < 1 || v > 2) {
        lastTarget = snapped;
        return;
    }
    if (position > lastTarget) speed = -1;
    else if (position < lastTarget) speed = 1;
}

}  // namespace

SnapScrollView* SnapScrollView::create(const kite::Size& viewSize, kite::Node* container) {
    auto* view = new SnapScrollView();
    if (view->initWithViewSize(viewSize, container)) return static_cast<SnapScrollView*>(view->autorelease());
    delete view;
    return nullptr;
}

float SnapScrollView::snap(float c, float pitch, bool enabled) {
    // With pitch 60, c -95 gives q 1 and r 35, and 35 > 30 makes the result -120; c -90 leaves r
    // 30 and gives -60. A pitch between 0 and 1 truncates to 0 and sends every c to 0, so set the
    // scrolled axis's pitch before enabling snapping.
    const int p = static_cast<int>(pitch);
    if (!enabled || p == 0) return 0;
    const int n = static_cast<int>(-c);
    int q = n / p;
    const int r = n % p;
    if (r > p / 2) ++q;
    return static_cast<float>(-(p * q));
}

// ---- entries -----------------------------------------------------------------------------

kite::Menu* SnapScrollView::getEntryMenu(int i) const {
    return container_ ? dynamic_cast<kite::Menu*>(container_->getChildByTag(i)) : nullptr;
}

kite::MenuItem* SnapScrollView::getEntryItem(int i) const {
    kite::Menu* menu = getEntryMenu(i);
    return menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(0)) : nullptr;
}

kite::Rect SnapScrollView::getEntryRect(int i) const {
    kite::Menu* menu = getEntryMenu(i);
    kite::MenuItem* item = getEntryItem(i);
    if (!menu || !item || !container_) return kite::Rect();
    kite::Rect box = item->rect();
    // Only positions are added, so a scaled menu, container or view is not accounted for.
    box.origin = box.origin + menu->getPosition() + container_->getPosition() + getPosition();
    return box;
}

void SnapScrollView::checkCollision(const kite::Vec2& point, Action action) {
    if (!action) return;
    // A menu without its item is passed over, while a missing menu ends the walk.
    for (int i = 0; getEntryMenu(i); ++i) {
        kite::MenuItem* item = getEntryItem(i);
        if (!item || !item->isVisible() || !getEntryRect(i).containsPoint(point)) continue;
        if ((this->*action)(i)) return;
    }
}

// ---- gliding and snapping -------------------------------------------------------------------

void SnapScrollView::touchEnded(kite::Touch* touch) {
    auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end()) return;
    // Tested before the erase: lifting one of two fingers starts no glide, lifting the last one
    // can.
    if (isVisible() && touches_.size() == 1 && touchMoved_)
        schedule(schedule_selector(SnapScrollView::deaccelerateScrolling));
    touches_.erase(it);
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
    }
}

void SnapScrollView::deaccelerateScrolling(float) {
    // A new drag ends a running glide.
    if (dragging_ || !container_) {
        unschedule(schedule_selector(SnapScrollView::deaccelerateScrolling));
        return;
    }
    // 1-3. Move, hold inside the bounds, lose what the bounds took.
    const kite::Vec2 moved = container_->getPosition() + scrollDistance_;
    const kite::Vec2 lo = bounceable_ ? minInset_ : minContainerOffset();
    const kite::Vec2 hi = bounceable_ ? maxInset_ : maxContainerOffset();
    const float newX = scrollsX() ? clampTo(moved.x, lo.x, hi.x) : container_->getPosition().x;
    const float newY = scrollsY() ? clampTo(moved.y, lo.y, hi.y) : container_->getPosition().y;
    scrollDistance_ = (scrollDistance_ - kite::Vec2(newX - moved.x, newY - moved.y)) * 0.95f;
    // 4. Steer toward the pitch.
    if (snapEnabled_) {
        // newX and newY are already fixed here, so the steered speed moves nothing until the next
        // step.
        if (direction_ == kite::kScrollViewDirectionVertical)
            steer(newY, scrollDistance_.y, lastSnapY_, checkPosY(newY));
        else if (direction_ == kite::kScrollViewDirectionHorizontal)
            steer(newX, scrollDistance_.x, lastSnapX_, checkPosX(newX));
    }
    // 5-6.
    setContentOffset(kite::Vec2(newX, newY), false);
    const bool slow = std::fabs(scrollDistance_.x) <= 1 && std::fabs(scrollDistance_.y) <= 1;
    // Only the axes the view scrolls: the other one rests on a bound for
    // good in a view without bounce, and would stop every glide at once.
    const bool onBound = (scrollsX() && (newX <= lo.x || newX >= hi.x)) || (scrollsY() && (newY <= lo.y || newY >= hi.y));
    if (slow || onBound) {
        unschedule(schedule_selector(SnapScrollView::deaccelerateScrolling));
        relocateContainer(true);
    }
}

void SnapScrollView::relocateContainer(bool animated) {
    if (!container_) return;
    const kite::Vec2 old = getContentOffset();
    const kite::Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    kite::Vec2 p = old;
    // Ordering matters when the minimum exceeds the maximum: with 100 and 0, position 40 stays 40,
    // where the unordered clamp would give 0.
    if (scrollsX()) p.x = clampTo(p.x, std::min(lo.x, hi.x), std::max(lo.x, hi.x));
    if (scrollsY()) p.y = clampTo(p.y, std::min(lo.y, hi.y), std::max(lo.y, hi.y));
    // Snapping comes after the clamp, so a clamped -130 with pitch 60 rests at -120.
    if (snapEnabled_) {
        if (direction_ == kite::kScrollViewDirectionVertical) p.y = checkPosY(p.y);
        else if (direction_ == kite::kScrollViewDirectionHorizontal) p.x = checkPosX(p.x);
    }
    if (p != old) setContentOffset(p, animated);
}
