// The battle's calls against failures that do not kill the game: a start
// or finish whose reply is cut or trickles until the transfer gives up is
// sent again by the error dialog's Retry, byte for byte, and counts once on
// the server; a data folder that is full or takes no writes keeps the last
// good save, says so, and the battle resumes from that save.
#include <cstdio>
#include <string>

#include "Animation/SSController.h"
#include "BattleSceneKit.h"
#include "Battle/r4BattleLog.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/StorageMessage.h"
#include "Common/gameData.h"
#include "Http/ReplayCall.h"
#include "devserver/routes/Domains.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/SmallDisk.h"
#include "Widgets/StorageNotice.h"
#include "zephra/base/net/WebRequest.h"

using namespace battlescene;
using testing_support::readFile;
using zephraBase::Net::WebRequest;

SMALL_DISK_PROGRAM();

namespace {

// Short limits, so that a trickling reply ends as a transfer error at once.
struct QuickLimits {
    WebRequest::TransferLimits saved = WebRequest::defaultTransferLimits();
    QuickLimits() { WebRequest::setDefaultTransferLimits(WebRequest::TransferLimits{2000, 1, 1, 1500}); }
    ~QuickLimits() { WebRequest::setDefaultTransferLimits(saved); }
};

class BattleReplay : public BattleSceneTest {
protected:
    int state() const { return gameData::getInstance()->Get_RestoreState(); }
    // A new device on a folder that resumes nothing.
    void freshDevice() {
        TearDown();
        for (const char* f : {"restore.rd", "restore1.rd", "restore2.rd", "restore3.rd", "call_battle_start.rd",
                              "call_battle_finish.rd"})
            std::remove((dir.path() + "/Documents/" + f).c_str());
        SetUp();
    }
    // A new process against the same server: the game state and the
    // client's requests are gone, the files and the server's record stay.
    void restartKeepingServer() {
        HttpConnectionTestPeer::resetHttp();
        step();
        testing_support::resetEngine();
        SSController::release();
        gameData::deleteInstance();
        device->launch();
    }
    void restart() {
        device.reset();
        device.reset(new Device(dir.path()));
        device->launch();
    }
    void playAnExchange(SceneBattle* b) {
        PLAYER_INFO& p = b->Get_Player();
        PLAYER_INFO& e = b->Get_Enemy();
        p.line = 0;
        b->Get_BattleLog()->Log_Attack(&p, &e, 900);
        b->Damage_HP(&e, 900, false, -1, 0);
        p.lineUsed[0] = true;
        b->Next_Mode(MODE_SELECT_LINE);
    }
    std::vector<std::string> bodies(const std::string& path) const {
        std::vector<std::string> out;
        for (const devserver::Request& r : device->requests(path)) out.push_back(r.body);
        return out;
    }
};

// A reply lost on the way (cut, or trickling until the transfer gives up)
// after the server has taken the call: the dialog's Retry sends the same
// bytes, the server answers its first reply, the battle goes on to its
// result, and the server counts one battle and one finish.
TEST_F(BattleReplay, RetryAfterALostReplySendsTheSameCallAndTheServerCountsItOnce) {
    QuickLimits limits;
    struct Row {
        const char* what;
        bool quest;
        bool finish;  // else the start
        bool trickle; // else cut
    } rows[] = {
        {"arena start, cut", false, false, false},     {"arena finish, cut", false, true, false},
        {"arena finish, trickle", false, true, true},  {"quest start, trickle", true, false, true},
        {"quest finish, cut", true, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        freshDevice();
        const std::string path = r.finish ? "/battles/1/finish" : r.quest ? "/npc_battles" : "/battles";
        devserver::Fault lost;
        if (r.trickle) lost.trickle = std::chrono::milliseconds(200);
        else lost.cutAfter = 7;
        lost.times = 1;
        device->server().fault(path, lost);

        SceneBattle* b = r.quest ? enterQuestBattle(2) : enterArenaBattle(0);
        if (!r.quest) {
            ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
            pressStart();
        }
        if (r.finish) {
            ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
            decideAtLineChoice(b, !r.quest);
        }
        ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
        EXPECT_LT(HttpConnectionTestPeer::getDialogStatus(), 0);  // a transfer error
        HttpConnectionTestPeer::clickRetry(nullptr);
        if (!r.finish) {
            ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
            decideAtLineChoice(b, !r.quest);
        }
        ASSERT_TRUE(stepUntil([&] { return resultShown(b); }));
        const std::vector<std::string> sent = bodies(path);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], sent[1]);
        const devserver::BattleRecord record = devserver::battleRecord(device->world());
        EXPECT_EQ(record.started, 1u);
        EXPECT_EQ(record.credited, 1u);
        EXPECT_EQ(record.repeats, 1u);
        EXPECT_EQ(b->Get_Result().result, r.quest ? 2 : 1);  // the server's verdict shown
        EXPECT_FALSE(ReplayCall::pending(ReplayCall::kBattleStart));
        EXPECT_FALSE(ReplayCall::pending(ReplayCall::kBattleFinish));
    }
}

// A verdict saved while its finish could not be kept (a full disk), then
// the game killed before the reply: the resumed battle finishes from its
// save, and the server counts the battle once.
TEST_F(BattleReplay, AVerdictSavedWithoutAKeptFinishIsFinishedOnResume) {
    QuickLimits limits;  // the stalled transfer of the "killed" game ends soon
    devserver::Fault stall;
    stall.stall = true;
    stall.times = 1;
    device->server().fault("/battles/1/finish", stall);
    SceneBattle* b = enterArenaBattle(0);
    ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
    pressStart();
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    decideAtLineChoice(b, true);
    ASSERT_TRUE(stepUntil([&] { return !device->requests("/battles/1/finish").empty(); }));
    ASSERT_EQ(state(), RESTORE_BATTLE_WON);
    std::remove(ReplayCall::fileOf(ReplayCall::kBattleFinish).c_str());
    restartKeepingServer();
    SceneBattle* again = device->enterBattle();
    ASSERT_TRUE(stepUntil([&] { return runningBattle() && resultShown(again); }))
        << runningSceneName() << " mode " << (runningBattle() ? runningBattle()->Get_Mode() : -1) << "."
        << (runningBattle() ? runningBattle()->Get_SubStep() : -1) << " finishes "
        << device->requests("/battles/1/finish").size();
    EXPECT_EQ(device->requests("/battles/1/finish").size(), 2u);
    const devserver::BattleRecord record = devserver::battleRecord(device->world());
    EXPECT_EQ(record.started, 1u);
    EXPECT_EQ(record.credited, 1u);
    EXPECT_EQ(again->Get_Result().result, 1);
}

// A data folder that is full, or takes no writes, when the battle saves at
// the next line choice: the save of the line choice before stays whole and
// so does the state that names it, the player is told, and once there is
// room a restart resumes from that save.
TEST_F(BattleReplay, AFailedSaveKeepsTheLastGoodOneAndSaysSo) {
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        TearDown();
        testing_support::SmallDisk disk(dir.path() + "/Documents", 1024 * 1024);
        if (!disk.mounted()) GTEST_SKIP() << testing_support::SmallDisk::why();
        SetUp();
        SceneBattle* b = enterArenaBattle(0);
        ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
        pressStart();
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        ASSERT_EQ(state(), RESTORE_BATTLE_LINE_SELECT);
        const std::string good = readFile(device->documents("restore2.rd"));
        const int failuresBefore = StorageMessage::failures();

        PrintMsg::closeLogFile();  // a file open for writing keeps a file system from going read-only
        ASSERT_TRUE(full ? disk.fill() : disk.readOnly(true));
        playAnExchange(b);
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        EXPECT_EQ(b->Get_Player().lineUsed[0], true);
        EXPECT_EQ(readFile(device->documents("restore2.rd")), good);
        EXPECT_GT(StorageMessage::failures(), failuresBefore);
        StorageNotice* notice = StorageNotice::find(b);
        ASSERT_NE(notice, nullptr);
        notice->close(nullptr);
        EXPECT_TRUE(stepUntil([&] { return StorageNotice::find(b) == nullptr; }));

        if (full) disk.unfill();
        else ASSERT_TRUE(disk.readOnly(false));
        restart();
        // What the kill would have left: the state names the good save.
        EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_LINE_SELECT);
        SceneBattle* again = device->enterBattle();
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 1));
        EXPECT_TRUE(again->isRestored());
        EXPECT_FALSE(again->Get_Player().lineUsed[0]);  // the exchange after the good save is not in it
        EXPECT_EQ(device->startCalls(), 0u);
        TearDown();  // before the disk goes
        SetUp();
    }
}

}  // namespace
