// A quest stage killed with the app comes back where the player stood: for
// each save point a first child process plays a stage against the local
// server until that point's quest file is written, tells the parent, and
// is killed there (SIGKILL); a second child starts again on the same data
// folder, routes the stored resume state as the start-up does (quest select
// resuming the stage, the battle, the shop page, the quest result) and must
// stand where the first left off: the same square and route, each drop
// once, no encounter or suspend repeated, and a finish counted once even
// when the server took it and its reply never came. Killed after a
// square's reward, the restarted map also walks on to the goal: the finish
// answered, its drops each once in the stored record and in what the
// server took. Walks killed after a step picked at random (seeded, the
// seed in the failure's trace) come back to the same walk's end.
//
// The parent only forks, waits, kills and reads files: no thread of the
// game runs in it, so every child starts from a clean process image. The
// game server runs in a process of its own for each round (the stage
// running, as its start left it), outliving the killed device: what it
// took from both is the server's view (no second suspend, one finish).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QuestKit.h"
#include "Common/JSON.h"
#include "Common/RestoreState.h"
#include "Common/StartSceneRules.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Quest/QuestLeaveRules.h"
#include "Scene/SceneRoutes.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Quest.h"
#include "support/ForkedServer.h"
#include "support/TestSupport.h"

namespace {

using mivet::SceneQuest;
using testing_support::readFile;
using testing_support::writeFile;

// How the first child reaches its point.
enum class Play {
    Open,     // a stage as quest select hands it over, opened
    Walk,     // ...then steps walked from the start
    MikoShop, // ...then the miko symbol met where the piece stands
    Record,   // a record as a departure left it, the map opened on it
};

struct Point {
    const char* name;
    int stage;
    Play play;
    int steps;       // Walk
    int reason;      // Record: the leave reason
    int restore;     // Record: the resume state the departure left
    int killAt;      // the state whose file is written when the kill comes
    const char* then; // what the restarted game shows: "map", "drops", "event", "finish", "battle", "shop", "result"
    int suspends = 0;  // the suspends the server took from both devices
    int finishes = 0;  // ...and the finishes (a repeat is not one)
    int endX = -1, endY = -1;  // where the piece ends on the map (-1: where it stood at the kill)
    // The server takes the first finish but holds its reply back: the kill
    // comes once the stage has ended on the server and not on the device.
    bool holdFinishReply = false;
    int finishCalls = -1;  // the finish calls the server saw (-1: one or two)
    // The map goes on from the square to the goal and its finish, which
    // carries this many drops (-1: the map stops at the square).
    int goalDrops = -1;
    // Walk: the kill waits for the save of the step onto this row (-1: the first save).
    int killY = -1;
};

// 100105: six plain squares from the start, then the NPC square; 100103:
// the record stands on its NPC square; 100101: the miko symbol.
const Point kPoints[] = {
    {"stage started", 100105, Play::Open, 0, 0, 0, RESTORE_MAP_STARTED, "map"},
    // Killed after the die's first step: the restarted map walks the two left.
    {"a step", 100105, Play::Walk, 3, 0, 0, RESTORE_MAP_STEP, "map", 0, 0, 3, 10},
    {"before the rival battle", 100105, Play::Walk, 7, 0, 0, RESTORE_LEAVE_MAP_FOR_BATTLE, "battle", 1},
    // The square's reward once, then on to the goal (7,0) and its finish.
    {"after the rival battle", 100103, Play::Record, 0, QUEST_LEAVE_BATTLE, RESTORE_BATTLE_WON, RESTORE_MAP_AFTER_BATTLE,
     "drops", 0, 1, 7, 0, false, 1, 3},
    {"after the kagami page", 100103, Play::Record, 0, QUEST_LEAVE_KAGAMI_BATTLE, RESTORE_LEAVE_MAP_FOR_BATTLE,
     RESTORE_MAP_AFTER_KAGAMI, "event", 0, 1, 7, 0, false, 1, 0},
    // The finish may have gone out before the kill: sent again, it is a repeat.
    {"after the boss battle", 100103, Play::Record, 0, QUEST_LEAVE_STAGE_BOSS, RESTORE_BATTLE_WON,
     RESTORE_MAP_AFTER_BOSS, "finish", 0, 1},
    {"after the finish was taken, its reply held", 100103, Play::Record, 0, QUEST_LEAVE_STAGE_BOSS,
     RESTORE_BATTLE_WON, RESTORE_MAP_AFTER_BOSS, "finish", 0, 1, -1, -1, true, 2},
    {"before the shop page", 100101, Play::MikoShop, 0, 0, 0, RESTORE_QUEST_SHOP, "shop", 1},
    {"after the shop page", 100103, Play::Record, 0, QUEST_LEAVE_MIKO_SHOP, RESTORE_QUEST_SHOP, RESTORE_MAP_AFTER_SHOP,
     "event", 0, 1, 7, 0, false, 1, 0},
    {"stage cleared", 100103, Play::Record, 0, QUEST_LEAVE_STAGE_BOSS, RESTORE_BATTLE_WON, RESTORE_STAGE_FINISHED,
     "result", 0, 1},
};

// What the first child had when its point was saved.
struct Facts {
    int x = -1, y = -1;  // the square the piece stood on
    int routes = 0;
    int cards = 0;
    int reason = 0;
    std::vector<int> route;  // the record's chip ids
};

std::string factsText(const Facts& f) {
    picojson::object o;
    JSON::setObject(o, "x", f.x);
    JSON::setObject(o, "y", f.y);
    JSON::setObject(o, "routes", f.routes);
    JSON::setObject(o, "cards", f.cards);
    JSON::setObject(o, "reason", f.reason);
    picojson::array route;
    for (int id : f.route) route.push_back(picojson::value(static_cast<int64_t>(id)));
    o["route"] = picojson::value(route);
    return JSON::serialize(o);
}

Facts readFacts(const std::string& path) {
    const picojson::object o = JSON::JSONParse(readFile(path).c_str());
    Facts f;
    f.x = JSON::getInteger(o, "x");
    f.y = JSON::getInteger(o, "y");
    f.routes = JSON::getInteger(o, "routes");
    f.cards = JSON::getInteger(o, "cards");
    f.reason = JSON::getInteger(o, "reason");
    for (const picojson::value& v : JSON::getArray(o, "route")) f.route.push_back(static_cast<int>(v.get<double>()));
    return f;
}

// One device in a child: the quest kit's, its documents folder the data
// folder both children share.
class Device : public quest_test::QuestTest {
public:
    Device(const std::string& root, const std::string& report) : root_(root), report_(report) {}
    void TestBody() override {}

    [[noreturn]] void fail(int code, const std::string& why) {
        writeFile(report_, why);
        _exit(code);
    }

    void start(const std::string& server) {
        externalServer = server;
        SetUpTestSuite();
        SetUp();
        // The documents are the shared data folder's (made before any file is written).
        const std::string docs = dir.path() + "/Documents";
        if (std::system(("rm -rf '" + docs + "'").c_str()) != 0 ||
            ::symlink((root_ + "/Documents").c_str(), docs.c_str()) != 0)
            fail(2, "no shared documents");
    }

    // The first child: the stage played to the point, the parent told, then
    // it waits for its end.
    [[noreturn]] void playToKill(const Point& p, const std::string& server, int toldFd) {
        start(server);
        gameData* gd = gameData::getInstance();
        if (p.play == Play::Record) {
            storeRecord(p.stage, p.reason, p.restore, wayToNpc());
            if (!gd->Save_QuestData(p.restore)) fail(3, "the departure's record was not saved");
        } else {
            prepare(p.stage);
            runStage(p.stage);
            gd->resumeStored = false;
            if (!gd->Save_QuestData(RESTORE_STAGE_STARTED)) fail(3, "the handed-over stage was not saved");
        }
        open();
        if (!map) fail(4, "no map");
        if (p.play == Play::Walk || p.play == Play::MikoShop) {
            if (!untilIdle()) fail(5, "the map never waited for its die");
            if (p.play == Play::Walk) walk(p.steps);
            else map->setMikoShopEncount(map->chip->current->x, map->chip->current->y);
        }
        if (!stepUntil([&] {
                // The saved record's last square: its file was written in the same frame.
                const QuestInfo_& q = gd->questResume;
                return gd->Get_RestoreState() == p.killAt &&
                       (p.killY < 0 || (q.routeCount > 0 && q.routeC[q.routeCount - 1] == p.killY));
            }))
            fail(6, "state " + std::to_string(p.killAt) + " never saved (at " + std::to_string(gd->Get_RestoreState()) +
                        ")");
        if (p.holdFinishReply && !stepUntil([&] { return testing_support::exists(root_ + "/finish-taken"); }))
            fail(8, "the server never took the finish");
        Facts f;
        SceneQuest* m = runningMap();
        if (m && m->chip && m->chip->current) {
            f.x = m->chip->current->x;
            f.y = m->chip->current->y;
        }
        f.routes = gd->questResume.routeCount;
        f.cards = gd->questResume.cardCount;
        f.reason = gd->questResume.leaveReason;
        for (int i = 0; i < f.routes && i < QuestInfo_::kMaxRoutes; ++i) f.route.push_back(gd->questResume.routeA[i]);
        writeFile(root_ + "/facts.json", factsText(f));
        const char c = 1;
        if (::write(toldFd, &c, 1) != 1) _exit(7);
        for (;;) ::pause();
    }

    // The second child: a launch on the files, routed as the start-up
    // routes a stored resume state, then what the player sees checked.
    [[noreturn]] void resumeAndCheck(const Point& p, const std::string& server, const Facts& before) {
        start(server);
        gameData* gd = gameData::getInstance();
        preparePlayer();
        gd->Load_RestoreState();
        const int state = gd->Get_RestoreState();
        if (state != p.killAt) fail(20, "the files say state " + std::to_string(state));
        if (!StartSceneRules::checkRestore(state, gd->tutorialInProgress).resume) fail(21, "no resume at this state");
        const StartSceneRules::RouteResult r = StartSceneRules::routeRestore(
            state, gd->tutorialInProgress, gd->battleFromQuest, [gd] { return gd->Load_QuestData(); });
        if (r.setBattleFromQuest) gd->battleFromQuest = true;
        runScene();  // the start scene's place
        switch (r.route) {
            case StartSceneRules::Route::QuestSelect: SceneRoutes::replace(SceneId::QuestSelect); break;
            case StartSceneRules::Route::Battle: SceneRoutes::replace(SceneId::Battle); break;
            case StartSceneRules::Route::QuestResult: SceneRoutes::replace(SceneId::QuestResult); break;
            case StartSceneRules::Route::MikoShop:
                UtilFunc::callWebView(QuestLeaveRules::mikoPageUrl(gameData::Get_HostUrl(), gd->stageId).c_str(),
                                      UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
                break;
            default: fail(22, std::string("routed to ") + StartSceneRules::routeName(r.route));
        }
        const std::string then = p.then;
        if (then == "battle") {
            if (!untilScreen("SceneBattle")) fail(23, "no battle: " + runningScreen());
            if (!gd->battleFromQuest) fail(24, "the battle is not the quest's");
            if (gd->questResume.leaveReason != before.reason) fail(25, "the battle lost its leave reason");
            _exit(0);
        }
        if (then == "shop") {
            if (!untilScreen("SceneWebView")) fail(26, "no shop page: " + runningScreen());
            if (gd->webViewUrl.find("qst_encounter_mikoshop.html?stage_id=" + std::to_string(p.stage)) ==
                std::string::npos)
                fail(27, "the page opened is " + gd->webViewUrl);
            _exit(0);
        }
        if (then == "result") {
            if (!untilScreen("SceneQuestResult")) fail(28, "no quest result: " + runningScreen());
            if (JSON::getInteger(gd->questJson[2], "stage_id") != p.stage) fail(29, "the finish reply was lost");
            if (gd->questResume.cardCount != before.cards) fail(30, "the result's record lost drops");
            _exit(0);
        }
        // The map again, through quest select's resume.
        if (!stepUntil([&] { return (map = runningMap()) != nullptr && map->chip && map->chip->current; }))
            fail(31, "no map: " + runningScreen());
        if (then == "map") {
            if (!untilIdle()) fail(32, "the map never waited for its die");
        } else if (then == "drops") {
            if (!stepUntil([&] { return map->questInfo->battleCounter == 1; })) fail(33, "the battle drops never came");
            // The rival's three drops, once.
            if (map->questInfo->cardCount != before.cards + 3) fail(34, "drops " + std::to_string(map->questInfo->cardCount));
        } else if (then == "event") {
            if (!stepUntil([&] { return map->chipEventDone(); })) fail(35, "the square's encounter never ended");
            if (map->questInfo->cardCount != before.cards) fail(36, "drops " + std::to_string(map->questInfo->cardCount));
        }
        if (p.goalDrops >= 0) {
            // On from the square: the die's step to the goal, whose finish is
            // answered, with the map never leaving for a second encounter.
            const int cards = map->questInfo->cardCount, battles = map->questInfo->battleCounter;
            if (!untilIdle()) fail(43, "the map never waited for its die after the square");
            walk(1);
            bool left = false;
            if (!stepUntil([&] {
                    left = left || runningMap() != map;
                    return left || gd->Get_RestoreState() == RESTORE_STAGE_FINISHED;
                }) || left)
                fail(44, "no finish from the goal: " + runningScreen() + " at state " +
                             std::to_string(gd->Get_RestoreState()));
            if (JSON::getInteger(gd->questJson[2], "stage_id") != p.stage) fail(45, "the finish reply was not kept");
            if (map->questInfo->cardCount != cards || map->questInfo->battleCounter != battles)
                fail(46, "the way to the goal gained again: drops " + std::to_string(map->questInfo->cardCount) +
                             ", battles " + std::to_string(map->questInfo->battleCounter));
            // The file the finish left holds the drops once.
            if (!gd->Load_QuestData() || gd->questResume.cardCount != before.cards + p.goalDrops)
                fail(47, "the finished record holds " + std::to_string(gd->questResume.cardCount) + " drops");
        } else if (then == "finish") {
            if (!stepUntil([&] { return gd->Get_RestoreState() == RESTORE_STAGE_FINISHED; })) fail(37, "no finish reply");
            if (JSON::getInteger(gd->questJson[2], "stage_id") != p.stage) fail(38, "the finish reply was not kept");
        }
        const int endX = p.endX >= 0 ? p.endX : before.x, endY = p.endY >= 0 ? p.endY : before.y;
        if (map->chip->current->x != endX || map->chip->current->y != endY)
            fail(40, "the piece stands on " + std::to_string(map->chip->current->x) + "," +
                         std::to_string(map->chip->current->y) + ", not " + std::to_string(endX) + "," +
                         std::to_string(endY));
        // The route goes on from the one saved (the same one where the piece stayed).
        const QuestInfo_& q = *map->questInfo;
        if (p.endX < 0 ? q.routeCount != before.routes : q.routeCount <= before.routes)
            fail(41, "route " + std::to_string(q.routeCount) + " after " + std::to_string(before.routes));
        for (int i = 0; i < before.routes; ++i)
            if (q.routeA[i] != before.route[static_cast<size_t>(i)]) fail(42, "route entry " + std::to_string(i) + " changed");
        _exit(0);
    }

private:
    std::string root_;
    std::string report_;
};

// ---- the server's process

using ServerProcess = testing_support::ForkedServer;

// Serves the fixture world with the stage running until SIGTERM, then
// leaves what it took: the suspends, the finishes and the finish calls
// (repeats included).
[[noreturn]] void serve(const std::string& root, const std::string& recordFile, int portPipe, const Point& p) {
    const int stage = p.stage;
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);  // before any thread: sigwait takes it
    devserver::World world(MIVET_FIXTURES_DIR);
    devserver::Server server;
    world.install(server);
    world.questState->running = stage;
    const std::string finishPath = "/stages/" + std::to_string(stage) + "/finish.json";
    if (p.holdFinishReply) {
        devserver::Fault held;
        held.trickle = std::chrono::milliseconds(1000);  // the reply, a byte a second
        held.times = 1;
        server.fault(finishPath, held);
        // Tells the device's test when the finish has been taken.
        std::thread([&world, root] {
            for (;;) {
                {
                    std::lock_guard<std::mutex> hold(world.lock());
                    if (!world.questState->finishes.empty()) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            writeFile(root + "/finish-taken", "1");
        }).detach();
    }
    if (!server.start()) _exit(40);
    const int port = server.port();
    if (::write(portPipe, &port, sizeof port) != sizeof port) _exit(41);
    ::close(portPipe);
    int sig = 0;
    sigwait(&term, &sig);
    server.stop();
    picojson::object out;
    {
        std::lock_guard<std::mutex> hold(world.lock());
        JSON::setObject(out, "suspends", static_cast<int>(world.questState->suspends.size()));
        JSON::setObject(out, "finishes", static_cast<int>(world.questState->finishes.size()));
    }
    // The drops the first finish carried, and how many of them were distinct.
    if (!world.questState->finishes.empty()) {
        const picojson::object body = JSON::JSONParse(world.questState->finishes.front().c_str());
        std::set<std::string> seen;
        const picojson::array& drops = JSON::getArray(body, "drops");
        for (const picojson::value& d : drops) seen.insert(d.serialize());
        JSON::setObject(out, "finish_drops", static_cast<int>(drops.size()));
        JSON::setObject(out, "distinct_drops", static_cast<int>(seen.size()));
    }
    int finishCalls = 0;
    for (const devserver::Request& rq : server.requests())
        if (rq.path == finishPath) ++finishCalls;
    JSON::setObject(out, "finish_calls", finishCalls);
    writeFile(recordFile, JSON::serialize(out));
    _exit(0);
}

ServerProcess startServer(const std::string& root, const Point& p) {
    const std::string record = root + "/server-record.json";
    return testing_support::forkServer(record, [&](int portFd) { serve(root, record, portFd, p); });
}

picojson::object stopServer(ServerProcess& s) { return testing_support::stopForkedServer(s); }

// ---- the rounds

// Waits for a child at most limit; a child that hangs is ended.
int waitChild(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

int stateOnDisk(const std::string& docs) {
    const std::string restore = readFile(docs + "/restore.rd");
    return restore.size() >= 4 ? static_cast<unsigned char>(restore[0]) | static_cast<unsigned char>(restore[1]) << 8
                               : -1;
}

// One round: the server up, the first child played to its point and
// killed there, the second restarted on its files and checked.
void playRound(const std::string& root, const Point& p) {
    const std::string report = root + "/report.txt";
    ASSERT_EQ(std::system(("mkdir -p '" + root + "/Documents'").c_str()), 0);
    auto why = [&] { return testing_support::exists(report) ? readFile(report) : std::string("(no report)"); };

    ServerProcess server = startServer(root, p);
    ASSERT_FALSE(server.base.empty()) << "the server did not start";
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::close(told[0]);
        ::setenv("TMPDIR", root.c_str(), 1);  // the child's own folders go with the round's
        Device(root, report).playToKill(p, server.base, told[1]);
    }
    ::close(told[1]);
    char c = 0;
    const bool reached = ::read(told[0], &c, 1) == 1;
    ::close(told[0]);
    if (reached) ::kill(first, SIGKILL);
    const int ended = waitChild(first, std::chrono::seconds(90));
    const int left = stateOnDisk(root + "/Documents");
    bool resumed = false;
    if (reached && ended == 128 + SIGKILL && left == p.killAt) {
        const Facts before = readFacts(root + "/facts.json");
        pid_t second = ::fork();
        if (second == 0) {
            ::setenv("TMPDIR", root.c_str(), 1);
            Device(root, report).resumeAndCheck(p, server.base, before);
        }
        resumed = second > 0 && waitChild(second, std::chrono::seconds(90)) == 0;
    }
    const picojson::object record = stopServer(server);
    // Checked once the server has stopped: a failed round leaves no process behind.
    ASSERT_TRUE(reached) << "exit " << ended << ": " << why();
    ASSERT_EQ(ended, 128 + SIGKILL);
    ASSERT_EQ(left, p.killAt);
    ASSERT_TRUE(resumed) << why();
    // The server's view of both devices.
    EXPECT_EQ(JSON::getInteger(record, "suspends"), p.suspends) << JSON::serialize(record);
    EXPECT_EQ(JSON::getInteger(record, "finishes"), p.finishes) << JSON::serialize(record);
    if (p.finishCalls >= 0) EXPECT_EQ(JSON::getInteger(record, "finish_calls"), p.finishCalls) << JSON::serialize(record);
    else EXPECT_LE(JSON::getInteger(record, "finish_calls"), 2) << JSON::serialize(record);
    if (p.goalDrops >= 0) {
        EXPECT_EQ(JSON::getInteger(record, "finish_drops"), p.goalDrops) << JSON::serialize(record);
        EXPECT_EQ(JSON::getInteger(record, "distinct_drops"), p.goalDrops) << JSON::serialize(record);
    }
}

TEST(QuestKill, AKilledStageComesBackWhereItWasSaved) {
    testing_support::TempDir dir;
    const char* only = std::getenv("MIVET_KILL_POINT");  // one point's name, to look at it alone
    for (const Point& p : kPoints) {
        if (only && *only && std::string(only) != p.name) continue;
        SCOPED_TRACE(p.name);
        playRound(dir.path() + "/" + std::to_string(&p - kPoints), p);
        if (HasFatalFailure()) return;  // the others would only wait out their limits too
    }
}

// Walks of 100105's plain squares killed after a step picked at random:
// whichever step's file the kill found, the restarted map walks the rest
// and stands where the whole walk ends. MIVET_KILL_SEED repeats a run.
TEST(QuestKill, WalksKilledAfterARandomStepEndWhereTheWalkEnds) {
    testing_support::TempDir dir;
    const char* given = std::getenv("MIVET_KILL_SEED");
    const unsigned seed = given && *given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
                                          : std::random_device()();
    SCOPED_TRACE("MIVET_KILL_SEED=" + std::to_string(seed));
    std::mt19937 pick(seed);
    for (int round = 0; round < 3; ++round) {
        // Six plain squares up the column from (3,16), one every other row.
        const int steps = std::uniform_int_distribution<int>(1, 6)(pick);
        const int killAfter = std::uniform_int_distribution<int>(1, steps)(pick);
        const std::string name =
            std::to_string(steps) + " steps, killed after step " + std::to_string(killAfter);
        SCOPED_TRACE(name);
        Point p{"random walk", 100105, Play::Walk, steps, 0, 0, RESTORE_MAP_STEP, "map"};
        p.killY = 16 - 2 * killAfter;
        if (killAfter < steps) {  // else it stands where it was killed, on the same route
            p.endX = 3;
            p.endY = 16 - 2 * steps;
        }
        playRound(dir.path() + "/" + std::to_string(round), p);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
