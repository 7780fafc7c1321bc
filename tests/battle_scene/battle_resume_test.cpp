// A battle saved and brought back in a new game state (a restart): the file
// written again at the point it was saved holds the same bytes, the battle
// resumes where it stood without a second start call or confirm, a damaged
// or missing file leaves by the battle kind's exit, and the tutorial keeps
// no file but its win.
#include <string>

#include "BattleSceneKit.h"
#include "Http/ReplayCall.h"
#include "Battle/BattleSaveCodec.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattlePvPMenu.h"
#include "Widgets/r4Counter.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "engine/kite.h"

using namespace battlescene;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Equal texts, or where they first differ.
testing::AssertionResult sameBytes(const std::string& a, const std::string& b) {
    if (a == b) return testing::AssertionSuccess();
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t from = i < 60 ? 0 : i - 60;
    return testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at " << i
                                       << ":\n  " << a.substr(from, 140) << "\n  " << b.substr(from, 140);
}

class BattleResume : public BattleSceneTest {
protected:
    std::string battleFile() const { return readFile(device->documents("restore2.rd")); }
    int state() const { return gameData::getInstance()->Get_RestoreState(); }
    // A new process: the game state is gone, the files stay.
    void restart() {
        device.reset();
        device.reset(new Device(dir.path()));
        device->launch();
    }
    // The resumed battle, run to its next save point: the opening (state
    // 12) or the line choice (13).
    SceneBattle* resume(int savedState) {
        SceneBattle* b = device->enterBattle();
        EXPECT_NE(b, nullptr);
        if (savedState == RESTORE_BATTLE_STARTED) EXPECT_TRUE(stepUntilMode(MODE_OPENING));
        else EXPECT_TRUE(stepUntilMode(MODE_SELECT_LINE, 1));
        return b;
    }
    // An exchange's effect on the battle, as the exchange leaves it, then
    // the next entry to the line choice saves it.
    void playAnExchange(SceneBattle* b, int line) {
        PLAYER_INFO& p = b->Get_Player();
        PLAYER_INFO& e = b->Get_Enemy();
        p.line = line;
        b->Get_BattleLog()->Log_Attack(&p, &e, 1234);
        b->Damage_HP(&e, 1234, false, -1, 0);
        b->Get_BattleLog()->Log_Attack(&e, &p, 321);
        b->Damage_HP(&p, 321, false, -1, line);
        p.lineUsed[line] = true;
        e.line = (e.line + 1) % 3;
        b->Next_Mode(MODE_SELECT_LINE);
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    }
};

TEST_F(BattleResume, AQuestBattleComesBackAtEachSavePointWithTheSameFile) {
    SceneBattle* b = enterQuestBattle(6, 0, 88);
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_RESOURCE_WAIT; }));
    ASSERT_EQ(state(), RESTORE_BATTLE_STARTED);
    const std::string started = battleFile();
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    ASSERT_EQ(state(), RESTORE_BATTLE_LINE_SELECT);
    playAnExchange(b, 1);
    playAnExchange(b, 0);
    const std::string choosing = battleFile();
    ASSERT_NE(choosing, started);

    // Killed while choosing: back at the line choice, same sides, phase and log.
    restart();
    SceneBattle* r = resume(RESTORE_BATTLE_LINE_SELECT);
    EXPECT_TRUE(sameBytes(battleFile(), choosing));
    EXPECT_TRUE(r->isRestored());
    EXPECT_EQ(r->Get_RestoreState(), RESTORE_BATTLE_LINE_SELECT);
    // The supporter's two blows opening the phase, then the two exchanges'.
    const std::vector<BATTLE_LOG_INFO>& log = r->Get_BattleLog()->Get_LogList();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].log_type, BATTLE_LOG_INFO::LOG_SUPPORT);
    EXPECT_EQ(log[1].log_type, BATTLE_LOG_INFO::LOG_SUPPORT);
    const float supporter = static_cast<float>(log[0].damage + log[1].damage);
    EXPECT_TRUE(r->Get_Player().lineUsed[0]);
    EXPECT_TRUE(r->Get_Player().lineUsed[1]);
    EXPECT_FALSE(r->Get_Player().lineUsed[2]);
    EXPECT_EQ(r->Get_TutorialInfo().step, 2);  // the lesson counter: the lines used
    EXPECT_EQ(r->Get_Enemy().line, 2);
    EXPECT_FLOAT_EQ(r->Get_Enemy().hp, r->Get_Enemy().maxHp - supporter - 2468.0f);
    EXPECT_EQ(r->Get_PhaseCounter()->targetValue, 1);
    EXPECT_EQ(device->startCalls(), 0u);
    EXPECT_TRUE(gameData::getInstance()->battleFromQuest);
    EXPECT_EQ(gameData::getInstance()->questResume.leaveReason, 6);  // "restore1.rd" read back

    // Killed right after the start reply: the opening again, no second start.
    writeFile(device->documents("restore2.rd"), started);
    gameData::getInstance()->Save_RestoreState(RESTORE_BATTLE_STARTED);
    restart();
    resume(RESTORE_BATTLE_STARTED);
    EXPECT_TRUE(sameBytes(battleFile(), started));
    EXPECT_EQ(device->startCalls(), 0u);
}

TEST_F(BattleResume, AnArenaBattleResumesItsPanelAndItsBattleWithoutConfirmingAgain) {
    SceneBattle* b = enterArenaBattle(0);
    ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
    ASSERT_EQ(state(), RESTORE_ARENA_PRE_BATTLE);
    restart();
    b = device->enterBattle();
    ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
    EXPECT_EQ(device->requests("/battle_arena/confirm").size(), 0u);
    EXPECT_EQ(b->Get_PreBattle().target_user.defense_user_id, 7001);
    ASSERT_NE(b->Get_PvPMenu(), nullptr);

    // The panel's opponent was offered by the server before the restart;
    // this server run offers its own first.
    pressChange();
    ASSERT_TRUE(stepUntil([&] { return device->requests("/battle_arena/confirm").size() == 1 && b->Get_SubStep() == 1; }));
    pressStart();
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    playAnExchange(b, 2);
    const std::string choosing = battleFile();
    restart();
    SceneBattle* r = resume(RESTORE_BATTLE_LINE_SELECT);
    EXPECT_TRUE(sameBytes(battleFile(), choosing));
    EXPECT_FALSE(gameData::getInstance()->battleFromQuest);
    EXPECT_EQ(r->Get_Player().cards.size(), 9u);
    EXPECT_EQ(device->startCalls() + device->requests("/battle_arena/confirm").size(), 0u);
}

TEST_F(BattleResume, ADamagedOrMissingFileDropsTheResumeAndLeavesByTheBattlesExit) {
    ASSERT_NE(enterQuestBattle(2), nullptr);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    const std::string good = battleFile();
    ASSERT_GT(good.size(), 100u);

    std::string place9 = good;
    place9.replace(place9.find("\"place\":4,"), 10, "\"place\":9,");
    struct Row {
        const char* name;
        std::string bytes;  // "-" : no file
    } rows[] = {
        {"missing", "-"},
        {"empty", ""},
        {"cut after 1 byte", good.substr(0, 1)},
        {"cut at a tenth", good.substr(0, good.size() / 10)},
        {"cut at half", good.substr(0, good.size() / 2)},
        {"cut before the last byte", good.substr(0, good.size() - 1)},
        {"a card at place 9", place9},
        {"not JSON", "\x89PNG\r\n"},
    };
    for (bool quest : {true, false}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (quest ? " (quest)" : " (arena)"));
            const std::string path = device->documents("restore2.rd");
            std::remove(path.c_str());
            if (std::string(r.bytes) != "-") writeFile(path, r.bytes);
            gameData::getInstance()->battleFromQuest = quest;
            gameData::getInstance()->Save_RestoreState(RESTORE_BATTLE_LINE_SELECT);
            restart();
            device->server().clearRequests();
            device->enterBattle();
            ASSERT_TRUE(stepUntilLeft());
            EXPECT_EQ(runningSceneName(), quest ? "SceneQuestSelect" : "mivet::SceneBattleArena");
            EXPECT_EQ(state(), 0);
            // No battle call (the screen it left for may already ask for its own).
            std::size_t battleCalls = 0;
            for (const devserver::Request& rq : device->server().requests()) {
                const std::string& p = rq.path;
                if (p.rfind("/battles", 0) == 0 || p.rfind("/battle_arena/", 0) == 0 ||
                    (p.size() > 8 && p.compare(p.size() - 8, 8, "_battles") == 0))
                    ++battleCalls;
            }
            EXPECT_EQ(battleCalls, 0u);
            PrintMsg::closeLogFile();
            EXPECT_NE(readFile(device->documents("DebugLog.txt")).find("restore2.rd cannot be resumed"), std::string::npos);
        }
    }

    // The arena's stored pre-battle reply likewise.
    for (const char* bytes : {"-", "", "[1]", "{\"kind\":"}) {
        SCOPED_TRACE(bytes);
        const std::string path = device->documents("restore3.rd");
        std::remove(path.c_str());
        if (std::string(bytes) != "-") writeFile(path, bytes);
        gameData::getInstance()->battleFromQuest = false;
        gameData::getInstance()->Save_RestoreState(RESTORE_ARENA_PRE_BATTLE);
        restart();
        device->enterBattle();
        ASSERT_TRUE(stepUntilLeft());
        EXPECT_EQ(runningSceneName(), "mivet::SceneBattleArena");
        EXPECT_EQ(state(), 0);
        EXPECT_EQ(device->requests("/battle_arena/confirm").size(), 0u);
    }
}

TEST_F(BattleResume, ADecidedBattleResumesAtItsResultWithoutAnotherFinishCall) {
    struct Row {
        bool won;
        int state;
    } rows[] = {{true, RESTORE_BATTLE_WON}, {false, RESTORE_BATTLE_LOST}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        TearDown();
        SetUp();
        SceneBattle* b = enterArenaBattle(0);
        ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
        pressStart();
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        playAnExchange(b, 1);
        if (r.won) b->Get_Enemy().hp = 0.0f;
        else for (float& hp : b->Get_Player().lineHp) hp = 0.0f;
        b->Next_Mode(MODE_RESULT);
        // The verdict is saved before the finish goes out; the finish is
        // done with once its reply is saved too (the kept call forgotten).
        ASSERT_TRUE(stepUntil(
            [&] { return state() == r.state && b->Get_Result().received && !ReplayCall::pending(ReplayCall::kBattleFinish); }));
        EXPECT_EQ(device->requests("/battles/1/finish").size(), 1u);
        const std::string decided = battleFile();
        ASSERT_TRUE(stepUntilLeft());
        // Killed before the hub took over: the state was written again by the
        // arena battle's end, so put it back as a kill would have left it.
        writeFile(device->documents("restore2.rd"), decided);
        gameData::getInstance()->battleFromQuest = false;
        gameData::getInstance()->Save_RestoreState(r.state);
        restart();
        SceneBattle* again = device->enterBattle();
        ASSERT_TRUE(stepUntil([&] { return !runningBattle() || again->isResultRestored() || again->Get_Mode() >= MODE_RESULT; }));
        ASSERT_TRUE(stepUntilLeft());
        EXPECT_TRUE(sameBytes(battleFile(), decided));  // saved again at the result, the same
        EXPECT_EQ(device->requests("/battles/1/finish").size(), 0u);
        EXPECT_EQ(device->startCalls(), 0u);
        EXPECT_EQ(runningSceneName(), "mivet::SceneBattleArena");
    }
}

TEST_F(BattleResume, ATutorialBattleKeepsNoFileUntilItIsWon) {
    gameData::getInstance()->tutorialInProgress = true;
    SceneBattle* b = enterQuestBattle(2);
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    EXPECT_TRUE(b->Is_Tutorial());
    EXPECT_FALSE(testing_support::exists(device->documents("restore2.rd")));
    EXPECT_EQ(state(), RESTORE_LEAVE_MAP_FOR_BATTLE);
    b->Get_Enemy().hp = 0.0f;  // as the last exchange leaves a won battle
    b->Next_Mode(MODE_RESULT);
    ASSERT_TRUE(stepUntil([&] { return testing_support::exists(device->documents("restore2.rd")); }));
    EXPECT_EQ(state(), RESTORE_BATTLE_WON);
    // The file is kept before the call goes out: wait for the server to see it.
    ASSERT_TRUE(stepUntil([&] { return !device->requests("/battles/1/finish").empty(); }));
    EXPECT_EQ(device->requests("/battles/1/finish").back().body,
              "{\"force_finish\":0,\"giveup\":0,\"log\":[],\"phase\":1,\"result\":1}");
}

}  // namespace
