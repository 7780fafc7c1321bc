// The node tree as drawn: order in the draw list, transforms, colour
// cascading, the per-node camera, and the new-then-delete ownership pattern.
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

class NodesTest : public EngineTestBase {};

// A plain colour box: a sprite without a texture draws its rectangle.
Sprite* box(float w, float h, int tag) {
    Sprite* s = Sprite::create();
    s->setTextureRect(Rect(0, 0, w, h));
    s->setTag(tag);
    return s;
}

std::vector<int> drawnTags() {
    std::vector<int> tags;
    for (const DrawCommand& c : kite::Director::getInstance()->getDrawList().commands()) tags.push_back(c.tag);
    return tags;
}

}  // namespace

TEST_F(NodesTest, DrawListFollowsZThenArrivalWithNegativeZBelowTheParent) {
    Scene* s = runScene();
    LayerColor* parent = LayerColor::create(Color4B(0, 0, 0, 255), 100, 100);
    parent->setTag(100);
    s->addChild(parent);
    // Added in this order with these z orders.
    const int zs[] = {2, 0, -1, 2, 0, -3};
    for (int i = 0; i < 6; ++i) parent->addChild(box(10, 10, i), zs[i]);
    frames(1);
    // z -3, -1 below the parent's own colour, then 0, 0, 2, 2 by arrival.
    EXPECT_EQ(drawnTags(), (std::vector<int>{5, 2, 100, 1, 4, 0, 3})) << testing_support::printDrawList(drawn());

    parent->reorderChild(parent->getChildByTag(5), 2);  // now after both z-2 children
    frames(1);
    EXPECT_EQ(drawnTags(), (std::vector<int>{2, 100, 1, 4, 0, 3, 5}));
}

TEST_F(NodesTest, TransformsPlaceTheDrawnCorners) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float sx, sy, rotation;
        Vec2 bl;          // where the node's (0, 0) lands
        Rect bounds;      // the drawn box in design points
    };
    // A 40 x 20 node at (100, 50).
    const Case cases[] = {
        {"anchor bottom left", {0, 0}, 1, 1, 0, {100, 50}, {100, 50, 40, 20}},
        {"anchor centre", {0.5f, 0.5f}, 1, 1, 0, {80, 40}, {80, 40, 40, 20}},
        {"anchor top right", {1, 1}, 1, 1, 0, {60, 30}, {60, 30, 40, 20}},
        {"scale 2 about the centre", {0.5f, 0.5f}, 2, 2, 0, {60, 30}, {60, 30, 80, 40}},
        {"mirrored in x", {0.5f, 0.5f}, -1, 1, 0, {120, 40}, {80, 40, 40, 20}},
        {"mirrored in y", {0.5f, 0.5f}, 1, -1, 0, {80, 60}, {80, 40, 40, 20}},
        // Clockwise: the bottom-left corner swings up to the top left.
        {"rotated 90 clockwise", {0.5f, 0.5f}, 1, 1, 90, {90, 70}, {90, 30, 20, 40}},
        {"rotated 180", {0, 0}, 1, 1, 180, {100, 50}, {60, 30, 40, 20}},
    };
    Scene* s = runScene();
    for (const Case& c : cases) {
        s->removeAllChildren();
        Sprite* n = box(40, 20, 1);
        n->setAnchorPoint(c.anchor);
        n->setPosition({100, 50});
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotation(c.rotation);
        s->addChild(n);
        frames(1);
        ASSERT_EQ(drawn().size(), 1u) << c.name;
        const DrawCommand& d = drawn()[0];
        EXPECT_NEAR(d.corners[0].x, c.bl.x, 1e-3) << c.name;
        EXPECT_NEAR(d.corners[0].y, c.bl.y, 1e-3) << c.name;
        Rect b = d.bounds();
        EXPECT_NEAR(b.minX(), c.bounds.minX(), 1e-3) << c.name;
        EXPECT_NEAR(b.minY(), c.bounds.minY(), 1e-3) << c.name;
        EXPECT_NEAR(b.size.width, c.bounds.size.width, 1e-3) << c.name;
        EXPECT_NEAR(b.size.height, c.bounds.size.height, 1e-3) << c.name;
        // The same transform converts points back.
        Vec2 local = n->convertToNodeSpace(d.corners[2]);
        EXPECT_NEAR(local.x, 40, 1e-3) << c.name;
        EXPECT_NEAR(local.y, 20, 1e-3) << c.name;
    }
}

TEST_F(NodesTest, ParentTransformsCompose) {
    Scene* s = runScene();
    Node* parent = Node::create();
    parent->setPosition({50, 60});
    parent->setScale(2);
    s->addChild(parent);
    Sprite* child = box(10, 10, 1);
    child->setAnchorPoint({0, 0});
    child->setPosition({5, 5});
    parent->addChild(child);
    frames(1);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].bounds(), Rect(60, 70, 20, 20));
    EXPECT_EQ(child->convertToWorldSpace({10, 10}), Vec2(80, 90));
    EXPECT_EQ(child->convertToNodeSpace({80, 90}), Vec2(10, 10));
    // A layer is placed by its corner whatever its anchor.
    Layer* layer = Layer::create();
    layer->setPosition({10, 0});
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(10, 0));
}

TEST_F(NodesTest, OpacityAndColourReachChildrenOnlyWhenCascading) {
    Scene* s = runScene();
    Node* parent = Node::create();
    parent->setOpacity(128);
    parent->setColor({100, 200, 255});
    s->addChild(parent);
    Sprite* child = box(10, 10, 1);
    child->setOpacity(200);
    parent->addChild(child);
    frames(1);
    EXPECT_EQ(drawn()[0].opacity, 200);
    EXPECT_EQ(drawn()[0].color, Color3B(255, 255, 255));
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    frames(1);
    EXPECT_EQ(drawn()[0].opacity, 200 * 128 / 255);
    EXPECT_EQ(drawn()[0].color, Color3B(100, 200, 255));
}

TEST_F(NodesTest, HiddenNodesDrawNothingBelowThem) {
    Scene* s = runScene();
    Node* parent = Node::create();
    s->addChild(parent);
    parent->addChild(box(10, 10, 1));
    parent->setVisible(false);
    frames(1);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(NodesTest, ACameraTiltsTheNodeInPerspective) {
    Scene* s = runScene();
    Sprite* plane = box(200, 100, 1);
    plane->setPosition({160, 240});
    s->addChild(plane);
    // A camera left at its default changes nothing: drawn flat.
    plane->getCamera();
    frames(1);
    EXPECT_FALSE(drawn()[0].projected);
    const Rect flat = drawn()[0].bounds();

    // The room grid's tilt: the eye swings 50 degrees down from the normal.
    plane->runAction(OrbitCamera::create(0, 1, 0, 0, 50, -90, 0));
    frames(2);
    const DrawCommand& d = drawn()[0];
    ASSERT_TRUE(d.projected);
    float bottom = d.corners[1].x - d.corners[0].x;
    float top = d.corners[2].x - d.corners[3].x;
    EXPECT_LT(top, bottom);               // the far edge is narrower
    EXPECT_LT(d.bounds().size.height, 100);  // and the plane is foreshortened
    EXPECT_NEAR(d.corners[0].x + d.corners[1].x, 320, 0.1);  // still centred on x 160

    // Through the perspective, an untilted node lands where the plane puts it.
    plane->getCamera()->restore();
    plane->getCamera()->setDirty(true);
    frames(1);
    EXPECT_TRUE(drawn()[0].projected);
    EXPECT_NEAR(drawn()[0].bounds().minX(), flat.minX(), 0.01);
    EXPECT_NEAR(drawn()[0].bounds().maxY(), flat.maxY(), 0.01);

    // Pushed back by a vertex z, it shrinks toward the centre.
    plane->getCamera()->setDirty(false);
    plane->setVertexZ(-200);
    frames(1);
    EXPECT_LT(drawn()[0].bounds().size.width, 200);
}

namespace {
class Owned : public Layer {
public:
    ~Owned() override { ++*deaths; }
    void update(float) override { ++updates; }
    void tick(float) { ++ticks; }
    int* deaths = nullptr;
    int updates = 0, ticks = 0;
};

class Clicks : public Ref {
public:
    void hit(Ref*) { ++hits; }
    int hits = 0;
};
}  // namespace

TEST_F(NodesTest, OwnerDeleteOfALiveLayerDetachesEverything) {
    Scene* s = runScene();
    int deaths = 0;
    // The story-script and download layers: made with new, added, running
    // actions, schedules, touches and a pressed button, then deleted by the
    // owner while still in the tree.
    auto* layer = new Owned();
    layer->deaths = &deaths;
    layer->init();
    layer->setTouchEnabled(true);
    s->addChild(layer);
    layer->scheduleUpdate();
    layer->schedule(schedule_selector(Owned::tick), 0.05f);
    layer->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    Clicks clicks;
    MenuItem* item = MenuItem::create(&clicks, menu_selector(Clicks::hit));
    item->setContentSize({40, 40});
    Menu* menu = Menu::create(item, nullptr);
    layer->addChild(menu);
    frames(1);
    touches()->touch(TouchDispatcher::Began, 1, {160, 240});
    ASSERT_TRUE(item->isSelected());

    delete layer;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(s->getChildrenCount(), 0u);
    EXPECT_EQ(Director::getInstance()->getActionManager()->numberOfRunningActions(), 0u);
    touches()->touch(TouchDispatcher::Ended, 1, {160, 240});  // the menu went with it
    frames(3);
    EXPECT_EQ(clicks.hits, 0);

    // Removed first, then deleted: the other order of the same pattern.
    auto* again = new Owned();
    again->deaths = &deaths;
    again->init();
    s->addChild(again);
    again->scheduleUpdate();
    frames(1);
    again->removeFromParentAndCleanup(false);
    delete again;
    frames(2);
    EXPECT_EQ(deaths, 2);
}

TEST_F(NodesTest, DeletingAPressedItemLeavesTheMenuWaiting) {
    Scene* s = runScene();
    Clicks clicks;
    auto* item = new MenuItem();
    item->initWithTarget(&clicks, menu_selector(Clicks::hit));
    item->setContentSize({40, 40});
    Menu* menu = Menu::create();
    menu->addChild(item);
    item->release();  // the menu's reference only
    s->addChild(menu);
    touches()->touch(TouchDispatcher::Began, 1, {160, 240});
    ASSERT_EQ(menu->getSelectedItem(), item);
    item->retain();
    delete item;
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_EQ(menu->getState(), kMenuStateWaiting);
    touches()->touch(TouchDispatcher::Ended, 1, {160, 240});
    EXPECT_EQ(clicks.hits, 0);
}

TEST_F(NodesTest, TreePrinterShowsStateThatDiffersFromDefaults) {
    Node* root = Node::create();
    Sprite* a = box(30, 40, 3);
    a->setPosition({10, 20});
    a->setOpacity(128);
    root->addChild(a, 1);
    Sprite* b = box(5, 5, 4);
    b->setVisible(false);
    b->setScaleX(-1);
    a->addChild(b);
    EXPECT_EQ(testing_support::printTree(root),
              "Node z=0 pos=(0,0) size=(0,0) anchor=(0,0)\n"
              "  Sprite tag=3 z=1 pos=(10,20) size=(30,40) anchor=(0.5,0.5) opacity=128 rect=(0,0,30,40)\n"
              "    Sprite tag=4 z=0 pos=(0,0) size=(5,5) anchor=(0.5,0.5) scale=(-1,1) hidden rect=(0,0,5,5)\n");
}
