// Menus and every kind of menu item, against a scene layer's all-at-once
// touch handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestBase.h"
#include "support/DrawListPrinter.h"

using namespace kite;
using engine_test::EngineTestBase;
using testing_support::frames;

namespace {

// Feeds synthetic touches through the dispatcher to menus in a running scene and checks which side
// reacts: the item's callback or the layer beneath. Both append to one shared string log, so
// comparing the whole log proves what fired and what stayed silent. Helpers build the layer, the
// callback target and sprites without textures. Later tests call items directly, without touches,
// to check their pictures, sizes, toggling and alignment. A touch must begin before it moves or
// ends, and the same id ties these phases together.
class MenusTest : public EngineTestBase {};

// A scene layer that takes touches all at once and writes down what it sees.
class SceneLayer : public Layer {
public:
    // The log pointer is stored before touches are enabled because the handlers dereference it
    // unchecked. The caller's vector must outlive the layer. After autorelease the scene's
    // reference keeps the layer alive, so add it to a scene promptly.
    static SceneLayer* make(std::vector<std::string>* log) {
        auto* l = new SceneLayer();
        l->log = log;
        l->init();
        l->setTouchEnabled(true);
        l->autorelease();
        return l;
    }
    // One entry per call, however many touches the set holds, so the log counts phases and not
    // fingers.
    void touchesBegan(const TouchSet&) override { log->push_back("layer began"); }
    void touchesMoved(const TouchSet&) override { log->push_back("layer moved"); }
    void touchesEnded(const TouchSet&) override { log->push_back("layer ended"); }
    std::vector<std::string>* log = nullptr;
};

class Target : public Ref {
public:
    // Needs log set beforehand: it starts null and is not checked here. Keeping the sender lets a
    // test confirm which item fired.
    void hit(Ref* sender) {
        log->push_back("hit");
        last = sender;
    }
    std::vector<std::string>* log = nullptr;
    Ref* last = nullptr;
};

// The texture rectangle also gives the sprite its content size, so a menu item built from it gets
// a touchable area without loading an image.
Sprite* picture(float w, float h) {
    Sprite* s = Sprite::create();
    s->setTextureRect(Rect(0, 0, w, h));
    return s;
}

}  // namespace

TEST_F(MenusTest, PressSlideOffAndReleaseWhileTheSceneLayerSeesOnlyUnclaimedTouches) {
    Scene* s = runScene();
    std::vector<std::string> log;
    s->addChild(SceneLayer::make(&log));
    Target t;
    t.log = &log;
    // Centred on (160, 240), the 80 x 40 item covers x 120 to 200 and y 220 to 260. So (170, 250)
    // and (165, 245) are inside, while (160, 300) and (20, 20) are outside.
    MenuItemSprite* item = MenuItemSprite::create(picture(80, 40), picture(80, 40), &t, menu_selector(Target::hit));
    item->setPosition({0, 0});  // the menu sits at the window's centre
    Menu* menu = Menu::create(item, nullptr);
    s->addChild(menu);

    // A tap on the button: swallowed, activated on release.
    touches()->touch(TouchDispatcher::Began, 1, {160, 240});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    touches()->touch(TouchDispatcher::Ended, 1, {170, 250});
    // Equality with a single entry shows both that the callback ran once and that the layer got
    // neither the began nor the ended phase.
    EXPECT_EQ(log, std::vector<std::string>{"hit"});
    EXPECT_EQ(t.last, item);
    EXPECT_TRUE(item->getNormalImage()->isVisible());

    // Slid off and released outside: nothing fires, the layer still sees nothing.
    log.clear();
    touches()->touch(TouchDispatcher::Began, 2, {160, 240});
    touches()->touch(TouchDispatcher::Moved, 2, {160, 300});
    EXPECT_FALSE(item->isSelected());
    touches()->touch(TouchDispatcher::Ended, 2, {160, 300});
    EXPECT_TRUE(log.empty());

    // Slid off and back: the plain menu presses again and fires.
    touches()->touch(TouchDispatcher::Began, 3, {160, 240});
    touches()->touch(TouchDispatcher::Moved, 3, {160, 300});
    touches()->touch(TouchDispatcher::Moved, 3, {165, 245});
    EXPECT_TRUE(item->isSelected());
    touches()->touch(TouchDispatcher::Ended, 3, {165, 245});
    EXPECT_EQ(log, std::vector<std::string>{"hit"});

    // Beside the button: the menu claims nothing, the layer gets it all.
    log.clear();
    touches()->touch(TouchDispatcher::Began, 4, {20, 20});
    touches()->touch(TouchDispatcher::Moved, 4, {25, 20});
    touches()->touch(TouchDispatcher::Ended, 4, {25, 20});
    EXPECT_EQ(log, (std::vector<std::string>{"layer began", "layer moved", "layer ended"}));

    // Disabled items, disabled menus and hidden menus take nothing.
    for (int k = 0; k < 3; ++k) {
        log.clear();
        // Each pass switches off one thing and restores the other two: k = 0 the item, k = 1 the
        // menu, k = 2 the menu's visibility. A failure printed with k therefore names its cause.
        item->setEnabled(k != 0);
        menu->setEnabled(k != 1);
        menu->setVisible(k != 2);
        touches()->touch(TouchDispatcher::Began, 10 + k, {160, 240});
        touches()->touch(TouchDispatcher::Ended, 10 + k, {160, 240});
        EXPECT_EQ(log, (std::vector<std::string>{"layer began", "layer ended"})) << k;
    }
}

TEST_F(MenusTest, SpriteItemsShowThePictureOfTheirState) {
    Node* normal = picture(50, 20);
    Node* pressed = picture(50, 20);
    Node* disabled = picture(50, 20);
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed, disabled);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getContentSize(), Size(50, 20));
    EXPECT_EQ(item->getChildByTag(kMenuItemNormalTag), normal);
    EXPECT_EQ(item->getChildByTag(kMenuItemSelectedTag), pressed);
    EXPECT_EQ(item->getChildByTag(kMenuItemDisabledTag), disabled);
    struct Case {
        bool enabled, selected;
        Node* shown;
    };
    const Case cases[] = {{true, false, normal}, {true, true, pressed}, {false, false, disabled}};
    for (const Case& c : cases) {
        // The enabled state is set first and the pressed state second, so each row ends in exactly
        // the state it lists, whatever the previous row left behind.
        item->setEnabled(c.enabled);
        if (c.selected) item->selected();
        else item->unselected();
        for (Node* n : {normal, pressed, disabled}) EXPECT_EQ(n->isVisible(), n == c.shown);
    }
    // Without a disabled picture the normal one stands in; colour and opacity reach all.
    MenuItemSprite* two = MenuItemSprite::create(picture(10, 10), picture(10, 10));
    // Disabling does not block selected(): the pressed picture still appears, and unselected()
    // must follow to undo it.
    two->setEnabled(false);
    EXPECT_TRUE(two->getNormalImage()->isVisible());
    two->selected();  // a list's highlight of an item its menu never fires
    EXPECT_TRUE(two->getSelectedImage()->isVisible());
    EXPECT_FALSE(two->getNormalImage()->isVisible());
    two->unselected();
    two->setOpacity(100);
    two->setColor({1, 2, 3});
    // Read from the pictures themselves: the item hands the values down without cascading being
    // switched on.
    EXPECT_EQ(two->getSelectedImage()->getOpacity(), 100);
    EXPECT_EQ(two->getNormalImage()->getColor(), Color3B(1, 2, 3));

    MenuItemImage* img = MenuItemImage::create(image("button_192x54.png").c_str(), nullptr);
    ASSERT_NE(img, nullptr);
    // 192 x 54 pixels at content scale 2 make 96 x 27 points. A null pressed name is accepted and
    // leaves that picture null, while a missing normal image makes create return null.
    EXPECT_EQ(img->getContentSize(), Size(96, 27));
    EXPECT_EQ(img->getSelectedImage(), nullptr);
    EXPECT_EQ(MenuItemImage::create(image("missing.png").c_str(), nullptr), nullptr);
}

TEST_F(MenusTest, LabelItemsZoomWhilePressedAndGreyWhenDisabled) {
    Scene* s = runScene();
    std::vector<std::string> log;
    Target t;
    t.log = &log;
    LabelTTF* label = LabelTTF::create("OK", "Arial", 20);
    MenuItemLabel* item = MenuItemLabel::create(label, &t, menu_selector(Target::hit));
    // Under the fixed metric a character is half an em wide: two at size 20 give 20 x 20.
    EXPECT_EQ(item->getContentSize(), Size(20, 20));
    Menu* menu = Menu::create(item, nullptr);
    s->addChild(menu);
    touches()->touch(TouchDispatcher::Began, 1, {160, 240});
    frames(6);  // 0.1 s
    // Compared with a tolerance because the scale is reached by an action over several frames;
    // after release it is set outright and can be compared exactly.
    EXPECT_NEAR(item->getScale(), 1.2f, 1e-4);
    touches()->touch(TouchDispatcher::Ended, 1, {160, 240});
    EXPECT_EQ(item->getScale(), 1.0f);  // activation puts it back at once
    EXPECT_EQ(log, std::vector<std::string>{"hit"});

    item->setEnabled(false);
    EXPECT_EQ(label->getColor(), Color3B(126, 126, 126));
    item->setEnabled(true);
    EXPECT_EQ(label->getColor(), Color3B::white());
    item->setString("Cancel");
    // The item takes on the new text's size, so its touch area grows with it: six characters of 10
    // points make 60.
    EXPECT_EQ(item->getContentSize(), Size(60, 20));

    MenuItemFont* font = MenuItemFont::create("FPS DISP ON");
    ASSERT_NE(font, nullptr);
    // Eleven characters of 16 points, half of the default font size of 32.
    EXPECT_EQ(font->getContentSize(), Size(11 * 16, 32));
    MenuItemAtlasFont* digits = MenuItemAtlasFont::create("12", image("digits_240x32.png").c_str(), 24, 32, '0');
    ASSERT_NE(digits, nullptr);
    // Two cells of 24 x 32 pixels, halved by the content scale to 12 x 16 points each.
    EXPECT_EQ(digits->getContentSize(), Size(24, 16));
}

TEST_F(MenusTest, TogglesCycleTheirSubItemsBeforeTheCallback) {
    std::vector<std::string> log;
    Target t;
    t.log = &log;
    MenuItem* on = MenuItemSprite::create(picture(30, 30), picture(30, 30));
    MenuItem* off = MenuItemSprite::create(picture(40, 30), picture(40, 30));
    // The sub-item list is variadic, so the closing nullptr is required to mark its end.
    MenuItemToggle* toggle = MenuItemToggle::createWithTarget(&t, menu_selector(Target::hit), on, off, nullptr);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_EQ(toggle->getChildByTag(kMenuItemToggleCurrentTag), on);
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle->getChildByTag(kMenuItemToggleCurrentTag), off);
    // The toggle takes the size of the sub-item now showing, 40 wide instead of 30.
    EXPECT_EQ(toggle->getContentSize(), Size(40, 30));
    EXPECT_EQ(log.size(), 1u);
    toggle->selected();
    // Pressing is passed on to the current sub-item, here index 1.
    EXPECT_TRUE(off->isSelected());
    toggle->unselected();
    toggle->setEnabled(false);
    // Checked on the sub-item not showing: disabling reaches beyond the current one.
    EXPECT_FALSE(on->isEnabled());
    toggle->activate();  // disabled: nothing
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    toggle->setEnabled(true);
    toggle->activate();
    // With two sub-items, the step after index 1 wraps to 0.
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
}

namespace {
// A menu subclass using the internals the game's own menus need.
class DropOnSlide : public Menu {
public:
    static DropOnSlide* make(MenuItem* item) {
        auto* m = new DropOnSlide();
        m->initWithArray({item});
        m->autorelease();
        return m;
    }
    // Replaces the base handler without calling it, since the plain menu would press the item
    // again when the touch slides back.
    void touchMoved(Touch* touch) override {
        // The null test matters after a drop: later moves arrive while the menu is still tracking,
        // with no item left to unselect.
        if (state_ == kMenuStateTrackingTouch && selectedItem_ && itemForTouch(touch) != selectedItem_) {
            selectedItem_->unselected();
            selectedItem_ = nullptr;  // dropped for good
        }
    }
};
}  // namespace

TEST_F(MenusTest, SubclassesReachTheTrackingStateAndThePressedItem) {
    Scene* s = runScene();
    std::vector<std::string> log;
    Target t;
    t.log = &log;
    MenuItem* item = MenuItem::create(&t, menu_selector(Target::hit));
    // A bare item has no picture to size it, so it needs an explicit area before a touch can hit
    // it.
    item->setContentSize({40, 40});
    DropOnSlide* menu = DropOnSlide::make(item);
    s->addChild(menu);
    touches()->touch(TouchDispatcher::Began, 1, {160, 240});
    touches()->touch(TouchDispatcher::Moved, 1, {160, 300});
    touches()->touch(TouchDispatcher::Moved, 1, {160, 240});
    // The touch is back over the item, yet it stays unpressed because the first move cleared it.
    EXPECT_FALSE(item->isSelected());
    touches()->touch(TouchDispatcher::Ended, 1, {160, 240});
    EXPECT_TRUE(log.empty());
    // Ending the touch returns the menu to waiting even though no item was held.
    EXPECT_EQ(menu->getState(), kMenuStateWaiting);
}

TEST_F(MenusTest, MenusAlignTheirItems) {
    Menu* menu = Menu::create();
    MenuItem* a = MenuItem::create();
    a->setContentSize({20, 10});
    MenuItem* b = MenuItem::create();
    b->setContentSize({40, 30});
    menu->addChild(a);
    menu->addChild(b);
    menu->alignItemsVerticallyWithPadding(10);
    // The column is 10 + 10 + 30 = 50 high and centred on the menu, so it starts at y 25. The
    // first item's centre is 25 - 5 = 20; the second starts at 5, with its centre at 5 - 15 = -10.
    EXPECT_EQ(a->getPosition(), Vec2(0, 20));
    EXPECT_EQ(b->getPosition(), Vec2(0, -10));
    menu->alignItemsHorizontallyWithPadding(0);
    // The row is 20 + 40 = 60 wide and starts at x -30, giving centres at -20 and 10. The y
    // offsets of the vertical layout are reset to 0.
    EXPECT_EQ(a->getPosition(), Vec2(-20, 0));
    EXPECT_EQ(b->getPosition(), Vec2(10, 0));
    // Capturing starts before the refused call so that its message is caught.
    testing_support::LogCapture log;
    menu->addChild(Node::create());  // not an item: refused
    EXPECT_EQ(menu->getChildrenCount(), 2u);
    EXPECT_TRUE(log.contains("only takes MenuItem"));
}
