// The arena hub against the local server: the way in (owned cards, the
// arena status, the downloads, the first-visit script and its read call),
// the combo timer on a manual clock, the challenge's routes, the defence
// bookkeeping in the save database, the busy flag, the ways out and a
// cancelled download.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "../kit/KitTestBase.h"
#include "Common/AppDatabase.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneBattleArena.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ItemUseView.h"
#include "engine/FontMetrics.h"
#include "engine/LabelTTF.h"
#include "engine/PngWriter.h"
#include "engine/Rasterizer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"

using mivet::SceneBattleArena;

namespace {

// Enters the arena hub scene in this process against the local server and steps it frame by frame,
// checking its state, its child nodes and the requests the server saw. What the server will answer
// is set first, under the world's lock, because the hub takes it from the status reply on its way
// in. From there the hub passes through waiting, downloading and, on a first visit, the script,
// until it is settled and its buttons can be pressed. A press that changes the scene takes effect
// on the next step, and after that step the old hub pointer must not be used.
class ArenaHubTest : public kit_test::KitTest {
protected:
    // The base comes first, then the server, and the save database must be ready before a hub is
    // entered, since the seen defence id is kept in it.
    void SetUp() override {
        KitTest::SetUp();
        serve();
        ASSERT_TRUE(AppDatabase::DB_SaveData());
        gameData::getInstance()->userProfile.id = 1001;
    }

    // Gives null when no scene runs or when the running one is not a holder of this kind.
    static zephraBase::ZPSceneBaseLayer* running() {
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
        return holder ? holder->getLayer() : nullptr;
    }
    static bool on(SceneId id) { return SceneRoutes::isScreen(id, running()); }

    // The hub entered as the footer enters it.
    SceneBattleArena* enter() {
        kite::Director* director = kite::Director::getInstance();
        // The director is started with its first scene and given later ones by replacement, so a
        // test can enter the hub several times in a loop.
        if (director->getRunningScene())
            director->replaceScene(zephraBase::ZPScene<SceneBattleArena>::scene());
        else
            director->runWithScene(zephraBase::ZPScene<SceneBattleArena>::scene());
        // The new scene takes over during this frame; asked earlier, running() would still give
        // the old one.
        step();
        return dynamic_cast<SceneBattleArena*>(running());
    }
    // Waits for the hub state and also for the header's own reply, because the player's values
    // such as AP arrive with the latter. A timeout is reported without ending the test, so callers
    // check the pointer themselves.
    SceneBattleArena* enterHub() {
        SceneBattleArena* hub = enter();
        // Settled: the hub shown and the header's player record in.
        EXPECT_TRUE(hub && stepUntil([&] {
            return hub->getState() == SceneBattleArena::kStateHub && hub->getHeader() &&
                   hub->getHeader()->isReplyReceived();
        }));
        return hub;
    }
    // Changes one value of the next status reply. A hub already entered does not see it, so call
    // this before enterHub().
    void setArena(const char* key, picojson::value v) {
        std::lock_guard<std::mutex> hold(world->lock());
        world->arenaState->config[key] = v;
    }
    // Sets the AP on the server's side; the local profile follows once the header's reply is in.
    void setAp(int ap) {
        std::lock_guard<std::mutex> hold(world->lock());
        world->player.user["ap"] = picojson::value(static_cast<int64_t>(ap));
    }
    static picojson::value number(int64_t v) { return picojson::value(v); }
    // The rows keep the order of the list, which the tests give with the highest id first.
    void setDefences(std::initializer_list<int64_t> ids) {
        picojson::array rows;
        for (int64_t id : ids) {
            picojson::object row;
            row["id"] = number(id);
            row["target_user_name"] = picojson::value(std::string("x"));
            rows.push_back(picojson::value(row));
        }
        std::lock_guard<std::mutex> hold(world->lock());
        world->arenaState->defenseHistory = rows;
    }
    // Reads the saved value with the scene's own parser; with nothing saved it gives 0.
    static int64_t savedSeenId() {
        return mivet::ArenaReply::seenIdFrom(AppDatabase::DB_GetJson("save_battle_arena", "last_history_id"));
    }
    static void saveSeenId(int64_t id) { SceneBattleArena::saveSeenDefenceId(id); }
    // An empty query counts every request for the path, whatever its query.
    size_t requestsFor(const std::string& path, const std::string& query = "") const {
        size_t n = 0;
        for (const devserver::Request& r : server->requests())
            if (r.path == path && (query.empty() || r.query == query)) ++n;
        return n;
    }
    // Gives null when the window, its menu or the button is missing, so it also serves to check
    // that a button is absent. Tag 0 is OK and 1 is Cancel in the entry dialog; the recovery
    // dialog numbers its item rows from 5.
    kite::MenuItem* dialogButton(SceneBattleArena* hub, int tag) {
        kite::Node* window = hub->getChildByTag(SceneBattleArena::kTagEntryDialog);
        auto* menu = window ? window->getChildByTag(SceneBattleArena::kTagDialogMenu) : nullptr;
        return menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
};

TEST_F(ArenaHubTest, TheHubLoadsCardsThenItsStatusThenItsFilesAndSettlesWithTheReplysValues) {
    SceneBattleArena* hub = enter();
    ASSERT_NE(hub, nullptr);
    // One frame after entry the status cannot have been handled yet, so the hub must still be
    // waiting.
    EXPECT_EQ(hub->getState(), SceneBattleArena::kStateWaitReply);
    ASSERT_TRUE(stepUntil([&] { return hub->getState() == SceneBattleArena::kStateDownload; }));
    EXPECT_TRUE(hub->isCardLoaded());
    EXPECT_NE(hub->getDownloadLayer(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return hub->getState() == SceneBattleArena::kStateHub; }));
    EXPECT_EQ(hub->getDownloadLayer(), nullptr);

    // The owned cards first, then the status; the music and the entry button downloaded.
    std::vector<std::string> order;
    for (const devserver::Request& r : server->requests())
        if (r.path == "/user_cards" || r.path == "/battle_arena") order.push_back(r.path);
    // The whole list is compared, so a repeated request fails here just as a wrong order does.
    EXPECT_EQ(order, (std::vector<std::string>{"/user_cards", "/battle_arena"}));
    EXPECT_EQ(requestsFor("/resources/snd/BGM_BattleAreana.m4a"), 1u);
    EXPECT_EQ(requestsFor("/resources/battle_arena/btl_entry_event.png"), 1u);
    // The picture's name comes from the status reply, which is why its download can start only
    // after that reply.
    EXPECT_EQ(hub->entryButtonImage(), "btl_entry_event.png");

    const SceneBattleArena::HTTP_INFO_TOP& info = hub->getInfo();
    EXPECT_EQ(info.current_rank_id, 3);
    EXPECT_EQ(info.current_rank_name, "白銀");
    EXPECT_EQ(info.next_rank_id, 4);
    EXPECT_EQ(info.ranks.size(), 7u);
    EXPECT_EQ(info.require_ap, 10);
    EXPECT_TRUE(hub->isStayRewardEnabled());
    EXPECT_EQ(hub->getRankUpRewards().size(), 2u);
    // No script without the pending demo; the header and footer are up.
    EXPECT_EQ(requestsFor("/tutorials/read_demo"), 0u);
    EXPECT_NE(hub->getHeader(), nullptr);
    EXPECT_TRUE(hub->isTouchEnabled());
}

TEST_F(ArenaHubTest, AFirstVisitPlaysTheArenaScriptBeforeTheHubAndReportsTheDemoRead) {
    // Marks the arena's demo as pending. The flag is set on the local profile, before the hub
    // looks at it.
    gameData::getInstance()->userProfile.tutorialDemo[0] = true;
    SceneBattleArena* hub = enter();
    ASSERT_TRUE(stepUntil([&] { return hub->getState() == SceneBattleArena::kStateTutorial; }));
    // The flag is cleared as soon as the script starts, not when it ends, so a second entry does
    // not play it again.
    EXPECT_FALSE(gameData::getInstance()->userProfile.tutorialDemo[0]);
    ScriptLayer* script = hub->getScriptLayer();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getParent(), hub);
    EXPECT_EQ(requestsFor("/resources/script/tutorial_01.sc"), 1u);
    // Only the script takes touches meanwhile.
    EXPECT_FALSE(hub->getHeader()->getBackMenu()->isTouchEnabled());

    // Read through: a tap finishes a message, the next continues.
    ASSERT_TRUE(stepUntil([&] {
        // The condition also does the work: each time it is asked it taps the middle of the
        // screen, until the script layer is gone or the state has moved on. The layer is checked
        // as well because it can go before the state changes.
        if (hub->getState() != SceneBattleArena::kStateTutorial || !hub->getScriptLayer()) return true;
        tap({160, 240});
        return false;
    }));
    EXPECT_EQ(hub->getScriptLayer(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return hub->getState() == SceneBattleArena::kStateHub; }));
    // The read call carries the demo's number, 0, the same as its place in the profile's list.
    EXPECT_EQ(requestsFor("/tutorials/read_demo", "tutorial_demo_id=0"), 1u);
    {
        std::lock_guard<std::mutex> hold(world->lock());
        EXPECT_EQ(world->arenaState->readDemos, std::vector<int>{0});
    }

    // The next visit goes straight to the hub.
    SceneBattleArena* again = enterHub();
    ASSERT_NE(again, nullptr);
    // The count is still the one from the first visit, so the second sent no read call.
    EXPECT_EQ(requestsFor("/tutorials/read_demo"), 1u);
}

TEST_F(ArenaHubTest, TheComboTimerCountsDownOnTheClock) {
    // The test clock counts microseconds, while the combo's end is given in seconds.
    const int64_t now = clockMicros / 1000000;
    {
        std::lock_guard<std::mutex> hold(world->lock());
        world->arenaState->comboEnd = now + 125;
    }
    SceneBattleArena* hub = enterHub();
    ASSERT_NE(hub->getComboTimerLabel(), nullptr);
    // 125 seconds are 2 * 60 + 5, shown as "02:05". Moving the clock on by 65 leaves 60, "01:00".
    EXPECT_EQ(std::string(hub->getComboTimerLabel()->getString()), "02:05");
    advanceClock(65);
    step();
    EXPECT_EQ(std::string(hub->getComboTimerLabel()->getString()), "01:00");
    // One second past the end: 60 - 61 is -1, and the label must stop at "00:00" instead of
    // showing a negative time.
    advanceClock(61);
    step();
    EXPECT_EQ(std::string(hub->getComboTimerLabel()->getString()), "00:00");
}

TEST_F(ArenaHubTest, EnoughApOpensTheEntryDialogWhoseOkStartsTheArenaBattle) {
    setAp(10);  // the cost exactly
    SceneBattleArena* hub = enterHub();
    // Set to the opposite of what OK must leave, so the check below proves that the press cleared
    // it.
    gameData::getInstance()->battleFromQuest = true;
    ASSERT_EQ(gameData::getInstance()->userProfile.ap, 10);
    hub->selectChallenge();
    kite::Node* dialog = hub->getChildByTag(SceneBattleArena::kTagEntryDialog);
    ASSERT_NE(dialog, nullptr);
    // The height tells the kinds of entry dialog apart: 124 when AP is spent, 95 for a free rank
    // and 147 for a free attack.
    EXPECT_EQ(dialog->getContentSize().height, 124);
    EXPECT_NE(hub->getChildByTag(SceneBattleArena::kTagDark), nullptr);
    // The cast asks for the recovery view itself and not for just anything under this tag.
    EXPECT_EQ(dynamic_cast<ItemUseView*>(hub->getChildByTag(SceneBattleArena::kTagItemUse)), nullptr);
    // Cancel: the dialog goes, nothing starts.
    ASSERT_NE(dialogButton(hub, 1), nullptr);
    dialogButton(hub, 1)->activate();
    // The dialog leaves over several frames; thirty are enough for it and the dark layer to be
    // gone.
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(hub->getChildByTag(SceneBattleArena::kTagEntryDialog), nullptr);
    EXPECT_EQ(hub->getChildByTag(SceneBattleArena::kTagDark), nullptr);
    EXPECT_TRUE(on(SceneId::BattleArena));
    EXPECT_TRUE(hub->getHeader()->getBackMenu()->isTouchEnabled());  // the lock given back

    // OK: the arena battle (not a quest battle) through the navigation unit.
    hub->selectChallenge();
    ASSERT_NE(dialogButton(hub, 0), nullptr);
    dialogButton(hub, 0)->activate();
    // This and the next check run before the step, while the hub still exists: the press itself
    // clears both flags, and the battle scene takes over one frame later.
    EXPECT_FALSE(gameData::getInstance()->battleFromQuest);
    EXPECT_FALSE(hub->isCardLoaded());
    step();
    EXPECT_TRUE(on(SceneId::Battle));
}

TEST_F(ArenaHubTest, TheChallengeFollowsApFreeRankAndFreeAttacks) {
    // The rows show the order of the choices. With 9 AP against a cost of 10 the recovery view
    // opens. A free rank wins over two free attacks left, so the height is 95 and not 147. Without
    // a free rank, one free attack is enough for the third dialog.
    struct Case {
        const char* what;
        int ap;
        bool freeRank;
        int freeCount;
        int dialogHeight;  // 0: the recovery-item dialog
    } cases[] = {
        {"one AP short", 9, false, 0, 0},
        {"free rank, whatever the free count", 10, true, 2, 95},
        {"a free attack left", 10, false, 1, 147},
    };
    for (const Case& c : cases) {
        setAp(c.ap);
        setArena("free_rank", picojson::value(c.freeRank));
        setArena("free_attack_count", number(c.freeCount));
        // Every row enters a new hub, because AP and the free values are taken over on the way in.
        SceneBattleArena* hub = enterHub();
        ASSERT_NE(hub, nullptr) << c.what;
        hub->selectChallenge();
        if (c.dialogHeight == 0) {
            auto* view = dynamic_cast<ItemUseView*>(hub->getChildByTag(SceneBattleArena::kTagItemUse));
            ASSERT_NE(view, nullptr) << c.what;
            // The view is told the full cost, 10, and not the single point that is missing.
            EXPECT_EQ(view->needAp, 10) << c.what;
            EXPECT_EQ(view->getKind(), ItemUseView::ITEM_USE_TYPE_AP);
            EXPECT_EQ(dynamic_cast<ItemUseView*>(hub->getChildByTag(SceneBattleArena::kTagEntryDialog)), nullptr);
            // Closed without a use: the view goes, the hub stays.
            hub->callUseItemWindowEnd();
            EXPECT_EQ(hub->getChildByTag(SceneBattleArena::kTagItemUse), nullptr);  // fade layer 4 went with the first press
        } else {
            kite::Node* dialog = hub->getChildByTag(SceneBattleArena::kTagEntryDialog);
            ASSERT_NE(dialog, nullptr) << c.what;
            EXPECT_EQ(dialog->getContentSize().height, c.dialogHeight) << c.what;
        }
    }
}

TEST_F(ArenaHubTest, NewerDefencesAreCountedAndTheSeenIdIsKeptInTheSaveDatabase) {
    // In the first row, 303 and 302 at the end are above the saved 301, so two are new, and
    // arriving does not move the saved id. A saved id above every row drops to the highest row,
    // 12. With no rows there is nothing to compare with, so it stays. The large ids lie above
    // 2^32: cut to 32 bits, 4294967301 would come back as 5.
    struct Case {
        const char* what;
        std::initializer_list<int64_t> ids;
        int64_t saved;        // -1: nothing saved yet
        int64_t count;        // new-defence count on arrival
        int64_t savedAfter;   // the save value once the reply is read
    } cases[] = {
        {"two newer", {4294967303LL, 4294967302LL, 4294967301LL}, 4294967301LL, 2, 4294967301LL},
        {"saved id ahead of every row: lowered", {12, 11}, 4294967400LL, 0, 12},
        {"an empty history keeps the saved id", {}, 4294967400LL, 0, 4294967400LL},
        {"nothing saved: every row is new", {8, 7}, -1, 2, 0},
    };
    for (const Case& c : cases) {
        // Overwrites the value of the row before with an empty object, which reads back as 0;
        // otherwise "nothing saved" would start from an old id.
        AppDatabase::DB_SaveJson(picojson::object(), "save_battle_arena", "last_history_id");
        if (c.saved >= 0) saveSeenId(c.saved);
        setDefences(c.ids);
        SceneBattleArena* hub = enterHub();
        ASSERT_NE(hub, nullptr) << c.what;
        EXPECT_EQ(hub->getNewDefenceCount(), c.count) << c.what;
        EXPECT_EQ(savedSeenId(), c.savedAfter) << c.what;
    }
    // Opening the defence tab marks them seen: the highest id saved, the count 0.
    setDefences({4294967305LL, 4294967304LL});
    // Both rows are above this id, so the count is 2 on arrival and there is something for the tab
    // to mark as seen.
    saveSeenId(4294967303LL);
    SceneBattleArena* hub = enterHub();
    EXPECT_EQ(hub->getNewDefenceCount(), 2);
    hub->changeHistoryContentsDeffence();
    EXPECT_EQ(hub->getNewDefenceCount(), 0);
    // The hub's own copy and the database must move together; the next arrival counts from the
    // saved one.
    EXPECT_EQ(hub->getSeenDefenceId(), 4294967305LL);
    EXPECT_EQ(savedSeenId(), 4294967305LL);
}

TEST_F(ArenaHubTest, AFailedStatusReplyStillShowsTheHubWithZerosAndKeepsTheSeenId) {
    // An id this high would be lowered by a reply with rows below it, so its survival shows that a
    // failed reply is not used for the bookkeeping.
    saveSeenId(4294967400LL);
    SceneBattleArena* hub = enter();
    // The status is asked for after the owned cards, so this waits until the scene has come that
    // far.
    ASSERT_TRUE(stepUntil([&] { return hub->isCardLoaded(); }));
    // The status request's own answer is dropped; the scene gets the
    // failure text the client hands over once its retries are used up.
    HttpConnection::cancel(hub);
    // This text is not JSON, so the fields keep their defaults: zeros, but 1 for the highest rank.
    hub->applyStartReply("{ error: code=500}");
    ASSERT_TRUE(stepUntil([&] { return hub->getState() == SceneBattleArena::kStateHub; }));
    EXPECT_EQ(hub->getInfo().current_rank_id, 0);
    EXPECT_EQ(hub->getInfo().max_rank, 1);
    EXPECT_EQ(hub->entryButtonImage(), "");
    EXPECT_EQ(savedSeenId(), 4294967400LL);
    // The music does not depend on the reply and is still fetched; with no button name there is no
    // picture to ask for.
    EXPECT_EQ(requestsFor("/resources/snd/BGM_BattleAreana.m4a"), 1u);
}

TEST_F(ArenaHubTest, AnUnsafeEntryButtonNameIsNeitherDownloadedNorUsed) {
    setArena("entry_button", picojson::value(std::string("../../save.sqlite3")));
    SceneBattleArena* hub = enterHub();
    // The reply's text is kept as it came. The name is refused where it is turned into a picture,
    // and the empty result is the same as with no name at all.
    EXPECT_EQ(hub->getInfo().entry_button, "../../save.sqlite3");
    EXPECT_EQ(hub->entryButtonImage(), "");
    for (const devserver::Request& r : server->requests())
        EXPECT_EQ(r.path.find("/resources/battle_arena/"), std::string::npos) << r.path;
}

TEST_F(ArenaHubTest, ACancelledDownloadGoesBackToMyPage) {
    // The music arrives but cannot be stored: the queue asks, the player cancels.
    const std::string blocker = cache + "/BGM_BattleAreana.m4a.tmp";
    ::mkdir(blocker.c_str(), 0755);
    // A folder sits where the temporary file should go, so that file cannot be opened for writing.
    // The file inside keeps the folder from being removed as an empty one.
    testing_support::writeFile(blocker + "/x", "x");
    SceneBattleArena* hub = enter();
    // The download layer exists before its dialog does, so both are asked for, the layer first.
    ASSERT_TRUE(stepUntil([&] {
        return hub->getDownloadLayer() && hub->getDownloadLayer()->getChildByTag(ResourcesDownloadLayer::kTagDialog);
    }));
    hub->getDownloadLayer()->clickCancel(nullptr);
    ASSERT_TRUE(stepUntil([&] { return on(SceneId::Mypage); }));
}

TEST_F(ArenaHubTest, HelpExchangeAndDeckStartOneTransitionEach) {
    // Each row holds a pointer to the button's method, so the inner loop can press all the buttons
    // on one hub through the same table.
    struct Case {
        const char* what;
        void (SceneBattleArena::*press)(kite::Ref*);
        SceneId next;
    } cases[] = {
        {"help", &SceneBattleArena::selectHelp, SceneId::WebView},
        {"point exchange", &SceneBattleArena::selectVchip, SceneId::Exchange},
        {"deck", &SceneBattleArena::toDeck, SceneId::DeckOrganize},
    };
    for (const Case& c : cases) {
        SceneBattleArena* hub = enterHub();
        ASSERT_NE(hub, nullptr) << c.what;
        (hub->*c.press)(nullptr);
        // The first press sets the busy flag at once, and that is what makes the later presses do
        // nothing. If one of them got through, the step below could end on another screen than
        // c.next.
        EXPECT_TRUE(hub->isBusy());
        // Torn down at once (a web page too): inactive, hidden.
        EXPECT_FALSE(hub->isActive()) << c.what;
        EXPECT_FALSE(hub->isVisible()) << c.what;
        // The other two and a second press do nothing now.
        for (const Case& other : cases) (hub->*other.press)(nullptr);
        step();  // the hub is gone from here on
        EXPECT_TRUE(on(c.next)) << c.what;
    }
    // The address was left by the help row, the first in the table. A result of 0 means it starts
    // with this text, so anything may follow it.
    EXPECT_EQ(gameData::getInstance()->webViewUrl.find(server->baseUrl() + "battle_arena/help"), 0u);
}

TEST_F(ArenaHubTest, TheUnreachedRecoveryDialogUsesAnItemWithoutBlocking) {
    SceneBattleArena* hub = enterHub();
    hub->createRecoveryDialog();
    ASSERT_NE(hub->getChildByTag(SceneBattleArena::kTagEntryDialog), nullptr);
    // The rows take tags 5 and 6 for the two items, which is why 7 must be absent below.
    kite::MenuItem* first = dialogButton(hub, 5);  // item row 0: "AP回復藥", 1 in stock
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dialogButton(hub, 7), nullptr);      // two items only
    first->activate();
    // Sent asynchronously: the press came back before the reply.
    EXPECT_NE(gameData::getInstance()->userProfile.ap, 40);
    // The new AP arrives with the reply, so it takes some steps. The single request counted next
    // shows that one press uses one item.
    ASSERT_TRUE(stepUntil([&] { return gameData::getInstance()->userProfile.ap == 40; }));
    EXPECT_EQ(requestsFor("/items/2/use_recover_item.json"), 1u);
    // After the use the dialog under the same tag offers an OK button with tag 10. Pressing it
    // closes the dialog and gives the header's touches back.
    kite::MenuItem* ok = dialogButton(hub, 10);
    ASSERT_NE(ok, nullptr);
    ok->activate();
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(hub->getChildByTag(SceneBattleArena::kTagEntryDialog), nullptr);
    EXPECT_TRUE(hub->getHeader()->getBackMenu()->isTouchEnabled());
}

TEST_F(ArenaHubTest, TheDeckPanelClosesOnTheFrameItIsHidden) {
    SceneBattleArena* hub = enterHub();
    hub->toMyDeck();
    kite::Node* panel = hub->getChildByTag(SceneBattleArena::kTagDeckPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(hub->isDeckPanelOpen());
    // The picture is optional. It needs real glyphs, and the extra step draws the frame again with
    // them before the draw list is rendered.
    if (const char* dir = std::getenv("MIVET_ARENA_PICTURES")) {
        kite::FontMetrics::getInstance()->useFreeType();
        step();
        kite::Rasterizer raster;
        kite::Surface shot;
        raster.render(kite::Director::getInstance()->getDrawList(), kite::Rasterizer::View(), &shot);
        EXPECT_TRUE(kite::writePng(std::string(dir) + "/deck_panel.png", shot));
    }
    panel->setVisible(false);  // its close button only hides it
    // The hub looks at the panel on its frame and, finding it hidden, removes it together with the
    // dark layer. Hiding alone leaves both in the tree until then.
    step();
    EXPECT_EQ(hub->getChildByTag(SceneBattleArena::kTagDeckPanel), nullptr);
    EXPECT_EQ(hub->getChildByTag(SceneBattleArena::kTagDark), nullptr);
    EXPECT_FALSE(hub->isDeckPanelOpen());
}

// The entry dialog of each kind and the recovery dialog, where they come to
// rest; with MIVET_ARENA_PICTURES set to a folder each is written there.
TEST_F(ArenaHubTest, TheDialogsComeToRestInTheMiddleOfTheScreen) {
    kite::FontMetrics::getInstance()->useFreeType();
    struct Case {
        const char* name;
        bool freeRank;
        int freeCount;
        bool recovery;
    } cases[] = {
        {"entry_ap", false, 0, false},
        {"entry_free_rank", true, 0, false},
        {"entry_free_attack", false, 2, false},
        {"recovery_items", false, 0, true},
    };
    // 30 AP cover the cost of 10, so the rows without recovery get an entry dialog and not the
    // recovery view.
    setAp(30);
    for (const Case& c : cases) {
        setArena("free_rank", picojson::value(c.freeRank));
        setArena("free_attack_count", number(c.freeCount));
        SceneBattleArena* hub = enterHub();
        ASSERT_NE(hub, nullptr) << c.name;
        if (c.recovery)
            hub->createRecoveryDialog();
        else
            hub->selectChallenge();
        // The position is read after thirty frames, once the opening movement is over; earlier it
        // could be anywhere on the way.
        for (int i = 0; i < 30; ++i) step();
        kite::Node* dialog = hub->getChildByTag(SceneBattleArena::kTagEntryDialog);
        ASSERT_NE(dialog, nullptr) << c.name;
        kite::Rect box = dialog->boundingBox();
        // The screen is 320 by 480 points, so its middle is (160, 240). The centre of the box is
        // compared, which makes the check independent of the dialog's height and anchor; one point
        // of rounding is allowed.
        EXPECT_NEAR(box.origin.x + box.size.width / 2, 160, 1) << c.name;
        EXPECT_NEAR(box.origin.y + box.size.height / 2, 240, 1) << c.name;
        // The pictures are for looking at; without the variable the position checks above are the
        // whole test.
        if (const char* dir = std::getenv("MIVET_ARENA_PICTURES")) {
            kite::Rasterizer raster;
            kite::Surface shot;
            raster.render(kite::Director::getInstance()->getDrawList(), kite::Rasterizer::View(), &shot);
            EXPECT_TRUE(kite::writePng(std::string(dir) + "/" + c.name + ".png", shot));
        }
    }
}

}  // namespace
