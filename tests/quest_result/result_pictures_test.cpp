// What the quest result looks like: the panel once the passes are done, and
// the supporter's friend window with and without room in the friend list.
#include <gtest/gtest.h>

#include "ResultKit.h"
#include "support/GoldenImage.h"

using namespace quest_result_test;

namespace {

kite::Rasterizer::View halfScreen() {
    kite::Rasterizer::View view;
    view.width = 320;
    view.height = 480;
    return view;
}

}  // namespace

class QuestResultPictures : public ResultTest {};

TEST_F(QuestResultPictures, ThePanelAfterThePasses) {
    prepare({card(1, 101, 1), card(2, 102, 3), card(3, 103, 2), item(4, 12), item(5, 31), item(6, 1, "ContentItem::ApRecover")},
            [] {
                picojson::object reply;
                reply["drop_card_status"] = picojson::value(picojson::array{dropStatus(2, true, false), dropStatus(3, false, true)});
                return reply;
            }());
    open();
    ASSERT_TRUE(untilPassesEnd());
    testing_support::frames(180);  // the new card back at its place
    EXPECT_TRUE(testing_support::matchesGolden("quest_result_panel", halfScreen()));
}

TEST_F(QuestResultPictures, TheFriendWindows) {
    const struct {
        bool full;
        const char* golden;
    } cases[] = {{false, "quest_result_friend"}, {true, "quest_result_friend_full"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        prepare({}, parse("{}"), supporter(), 3001);
        if (c.full) ASSERT_TRUE(fillFriendList());
        ASSERT_NE(toFriendWindow(), nullptr);
        EXPECT_TRUE(testing_support::matchesGolden(c.golden, halfScreen()));
    }
}
