// Shared by the start-up tests: a fresh device (documents and cache under a
// temporary folder, the package's files as its assets), the local game and
// resource server speaking the fixture world, the game thread's loop (posted
// results, then one engine frame at the fixed step) and the player's moves
// on the start scene.
//
//   STARTUP_TEST(ReturningPlayer) {
//       startGame();
//       ASSERT_TRUE(stepUntilTitleButtons());
//       tapStart();
//       ASSERT_TRUE(stepUntilScene("mivet::SceneMypage"));
//       EXPECT_EQ(gamePaths(), (std::vector<std::string>{"POST /users/sessions", ...}));
//   }
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/StartScene.h"
#include "devserver/Server.h"
#include "devserver/World.h"

namespace startupkit {

const std::string& fixtures();  // MIVET_FIXTURES_DIR

class StartupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The application delegate's launch: a new start scene runs.
    void startGame();
    void step();
    // Steps until pred holds, at most 30 s of wall-clock time (transfers
    // take real time, frames do not).
    bool stepUntil(const std::function<bool()>& pred);
    bool stepUntilScene(const std::string& name);
    // The title has revealed its buttons (the animation's "showbtn").
    bool stepUntilTitleButtons();
    bool stepUntilState(int state);
    // Activates the title menu's first button (Start, or the maintenance start).
    void tapStart();

    mivet::StartScene* startScene() const;  // the running start scene or null
    std::string runningName() const;
    // "METHOD /path" of every request but the resource files (the two
    // resource lists stay), in arrival order; from: skip the first from.
    std::vector<std::string> gamePaths(size_t from = 0) const;
    size_t count(const std::string& methodAndPath) const;
    // Resource files fetched with status 200.
    size_t filesDownloaded() const;
    std::string cache(const std::string& name) const;
    std::string documents(const std::string& name) const;
    // The states the start scenes passed (the trace), from the last launch.
    std::vector<int> states() const { return mivet::StartScene::stateTrace(); }
    bool traced(const std::string& event) const;

    // The application files folder ("Documents" and "Cache" below it).
    const std::string& appDir() const { return dir_; }
    devserver::Server& server() { return *server_; }
    devserver::World& world() { return *world_; }

private:
    std::string dir_;
    std::unique_ptr<devserver::Server> server_;
    std::unique_ptr<devserver::World> world_;
};

// Test files say "using startupkit::StartupTest;".
#define STARTUP_TEST(name) TEST_F(StartupTest, name)

// True when sub appears in order (not necessarily adjacent) in all.
bool inOrder(const std::vector<int>& all, const std::vector<int>& sub);
bool contains(const std::vector<int>& all, int value);

}  // namespace startupkit
