// The battle scene against the local game server: the arena's confirm,
// start and finish with the bodies the server checks, the quest starts by
// leave reason, a start reply refused before it is used, the opening's wait
// and its skip, and the give-up menu down to the finish call.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "Animation/SSTimelineManager.h"
#include "BattleSceneKit.h"
#include "Common/RestoreState.h"
#include "Battle/BattleServerCodec.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattlePvPMenu.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "support/HttpConnectionTestPeer.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Widgets/r4Counter.h"
#include "engine/MessageBox.h"
#include "engine/kite.h"

using namespace battlescene;

namespace {

// Drives a running battle scene frame by frame and checks it from two sides: the scene's own
// getters and the requests the local server recorded. The tests share the kit's device, its server
// and the gameData singleton, so the helpers below read those and not the scene. A scene pointer
// is good until the battle is left; after that the tests look at the running scene's name, the
// resume state and the recorded requests. Calls that the scene makes are awaited with stepUntil,
// because they go out on a later frame.
class BattleFlow : public BattleSceneTest {
protected:
    // Runs to the line choice waiting for the swipe.
    bool toLineChoice() { return stepUntilMode(MODE_SELECT_LINE, 5); }
    // Read from gameData and not from the scene, so it can still be asked after the battle has
    // been left.
    int state() const { return gameData::getInstance()->Get_RestoreState(); }
    // An empty string means no request came to this path, so comparing with a non-empty text also
    // proves that the call was made.
    std::string lastBody(const std::string& path) const {
        auto rs = device->requests(path);
        return rs.empty() ? std::string() : rs.back().body;
    }
    // 0 is no HTTP status, so it marks a path that was never called.
    int lastStatus(const std::string& path) const {
        auto rs = device->requests(path);
        return rs.empty() ? 0 : rs.back().replyStatus;
    }
    // The give-up menu: open, give up, confirm.
    void giveUp(SceneBattle* b) {
        // The menu opens in the line choice alone, so a caller has to run toLineChoice() first.
        // The helper returns void because the ASSERT macros leave their function with a plain
        // return.
        b->_Menu_Button(nullptr);
        ASSERT_EQ(b->Get_Mode(), MODE_MENU);
        // No running actions means the dialog has finished moving in; the choice is made after
        // that.
        ASSERT_TRUE(stepUntil([b] { return b->getChildByTag(SceneBattle::kTagDialog)->numberOfRunningActions() == 0; }));
        b->_Menu_SelGiveUp(nullptr);
        // The confirmation comes under the same tag as the first dialog, so the old node's address
        // is the one way used here to tell them apart.
        kite::Node* first = b->getChildByTag(SceneBattle::kTagDialog);
        first->retain();  // so the confirmation cannot take its address
        // The tag may be empty for a while between the two dialogs, hence the null check. The new
        // dialog counts as shown when it is a different node and stands still.
        const bool shown = stepUntil([b, first] {
            kite::Node* d = b->getChildByTag(SceneBattle::kTagDialog);
            return d && d != first && d->numberOfRunningActions() == 0;
        });
        // Given back before the assertion, which returns on failure and would leave the extra
        // reference behind.
        first->release();
        ASSERT_TRUE(shown);
        EXPECT_EQ(b->Get_Mode(), MODE_MENU);
        b->_Menu_ConfirmGiveUp(nullptr);
    }
};

TEST_F(BattleFlow, AnArenaBattleConfirmsStartsAndFinishesWithTheBodiesTheServerChecks) {
    // The argument is the deck: 1 here comes back as the panel's current deck and as
    // attack_deck_sort_order in the start body.
    SceneBattle* b = enterArenaBattle(1);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
    EXPECT_EQ(device->requests("/battle_arena/confirm").size(), 1u);
    EXPECT_EQ(b->Get_PreBattle().target_user.defense_user_id, 7001);
    EXPECT_EQ(b->Get_PreBattle().change_count, 2);
    EXPECT_EQ(state(), RESTORE_ARENA_PRE_BATTLE);  // the reply kept in "restore3.rd"
    EXPECT_TRUE(testing_support::exists(device->documents("restore3.rd")));
    ASSERT_NE(b->Get_PvPMenu(), nullptr);
    EXPECT_EQ(b->Get_PvPMenu()->getCurrentDeck(), 1);  // the offensive deck
    EXPECT_TRUE(b->Get_PvPMenu()->isStartEnabled());

    pressStart();
    // Compared with >= because a single step may carry the scene past MODE_DOWNLOAD; this relies
    // on the modes being numbered in the order they run.
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_DOWNLOAD; }));
    // The whole text is compared, spaces and key order included, since the server refuses a body
    // that differs in form even when its values are right.
    EXPECT_EQ(lastBody("/battles"),
              "{ \"kind\":1,\"attack_deck_sort_order\":1,\"defense_user_id\":7001,\"support_user_id\":0,\"stage_id\":0 }");
    EXPECT_EQ(lastStatus("/battles"), 200);
    EXPECT_EQ(state(), RESTORE_BATTLE_STARTED);  // saved before any download
    EXPECT_EQ(b->Get_Player().cards.size(), 3u);  // deck 1 holds three cards
    EXPECT_EQ(b->Get_Enemy().cards.size(), 9u);
    // The scene keeps a full address. The 1 in it is the battle's number on this server, and the
    // same number is in the path awaited below.
    EXPECT_EQ(b->Get_FinishUrl(), device->server().baseUrl() + "battles/1/finish");
    EXPECT_FLOAT_EQ(b->Get_Player().skbGauge, 10.0f);
    EXPECT_FLOAT_EQ(b->Get_Enemy().pinchRatio, 0.3f);
    EXPECT_TRUE(b->Get_EnemySlot(8));

    ASSERT_TRUE(toLineChoice());
    EXPECT_EQ(state(), RESTORE_BATTLE_LINE_SELECT);
    giveUp(b);
    // The scene sends the finish call some frames after the confirmation, so the test steps until
    // the server has recorded it.
    ASSERT_TRUE(stepUntil([&] { return !device->requests("/battles/1/finish").empty(); }));
    EXPECT_TRUE(b->isGaveUp());
    EXPECT_EQ(b->Get_Player().hp, 0.0f);
    // No exchange was played, so the log is empty. Result 2 is the loss that has to go with giveup
    // 1; the server refuses a give-up sent with result 1.
    EXPECT_EQ(lastBody("/battles/1/finish"), "{\"force_finish\":0,\"giveup\":1,\"log\":[],\"phase\":1,\"result\":2}");
    EXPECT_EQ(lastStatus("/battles/1/finish"), 200);
    // The last reads of b are above this line, because the scene may be gone once it has been
    // left.
    ASSERT_TRUE(stepUntilLeft());
    EXPECT_EQ(runningSceneName(), "mivet::SceneBattleArena");
    EXPECT_EQ(state(), 0);  // an arena battle left resumes nothing
    EXPECT_EQ(device->startCalls(), 1u);
}

TEST_F(BattleFlow, AChangeOfOpponentAsksAgainAndStartsAgainstTheNewOne) {
    SceneBattle* b = enterArenaBattle(0);
    ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
    pressChange();
    // The second request alone is not enough: it is recorded before the scene has taken in the
    // reply. Being back in the pre-battle mode at sub-step 1 shows that the new opponent is in
    // place.
    ASSERT_TRUE(stepUntil([&] { return device->requests("/battle_arena/confirm").size() == 2 && b->Get_Mode() == MODE_PRE_BATTLE && b->Get_SubStep() == 1; }));
    EXPECT_EQ(b->Get_PreBattle().target_user.defense_user_id, 8002);
    // This flag decides the start path: the battle goes to /npc_battles with the opponent's name,
    // where a user goes to /battles.
    EXPECT_TRUE(b->Get_PreBattle().target_user.npc);
    EXPECT_EQ(b->Get_PreBattle().change_count, 1);
    pressStart();
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_DOWNLOAD; }))
        << lastStatus("/npc_battles") << " " << (device->requests("/npc_battles").empty() ? "" : device->requests("/npc_battles").back().body);
    // The quotes inside the name must arrive escaped, so the body holds a backslash before both of
    // them.
    EXPECT_EQ(lastBody("/npc_battles"),
              "{ \"npc_name\":\"訓練師\\\"阿凱\\\"\",\"npc_sample_user_id\":55,\"kind\":1,\"attack_deck_sort_order\":0,"
              "\"npc_user_id\":8002,\"stage_id\":0,\"symbol_id\":0 }");
    EXPECT_EQ(lastStatus("/npc_battles"), 200);
    EXPECT_EQ(b->Get_Enemy().cards.size(), 4u);
}

TEST_F(BattleFlow, QuestBattlesStartAtOnceAtThePathOfTheirLeaveReason) {
    struct Row {
        int reason;
        const char* path;
        const char* key;
        size_t enemies;
    } rows[] = {{6, "/boss_battles", "boss_id", 9}, {3, "/symbol_npc_battles", "npc_user_id", 6},
                {2, "/npc_battles", "npc_user_id", 6}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        // The framework has already run SetUp for the first row and will run TearDown after the
        // last one. Calling them in this order gives each row a fresh device, so the requests
        // counted are its own.
        TearDown();
        SetUp();
        // Deck 3 and supporter 88 are passed in here and are looked for again in the start body
        // below.
        SceneBattle* b = enterQuestBattle(r.reason, 3, 88);
        ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_RESOURCE_WAIT; }));
        EXPECT_EQ(device->requests("/battle_arena/confirm").size(), 0u);
        // The three bodies differ in one key. For reason 6 it reads "boss_id":30017, for the other
        // two "npc_user_id":30017.
        EXPECT_EQ(lastBody(r.path), std::string("{ \"kind\":0,\"attack_deck_sort_order\":3,\"") + r.key +
                                        "\":30017,\"support_user_id\":88,\"stage_id\":100101 }");
        EXPECT_EQ(lastStatus(r.path), 200);
        EXPECT_EQ(b->Get_Enemy().cards.size(), r.enemies);
        EXPECT_EQ(b->Get_SupportData().fairyId, 103);
        EXPECT_EQ(b->Get_BgmName(), r.reason == 6 ? "BGM_Event01.m4a" : "");
    }
}

// The scene's 200s above mean something only if the server refuses what is
// not the client's text: each row is one body (in this order: the arena
// rows before and after its confirm, the finish rows after a start).
TEST_F(BattleFlow, TheServerAnswersBodiesThatAreNotTheClientsTextWith400AndAReason) {
    const std::string quest = "{ \"kind\":0,\"attack_deck_sort_order\":0,\"boss_id\":30017,\"support_user_id\":0,\"stage_id\":1 }";
    const std::string arena = "{ \"kind\":1,\"attack_deck_sort_order\":0,\"defense_user_id\":7001,\"support_user_id\":0,\"stage_id\":0 }";
    // Takes its text by value, so the templates stay whole, and replaces the first match only:
    // with(finish, ",", ", ") adds a single space, after force_finish. A text that is not found
    // leaves the body unchanged and therefore valid.
    auto with = [](std::string text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string finish = "{\"force_finish\":0,\"giveup\":0,\"log\":[],\"phase\":1,\"result\":1}";
    // The path has no leading slash because baseUrl() ends with one. The reason is a piece of the
    // expected reply, also for the rows answered with 200.
    struct Row {
        const char* method;
        std::string path, body;
        int status;
        const char* reason;
    } rows[] = {
        {"POST", "boss_battles", with(quest, "{ ", "{"), 400, "not the quest start text"},
        {"POST", "boss_battles", with(quest, "boss_id", "npc_user_id"), 400, "must be boss_id"},
        {"POST", "npc_battles", with(with(quest, "boss_id", "npc_user_id"), "\"kind\":0", "\"kind\":1"), 400, "kind must be 0"},
        {"POST", "symbol_npc_battles", with(with(quest, "boss_id", "npc_user_id"), "order\":0", "order\":7"), 400,
         "attack_deck_sort_order"},
        {"POST", "boss_battles", with(quest, "\"stage_id\":1", "\"stage_id\":99999999999"), 400, "int32 range"},
        {"POST", "battles", arena, 400, "no opponent on offer"},
        {"GET", "battle_arena/confirm", "", 200, "\"target_user\""},
        {"POST", "battles", with(arena, "\"stage_id\":0", "\"stage_id\":3"), 400, "must be 0"},
        {"POST", "battles", with(arena, "7001", "7002"), 400, "defense_user_id mismatch"},
        {"POST", "battles/1/finish", finish, 404, "no such battle"},
        {"POST", "battles", arena, 200, "\"url\""},
        {"POST", "battles/1/finish", with(finish, ",", ", "), 400, "not the finish text"},
        {"POST", "battles/1/finish", with(finish, "\"giveup\":0", "\"giveup\":1"), 400, "a give-up is a loss"},
        {"POST", "battles/1/finish", with(finish, "\"force_finish\":0", "\"force_finish\":1"), 400, "force_finish"},
        {"POST", "battles/1/finish", with(finish, "[]", "[7]"), 400, "lacks side or log_type"},
        {"POST", "battles/1/finish", with(finish, "[]", "[{\"side\":\"a\",\"log_type\":1 }]"), 400, "compact JSON"},
        {"POST", "battles/1/finish", with(finish, "\"phase\":1", "\"phase\":12"), 400, "phase out of range"},
        {"POST", "battles/99999999999/finish", finish, 404, "no such battle"},
        {"POST", "battles/1/finish", finish, 200, "\"result\""},
    };
    // The rows share one server and build on each other. The confirm puts user 7001 on offer, and
    // the two refused arena bodies after it leave that offer standing for the start. The refused
    // finishes leave battle 1 open in the same way, so the last row can still end it.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path + " " + r.body);
        int length = 0, status = 0;
        const std::string url = device->server().baseUrl() + r.path;
        // Calls the connection directly, with no scene and no stepping: reply, length and status
        // are ready on return. An empty body is passed as null, as in the GET row.
        char* reply = HttpConnection::connect_s(std::string(r.method) == "GET" ? zephraBase::Net::WebRequest::kGET
                                                                               : zephraBase::Net::WebRequest::kPOST,
                                                url.c_str(), r.body.empty() ? nullptr : r.body.c_str(), &length, &status,
                                                false, false);
        // Copied by its length before the buffer is freed; a null reply becomes an empty text,
        // which then fails the search for the reason.
        const std::string text = reply ? std::string(reply, static_cast<size_t>(length)) : std::string();
        std::free(reply);
        EXPECT_EQ(status, r.status);
        EXPECT_NE(text.find(r.reason), std::string::npos) << text;
    }
}

TEST_F(BattleFlow, SquareEffectsScaleThePlayersCardsAsTheyAreRead) {
    // Leaving the map and entering the battle are separate steps here, because the square effects
    // must be in gameData before the scene reads the cards.
    device->leaveMapForBattle(2, 0);
    int32_t* masu = gameData::getInstance()->questResume.masuEffects;
    masu[0] = MASU_EFFECT_ATTACK_UP;
    masu[1] = MASU_EFFECT_HP_UP;
    masu[2] = MASU_EFFECT_HP_DOWN;
    masu[3] = MASU_EFFECT_NO_UNIQUE_SKILL;
    SceneBattle* b = device->enterBattle();
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_RESOURCE_WAIT; }));
    const SB_CARD_INFO* leader = b->_Get_PlayerCardInfo(1);  // card 6001: attack 950, hp 1500
    ASSERT_NE(leader, nullptr);
    // 950 x 1.1 = 1045.
    EXPECT_EQ(leader->atk, 1045);
    // With the no-unique-skill square the type becomes -1 and the name is replaced by the sealed
    // text.
    EXPECT_EQ(leader->uniqueSkill.type, -1);
    EXPECT_EQ(leader->uniqueSkill.name, "封印中");
    const SB_CARD_INFO* enemy = b->_Get_EnemyCardInfo(1);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->uniqueSkill.type, 305);  // the enemy keeps its own
    // Line 0 holds cards 6004 (500), 6001 (1500), 6002 (900): x 1.1, then x 0.9.
    const int want = BattleServerCodec::playerLineHp(500, true, true, false) +
                     BattleServerCodec::playerLineHp(1500, true, true, false) +
                     BattleServerCodec::playerLineHp(900, true, true, false);
    // 500 becomes 550 and then 495, 1500 becomes 1650 and then 1485, 900 becomes 990 and then 891:
    // 2871 together. The literals check the codec's own arithmetic before its sum is used to judge
    // the scene.
    EXPECT_EQ(want, 495 + 1485 + 891);
    EXPECT_FLOAT_EQ(b->Get_Player().lineHp[0], static_cast<float>(want));
    EXPECT_FLOAT_EQ(b->Get_Enemy().hp, b->Get_Enemy().maxHp);
}

TEST_F(BattleFlow, ARefusedStartReplyIsAskedAgainLikeAFailedCall) {
    // The fault comes with status 200 and well-formed JSON, so the refusal has to come from a
    // check of the content, such as position 12 on a side of nine cards.
    devserver::Fault bad;
    bad.status = 200;
    bad.body = "{\"attack_deck\":[{\"position\":12,\"fairy_id\":101,\"hp\":1}],\"defense_deck\":[],\"url\":\"x\"}";
    // One use: the retry gets the server's real reply.
    bad.times = 1;
    // Set before entering, since a quest battle posts its start without waiting for the player.
    device->server().fault("/npc_battles", bad);
    SceneBattle* b = enterQuestBattle(2);
    ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
    EXPECT_EQ(b->Get_Mode(), MODE_PRE_BATTLE);  // nothing of the reply was read
    EXPECT_TRUE(b->Get_Player().cards.empty());
    EXPECT_FALSE(kite::MessageBoxRecorder::getInstance()->records().empty());  // the level-2 line
    HttpConnectionTestPeer::clickRetry(nullptr);
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_RESOURCE_WAIT; }));
    EXPECT_EQ(device->requests("/npc_battles").size(), 2u);
    EXPECT_EQ(b->Get_Player().cards.size(), 9u);
}

TEST_F(BattleFlow, TheOpeningWaitsTwoSecondsOfGameTimeWithoutATap) {
    SceneBattle* b = enterQuestBattle(2);
    ASSERT_TRUE(stepUntilMode(MODE_OPENING, 1));
    SSTimelineManager* opening = b->Get_Timeline(TIMELINE_OPENING);
    ASSERT_NE(opening, nullptr);
    // The opening is an animation with named functions on its frames; this is the frame where it
    // stops for a tap. A frame above 0 shows that the wait is still ahead.
    const int waitFrame = opening->Get_FunctionFrame("waitTapToLineSelect");
    ASSERT_GT(waitFrame, 0);
    // Game time from the director, so the speed of the machine does not matter. The clock starts
    // before the wait frame is reached, and the bounds below apply to the run up to it and the
    // wait together.
    const double start = kite::Director::getInstance()->getTotalTime();
    ASSERT_TRUE(stepUntil([&] { return opening->getFrame() >= waitFrame; }));
    // The wait can end in two ways: the timeline moves past the frame, or the scene has already
    // changed its mode.
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() != MODE_OPENING || opening->getFrame() > waitFrame; }));
    const double waited = kite::Director::getInstance()->getTotalTime() - start;
    EXPECT_GE(waited, 2.0);
    EXPECT_LT(waited, 4.0);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE));
    EXPECT_EQ(b->Get_Timeline(TIMELINE_OPENING), opening);  // kept, hidden by the line choice
}

TEST_F(BattleFlow, ATapBeforeTheWaitSkipsToItAndFillsTheGauges) {
    SceneBattle* b = enterQuestBattle(2);
    ASSERT_TRUE(stepUntilMode(MODE_OPENING, 1));
    SSTimelineManager* opening = b->Get_Timeline(TIMELINE_OPENING);
    ASSERT_NE(opening, nullptr);
    const int waitFrame = opening->Get_FunctionFrame("waitTapToLineSelect");
    step();
    // The timeline must still be near its start, or the jump below would prove nothing about the
    // tap.
    ASSERT_LT(opening->getFrame(), 10);
    press(160, 240);
    step();
    EXPECT_GE(opening->getFrame(), waitFrame);
    // Released after the check, so the jump is known to come from the press.
    release(160, 240);
    EXPECT_NE(b->getChildByTag(1000000), nullptr);  // the HP fills made their tween nodes
    EXPECT_NE(b->getChildByTag(2000000), nullptr);
    // The counter is already heading for the enemy's full pool; it counts in whole numbers, hence
    // the cast.
    EXPECT_EQ(b->Get_Enemy().counters[1]->targetValue, static_cast<int>(b->Get_Enemy().hp));
    // The opening is over well before its two seconds (the startup skills
    // that follow take their own time).
    const double start = kite::Director::getInstance()->getTotalTime();
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() != MODE_OPENING; }));
    EXPECT_LT(kite::Director::getInstance()->getTotalTime() - start, 1.0);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
}

TEST_F(BattleFlow, TheGiveUpMenuOpensOnlyWhileTheLineChoiceWaitsAndClosesAgain) {
    SceneBattle* b = enterQuestBattle(2);
    ASSERT_TRUE(stepUntilMode(MODE_OPENING));
    b->_Menu_Button(nullptr);
    EXPECT_EQ(b->Get_Mode(), MODE_OPENING);  // not outside the line choice
    ASSERT_TRUE(toLineChoice());
    b->_Menu_Button(nullptr);
    ASSERT_EQ(b->Get_Mode(), MODE_MENU);
    EXPECT_TRUE(b->getChildByTag(SceneBattle::kTagDark)->isVisible());
    EXPECT_FALSE(b->isTouchEnabled());  // only the dialog takes touches
    // The closing is tried on a dialog that stands still, so the two calls below meet the closing
    // and not the opening movement.
    ASSERT_TRUE(stepUntil([b] { return b->getChildByTag(SceneBattle::kTagDialog)->numberOfRunningActions() == 0; }));
    b->_Menu_SelClose(nullptr);
    b->_Menu_SelClose(nullptr);  // a second tap while it closes changes nothing
    // The mode returns some frames after the tap, when the dialog has closed.
    ASSERT_TRUE(stepUntil([b] { return b->Get_Mode() == MODE_SELECT_LINE; }));
    EXPECT_FALSE(b->getChildByTag(SceneBattle::kTagDark)->isVisible());
    EXPECT_TRUE(b->isTouchEnabled());
    // The dialog is removed, while the dark layer stays in the scene and is merely hidden, which
    // is why it can be asked for its visibility above.
    EXPECT_EQ(b->getChildByTag(SceneBattle::kTagDialog), nullptr);
    EXPECT_FALSE(b->isGaveUp());
}

TEST_F(BattleFlow, GivingUpAQuestBattleFinishesAsALossAndLeavesForQuestSelect) {
    SceneBattle* b = enterQuestBattle(2);
    ASSERT_TRUE(toLineChoice());
    giveUp(b);
    ASSERT_TRUE(stepUntil([&] { return !device->requests("/battles/1/finish").empty(); }));
    EXPECT_EQ(b->Get_EndKind(), END_NONE);  // straight to the result, no pre-result
    EXPECT_EQ(lastBody("/battles/1/finish"), "{\"force_finish\":0,\"giveup\":1,\"log\":[],\"phase\":1,\"result\":2}");
    ASSERT_TRUE(stepUntilLeft());
    EXPECT_EQ(runningSceneName(), "SceneQuestSelect");
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), 0);
    // The event is still set after leaving, although the resume state has been cleared.
    EXPECT_EQ(gameData::getInstance()->eventId, 42);
}

TEST_F(BattleFlow, ACancelledDownloadLeavesAQuestBattleForQuestSelectAndAnArenaBattleForTheHub) {
    for (bool quest : {true, false}) {
        SCOPED_TRACE(quest ? "quest" : "arena");
        TearDown();
        SetUp();
        // The first picture the battle fetches cannot be stored: the
        // download queue asks to retry or cancel.
        const std::string blocker = device->cache("fairy_104_0_l2.jpg.tmp");
        ::mkdir(blocker.c_str(), 0755);
        // A directory under the temporary file's name cannot be opened for writing, and the file
        // inside keeps it from being removed as an empty one. It has to be in place before the
        // battle is entered.
        testing_support::writeFile(blocker + "/x", "x");
        SceneBattle* b = quest ? enterQuestBattle(2) : enterArenaBattle(0);
        // An arena battle fetches nothing until it is started from its panel; a quest battle gets
        // there by itself.
        if (!quest) {
            ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
            pressStart();
        }
        ResourcesDownloadLayer* queue = nullptr;
        // The layer is fetched again on each poll because it does not exist at first. When the
        // wait succeeds, queue is the layer that shows the dialog.
        ASSERT_TRUE(stepUntil([&] {
            queue = b->Get_DownloadLayer();
            return queue && queue->getChildByTag(ResourcesDownloadLayer::kTagDialog);
        }));
        kite::Node* menu = queue->getChildByTag(ResourcesDownloadLayer::kTagDialog)
                               ->getChildByTag(ResourcesDownloadLayer::kTagDialogMenu);
        ASSERT_NE(menu, nullptr);
        // activate() runs the item's callback as a tap would, without needing its place on the
        // screen.
        dynamic_cast<kite::MenuItem*>(menu->getChildren()[0])->activate();  // Cancel
        ASSERT_TRUE(stepUntilLeft());
        EXPECT_EQ(runningSceneName(), quest ? "SceneQuestSelect" : "mivet::SceneBattleArena");
        EXPECT_EQ(state(), 0);  // nothing left to resume
    }
}

}  // namespace
