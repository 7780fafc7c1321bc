// Actions and eases under the fixed 1/60 s step: curve values, composite
// timing, setDuration while running, subclassed moves, tags, instants.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestBase.h"

using namespace kite;
using engine_test::EngineTestBase;
using testing_support::frames;

namespace {

// The helper gives a test a fresh node inside a running scene, so actions advance as soon as
// frames() steps the engine. Assertions then read the node after an exact number of 1/60 s steps.
class ActionsTest : public EngineTestBase {
protected:
    // The scene's child list is what keeps the node alive, so the returned pointer is good only
    // while that scene holds it. A node outside a running scene would keep its actions paused, and
    // frames() would not move it.
    Node* runningNode() {
        Scene* s = runScene();
        Node* n = Node::create();
        s->addChild(n);
        return n;
    }
};

// Records the t values the wrapped action is given.
class Probe : public ActionInterval {
public:
    // autorelease() hands the reference from new to the pool, so a probe lasts past the frame only
    // if something retains it: a composite, a running node or the test.
    static Probe* create(float d) {
        auto* p = new Probe();
        p->initWithDuration(d);
        p->autorelease();
        return p;
    }
    // It writes to no node, so it also works with no target set. There is one entry per call, so
    // seen.size() counts the updates and seen.back() is the last t.
    void update(float t) override { seen.push_back(t); }
    std::vector<float> seen;
};

// A single-axis move built on MoveTo, as the game's own are.
class MoveToX : public MoveTo {
public:
    static MoveToX* create(float d, const Vec2& p) {
        auto* a = new MoveToX();
        a->initWithDuration(d, p);
        a->autorelease();
        return a;
    }
    // It replaces MoveTo's own update and writes x alone. From (0, 10) to (200, 50) the delta is
    // (200, 40), but at t = 0.5 the node is at (100, 10), since the y part is never applied. The
    // target check covers an update with no node attached.
    void update(float t) override {
        if (target_) target_->setPositionX(startPosition_.x + positionDelta_.x * t);
    }
};

class ScaleToY : public ScaleTo {
public:
    // The one factor goes in for both axes because ScaleTo's init wants two. The x delta it leads
    // to is never used, as update() writes only the y scale.
    static ScaleToY* create(float d, float s) {
        auto* a = new ScaleToY();
        a->initWithDuration(d, s, s);
        a->autorelease();
        return a;
    }
    void update(float t) override {
        if (target_) target_->setScaleY(getStartScaleY() + getDeltaY() * t);
    }
};

}  // namespace

// The eases are not run on a node. Each is updated by hand, and the probe inside records the
// shaped t it is passed, so a curve can be read without the scheduler.
TEST_F(ActionsTest, EveryEaseAtZeroHalfAndOne) {
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> make;
        // The expected value at t = 0.5. Elastic in and back in fall below 0 here and their out
        // forms rise above 1, so an ease must pass values outside 0..1 through unclamped.
        float half;
    };
    // The halves follow from the formulas. Rate 2 gives 0.5^2 = 0.25 going in and 0.5^(1/2) =
    // 0.7071 going out; exponential in gives 2^(10 * (0.5 - 1)) = 0.03125. From the exponential
    // rows down, the out value is 1 minus the in value, for example 1 - 0.234375 = 0.765625 for
    // bounce.
    const Case cases[] = {
        {"in rate 2", [](ActionInterval* a) { return EaseIn::create(a, 2); }, 0.25f},
        {"out rate 2", [](ActionInterval* a) { return EaseOut::create(a, 2); }, 0.70710677f},
        {"in-out rate 2", [](ActionInterval* a) { return EaseInOut::create(a, 2); }, 0.5f},
        {"exponential in", [](ActionInterval* a) { return EaseExponentialIn::create(a); }, 0.03125f},
        {"exponential out", [](ActionInterval* a) { return EaseExponentialOut::create(a); }, 0.96875f},
        {"exponential in-out", [](ActionInterval* a) { return EaseExponentialInOut::create(a); }, 0.5f},
        {"sine in", [](ActionInterval* a) { return EaseSineIn::create(a); }, 0.29289322f},
        {"sine out", [](ActionInterval* a) { return EaseSineOut::create(a); }, 0.70710677f},
        {"sine in-out", [](ActionInterval* a) { return EaseSineInOut::create(a); }, 0.5f},
        {"elastic in", [](ActionInterval* a) { return EaseElasticIn::create(a); }, -0.015625f},
        {"elastic out", [](ActionInterval* a) { return EaseElasticOut::create(a); }, 1.015625f},
        {"elastic in-out", [](ActionInterval* a) { return EaseElasticInOut::create(a); }, 0.5f},
        {"bounce in", [](ActionInterval* a) { return EaseBounceIn::create(a); }, 0.234375f},
        {"bounce out", [](ActionInterval* a) { return EaseBounceOut::create(a); }, 0.765625f},
        {"bounce in-out", [](ActionInterval* a) { return EaseBounceInOut::create(a); }, 0.5f},
        {"back in", [](ActionInterval* a) { return EaseBackIn::create(a); }, -0.0876975f},
        {"back out", [](ActionInterval* a) { return EaseBackOut::create(a); }, 1.0876975f},
        {"back in-out", [](ActionInterval* a) { return EaseBackInOut::create(a); }, 0.5f},
    };
    for (const Case& c : cases) {
        Probe* p = Probe::create(1);
        ActionInterval* e = c.make(p);
        ASSERT_NE(e, nullptr) << c.name;
        // The ease must report the duration of the action it wraps, here the probe's 1 s.
        EXPECT_EQ(e->getDuration(), 1.0f) << c.name;
        e->update(0);
        e->update(0.5f);
        e->update(1);
        // One entry per update shows that the ease forwards each call exactly once. It has to be
        // an ASSERT because the next lines index the vector.
        ASSERT_EQ(p->seen.size(), 3u) << c.name;
        // The tolerance is tight on purpose: the bare exponential curve gives 2^-10, about 0.001,
        // at t = 0, so the ends have to come out as 0 and 1 and not merely close to them.
        EXPECT_NEAR(p->seen[0], 0, 1e-6) << c.name;
        EXPECT_NEAR(p->seen[1], c.half, 1e-5) << c.name;
        EXPECT_NEAR(p->seen[2], 1, 1e-6) << c.name;
    }
}

TEST_F(ActionsTest, IntervalActionsEndOnTheirLastFrame) {
    Node* n = runningNode();
    n->runAction(MoveTo::create(0.5f, {60, 30}));
    // 15 steps are 0.25 s of 0.5 s, so x is half of 60.
    frames(15);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(15);  // the 30th step at 1/60 s is t = 1
    // Thirty float steps may not add up to exactly 0.5 s, yet the action must finish with t = 1 on
    // this step, land on its end point and leave the node's list in the same frame.
    EXPECT_EQ(n->getPosition(), Vec2(60, 30));
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceSpawnAndRepeatTiming) {
    Node* n = runningNode();
    std::vector<std::string> log;
    // The log is captured by reference and the label as a pointer, so the log must outlive the
    // actions and the label must be a string literal or live as long.
    auto mark = [&](const char* what) { return CallFunc::create([&log, what] { log.push_back(what); }); };
    // 0.1 s, mark, 0.2 s, mark: marks on steps 6 and 18.
    n->runAction(Sequence::create(DelayTime::create(0.1f), mark("a"), DelayTime::create(0.2f), mark("b"), nullptr));
    frames(5);
    EXPECT_TRUE(log.empty());
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    // 5 + 1 + 11 = 17 steps, one short of the 18 that 0.3 s takes, so the second mark must still
    // be missing.
    frames(11);
    EXPECT_EQ(log.size(), 1u);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    // The closing instant takes no step of its own: it fires on the step that ends the delay
    // before it, and the sequence is gone in that same frame.
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // Spawn: as long as its longest child, each child ends at its own time.
    n->setPosition({0, 0});
    // The node is reused, so position and scale are put back before each part; the numbers below
    // count from 0 and 1.
    n->setScale(1);
    n->runAction(Spawn::create(MoveBy::create(0.1f, {60, 0}), ScaleTo::create(0.2f, 3), nullptr));
    frames(6);
    // After 6 steps the 0.1 s move is complete while the 0.2 s scale is half way: 1 + (3 - 1) *
    // 0.5 = 2.
    EXPECT_EQ(n->getPositionX(), 60);
    EXPECT_NEAR(n->getScale(), 2, 1e-3);
    // The node counts the spawn as one action, so the count stays at 1 although the move inside
    // has ended.
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    frames(6);
    EXPECT_EQ(n->getScale(), 3);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // Repeat 3 of a 0.05 s move: 3 steps each, 9 in all.
    n->setPosition({0, 0});
    Repeat* r = Repeat::create(MoveBy::create(0.05f, {10, 0}), 3);
    EXPECT_NEAR(r->getDuration(), 0.15f, 1e-6);
    n->runAction(r);
    frames(3);
    // The by-move starts each round from where the last one left the node, so the rounds add up:
    // 10 after 3 steps, 30 after 9.
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    // The round is counted on the step that completes it. Reading r is fine here because the node
    // still runs it.
    EXPECT_EQ(r->getTimesDone(), 1u);
    frames(6);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // A repeated sequence with an instant inside fires it once a round.
    log.clear();
    n->runAction(Repeat::create(Sequence::create(DelayTime::create(0.05f), mark("tick"), nullptr), 4));
    // A round is 3 steps, so 4 rounds take 12. The 3 further steps below would show a fifth tick
    // if the repeat ran on.
    frames(12);
    EXPECT_EQ(log.size(), 4u);
    frames(3);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ActionsTest, RepeatForeverCarriesTimeOver) {
    Node* n = runningNode();
    // 0.025 s a turn: a 1/60 s step overshoots, the rest goes to the next turn.
    RepeatForever* spin = RepeatForever::create(RotateBy::create(0.025f, 90));
    n->runAction(spin);
    // If the overshoot were dropped, each turn would take two whole steps, 1/30 s, and a second
    // would hold only 30 turns, or 2700 degrees.
    frames(60);  // one second: 40 turns of 90 degrees
    EXPECT_NEAR(n->getRotation(), 3600, 1);
    EXPECT_FALSE(spin->isDone());
    // A repeat without end never reports done, so stopping it is the only way it leaves the node.
    n->stopAllActions();
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CompositesRunTheGivenActionsNotCopies) {
    Node* n = runningNode();
    Probe* inner = Probe::create(0.1f);
    Sequence* seq = Sequence::create(inner, nullptr);
    // Compared by address: the composite has to hold the very object it was given. Callers that
    // keep a pointer to an inner action, as this test does, depend on that.
    EXPECT_EQ(seq->getActions()[0], inner);
    EaseIn* ease = EaseIn::create(Probe::create(0.1f), 2);
    inner->retain();  // read after the composites have ended and gone
    ease->retain();
    n->runAction(seq);
    n->runAction(ease);
    frames(6);
    EXPECT_FALSE(inner->seen.empty());
    EXPECT_EQ(inner->seen.back(), 1.0f);
    // The cast holds because this test put a Probe inside the ease. The last t is exactly 1, which
    // rate 2 leaves at 1, so the inner action gets its end value through the ease as well.
    EXPECT_EQ(static_cast<Probe*>(ease->getInnerAction())->seen.back(), 1.0f);
    // These balance the two retains above; the objects must not be read after this.
    inner->release();
    ease->release();
}

TEST_F(ActionsTest, SetDurationOnARunningActionKeepsTheTimeRun) {
    Node* n = runningNode();
    MoveTo* move = MoveTo::create(1, {120, 0});
    n->runAction(move);
    frames(30);  // half way: x 60
    EXPECT_NEAR(n->getPositionX(), 60, 1e-2);
    // The seconds run are kept, not the fraction, so the node jumps back. One step later 31/60 s
    // of 2 s have passed: 120 * 0.5167 / 2 = 31, down from 60.
    move->setDuration(2);  // 0.5 s of 2 s: a quarter
    frames(1);
    EXPECT_NEAR(n->getPositionX(), 120 * (31.0f / 60) / 2, 1e-2);
    // 30 + 1 + 89 = 120 steps, the full 2 s counted from the first start.
    frames(89);
    EXPECT_EQ(n->getPositionX(), 120);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // Shortened below the time run: it ends on the next step.
    MoveBy* by = MoveBy::create(1, {10, 0});
    n->runAction(by);
    frames(30);
    by->setDuration(0.25f);
    frames(1);
    // The move began at x 120, so its end is 130. With 31/60 s run of 0.25 s, an unclamped t would
    // be about 2.07 and carry the node to about 140.7.
    EXPECT_NEAR(n->getPositionX(), 130, 1e-3);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);

    // An ease stretches the action it wraps.
    EaseIn* e = EaseIn::create(MoveBy::create(1, {10, 0}), 2);
    e->setDuration(3);
    EXPECT_EQ(e->getInnerAction()->getDuration(), 3.0f);
}

TEST_F(ActionsTest, SubclassedMovesReachStartAndDelta) {
    Node* n = runningNode();
    // The y of 10 differs from the 50 passed to the move, so a write to y would show.
    n->setPosition({0, 10});
    n->runAction(MoveToX::create(0.5f, {200, 50}));
    n->setScale(1);
    // Both actions run side by side on one node. They do not disturb each other because one writes
    // only x and the other only the y scale.
    n->runAction(ScaleToY::create(0.5f, 3));
    frames(30);
    EXPECT_EQ(n->getPosition(), Vec2(200, 10));  // y untouched
    EXPECT_EQ(n->getScaleY(), 3);
    EXPECT_EQ(n->getScaleX(), 1);

    MoveBy* by = MoveBy::create(1, {5, 6});
    n->runAction(by);
    // No frame has passed since runAction(), so the start position must be taken when the action
    // is handed to the node, not on its first step.
    EXPECT_EQ(by->getStartPosition(), Vec2(200, 10));
    EXPECT_EQ(by->getDelta(), Vec2(5, 6));
}

TEST_F(ActionsTest, TagsFindAndStopActionsWithZeroValid) {
    Node* n = runningNode();
    Action* fade = FadeOut::create(1);
    // Zero is a tag like any other; being untagged is marked by kActionTagInvalid instead.
    fade->setTag(0);
    n->runAction(fade);
    Action* other = DelayTime::create(1);  // untagged
    n->runAction(other);
    EXPECT_EQ(n->getActionByTag(0), fade);
    // Searching for the marker must not find the untagged delay. Otherwise stopping by that tag,
    // as done below, would end an action nobody named.
    EXPECT_EQ(n->getActionByTag(kActionTagInvalid), nullptr);
    EXPECT_EQ(n->numberOfRunningActions(), 2u);
    n->stopActionByTag(kActionTagInvalid);  // matches nothing
    EXPECT_EQ(n->numberOfRunningActions(), 2u);
    n->stopActionByTag(0);
    EXPECT_EQ(n->getActionByTag(0), nullptr);
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    // Stopping by pointer works whether or not the action has a tag.
    n->stopAction(other);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ValueActionsTable) {
    struct Case {
        const char* name;
        std::function<Action*()> make;
        // How many 1/60 s steps run before the check. Some rows stop part way to catch a value on
        // the curve.
        int steps;
        std::function<bool(Node*)> check;
    };
    // Two rows need working out. The jump arc is 4 * height * t * (1 - t), so at t = 0.25 it is 4
    // * 20 * 0.25 * 0.75 = 15. Rotating from 0 to 350 takes the short way and ends at -10. The
    // fade in stops half way, where 127.5 has to round to 128.
    const Case cases[] = {
        {"jump by", [] { return JumpBy::create(0.5f, {30, 0}, 20, 2); }, 30,
         [](Node* n) { return n->getPosition() == Vec2(30, 0); }},
        {"jump arc at a quarter", [] { return JumpBy::create(1, {0, 0}, 20, 1); }, 15,
         [](Node* n) { return std::fabs(n->getPositionY() - 15) < 0.01f; }},
        {"rotate to the short way", [] { return RotateTo::create(0.1f, 350); }, 6,
         [](Node* n) { return std::fabs(n->getRotation() - (-10)) < 1e-3f; }},
        {"scale by", [] { return ScaleBy::create(0.1f, 2, 3); }, 6,
         [](Node* n) { return n->getScaleX() == 2 && n->getScaleY() == 3; }},
        {"fade to", [] { return FadeTo::create(0.1f, 160); }, 6, [](Node* n) { return n->getOpacity() == 160; }},
        {"fade in from where it is", [] { return FadeIn::create(0.1f); }, 3,
         [](Node* n) { return n->getOpacity() == 128; }},
        {"tint to", [] { return TintTo::create(0.1f, 166, 166, 166); }, 6,
         [](Node* n) { return n->getColor() == Color3B(166, 166, 166); }},
        {"blink ends as it began", [] { return Blink::create(0.1f, 3); }, 6, [](Node* n) { return n->isVisible(); }},
        {"place", [] { return Place::create({7, 8}); }, 1, [](Node* n) { return n->getPosition() == Vec2(7, 8); }},
        {"hide", [] { return Hide::create(); }, 1, [](Node* n) { return !n->isVisible(); }},
    };
    for (const Case& c : cases) {
        Node* n = runningNode();
        // This row is picked out by its name, so renaming it in the table means changing this
        // string too; otherwise the node would start opaque.
        if (std::string(c.name) == "fade in from where it is") n->setOpacity(0);
        n->runAction(c.make());
        frames(c.steps);
        EXPECT_TRUE(c.check(n)) << c.name << " pos=(" << n->getPositionX() << "," << n->getPositionY()
                                << ") rot=" << n->getRotation() << " opacity=" << int(n->getOpacity());
    }
}

namespace {
// The test keeps this object on its stack, so it must outlive each frame in which an action may
// still call it.
class Callbacks : public Ref {
public:
    void plain() { log.push_back("plain"); }
    void withNode(Node* n) { log.push_back(n ? "node" : "null"); }
    // The void pointer must really point to a std::string, as the address passed by the test does.
    void withData(Node* n, void* d) { log.push_back(*static_cast<std::string*>(d)); }
    void withObject(Ref* o) { log.push_back(o ? "object" : "none"); }
    std::vector<std::string> log;
};
}  // namespace

TEST_F(ActionsTest, CallbacksAndRemoveSelfRunInTheirTurn) {
    Scene* s = runScene();
    Node* n = Node::create();
    s->addChild(n);
    Callbacks cb;
    std::string data = "data";
    Ref* obj = Node::create();
    n->runAction(Sequence::create(CallFunc::create(&cb, callfunc_selector(Callbacks::plain)),
                                  CallFuncN::create(&cb, callfuncN_selector(Callbacks::withNode)),
                                  CallFuncND::create(&cb, callfuncND_selector(Callbacks::withData), &data),
                                  CallFuncO::create(&cb, callfuncO_selector(Callbacks::withObject), obj),
                                  CallFunc::create(nullptr, nullptr),  // no target: no call
                                  RemoveSelf::create(),
                                  CallFunc::create(&cb, callfunc_selector(Callbacks::plain)),  // never reached
                                  nullptr));
    // Instants take no time, so the whole chain runs within this one step.
    frames(1);
    EXPECT_EQ(cb.log, (std::vector<std::string>{"plain", "node", "data", "object"}));
    // Removing the node also ends the sequence running on it, which is why the callback after
    // RemoveSelf does not fire. The node may be gone by now, so only the scene and the log are
    // read.
    EXPECT_EQ(s->getChildrenCount(), 0u);
    frames(2);
    EXPECT_EQ(cb.log.size(), 4u);
}

TEST_F(ActionsTest, ActionsPauseWithTheirNode) {
    Scene* s = runScene();
    Node* n = Node::create();
    n->retain();  // kept over frames before it joins the tree
    n->runAction(MoveBy::create(0.1f, {60, 0}));  // not running yet: paused
    frames(3);
    EXPECT_EQ(n->getPositionX(), 0);
    // The tree has to take its reference before the test gives up its own, or the node would be
    // destroyed between the two calls.
    s->addChild(n);
    n->release();
    // The full 6 steps are still needed: the 3 frames spent outside the scene did not count
    // towards the 0.1 s.
    frames(6);
    EXPECT_EQ(n->getPositionX(), 60);
    n->runAction(MoveBy::create(0.1f, {60, 0}));
    n->pauseSchedulerAndActions();
    frames(3);
    EXPECT_EQ(n->getPositionX(), 60);
    n->resumeSchedulerAndActions();
    // Again a full 6 steps, as the paused frames used up none of the move.
    frames(6);
    EXPECT_EQ(n->getPositionX(), 120);
}

TEST_F(ActionsTest, ProgressActionsDriveAProgressTimer) {
    Scene* s = runScene();
    ProgressTimer* bar = ProgressTimer::create(Sprite::create(image("rgba_30x20.png")));
    ASSERT_NE(bar, nullptr);
    s->addChild(bar);
    bar->runAction(ProgressFromTo::create(0.1f, 20, 80));
    frames(3);
    // Half way from 20 to 80.
    EXPECT_NEAR(bar->getPercentage(), 50, 1e-3);
    frames(3);
    EXPECT_EQ(bar->getPercentage(), 80);
    bar->runAction(ProgressTo::create(0.1f, 100));
    frames(3);
    // ProgressTo is given no start and takes the current 80, so half way to 100 is 90.
    EXPECT_NEAR(bar->getPercentage(), 90, 1e-3);
}
