// Tagged-child helpers: the sprite manager's actions, list forms, setters
// and missing children; the simple animation's 30 steps a second.
#include <gtest/gtest.h>

#include "PresentationTestBase.h"
#include "Widgets/SimpleAnimation.h"
#include "Widgets/SpriteManager.h"

using namespace kite;
using testing_support::frames;

namespace {

// Checks two helpers that animate a parent's children by tag. SpriteManager starts engine actions,
// so those tests need the running scene from parentWith and frames() to move time on;
// SimpleAnimation keeps its own slots and moves only when update() is called by hand. In both, the
// end of an animation is asked by child tag, and a tag without a child counts as ended. The
// expected numbers build on the starting layout, where child n sits at (10n, 0) with z-order 2n
// and size 20 x 10.
class SpritesTest : public presentation_test::PresentationTest {
protected:
    // A running parent with plain children tagged 1..n at (10 x tag, 0).
    Node* parentWith(int n) {
        Scene* s = runScene();
        Node* parent = Node::create();
        s->addChild(parent);
        for (int tag = 1; tag <= n; ++tag) {
            Sprite* child = Sprite::create();
            child->setTextureRect(Rect(0, 0, 20, 10));
            child->setPosition(10.0f * tag, 0);
            parent->addChild(child, tag * 2, tag);
        }
        return parent;
    }
};

}  // namespace

TEST_F(SpritesTest, ActionsCarryTheChildTagUnlessRepeated) {
    Node* parent = parentWith(3);
    SpriteManager sm(parent);
    // The last argument asks for endless repetition. A single run is tagged with the child's own
    // tag, and that is how isAnimEnd finds it.
    sm.movingTo(1, Vec2(100, 50), 0.1f, false);
    EXPECT_FALSE(sm.isAnimEnd(1));
    EXPECT_NE(parent->getChildByTag(1)->getActionByTag(1), nullptr);
    // An endless action would never let isAnimEnd turn true; left untagged, it runs on while the
    // child still counts as ended.
    sm.blink(2, 0.2f, 2, true);  // forever, but untagged
    EXPECT_TRUE(sm.isAnimEnd(2));
    EXPECT_EQ(parent->getChildByTag(2)->numberOfRunningActions(), 1u);
    // Seven frames are about 0.117 s, just past the 0.1 s move.
    frames(7);
    EXPECT_TRUE(sm.isAnimEnd(1));
    EXPECT_EQ(sm.getPosition(1), Vec2(100, 50));

    sm.rotateTo(3, 90, 0.5f, false);
    const int tags[] = {1, 3};
    // The list has ended only when every tag in it has: child 1 is done, but child 3 is still
    // turning until stopAction.
    EXPECT_FALSE(sm.isAnimListEnd(tags, 2));
    sm.stopAction(3);
    EXPECT_TRUE(sm.isAnimListEnd(tags, 2));

    sm.scaleBy(1, 2, 0.05f, false);
    sm.rotateBy(1, 30, 0.05f, false);  // replaces nothing: both run, the look-up finds one
    sm.movingBy(3, Vec2(5, 5), 0.05f, false);
    sm.scaleTo(2, 0.5f, 0.05f, false);
    frames(5);
    EXPECT_FLOAT_EQ(parent->getChildByTag(1)->getScale(), 2);
    EXPECT_FLOAT_EQ(parent->getChildByTag(1)->getRotation(), 30);
    EXPECT_FLOAT_EQ(parent->getChildByTag(2)->getScale(), 0.5f);
    EXPECT_TRUE(sm.isAnimEnd(3));
}

TEST_F(SpritesTest, ListFormsReachEveryTag) {
    Node* parent = parentWith(3);
    SpriteManager sm(parent);
    // One list form takes entries that carry their own tag, duration and value; the other takes
    // bare tags that share one duration and value.
    SpriteManager::ScaleInfo scales[] = {{1, 0.05f, 2}, {2, 0.05f, 3}};
    SpriteManager::RotateInfo turns[] = {{1, 0.05f, 45}, {3, 0.05f, 90}};
    SpriteManager::MovingInfo moves[] = {{2, 0.05f, {7, 8}}, {3, 0.05f, {9, 1}}};
    sm.scaleListTo(scales, 2, false);
    sm.rotateListTo(turns, 2, false);
    sm.movingListTo(moves, 2, false);
    frames(5);
    EXPECT_FLOAT_EQ(parent->getChildByTag(1)->getScale(), 2);
    EXPECT_FLOAT_EQ(parent->getChildByTag(2)->getScale(), 3);
    EXPECT_FLOAT_EQ(parent->getChildByTag(3)->getRotation(), 90);
    EXPECT_EQ(parent->getChildByTag(3)->getPosition(), Vec2(9, 1));

    const int all[] = {1, 2, 3, 99};  // 99 is missing and skipped
    // The "By" forms build on the values just reached: child 2 goes from scale 3 to 6, child 1
    // from 45 to 55 degrees, and child 3 from (9, 1) to (10, 2).
    sm.scaleListBy(all, 4, 2, 0.05f, false);
    sm.rotateListBy(all, 4, 10, 0.05f, false);
    sm.movingListBy(all, 4, Vec2(1, 1), 0.05f, false);
    frames(5);
    EXPECT_FLOAT_EQ(parent->getChildByTag(2)->getScale(), 6);
    EXPECT_FLOAT_EQ(parent->getChildByTag(1)->getRotation(), 55);
    EXPECT_EQ(parent->getChildByTag(3)->getPosition(), Vec2(10, 2));
    // These bring the children to scale 1, rotation 0 and (4, 4), a common start for the relative
    // entries that follow.
    sm.scaleListTo(all, 4, 1, 0.05f, false);
    sm.rotateListTo(all, 4, 0, 0.05f, false);
    sm.movingListTo(all, 4, Vec2(4, 4), 0.05f, false);
    SpriteManager::ScaleInfo by[] = {{3, 0.05f, 3}};
    SpriteManager::RotateInfo turnBy[] = {{2, 0.05f, 15}};
    SpriteManager::MovingInfo moveBy[] = {{1, 0.05f, {0, 6}}};
    // The absolute actions must finish before the relative ones start, or both would drive the
    // same properties and the sums below would not hold.
    frames(5);
    sm.scaleListBy(by, 1, false);
    sm.rotateListBy(turnBy, 1, false);
    sm.movingListBy(moveBy, 1, false);
    frames(5);
    EXPECT_FLOAT_EQ(parent->getChildByTag(3)->getScale(), 3);
    EXPECT_FLOAT_EQ(parent->getChildByTag(2)->getRotation(), 15);
    EXPECT_EQ(parent->getChildByTag(1)->getPosition(), Vec2(4, 10));

    sm.setVisibleList(all, 4, false);
    sm.setAlphaList(all, 4, 40);
    sm.setPositionList(all, 4, Vec2(3, 3));
    for (int tag = 1; tag <= 3; ++tag) {
        Node* c = parent->getChildByTag(tag);
        EXPECT_FALSE(c->isVisible());
        EXPECT_EQ(c->getOpacity(), 40);
        EXPECT_EQ(c->getPosition(), Vec2(3, 3));
    }
}

TEST_F(SpritesTest, SettersGettersAndMissingChildren) {
    Node* parent = parentWith(2);
    SpriteManager sm(parent);
    sm.setGrayColor(1);
    EXPECT_EQ(parent->getChildByTag(1)->getColor(), Color3B(166, 166, 166));
    sm.setColor(2, Color3B(1, 2, 3));
    EXPECT_EQ(parent->getChildByTag(2)->getColor(), Color3B(1, 2, 3));
    sm.setScale(2, 1.5f);
    sm.setVisible(2, false);
    sm.setAlpha(2, 9);
    EXPECT_FLOAT_EQ(parent->getChildByTag(2)->getScale(), 1.5f);
    EXPECT_FALSE(parent->getChildByTag(2)->isVisible());
    EXPECT_EQ(parent->getChildByTag(2)->getOpacity(), 9);
    EXPECT_EQ(sm.getZOrder(2), 4);
    EXPECT_EQ(sm.getSpriteByTag(1), parent->getChildByTag(1));
    EXPECT_TRUE(sm.isNodeCheckByTag(1));

    // Child 1: 20 x 10 centred on (10, 0).
    sm.setPosition(1, Vec2(10, 0));
    // The child covers x from 0 to 20 and y from -5 to 5, and its lower left corner counts as a
    // hit.
    EXPECT_TRUE(sm.isHit(1, Vec2(0, -5)));
    EXPECT_TRUE(sm.isHit(1, Vec2(19, 4)));
    EXPECT_FALSE(sm.isHit(1, Vec2(21, 0)));

    // Missing children: everything is a quiet no-op with neutral answers.
    EXPECT_EQ(sm.getNodeByTag(50), nullptr);
    EXPECT_FALSE(sm.isNodeCheckByTag(50));
    // A missing child counts as ended, so code that waits for the end does not wait forever.
    EXPECT_TRUE(sm.isAnimEnd(50));
    EXPECT_EQ(sm.getPosition(50), Vec2(0, 0));
    EXPECT_EQ(sm.getZOrder(50), 0);
    EXPECT_FALSE(sm.isHit(50, Vec2(0, 0)));
    sm.movingTo(50, Vec2(1, 1), 0.1f, true);
    sm.progressBarAnim(50, 0.1f, 0, 100);
    sm.setGrayColor(50);
    sm.stopAction(50);

    // With no parent at all, calls are dropped in the same way: the node added here cannot be
    // found afterwards.
    SpriteManager orphan(nullptr);
    orphan.addChild(Node::create(), 0, 1);
    orphan.blink(1, 0.1f, 1, false);
    orphan.removeChildByTag(1, true);
    EXPECT_EQ(orphan.getNodeByTag(1), nullptr);
    EXPECT_TRUE(orphan.isAnimEnd(1));

    // The tree forwards.
    Node* extra = Node::create();
    sm.addChild(extra, 5, 30);
    EXPECT_EQ(parent->getChildByTag(30), extra);
    EXPECT_EQ(sm.getZOrder(30), 5);
    // The sprite look-up checks the type of the child, so a plain node under that tag gives null
    // even though getNodeByTag would find it.
    EXPECT_EQ(sm.getSpriteByTag(30), nullptr);  // not a sprite
    sm.removeChild(extra, true);
    EXPECT_EQ(parent->getChildByTag(30), nullptr);
    sm.addChild(Node::create(), 1);
    sm.addChild(Node::create());
    // Two original children plus the two just added; the node under tag 30 is already gone.
    EXPECT_EQ(parent->getChildrenCount(), 4u);
    sm.removeChildByTag(2, true);
    EXPECT_FALSE(sm.isNodeCheckByTag(2));
}

TEST_F(SpritesTest, ProgressBarAnimationRunsTaggedFromTo) {
    Node* parent = parentWith(0);
    Sprite* fill = Sprite::create();
    fill->setTextureRect(Rect(0, 0, 40, 4));
    ProgressTimer* bar = ProgressTimer::create(fill);
    parent->addChild(bar, 0, 8);
    SpriteManager sm(parent);
    // The bar runs from the given 20, whatever percentage it held before.
    sm.progressBarAnim(8, 0.1f, 20, 80);
    EXPECT_FALSE(sm.isAnimEnd(8));
    frames(1);
    EXPECT_GE(bar->getPercentage(), 20);
    EXPECT_LT(bar->getPercentage(), 80);
    // Eight frames in all are about 0.133 s, past the 0.1 s duration, and the bar must rest
    // exactly on 80.
    frames(7);
    EXPECT_TRUE(sm.isAnimEnd(8));
    EXPECT_FLOAT_EQ(bar->getPercentage(), 80);
}

TEST_F(SpritesTest, SimpleMoveTakesThirtyStepsASecondAndFreesItsSlotAfter) {
    Node* parent = parentWith(2);
    SimpleAnimation anim(parent);
    parent->getChildByTag(1)->setPosition(0, 0);
    // Half a second is 15 steps, so x grows by 30 / 15 = 2 with each update.
    anim.manageMove(1, 0.5f, Vec2(30, -15));
    for (int i = 1; i <= 14; ++i) {
        anim.update();
        EXPECT_NEAR(parent->getChildByTag(1)->getPositionX(), 2.0f * i, 1e-3f) << i;
    }
    EXPECT_FALSE(anim.isEnd(1));
    anim.update();  // the 15th lands exactly
    EXPECT_EQ(parent->getChildByTag(1)->getPosition(), Vec2(30, -15));
    // Landing and ending are separate: the slot is released by the update after the last step, so
    // isEnd turns true on the 16th call.
    EXPECT_FALSE(anim.isEnd(1));
    anim.update();
    EXPECT_TRUE(anim.isEnd(1));

    // 0.11 s: a move counts 3.3 steps (4 updates), a rotation 3 whole steps.
    anim.manageMove(1, 0.11f, Vec2(0, 0));
    anim.manageRotation(2, 0.11f, 90);
    int moveUpdates = 0, turnUpdates = 0;
    for (int i = 1; i <= 6; ++i) {
        anim.update();
        // Only the first update that reaches the target is recorded. The exact comparison works
        // because the last step sets the target itself, with no rounding left over.
        if (moveUpdates == 0 && parent->getChildByTag(1)->getPosition() == Vec2(0, 0)) moveUpdates = i;
        if (turnUpdates == 0 && parent->getChildByTag(2)->getRotation() == 90) turnUpdates = i;
    }
    EXPECT_EQ(moveUpdates, 4);
    EXPECT_EQ(turnUpdates, 3);
    const int both[] = {1, 2};
    EXPECT_TRUE(anim.isEndList(both, 2));
}

TEST_F(SpritesTest, SimpleScaleRotationSlotsAndWaitingChildren) {
    Node* parent = parentWith(2);
    SimpleAnimation anim(parent);
    anim.manageScale(1, 0.1f, 4);  // 3 steps: 2, 3, 4
    anim.update();
    EXPECT_FLOAT_EQ(parent->getChildByTag(1)->getScale(), 2);
    anim.update();
    anim.update();
    EXPECT_FLOAT_EQ(parent->getChildByTag(1)->getScale(), 4);

    // A zero duration lands on the target at the first step.
    anim.manageRotation(2, 0, 45);
    anim.update();
    EXPECT_FLOAT_EQ(parent->getChildByTag(2)->getRotation(), 45);

    // 50 moves at once; the 51st is ignored.
    anim.update();
    // Moves for the same child do not replace each other; each takes a slot. At 30 steps long,
    // they are all still running after the five updates below.
    for (int i = 0; i < 50; ++i) anim.manageMove(1, 1.0f, Vec2(300, 0));
    anim.manageMove(2, 0.1f, Vec2(0, 300));
    for (int i = 0; i < 5; ++i) anim.update();
    // Five updates would have been enough for a three-step move, so the untouched starting
    // position shows that it was never taken.
    EXPECT_EQ(parent->getChildByTag(2)->getPosition(), Vec2(20, 0));
    EXPECT_TRUE(anim.isEnd(2));
    EXPECT_FALSE(anim.isEnd(1));

    // A child that goes missing waits; it carries on when it is back.
    SimpleAnimation waiting(parent);
    Node* child = parent->getChildByTag(2);
    child->setPosition(0, 0);
    waiting.manageMove(2, 0.1f, Vec2(9, 0));
    // Removing the child drops the parent's reference, so the test holds its own until the child
    // is back in the tree.
    child->retain();
    parent->removeChild(child, false);
    for (int i = 0; i < 5; ++i) waiting.update();
    EXPECT_FALSE(waiting.isEnd(2));
    // The child is found again by its tag, so it must return under 2. Three updates then finish
    // the three steps of 3 points, which shows that the updates spent waiting were not counted.
    parent->addChild(child, 0, 2);
    child->release();
    for (int i = 0; i < 3; ++i) waiting.update();
    EXPECT_EQ(child->getPosition(), Vec2(9, 0));

    // Nothing starts for a missing child.
    waiting.manageMove(77, 1, Vec2(1, 1));
    waiting.manageScale(77, 1, 2);
    // Unlike a child that vanishes during a move, one missing at the start takes no slot, so
    // nothing is left waiting.
    EXPECT_TRUE(waiting.isEnd(77));
}
