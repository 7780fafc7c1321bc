/*
 * Shows a movable, zoomable container through a fixed window. The scroll offset is simply the
 * container's position, and drags, glides and plain offset changes go through setContentOffset,
 * which tells the delegate. One finger drags and may leave a glide behind, while two fingers zoom;
 * animated moves run as a tagged action on the container. Moves may overshoot the resting range by
 * an inset, after which relocateContainer brings the content back. The limits depend on view size,
 * content size and scale, so each setter here refreshes them through updateInset.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/TouchDispatcher.h"

namespace kite {

namespace {
float clampAxis(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// The zoom action: a scale over time that reports each step to the view.
class ZoomTo : public ActionInterval {
public:
    static ZoomTo* create(ScrollView* view, float seconds, float from, float to) {
        auto* a = new ZoomTo();
        a->initWithDuration(seconds);
        a->view_ = view;
        a->from_ = from;
        a->to_ = to;
        a->autorelease();
        return a;
    }
    void update(float t) override {
        // The view clamps each step: zooming from 1 to 3 with a maximum of 2 reaches 2 at t = 0.5
        // and stays there.
        if (target_) view_->setZoomScale(from_ + (to_ - from_) * t);
    }

private:
    ScrollView* view_ = nullptr;
    float from_ = 1, to_ = 1;
};
}  // namespace

ScrollView* ScrollView::create() { return create(Size(200, 200), nullptr); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* v = new ScrollView();
    if (v->initWithViewSize(viewSize, container)) return static_cast<ScrollView*>(v->autorelease());
    delete v;
    return nullptr;
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    touchMode_ = kTouchesOneByOne;
    touchEnabled_ = true;
    swallowsTouches_ = false;
    direction_ = kScrollViewDirectionBoth;
    bounceable_ = true;
    clippingToBounds_ = true;
    delegate_ = nullptr;
    if (!container) {
        container = Layer::create();
        if (!container) return false;
    }
    setContainer(container);
    // Comes after the container is in place, so the limits end up computed from both sizes.
    setViewSize(viewSize);
    return true;
}

ScrollView::~ScrollView() = default;

void ScrollView::childDestroyed(Node* child) {
    // The container can be destroyed from outside; clearing the pointer makes the null checks in
    // the other methods take effect.
    if (child == container_) container_ = nullptr;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    if (container_) Layer::removeChild(container_, true);
    container_ = container;
    // Position must mean the container's lower-left corner, as the offset arithmetic assumes.
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0, 0));
    Layer::addChild(container, 0, container->getTag());
    updateInset();
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    // The base version is named because this class's own setContentSize resizes the container
    // instead.
    Layer::setContentSize(size);
    updateInset();
}

void ScrollView::setContentSize(const Size& size) {
    if (!container_) return;
    container_->setContentSize(size);
    updateInset();
}

const Size& ScrollView::getContentSize() const {
    // Returned by reference, so the empty size has to outlive the call.
    static const Size none;
    return container_ ? container_->getContentSize() : none;
}

void ScrollView::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    // Only the container itself hangs directly on the view; other children go into it and scroll
    // along.
    if (child == container_ || !container_) Layer::addChild(child, zOrder, tag);
    else container_->addChild(child, zOrder, tag);
}

// ---------------------------------------------------------------- offsets

Vec2 ScrollView::minContainerOffset() const {
    // The offset at which the content's far edges meet the view's. A view 200 high with content
    // 500 high gives -300, or -800 at scale 2; content only 120 high gives +80.
    if (!container_) return {};
    const Size& c = container_->getContentSize();
    return {viewSize_.width - c.width * container_->getScaleX(), viewSize_.height - c.height * container_->getScaleY()};
}

Vec2 ScrollView::maxContainerOffset() const { return {0, 0}; }

Vec2 ScrollView::lowestOffset() const {
    Vec2 m = minContainerOffset();
    // Short content rests at the start: its left edge, its top edge.
    return {std::min(m.x, 0.0f), m.y};
}

Vec2 ScrollView::highestOffset() const {
    Vec2 m = minContainerOffset();
    return {0, std::max(m.y, 0.0f)};
}

void ScrollView::updateInset() {
    if (!container_) return;
    // The inset is the overshoot a drag or glide may make while bouncing is on.
    Vec2 inset(viewSize_.width * kInsetRatio, viewSize_.height * kInsetRatio);
    minInset_ = lowestOffset() - inset;
    maxInset_ = highestOffset() + inset;
}

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (!container_) return;
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    Vec2 o = offset;
    // With bouncing on, the offset is taken as given, and callers clamp it themselves.
    if (!bounceable_) {
        Vec2 lo = lowestOffset(), hi = highestOffset();
        o = Vec2(clampAxis(o.x, lo.x, hi.x), clampAxis(o.y, lo.y, hi.y));
    }
    container_->setPosition(o);
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    if (!container_) return;
    // Ends an earlier animated move, so that two actions never pull at the container together.
    container_->stopActionByTag(kAnimatedScrollTag);
    Action* move = Sequence::create(MoveTo::create(seconds, offset),
                                    CallFuncN::create(this, callfuncN_selector(ScrollView::stoppedAnimatedScroll)),
                                    nullptr);
    move->setTag(kAnimatedScrollTag);
    container_->runAction(move);
    // The action moves the container directly, past setContentOffset, so this timer reports the
    // movement to the delegate.
    schedule(schedule_selector(ScrollView::performedAnimatedScroll));
}

void ScrollView::performedAnimatedScroll(float dt) {
    if (dragging_) {
        unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
        return;
    }
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::stoppedAnimatedScroll(Node* node) {
    unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
    // A last report, so the delegate also sees the final position.
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::stopDeceleration() {
    unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
    unschedule(schedule_selector(ScrollView::performedAnimatedScroll));
    if (container_) container_->stopActionByTag(kAnimatedScrollTag);
}

bool ScrollView::isDecelerating() const { return isScheduled(schedule_selector(ScrollView::deaccelerateScrolling)); }

bool ScrollView::isAnimating() const {
    return container_ && const_cast<Node*>(container_)->getActionByTag(kAnimatedScrollTag) != nullptr;
}

void ScrollView::relocateContainer(bool animated) {
    if (!container_) return;
    Vec2 old = container_->getPosition();
    Vec2 lo = lowestOffset(), hi = highestOffset();
    Vec2 p = old;
    if (scrollsX()) p.x = clampAxis(p.x, lo.x, hi.x);
    if (scrollsY()) p.y = clampAxis(p.y, lo.y, hi.y);
    // Content already within range causes neither a move nor a delegate call.
    if (p != old) setContentOffset(p, animated);
}

// One step of the glide after a drag. The distance is per call and dt is not used, so the glide's
// speed follows the frame rate.
void ScrollView::deaccelerateScrolling(float dt) {
    if (dragging_ || !container_) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        return;
    }
    Vec2 lo = bounceable_ ? minInset_ : lowestOffset();
    Vec2 hi = bounceable_ ? maxInset_ : highestOffset();
    Vec2 moved = container_->getPosition() + scrollDistance_;
    Vec2 p(clampAxis(moved.x, lo.x, hi.x), clampAxis(moved.y, lo.y, hi.y));
    // An axis that does not scroll keeps its position, even outside the limits.
    if (!scrollsX()) p.x = container_->getPosition().x;
    if (!scrollsY()) p.y = container_->getPosition().y;
    // Slowed only after use, so the first step repeats the drag's last move in full.
    scrollDistance_ = scrollDistance_ * kDecelerationRate;
    setContentOffset(p);
    bool slow = std::fabs(scrollDistance_.x) <= kStopSpeed && std::fabs(scrollDistance_.y) <= kStopSpeed;
    bool atEnd = (scrollsX() && (p.x <= lo.x || p.x >= hi.x)) || (scrollsY() && (p.y <= lo.y || p.y >= hi.y));
    if (slow || atEnd) {
        unschedule(schedule_selector(ScrollView::deaccelerateScrolling));
        // With bouncing, the glide may have stopped in the overshoot. If the resting range is -300
        // to 0 and it ended at 30, this eases the content back to 0.
        relocateContainer(true);
    }
}

// ---------------------------------------------------------------- zoom

float ScrollView::getZoomScale() const { return container_ ? container_->getScale() : 1; }

void ScrollView::setZoomScale(float s) {
    if (!container_) return;
    // If the maximum is set below the minimum, the minimum wins and the range stays valid.
    s = clampAxis(s, minScale_, std::max(minScale_, maxScale_));
    if (s == container_->getScale()) return;
    // Zooms about the pinch's centre, or the view's centre.
    Vec2 center = touchLength_ > 0 ? convertToWorldSpace(touchPoint_)
                                    : convertToWorldSpace(Vec2(viewSize_.width / 2, viewSize_.height / 2));
    // Remembers which point of the content lies under the centre. Scaling moves it away, and the
    // shift computed below puts it back, so the picture grows around that point.
    Vec2 before = container_->convertToNodeSpace(center);
    container_->setScale(s);
    Vec2 after = container_->convertToWorldSpace(before);
    // The new scale changes the limits, so they are refreshed before the offset is set.
    updateInset();
    if (delegate_) delegate_->scrollViewDidZoom(this);
    Vec2 shift = convertToNodeSpace(center) - convertToNodeSpace(after);
    setContentOffset(container_->getPosition() + shift);
}

void ScrollView::setZoomScale(float s, bool animated) {
    if (animated) setZoomScaleInDuration(s, kBounceDuration);
    else setZoomScale(s);
}

void ScrollView::setZoomScaleInDuration(float s, float seconds) {
    if (seconds <= 0) {
        setZoomScale(s);
        return;
    }
    // Runs on the view and without the scroll tag, so stopDeceleration does not end it.
    runAction(ZoomTo::create(this, seconds, getZoomScale(), s));
}

// ---------------------------------------------------------------- geometry

Rect ScrollView::getViewRect() const {
    return nodeToWorldTransform().applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height));
}

bool ScrollView::isNodeVisible(Node* node) const {
    if (!node || !node->getParent()) return false;
    // A bounding box is in the parent's coordinates, so the parent's transform takes it to world
    // space, where getViewRect is too.
    Rect box = node->getParent()->nodeToWorldTransform().applyToRect(node->boundingBox());
    return getViewRect().intersects(box);
}

// ---------------------------------------------------------------- touch

void ScrollView::registerWithTouchDispatcher() {
    // Claimed but not swallowed: the scene layer classifies the same touches.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority_, false, this);
}

void ScrollView::forgetTouches() {
    touches_.clear();
    dragging_ = false;
    touchMoved_ = false;
    touchLength_ = 0;
}

void ScrollView::setTouchEnabled(bool enabled) {
    Layer::setTouchEnabled(enabled);
    // Forgotten at once, so a half-finished drag or pinch cannot resume when touch is enabled
    // again.
    if (!enabled) forgetTouches();
}

void ScrollView::onExit() {
    forgetTouches();
    Layer::onExit();
}

bool ScrollView::touchBegan(Touch* touch) {
    if (!visible_ || !container_) return false;
    // A hidden ancestor hides the view as well, though its own flag stays set.
    for (Node* p = parent_; p; p = p->getParent())
        if (!p->isVisible()) return false;
    // Refuses a third finger, a second one once the first has started dragging, and touches
    // outside the window.
    if (touches_.size() >= 2 || touchMoved_ || !getViewRect().containsPoint(touch->getLocation())) return false;
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) touches_.push_back(touch);
    if (touches_.size() == 1) {
        // A new drag takes over from any gliding or animated move.
        stopDeceleration();
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        dragging_ = true;
        scrollDistance_ = Vec2();
        touchLength_ = 0;
    } else {
        Vec2 a = convertTouchToNodeSpace(touches_[0]), b = convertTouchToNodeSpace(touches_[1]);
        touchPoint_ = (a + b) * 0.5f;
        // Measured in the container's space, as in touchMoved, so the two lengths can be compared.
        touchLength_ = container_->convertTouchToNodeSpace(touches_[0]).distance(
            container_->convertTouchToNodeSpace(touches_[1]));
        dragging_ = false;
    }
    return true;
}

void ScrollView::touchMoved(Touch* touch) {
    if (!visible_ || !container_) return;
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) return;
    if (touches_.size() == 1 && dragging_) {
        touchMoved_ = true;
        Vec2 now = convertTouchToNodeSpace(touch);
        Vec2 move = now - touchPoint_;
        // Updated even when the finger is outside the view, so the content does not jump when it
        // comes back in.
        touchPoint_ = now;
        if (!getViewRect().containsPoint(touch->getLocation())) return;
        if (!scrollsX()) move.x = 0;
        if (!scrollsY()) move.y = 0;
        Vec2 lo = bounceable_ ? minInset_ : lowestOffset();
        Vec2 hi = bounceable_ ? maxInset_ : highestOffset();
        Vec2 from = container_->getPosition();
        Vec2 to(clampAxis(from.x + move.x, lo.x, hi.x), clampAxis(from.y + move.y, lo.y, hi.y));
        if (!scrollsX()) to.x = from.x;
        if (!scrollsY()) to.y = from.y;
        // Kept as the starting speed of the glide.
        scrollDistance_ = move;
        setContentOffset(to);
    } else if (touches_.size() == 2 && !dragging_ && touchLength_ > 0) {
        float len = container_->convertTouchToNodeSpace(touches_[0]).distance(
            container_->convertTouchToNodeSpace(touches_[1]));
        // At scale 1 with fingers first 100 apart, spreading them to 150 gives 1.5. At that scale
        // the same fingers measure 100 in the container again, so touchLength_ needs no update and
        // the scale holds.
        setZoomScale(getZoomScale() * len / touchLength_);
    }
}

void ScrollView::touchEnded(Touch* touch) {
    auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end()) return;
    // Only the last finger of a drag starts a glide; a pinch never sets touchMoved_. The step runs
    // later, when dragging_ has been cleared below, as it requires.
    if (visible_ && touches_.size() == 1 && touchMoved_)
        schedule(schedule_selector(ScrollView::deaccelerateScrolling));
    touches_.erase(it);
    // When one finger of a pinch lifts, dragging_ stays false, so the remaining finger does not
    // scroll.
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
        touchLength_ = 0;
    }
}

void ScrollView::touchCancelled(Touch* touch) {
    auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end()) return;
    touches_.erase(it);
    if (touches_.empty()) {
        dragging_ = false;
        touchMoved_ = false;
        touchLength_ = 0;
        // A cancelled touch leaves no glide, so content left in the overshoot is brought back
        // here.
        relocateContainer(true);
    }
}

// ---------------------------------------------------------------- drawing

void ScrollView::visit(RenderState& rs) {
    if (!visible_) return;
    if (!clippingToBounds_) {
        Layer::visit(rs);
        return;
    }
    // Layer::visit has not applied this node's transform yet, so it is added by hand to place the
    // clip.
    AffineTransform world = rs.top().concat(nodeToParentTransform());
    rs.pushClip(world.applyToRect(Rect(0, 0, viewSize_.width, viewSize_.height)));
    Layer::visit(rs);
    // Must match the push above, or whatever is drawn next would be clipped too.
    rs.popClip();
}

}  // namespace kite
