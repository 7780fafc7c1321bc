// Buttons under synthetic touches: the sound after the callback, presses
// dropped for good on sliding off, layout buttons, tabs and dragging.
#include <gtest/gtest.h>

#include "Common/OrderTable.h"
#include "Resources/ResourceManager.h"
#include "WidgetTestBase.h"
#include "Widgets/DragMenu.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemLabelEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/RadioMenu.h"
#include "Widgets/SpriteButton.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

using namespace kite;
using testing_support::frames;
using widgets_test::Recorder;
using Strings = std::vector<std::string>;

namespace {

// The fixture adds nothing to its base. Each test starts with a clean director, an empty log and
// the fixed picture folder, and reads callbacks and sounds from that one log, so a comparison of
// the log checks their order too.
class ButtonsTest : public widgets_test::WidgetTestBase {};

// Builds a layout row whose x and y are the top left corner, with y counted downwards. In the 320
// by 480 window, row(10, 20, 100, 40) centres its button at x = 10 + 50 = 60 and y = 480 - 20 - 20
// = 440, which is where the tests tap.
OT_INFO row(float x, float y, float w, float h, const char* file, int tag = 9, int prio = 5) {
    OT_INFO r;
    r.Tag = tag;
    r.Prio = prio;
    r.Type = 1;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    // Filename is a fixed array, so a longer name is cut to fit and still ends in a zero.
    std::snprintf(r.Filename, sizeof r.Filename, "%s", file);
    return r;
}

// A sprite with a size but no picture file. The rectangle alone gives an item its content size,
// which is all that the touch tests need.
Sprite* picture(float w, float h) {
    Sprite* s = Sprite::create();
    s->setTextureRect(Rect(0, 0, w, h));
    return s;
}

// Silences and removes the whole button from inside its own callback.
class Remover : public Ref {
public:
    explicit Remover(Strings* log) : log_(log) {}
    // The cast holds only because SpriteButton passes its inner MenuItemSpriteEx as the sender. Do
    // not hook this callback to another kind of item.
    void hit(Ref* sender) {
        log_->push_back("removed");
        static_cast<MenuItemSpriteEx*>(sender)->m_SE = 0;  // too late: the press already read its id
        button->removeFromParent();
    }
    // Not owned, and it must be set before the first tap, because hit() uses it without a check.
    Node* button = nullptr;

private:
    Strings* log_;
};

}  // namespace

TEST_F(ButtonsTest, LayoutButtonFiresThenSoundsAndDropsAPressSlidOff) {
    Scene* s = runScene();
    Recorder r(&log);
    SpriteButton* b = SpriteButton::createUI(s, row(10, 20, 100, 40, "btn_ok.png"), {&r, menu_selector(Recorder::hit)});
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getPosition(), Vec2(60, 440));
    EXPECT_EQ(b->getParent(), s);
    EXPECT_EQ(b->getTag(), 9);
    // The row's default Prio of 5 gives z order 195.
    EXPECT_EQ(b->getZOrder(), 195);
    ASSERT_NE(b->getMenu(), nullptr);
    EXPECT_EQ(b->getMenu()->getPosition(), Vec2(0, 0));
    ASSERT_NE(b->getSelectedSprite(), nullptr);
    // The row names a single file, so the pressed look is the same picture darkened to 166 in each
    // channel.
    EXPECT_EQ(b->getSelectedSprite()->getColor(), Color3B(166, 166, 166));
    EXPECT_EQ(b->getNormalSprite()->getColor(), Color3B::white());

    // A plain tap: callback first, then the tap sound 2.
    touches()->touch(TouchDispatcher::Began, 1, {60, 440});
    EXPECT_TRUE(b->getMenu()->m_isTouchHold);
    // This is the tag of the inner menu item, 0, and not the button's own tag 9. With nothing
    // pressed it reads -1, as checked after the release.
    EXPECT_EQ(b->getMenu()->getSelectedItemTag(), 0);
    touches()->touch(TouchDispatcher::Ended, 1, {60, 440});
    EXPECT_EQ(log, (Strings{"hit", "se 2"}));
    // The callback's sender is the menu item inside the button, not the SpriteButton itself.
    EXPECT_EQ(r.last, b->getMenuItemSpriteEx());
    EXPECT_FALSE(b->getMenu()->m_isTouchHold);
    EXPECT_EQ(b->getMenu()->getSelectedItemTag(), -1);

    // Pressed, slid off and back, released on it: the press stays dropped.
    log.clear();
    touches()->touch(TouchDispatcher::Began, 2, {60, 440});
    // The button covers y from 420 to 460, so 300 is well outside it.
    touches()->touch(TouchDispatcher::Moved, 2, {60, 300});
    EXPECT_FALSE(b->getMenuItemSpriteEx()->isSelected());
    EXPECT_TRUE(b->getMenu()->m_isTouchHold);  // the finger is still down
    touches()->touch(TouchDispatcher::Moved, 2, {60, 440});
    EXPECT_FALSE(b->getMenuItemSpriteEx()->isSelected());
    touches()->touch(TouchDispatcher::Ended, 2, {60, 440});
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(b->getMenu()->m_isTouchHold);

    // Silent with 0, a chosen id otherwise.
    b->setSE(0);
    tap(3, {60, 440});
    b->setSE(3);
    tap(4, {60, 440});
    // Two taps give three entries: the first adds only its callback, the second its callback and
    // sound 3.
    EXPECT_EQ(log, (Strings{"hit", "hit", "se 3"}));

    // Disabled: no touch taken; recoloured as asked.
    log.clear();
    b->setTouchEnable(false, true);
    EXPECT_EQ(b->getNormalSprite()->getColor(), Color3B(185, 185, 185));
    tap(5, {60, 440});
    EXPECT_TRUE(log.empty());
    b->setTouchEnable(true, true);
    EXPECT_EQ(b->getNormalSprite()->getColor(), Color3B::white());
}

TEST_F(ButtonsTest, ACallbackThatRemovesItsButtonStillGetsItsSound) {
    Scene* s = runScene();
    Remover rm(&log);
    SpriteButton* b = SpriteButton::createUI(s, row(10, 20, 100, 40, "btn_ok.png"), {&rm, menu_selector(Remover::hit)});
    ASSERT_NE(b, nullptr);
    rm.button = b;
    b->setSE(7);
    tap(1, {60, 440});
    frames(2);  // the autorelease pool drains: the removed button is gone
    // The sound is still 7 although the callback set m_SE to 0 and took the button off the scene.
    // Reading the id after the callback would lose the sound or touch an item that has been
    // removed.
    EXPECT_EQ(log, (Strings{"removed", "se 7"}));
    EXPECT_EQ(s->getChildByTag(9), nullptr);
}

TEST_F(ButtonsTest, AButtonWithoutItsPictureStaysAnEmptyHarmlessNode) {
    Scene* s = runScene();
    Recorder r(&log);
    const OT_INFO missing = row(10, 20, 100, 40, "not_downloaded.png");
    // This path leads back to a picture that does exist in the fixture folder, so the button stays
    // empty because of the form of the name, not because the file is absent.
    const OT_INFO traversal = row(10, 20, 100, 40, "../widgets/btn_ok.png");
    for (const OT_INFO* info : {&missing, &traversal}) {
        SpriteButton* b = SpriteButton::createUI(s, *info, {&r, menu_selector(Recorder::hit)});
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getParent(), s);  // added all the same
        // The row's place is not applied when the picture fails; with it the button would be at
        // (60, 440).
        EXPECT_EQ(b->getPosition(), Vec2(0, 0));
        EXPECT_EQ(b->getMenu(), nullptr);
        EXPECT_EQ(b->getMenuItemSprite(), nullptr);
        EXPECT_EQ(b->getNormalSprite(), nullptr);
        // The setters must accept a button that has no menu item. The colour stays white
        // afterwards, so setColor had no effect.
        b->setSE(0);
        b->setColor(Color3B(1, 2, 3));
        b->setTouchEnable(false, true);
        EXPECT_EQ(b->getColor(), Color3B::white());
        b->removeFromParent();
    }
}

TEST_F(ButtonsTest, PointAndExplicitFileForms) {
    Scene* s = runScene();
    Recorder r(&log);
    // This form takes the centre directly in engine coordinates, with no flip of y, and leaves
    // adding the button to the caller.
    SpriteButton* at = SpriteButton::createUI("tab.png", 100, 200, {&r, menu_selector(Recorder::hit)});
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->getPosition(), Vec2(100, 200));
    s->addChild(at);
    tap(1, {100, 200});
    EXPECT_EQ(log, (Strings{"hit", "se 2"}));

    // The row supplies the tag while the first argument replaces its file name. Unlike createUI
    // with a scene, the result has no parent yet.
    SpriteButton* excel = SpriteButton::createUIFromExcel("tab.png", row(0, 0, 60, 30, "btn_ok.png", 4), {});
    ASSERT_NE(excel, nullptr);
    EXPECT_EQ(excel->getTag(), 4);
    EXPECT_EQ(excel->getParent(), nullptr);
    EXPECT_EQ(excel->getMenuItemSprite()->getContentSize(), Size(60, 30));  // the explicit picture

    // The resource form fetches its missing picture into the cache first.
    testing_support::TempDir device;
    // The cache now lies in an empty temporary folder, so the picture can only get there through
    // the hook below.
    ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(device.path().c_str()));
    int asked = -1;
    // The hook stands in for the download: it copies the fixture into the cache and reports
    // success. It captures locals by reference, so it has to be cleared before the test returns.
    ResourceManager::setFetchHook([&](int type, const char* name) {
        asked = type;
        testing_support::writeFile(zephraBase::IO::Directory::getCacheDirectory() + "/" + name,
                                   testing_support::readFile(widgets_test::fixtureDir() + "/" + name));
        return true;
    });
    SpriteButton* rm = SpriteButton::createUIFromExcelRM("btn_ok.png", row(0, 0, 100, 40, "x.png"), {}, 3);
    ResourceManager::setFetchHook(nullptr);
    ASSERT_NE(rm, nullptr);
    EXPECT_EQ(asked, 3);
    // A button whose picture is missing has no menu, so a menu here shows that the fetched file
    // was found.
    EXPECT_NE(rm->getMenu(), nullptr);
}

TEST_F(ButtonsTest, SoundItemKindsFireCallbackThenSound) {
    Scene* s = runScene();
    Recorder r(&log);
    MenuItemEx* plain = MenuItemEx::create(&r, menu_selector(Recorder::hit));
    // A plain item has no picture to take its size from, so it needs one set by hand before a
    // touch can hit it.
    plain->setContentSize({40, 40});
    plain->setPosition({-100, 0});
    MenuItemImageEx* image = MenuItemImageEx::create("tab.png", "tab.png", &r, menu_selector(Recorder::hit));
    ASSERT_NE(image, nullptr);
    image->m_SE = 0;
    MenuItemLabelEx* label = MenuItemLabelEx::create(LabelTTF::create("OK", "Arial", 20), &r, menu_selector(Recorder::hit));
    label->setPosition({100, 0});
    label->m_SE = 5;
    EXPECT_EQ(label->getDisabledColor(), Color3B(126, 126, 126));
    // One missing picture is enough for create to return null, even though the normal one exists.
    EXPECT_EQ(MenuItemImageEx::create("tab.png", "not_downloaded.png"), nullptr);

    MenuEx* menu = MenuEx::create(plain, image, label, nullptr);
    // Item positions are relative to the menu, so offsets of -100, 0 and 100 put the items at x =
    // 60, 160 and 260, the three taps below.
    menu->setPosition({160, 240});
    s->addChild(menu);
    tap(1, {60, 240});
    tap(2, {160, 240});
    tap(3, {260, 240});
    // The plain item plays the default 2, the image is silent because its id is 0, and the label
    // plays its own 5.
    EXPECT_EQ(log, (Strings{"hit", "se 2", "hit", "hit", "se 5"}));
    EXPECT_FLOAT_EQ(label->getScale(), 1.0f);

    MenuItemSpriteEx* sprite = MenuItemSpriteEx::create(picture(30, 20), picture(10, 10));
    // The size comes from the normal picture, not from the smaller pressed one.
    EXPECT_EQ(sprite->getContentSize(), Size(30, 20));
    EXPECT_EQ(sprite->m_SE, 2);
}

TEST_F(ButtonsTest, RadioTabsMoveOnlyOnACompletedTapOfAnotherTab) {
    Scene* s = runScene();
    Recorder r(&log);
    std::vector<MenuItemSpriteEx*> tabs;
    for (int i = 0; i < 4; ++i) {
        tabs.push_back(MenuItemSpriteEx::create(picture(60, 30), picture(60, 30), &r, menu_selector(Recorder::hit)));
        tabs[i]->setTag(i);
        // Offsets -90, -30, 30 and 90 with tabs 60 wide make the tabs touch without gaps. Tab 2,
        // for example, is centred at x = 160 + 30 = 190.
        tabs[i]->setPosition({-90.0f + 60 * i, 0});
    }
    RadioMenu* menu = RadioMenu::create(tabs[0], tabs[1], tabs[2], tabs[3], nullptr);
    s->addChild(menu);  // the engine's placement: the window's centre
    auto at = [](int i) { return Vec2(160 - 90.0f + 60 * i, 240); };
    menu->setSelected(1);
    EXPECT_EQ(menu->getSelected(), 1);

    // Tapping the selected tab takes nothing and fires nothing.
    touches()->touch(TouchDispatcher::Began, 1, at(1));
    touches()->touch(TouchDispatcher::Ended, 1, at(1));
    EXPECT_TRUE(log.empty());
    // A menu still waiting shows that the touch was refused at its start, not merely ignored on
    // release.
    EXPECT_EQ(menu->getState(), kMenuStateWaiting);

    // Pressed on tab 2, released over tab 3: tab 1 stays selected and lit.
    touches()->touch(TouchDispatcher::Began, 2, at(2));
    touches()->touch(TouchDispatcher::Moved, 2, at(3));
    touches()->touch(TouchDispatcher::Ended, 2, at(3));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(menu->getSelected(), 1);
    EXPECT_TRUE(tabs[1]->isSelected());
    EXPECT_FALSE(tabs[2]->isSelected());

    // A completed tap on tab 2 moves the selection and fires it.
    tap(3, at(2));
    EXPECT_EQ(log, (Strings{"hit", "se 2"}));
    EXPECT_EQ(r.last, tabs[2]);
    EXPECT_EQ(menu->getSelected(), 2);
    EXPECT_FALSE(tabs[1]->isSelected());
    EXPECT_TRUE(tabs[2]->isSelected());

    // setSelected leaves the old tab lit; setUnselected empties the selection.
    menu->setSelected(3);
    EXPECT_TRUE(tabs[2]->isSelected());
    EXPECT_TRUE(tabs[3]->isSelected());
    EXPECT_EQ(menu->getSelected(), 3);
    menu->setUnselected(2);
    EXPECT_FALSE(tabs[2]->isSelected());
    // The argument names the tab to dim, yet the selection is emptied although it was on tab 3. An
    // empty selection reads as 0, the same as tab 0, so getSelected alone cannot tell the two
    // apart.
    EXPECT_EQ(menu->getSelected(), 0);
    menu->setSelected(99);  // no such tab
    EXPECT_EQ(menu->getSelected(), 0);

    // selectedRestore lights the selection again after something dimmed it.
    menu->setSelected(3);
    // Dimming the item directly leaves the menu's own record at 3, and selectedRestore works from
    // that record.
    tabs[3]->unselected();
    menu->selectedRestore();
    EXPECT_TRUE(tabs[3]->isSelected());
}

TEST_F(ButtonsTest, DraggedItemKeepsItsCentreInsideTheWindow) {
    Scene* s = runScene();
    Recorder r(&log);
    MenuItemSpriteEx* card = MenuItemSpriteEx::create(picture(40, 40), picture(40, 40), &r, menu_selector(Recorder::hit));
    card->setPosition({100, 100});
    DragMenu* menu = DragMenu::create(card);
    ASSERT_NE(menu, nullptr);
    // With the menu at the origin, item positions and touch points share the same coordinates.
    menu->setPosition({0, 0});
    s->addChild(menu);
    EXPECT_EQ(menu->getMenuItem(), card);
    EXPECT_EQ(card->getTag(), 0);

    touches()->touch(TouchDispatcher::Began, 1, {100, 100});
    touches()->touch(TouchDispatcher::Moved, 1, {180, 150});
    // The item moves by the finger's step: (100, 100) plus (80, 50).
    EXPECT_EQ(card->getPosition(), Vec2(180, 150));
    // A step past the left edge is dropped, not clamped; the next step starts from there.
    touches()->touch(TouchDispatcher::Moved, 1, {10, 150});
    EXPECT_EQ(card->getPosition(), Vec2(180, 150));
    touches()->touch(TouchDispatcher::Moved, 1, {0, 140});
    // The dropped step still moved the reference point to (10, 150). The next step is therefore
    // (-10, -10), taking the item from (180, 150) to (170, 140).
    EXPECT_EQ(card->getPosition(), Vec2(170, 140));
    // Exactly on the edges is allowed: centre range [20, 300] x [20, 460].
    touches()->touch(TouchDispatcher::Moved, 1, {130, 460});
    // The step (130, 320) lands exactly on the limits, which are half the 40 by 40 card in from
    // the window's edges. One more point to the right would give 301 and is dropped.
    EXPECT_EQ(card->getPosition(), Vec2(300, 460));
    touches()->touch(TouchDispatcher::Moved, 1, {131, 460});
    EXPECT_EQ(card->getPosition(), Vec2(300, 460));
    touches()->touch(TouchDispatcher::Ended, 1, {130, 460});

    // With dragging off the item stays put.
    menu->m_isDrag = false;
    // The touch starts on the card's centre, so only the switched-off flag can keep the card from
    // moving.
    touches()->touch(TouchDispatcher::Began, 2, {300, 460});
    touches()->touch(TouchDispatcher::Moved, 2, {200, 300});
    EXPECT_EQ(card->getPosition(), Vec2(300, 460));
    touches()->touch(TouchDispatcher::Ended, 2, {200, 300});

    // A null item still yields a menu, just one that holds nothing.
    EXPECT_EQ(DragMenu::create(nullptr)->getMenuItem(), nullptr);
}
