// The scene template's lifecycle, the per-frame state holder and the touch lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "engine/kite.h"
#include "support/TestSupport.h"
#include "zephra/base/scene/StateScene.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"
#include "zephra/base/sound/ZPSoundDevice.h"

using testing_support::frames;

namespace {

// One ordered list written by both scene classes, so a test can check how the steps of the old and
// the new scene interleave.
std::vector<std::string> g_journal;
AppDelegate* g_app = nullptr;

AppDelegate* app() {
    if (!g_app) g_app = new AppDelegate();  // one application object per process
    return g_app;
}

class SceneB;

// Writes each lifecycle step to the journal, with the active flag at init and term. Both are
// expected to read 0: a layer becomes active only after initScene has returned, and is already
// inactive when termScene runs.
class SceneA : public zephraBase::ZPScene<SceneA> {
public:
    SceneA() { g_journal.push_back("A.ctor"); }
    ~SceneA() override { g_journal.push_back("A.dtor"); }
    void initScene() override {
        g_journal.push_back(std::string("A.init active=") + (isActive() ? "1" : "0"));
        // A background event while the layer is being set up reaches nobody.
        if (backgroundDuringInit) app()->applicationDidEnterBackground();
    }
    void termScene() override { g_journal.push_back(std::string("A.term active=") + (isActive() ? "1" : "0")); }
    void callBackForApplicationDidEnterBackground() override { g_journal.push_back("A.background"); }
    void callBackForApplicationWillEnterForeground() override { g_journal.push_back("A.foreground"); }
    // Static because the layer is built inside scene(), before a test has an instance to set it
    // on. The fixture clears it for each test.
    static bool backgroundDuringInit;
};
bool SceneA::backgroundDuringInit = false;

// Records its four lifecycle steps only, without the active flag, so its entries stay short next
// to those of SceneA.
class SceneB : public zephraBase::ZPScene<SceneB> {
public:
    SceneB() { g_journal.push_back("B.ctor"); }
    ~SceneB() override { g_journal.push_back("B.dtor"); }
    void initScene() override { g_journal.push_back("B.init"); }
    void termScene() override { g_journal.push_back("B.term"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::resetEngine();
        // Cleared after the engine reset, since freeing scenes left from before may still write
        // destructor entries.
        g_journal.clear();
        SceneA::backgroundDuringInit = false;
    }
    void TearDown() override { testing_support::resetEngine(); }
};

}  // namespace

TEST_F(SceneTest, LifecycleOrderAcrossReplace) {
    kite::Director* d = kite::Director::getInstance();
    // The layer is built, initialised and marked active in this call, before the director has run
    // the scene.
    zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneA>::scene();
    ASSERT_NE(holder->getLayer(), nullptr);
    EXPECT_TRUE(holder->getLayer()->isActive());
    d->runWithScene(holder);
    frames(1);
    zephraBase::ZPScene<SceneA>::replaceScene<SceneB>();
    // termScene of the old layer runs before the next layer exists; the old
    // layer lives, inactive, until the next frame switches scenes.
    EXPECT_EQ(g_journal, (std::vector<std::string>{"A.ctor", "A.init active=0", "A.term active=0", "B.ctor", "B.init"}));
    EXPECT_FALSE(zephraBase::ZPScene<SceneA>::runningInstance()->isActive());
    frames(1);
    // B was built during the replace, so the old layer's destructor is the last entry once the
    // frame has switched scenes.
    EXPECT_EQ(g_journal.back(), "A.dtor");
    auto* running = dynamic_cast<zephraBase::ZPSceneBaseScene*>(d->getRunningScene());
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getLayer(), zephraBase::ZPScene<SceneB>::runningInstance());
}

// Unlike a replace, a push keeps the old scene on the director's stack, so its layer must outlive
// the switch while being inactive.
TEST_F(SceneTest, PushKeepsTheLeftLayerAliveAndInactive) {
    kite::Director::getInstance()->runWithScene(zephraBase::ZPScene<SceneA>::scene());
    frames(1);
    SceneA* a = zephraBase::ZPScene<SceneA>::runningInstance();
    zephraBase::ZPScene<SceneA>::pushScene<SceneB>();
    // More than one frame, so that a late release of the left layer would show up too.
    frames(3);
    EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "A.dtor"), 0);
    EXPECT_FALSE(a->isActive());
    EXPECT_EQ(kite::Director::getInstance()->sceneStackSize(), 2u);
}

// Raises a background event at three moments: inside initScene, on the running layer, and between
// a replace and its frame. Only the second may reach the layer, yet each one must suspend the
// sound, hence the final count of suspends + 3.
TEST_F(SceneTest, BackgroundReachesOnlyAnActiveLayerButAlwaysSuspendsSound) {
    auto* dev = zephraBase::Sound::Device::getDevice();
    unsigned suspends = dev->suspendCount();
    SceneA::backgroundDuringInit = true;
    kite::Director::getInstance()->runWithScene(zephraBase::ZPScene<SceneA>::scene());
    frames(1);
    EXPECT_EQ(std::count(g_journal.begin(), g_journal.end(), "A.background"), 0);
    EXPECT_EQ(dev->suspendCount(), suspends + 1);

    app()->applicationDidEnterBackground();
    app()->applicationWillEnterForeground();
    EXPECT_EQ(g_journal.back(), "A.foreground");
    EXPECT_FALSE(dev->isSuspended());

    // Between replace and the next frame the running layer is inactive.
    zephraBase::ZPScene<SceneA>::replaceScene<SceneB>();
    // Taken after the replace, which has itself written term, constructor and init entries. SceneB
    // ignores backgroundDuringInit, so building it raises no further event.
    size_t before = g_journal.size();
    app()->applicationDidEnterBackground();
    EXPECT_EQ(g_journal.size(), before);
    EXPECT_EQ(dev->suspendCount(), suspends + 3);
}

namespace {
// Null when no scene is running or when the running one is not a ZPSceneBaseScene.
zephraBase::ZPSceneBaseLayer* runningLayer() {
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
    return holder ? holder->getLayer() : nullptr;
}
}  // namespace

TEST_F(SceneTest, ReplacingFromAnyCodeLeavesTheCurrentLayerAndDirectLeavesItAlone) {
    zephraBase::runFirstScene(zephraBase::ZPScene<SceneA>::scene());
    frames(1);
    SceneA* a = zephraBase::ZPScene<SceneA>::runningInstance();
    EXPECT_EQ(zephraBase::ZPSceneBaseLayer::current(), a);
    g_journal.clear();

    // The factory is passed, not a finished scene: the old layer has to be terminated before the
    // next one is constructed, and calling scene() here would build B too early.
    zephraBase::replaceCurrentScene(&zephraBase::ZPScene<SceneB>::scene);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"A.term active=0", "B.ctor", "B.init"}));
    frames(1);
    EXPECT_EQ(runningLayer(), zephraBase::ZPScene<SceneB>::runningInstance());
    EXPECT_EQ(zephraBase::ZPSceneBaseLayer::current(), runningLayer());

    // The direct replace: B is neither terminated nor marked inactive.
    zephraBase::ZPSceneBaseLayer* b = runningLayer();
    g_journal.clear();
    zephraBase::replaceSceneDirect(&zephraBase::ZPScene<SceneA>::scene);
    EXPECT_TRUE(b->isActive());
    EXPECT_EQ(g_journal, (std::vector<std::string>{"A.ctor", "A.init active=0"}));
    frames(1);
    // B is destroyed without a B.term entry, so code using the direct replace cannot rely on
    // termScene for cleanup.
    EXPECT_EQ(g_journal.back(), "B.dtor");
    EXPECT_EQ(runningLayer(), zephraBase::ZPScene<SceneA>::runningInstance());
}

// The second replace must leave B, which never ran a frame, and not A again. A second A.term would
// mean that a screen was left twice.
TEST_F(SceneTest, TwoReplacesInOneFrameLeaveEachScreenOnce) {
    zephraBase::runFirstScene(zephraBase::ZPScene<SceneA>::scene());
    frames(1);
    g_journal.clear();
    zephraBase::replaceCurrentScene(&zephraBase::ZPScene<SceneB>::scene);
    zephraBase::replaceCurrentScene(&zephraBase::ZPScene<SceneA>::scene);
    EXPECT_EQ(g_journal, (std::vector<std::string>{"A.term active=0", "B.ctor", "B.init", "B.term", "A.ctor",
                                                   "A.init active=0"}));
    frames(1);
    EXPECT_EQ(runningLayer(), zephraBase::ZPScene<SceneA>::runningInstance());
}

namespace {
// Each state is a member function that returns the state for the next frame: itself to stay,
// another to move on, an empty one to stop.
class Stepper : public kite::Node {
public:
    StateScene<Stepper> state{&Stepper::again};
    int againRuns = 0, stopRuns = 0;
    // The counter goes up before the test, so runs 1 and 2 return the current state and run 3
    // returns stop.
    StateScene<Stepper> again() { return ++againRuns < 3 ? state : StateScene<Stepper>(&Stepper::stop); }
    StateScene<Stepper> stop() {
        ++stopRuns;
        return StateScene<Stepper>();
    }
    // The result has to be stored back; without the assignment the same state would run forever.
    void frame() { state = state.updateScene(this); }
};
}  // namespace

TEST(StateSceneTest, StatesRunEachFrameUntilTheyChangeAndEmptyIdles) {
    Stepper s;
    EXPECT_TRUE(s.state.compareProcess(&Stepper::again));
    // Six frames are more than needed: three runs of again and one of stop, which leaves the rest
    // to an empty state that must do nothing.
    for (int i = 0; i < 6; ++i) s.frame();
    EXPECT_EQ(s.againRuns, 3);
    EXPECT_EQ(s.stopRuns, 1);
    EXPECT_TRUE(s.state.empty());
    EXPECT_FALSE(s.state.compareProcess(&Stepper::stop));
    s.state = StateScene<Stepper>(&Stepper::stop);  // a callback installs the next
    s.frame();
    EXPECT_EQ(s.stopRuns, 2);
}

namespace {
// Plain pointers into one node tree for the checks below; they own nothing and hold only while the
// tree lives.
struct LockTree {
    kite::Layer* root;
    kite::Layer* dialog;
    kite::Layer* plain;
    kite::Menu* menu;
    kite::MenuItem* item;
    kite::Node* group;
    kite::Layer* nested;
};

// dialog and nested share tag 50 and start without touches, while root and plain start with them,
// so both directions of a change can be seen. The item covers 320x480, so a touch at 160, 240
// presses it.
LockTree makeTree() {
    LockTree t;
    t.root = kite::Layer::create();
    t.root->setTouchEnabled(true);
    t.dialog = kite::Layer::create();
    t.dialog->setTag(50);
    t.plain = kite::Layer::create();
    t.plain->setTouchEnabled(true);
    t.item = kite::MenuItem::create();
    t.item->setContentSize({320, 480});
    t.menu = kite::Menu::create(t.item, nullptr);
    t.group = kite::Node::create();  // not a layer: walked through
    t.nested = kite::Layer::create();
    t.nested->setTag(50);
    t.root->addChild(t.dialog);
    t.root->addChild(t.plain);
    t.root->addChild(t.menu);
    t.root->addChild(t.group);
    t.group->addChild(t.nested);
    return t;
}
}  // namespace

TEST_F(SceneTest, TouchLockStoreSetAndLoad) {
    kite::Scene* s = kite::Scene::create();
    kite::Director::getInstance()->runWithScene(s);
    frames(1);
    LockTree t = makeTree();
    s->addChild(t.root);
    zephraBase::ZPInteractionControl<void> lock;

    // A pressed button must not fire once the dialog has the touches.
    kite::Director::getInstance()->getTouchDispatcher()->touch(kite::TouchDispatcher::Began, 1, {160, 240});
    ASSERT_TRUE(t.item->isSelected());
    // Records the flags under root, then gives touches only to layers tagged 50. nested sits below
    // a plain node, so the walk has to go through nodes that are not layers.
    lock.beginInteractionExclusiveControl(true, 50, t.root);
    EXPECT_FALSE(t.item->isSelected());
    EXPECT_EQ(t.menu->getState(), kite::kMenuStateWaiting);
    EXPECT_TRUE(t.dialog->isTouchEnabled());
    EXPECT_TRUE(t.nested->isTouchEnabled());
    EXPECT_FALSE(t.root->isTouchEnabled());
    EXPECT_FALSE(t.plain->isTouchEnabled());
    EXPECT_FALSE(t.menu->isTouchEnabled());

    // A layer made after the store keeps its own flag through the load.
    kite::Layer* late = kite::Layer::create();
    late->setTouchEnabled(true);
    t.root->addChild(late);
    // Puts back the recorded flags rather than turning everything on: dialog was off before the
    // lock and is off again.
    lock.endInteractionExclusiveControl();
    EXPECT_TRUE(t.root->isTouchEnabled());
    EXPECT_FALSE(t.dialog->isTouchEnabled());
    EXPECT_TRUE(t.plain->isTouchEnabled());
    EXPECT_TRUE(t.menu->isTouchEnabled());
    EXPECT_TRUE(late->isTouchEnabled());

    // A tag nobody has, with on = true, turns every layer off.
    lock.setInteractionExclusiveControl(true, -1, t.root);
    for (kite::Layer* l : {t.root, t.dialog, t.plain, static_cast<kite::Layer*>(t.menu), t.nested, late})
        EXPECT_FALSE(l->isTouchEnabled());

    // A second store forgets the first record.
    lock.storeInteraction(t.root);
    lock.storeInteraction(t.group);
    // Only nested counts, as group itself is no layer. Had the records been added together, the
    // layers stored from root would still be in it.
    EXPECT_EQ(lock.recordSize(), 1u);
    // root is not in the new record, so the load passes over it and it keeps the off state set by
    // the call with tag -1.
    lock.loadInteraction(t.root);
    EXPECT_FALSE(t.root->isTouchEnabled());
}
