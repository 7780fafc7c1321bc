// The character room against the local server: the way in (owned cards,
// room, themes, mini characters, downloads), the segment as the counter
// shows it, the "new" record, the bath board, the destination buttons only
// on the top screen, the bath's paths, the settings' back button, the
// report of each way out, a cancelled download and the first-visit script.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Common/AppDatabase.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "RoomKit.h"
#include "devserver/Routes.h"
#include "Scene/room/TakeData.h"
#include "Widgets/ItemUseView.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"

using room_test::RoomTest;

namespace {

// The helpers find the nodes by tag and read what the player would see, not the scene's own
// variables. Those that go through ui() need a loaded room, and those that go through bathFrame()
// need the bath dialog to be open, because they use the result without a check.
class RoomScene : public RoomTest {
protected:
    kite::Node* ui() const {
        kite::Node* top = room->getMivettopLayer();
        return top ? top->getChildByTag(SceneMivvetRoom::kTagInterface) : nullptr;
    }
    // The texts in angle brackets can never be a time, so a failed comparison shows at once
    // whether the board was hidden or had no label.
    std::string bathBoard() const {
        kite::Node* board = ui()->getChildByTag(SceneMivvetRoom::kRowBathBoard);
        if (!board || !board->isVisible()) return "<hidden>";
        auto* label = dynamic_cast<kite::LabelTTF*>(board->getChildByTag(SceneMivvetRoom::kTagBoardLabel));
        return label ? label->getString() : "<no label>";
    }
    // A missing effect counts the same as a hidden one: the bath is not ready.
    bool bathReady() const {
        kite::Node* effect = ui()->getChildByTag(SceneMivvetRoom::kTagBathReady);
        return effect && effect->isVisible();
    }
    kite::Node* bathFrame() const {
        kite::Node* dialog = room->getChildByTag(SceneMivvetRoom::kTagBathDialog);
        return dialog ? dialog->getChildByTag(SceneMivvetRoom::kTagBathFrame) : nullptr;
    }
    // ASSERT_NE only leaves this helper, not the test that called it, and it needs a function
    // returning void. activate() runs the item's callback directly, without a touch at its place
    // on the screen.
    void pressBathDialog(int tag) {
        kite::Node* menu = bathFrame()->getChildByTag(SceneMivvetRoom::kTagBathMenu);
        auto* item = menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
        ASSERT_NE(item, nullptr);
        item->activate();
    }
    std::string bathText(int tag) const {
        auto* label = dynamic_cast<kite::LabelTTF*>(bathFrame()->getChildByTag(tag));
        return label ? label->getString() : "<none>";
    }
    // The server answers requests from the same world, so the value is changed under its lock. The
    // cast makes picojson store a whole number.
    void setStamina(int stamina) {
        std::lock_guard<std::mutex> hold(world->lock());
        world->player.user["stamina"] = picojson::value(static_cast<int64_t>(stamina));
    }
    // An end time of 0 lies in the past, so no waiting time is left. Called before the room is
    // entered, it makes the first reply already show an open bath.
    void openBath() {
        std::lock_guard<std::mutex> hold(world->lock());
        world->roomState->bathEnd = 0;
    }
    // Gives the raw saved text, so a test can compare the whole record, including the order of its
    // keys.
    static std::string savedRecord() { return AppDatabase::DB_GetData("save_mivetroom", "new_flag"); }
};

TEST_F(RoomScene, TheRoomLoadsCardsRoomThemesAndMiniCharactersThenItsFilesAndSettles) {
    SceneMivvetRoom* r = enter();
    ASSERT_NE(r, nullptr);
    // The download state is passed through on the way to the top screen, so it has to be caught
    // here, before settle() runs on to the end.
    ASSERT_TRUE(stepUntil([&] { return r->getState() == SceneMivvetRoom::kStateDownload; }));
    EXPECT_NE(r->getDownloadLayer(), nullptr);
    ASSERT_TRUE(settle(r));
    std::vector<std::string> order;
    // The log holds every request, downloads included. Keeping just these four paths in the order
    // they arrived checks both the sequence and that none was asked for twice.
    for (const devserver::Request& q : server->requests())
        if (q.path == "/user_cards" || q.path == "/user_room.json" || q.path == "/user_room_themes.json" ||
            q.path == "/user_mini_mivets.json")
            order.push_back(q.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/user_cards", "/user_room.json", "/user_room_themes.json",
                                               "/user_mini_mivets.json"}));
    // What it downloaded: the room's pictures, the mini characters', the voices, the music.
    for (const char* file : {"/resources/room/room_00001_l.jpg", "/resources/room/room_00007_w2.png",
                             "/resources/chibi/chibi_d_00000001_l.png", "/resources/chibi/chibibg_d_00000011_w1.jpg",
                             "/resources/voice/voice_rarud_1400_01.m4a", "/resources/snd/BGM_MivetRoom.m4a"})
        EXPECT_EQ(requestsFor(file), 1u) << file;
    EXPECT_EQ(room->getThemes().size(), 7u);
    EXPECT_EQ(room->getMinis().size(), 3u);
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomSegment), 1200);
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomTotal), 95);
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomRank), 1);
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomRankMax), 99);
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomTheme), 1);
    // Cell 17 is the centre of the field, where the first entry of the server's list belongs. This
    // shows that the reply went through the ring order on its way into the scene.
    EXPECT_EQ(room->getGrid().current[17].level, 1);
    EXPECT_EQ(room->getGrid().current[17].position, 0);
    EXPECT_NE(room->getChildByTag(SceneMivvetRoom::kTagFooter), nullptr);
    EXPECT_TRUE(room->isTouchOpen());
    // The first visit made the record of what was seen: nothing yet; every theme is new.
    EXPECT_EQ(savedRecord(), R"({"user_mini_id":0,"user_room_id":0})");
    EXPECT_TRUE(ui()->getChildByTag(SceneMivvetRoom::kRowNewBadge)->isVisible());
    // The greeting of a first entry.
    EXPECT_EQ(room->getLastVoice(), "voice_rarud_1400_01.m4a");
}

TEST_F(RoomScene, TheCounterShowsTheSegmentHeldToItsRange) {
    struct Case {
        long long stored;
        int shown;
    } cases[] = {{1200000, 999999}, {-5, 0}};
    for (const Case& c : cases) {
        // The stored value is changed behind the server before each entry, so the range is applied
        // to what a reply brings. The scene's value and the field's counter are both read, since
        // the two must agree.
        withRoom([&](devserver::World::RoomState& r) { r.segment = c.stored; });
        ASSERT_NE(enterTop(), nullptr);
        EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomSegment), c.shown) << c.stored;
        EXPECT_EQ(field()->getDataCount(), c.shown) << c.stored;
    }
}

TEST_F(RoomScene, ASeenRecordKeepsOlderThemesFromTheBadge) {
    // The newest of the player's themes has the id 17. A record of 17 leaves nothing newer and
    // hides the badge; a record of 16 makes 17 new again.
    ASSERT_TRUE(AppDatabase::DB_SaveData(R"({"user_room_id": 17, "user_mini_id": 23})", "save_mivetroom", "new_flag"));
    ASSERT_NE(enterTop(), nullptr);
    EXPECT_EQ(SceneMivvetRoom::newestSeenTheme(), 17);
    EXPECT_FALSE(ui()->getChildByTag(SceneMivvetRoom::kRowNewBadge)->isVisible());
    ASSERT_TRUE(AppDatabase::DB_SaveData(R"({"user_room_id": 16, "user_mini_id": 23})", "save_mivetroom", "new_flag"));
    // The room is entered afresh so that the badge is worked out from the record just saved.
    ASSERT_NE(enterTop(), nullptr);
    EXPECT_TRUE(ui()->getChildByTag(SceneMivvetRoom::kRowNewBadge)->isVisible());
}

TEST_F(RoomScene, TheBathBoardShowsAtLeastAMinuteWhileTimeRemainsAndTheEffectOnceItIsOpen) {
    ASSERT_NE(enterTop(), nullptr);
    EXPECT_EQ(bathBoard(), "00:25");  // 1500 s
    EXPECT_FALSE(bathReady());
    struct Case {
        int rest;
        const char* shown;
    } cases[] = {{1, "00:01"}, {61, "00:02"}, {3599, "01:00"}};
    for (const Case& c : cases) {
        // The reply is handed to the scene directly, which allows any remaining time without
        // waiting for the server. The step after it lets the board take up the new value.
        room->applyRoomReply((R"({"user": {"rest_bath_time": )" + std::to_string(c.rest) + "}}").c_str());
        step();
        EXPECT_EQ(bathBoard(), c.shown) << c.rest;
    }
    // The last reply left 3599 seconds, so moving the clock by just that much uses up the rest.
    // The board must then go away and the effect appear, with no further reply from the server.
    advanceClock(3599);
    step();
    EXPECT_EQ(bathBoard(), "<hidden>");
    EXPECT_TRUE(bathReady());
}

TEST_F(RoomScene, TheDestinationButtonsActOnlyOnTheTopScreen) {
    ASSERT_NE(enterTop(), nullptr);
    // (The jobs' button, row 16, is the job screens' way in: tests/jobs.)
    pressButton(SceneMivvetRoom::kButtonBath);
    EXPECT_EQ(room->getState(), SceneMivvetRoom::kStateBath);
    // The settings and the data exchange from the bath check: nothing.
    kite::Node* menu = ui()->getChildByTag(SceneMivvetRoom::kTagButtonMenu);
    // The handler is called with the buttons themselves, past any check made on the touch, so it
    // must refuse on its own whenever the state is not the top screen.
    for (int row : {SceneMivvetRoom::kButtonSettings, SceneMivvetRoom::kButtonExchange})
        room->onUnderButton(menu->getChildByTag(row));
    EXPECT_EQ(room->getState(), SceneMivvetRoom::kStateBath);
    // No fade means that no change of scene has begun, and no report means that nothing was sent
    // for a way out that was not taken.
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagFade), nullptr);
    EXPECT_TRUE(reports().empty());
}

TEST_F(RoomScene, AClosedBathOpensItsDialogWhoseCloseReturnsToTheTop) {
    ASSERT_NE(enterTop(), nullptr);
    pressButton(SceneMivvetRoom::kButtonBath);
    // Step 2 is reached once the status reply is in and the dialog stands. The dialog's nodes must
    // not be looked up before that.
    ASSERT_TRUE(stepUntil([&] { return room->getBathStep() == 2; }));
    ASSERT_NE(bathFrame(), nullptr);
    EXPECT_EQ(bathText(SceneMivvetRoom::kTagBathTime), "00:25");
    EXPECT_FALSE(room->isTouchOpen());
    EXPECT_EQ(requestsFor("/baths/status"), 1u);
    pressBathDialog(SceneMivvetRoom::kTagBathClose);
    EXPECT_EQ(room->getState(), SceneMivvetRoom::kStateTop);
    EXPECT_TRUE(room->isTouchOpen());
    // The state and the touch come back at once, but the dialog leaves only some frames later, so
    // its removal is waited for.
    ASSERT_TRUE(stepUntil([&] { return room->getChildByTag(SceneMivvetRoom::kTagBathDialog) == nullptr; }));
}

TEST_F(RoomScene, PayingTheStaminaOpensTheBathAndReturnsToTheTop) {
    ASSERT_NE(enterTop(), nullptr);
    pressButton(SceneMivvetRoom::kButtonBath);
    ASSERT_TRUE(stepUntil([&] { return room->getBathStep() == 2; }));
    pressBathDialog(SceneMivvetRoom::kTagBathStamina);
    ASSERT_TRUE(stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateTop; }));
    EXPECT_EQ(requestsFor("/baths/use_stamina"), 1u);
    // The bath costs 10, and 2 is what remains in the profile after the server has taken it. The
    // request count above makes sure it was paid once.
    EXPECT_EQ(gameData::getInstance()->userProfile.stamina, 2);
    step();
    EXPECT_EQ(bathBoard(), "<hidden>");
    EXPECT_TRUE(bathReady());
    EXPECT_TRUE(room->isTouchOpen());
}

TEST_F(RoomScene, TooLittleStaminaOpensTheItemDialogAndTheCheckRunsAgainAfterIt) {
    // 5 is less than the 10 the bath costs. It is set before entering, so the scene knows it from
    // its first replies.
    setStamina(5);
    ASSERT_NE(enterTop(), nullptr);
    pressButton(SceneMivvetRoom::kButtonBath);
    ASSERT_TRUE(stepUntil([&] { return room->getBathStep() == 2; }));
    pressBathDialog(SceneMivvetRoom::kTagBathStamina);
    step();
    auto* view = dynamic_cast<ItemUseView*>(room->getChildByTag(SceneMivvetRoom::kTagItemUse));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->needStamina, 10);
    EXPECT_EQ(room->getBathStep(), 5);
    // The scene compares the stamina itself and opens the item dialog without trying to pay, so no
    // payment request may have gone out.
    EXPECT_EQ(requestsFor("/baths/use_stamina"), 0u);
    // Calling the end callback stands for closing the dialog. The scene does not assume that the
    // stamina was refilled: it asks for the status again, which makes two requests, and returns to
    // step 2.
    room->bathItemUseViewEnd();  // the dialog's end callback
    ASSERT_TRUE(stepUntil([&] { return requestsFor("/baths/status") == 2 && room->getBathStep() == 2; }));
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagItemUse), nullptr);
}

TEST_F(RoomScene, AnOpenBathPlaysTheRouletteAndATapEntersTheBathWithAReport) {
    openBath();
    ASSERT_NE(enterTop(), nullptr);
    // The cell is worth 5, so the segment goes from 1200 to 1205 and the total from 95 to 100.
    // landAll() lets the taken amount arrive before the button is pressed.
    tapCell(17);
    landAll();
    pressButton(SceneMivvetRoom::kButtonBath);
    ASSERT_TRUE(stepUntil([&] { return room->getBathStep() == 7; }));
    EXPECT_EQ(room->getChibiKind(), RoomRules::kKindRoulette);
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagBathDialog), nullptr);
    tap({160, 400});
    ASSERT_TRUE(stepUntil([&] { return on(SceneId::BathRoom); }));
    // The room was replaced by the bath scene, so the pointer must not be used again. The same is
    // done after each other way out.
    room = nullptr;
    ASSERT_TRUE(stepUntil([&] { return reports().size() == 2u; }));
    EXPECT_EQ(JSON::getInteger(reports()[0], "segment"), 1205);
    // The first two numbers of the copy are the segment and the total, left for the next scene to
    // read after the room is gone.
    EXPECT_EQ(gameData::getInstance()->userRoomCopy[0], 1205);
    EXPECT_EQ(gameData::getInstance()->userRoomCopy[1], 100);
}

TEST_F(RoomScene, BackFromTheSettingsReloadsTheRoomFromItsFirstRequest) {
    ASSERT_NE(enterTop(), nullptr);
    pressButton(SceneMivvetRoom::kButtonSettings);
    ASSERT_TRUE(stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateSettings; }));
    // The count is taken after the settings button, because the report that button sends goes to
    // the same path. The one request added afterwards is then the reload.
    const size_t rooms = requestsFor("/user_room.json");
    room->onBackButton(nullptr);
    ASSERT_TRUE(stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateTop; }));
    EXPECT_EQ(requestsFor("/user_room.json"), rooms + 1);  // the GET
    size_t gets = 0;
    // Adding the comparison counts 1 for each match. Only GET requests are wanted: the first load
    // and the reload, without the report between them.
    for (const devserver::Request& q : server->requests()) gets += q.method == "GET" && q.path == "/user_room.json";
    EXPECT_EQ(gets, 2u);
    EXPECT_EQ(requestsFor("/user_room_themes.json"), 2u);
    EXPECT_NE(field(), nullptr);
}

TEST_F(RoomScene, EachWayOutReportsWhatWasTakenAndTheServerTakesIt) {
    ASSERT_NE(enterTop(), nullptr);
    tapCell(17);  // 5
    tapCell(13);  // 40
    landAll();
    // The settings button reports, then leaving by the header reports again, with nothing.
    pressButton(SceneMivvetRoom::kButtonSettings);
    ASSERT_TRUE(stepUntil([&] { return room->getState() == SceneMivvetRoom::kStateSettings; }));
    ASSERT_EQ(reports().size(), 1u);
    std::vector<int64_t> crops;
    for (const picojson::value& v : JSON::getArray(reports()[0], "crop_data_fields")) crops.push_back(devserver::Routes::integer(v));
    // The report is in server order, so cell 17 is index 0 and cell 13 is index 5. The segment
    // grows by 5 + 40, from 1200 to 1245.
    std::vector<int64_t> expected(35, 0);
    expected[0] = 5;
    expected[5] = 40;
    EXPECT_EQ(crops, expected);
    EXPECT_EQ(JSON::getInteger(reports()[0], "segment"), 1245);
    SceneRoutes::replace(SceneId::Mypage);  // the header's home button
    ASSERT_TRUE(stepUntil([&] { return reports().size() == 2u; }));
    room = nullptr;
    // The second report repeats the segment but names no cells. Since the first one counted as
    // sent, the 45 cannot be added twice.
    EXPECT_EQ(JSON::getInteger(reports()[1], "segment"), 1245);
    for (const picojson::value& v : JSON::getArray(reports()[1], "crop_data_fields")) EXPECT_EQ(devserver::Routes::integer(v), 0);
    ASSERT_TRUE(server->waitForRequests(server->requestCount(), std::chrono::seconds(5)));
    for (int i = 0; i < 20; ++i) step();
    // This reads the server's side after the replies have had time to come in. Nothing was
    // refused, and the total rose once, from 95 by 45 to 140.
    withRoom([](devserver::World::RoomState& r) {
        EXPECT_EQ(r.refused, 0);
        EXPECT_EQ(r.segment, 1245);
        EXPECT_EQ(r.totalSegment, 140);
    });
}

TEST_F(RoomScene, TheDataExchangeGetsTheRoomStateAndTwoReports) {
    ASSERT_NE(enterTop(), nullptr);
    tapCell(17);
    landAll();
    pressButton(SceneMivvetRoom::kButtonExchange);
    EXPECT_EQ(room->getState(), SceneMivvetRoom::kStateExchange);
    ASSERT_TRUE(stepUntil([&] { return on(SceneId::DataExchange); }));
    room = nullptr;
    // The button sends the first report, with the 5 from the centre cell, and leaving the scene
    // sends the second, with nothing left to name.
    ASSERT_TRUE(stepUntil([&] { return reports().size() == 2u; }));
    EXPECT_EQ(devserver::Routes::integer(JSON::getArray(reports()[0], "crop_data_fields")[0]), 5);
    EXPECT_EQ(devserver::Routes::integer(JSON::getArray(reports()[1], "crop_data_fields")[0]), 0);
    // The copy is indexed with the same constants as getRoomValue, so their numbering has to stay
    // the same on both sides.
    const int32_t* copy = gameData::getInstance()->userRoomCopy;
    EXPECT_EQ(copy[SceneMivvetRoom::kRoomSegment], 1205);
    EXPECT_EQ(copy[SceneMivvetRoom::kRoomTotal], 100);
    EXPECT_EQ(copy[SceneMivvetRoom::kRoomTheme], 1);
    EXPECT_EQ(copy[SceneMivvetRoom::kRoomMini], 1);
}

TEST_F(RoomScene, LeavingBeforeTheRoomArrivedReportsNothing) {
    // The delay holds the room's reply back for 1.5 seconds, long enough to leave while it is
    // still on its way. The lambda is called on the spot to build the fault.
    server->fault("/user_room.json", [] {
        devserver::Fault f;
        f.delay = std::chrono::milliseconds(1500);
        return f;
    }());
    SceneMivvetRoom* r = enter();
    // The room asked for (its reply held back by the server), not yet in.
    ASSERT_TRUE(stepUntil([&] { return r->getState() == SceneMivvetRoom::kStateRoom; }));
    SceneRoutes::replace(SceneId::Mypage);
    ASSERT_TRUE(stepUntil([&] { return on(SceneId::Mypage); }));
    // These extra steps give a wrongly sent report time to show up; checking at once could pass
    // too early. Without a loaded room there is no segment or field to report.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_TRUE(reports().empty());
}

TEST_F(RoomScene, ACancelledDownloadLeavesForMyPageOnce) {
    // A room picture arrives but cannot be stored: the queue asks, the player cancels.
    const std::string blocker = cache + "/room_00003_l.jpg.tmp";
    ::mkdir(blocker.c_str(), 0755);
    testing_support::writeFile(blocker + "/x", "x");
    SceneMivvetRoom* r = enter();
    ASSERT_TRUE(stepUntil([&] {
        // The layer does not exist in the first steps, so it is tested before its dialog is looked
        // for.
        ResourcesDownloadLayer* d = r->getDownloadLayer();
        return d && d->getChildByTag(ResourcesDownloadLayer::kTagDialog);
    }));
    r->getDownloadLayer()->clickCancel(nullptr);  // the dialog's Cancel
    ASSERT_TRUE(stepUntil([&] { return on(SceneId::Mypage); }));
    // Replaced, not pushed: no ended room left beneath my page.
    EXPECT_EQ(kite::Director::getInstance()->sceneStackSize(), 1u);
}

TEST_F(RoomScene, TheFirstVisitPlaysTheRoomsScriptThenTellsTheServer) {
    // Index 1 is the room's script. While the flag is true the visit counts as the first one, and
    // starting the script clears it.
    gameData::getInstance()->userProfile.tutorialDemo[1] = true;
    SceneMivvetRoom* r = enter();
    // The script starts on the top screen, so both conditions are needed; the state alone could be
    // true before the layer is there.
    ASSERT_TRUE(stepUntil([&] { return r->getState() == SceneMivvetRoom::kStateTop && r->getScriptLayer(); }));
    room = r;
    EXPECT_FALSE(gameData::getInstance()->userProfile.tutorialDemo[1]);
    EXPECT_EQ(requestsFor("/resources/script/tutorial_02.sc"), 1u);
    EXPECT_FALSE(room->isTouchOpen());
    // Each pass taps once to move the script on, until its layer is gone. The layer is checked
    // first, so no tap falls on the room after the script has ended.
    ASSERT_TRUE(stepUntil([&] {
        if (!room->getScriptLayer()) return true;
        tap({160, 240});
        return false;
    }));
    // The id sent is the index of the flag cleared above. Touches open again only after the
    // script, so both are waited for together.
    ASSERT_TRUE(stepUntil([&] { return requestsFor("/tutorials/read_demo", "tutorial_demo_id=1") == 1 && room->isTouchOpen(); }));
}

}  // namespace
