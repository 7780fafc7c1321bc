// Quest select on a device: the kit's base (clean director, fixed font
// metric, the kit's pictures and the fixture master database in the cache,
// widget sounds logged) plus quest select's packaged pictures, and the local
// server with the fixture world, whose "quest" section answers the lists and
// whose resource tree holds every file they name.
//
//   SceneQuestSelect* qs = enter();            // running, its first list laid out
//   qs = enter(5);                             // ... an event's lists (gameData::eventId = 5 first)
//   tapAt(QuestSelectKit::kCentre);            // the centred row
//   settle(qs);                                // the next list laid out, touch on again
//   EXPECT_EQ(requests("/small_areas/1001/stages", ""), 1u);
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quest/SceneQuestSelect.h"
#include "kit/KitTestBase.h"

namespace quest_select {

class QuestSelectTest : public kit_test::KitTest {
protected:
    // The centre of the list window's centred row, and one row above it.
    static constexpr float kCentreX = 160, kCentreY = 180, kRowAbove = 230;

    void SetUp() override;
    void TearDown() override;

    // Quest select entered as the footer enters it (gameData::eventId set to
    // event first unless it is -1), run until its list is laid out and
    // takes touches; start only enters.
    SceneQuestSelect* enter(int event = -1);
    SceneQuestSelect* start(int event = -1);
    // Until a list is laid out again after a move (its rows slid in).
    bool settle(SceneQuestSelect* qs);
    // Taps through the playing story until it has ended (false when it has
    // not within 60 taps); each message it showed is added to `read`.
    bool playThroughStory(std::vector<std::string>* read = nullptr);
    // The running screen's layer.
    static zephraBase::ZPSceneBaseLayer* running();
    // Requests the server logged for the path with exactly that query.
    size_t requests(const std::string& path, const std::string& query) const;
    // The list requests ("stages", "middle_areas/...", "small_areas/...") in order.
    std::vector<std::string> listRequests() const;
    void press(float x, float y) { touch(kite::TouchDispatcher::Began, {x, y}); }
    void release(float x, float y) { touch(kite::TouchDispatcher::Ended, {x, y}); }
    void tapAt(float x, float y) {
        press(x, y);
        step();
        release(x, y);
        step();
    }
    // Frames for the actions of a layout (row slides, scales) to end.
    static void frames(int n);

    SceneQuestSelect* qs = nullptr;
};

}  // namespace quest_select
