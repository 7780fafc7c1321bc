// The device program plays my page from launch with the generated touch
// script, against the local game and resource server: the idle screen, its
// lines, news and deck panel, the arena hub by a native banner, home by the
// hub's header, the store banner's review page and a game page in the web
// page scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/TestSupport.h"

namespace {

size_t count(const devserver::Server& server, const std::string& path) {
    size_t n = 0;
    for (const devserver::Request& r : server.requests())
        if (r.path == path && r.replyStatus == 200) ++n;
    return n;
}

size_t occurrences(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(MypageHost, TheTouchScriptGoesThroughMyPageToTheArenaHomeAndAPage) {
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    ASSERT_TRUE(server.start());
    const std::string screens = tmp.file("screens");
    testing_support::ProgramRun r = testing_support::runProgram(
        {MIVET_HOST_BIN, "--data", tmp.file("device"), "--assets", std::string(MIVET_FIXTURES_DIR) + "/resources-assets",
         "--game-url", server.baseUrl(), "--resource-url", server.baseUrl(), "--touches",
         std::string(MIVET_FIXTURES_DIR) + "/touches/mypage.touches", "--frames", "400000", "--until-scene",
         "SceneWebView", "--until-frames", "60", "--screenshots", screens},
        tmp.file("host.log"));
    server.stop();
    ASSERT_EQ(r.status, 0) << r.output;
    // Idle twice: from launch and back from the hub by its header.
    EXPECT_EQ(occurrences(r.output, "moment mypage-idle"), 2u) << r.output;
    EXPECT_NE(r.output.find("touch section 4 starts on mivet::SceneBattleArena"), std::string::npos);
    EXPECT_EQ(count(server, "/banners"), 2u);
    EXPECT_EQ(count(server, "/users/message"), 2u);
    EXPECT_EQ(count(server, "/battle_arena"), 1u);
    // The store banner: the shell asked to open the review page at its address.
    EXPECT_NE(r.output.find("execReview(\"https://store.example.invalid/apps/mivet\")"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("reached SceneWebView"), std::string::npos);
    const std::vector<std::string> shots = testing_support::listDir(screens);
    for (const char* name : {"mypage_idle.png", "mypage_line2.png", "mypage_news.png", "mypage_deck_panel.png",
                             "mypage_leader_panel.png", "mypage_carousel.png", "mypage_arena.png", "mypage_back.png"})
        EXPECT_NE(std::find(shots.begin(), shots.end(), name), shots.end()) << name;
}
