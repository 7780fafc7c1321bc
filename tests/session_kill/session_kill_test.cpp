// A player's session killed (SIGKILL, as the system ends an app) at the
// points where it keeps progress, and started again on the same data folder
// from launch (the start-up's own routing: a stored quest or battle skips
// the title, anything else waits for its Start), against the same local
// server, which outlived the device:
//   - inside the quest map after a step was saved: quest select resumes the
//     stage, the map stands on the saved square and walks on from it; the
//     stage is never started again;
//   - in the quest battle: the start-up opens the battle again by its stored
//     state, before any other screen;
//   - in the bath: a bath is never resumed: my page, then the bath from the
//     room again, the server answering the same script, one finish;
//   - during a part-time job: the next visit to the room (the server's clock
//     moved past the job's end) finishes it once; it is never started again.
// The device programs play touch scripts; the kills come when the device's
// files or the server show the point reached. The quest's cases run on the
// fixed clock (seconds); the bath's restart and the job's runs keep real
// time (half a minute, a minute and a half).
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "Common/RestoreState.h"
#include "KillKit.h"
#include "devserver/routes/Bath.h"
#include "devserver/routes/Jobs.h"

namespace {

using session_kill::QuestRecord;
using session_kill::DeviceRun;

// The run that is killed: the whole session from launch, killed where it
// reaches each point.
constexpr const char* kSession = "session";

class SessionKill : public session_kill::KillTest {
protected:
    // The screens a run reached after the start-up, up to the first of `last`.
    static std::vector<std::string> afterStartup(const DeviceRun& r) {
        std::vector<std::string> out;
        bool started = false;
        for (const std::string& s : r.screens) {
            if (s == "mivet.StartScene") {
                started = true;
                continue;
            }
            if (started) out.push_back(s);
        }
        return out;
    }
    static int count(const std::vector<std::string>& v, const std::string& s) {
        return static_cast<int>(std::count(v.begin(), v.end(), s));
    }
};

TEST_F(SessionKill, AMapKilledAfterAStepResumesOnItsSquareAndWalksOn) {
    const DeviceRun first = killWhen(kSession, [&] { return restoreState() == RESTORE_MAP_STEP; });
    ASSERT_TRUE(first.killed) << first.output;
    ASSERT_EQ(first.calls("/start.json").size(), 1u) << first.output;
    const QuestRecord killed = questRecord();
    ASSERT_TRUE(killed.read);
    ASSERT_GT(killed.routes, 1) << "a step was saved: the start and at least one square";

    const DeviceRun second = play("session-kill-quest");
    ASSERT_EQ(second.status, 0) << second.output;
    const std::vector<std::string> screens = afterStartup(second);
    ASSERT_GE(screens.size(), 2u) << second.output;
    EXPECT_EQ(screens[0], "SceneQuestSelect") << "the start-up routes a map's save to quest select";
    EXPECT_EQ(screens[1], "mivet.SceneQuest") << "quest select resumes the stage itself";
    EXPECT_EQ(count(screens, "mivet.SceneMypage"), 0);
    EXPECT_TRUE(second.calls("/start.json").empty()) << "the stage started again";

    // The restarted map walked on from the square it stood on: its record
    // keeps the killed route as it was and adds the new steps after it.
    const QuestRecord after = questRecord();
    ASSERT_TRUE(after.read) << second.output;
    EXPECT_EQ(after.stage, killed.stage);
    ASSERT_GT(after.routes, killed.routes) << "the resumed map never stepped on";
    EXPECT_TRUE(std::equal(killed.chips.begin(), killed.chips.end(), after.chips.begin()))
        << "the resumed map left the saved square (" << killed.x << "," << killed.y << ")";
}

TEST_F(SessionKill, AQuestBattleKilledOpensAgainByItsState) {
    const DeviceRun first = killWhen(kSession, [&] {
        const int s = restoreState();
        return s >= RESTORE_BATTLE_STARTED && s <= RESTORE_BATTLE_LINE_SELECT_AFTER_SKILL;
    });
    ASSERT_TRUE(first.killed) << first.output;
    const int state = restoreState();
    const int stage = questRecord().stage;

    const DeviceRun second = play("session-kill-battle");
    ASSERT_EQ(second.status, 0) << second.output;
    const std::vector<std::string> screens = afterStartup(second);
    ASSERT_FALSE(screens.empty()) << second.output;
    EXPECT_EQ(screens[0], "SceneBattle") << "killed in state " << state;
    // Played to its end, the battle hands the stage's map back, which goes
    // on with the same stage's record (walking on to its goal, its finish).
    ASSERT_GE(screens.size(), 2u) << second.output;
    EXPECT_EQ(screens[1], "mivet.SceneQuest");
    EXPECT_TRUE(second.calls("/start.json").empty()) << "the stage started again";
    EXPECT_TRUE(second.calls("/suspend.json").empty()) << "the map's suspend was sent again";
    EXPECT_LE(second.calls("/finish.json").size(), 1u);
    const int now = restoreState();
    EXPECT_TRUE(now >= RESTORE_MAP_STARTED && now < RESTORE_BATTLE_STARTED) << now;
    EXPECT_EQ(questRecord().stage, stage);
}

TEST_F(SessionKill, ABathKilledIsNotResumedAndPlaysAgainFromTheRoomOnce) {
    const DeviceRun first = killWhen(kSession, [&] {
        std::lock_guard<std::mutex> hold(world.lock());
        return world.bathState && world.bathState->running;
    });
    ASSERT_TRUE(first.killed) << first.output;
    std::string script;
    {
        std::lock_guard<std::mutex> hold(world.lock());
        script = world.bathState->script;
        ASSERT_TRUE(world.bathState->finishes.empty());
    }

    const DeviceRun second = play("session-kill-bath");
    ASSERT_EQ(second.status, 0) << second.output;
    const std::vector<std::string> screens = afterStartup(second);
    ASSERT_FALSE(screens.empty()) << second.output;
    EXPECT_EQ(screens[0], "mivet.SceneMypage") << "a bath is never resumed";
    EXPECT_EQ(count(screens, "mivet.SceneBathRoom"), 1) << second.output;
    EXPECT_EQ(second.calls("/baths/"), (std::vector<std::string>{"POST /baths/status 200", "POST /baths/start 200",
                                                                  "POST /baths/finish 200"}))
        << second.output;
    std::lock_guard<std::mutex> hold(world.lock());
    const devserver::World::BathState& bath = *world.bathState;
    EXPECT_EQ(bath.script, script) << "the unfinished bath's script was not answered again";
    EXPECT_EQ(bath.finishes.size(), 1u);
    EXPECT_FALSE(bath.running);
}

TEST_F(SessionKill, AJobKilledOnceStartedIsFinishedOnceOnTheNextVisit) {
    auto record = [&] {
        std::lock_guard<std::mutex> hold(world.lock());
        return devserver::jobsRecord(world);
    };
    const DeviceRun first = killWhen(kSession, [&] { return record().starts > 0; });
    ASSERT_TRUE(first.killed) << first.output;
    const devserver::JobsRecord started = record();
    ASSERT_TRUE(started.running);
    {
        std::lock_guard<std::mutex> hold(world.lock());
        devserver::advanceJob(world, started.end - std::time(nullptr) + 60);  // its time is over
    }

    const DeviceRun second = play("session-kill-job");
    ASSERT_EQ(second.status, 0) << second.output;
    const std::vector<std::string> screens = afterStartup(second);
    ASSERT_FALSE(screens.empty()) << second.output;
    EXPECT_EQ(screens[0], "mivet.SceneMypage");
    const devserver::JobsRecord job = record();
    EXPECT_EQ(job.finishes, 1) << second.output;
    EXPECT_EQ(job.starts, 1) << "the killed run's start came back as a second job";
    EXPECT_FALSE(job.running);
    EXPECT_EQ(job.members, started.members);
    EXPECT_EQ(second.calls("parttime"), (std::vector<std::string>{"GET /user_parttimes.json 200",
                                                                   "POST /parttimes/" + std::to_string(started.parttimeId) +
                                                                       "/user_parttimes/finish.json 200"}))
        << second.output;
}

}  // namespace
