// A battle killed at a random point comes back where it was saved: each
// round a child process runs a battle to a random save point (after the
// start reply, at the line choice after some exchanges, in the arena's
// pre-battle) and ends there at once, as the system ends a killed app; a
// second child starts again from the files and must resume at the saved
// mode with the same sides, phase and log (the file it writes at that point
// is the file the first one left), without a second start call or confirm.
//
// The parent only forks, waits and reads files: no thread of the game runs
// in it, so every child starts from a clean process image.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "BattleSceneKit.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattlePvPMenu.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"

using namespace battlescene;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

struct Plan {
    bool quest = true;
    int stage = 0;       // 0 after the start reply, 1 at the line choice, 2 before the battle starts
    int exchanges = 0;   // played before a line-choice kill
    int extraFrames = 0; // run after the point before the kill
};

std::string reportFile(const std::string& dir) { return dir + "/report.txt"; }

[[noreturn]] void fail(const std::string& dir, int code, const std::string& why) {
    writeFile(reportFile(dir), why);
    _exit(code);
}

bool untilMode(int mode, int subStep) {
    return stepUntil([&] {
        SceneBattle* b = runningBattle();
        return b && b->Get_Mode() == mode && b->Get_SubStep() >= subStep;
    });
}

void playAnExchange(SceneBattle* b, int line, int damage) {
    PLAYER_INFO& p = b->Get_Player();
    PLAYER_INFO& e = b->Get_Enemy();
    p.line = line;
    b->Get_BattleLog()->Log_Attack(&p, &e, damage);
    b->Damage_HP(&e, damage, false, -1, 0);
    b->Get_BattleLog()->Log_Attack(&e, &p, damage / 3);
    b->Damage_HP(&p, damage / 3, false, -1, line);
    p.lineUsed[line] = true;
    e.line = (e.line + 1) % 3;
    b->Next_Mode(MODE_SELECT_LINE);
}

// The first child: a battle to the plan's point, then the end.
[[noreturn]] void runToKill(const std::string& dir, const Plan& plan) {
    Device::initProcess();
    Device device(dir);
    device.launch();
    if (plan.quest) device.leaveMapForBattle(2, 0, 88);
    else device.leaveHubForBattle(0);
    SceneBattle* b = device.enterBattle();
    if (!b) fail(dir, 10, "no battle");
    if (!plan.quest) {
        if (!untilMode(MODE_PRE_BATTLE, 1)) fail(dir, 11, "no pre-battle panel");
        if (plan.stage != 2) b->Get_PvPMenu()->startBattle();
    }
    if (plan.stage == 0 && !stepUntil([&] { return b->Get_Mode() >= MODE_DOWNLOAD; })) fail(dir, 12, "no start reply");
    if (plan.stage == 1) {
        if (!untilMode(MODE_SELECT_LINE, 5)) fail(dir, 13, "no line choice");
        for (int i = 0; i < plan.exchanges; ++i) {
            playAnExchange(b, i % 3, 500 + 77 * i);
            if (!untilMode(MODE_SELECT_LINE, 5)) fail(dir, 14, "no line choice after an exchange");
        }
    }
    for (int i = 0; i < plan.extraFrames; ++i) step();
    _exit(0);
}

// The second child: a new launch from the files.
[[noreturn]] void resumeAndCheck(const std::string& dir, const std::string& saved) {
    Device::initProcess();
    Device device(dir);
    device.launch();
    const int state = gameData::getInstance()->Get_RestoreState();
    SceneBattle* b = device.enterBattle();
    if (!b) fail(dir, 20, "no battle");
    auto same = [&](const char* where) {
        const std::string now = readFile(device.documents("restore2.rd"));
        if (now != saved)
            fail(dir, 21, std::string(where) + ": the file written on resuming differs (" + std::to_string(now.size()) +
                              " and " + std::to_string(saved.size()) + " bytes)");
    };
    switch (state) {
        case RESTORE_BATTLE_STARTED:
            if (!untilMode(MODE_OPENING, 0)) fail(dir, 22, "state 12 did not reach the opening");
            same("state 12");
            break;
        case RESTORE_BATTLE_LINE_SELECT:
            if (!untilMode(MODE_SELECT_LINE, 1)) fail(dir, 23, "state 13 did not reach the line choice");
            same("state 13");
            if (!b->isRestored() || b->Get_RestoreState() != 13) fail(dir, 24, "not read back from the file");
            break;
        case RESTORE_ARENA_PRE_BATTLE:
            if (!untilMode(MODE_PRE_BATTLE, 1)) fail(dir, 25, "state 18 did not reach the panel");
            if (!device.requests("/battle_arena/confirm").empty()) fail(dir, 26, "state 18 confirmed again");
            _exit(0);
        case RESTORE_LEAVE_MAP_FOR_BATTLE:
        case 0:
            // Killed before any battle state was kept: it simply starts.
            if (!stepUntil([&] { return b->Get_Mode() >= MODE_DOWNLOAD || b->Get_Mode() == MODE_PRE_BATTLE; }))
                fail(dir, 27, "a fresh battle did not start");
            _exit(0);
        default: fail(dir, 28, "unexpected resume state " + std::to_string(state));
    }
    if (device.startCalls() != 0) fail(dir, 29, "a resumed battle posted a second start call");
    if (!device.requests("/battle_arena/confirm").empty()) fail(dir, 30, "a resumed battle confirmed again");
    _exit(0);
}

// Waits for a child at most limit; a child that hangs is ended.
int waitChild(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

TEST(BattleKill, AKilledBattleComesBackWhereItWasSaved) {
    testing_support::TempDir dir;
    const unsigned seed = std::getenv("MIVET_KILL_SEED") ? std::atoi(std::getenv("MIVET_KILL_SEED")) : 20261226u;
    std::mt19937 rng(seed);
    const int rounds = 24;
    int resumedAt[19] = {};
    for (int round = 0; round < rounds; ++round) {
        Plan plan;
        plan.quest = round % 2 == 0;
        plan.stage = static_cast<int>(rng() % 3);
        plan.exchanges = static_cast<int>(rng() % 4);
        plan.extraFrames = static_cast<int>(rng() % 30);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round << (plan.quest ? " quest" : " arena")
                                        << " stage " << plan.stage << " exchanges " << plan.exchanges << " frames "
                                        << plan.extraFrames);
        for (const char* f : {"restore.rd", "restore1.rd", "restore2.rd", "restore3.rd", "DebugLog.txt", "report.txt"})
            std::remove((dir.path() + "/Documents/" + f).c_str());
        std::remove(reportFile(dir.path()).c_str());

        pid_t first = ::fork();
        ASSERT_GE(first, 0);
        if (first == 0) runToKill(dir.path(), plan);
        const int killed = waitChild(first, testing_support::kPatience);
        ASSERT_EQ(killed, 0) << (testing_support::exists(reportFile(dir.path())) ? readFile(reportFile(dir.path())) : "");

        const std::string saved = testing_support::exists(dir.path() + "/Documents/restore2.rd")
                                      ? readFile(dir.path() + "/Documents/restore2.rd")
                                      : std::string();
        const std::string restore = readFile(dir.path() + "/Documents/restore.rd");
        ASSERT_GE(restore.size(), 4u);
        const int state = static_cast<unsigned char>(restore[0]) | static_cast<unsigned char>(restore[1]) << 8;
        ++resumedAt[state >= 0 && state < 19 ? state : 0];

        pid_t second = ::fork();
        ASSERT_GE(second, 0);
        if (second == 0) resumeAndCheck(dir.path(), saved);
        const int resumed = waitChild(second, testing_support::kPatience);
        EXPECT_EQ(resumed, 0) << "state " << state << ": "
                              << (testing_support::exists(reportFile(dir.path())) ? readFile(reportFile(dir.path())) : "");
    }
    // The rounds reach every kind of save point.
    EXPECT_GT(resumedAt[RESTORE_BATTLE_STARTED], 0);
    EXPECT_GT(resumedAt[RESTORE_BATTLE_LINE_SELECT], 0);
    EXPECT_GT(resumedAt[RESTORE_ARENA_PRE_BATTLE], 0);
}

}  // namespace
