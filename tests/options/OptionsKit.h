// The options scene and the developer screen on a device: the kit's base
// (clean director, fixed font metric, a cache holding the kit's pictures,
// the options pictures and the fixture master database, a manual wall
// clock, the widget sounds logged), the sound player over the audio
// stand-in, and the local server with the fixture world (its "options"
// section: nine push notifications, four secret questions, an unregistered
// account).
//
//   SceneOption* s = enterOptions(false);   // the footer's row 28; true: row 33
//   ASSERT_TRUE(settled(s, 0));             // the chain ended on tab 0
//   tapAt({121, 389});                      // the push tab
//   typeInto(s->nameBox(), "Mivet");        // a tap on the box, then the keys
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Scene/SceneOption.h"
#include "devserver/routes/Options.h"
#include "kit/KitTestBase.h"

namespace options_test {

class OptionsTest : public kit_test::KitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new options scene, entered as the footer enters it.
    SceneOption* enterOptions(bool accountOnly);
    // The loading chain has shown this tab.
    bool settled(SceneOption* scene, int tab);
    // Steps until the client has no request left in flight.
    bool idle();
    // A tap through the touch dispatcher, then a few frames.
    void tapAt(const kite::Vec2& at);
    // A tap on the box (which focuses it), the text typed, optionally return.
    void typeInto(kite::EditBox* box, const std::string& text, bool pressReturn = false);
    // The centre of a node in the scene's (design) space.
    static kite::Vec2 centreOf(const kite::Node* node);
    // Steps until an action-driven popup or change has run (0.5 s of frames).
    void settle();
    // The error popup's text ("" without one).
    std::string errorPopupText(SceneOption* scene) const;
    // Taps the error popup's close button and lets it go.
    void closeErrorPopup(SceneOption* scene);
    // The choice popup's row i (taps it).
    void chooseRow(SceneOption* scene, int row);
    // The world's options, under its lock.
    template <class F>
    void withOptions(F&& f) {
        std::lock_guard<std::mutex> hold(world->lock());
        f(*world->optionsState);
    }
    size_t requestsTo(const std::string& path) const { return requests(path); }
    std::vector<std::string> optionPaths() const;
};

}  // namespace options_test
