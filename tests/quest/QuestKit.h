// The quest map on a device: the kit's base (clean director, fixed font
// metric, the kit's pictures and the fixture master database in the cache,
// the widget sounds logged), the app's packaged pictures and the quest
// fixtures' served files in the cache, the local server with the fixture
// world (whose resource tree serves anything else), and the game state as
// quest select leaves it for a stage of the fixtures.
//
//   prepare(100103);                      // the stage's start reply, the deck, stage 100103
//   mivet::SceneQuest* map = open();      // running, built
//   ASSERT_TRUE(untilIdle());             // the opening played: waiting for the die
//   tapAt({160, 150});
//
// Stages are the fixtures' (fixtures/quest/stages); a test may change the
// reply before open(). srand48 is seeded the same in every test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuestMapText.h"
#include "Quest/SceneQuest.h"
#include "kit/KitTestBase.h"

namespace quest_test {

class QuestTest : public kit_test::KitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The fixtures' start reply of a stage, as the server sends it.
    static picojson::object stageReply(int id);
    // The stage text it was made from.
    static quest_text::Stage stageText(int id);
    // The game state as quest select hands a started stage over: the reply
    // as the first quest JSON object, the stage's numbers, a deck whose
    // leader is card 101 (owned card 5001), the player of the fixture world.
    void prepare(int id);
    // Its player part alone (the deck, the owned leader, the profile): what
    // a launch has before it reads a stored quest back.
    void preparePlayer();
    // The deck's leader voiced (its master record too): the map plays its
    // voices. Not for a stage handed over by the server, which would fetch them.
    void voicedLeader();
    // The quest map on the screen, built (its 0.1 s set-up passed). The
    // map is held until the next open() or the test's end, so that one
    // that left during its set-up (a refused stage) can still be looked at.
    mivet::SceneQuest* open();
    // Frames until the map waits for its die (mapTouch on, in setIdle).
    bool untilIdle();
    // Frames until the running screen is the map's class name given.
    bool untilScreen(const char* name);
    static std::string runningScreen();
    // The running quest map (null when another screen runs).
    static mivet::SceneQuest* runningMap();

    // Steps as a die's would walk them, from where the map stands.
    void walk(int steps);
    // A game server running elsewhere (another process: base URL) that
    // SetUp points the device at instead of serving one in the test; the
    // server readers below are not for such a device, and runStage is the
    // other process's to do.
    static std::string externalServer;
    // The local server's running stage (as its start would set it), and
    // the suspend bodies it took.
    void runStage(int stage);
    std::vector<std::string> suspends();

    // The map's sound effects heard from here on: the audio stand-in up,
    // the effect files in the cache, the sound player's clock the game's
    // (an effect asked again a frame later sounds again).
    void hearEffects();
    // Times effect `id` of the effect table has started sounding.
    static int effectsPlayed(int id);

    // The chip id of a cell of a stage.
    static uint32_t chipId(int stage, int x, int y);
    // 100103's way from the start up to (and on) the NPC square.
    static std::vector<std::pair<int, int>> wayToNpc();
    // The game state as a departure left it: the stage prepared, the record
    // with its route (cells) and leave reason stored, the resume state
    // standing, the stage running on the server.
    void storeRecord(int stage, int reason, int restore, const std::vector<std::pair<int, int>>& way);

    // A touch from `from` to `to` (both in design points).
    void drag(const kite::Vec2& from, const kite::Vec2& to);
    void tapAt(const kite::Vec2& at) { drag(at, at); }

    // Nodes of the map.
    kite::Node* squareLayer() const { return map ? map->squareLayer() : nullptr; }
    kite::Node* cellSprite(int x, int y) const;
    kite::Node* iconHolder(int x, int y) const;
    // The texture a sprite shows ("" when none).
    static std::string pictureOf(const kite::Node* node);

    mivet::SceneQuest* map = nullptr;

private:
    void dropHeld();
    kite::Ref* held_ = nullptr;  // the scene holding the last map opened
    bool hearing_ = false;
};

}  // namespace quest_test
