// The bath room on a device: the kit's base (clean director, fixed font
// metric, the kit's pictures and the fixture master database in the cache,
// a manual wall clock), the bath's layout and interface pictures in the
// cache as the start-up and the package leave them, the animations, the
// master tables (the characters' names), the sound player on a stand-in
// device whose voices end when the test says, and the local server with
// the fixture world (its "bath" section: three characters of the main
// deck, three free-talk lines, three questions, items of stock 2, no count
// and none, the bond from 40 to 70).
//
//   class BathScene : public bath_test::BathTest {};
//   mivet::SceneBathRoom* bath = enterStage();     // the stage built, phase 0
//   untilPhase(3);                                 // frames (the clock moving with them) until phase 3
//   touchAnywhere();                               // a finger down and up
//   std::vector<picojson::object> sent = finishes();   // the bodies of "baths/finish"
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Scene/SceneBathRoom.h"
#include "Scene/SceneRoutes.h"
#include "devserver/routes/Bath.h"
#include "kit/KitTestBase.h"

namespace bath_test {

class BathTest : public kit_test::KitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The bath entered as the room enters it (a new scene replaces the
    // running one); null when it never got there.
    mivet::SceneBathRoom* enter();
    // Entered, then frames until the stage is built (mode 12).
    mivet::SceneBathRoom* enterStage();
    mivet::SceneBathRoom* running() const;
    bool on(SceneId id) const;
    // One frame with the wall clock moved on by a frame's time.
    void frame();
    // Whether the bath waits on a reply or a download (the start, the
    // files, the finish, the result voices).
    bool waitingOnServer() const;
    // Frames (the clock moving) until pred or the frame limit (frames
    // waiting on the server not counted); false then.
    bool framesUntil(const std::function<bool()>& pred, int limit = 3000);
    // Frames until the bath reaches phase (false when it never does).
    bool untilPhase(int phase, int limit = 3000);
    // Frames until the open box has finished opening.
    bool untilBoxOpened();
    // A finger down and up in the middle of the screen, then a frame.
    void touchAnywhere();
    // The text and the speaker in the balloon ("" when none).
    std::string balloonText() const;
    std::string balloonName() const;
    // Frames, touching whenever a box is open, until phase.
    bool touchThrough(int phase, int limit = 6000);
    // The bodies of "baths/finish", in order.
    std::vector<picojson::object> finishes() const;
    size_t requestsFor(const std::string& path) const;
    // The world's bath (its section and state), changed under its lock.
    template <class F>
    void withBath(F change) {
        std::lock_guard<std::mutex> hold(world->lock());
        change(*world->bathState);
    }
    // A key of the bath's section replaced by JSON text.
    void setSection(const std::string& key, const std::string& json);

    mivet::SceneBathRoom* bath = nullptr;
};

}  // namespace bath_test
