// The device program plays quest select from launch with the generated
// touch scripts (my page's quest button, then quest select's own lists):
// the area list, a drag that snaps onto the first chapter, its stage list
// opened by a tap and the area list again through its back button; a stage
// started and resumed; against the local game and resource server. The
// scripts wait on the game's moments, so a slow machine only makes the
// run longer (the host's frame limit and the test's timeout bound it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/HostPlay.h"

namespace {

std::vector<std::string> listRequests(const devserver::Server& server) {
    std::vector<std::string> out;
    for (const devserver::Request& r : server.requests())
        if (r.path == "/stages" || r.path.compare(0, 13, "/middle_areas") == 0 || r.path.compare(0, 12, "/small_areas") == 0)
            out.push_back(r.target + " " + std::to_string(r.replyStatus));
    return out;
}

}  // namespace

TEST(QuestSelectHost, TheTouchScriptOpensAnAreasStagesAndComesBack) {
    testing_support::HostPlay play("quest-select.touches",
                                   {"--until-moment", "quest-select-list#3", "--until-frames", "100"});
    const testing_support::ProgramRun& r = play.run;
    const devserver::Server& server = play.server;
    const std::string& screens = play.screens;
    ASSERT_EQ(r.status, 0) << r.output;
    // Quest select came from my page, by its button.
    const std::size_t mypage = r.output.find("scene mivet::SceneMypage");
    ASSERT_NE(mypage, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scene SceneQuestSelect", mypage), std::string::npos) << r.output;
    EXPECT_EQ(listRequests(server), (std::vector<std::string>{"/stages 200", "/small_areas/1001/stages 200",
                                                              "/middle_areas/1/small_areas 200"}));
    const std::vector<std::string> shots = testing_support::listDir(screens);
    for (const char* name : {"quest_select_areas.png", "quest_select_snapped.png", "quest_select_stages.png",
                             "quest_select_back.png"})
        EXPECT_NE(std::find(shots.begin(), shots.end(), name), shots.end()) << name;
}

namespace {

// The device program on a data folder of its own, against a fresh local
// server whose world the caller may change first.
struct Launch {
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
    testing_support::ProgramRun run;

    template <typename Prepare>
    Launch(const std::string& device, const std::string& screens, const std::string& log, const std::string& touches,
           const std::vector<std::string>& args, Prepare prepare) {
        world.install(server);
        prepare(world);
        if (!server.start()) return;
        std::vector<std::string> all = {MIVET_HOST_BIN, "--data", device, "--assets",
                                        std::string(MIVET_FIXTURES_DIR) + "/resources-assets", "--game-url",
                                        server.baseUrl(), "--resource-url", server.baseUrl(), "--touches",
                                        std::string(MIVET_FIXTURES_DIR) + "/touches/" + touches, "--frames", "400000",
                                        "--screenshots", screens};
        all.insert(all.end(), args.begin(), args.end());
        run = testing_support::runProgram(all, log);
        server.stop();
    }
};

size_t count(const devserver::Server& server, const std::string& path) {
    size_t n = 0;
    for (const devserver::Request& r : server.requests()) n += r.path == path;
    return n;
}

}  // namespace

// A stage started from my page through quest select's lists, its supporter
// and final check; the game ends right
// after the start was saved, before its files are in; the next launch on
// the same data resumes it: the files again, no list, no second start, the map.
TEST(QuestSelectHost, AStageStartSavedThenKilledResumesOnTheNextLaunch) {
    testing_support::TempDir tmp;
    const std::string device = tmp.file("device");
    const std::string screens = tmp.file("screens");
    Launch first(device, screens, tmp.file("first.log"), "quest-start.touches",
                 {"--until-moment", "quest-start-saved", "--until-frames", "1"}, [](devserver::World&) {});
    ASSERT_EQ(first.run.status, 0) << first.run.output;
    EXPECT_EQ(count(first.server, "/stages/100101/supporters"), 1u);
    EXPECT_EQ(count(first.server, "/stages/100101/start.json"), 1u);

    Launch second(device, screens, tmp.file("second.log"), "quest-start-resume.touches",
                  {"--until-scene", "mivet.SceneQuest", "--until-frames", "210"}, [](devserver::World&) {});
    ASSERT_EQ(second.run.status, 0) << second.run.output;
    EXPECT_EQ(count(second.server, "/stages/100101/start.json"), 0u);  // the saved start is not sent again
    EXPECT_EQ(count(second.server, "/stages"), 0u);                    // no list: straight to the files
    const std::vector<std::string> shots = testing_support::listDir(screens);
    EXPECT_NE(std::find(shots.begin(), shots.end(), "quest_start_resumed_map.png"), shots.end());
}
