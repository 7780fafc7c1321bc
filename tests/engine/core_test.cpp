// The engine's object model, tree, scheduler, director and touch dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/kite.h"
#include "support/TestSupport.h"

using namespace kite;
using testing_support::frames;

namespace {

// A node that writes what happens to it into a shared journal.
struct Journal {
    std::vector<std::string> lines;
};

// The engine is reset on both sides of a test because the director, scheduler and notification
// center are shared. Nothing from one test may reach the next.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::resetEngine(); }
    void TearDown() override { testing_support::resetEngine(); }
    Journal j;  // outlives TearDown, where the last nodes go
};

// A layer that notes each event under its own name. Apart from the destructor, the methods use the
// journal without a null check, so it must be set before the probe enters a scene or gets an
// update or touch.
class Probe : public Layer {
public:
    // Journal and name are set before init(), so the probe is ready to log from then on. The
    // result is only autoreleased and dies at the frame's end unless a parent takes it.
    static Probe* make(Journal* j, const std::string& name) {
        auto* p = new Probe();
        p->journal = j;
        p->name = name;
        p->init();
        p->autorelease();
        return p;
    }
    ~Probe() override {
        if (journal) journal->lines.push_back(name + ".dtor");
    }
    // The line is written after the base has entered, and in onExit() before the base leaves, so
    // both are logged while the layer counts as entered.
    void onEnter() override {
        Layer::onEnter();
        journal->lines.push_back(name + ".enter");
    }
    void onExit() override {
        journal->lines.push_back(name + ".exit");
        Layer::onExit();
    }
    void update(float dt) override { journal->lines.push_back(name + ".update"); }
    void tick(float dt) { journal->lines.push_back(name + ".tick"); }
    void once(float dt) { journal->lines.push_back(name + ".once"); }
    // The return value decides who owns the touch: true claims it, and false lets it pass on to
    // others.
    bool touchBegan(Touch* t) override {
        journal->lines.push_back(name + ".began");
        return claim;
    }
    void touchEnded(Touch* t) override { journal->lines.push_back(name + ".ended"); }
    void touchesBegan(const TouchSet& t) override { journal->lines.push_back(name + ".all-began"); }
    void touchesEnded(const TouchSet& t) override { journal->lines.push_back(name + ".all-ended"); }
    Journal* journal = nullptr;
    std::string name;
    bool claim = true;
};

// The director switches scenes on the next frame, so one step is needed before the scene is
// running and its children can enter.
Scene* runScene() {
    Scene* s = Scene::create();
    Director::getInstance()->runWithScene(s);
    frames(1);
    return s;
}

}  // namespace

TEST_F(EngineTest, ChildrenSortByZThenArrival) {
    Node* root = Node::create();
    const int zs[] = {2, 0, -1, 2, 0};
    std::vector<Node*> made;
    for (int z : zs) {
        Node* n = Node::create();
        root->addChild(n, z);
        made.push_back(n);
    }
    // Sorted by z as -1, 0, 0, 2, 2. Equal values keep the order in which they were added, so
    // index 1 comes before 4 and 0 before 3.
    std::vector<Node*> expect = {made[2], made[1], made[4], made[0], made[3]};
    EXPECT_EQ(root->getChildren(), expect);
    root->reorderChild(made[2], 5);  // moves last, behind the later z 2
    EXPECT_EQ(root->getChildren().back(), made[2]);
}

TEST_F(EngineTest, DefaultTagMatchesNoLockTag) {
    Node* root = Node::create();
    Node* a = Node::create();
    root->addChild(a);
    EXPECT_EQ(a->getTag(), kNodeTagInvalid);
    for (int tag : {-1, -2, 0}) EXPECT_EQ(root->getChildByTag(tag), nullptr) << tag;
    // The child does carry this value, yet it must not be found: the marker means no tag and never
    // serves as a search key.
    EXPECT_EQ(root->getChildByTag(kNodeTagInvalid), nullptr);
    Node* b = Node::create();
    root->addChild(b, 0, 7);
    EXPECT_EQ(root->getChildByTag(7), b);
}

TEST_F(EngineTest, AutoreleasedNodesLiveUntilTheFrameEndsUnlessRetained) {
    Scene* s = runScene();
    Probe* kept = Probe::make(&j, "kept");
    // The result is dropped on purpose, so the pool holds the only reference and the probe dies
    // when the frame ends.
    Probe::make(&j, "loose");
    s->addChild(kept);
    frames(1);
    EXPECT_EQ(j.lines, (std::vector<std::string>{"kept.enter", "loose.dtor"}));
    kept->removeFromParent();
    // The pool let go of its reference a frame ago, so the parent held the last one and removal
    // destroys the node at once.
    EXPECT_EQ(j.lines.back(), "kept.dtor");
}

TEST_F(EngineTest, OwnerDeleteOfANodeMadeWithNewIsSafe) {
    Scene* s = runScene();
    // Made with new, added, removed, deleted: the pattern of script and
    // download layers.
    auto* layer = new Probe();
    layer->journal = &j;
    layer->name = "owned";
    layer->init();
    layer->scheduleUpdate();
    s->addChild(layer);
    // Passing false skips the cleanup, so the scheduled update is still registered when the node
    // is deleted. The destructor is what has to take it out.
    layer->removeFromParentAndCleanup(false);
    delete layer;
    frames(2);  // no update reaches the deleted node
    EXPECT_EQ(j.lines, (std::vector<std::string>{"owned.enter", "owned.exit", "owned.dtor"}));

    // Deleted while still in the tree and in the pool: detached, no crash.
    auto* again = Probe::make(&j, "again");
    s->addChild(again);
    // The extra reference shows that a direct delete must work whatever the count is.
    again->retain();
    delete again;
    EXPECT_EQ(s->getChildrenCount(), 0u);
    // This step empties the pool. It would touch freed memory if the deleted node had not been
    // taken out of it.
    frames(1);
}

TEST_F(EngineTest, SchedulerRunsUpdatesIntervalsAndOneShots) {
    Scene* s = runScene();
    Probe* p = Probe::make(&j, "p");
    s->addChild(p);
    p->scheduleUpdate();
    // One step is 0.0167 s, so 0.03 s is passed on every second step: 2 ticks in 4 frames. The
    // one-shot at 0.05 s is due around the third, and the fourth gives it room.
    p->schedule(schedule_selector(Probe::tick), 0.03f);  // every other frame at 60 fps
    p->scheduleOnce(schedule_selector(Probe::once), 0.05f);
    j.lines.clear();
    frames(4);
    int updates = 0, ticks = 0, onces = 0;
    for (auto& l : j.lines) {
        updates += l == "p.update";
        ticks += l == "p.tick";
        onces += l == "p.once";
    }
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(onces, 1);
    p->removeFromParent();  // cleanup unschedules
    j.lines.clear();
    frames(2);
    EXPECT_TRUE(j.lines.empty() || j.lines == std::vector<std::string>{"p.dtor"});
}

TEST_F(EngineTest, ReplaceTakesEffectNextFrameAndReleasesTheOldScene) {
    Scene* a = Scene::create();
    a->addChild(Probe::make(&j, "a"));
    Director* d = Director::getInstance();
    d->runWithScene(a);
    // runWithScene() only queues the scene; nothing is running before the first frame.
    EXPECT_EQ(d->getRunningScene(), nullptr);
    frames(1);
    EXPECT_EQ(d->getRunningScene(), a);
    Scene* b = Scene::create();
    b->addChild(Probe::make(&j, "b"));
    d->replaceScene(b);
    EXPECT_EQ(d->getRunningScene(), a);
    frames(1);
    EXPECT_EQ(d->getRunningScene(), b);
    // The old scene exits and is destroyed before the new one enters, so the two never run side by
    // side. The new scene cannot rely on anything the old one owned.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"a.enter", "a.exit", "a.dtor", "b.enter"}));
    Scene* c = Scene::create();
    d->pushScene(c);
    frames(1);
    EXPECT_EQ(d->getRunningScene(), c);
    EXPECT_EQ(d->sceneStackSize(), 2u);  // b stays, alive and exited
    EXPECT_EQ(j.lines.back(), "b.exit");
}

TEST_F(EngineTest, TargetedDelegatesSwallowBeforeLayersSeeTouches) {
    Scene* s = runScene();
    Probe* layer = Probe::make(&j, "layer");
    layer->setTouchEnabled(true);
    s->addChild(layer);
    Probe* high = Probe::make(&j, "high");
    high->setTouchMode(kTouchesOneByOne);
    high->setTouchPriority(-10);
    high->setTouchEnabled(true);
    s->addChild(high);
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();

    td->touch(TouchDispatcher::Began, 1, {10, 10});
    td->touch(TouchDispatcher::Ended, 1, {10, 10});
    // The prioritised one-by-one delegate claimed the touch, so the plain layer saw neither its
    // start nor its end.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"layer.enter", "high.enter", "high.began", "high.ended"}));

    j.lines.clear();
    high->claim = false;  // not claimed: the layer sees it
    td->touch(TouchDispatcher::Began, 2, {10, 10});
    td->touch(TouchDispatcher::Ended, 2, {10, 10});
    // The delegate that declined the start is not told of the end either.
    EXPECT_EQ(j.lines, (std::vector<std::string>{"high.began", "layer.all-began", "layer.all-ended"}));

    j.lines.clear();
    layer->setTouchEnabled(false);
    high->setTouchEnabled(false);
    td->touch(TouchDispatcher::Began, 3, {10, 10});
    EXPECT_TRUE(j.lines.empty());
}

namespace {
class Target : public Ref {
public:
    void hit(Ref*) { ++hits; }
    void seen(Ref* obj) { last = obj; ++notes; }
    int hits = 0, notes = 0;
    Ref* last = nullptr;
};
}  // namespace

TEST_F(EngineTest, MenuPressSlideOffAndRelease) {
    Scene* s = runScene();
    Target t;
    MenuItem* item = MenuItem::create(&t, menu_selector(Target::hit));
    item->setContentSize({40, 20});
    // The item sits around (160, 240). At 40 x 20 it spans x 140..180 and y 230..250, so (165,
    // 245) below still hits it.
    item->setPosition({0, 0});  // the menu sits at the window centre
    Menu* menu = Menu::create(item, nullptr);
    s->addChild(menu);
    TouchDispatcher* td = Director::getInstance()->getTouchDispatcher();

    td->touch(TouchDispatcher::Began, 1, {160, 240});
    EXPECT_TRUE(item->isSelected());
    td->touch(TouchDispatcher::Ended, 1, {160, 240});
    EXPECT_EQ(t.hits, 1);
    EXPECT_FALSE(item->isSelected());

    td->touch(TouchDispatcher::Began, 2, {165, 245});
    td->touch(TouchDispatcher::Moved, 2, {10, 10});  // slid off
    EXPECT_FALSE(item->isSelected());
    td->touch(TouchDispatcher::Ended, 2, {10, 10});
    // Releasing outside the item does not fire it, although the press began inside.
    EXPECT_EQ(t.hits, 1);

    td->touch(TouchDispatcher::Began, 3, {160, 240});
    // After the reset the menu has forgotten the press, so the release that follows lands on the
    // item without counting as a click.
    menu->resetTracking();  // a dialog took the touches
    EXPECT_EQ(menu->getState(), kMenuStateWaiting);
    td->touch(TouchDispatcher::Ended, 3, {160, 240});
    EXPECT_EQ(t.hits, 1);
}

TEST_F(EngineTest, NotificationsReachObserversOfTheirName) {
    Target a, b;
    NotificationCenter* nc = NotificationCenter::getInstance();
    nc->addObserver(&a, callfuncO_selector(Target::seen), "event_come_to_foreground", nullptr);
    nc->addObserver(&b, callfuncO_selector(Target::seen), "other", nullptr);
    nc->postNotification("event_come_to_foreground");
    EXPECT_EQ(a.notes, 1);
    EXPECT_EQ(b.notes, 0);
    // The targets live on this stack frame while the center is shared, so they must be taken out
    // before the test returns.
    nc->removeAllObservers(&a);
    nc->removeAllObservers(&b);
    nc->postNotification("event_come_to_foreground");
    EXPECT_EQ(a.notes, 1);
}

TEST_F(EngineTest, ShowAllFitsTheDesignFrameAndMapsTouches) {
    struct Case {
        float fw, fh;
        float scale, vx, vy;
    };
    // The smaller of the two ratios wins and the rest is split into equal bars. For 768 x 1024
    // that is 1024 / 480 = 2.133 rather than 768 / 320 = 2.4, so the content is 682.7 wide with
    // 42.7 on each side. For 640 x 1136 it is 2, leaving (1136 - 960) / 2 = 88 above and below.
    const Case cases[] = {{640, 960, 2, 0, 0}, {768, 1024, 1024.0f / 480, (768 - 320 * 1024.0f / 480) / 2, 0},
                          {640, 1136, 2, 0, 88}};
    GLView* v = GLView::sharedOpenGLView();
    for (const Case& c : cases) {
        v->setFrameSize(c.fw, c.fh);
        v->setDesignResolutionSize(320, 480, kResolutionShowAll);
        EXPECT_FLOAT_EQ(v->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(v->getViewPortRect().origin.x, c.vx);
        EXPECT_FLOAT_EQ(v->getViewPortRect().origin.y, c.vy);
        // Frame coordinates run downwards and design coordinates upwards, so the top-left corner
        // of the content maps to y 480, not 0.
        Vec2 p = v->frameToDesign(c.vx, c.vy);  // top-left corner of the content
        EXPECT_NEAR(p.x, 0, 1e-3);
        EXPECT_NEAR(p.y, 480, 1e-3);
    }
}
