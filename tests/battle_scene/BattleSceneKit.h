// Shared by the battle scene tests: a device (files, a cache holding the
// master database and the animation files, the packaged timeline sets), the
// local game and resource server speaking the fixture world, a game state
// holding the world's battle cards and decks, the game thread's side of
// requests (posted results drained, then one engine frame), and the ways a
// battle is entered.
//
//   BATTLE_SCENE_TEST(Opening, ...) { ... }   // or derive from BattleSceneTest
//   SceneBattle* b = enterQuestBattle(6);      // the boss battle after the story
//   ASSERT_TRUE(stepUntilMode(b, MODE_OPENING));
//
// A kit can also run without gtest fixtures (a forked child): see Device.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Battle/BattleRouting.h"
#include "Scene/SceneBattle.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/TestSupport.h"

namespace battlescene {

const std::string& fixtures();  // MIVET_FIXTURES_DIR

// Runs the posted results and one frame.
void step();
// Steps until pred holds, at most maxFrames frames (-1: any number) and
// 30 s of wall-clock time (transfers take real time, frames do not).
bool stepUntil(const std::function<bool()>& pred, int maxFrames = -1);
// The running battle scene, or null.
SceneBattle* runningBattle();
// Presses what the result screens wait on, where they wait (the result
// timeline's button, the reward or record screen's button, the continue
// screen's give-up); nothing elsewhere.
void pressResultButtons(SceneBattle* b);
// The battle decided at the line choice as an exchange would leave it (a
// log line, then the enemy's HP or the player's lines at 0), and its result
// step entered: the finish goes out.
void decideAtLineChoice(SceneBattle* b, bool won);
// The result is on the screen: the result timeline, the continue screen or
// the reward or record screen.
bool resultShown(SceneBattle* b);
// The class name of the running scene's layer ("SceneBattle",
// "SceneQuestSelect", "mivet::SceneBattleArena", ...).
std::string runningSceneName();

// One device and its servers: set up by BattleSceneTest, or by hand in a
// forked child.
class Device {
public:
    // dir: the application files folder (made when missing); keepFiles
    // leaves its documents and cache as they are.
    explicit Device(const std::string& dir);
    // The same device against a server running elsewhere (another process
    // of the test) at serverUrl; server(), world() and the request readers
    // are not for such a device.
    Device(const std::string& dir, const std::string& serverUrl);
    ~Device();
    // Once per process: the client's transfer layer and the post queue.
    static void initProcess();

    // The game state a launch leaves: the world's battle cards as owned
    // cards, its decks, the master tables, the resume state from
    // "restore.rd" (as the start-up reads it), a session.
    void launch();
    // As the quest map leaves it for a battle (Save_QuestData(17)).
    void leaveMapForBattle(int leaveReason, int deck = 0, int supporterUserId = 0);
    // As the arena hub leaves for its battle.
    void leaveHubForBattle(int offensiveDeck = 0);
    // A new battle scene replaces whatever runs.
    SceneBattle* enterBattle();

    std::string documents(const std::string& name) const;
    std::string cache(const std::string& name) const;
    devserver::Server& server() { return server_; }
    devserver::World& world() { return *world_; }
    // Requests the server logged for a path.
    std::vector<devserver::Request> requests(const std::string& path) const;
    // The start calls (quest or arena) the server received.
    size_t startCalls() const;

private:
    void setUp(const std::string& serverUrl);

    std::string dir_;
    devserver::Server server_;
    std::unique_ptr<devserver::World> world_;
};

class BattleSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Device::initProcess(); }
    void SetUp() override;
    void TearDown() override;

    // A battle entered the way the quest map or the arena hub enters one.
    SceneBattle* enterQuestBattle(int leaveReason, int deck = 0, int supporterUserId = 0);
    SceneBattle* enterArenaBattle(int deck = 0);
    // Steps until the running battle reaches the mode (and at least subStep).
    bool stepUntilMode(int mode, int subStep = 0);
    // The arena's pre-battle panel pressed: start with its current deck.
    void pressStart();
    // The panel's change button tapped by finger (a press on its own item).
    void pressChange();
    // Taps the screen at a point (design frame).
    void tap(float x, float y);
    void press(float x, float y);
    void release(float x, float y);
    // The battle leaves: steps until another scene runs, pressing the
    // result screens' buttons on the way.
    bool stepUntilLeft();

    testing_support::TempDir dir;
    std::unique_ptr<Device> device;
};

}  // namespace battlescene
