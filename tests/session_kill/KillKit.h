// A device killed and started again: the device program plays a touch
// script on a data folder of its own against the local server of this
// process (which outlives the device), is killed with SIGKILL when the
// test's point is reached (read from the device's output, its files and
// what the server took, polled while it runs), and the next run starts on
// the same data folder. Each run keeps its output, the screens it reached
// (the scene pictures, in order) and the server's requests it made.
//
//   class MyKill : public session_kill::KillTest {};
//   TEST_F(MyKill, X) {
//       const session_kill::DeviceRun first = killWhen("session-quest", [&] { return restoreState() == RESTORE_MAP_STEP; });
//       ASSERT_TRUE(first.killed) << first.output;
//       const session_kill::DeviceRun second = play("session-kill-quest");
//       EXPECT_EQ(second.screens[1], "SceneQuestSelect");   // [0] is the start scene
//   }
//
// A script's own "#run" lines give the device its options and the server its
// control calls (TouchRun.h); the runs take the fixture world's returning
// player. The game files are read as the game reads them (gameData, the
// device's documents folder). Test thread only.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Common/QuestInfo_.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/TestSupport.h"

namespace session_kill {

struct DeviceRun {
    bool killed = false;  // killed at its point (a killed run has no status)
    int status = -1;
    std::string output;
    std::vector<std::string> screens;            // the scene classes reached, in order ("mivet.SceneQuest")
    std::vector<devserver::Request> requests;    // what the server took from this run
    bool reached(const std::string& sceneClass) const;
    // The request paths containing `part`, as "METHOD PATH STATUS".
    std::vector<std::string> calls(const std::string& part) const;
};

// The quest record as the game keeps it ("restore1.rd"), read as a restart reads it.
struct QuestRecord {
    bool read = false;
    int stage = 0;
    int routes = 0;
    int x = -1, y = -1;        // the route's last square: where the piece stands
    std::vector<int> chips;    // the route's squares, by id
};

class KillTest : public ::testing::Test {
protected:
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
    std::string device = tmp.file("device");

    void SetUp() override;
    void TearDown() override;

    // The script's run, killed as soon as point() holds (polled every few ms).
    DeviceRun killWhen(const std::string& script, const std::function<bool()>& point);
    // The script's run to its end.
    DeviceRun play(const std::string& script);

    // The device's output so far (of the run going on).
    std::string outputSoFar() const;
    // The resume state the device's files hold ("restore.rd"; 0 when none).
    int restoreState() const;
    QuestRecord questRecord() const;

private:
    // One run's options (the script's own "#run" lines after the common
    // ones; its control calls made), its pictures' folder and where its
    // requests start in the server's log.
    struct Launch {
        std::vector<std::string> args;
        std::string screens;
        size_t firstRequest = 0;
    };
    Launch launch(const std::string& script);
    DeviceRun finish(const Launch& l, const std::string& output) const;
    int runs_ = 0;
    std::string log_;
};

}  // namespace session_kill
