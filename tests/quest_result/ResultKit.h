// The quest result on a device: the kit's base (clean director, fixed font
// metric, the kit's pictures and the fixture master database in the
// cache), the app's packaged pictures and the result's animations in the
// cache, the local server with the fixture world (its resource tree serves
// the card and item pictures the result downloads), and the game state as a
// cleared stage leaves it: the quest record's drop rows, the finish reply
// and, for a supporter who is no friend, its record.
//
//   prepare({card(1, 101, 1), item(2, 12)}, reply);   // drops, finish reply
//   SceneQuestResult* r = open();                       // entered (0.1 s passed)
//   ASSERT_TRUE(untilPassesEnd());                      // the info window's turn
//   kite::Node* card = panelChild(SceneQuestResult::kTagDrop + 0);
//
// The fixtures' animations are short (12 frames at 30 fps), so a pass of a
// dozen rows plays in a few hundred frames.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/QuestInfo_.h"
#include "Quest/SceneQuestResult.h"
#include "kit/KitTestBase.h"

namespace quest_result_test {

// Drop rows as the quest map records them (sequence numbers 1, 2, ...).
QuestInfo_::Card card(uint32_t sequence, int fairyId, int rarity, const char* kind = "Fairy");
QuestInfo_::Card item(uint32_t sequence, int itemId, const char* kind = "Item");
// A "drop_card_status" element.
picojson::value dropStatus(uint32_t sequence, bool isNew, bool used);
picojson::object parse(const std::string& json);
// A supporter's record as quest select writes it (user 3001, a rare card 104).
picojson::object supporter();

class ResultTest : public kit_test::KitTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The game state of a cleared stage: the drops in the quest record, the
    // finish reply, the supporter's record (empty: none or a friend) and
    // user id, the tutorial flag; resume state 10.
    void prepare(const std::vector<QuestInfo_::Card>& drops, const picojson::object& reply,
                 const picojson::object& supporter = picojson::object(), int supporterId = 0, bool tutorial = false);
    // The result on the screen, entered (its 0.1 s set-up passed).
    SceneQuestResult* open();
    // Frames until the passes have handed over to the info window (the
    // window, or the next button it leads to, is up).
    bool untilPassesEnd();
    bool untilScreen(const char* name);
    static std::string runningScreen();

    kite::Node* panelChild(int tag) const;
    // The animation a slot plays (0: none) and the picture names of its list.
    static int animationIn(int slot);
    static std::vector<std::string> picturesIn(int slot);
    // Fires the next button (or, on the friend window, the item of its menu at index).
    void pressNext();
    void pressFriendButton(size_t index);
    std::vector<std::string> fellowAsks();
    // The result played up to its next button, pressed: the friend window, slid in.
    kite::Node* toFriendWindow();
    // The player's friend list full on the local server (the header's
    // player record brings it in).
    bool fillFriendList();

    SceneQuestResult* result = nullptr;

private:
    kite::Ref* held_ = nullptr;
};

}  // namespace quest_result_test
