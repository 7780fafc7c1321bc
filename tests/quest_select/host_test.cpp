// The device program plays quest select from launch with the generated
// touch script (the host's development option replaces my page): the area
// list, a drag that snaps onto the first chapter, its stage list opened by a
// tap and the area list again through its back button, against the local
// game and resource server.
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
    testing_support::HostPlay play("quest-select.touches", {"--until-scene", "SceneQuestSelect", "--until-frames",
                                                            "10100", "--after-startup", "quest-select"});
    const testing_support::ProgramRun& r = play.run;
    const devserver::Server& server = play.server;
    const std::string& screens = play.screens;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("start-up done: my page replaced by quest-select"), std::string::npos) << r.output;
    EXPECT_EQ(listRequests(server), (std::vector<std::string>{"/stages 200", "/small_areas/1001/stages 200",
                                                              "/middle_areas/1/small_areas 200"}));
    const std::vector<std::string> shots = testing_support::listDir(screens);
    for (const char* name : {"quest_select_areas.png", "quest_select_snapped.png", "quest_select_stages.png",
                             "quest_select_back.png"})
        EXPECT_NE(std::find(shots.begin(), shots.end(), name), shots.end()) << name;
}
