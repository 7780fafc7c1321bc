// A battle's start and finish counted once however the game is killed
// between sending one and saving its reply. Each round, the game server
// runs in a process of its own (it outlives the devices); a first device
// process plays an arena or quest battle to the moment its start or finish
// goes out and is ended there (by itself after a number of frames, or by
// SIGKILL from the parent after a random wait); further devices start again
// from the files, and the last plays on until the result is shown. The
// server's record must then hold one battle started and one finish
// credited, every further call a repeat answered from its record.
//
// The parent only forks, waits, kills and reads files: no thread runs in
// it, so every child starts from a clean process image.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BattleSceneKit.h"
#include "Common/JSON.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattlePvPMenu.h"
#include "Http/ReplayCall.h"
#include "devserver/routes/Domains.h"
#include "support/ForkedServer.h"

using namespace battlescene;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

enum class Call { Start, Finish };
enum class Verdict { Win, Loss };

struct Plan {
    bool quest = false;
    Call call = Call::Finish;
    Verdict verdict = Verdict::Win;
    int serverDelayMs = 0;  // the server holds the call this long before it answers
    // How the first device ends: after this many frames once the call is
    // out (>= 0), or killed by the parent this many microseconds after
    // (signalUs >= 0).
    int exitFrames = -1;
    int signalUs = -1;
    // A second device, killed this many frames after its launch (-1: the
    // second device plays on to the result).
    int secondExitFrames = -1;
};

std::string describe(const Plan& p) {
    std::string s = p.quest ? "quest " : "arena ";
    s += p.call == Call::Start ? "start" : "finish";
    s += p.verdict == Verdict::Win ? " won" : " lost";
    if (p.serverDelayMs) s += " server delay " + std::to_string(p.serverDelayMs) + " ms";
    if (p.exitFrames >= 0) s += ", ends " + std::to_string(p.exitFrames) + " frames after sending";
    if (p.signalUs >= 0) s += ", killed " + std::to_string(p.signalUs) + " us after sending";
    if (p.secondExitFrames >= 0) s += ", resumed device ends after " + std::to_string(p.secondExitFrames) + " frames";
    return s;
}

[[noreturn]] void fail(const std::string& report, int code, const std::string& why) {
    writeFile(report, why);
    _exit(code);
}

// ---- the server's process

using ServerProcess = testing_support::ForkedServer;

std::string finishPath() { return "/battles/1/finish"; }
std::string startPath(bool quest) { return quest ? "/npc_battles" : "/battles"; }

// The record the server leaves when told to stop: its battle record, the
// arena's record and every start and finish call with its status.
[[noreturn]] void serve(const std::string& recordFile, int portPipe, const Plan& plan) {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);  // before any thread: sigwait takes it
    devserver::World world(fixtures());
    devserver::Server server;
    world.install(server);
    if (plan.serverDelayMs > 0) {
        devserver::Fault slow;
        slow.delay = std::chrono::milliseconds(plan.serverDelayMs);
        slow.times = 1;
        server.fault(plan.call == Call::Start ? startPath(plan.quest) : finishPath(), slow);
    }
    long long arenaBefore = 0;
    {
        std::lock_guard<std::mutex> hold(world.lock());
        if (const devserver::World::ArenaState* a = world.arenaState.get()) arenaBefore = a->attackWin + a->attackLose;
    }
    if (!server.start()) _exit(40);
    const int port = server.port();
    if (::write(portPipe, &port, sizeof port) != sizeof port) _exit(41);
    ::close(portPipe);
    int sig = 0;
    sigwait(&term, &sig);
    server.stop();
    const devserver::BattleRecord r = devserver::battleRecord(world);
    picojson::object out;
    JSON::setObject(out, "started", static_cast<int>(r.started));
    JSON::setObject(out, "credited", static_cast<int>(r.credited));
    JSON::setObject(out, "repeats", static_cast<int>(r.repeats));
    {
        std::lock_guard<std::mutex> hold(world.lock());
        const devserver::World::ArenaState* a = world.arenaState.get();
        JSON::setObject(out, "arena_finished", a ? static_cast<int>(a->attackWin + a->attackLose - arenaBefore) : 0);
    }
    int starts = 0, finishes = 0;
    for (const devserver::Request& rq : server.requests()) {
        if (rq.path == startPath(plan.quest)) ++starts;
        if (rq.path == finishPath()) ++finishes;
    }
    JSON::setObject(out, "start_calls", starts);
    JSON::setObject(out, "finish_calls", finishes);
    writeFile(recordFile, JSON::serialize(out));
    _exit(0);
}

ServerProcess startServer(const std::string& dir, const Plan& plan) {
    const std::string record = dir + "/server-record.json";
    std::remove(record.c_str());
    return testing_support::forkServer(record, [&](int portFd) { serve(record, portFd, plan); });
}

picojson::object stopServer(ServerProcess& s) { return testing_support::stopForkedServer(s); }

// ---- the devices

// The call went out: the scene waits for its reply.
bool sent(SceneBattle* b, Call call) {
    if (call == Call::Start) return b->Get_Mode() == MODE_PRE_BATTLE && b->Get_SubStep() == 3;
    return b->Get_Mode() == MODE_RESULT && b->Get_SubStep() == 1;
}

// One device: a new launch from the files (the first one also leaves the
// map or the hub for the battle), the battle played forward. A device that
// is to end does so exitFrames frames after the call went out (the first)
// or after its launch (a later one); sentPipe gets a byte when the call is
// out. A device that plays on ends once the result shows, exit 0.
[[noreturn]] void device(const std::string& dir, const std::string& base, const Plan& plan, bool first, int exitFrames,
                         int sentPipe) {
    const std::string report = dir + "/report.txt";
    Device::initProcess();
    Device d(dir, base);
    d.launch();
    if (first) {
        if (plan.quest) d.leaveMapForBattle(2, 0, 88);
        else d.leaveHubForBattle(0);
    }
    SceneBattle* b = d.enterBattle();
    if (!b) fail(report, 10, "no battle");
    bool out = false;
    int framesLeft = exitFrames;
    bool decided = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        b = runningBattle();
        if (!b) fail(report, 11, "the battle left before its result: " + runningSceneName());
        if (first && !out && sent(b, plan.call)) {
            out = true;
            if (sentPipe >= 0) {
                const char c = 1;
                if (::write(sentPipe, &c, 1) != 1) _exit(12);
            }
        }
        if ((!first || out) && framesLeft >= 0 && framesLeft-- == 0) _exit(0);
        if (b->Get_Mode() == MODE_PRE_BATTLE && b->Get_SubStep() == 1 && b->Get_PvPMenu() &&
            !b->Get_PvPMenu()->isStartRequested())
            b->Get_PvPMenu()->startBattle();
        if (b->Get_Mode() == MODE_SELECT_LINE && b->Get_SubStep() == 5 && !decided) {
            decided = true;
            decideAtLineChoice(b, plan.verdict == Verdict::Win);
        }
        if (resultShown(b) && framesLeft < 0) {
            const int state = gameData::getInstance()->Get_RestoreState();
            const int want = plan.verdict == Verdict::Win ? RESTORE_BATTLE_WON : RESTORE_BATTLE_LOST;
            if (state != want) fail(report, 13, "the result shows at resume state " + std::to_string(state));
            if (ReplayCall::pending(ReplayCall::kBattleStart) || ReplayCall::pending(ReplayCall::kBattleFinish))
                fail(report, 14, "a call is still kept at the result");
            const int verdict = b->Get_Result().result;
            if (verdict != (plan.verdict == Verdict::Win ? 1 : 2))
                fail(report, 15, "the result shows the server's verdict " + std::to_string(verdict));
            _exit(0);
        }
        step();
    }
    fail(report, 16, "no result within 60 s: mode " + std::to_string(b ? b->Get_Mode() : -1));
}

int waitChild(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// Where a killed device left its files: the resume state and the calls kept.
std::string leftAt(const std::string& dir) {
    const std::string restore = readFile(dir + "/Documents/restore.rd");
    const int state = restore.size() >= 4 ? static_cast<unsigned char>(restore[0]) : -1;
    std::string s = "state " + std::to_string(state);
    if (testing_support::exists(dir + "/Documents/call_battle_start.rd")) s += " + kept start";
    if (testing_support::exists(dir + "/Documents/call_battle_finish.rd")) s += " + kept finish";
    return s;
}

// Runs one round; the kills it made are added to kills, where the first
// device left its files to seen.
void round(const std::string& dir, const Plan& plan, int& kills, std::map<std::string, int>& seen, int& credited,
           int& rightRounds) {
    for (const char* f : {"restore.rd", "restore1.rd", "restore2.rd", "restore3.rd", "DebugLog.txt",
                          "call_battle_start.rd", "call_battle_finish.rd"})
        std::remove((dir + "/Documents/" + f).c_str());
    const std::string report = dir + "/report.txt";
    std::remove(report.c_str());
    auto why = [&] { return testing_support::exists(report) ? readFile(report) : std::string(); };

    ServerProcess server = startServer(dir, plan);
    ASSERT_FALSE(server.base.empty()) << "the server did not start";

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::close(fds[0]);
        device(dir, server.base, plan, true, plan.exitFrames, plan.signalUs >= 0 ? fds[1] : -1);
    }
    ::close(fds[1]);
    if (plan.signalUs >= 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) == 1) {
            std::this_thread::sleep_for(std::chrono::microseconds(plan.signalUs));
            ::kill(first, SIGKILL);
        }
    }
    ::close(fds[0]);
    const int ended = waitChild(first, std::chrono::seconds(90));
    ++kills;
    ++seen[std::string(plan.call == Call::Start ? "start: " : "finish: ") + leftAt(dir)];
    if (plan.signalUs >= 0) EXPECT_TRUE(ended == 128 + SIGKILL || ended == 0) << ended << " " << why();
    else EXPECT_EQ(ended, 0) << why();

    if (plan.secondExitFrames >= 0) {
        pid_t second = ::fork();
        ASSERT_GE(second, 0);
        if (second == 0) device(dir, server.base, plan, false, plan.secondExitFrames, -1);
        EXPECT_EQ(waitChild(second, std::chrono::seconds(90)), 0) << why();
        ++kills;
    }
    pid_t last = ::fork();
    ASSERT_GE(last, 0);
    if (last == 0) device(dir, server.base, plan, false, -1, -1);
    EXPECT_EQ(waitChild(last, std::chrono::seconds(90)), 0) << why();

    const picojson::object record = stopServer(server);
    credited += JSON::getInteger(record, "credited");
    if (JSON::getInteger(record, "started") == 1 && JSON::getInteger(record, "credited") == 1) ++rightRounds;
    EXPECT_EQ(JSON::getInteger(record, "started"), 1) << JSON::serialize(record);
    EXPECT_EQ(JSON::getInteger(record, "credited"), 1) << JSON::serialize(record);
    // Every call after the first of its kind was a repeat, answered from
    // the server's record.
    EXPECT_EQ(JSON::getInteger(record, "start_calls") + JSON::getInteger(record, "finish_calls") - 2,
              JSON::getInteger(record, "repeats"))
        << JSON::serialize(record);
    if (!plan.quest) {
        EXPECT_EQ(JSON::getInteger(record, "arena_finished"), 1) << JSON::serialize(record);
    }
}

// The table: both battle kinds, both calls, ended by itself at frames
// spread over the wait for the reply (with and without a slow server) and
// killed by a signal at random times, a few rounds with a second kill of
// the resumed device.
std::vector<Plan> plans(std::mt19937& rng) {
    std::vector<Plan> out;
    for (bool quest : {false, true}) {
        for (Call call : {Call::Start, Call::Finish}) {
            const Verdict verdict = quest ? Verdict::Loss : Verdict::Win;
            for (int frames : {0, 1, 2, 3, 5, 8}) {
                for (int delay : {0, 120}) {
                    Plan p;
                    p.quest = quest;
                    p.call = call;
                    p.verdict = verdict;
                    p.exitFrames = frames;
                    p.serverDelayMs = delay;
                    out.push_back(p);
                }
            }
            for (int i = 0; i < 6; ++i) {
                Plan p;
                p.quest = quest;
                p.call = call;
                p.verdict = i % 2 ? Verdict::Win : Verdict::Loss;
                p.signalUs = static_cast<int>(rng() % 150000);
                p.serverDelayMs = i % 3 == 0 ? 60 : 0;
                out.push_back(p);
            }
            Plan twice;
            twice.quest = quest;
            twice.call = call;
            twice.verdict = verdict;
            twice.exitFrames = 1;
            twice.serverDelayMs = 120;
            twice.secondExitFrames = static_cast<int>(8 + rng() % 20);
            out.push_back(twice);
        }
    }
    return out;
}

TEST(BattleReplayKill, AStartOrFinishInterruptedAnywhereCountsOnceAndTheResultIsShown) {
    testing_support::TempDir dir;
    const unsigned seed = std::getenv("MIVET_KILL_SEED") ? std::atoi(std::getenv("MIVET_KILL_SEED")) : 20270117u;
    std::mt19937 rng(seed);
    int kills = 0, credited = 0, rightRounds = 0;
    std::map<std::string, int> seen;
    const std::vector<Plan> table = plans(rng);
    for (const Plan& p : table) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + describe(p));
        round(dir.path(), p, kills, seen, credited, rightRounds);
        if (HasFatalFailure()) return;
    }
    // The figures of the run.
    std::printf("kills tried: %d over %zu rounds; finishes credited: %d; rounds with one battle started and one "
                "credited: %d\n",
                kills, table.size(), credited, rightRounds);
    for (const auto& s : seen) std::printf("  %3d kills left %s\n", s.second, s.first.c_str());
    // The kills reached the points that matter: a start out with no reply
    // saved (the map's or the panel's state), a finish out with the
    // verdict saved and no reply.
    int startOut = 0, finishOut = 0;
    for (const auto& s : seen) {
        if (s.first.find("start: state 17 + kept start") == 0 || s.first.find("start: state 18 + kept start") == 0)
            startOut += s.second;
        if (s.first.find("finish: state 15 + kept finish") == 0 || s.first.find("finish: state 16 + kept finish") == 0)
            finishOut += s.second;
    }
    EXPECT_GT(startOut, 0);
    EXPECT_GT(finishOut, 0);
}

}  // namespace
