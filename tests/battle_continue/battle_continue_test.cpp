// A lost quest battle against the local game server, from its continue
// screen: continued with an item (the blocking continue call on the game
// server only, then the item's use, the battle back at the line choice with
// full lines and phase 1), the shop offer without an item and its way back,
// the way to the shop page, the give-up's confirmation, advice and hint,
// and the drop list.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "Battle/r4BattleCal.h"
#include "ContinueKit.h"
#include "Common/AppDatabase.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/SpriteButton.h"
#include "devserver/routes/Continue.h"
#include "Widgets/r4Counter.h"
#include "engine/kite.h"
#include "support/HttpConnectionTestPeer.h"

using namespace battlescene;
using namespace battlecontinue;

namespace {

// Each test starts on a fresh device with a stock of two continue items; tests that loop over rows
// rebuild that device themselves.
class BattleContinue : public ContinueTest {
protected:
    // The continue calls the server received (any battle).
    size_t continueCalls() const {
        // Matches POST paths such as "/battles/1/continue": nine characters of prefix, the
        // battle's id, nine of suffix. The length test comes before the subtraction, which would
        // wrap round on a shorter path.
        size_t n = 0;
        for (const devserver::Request& r : device->server().requests())
            if (r.method == "POST" && r.path.compare(0, 9, "/battles/") == 0 && r.path.size() > 9 &&
                r.path.compare(r.path.size() - 9, 9, "/continue") == 0)
                ++n;
        return n;
    }
    // Compares whole label texts, so "03" is not found inside a longer text.
    static bool holds(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(BattleContinue, TheScreenShowsTheStockAndWhatGivingUpWouldLose) {
    SceneBattle* b = loseQuestBattle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Get_ContinueItemId(), 7);
    EXPECT_EQ(b->Get_ContinueItemCount(), 2);
    kite::Node* layer = b->Get_ContinueLayer();
    EXPECT_EQ(layer->getPosition(), kite::Vec2(0, 30));
    const std::vector<std::string> texts = labelTexts(layer);
    EXPECT_TRUE(holds(texts, "持有數：2個"));
    EXPECT_EQ(b->Get_ContinueLabel()->getString(), r4MessageManager::Get_Message(1089));
    // Normal cards (two cards and an egg below rarity 3), rare cards, items, badges.
    for (const char* counter : {"03", "01", "02"}) EXPECT_TRUE(holds(texts, counter)) << counter;
    // The normal cards and the badges both come to three. Finding "03" once would not show that
    // both counters are right, so the labels are counted.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "03"), 2);
    EXPECT_FLOAT_EQ(layer->getChildByTag(9)->getScaleY(), 0.71f);
    for (int tag : {0, 1, 2}) EXPECT_NE(dynamic_cast<SpriteButton*>(layer->getChildByTag(tag)), nullptr) << tag;
    // Showing the screen must not choose anything for the player: no action is pending and the
    // battle scene still runs.
    EXPECT_EQ(b->Get_PendingResultAction(), nullptr);
    EXPECT_EQ(runningSceneName(), "SceneBattle");
}

// The continue URL comes from the start reply (or a resume file): it is
// called only on the game server's origin; the item is used either way.
TEST_F(BattleContinue, AContinueWithAnItemResumesAtTheLineChoiceWithFullLinesAndPhaseOne) {
    struct Row {
        const char* name;
        bool otherOrigin;
        size_t continueCalls;
    } rows[] = {{"continue_url on the game server", false, 1}, {"continue_url elsewhere", true, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The test framework runs this pair once per test, so each row calls it again to get a new
        // server log, stock and battle.
        TearDown();
        SetUp();
        SceneBattle* b = loseQuestBattle();
        ASSERT_NE(b, nullptr);
        if (r.otherOrigin) {
            // The game server is now "localhost": the start reply's
            // address names another origin.
            std::string host = device->server().baseUrl();
            host.replace(host.find("127.0.0.1"), 9, "localhost");
            gameData::Set_HostUrl(host);
        }
        // The lines must be empty and the capture present here, or the later checks for full lines
        // and a dropped capture would prove nothing.
        for (float hp : b->Get_Player().lineHp) ASSERT_EQ(hp, 0.0f);
        ASSERT_NE(SceneBattle::Get_LoseCapture(), nullptr);
        const float enemyHp = b->Get_Enemy().hp;
        // Counted before the tap, so the later comparison shows that continuing posts no finish of
        // its own.
        const size_t finishes = device->requests("/battles/1/finish").size();

        tapChild(b->Get_ContinueLayer(), 1);
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        EXPECT_EQ(continueCalls(), r.continueCalls);
        const std::vector<devserver::Request> uses = device->requests("/items/7/use_recover_item");
        // Stops the test before uses[0] is read from an empty list.
        ASSERT_EQ(uses.size(), 1u);
        EXPECT_EQ(uses[0].method, "POST");
        EXPECT_EQ(uses[0].body, "");
        EXPECT_EQ(uses[0].replyStatus, 200);
        if (r.continueCalls) {
            ASSERT_EQ(device->requests("/battles/1/continue").size(), 1u);
            EXPECT_EQ(device->requests("/battles/1/continue")[0].replyStatus, 200);
            // Both requests are known to exist by now, so neither index is -1 and the comparison
            // really shows the order: the continue call first, then the item's use.
            EXPECT_LT(indexOf("/battles/1/continue"), indexOf("/items/7/use_recover_item"));
        } else {
            // A count of zero could also mean that the step was never reached; the log line shows
            // that the call was considered and left out.
            EXPECT_NE(testing_support::readFile(device->documents("DebugLog.txt"))
                          .find("continue_url is not on the game server: not called"),
                      std::string::npos);
        }
        EXPECT_EQ(stock(), 1);
        EXPECT_EQ(device->requests("/battles/1/finish").size(), finishes);

        PLAYER_INFO& player = b->Get_Player();
        for (int line = 0; line < 3; ++line) {
            EXPECT_GT(player.lineHp[line], 0.0f) << line;
            // The maximum comes from the battle's own calculator, so the check holds whatever
            // cards the fixture deals.
            EXPECT_EQ(player.lineHp[line], static_cast<float>(b->Get_Cal()->Get_MaxHP(line))) << line;
            EXPECT_FALSE(player.lineUsed[line]) << line;
        }
        // The phase is counted from zero while the counter shows it from one, so phase 0 goes with
        // a target of 1.
        EXPECT_EQ(b->Get_Phase(), 0);
        EXPECT_EQ(b->Get_PhaseCounter()->targetValue, 1);
        EXPECT_FALSE(b->_Is_Lose());
        EXPECT_FALSE(b->Get_ContinueLayer()->isVisible());
        EXPECT_EQ(SceneBattle::Get_LoseCapture(), nullptr);
        EXPECT_EQ(b->Get_PendingResultAction(), nullptr);
        EXPECT_EQ(b->Get_Enemy().hp, enemyHp);
        EXPECT_EQ(runningSceneName(), "SceneBattle");
        // The second loss is played on the game server's row alone, because the call count of 2
        // below needs a real continue call each time.
        if (r.otherOrigin) continue;

        // Lost again: the finish is posted again and the screen comes back
        // with the stock the server now holds.
        for (float& hp : b->Get_Player().lineHp) hp = 0;
        b->Next_Mode(MODE_RESULT);
        ASSERT_TRUE(continueScreenAtRest(b));
        EXPECT_EQ(device->requests("/battles/1/finish").size(), finishes + 1);
        EXPECT_TRUE(holds(labelTexts(b->Get_ContinueLayer()), "持有數：1個"));
        tapChild(b->Get_ContinueLayer(), 1);
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        // Calls are counted since SetUp, one for each of the two losses, while the stock has gone
        // from 2 to 1 to 0.
        EXPECT_EQ(continueCalls(), 2u);
        EXPECT_EQ(stock(), 0);
    }
}

// A battle killed on its continue screen comes back to it from
// "restore2.rd"; the continue URL read from the file is still held to the
// game server's origin.
TEST_F(BattleContinue, AResumedLossShowsTheScreenAgainAndCallsNoContinueUrlTheFileMovedElsewhere) {
    SceneBattle* b = loseQuestBattle();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(gameData::getInstance()->Get_RestoreState(), 16);
    const std::string file = device->documents("restore2.rd");
    std::string text = testing_support::readFile(file);
    // The file is edited as text: the value runs from the end of this key to the next quote. The
    // key is spelled without spaces, as the file is written, and the assertions stop the test if
    // that changes.
    const std::string key = "\"continueUrl\":\"";
    const size_t from = text.find(key);
    ASSERT_NE(from, std::string::npos) << text.substr(0, 200);
    const size_t to = text.find('"', from + key.size());
    ASSERT_NE(to, std::string::npos);
    const std::string elsewhere = "http://elsewhere.example/battles/1/continue";
    // Replaces what stands between the quotes and nothing else, so the rest of the saved battle
    // stays as the game wrote it.
    text.replace(from + key.size(), to - from - key.size(), elsewhere);
    testing_support::writeFile(file, text);

    // A new process: the game state is gone, the files stay.
    device.reset();
    // The old device is destroyed on the line before, since this call alone would build the new
    // one while the old still lived. The same directory gives the new device the saved files.
    device.reset(new Device(dir.path()));
    device->launch();
    SceneBattle* again = device->enterBattle();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(continueScreenAtRest(again));
    EXPECT_EQ(again->Get_ContinueUrl(), elsewhere);
    // The request log began anew with this device, so zero means that the resumed battle did not
    // post its loss a second time.
    EXPECT_EQ(device->requests("/battles/1/finish").size(), 0u);
    EXPECT_EQ(again->Get_ContinueItemCount(), 2);
    tapChild(again->Get_ContinueLayer(), 1);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    EXPECT_EQ(continueCalls(), 0u);
    EXPECT_EQ(device->requests("/items/7/use_recover_item").size(), 1u);
    EXPECT_NE(testing_support::readFile(device->documents("DebugLog.txt"))
                  .find("continue_url is not on the game server: not called"),
              std::string::npos);
}

// Neither reply is read: whatever the server answers, the battle goes on;
// a use that fails is the client's to ask again.
TEST_F(BattleContinue, TheContinueGoesOnWhateverTheServerAnswers) {
    // The dialog field says whether the client stops to ask, and uses is how many times the item's
    // use is sent. The failing continue URL expects no dialog: the battle must reach the line
    // choice without a retry.
    struct Row {
        const char* name;
        const char* path;
        int status;
        const char* body;
        bool dialog;
        size_t uses;
    } rows[] = {
        {"the use answered with no JSON", "/items/7/use_recover_item", 200, "no json", false, 1},
        {"the continue URL failing", "/battles/1/continue", 500, "{}", false, 1},
        {"the use failing once, then sent again", "/items/7/use_recover_item", 500, "{}", true, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        SceneBattle* b = loseQuestBattle();
        ASSERT_NE(b, nullptr);
        devserver::Fault f;
        f.status = r.status;
        f.body = r.body;
        // One bad answer, after which the server replies normally. In the last row the first use
        // gets the 500 and the retry succeeds, hence two uses.
        f.times = 1;
        device->server().fault(r.path, f);
        tapChild(b->Get_ContinueLayer(), 1);
        if (r.dialog) {
            ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
            // While the dialog is open the battle must stay in its waiting mode and not go on as
            // if the item had been used.
            EXPECT_EQ(b->Get_Mode(), MODE_CONTINUE_WAIT);
            HttpConnectionTestPeer::clickRetry(nullptr);
        }
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        EXPECT_EQ(device->requests("/items/7/use_recover_item").size(), r.uses);
        // Holds for the retried row too: sending the use again must not repeat the continue call
        // before it.
        EXPECT_EQ(device->requests("/battles/1/continue").size(), 1u);
        for (int line = 0; line < 3; ++line)
            EXPECT_EQ(b->Get_Player().lineHp[line], static_cast<float>(b->Get_Cal()->Get_MaxHP(line))) << line;
    }
}

TEST_F(BattleContinue, WithoutAnItemTheShopOfferIsShownAndItsSecondButtonLeadsBack) {
    setStock(0);
    SceneBattle* b = loseQuestBattle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Get_ContinueItemCount(), 0);
    kite::Node* screen = b->Get_ContinueLayer();
    tapChild(screen, 1);
    // The window is tested first because the scene may be at rest before the offer is added;
    // settled alone could then end the wait too early.
    ASSERT_TRUE(stepUntil([&] { return b->Get_SideWindow() && settled(b); }));
    EXPECT_FALSE(screen->isVisible());
    kite::Node* offer = b->Get_SideWindow();
    const std::vector<std::string> texts = labelTexts(offer);
    for (int id : {1005, 1006, 1004, 1008}) EXPECT_TRUE(holds(texts, r4MessageManager::Get_Message(id))) << id;
    EXPECT_EQ(b->Get_PendingResultAction(), nullptr);
    EXPECT_EQ(device->requests("/items/7/use_recover_item").size(), 0u);

    // The buttons come in tree order: the first leads to the shop page and the second back to the
    // continue screen.
    const std::vector<kite::Node*> buttons = menuItems(offer);
    ASSERT_EQ(buttons.size(), 2u);
    tapNode(buttons[1]);
    // The earlier screen is passed in so that its layer, merely shown again, would not satisfy the
    // wait: a new one has to be made.
    ASSERT_TRUE(continueScreenAtRest(b, screen));
    EXPECT_EQ(b->Get_SideWindow(), nullptr);
    EXPECT_TRUE(holds(labelTexts(b->Get_ContinueLayer()), "持有數：0個"));
    EXPECT_EQ(b->Get_Mode(), MODE_RESULT);
    EXPECT_EQ(runningSceneName(), "SceneBattle");
}

// The page cannot open without a continue item id, nor at an address its
// 256 bytes would cut: the offer stays, the battle with it.
TEST_F(BattleContinue, TheShopButtonOpensNothingWithoutAnItemIdOrForAnAddressTooLong) {
    for (bool noItem : {true, false}) {
        SCOPED_TRACE(noItem ? "no continue item at all" : "an address too long");
        TearDown();
        SetUp();
        if (noItem) {
            // setStock needs a first item, so the list is emptied by hand here. The lock ends with
            // this block, before the battle's requests need the same state.
            std::lock_guard<std::mutex> hold(device->world().lock());
            device->world().continueState->items.clear();
        } else {
            setStock(0);
        }
        SceneBattle* b = loseQuestBattle();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Get_ContinueItemId(), noItem ? 0 : 7);
        tapChild(b->Get_ContinueLayer(), 1);
        ASSERT_TRUE(stepUntil([&] { return b->Get_SideWindow() && settled(b); }));
        // The 240 letters and the 44 characters of "shops?battle_continue=1&_masquerade_session="
        // make 284 even without the server's address, well over 256. The address changes once the
        // offer is up, so the requests before it still reach the server.
        if (!noItem) gameData::Set_HostUrl(device->server().baseUrl() + std::string(240, 'a') + "/");
        tapNode(menuItems(b->Get_SideWindow()).at(0));
        // Nothing is expected to happen, so there is no event to wait for; a few frames give a
        // wrong scene change time to show itself.
        for (int i = 0; i < 10; ++i) step();
        EXPECT_EQ(b->Get_PendingResultAction(), nullptr);
        EXPECT_EQ(b->Get_Mode(), MODE_RESULT);
        EXPECT_NE(b->Get_SideWindow(), nullptr);
        EXPECT_FALSE(gameData::getInstance()->battleFromShop);
        EXPECT_EQ(runningSceneName(), "SceneBattle");
        if (!noItem) {
            EXPECT_NE(testing_support::readFile(device->documents("DebugLog.txt")).find("shop page address too long"),
                      std::string::npos);
        }
    }
}

TEST_F(BattleContinue, TheShopButtonOpensTheShopPageAndANewBattleShowsTheScreenAgainWithTheNewStock) {
    setStock(0);
    SceneBattle* b = loseQuestBattle();
    ASSERT_NE(b, nullptr);
    // Kept to compare with the stored battle and later with the new scene's player, so that cards
    // lost on the way through the shop would be noticed.
    const size_t playerCards = b->Get_Player().cards.size();
    tapChild(b->Get_ContinueLayer(), 1);
    ASSERT_TRUE(stepUntil([&] { return b->Get_SideWindow() && settled(b); }));
    // Checked while the scene still runs, so that the null found after leaving shows a real
    // clean-up.
    ASSERT_NE(b->Get_Timeline(TIMELINE_LINE_SELECT), nullptr);
    // Without this reference the scene could be destroyed on leaving, and the checks below would
    // read freed memory. The release after them balances it.
    b->retain();  // looked at once it is left
    tapNode(menuItems(b->Get_SideWindow()).at(0));
    ASSERT_TRUE(stepUntil([] { return !runningBattle(); }));

    gameData* gd = gameData::getInstance();
    // Left the template's way: its termScene ran (the timelines gone, the
    // layer hidden) before the page scene took over.
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->Get_Timeline(TIMELINE_LINE_SELECT), nullptr);
    b->release();
    EXPECT_TRUE(SceneRoutes::isScreen(SceneId::WebView, zephraBase::ZPSceneBaseLayer::current()));
    EXPECT_TRUE(gd->battleFromShop);
    EXPECT_EQ(gd->battleStore.player.cardInfoList.size(), playerCards);
    EXPECT_EQ(gd->battleStore.continueUrl, device->server().baseUrl() + "battles/1/continue");
    EXPECT_EQ(gd->webViewMenuType, UtilFunc::WEB_VIEW_MENU_TYPE_DISABLE_HEADER);
    const std::string page = device->server().baseUrl() + "shops?battle_continue=1&_masquerade_session=";
    // Compares the beginning alone; the session value that follows is not checked.
    ASSERT_EQ(gd->webViewUrl.compare(0, page.size(), page), 0) << gd->webViewUrl;

    // The page the web view opens offers the battle command back.
    int length = 0, status = 0;
    // The reply is a buffer with a separate length, and the caller owns it and has to free it. The
    // text is therefore copied by length before the release.
    char* html = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, gd->webViewUrl.c_str(), nullptr, &length,
                                           &status, false, false);
    ASSERT_NE(html, nullptr);
    const std::string text(html, static_cast<size_t>(length));
    std::free(html);
    EXPECT_EQ(status, 200);
    EXPECT_NE(text.find("webview://battles?continue=1"), std::string::npos) << text;
    EXPECT_EQ(device->requests("/battles/1/continue").size(), 0u);

    // Bought one; the page's battle command opens a new battle scene, which
    // shows the screen again from the stored battle, without a second finish.
    setStock(1);
    SceneBattle* again = device->enterBattle();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(continueScreenAtRest(again));
    EXPECT_FALSE(gd->battleFromShop);
    // Both counts cover the two battle scenes together: the new one may send neither a start nor a
    // finish, since it takes over the stored battle.
    EXPECT_EQ(device->requests("/battles/1/finish").size(), 1u);
    EXPECT_EQ(device->startCalls(), 1u);
    EXPECT_EQ(again->Get_ContinueItemCount(), 1);
    EXPECT_TRUE(holds(labelTexts(again->Get_ContinueLayer()), "持有數：1個"));
    EXPECT_EQ(again->Get_Player().cards.size(), playerCards);

    // And it continues from there with the stored continue URL.
    tapChild(again->Get_ContinueLayer(), 1);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    EXPECT_EQ(device->requests("/battles/1/continue").size(), 1u);
    EXPECT_EQ(device->requests("/items/7/use_recover_item").size(), 1u);
    EXPECT_EQ(stock(), 0);
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(again->Get_Player().lineHp[line], static_cast<float>(again->Get_Cal()->Get_MaxHP(line))) << line;
}

TEST_F(BattleContinue, GivingUpAsksThenAdvisesWithOneHintAndOnlyItsOkLeaves) {
    struct Row {
        const char* name;
        const char* sql;
        // The texts the advice may show, one of which must appear. The first is not inserted here,
        // so the cached database has to hold it already; the row marked 'f' is left out because it
        // must not be shown. An empty list means a window without any label.
        std::vector<std::string> hints;
    } rows[] = {
        {"three hints", "INSERT INTO one_point_messages VALUES (40, 1, '屬性相剋時傷害會提高。', 't'),"
                        " (41, 1, '隊長技能會影響整個隊伍。', 't'), (42, 1, '不會顯示的提示。', 'f');",
         {"強化卡片可以提升能力。", "屬性相剋時傷害會提高。", "隊長技能會影響整個隊伍。"}},
        {"no hint", "DELETE FROM one_point_messages WHERE category = 1;", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        // Has to come after SetUp, which builds this row's device, and before the battle that will
        // show the hint.
        masterSql(device->cache(AppDatabase::kMasterDBName), r.sql);
        SceneBattle* b = loseQuestBattle();
        ASSERT_NE(b, nullptr);
        kite::Node* screen = b->Get_ContinueLayer();

        // The confirmation: its cancel leads back to a new screen.
        tapChild(screen, 0);
        ASSERT_TRUE(settled(b));
        EXPECT_EQ(b->Get_ContinueLabel()->getString(), "本当によろしいですか？\nこのステージで獲得したものはなくなります");
        EXPECT_EQ(b->Get_PendingResultAction(), nullptr);
        tapChild(screen, 0);
        ASSERT_TRUE(continueScreenAtRest(b, screen));
        // The cancel has replaced the layer, so the old pointer must not be used for the taps that
        // follow.
        screen = b->Get_ContinueLayer();

        // Asked again; the give-up button (now button 1) brings the advice.
        tapChild(screen, 0);
        ASSERT_TRUE(settled(b));
        tapChild(screen, 1);
        ASSERT_TRUE(stepUntil([&] { return b->Get_SideWindow() && settled(b); }));
        kite::Node* advice = b->Get_SideWindow();
        const std::vector<std::string> texts = labelTexts(advice);
        if (r.hints.empty()) {
            // The message after the check is built only when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(texts.empty()) << texts.front();
        } else {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_TRUE(holds(r.hints, texts[0])) << texts[0];
        }
        EXPECT_EQ(b->Get_PendingResultAction(), nullptr);
        // Leaves the advice alone for some frames to show that it does not close or change the
        // scene without a tap.
        for (int i = 0; i < 10; ++i) step();
        EXPECT_EQ(runningSceneName(), "SceneBattle");

        const std::vector<kite::Node*> ok = menuItems(advice);
        ASSERT_EQ(ok.size(), 1u);
        tapNode(ok[0]);
        ASSERT_TRUE(stepUntilLeft());
        EXPECT_EQ(runningSceneName(), "SceneQuestSelect");
        EXPECT_EQ(device->requests("/items/7/use_recover_item").size(), 0u);
    }
}

TEST_F(BattleContinue, TheDropListShowsEveryDropFromTheFirstAtTheTopAndClosesBackToTheScreen) {
    SceneBattle* b = loseQuestBattle();
    ASSERT_NE(b, nullptr);
    kite::Node* screen = b->Get_ContinueLayer();
    tapChild(screen, 2);
    // No wait is needed here, as the tap already ran a frame; the screen is hidden at once and not
    // after the list has slid in.
    EXPECT_FALSE(screen->isVisible());
    kite::Node* frame = b->getChildByTag(SceneBattle::kTagDropList);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(settled(b));
    EXPECT_EQ(frame->getPosition(), kite::Vec2(160 - 141.5f, 240 - 182));
    EXPECT_NE(frame->getChildByTag(SceneBattle::kTagDropListBar), nullptr);

    kite::ScrollView* list = nullptr;
    // The assignment in the condition sets the pointer back to null for a child of another type,
    // so it is non-null after the loop only if a scroll view was found.
    for (kite::Node* child : frame->getChildren())
        if ((list = dynamic_cast<kite::ScrollView*>(child))) break;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getViewSize(), kite::Size(218, 241));
    // Six rows of 42 make 252, which is 11 more than the view's height of 241. The offset of -11
    // moves the content down until its top meets the view's top.
    EXPECT_FLOAT_EQ(list->getContentSize().height, 252);
    EXPECT_EQ(list->getContentOffset(), kite::Vec2(0, 241 - 252));
    // Row i of the container stands at y = 42 i; the first drop is the
    // top row, the one the offset shows at the view's top.
    const struct {
        int drop;
        const char* name;
    } expected[] = {{0, r4MessageManager::Get_Message(1081)}, {2, r4MessageManager::Get_Message(1082)},
                    {4, "體力回復藥"}, {5, "AP回復藥"}};
    for (const auto& e : expected) {
        // Tags run against the order of the drops: drop 0 has tag 5 and stands at y = 210, drop 5
        // has tag 0 and stands at the bottom.
        kite::Node* row = list->getContainer()->getChildByTag(5 - e.drop);
        ASSERT_NE(row, nullptr) << e.drop;
        EXPECT_FLOAT_EQ(row->getPosition().y, 42.0f * (5 - e.drop));
        EXPECT_EQ(labelTexts(row), std::vector<std::string>{e.name}) << e.drop;
    }
    // An item's row shows that item's picture (the drop's id, not its sequence).
    for (int item : {1, 2}) {
        // Items 1 and 2 are drops 4 and 5 of the record, hence the added 3: item 1 is looked up
        // under tag 1 and item 2 under tag 0.
        kite::Node* row = list->getContainer()->getChildByTag(5 - (item + 3));
        ASSERT_NE(row, nullptr) << item;
        std::string shown;
        // A row may hold several sprites, so the picture is recognised by its place at 30, 20.
        for (kite::Node* child : row->getChildren())
            if (auto* s = dynamic_cast<kite::Sprite*>(child); s && s->getTexture() && child->getPosition() == kite::Vec2(30, 20))
                shown = s->getTexture()->getKey();
        EXPECT_NE(shown.find(UtilFunc::getItemInfo(item).thumbImage), std::string::npos) << item << ": " << shown;
    }
    // Worked out: an offset of -11, plus 210 for the top row, plus 40 within that row, gives 239.
    const float topOfView = list->getContentOffset().y + 42 * 5 + 40;
    EXPECT_FLOAT_EQ(topOfView, 239);  // within the 241-point view
    // Six labels in the whole frame match six drops, so the rows not read above are covered and
    // the frame adds no text of its own.
    EXPECT_EQ(labelTexts(frame).size(), 6u);

    tapNode(menuItems(frame).at(0));
    ASSERT_TRUE(continueScreenAtRest(b, screen));
    EXPECT_EQ(b->getChildByTag(SceneBattle::kTagDropList), nullptr);
    EXPECT_EQ(b->Get_Mode(), MODE_RESULT);
}

}  // namespace

namespace {

// The scene's 200s above mean something only if the server refuses what a
// client must not send.
TEST_F(BattleContinue, TheServerRefusesWhatTheContinueCallsMustNotCarry) {
    setStock(1);
    const std::string base = device->server().baseUrl();
    // The rows depend on their order, since they share one stock of 1. The two refused uses must
    // leave it alone, the third takes it to 0, and the fourth, the same request again, then finds
    // nothing left. A null body sends none, while "{}" counts as a body and is refused.
    struct Row {
        const char* method;
        std::string path;
        const char* body;
        int status;
        const char* reply;
    } rows[] = {
        {"POST", "items/7/use_recover_item", "{}", 400, "takes no body"},
        {"POST", "items/8/use_recover_item", nullptr, 404, "no such item"},
        {"POST", "items/7/use_recover_item", nullptr, 200, "\"count\":0"},
        {"POST", "items/7/use_recover_item", nullptr, 400, "no stock"},
        {"POST", "battles/1/continue", "{}", 400, "takes no body"},
        {"POST", "battles/1/continue", nullptr, 200, "{}"},
        {"GET", "items/recover_item_list/continue", nullptr, 200, "\"id\":7"},
        {"GET", "shops?battle_continue=1", nullptr, 401, "no session"},
        {"GET", "shops?battle_continue=1&_masquerade_session=s", nullptr, 200, "webview://battles?continue=1"},
        {"GET", "shops?_masquerade_session=s", nullptr, 200, "<h1>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        int length = 0, status = 0;
        char* reply = HttpConnection::connect_s(std::string(r.method) == "GET" ? zephraBase::Net::WebRequest::kGET
                                                                               : zephraBase::Net::WebRequest::kPOST,
                                                (base + r.path).c_str(), r.body, &length, &status, false, false);
        // A request without a reply gives an empty text, so the search below fails with a message
        // and a null pointer is never read.
        const std::string text = reply ? std::string(reply, static_cast<size_t>(length)) : std::string();
        std::free(reply);
        EXPECT_EQ(status, r.status);
        EXPECT_NE(text.find(r.reply), std::string::npos) << text;
    }
    int length = 0, status = 0;
    char* plain = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, (base + "shops?_masquerade_session=s").c_str(),
                                            nullptr, &length, &status, false, false);
    // The last row shows that the plain shop page opens, but a search for a text that is present
    // cannot show that another is absent. The page is fetched again to check that it offers no
    // battle command without battle_continue.
    EXPECT_EQ(std::string(plain, static_cast<size_t>(length)).find("battles?"), std::string::npos);
    std::free(plain);
}

}  // namespace
