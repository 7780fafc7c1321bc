// A part-time job survives the app being killed: the device program starts
// the 1-hour job with a dragged card against the local server and is killed
// with SIGKILL as soon as the server has the start; the next run on the same
// data folder, against the same server, learns the job from the jobs button
// and finishes it when its hour is over (moved back on the server), or is
// refused and keeps the board while time is left. Real time, about half a
// minute a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/Jobs.h"
#include "support/TestSupport.h"

namespace {

using testing_support::kPatience;

class HostJobKill : public ::testing::Test {
protected:
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
    std::string device = tmp.file("device");
    std::string screens = tmp.file("screens");
    size_t firstRunRequests = 0;

    void SetUp() override {
        world.install(server);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override { server.stop(); }

    std::vector<std::string> host(const std::string& touches) const {
        return {MIVET_HOST_BIN, "--data", device, "--assets", std::string(MIVET_FIXTURES_DIR) + "/resources-assets",
                "--game-url", server.baseUrl(), "--resource-url", server.baseUrl(), "--touches",
                std::string(MIVET_FIXTURES_DIR) + "/touches/" + touches, "--frames", "400000", "--screenshots",
                screens, "--realtime"};
    }

    devserver::JobsRecord record() {
        std::lock_guard<std::mutex> hold(world.lock());
        return devserver::jobsRecord(world);
    }

    // Run 1: the 1-hour job started from the list with the strip's first
    // card on slot 0, killed once the server has accepted the start.
    void startAndKill() {
        const testing_support::KilledRun r = testing_support::runProgramKilled(
            host("job-kill.touches"), tmp.file("run1.log"), [this] { return record().starts > 0; }, kPatience);
        ASSERT_TRUE(r.killed) << r.output;
        const devserver::JobsRecord job = record();
        ASSERT_TRUE(job.running);
        EXPECT_EQ(job.parttimeId, 1);  // the list's first offer
        ASSERT_EQ(job.members.size(), 1u);
        EXPECT_GT(job.members[0], 0);
        EXPECT_NEAR(static_cast<double>(job.end - std::time(nullptr)), 3600.0, 120.0);
        firstRunRequests = server.requestCount();
    }

    // Run 2 on the same data folder: the jobs button and the touches after it.
    testing_support::ProgramRun resume() {
        std::vector<std::string> args = host("job-after-kill.touches");
        args.insert(args.end(), {"--until-scene", "SceneMivvetRoom", "--until-frames", "2400"});
        return testing_support::runProgram(args, tmp.file("run2.log"));
    }

    // The job calls of run 2, in order, with the status answered.
    std::vector<std::string> secondRunJobCalls() const {
        std::vector<std::string> calls;
        const std::vector<devserver::Request> all = server.requests();
        for (size_t i = firstRunRequests; i < all.size(); ++i)
            if (all[i].path.find("parttime") != std::string::npos) calls.push_back(all[i].method + " " + all[i].path + " " + std::to_string(all[i].replyStatus));
        return calls;
    }

    bool shot(const std::string& name) const {
        const std::vector<std::string> shots = testing_support::listDir(screens);
        return std::find(shots.begin(), shots.end(), name + ".png") != shots.end();
    }
};

TEST_F(HostJobKill, AJobWhoseHourIsOverReturnsWithItsResultOnTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(startAndKill());
    const long long member = record().members[0];
    {
        std::lock_guard<std::mutex> hold(world.lock());
        devserver::advanceJob(world, 3600);
    }
    const testing_support::ProgramRun r = resume();
    ASSERT_EQ(r.status, 0) << r.output;
    const devserver::JobsRecord job = record();
    EXPECT_EQ(job.finishes, 1) << r.output;
    EXPECT_EQ(job.earlyFinishes, 0);
    EXPECT_FALSE(job.running);
    EXPECT_EQ(job.starts, 1) << "the killed run's start came back as a second job";
    EXPECT_EQ(job.members, std::vector<long long>{member});
    // The state, then the finish: the offers are never asked, so no list opened.
    EXPECT_EQ(secondRunJobCalls(), (std::vector<std::string>{"GET /user_parttimes.json 200",
                                                             "POST /parttimes/1/user_parttimes/finish.json 200"}))
        << r.output;
    for (const char* name : {"job_after_kill_room", "job_after_kill_return", "job_after_kill_result",
                             "job_after_kill_refill"})
        EXPECT_TRUE(shot(name)) << name;
}

TEST_F(HostJobKill, AJobWithTimeLeftIsRefusedAndKeepsRunningOnTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(startAndKill());
    const long long end = record().end;
    const testing_support::ProgramRun r = resume();
    ASSERT_EQ(r.status, 0) << r.output;
    const devserver::JobsRecord job = record();
    EXPECT_EQ(job.finishes, 0) << r.output;
    EXPECT_EQ(job.earlyFinishes, 1) << "a refusal is asked once, never resent";
    EXPECT_TRUE(job.running);
    EXPECT_EQ(job.end, end);
    EXPECT_EQ(job.starts, 1);
    EXPECT_EQ(secondRunJobCalls(), (std::vector<std::string>{"GET /user_parttimes.json 200",
                                                             "POST /parttimes/1/user_parttimes/finish.json 500"}))
        << r.output;
    for (const char* name : {"job_after_kill_room", "job_after_kill_return"}) EXPECT_TRUE(shot(name)) << name;
}

}  // namespace
