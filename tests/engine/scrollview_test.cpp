// The scroll view: drag, deceleration, bounce, clipping, the delegate, and
// touches shared with the scene layer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineTestBase.h"
#include "support/DrawListPrinter.h"

using namespace kite;
using engine_test::EngineTestBase;
using testing_support::frames;

namespace {

class ScrollViewTest : public EngineTestBase {
protected:
    // A vertical list of 320 x 170 at (0, 100) over content of the given height.
    ScrollView* makeList(float contentHeight) {
        Scene* s = runScene();
        ScrollView* v = ScrollView::create({320, 170});
        v->setDirection(kScrollViewDirectionVertical);
        v->setContentSize({320, contentHeight});
        v->setPosition({0, 100});
        v->setDelegate(&watch);
        s->addChild(v);
        return v;
    }
    struct Watch : ScrollViewDelegate {
        void scrollViewDidScroll(ScrollView* v) override { offsets.push_back(v->getContentOffset().y); }
        std::vector<float> offsets;
    } watch;
};

class SceneLayer : public Layer {
public:
    void touchesBegan(const TouchSet&) override { ++began; }
    void touchesEnded(const TouchSet&) override { ++ended; }
    int began = 0, ended = 0;
};

// The protected state a snapping subclass works with.
class Inspecting : public ScrollView {
public:
    static Inspecting* make() {
        auto* v = new Inspecting();
        v->initWithViewSize({100, 100});
        v->setContentSize({100, 100});
        v->autorelease();
        return v;
    }
    size_t touchCount() const { return touches_.size(); }
    bool dragging() const { return dragging_; }
    bool moved() const { return touchMoved_; }
    Vec2 distance() const { return scrollDistance_; }
    Vec2 insetMin() const { return minInset_; }
    void relocate() { relocateContainer(false); }
    void touchEnded(Touch* t) override {
        endedSeen = true;
        ScrollView::touchEnded(t);
    }
    bool endedSeen = false;
};

}  // namespace

TEST_F(ScrollViewTest, DragMovesTheContainerAlongItsAxisOnly) {
    ScrollView* v = makeList(500);
    EXPECT_EQ(v->minContainerOffset(), Vec2(0, -330));
    v->setContentOffset(v->minContainerOffset());  // the top of the list in view
    watch.offsets.clear();
    touches()->touch(TouchDispatcher::Began, 1, {160, 150});
    EXPECT_TRUE(v->isDragging());
    touches()->touch(TouchDispatcher::Moved, 1, {190, 230});   // up 80: the list follows
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -250));
    touches()->touch(TouchDispatcher::Moved, 1, {190, 130});   // down 100: 20 past the top
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -350));
    touches()->touch(TouchDispatcher::Moved, 1, {190, 50});    // outside the view: ignored
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -350));
    EXPECT_EQ(watch.offsets, (std::vector<float>{-250, -350}));
    touches()->touch(TouchDispatcher::Cancelled, 1, {190, 50});
    EXPECT_FALSE(v->isDragging());

    // Past an end it stops at the bounce inset, a fifth of the view.
    v->stopDeceleration();
    v->setContentOffset({0, -330});
    touches()->touch(TouchDispatcher::Began, 2, {160, 260});
    touches()->touch(TouchDispatcher::Moved, 2, {160, 110});
    EXPECT_EQ(v->getContentOffset().y, -330 - 170 * ScrollView::kInsetRatio);
    touches()->touch(TouchDispatcher::Cancelled, 2, {160, 110});

    // Without bounce it stops at the end itself, and so do offsets set.
    v->stopDeceleration();
    v->setBounceable(false);
    v->setContentOffset({0, -400});
    EXPECT_EQ(v->getContentOffset().y, -330);
    touches()->touch(TouchDispatcher::Began, 3, {160, 260});
    touches()->touch(TouchDispatcher::Moved, 3, {160, 200});
    EXPECT_EQ(v->getContentOffset().y, -330);
}

TEST_F(ScrollViewTest, AFlickGlidesAtNinetyFivePercentAFrameUntilOnePoint) {
    ScrollView* v = makeList(3000);
    v->setContentOffset({0, -1000});
    touches()->touch(TouchDispatcher::Began, 1, {160, 150});
    touches()->touch(TouchDispatcher::Moved, 1, {160, 180});  // the last move: 30 points
    touches()->touch(TouchDispatcher::Ended, 1, {160, 180});
    EXPECT_EQ(v->getContentOffset().y, -970);
    // The same arithmetic, frame by frame.
    float expect = -970, speed = 30;
    int steps = 0;
    do {
        expect += speed;
        speed *= ScrollView::kDecelerationRate;
        ++steps;
    } while (std::fabs(speed) > ScrollView::kStopSpeed);
    EXPECT_EQ(steps, 67);
    frames(1);
    EXPECT_FLOAT_EQ(v->getContentOffset().y, -940);
    frames(steps - 2);
    EXPECT_TRUE(v->isDecelerating());
    frames(1);
    EXPECT_FALSE(v->isDecelerating());
    EXPECT_NEAR(v->getContentOffset().y, expect, 1e-2);
    frames(10);  // inside the ends: no bounce afterwards
    EXPECT_NEAR(v->getContentOffset().y, expect, 1e-2);

    // A touch that never moved does not glide; a new touch stops a glide.
    touches()->touch(TouchDispatcher::Began, 2, {160, 150});
    touches()->touch(TouchDispatcher::Ended, 2, {160, 150});
    EXPECT_FALSE(v->isDecelerating());
    touches()->touch(TouchDispatcher::Began, 3, {160, 150});
    touches()->touch(TouchDispatcher::Moved, 3, {160, 200});
    touches()->touch(TouchDispatcher::Ended, 3, {160, 200});
    frames(2);
    touches()->touch(TouchDispatcher::Began, 4, {160, 150});
    EXPECT_FALSE(v->isDecelerating());
}

TEST_F(ScrollViewTest, PulledPastAnEndItBouncesBackOverAFewFrames) {
    ScrollView* v = makeList(500);
    v->setContentOffset({0, 0});  // the bottom of the list in view
    touches()->touch(TouchDispatcher::Began, 1, {160, 110});
    touches()->touch(TouchDispatcher::Moved, 1, {160, 260});  // up 150: held at the inset
    const float inset = 170 * ScrollView::kInsetRatio;
    EXPECT_EQ(v->getContentOffset().y, inset);
    touches()->touch(TouchDispatcher::Ended, 1, {160, 260});
    watch.offsets.clear();
    frames(1);  // the glide meets the end at once and turns into the bounce
    EXPECT_FALSE(v->isDecelerating());
    EXPECT_TRUE(v->isAnimating());
    EXPECT_EQ(v->getContentOffset().y, inset);
    // kBounceDuration at 1/60 s: 9 frames, linear.
    const int bounceFrames = static_cast<int>(std::lround(ScrollView::kBounceDuration * 60));
    EXPECT_EQ(bounceFrames, 9);
    frames(3);
    EXPECT_NEAR(v->getContentOffset().y, inset * (1 - 3.0f / 9), 1e-3);
    frames(bounceFrames - 3);
    EXPECT_EQ(v->getContentOffset().y, 0);
    EXPECT_FALSE(v->isAnimating());
    // The delegate heard every step of it (and the glide's one step).
    EXPECT_EQ(watch.offsets.size(), 1u + bounceFrames);
    EXPECT_EQ(watch.offsets.back(), 0);
}

TEST_F(ScrollViewTest, AnimatedOffsetsReportEachStepAndCanBeStopped) {
    ScrollView* v = makeList(1000);
    v->setContentOffset({0, -500});
    watch.offsets.clear();
    v->setContentOffsetInDuration({0, -200}, 0.1f);
    frames(3);
    EXPECT_NEAR(v->getContentOffset().y, -350, 1e-3);
    EXPECT_EQ(watch.offsets.size(), 3u);
    v->stopDeceleration();
    frames(3);
    EXPECT_NEAR(v->getContentOffset().y, -350, 1e-3);
    EXPECT_EQ(watch.offsets.size(), 3u);
    v->setContentOffset({0, -200}, true);  // animated over the bounce time
    frames(9);
    EXPECT_EQ(v->getContentOffset().y, -200);
}

TEST_F(ScrollViewTest, ShortContentRestsAtTheStart) {
    ScrollView* v = makeList(100);  // shorter than the 170 view
    v->setContentOffset({0, -50});
    touches()->touch(TouchDispatcher::Began, 1, {160, 150});
    touches()->touch(TouchDispatcher::Moved, 1, {160, 152});
    touches()->touch(TouchDispatcher::Ended, 1, {160, 152});
    frames(30);  // a slow glide, then the bounce
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 70));  // its top at the view's top
    ScrollView* h = ScrollView::create({320, 100});
    h->setDirection(kScrollViewDirectionHorizontal);
    h->setContentSize({200, 100});
    h->setBounceable(false);
    h->setContentOffset({50, 0});
    EXPECT_EQ(h->getContentOffset(), Vec2(0, 0));  // its left edge at the view's left
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheView) {
    ScrollView* v = makeList(500);
    v->setContentOffset({0, -330});
    // Rows of 50 from the content's top down.
    for (int i = 0; i < 10; ++i) {
        Sprite* row = Sprite::create();
        row->setTextureRect({0, 0, 320, 50});
        row->setAnchorPoint({0, 0});
        row->setPosition({0, 450.0f - 50 * i});
        row->setTag(i);
        v->addChild(row);  // into the container
    }
    EXPECT_EQ(v->getContainer()->getChildrenCount(), 10u);
    frames(1);
    ASSERT_EQ(drawn().size(), 10u);
    std::vector<int> shown;
    for (const DrawCommand& c : drawn().commands()) {
        EXPECT_TRUE(c.clipped);
        EXPECT_EQ(c.clip, Rect(0, 100, 320, 170));
        if (c.isVisible()) shown.push_back(c.tag);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));  // the fourth row is cut at the bottom
    EXPECT_TRUE(v->isNodeVisible(v->getContainer()->getChildByTag(3)));
    EXPECT_FALSE(v->isNodeVisible(v->getContainer()->getChildByTag(5)));
    v->setClippingToBounds(false);
    frames(1);
    EXPECT_FALSE(drawn()[0].clipped);
}

TEST_F(ScrollViewTest, ClaimsTouchesInsideWithoutSwallowingThem) {
    Scene* s = runScene();
    auto* layer = new SceneLayer();
    layer->init();
    layer->setTouchEnabled(true);
    s->addChild(layer);
    layer->release();
    Inspecting* v = Inspecting::make();
    v->setPosition({0, 0});
    s->addChild(v);

    touches()->touch(TouchDispatcher::Began, 1, {50, 50});
    EXPECT_EQ(v->touchCount(), 1u);
    EXPECT_TRUE(v->dragging());
    touches()->touch(TouchDispatcher::Moved, 1, {55, 60});
    EXPECT_TRUE(v->moved());
    EXPECT_EQ(v->distance(), Vec2(5, 10));
    touches()->touch(TouchDispatcher::Ended, 1, {55, 60});
    EXPECT_TRUE(v->endedSeen);
    EXPECT_EQ(layer->began, 1);  // the scene layer saw the same touch
    EXPECT_EQ(layer->ended, 1);
    EXPECT_EQ(v->insetMin(), Vec2(-20, -20));

    // Outside the view, or under a hidden parent: not claimed.
    v->stopDeceleration();
    v->setContentOffset({0, 0});
    touches()->touch(TouchDispatcher::Began, 2, {150, 150});
    EXPECT_EQ(v->touchCount(), 0u);
    touches()->touch(TouchDispatcher::Ended, 2, {150, 150});
    Node* holder = Node::create();
    s->addChild(holder);
    v->retain();
    v->removeFromParentAndCleanup(false);
    holder->addChild(v);
    v->release();
    holder->setVisible(false);
    touches()->touch(TouchDispatcher::Began, 3, {50, 50});
    EXPECT_EQ(v->touchCount(), 0u);
    touches()->touch(TouchDispatcher::Ended, 3, {50, 50});
    // Switched off mid-touch, it forgets the touch.
    holder->setVisible(true);
    touches()->touch(TouchDispatcher::Began, 4, {50, 50});
    EXPECT_EQ(v->touchCount(), 1u);
    v->setTouchEnabled(false);
    EXPECT_EQ(v->touchCount(), 0u);
    touches()->touch(TouchDispatcher::Ended, 4, {50, 50});
    v->setContentOffset({-30, -30});
    v->relocate();
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));  // 100 x 100 content in a 100 x 100 view
}

TEST_F(ScrollViewTest, ZoomScalesTheContainerAboutTheViewCentre) {
    struct ZoomWatch : ScrollViewDelegate {
        void scrollViewDidZoom(ScrollView*) override { ++zooms; }
        int zooms = 0;
    } zoom;
    ScrollView* v = makeList(340);
    v->setDelegate(&zoom);
    v->setContentSize({320, 340});
    v->setContentOffset({0, -85});
    v->setMinScale(0.5f);
    v->setMaxScale(2);
    Vec2 centre = v->getContainer()->convertToNodeSpace({160, 185});  // the view's centre
    v->setZoomScale(4);  // clamped to 2
    EXPECT_EQ(v->getZoomScale(), 2);
    EXPECT_EQ(zoom.zooms, 1);
    Vec2 after = v->getContainer()->convertToWorldSpace(centre);
    EXPECT_NEAR(after.x, 160, 1e-3);
    EXPECT_NEAR(after.y, 185, 1e-3);
    EXPECT_EQ(v->minContainerOffset(), Vec2(320 - 640, 170 - 680));
}
