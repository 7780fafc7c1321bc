// The device program from launch to the arena hub: a returning player's
// start-up (the title's Start tapped by the touch script) reaches my page,
// whose footer's arena button leads to the hub; the hub asks for its status
// and files and settles. The host's development option takes no screen a
// button leads to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/TestSupport.h"

namespace {

using HostRun = testing_support::ProgramRun;

HostRun host(const testing_support::TempDir& tmp, const std::vector<std::string>& args) {
    std::vector<std::string> all = {MIVET_HOST_BIN};
    all.insert(all.end(), args.begin(), args.end());
    return testing_support::runProgram(all, tmp.file("host.log"));
}

size_t requestsFor(const devserver::Server& server, const std::string& path) {
    size_t n = 0;
    for (const devserver::Request& r : server.requests())
        if (r.path == path) ++n;
    return n;
}

}  // namespace

TEST(ArenaHost, MyPagesFooterLeadsFromLaunchToTheSettledHub) {
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    ASSERT_TRUE(server.start());
    const std::string screens = tmp.file("screens");
    HostRun r = host(tmp, {"--data", tmp.file("device"), "--assets", std::string(MIVET_FIXTURES_DIR) + "/resources-assets",
                           "--game-url", server.baseUrl(), "--resource-url", server.baseUrl(), "--touches",
                           std::string(MIVET_FIXTURES_DIR) + "/touches/arena_hub.touches", "--frames", "5000000",
                           "--until-moment", "arena-hub-idle", "--until-frames", "60", "--screenshots", screens});
    server.stop();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("touch section 4 starts on mivet::SceneBattleArena"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("reached arena-hub-idle"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("initScene mivet::SceneMypage"), std::string::npos);
    // The hub's own requests, in the device's run.
    EXPECT_EQ(requestsFor(server, "/battle_arena"), 1u);
    EXPECT_EQ(requestsFor(server, "/resources/snd/BGM_BattleAreana.m4a"), 1u);
    EXPECT_EQ(requestsFor(server, "/resources/battle_arena/btl_entry_event.png"), 1u);
    // The screens' own pictures are numbered (the script's named ones are not).
    std::vector<std::string> shots;
    for (const std::string& name : testing_support::listDir(screens))
        if (!name.empty() && name[0] >= '0' && name[0] <= '9') shots.push_back(name);
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(shots.back().find("mivet.SceneBattleArena"), std::string::npos) << shots.back();
}

TEST(ArenaHost, TheDevelopmentOptionTakesNoScreenAButtonLeadsTo) {
    std::vector<std::string> refused = {"arena", "room", "quest-select", "quest:100103", "no-such-screen"};
#if !MIVET_BATTLE_DEBUG
    refused.push_back("debug");  // a release build has no developer screen
#endif
    for (const std::string& screen : refused) {
        testing_support::TempDir tmp;
        HostRun r = host(tmp, {"--data", tmp.file("device"), "--after-startup", screen});
        EXPECT_EQ(r.status, 2) << screen << "\n" << r.output;
    }
}
