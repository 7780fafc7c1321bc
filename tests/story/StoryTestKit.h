// The story player's test scene: a temporary device (files, cache), the
// local resource server speaking the fixture tree, the player's packaged
// pictures, the sound player over the audio stand-in with its downloads
// recorded, the player's name, the diagnostic lines recorded (log file,
// message boxes, posts), and a scene that plays a script as the game's
// scenes do.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Graphic/ScriptLayer.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "engine/kite.h"
#include "support/TestSupport.h"

namespace storytest {

// Runs the posted results and one frame.
void step();
// Steps until pred holds (at most 20 s).
bool stepUntil(const std::function<bool()>& pred);
const std::string& fixtures();
std::string servedScript(const std::string& name);

class StoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A created layer on the scene, placed as scenes centre it (y 128).
    ScriptLayer* makeLayer();
    // makeLayer, the script from the resource manager (fetched when
    // missing), Start, and steps until the prefetch is over (state 2 with
    // the fade-in begun, or 3).
    ScriptLayer* play(const char* name);
    // The same for bytes made in the test.
    ScriptLayer* playBytes(const std::string& bytes);
    // Removes, releases and deletes the layer, as scenes do.
    void drop();

    // Frames (no server work) until pred holds, at most max; how many ran,
    // or -1 when it never held.
    int framesUntil(const std::function<bool()>& pred, int max = 600);
    // Frames until the script moves on to another command.
    int framesUntilNextCommand(int max = 600);
    // A touch away from the skip button.
    void tap();
    // A touch on the skip button, where the player sees it.
    void tapSkip();

    kite::Node* child(int tag) const { return layer->getChildByTag(tag); }
    kite::Node* balloonChild(int tag) const;
    kite::Sprite* portrait(int slot) const;
    kite::Node* background() const;
    kite::LabelTTF* line(int tag) const;
    int errorLines() const;
    std::string log() const;
    size_t hits(const std::string& path) const;
    // Sound files the sound player fetched (resource type, name).
    std::vector<std::pair<int, std::string>> soundFetches;
    std::vector<std::string> posts;

    testing_support::TempDir device;
    std::string cache;
    devserver::Server server;
    devserver::World world{fixtures()};
    kite::Scene* scene = nullptr;
    ScriptLayer* layer = nullptr;
};

}  // namespace storytest
