// The device program plays the deck script (fixtures/touches/decks_touches.cpp)
// from launch against the local server: the hub's deck view, the deck
// scene's swipes, detail, drops and buttons, and the way back to the hub;
// the server's record holds the save (mode 1), the auto deck (mode 2) and
// the leave post (mode 0), each accepted, in that order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "devserver/routes/CardBox.h"
#include "support/TestSupport.h"

namespace {

TEST(DecksHost, TheDeckScriptSavesAutoFillsAndLeavesAgainstTheServer) {
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    ASSERT_TRUE(server.start());
    const std::string screens = tmp.file("screens");
    const testing_support::ProgramRun r = testing_support::runProgram(
        {MIVET_HOST_BIN, "--data", tmp.file("device"), "--assets", std::string(MIVET_FIXTURES_DIR) + "/resources-assets",
         "--game-url", server.baseUrl(), "--resource-url", server.baseUrl(), "--touches",
         std::string(MIVET_FIXTURES_DIR) + "/touches/decks.touches", "--frames", "5000000", "--until-moment",
         "arena-hub-idle#2", "--until-frames", "60", "--screenshots", screens},
        tmp.file("host.log"));
    // The leave post goes out as the scene is left and nobody waits for its
    // answer: the run may end while the server still handles it.
    testing_support::waitFor([&] {
        std::lock_guard<std::mutex> hold(world.lock());
        return world.cardBox->posts.size() >= 3;
    }, std::chrono::seconds(20));
    server.stop();
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<devserver::CardBox::Post> posts;

    {
        std::lock_guard<std::mutex> hold(world.lock());
        posts = world.cardBox->posts;
        // The defensive deck chosen in confirm mode, and the auto deck's leader.
        EXPECT_EQ(world.cardBox->defensiveDeck, 1);
        EXPECT_EQ(world.cardBox->decks[1][1], 7011);
    }
    ASSERT_EQ(posts.size(), 3u) << r.output;
    const int64_t modes[3] = {1, 2, 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(posts[i].mode, modes[i]) << i;
        EXPECT_EQ(posts[i].status, 200) << i << " " << posts[i].reason;
        EXPECT_FALSE(posts[i].repeat) << i;
    }
    EXPECT_EQ(posts[1].decks, (std::vector<int>{1}));
    const std::vector<std::string> shots = testing_support::listDir(screens);
    for (const char* name : {"decks_hub_view.png", "decks_confirm.png", "decks_detail.png", "decks_lifted.png",
                             "decks_saved.png", "decks_auto_window.png", "decks_hub_again.png"})
        EXPECT_NE(std::find(shots.begin(), shots.end(), name), shots.end()) << name;
}

}  // namespace
