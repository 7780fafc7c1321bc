// The deck screens' suites: the kit's base (clean director, fixed font
// metric, a cache with the kit's layouts and pictures and the master
// database, a manual wall clock for the strip's press timer, the widget
// sounds logged), plus the deck screens' layouts and pictures and every
// card picture of the resource tree in the cache (the deck scene's
// download queue leaves them there), the master tables loaded and the
// player's cards and decks taken from the fixture world's card box, with
// a maximum line cost of 40 (line limits 14, 13, 13).
//
//   class PanelTest : public decks_test::DecksTest {};
//   TEST_F(PanelTest, ...) {
//       UserDeckView* panel = buildPanel(0);        // built in confirm mode on a running scene
//       drag(from, to, 8);                           // began, eight moves, ended
//   }
//
// The world's box: deck 1 the main deck (6001, 6005, 6008 in slots 1, 4,
// 7), deck 0 the offensive one (full, over its line costs), deck 3 the
// defensive one; decks 2 and 4 incomplete.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/KitTestBase.h"

class UserDeckView;

namespace decks_test {

class DecksTest : public kit_test::KitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The world's "user_cards" reply, as the local server answers it.
    static std::string worldCards();
    // The reply applied to the game state (owned cards and decks).
    static void applyCards(const std::string& reply);
    // A panel built to the end on the running test scene (created first
    // when there is none), at y, in the mode.
    UserDeckView* buildPanel(int mode, float y = 0);

    void drag(const kite::Vec2& from, const kite::Vec2& to, int moves);
    // Frames until the panel's slide ends (at most 30).
    void settle(UserDeckView* panel);
    // Sounds heard since the last call.
    std::vector<int> takeSounds();

    kit_test::KitScene* scene = nullptr;
};

}  // namespace decks_test
