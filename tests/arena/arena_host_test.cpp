// The device program with the host's development option: a returning
// player's start-up (the title's Start tapped by the fixture touch script)
// reaches my page, which the host replaces by the arena hub; the hub asks
// for its status and files and settles.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

struct HostRun {
    int status = -1;
    std::string output;
};

HostRun host(const testing_support::TempDir& tmp, const std::vector<std::string>& args) {
    std::vector<std::string> all = {MIVET_HOST_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = tmp.file("host.log");
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&io, 1, 2);
    HostRun r;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ) == 0 && waitpid(pid, &r.status, 0) == pid)
        r.status = WIFEXITED(r.status) ? WEXITSTATUS(r.status) : -1;
    posix_spawn_file_actions_destroy(&io);
    r.output = testing_support::readFile(log);
    return r;
}

size_t requestsFor(const devserver::Server& server, const std::string& path) {
    size_t n = 0;
    for (const devserver::Request& r : server.requests())
        if (r.path == path) ++n;
    return n;
}

}  // namespace

TEST(ArenaHost, TheDevelopmentOptionGoesOnFromMyPageToTheSettledHub) {
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    ASSERT_TRUE(server.start());
    const std::string screens = tmp.file("screens");
    HostRun r = host(tmp, {"--data", tmp.file("device"), "--assets", std::string(MIVET_FIXTURES_DIR) + "/resources-assets",
                           "--game-url", server.baseUrl(), "--resource-url", server.baseUrl(), "--touches",
                           std::string(MIVET_SOURCE_DIR) + "/fixtures/touches/start_title.touch", "--frames",
                           "5000000", "--until-scene", "mivet.SceneBattleArena", "--until-frames", "100000",
                           "--after-startup", "arena", "--screenshots", screens});
    server.stop();
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("start-up done: my page replaced by the arena hub"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("initScene mivet::SceneMypage"), std::string::npos);
    // The hub's own requests, in the device's run.
    EXPECT_EQ(requestsFor(server, "/battle_arena"), 1u);
    EXPECT_EQ(requestsFor(server, "/resources/snd/BGM_BattleAreana.m4a"), 1u);
    EXPECT_EQ(requestsFor(server, "/resources/battle_arena/btl_entry_event.png"), 1u);
    const std::vector<std::string> shots = testing_support::listDir(screens);
    ASSERT_FALSE(shots.empty());
    EXPECT_NE(shots.back().find("mivet.SceneBattleArena"), std::string::npos) << shots.back();
}

TEST(ArenaHost, RefusesAnUnknownScreenForTheOption) {
    testing_support::TempDir tmp;
    HostRun r = host(tmp, {"--data", tmp.file("device"), "--after-startup", "quest"});
    EXPECT_EQ(r.status, 2) << r.output;
}
