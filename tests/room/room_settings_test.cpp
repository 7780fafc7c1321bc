// The room settings screen against the local server: seven themes on two
// pages with the current one framed and not choosable, the new badge once
// and the record that remembers it, a tap that slides a little still
// choosing while a longer slide scrolls, the confirmation's OK (the theme
// set on the server, the room rebuilt behind the curtain; the mini
// character set, its greeting), the tabs, and a player without themes.
#include <gtest/gtest.h>

#include "Animation/SSController.h"
#include "Common/AppDatabase.h"
#include "RoomKit.h"
#include "Scene/room/TakeData.h"
#include "Scene/room/ScrollItemView.h"
#include "Scene/room/ScrollItemView2.h"
#include "engine/Sprite.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"

using room_test::RoomTest;

namespace {

// Drives the real room scene frame by frame through RoomTest. The helpers turn a tab (0 themes, 1
// mini characters) and an entry counted from 0 into the nodes on the screen, so that a test can
// look at a cell or press a button without knowing the layout.
class RoomSettings : public RoomTest {
protected:
    // Enters the room first unless it already stands at its top state, so a test may prepare the
    // world or the room beforehand. Returns the themes' list, or null when the screen did not
    // open, which the caller has to check. The list belongs to this opening: fetch it again after
    // leaving the settings.
    mivetRoom::ScrollItemView* openSettings() {
        if (!room || room->getState() != SceneMivvetRoom::kStateTop) {
            if (!enterTop()) return nullptr;
        }
        pressButton(SceneMivvetRoom::kButtonSettings);
        // Both conditions are needed, since the state alone does not tell whether the fade layer
        // has gone.
        const bool open = stepUntil([&] {
            return room->getState() == SceneMivvetRoom::kStateSettings && !room->getChildByTag(SceneMivvetRoom::kTagFade);
        });
        EXPECT_TRUE(open);
        return open ? room->getSettingsView(0) : nullptr;
    }
    // Cells are children of the list's container, tagged with the base of their tab plus the entry
    // number.
    static kite::Node* cell(mivetRoom::ScrollItemView* view, int tab, int k) {
        return view->getContainer()->getChildByTag((tab == 0 ? SceneMivvetRoom::kTagThemeCell : SceneMivvetRoom::kTagMiniCell) + k);
    }
    // A missing parent, a missing child and a hidden child all count as not shown, so the result
    // of cell() can be passed on unchecked.
    static bool shown(kite::Node* parent, int tag) {
        kite::Node* n = parent ? parent->getChildByTag(tag) : nullptr;
        return n && n->isVisible();
    }
    // The item of entry k, at the centre of its box on the screen.
    static kite::Vec2 at(mivetRoom::ScrollItemView* view, int k) {
        // The box is where the entry stands now, so ask for it after scrolling. An entry of the
        // second page has to be brought into view first.
        const kite::Rect r = view->getItemRect(k);
        return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    }
    // A row's menu and the item inside it carry the same tag: 4 is OK and 5 is cancel. A failed
    // assertion leaves this helper but not the test that called it.
    void pressConfirm(int row) {
        kite::Node* content = room->getChildByTag(SceneMivvetRoom::kTagConfirm);
        ASSERT_NE(content, nullptr);
        kite::Node* menu = content->getChildByTag(row);
        auto* item = menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(row)) : nullptr;
        ASSERT_NE(item, nullptr);
        item->activate();
    }
    // Activates the item directly, without a touch, so a press that must be ignored is tested
    // against the scene's own check.
    void pressTab(int tab) {
        kite::Node* menu = room->getChildByTag(SceneMivvetRoom::kTagSettings)->getChildByTag(SceneMivvetRoom::kTagTabMenu);
        auto* item = dynamic_cast<kite::MenuItem*>(menu->getChildByTag(tab));
        ASSERT_NE(item, nullptr);
        item->activate();
    }
    // Both tabs use the same arrow tags, so the tab's layer has to be found first.
    kite::Node* arrow(int tab, int tag) const {
        kite::Node* layer = room->getChildByTag(SceneMivvetRoom::kTagSettings)
                                ->getChildByTag(tab == 0 ? SceneMivvetRoom::kTagThemeTab : SceneMivvetRoom::kTagMiniTab);
        return layer->getChildByTag(tag);
    }
    // The record as its raw JSON text, to be compared character by character.
    static std::string savedRecord() { return AppDatabase::DB_GetData("save_mivetroom", "new_flag"); }
};

TEST_F(RoomSettings, SevenThemesMakeTwoPagesAndTheCurrentOneIsFramedAndCannotBeChosen) {
    mivetRoom::ScrollItemView* view = openSettings();
    ASSERT_NE(view, nullptr);
    // A page is 320 wide and holds six entries, so seven entries need two pages: 2 * 320 = 640.
    EXPECT_FLOAT_EQ(view->getContainer()->getContentSize().width, 640);
    // Cell 6 at the top left of the second page.
    EXPECT_EQ(cell(view, 0, 6)->getPosition(), kite::Vec2(320, 0));
    EXPECT_EQ(view->getMenu(6)->getPosition(), kite::Vec2(320, 0));
    EXPECT_EQ(cell(view, 0, 5)->getPosition(), kite::Vec2(146, -208));
    // The current theme (theme 1, the first) framed, its item disabled.
    for (int k = 0; k < 7; ++k) {
        // Tag 28 is the frame within a cell.
        EXPECT_EQ(shown(cell(view, 0, k), 28), k == 0) << k;
        EXPECT_EQ(view->getItem(k)->isEnabled(), k != 0) << k;
    }
    // Its arrows follow the page.
    step();
    EXPECT_FALSE(arrow(0, SceneMivvetRoom::kTagArrowLeft)->isVisible());
    EXPECT_TRUE(arrow(0, SceneMivvetRoom::kTagArrowRight)->isVisible());
    // One page further is an offset of -320. The step after it lets the arrows catch up before
    // they are looked at.
    view->setContentOffset({-320, 0});
    step();
    EXPECT_TRUE(arrow(0, SceneMivvetRoom::kTagArrowLeft)->isVisible());
    EXPECT_FALSE(arrow(0, SceneMivvetRoom::kTagArrowRight)->isVisible());
    // A tap on the current theme opens nothing.
    view->setContentOffset({0, 0});
    tap(at(view, 0));
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagConfirm), nullptr);
}

TEST_F(RoomSettings, ANewerThemeShowsItsBadgeOnceAndTheRecordRemembersIt) {
    // The record holds the highest ids already seen. With 16 and 22 saved, just user theme 17 and
    // user mini character 23 are newer.
    ASSERT_TRUE(AppDatabase::DB_SaveData(R"({"user_room_id": 16, "user_mini_id": 22})", "save_mivetroom", "new_flag"));
    mivetRoom::ScrollItemView* view = openSettings();
    ASSERT_NE(view, nullptr);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(shown(cell(view, 0, k), 29), k == 6) << k;  // user theme 17
    EXPECT_TRUE(shown(cell(room->getSettingsView(1), 1, 2), 29));                     // user mini 23
    // The record is already brought up to date while the badges are still on show, which is why
    // they are gone at the next opening. picojson keeps its keys sorted, so user_mini_id comes
    // first whatever the order in the saved text was.
    EXPECT_EQ(savedRecord(), R"({"user_mini_id":23,"user_room_id":17})");
    room->onBackButton(nullptr);  // reloads the room
    ASSERT_TRUE(stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateTop; }));
    kite::Node* ui = room->getMivettopLayer()->getChildByTag(SceneMivvetRoom::kTagInterface);
    EXPECT_FALSE(shown(ui, SceneMivvetRoom::kRowNewBadge));
    // The room was reloaded, so the earlier list must not be used any more.
    view = openSettings();
    for (int k = 0; k < 7; ++k) EXPECT_FALSE(shown(cell(view, 0, k), 29)) << k;
}

TEST_F(RoomSettings, ASmallSlideStillChoosesAnEntryALargerOneScrollsThePage) {
    mivetRoom::ScrollItemView* view = openSettings();
    ASSERT_NE(view, nullptr);
    const kite::Vec2 p = at(view, 1);
    touch(kite::TouchDispatcher::Began, p);
    touch(kite::TouchDispatcher::Moved, p + kite::Vec2(8, -3));  // |dx + dy| = 5
    touch(kite::TouchDispatcher::Ended, p + kite::Vec2(8, -3));
    EXPECT_EQ(view->getSelectedEntry(), 1);
    ASSERT_NE(room->getChildByTag(SceneMivvetRoom::kTagConfirm), nullptr);
    pressConfirm(5);  // cancel
    // The dark layer goes at once, while the confirmation itself needs some frames to leave.
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagConfirmDark), nullptr);
    ASSERT_TRUE(stepUntil([&] { return room->getChildByTag(SceneMivvetRoom::kTagConfirm) == nullptr; }));
    EXPECT_TRUE(room->isTouchOpen());

    const kite::Vec2 q = at(view, 3);
    touch(kite::TouchDispatcher::Began, q);
    // Ten moves of 20 each drag the page 200 to the left, far beyond what still counts as a tap.
    for (int k = 1; k <= 10; ++k) touch(kite::TouchDispatcher::Moved, q - kite::Vec2(20.0f * k, 0));
    touch(kite::TouchDispatcher::Ended, q - kite::Vec2(200, 0));
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagConfirm), nullptr);
    // Gives the list time to come to rest after the finger is lifted.
    for (int i = 0; i < 120; ++i) step();
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -320);  // snapped onto the second page
    // The entry touched at the start must not stay pressed once the touch has become a scroll.
    EXPECT_FALSE(view->getItem(3)->isSelected());
}

TEST_F(RoomSettings, OkOnAThemeSetsItAndTheRebuiltRoomPlaysTheCurtain) {
    mivetRoom::ScrollItemView* view = openSettings();
    ASSERT_NE(view, nullptr);
    // Entry 6 is on the second page and has to be in view before it can be tapped.
    view->setContentOffset({-320, 0});
    tap(at(view, 6));
    ASSERT_NE(room->getChildByTag(SceneMivvetRoom::kTagConfirm), nullptr);
    EXPECT_FALSE(room->isTouchOpen());
    pressConfirm(4);
    // The marker tells the rebuilt room what was changed: 1 for a theme, 2 for a mini character.
    // The old theme is kept for the picture behind the curtain, and the scene already holds the
    // new theme id 7, while the server is sent the user theme id 17.
    EXPECT_EQ(room->getReturnMarker(), 1);
    EXPECT_EQ(room->getPreviousTheme(), 1);
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomTheme), 7);
    ASSERT_TRUE(stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateTop; }));
    EXPECT_EQ(requestsFor("/user_room_themes/17/set_default.json"), 1u);
    withRoom([](devserver::World::RoomState& r) { EXPECT_EQ(r.themeSets, std::vector<long long>{17}); });
    kite::Node* top = room->getMivettopLayer();
    ASSERT_NE(top->getChildByTag(SceneMivvetRoom::kTagCurtain), nullptr);
    ASSERT_NE(top->getChildByTag(SceneMivvetRoom::kTagOldRoom), nullptr);
    // The marker is used up by the rebuild, so a later return to the top does not play the change
    // again.
    EXPECT_EQ(room->getReturnMarker(), 0);
    // The curtain's " room_change" takes the old picture away while it is closed, then it opens and goes.
    ASSERT_TRUE(stepUntil([&] { return top->getChildByTag(SceneMivvetRoom::kTagOldRoom) == nullptr; }));
    // The curtain must outlast the old picture, or the swap would be seen.
    EXPECT_NE(top->getChildByTag(SceneMivvetRoom::kTagCurtain), nullptr);
    ASSERT_TRUE(stepUntil([&] { return top->getChildByTag(SceneMivvetRoom::kTagCurtain) == nullptr; }));
    EXPECT_EQ(requestsFor("/resources/room/room_00007_l.jpg"), 1u);
}

TEST_F(RoomSettings, TheRebuiltRoomGoesOnFromWhatWasCollected) {
    ASSERT_NE(enterTop(), nullptr);
    // The room is entered here so that something can be collected first. openSettings then finds
    // it at the top state and does not enter it again.
    tapCell(17);  // 95 + 5: rank 2
    landAll();
    ASSERT_TRUE(stepUntil([&] { return room->getRank().rank == 2; }));
    mivetRoom::ScrollItemView* view = openSettings();
    ASSERT_NE(view, nullptr);
    tap(at(view, 1));
    pressConfirm(4);
    // The theme set, the room rebuilt from what the scene holds (no new
    // room reply): its field starts from the segment and the total reached.
    ASSERT_TRUE(stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateTop && field(); }));
    // 1200 + 5 = 1205 for the segment and 95 + 5 = 100 for the total.
    EXPECT_EQ(field()->getDataCount(), 1205);
    EXPECT_EQ(field()->getExp(), 100);
    EXPECT_EQ(room->getRank().rank, 2);
    for (int i = 0; i < 5; ++i) step();
    // Rank 2 was reached before the rebuild, so the new field must not announce it a second time,
    // even after some frames.
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagLevelUp), nullptr);
}

TEST_F(RoomSettings, OkOnAMiniCharacterSetsItAndItGreetsOnTheRebuiltRoom) {
    mivetRoom::ScrollItemView* view = openSettings();
    ASSERT_NE(view, nullptr);
    endVoices();  // the first entry's greeting
    pressTab(1);
    EXPECT_EQ(room->getSettingsTab(), 1);
    mivetRoom::ScrollItemView* minis = room->getSettingsView(1);
    // The tabs swap both visibility and touch, so the hidden list cannot take a tap meant for the
    // other.
    EXPECT_TRUE(minis->isVisible());
    EXPECT_TRUE(minis->isTouchEnabled());
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(view->isTouchEnabled());
    // The mini characters' cells dance their idle.
    EXPECT_NE(cell(minis, 1, 2)->getChildByTag(SceneMivvetRoom::kTagCellFigure + 2), nullptr);
    tap(at(minis, 1));
    ASSERT_NE(room->getChildByTag(SceneMivvetRoom::kTagConfirm), nullptr);
    pressTab(0);  // ignored while the confirmation is open
    EXPECT_EQ(room->getSettingsTab(), 1);
    pressConfirm(4);
    EXPECT_EQ(room->getReturnMarker(), 2);
    ASSERT_TRUE(stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateTop; }));
    EXPECT_EQ(requestsFor("/user_mini_mivets/22.json"), 1u);
    // The room holds the character's id 2, while the request above names the player's own id 22.
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomMini), 2);
    EXPECT_EQ(room->getReturnMarker(), 0);
    EXPECT_EQ(room->getLastVoice(), "voice_miko_1600_01.m4a");
    // The greeting is the voice together with the figure's appearing animation, both started by
    // the rebuilt room.
    EXPECT_EQ(SSController::getPlayeNo(SceneMivvetRoom::kSlotFigure), SceneMivvetRoom::kAnimAppear);
}

TEST_F(RoomSettings, APlayerWithoutThemesSeesOneNoneCellThatCannotBeChosen) {
    // Emptied before openSettings enters the room, so the scene is built from a player without
    // themes.
    withRoom([](devserver::World::RoomState& r) { r.themes.clear(); });
    mivetRoom::ScrollItemView* view = openSettings();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(room->getThemes().size(), 1u);
    EXPECT_EQ(std::string(room->getThemes()[0].name), "NONE");
    EXPECT_EQ(requestsFor("/resources/room/room_00000_w2.png"), 1u);
    ASSERT_NE(view->getItem(0), nullptr);
    tap(at(view, 0));
    EXPECT_EQ(view->getSelectedEntry(), 0);
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagConfirm), nullptr);
    // One entry fits on one page, so there is nothing further to the right.
    EXPECT_FALSE(arrow(0, SceneMivvetRoom::kTagArrowRight)->isVisible());
}

// Builds the second list by hand from a bare container, without the room scene. Menus, items and
// the mark start in the state a choice leaves behind, so that resetSelect has something to undo.
TEST_F(RoomSettings, TheSecondListResetsItsMarksAndTheClickCallbackDoesNothing) {
    kite::Node* container = kite::Node::create();
    kit_test::Calls calls;
    for (int k = 0; k < 2; ++k) {
        auto* item = kite::MenuItemSprite::create(kite::Sprite::create(), kite::Sprite::create(), nullptr, &calls,
                                                  menu_selector(kit_test::Calls::item));
        kite::Menu* menu = kite::Menu::create(item, nullptr);
        // The list finds entry k as the menu tagged k in the container and the item tagged 0
        // inside that menu.
        item->setTag(0);
        menu->setOpacity(90);
        container->addChild(menu, 0, k);
        item->selected();
    }
    container->addChild(kite::Sprite::create(), 5, mivetRoom::ScrollItemView2::kTagSelectMark);
    mivetRoom::ScrollItemView2* view = mivetRoom::ScrollItemView2::create(container, kite::Size(320, 480));
    ASSERT_NE(view, nullptr);
    view->resetSelect();
    EXPECT_EQ(container->getChildByTag(mivetRoom::ScrollItemView2::kTagSelectMark), nullptr);
    for (int k = 0; k < 2; ++k) {
        EXPECT_FALSE(view->getItem(k)->isSelected());
        EXPECT_EQ(view->getMenu(k)->getOpacity(), 255);
    }
    // With 1 given, the first item gets the empty callback and the second keeps its own, so
    // activating both adds one call.
    view->setClickCallBack(1);
    view->getItem(0)->activate();  // the empty click callback
    view->getItem(1)->activate();  // still its own
    EXPECT_EQ(calls.count, 1);
    EXPECT_FLOAT_EQ(view->getScrollPersent(), 0);  // nothing to scroll
}

}  // namespace
