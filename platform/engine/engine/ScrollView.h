// The scroll view: a window (the view size) onto a container that the
// finger drags, that keeps gliding after a flick and springs back when
// pulled past its ends.
//
//   auto* list = kite::ScrollView::create({320, 170});        // makes its container
//   list->setDirection(kite::kScrollViewDirectionVertical);
//   list->setContentSize({320, 50 * rows});                    // the container's size
//   list->setContentOffset(list->minContainerOffset());        // top of the list in view
//   list->setDelegate(this);                                   // told of every offset change
//   list->getContainer()->addChild(row);                       // (or list->addChild(row))
//
// Offsets are the container's position in the view: 0 shows the container's
// left / bottom edge at the view's left / bottom; the minimum offset,
// view size - content size (x the zoom), shows its right / top edge. Along an
// axis where the content is shorter than the view the content rests at the
// start: its left edge (horizontal) or its top edge (vertical).
//
// Motion, per frame of the director's clock:
//  - drag: the container follows the finger along the scrolling axes while
//    the finger is inside the view; with bounce on it may go past an end by
//    up to kInsetRatio of the view size, without bounce it stops at the end;
//  - deceleration: after a touch that moved ends, the container keeps the
//    last move's speed, times kDecelerationRate each frame, until the speed
//    is at most kStopSpeed points a frame on both axes or it reaches an
//    end (the bounce inset), then
//  - bounce: it moves back inside the ends over kBounceDuration seconds.
// The delegate hears of each drag move, each deceleration step and each
// step of an animated move. The view claims the touches that begin inside
// it but does not swallow them (the scene layer still sees them); a view
// that is hidden, or has a hidden ancestor, claims nothing. Drawing is
// clipped to the view rectangle unless switched off.
//
// Subclasses find the touch list, the drag state, the scroll distance (the
// last move, the gliding speed), the container, the bounce insets,
// relocateContainer and the schedulable deceleration step protected below.
// Game thread only.
#pragma once
#include <vector>

#include "engine/Layer.h"

namespace kite {

enum ScrollViewDirection {
    kScrollViewDirectionNone = -1,
    kScrollViewDirectionHorizontal = 0,
    kScrollViewDirectionVertical = 1,
    kScrollViewDirectionBoth = 2,
};

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Layer {
public:
    // The numbers of the motion (see above).
    static constexpr float kDecelerationRate = 0.95f;  // speed kept per frame
    static constexpr float kStopSpeed = 1.0f;          // points a frame
    static constexpr float kBounceDuration = 0.15f;    // seconds
    static constexpr float kInsetRatio = 0.2f;         // of the view size
    // The tag of the container's animated-move action.
    static constexpr int kAnimatedScrollTag = 0x4b53564d;

    static ScrollView* create();
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    // A null container gets a new layer.
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    // ---- Offset ----
    // Not animated: at once (clamped to the ends when the view does not
    // bounce); animated: over kBounceDuration.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset() const;
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // Stops the gliding and any animated move where they are.
    void stopDeceleration();
    bool isDecelerating() const;
    bool isAnimating() const;

    // ---- Zoom (the container's scale) ----
    void setZoomScale(float s);
    void setZoomScale(float s, bool animated);
    void setZoomScaleInDuration(float s, float seconds);
    float getZoomScale() const;
    void setMinScale(float s) { minScale_ = s; }
    void setMaxScale(float s) { maxScale_ = s; }

    // ---- Setup ----
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    void setDirection(ScrollViewDirection d) { direction_ = d; }
    ScrollViewDirection getDirection() const { return direction_; }
    void setBounceable(bool on) { bounceable_ = on; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool on) { clippingToBounds_ = on; }
    bool isClippingToBounds() const { return clippingToBounds_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    bool isDragging() const { return dragging_; }
    bool isTouchMoved() const { return touchMoved_; }
    // Whether a node inside the container shows inside the view.
    bool isNodeVisible(Node* node) const;
    // The view rectangle in design points.
    Rect getViewRect() const;

    // The container's size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;
    // Children go into the container (the container itself excepted).
    void addChild(Node* child) override { addChild(child, child ? child->getZOrder() : 0, child ? child->getTag() : kNodeTagInvalid); }
    void addChild(Node* child, int zOrder) override { addChild(child, zOrder, child ? child->getTag() : kNodeTagInvalid); }
    void addChild(Node* child, int zOrder, int tag) override;

    // ---- Touch ----
    void registerWithTouchDispatcher() override;
    void setTouchEnabled(bool enabled) override;
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

    using Node::visit;
    void visit(RenderState& rs) override;

protected:
    // Moves the container back inside the ends (animated over kBounceDuration).
    virtual void relocateContainer(bool animated);
    // One step of gliding; scheduled every frame after a flick.
    virtual void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(Node* node);
    void updateInset();
    // The ends an offset may take: without and with the bounce inset.
    Vec2 lowestOffset() const;
    Vec2 highestOffset() const;
    bool scrollsX() const { return direction_ == kScrollViewDirectionHorizontal || direction_ == kScrollViewDirectionBoth; }
    bool scrollsY() const { return direction_ == kScrollViewDirectionVertical || direction_ == kScrollViewDirectionBoth; }
    void childDestroyed(Node* child) override;
    void forgetTouches();

    Node* container_ = nullptr;
    ScrollViewDirection direction_ = kScrollViewDirectionBoth;
    Size viewSize_;
    bool bounceable_ = true;
    bool clippingToBounds_ = true;
    bool dragging_ = false;
    bool touchMoved_ = false;
    std::vector<Touch*> touches_;  // the touches claimed and not yet ended
    Vec2 touchPoint_;              // last touch location, in the view's space
    Vec2 scrollDistance_;          // the last move: the gliding speed, points a frame
    float touchLength_ = 0;        // two-finger distance when a pinch began
    float minScale_ = 1, maxScale_ = 1;
    Vec2 minInset_, maxInset_;     // the ends plus the bounce inset
    ScrollViewDelegate* delegate_ = nullptr;
};

}  // namespace kite
