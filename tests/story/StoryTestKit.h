// The story player's test scene, on the resource suites' device and local
// resource server: the sound player over the audio stand-in, blocking
// fetches answered from the fixture tree and recorded, the player's name,
// the diagnostic lines recorded (log file, message boxes, posts), and a
// scene that plays a script as the game's scenes do.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Graphic/ScriptLayer.h"
#include "resources/ResourceTestKit.h"
#include "engine/kite.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"

namespace storytest {

using testing_support::PostQueue::step;
using testing_support::PostQueue::stepUntil;
std::string servedScript(const std::string& name);

class StoryTest : public restest::ResourceTest {
protected:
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
    // Blocking fetches of missing files (resource type, name).
    std::vector<std::pair<int, std::string>> fetches;
    std::vector<std::string> posts;

    ScriptLayer* layer = nullptr;
};

}  // namespace storytest
