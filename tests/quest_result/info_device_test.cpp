// The tool that writes a device killed on the quest result: what the game
// reads back from the folder at its next launch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Common/JSON.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

TEST(InfoDevice, TheFolderResumesOnTheQuestResultOfItsStage) {
    testing_support::TempDir dir;
    const std::string command = std::string(MIVET_RESULT_DEVICE_TOOL) + " '" + dir.path() + "' '" +
                                MIVET_FIXTURES_DIR + "' 100101 whole area_rewards story_complete >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
    gameData::deleteInstance();
    gameData* gd = gameData::getInstance();
    gd->Load_RestoreState();
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_STAGE_FINISHED);
    ASSERT_TRUE(gd->Load_QuestData());
    ASSERT_TRUE(gd->resumeStored);
    EXPECT_EQ(gd->stageId, 100101);
    EXPECT_EQ(gd->smallAreaId, 1001);
    // The supporter is no friend: its record is kept, and its id.
    EXPECT_FALSE(gd->questJson[1].empty());
    EXPECT_NE(gd->questResume.supporterUserId, 0);
    // The reply: the named sets laid over each other, the statuses on the card drops.
    const picojson::object& reply = gd->questJson[2];
    EXPECT_EQ(JSON::getString(reply, "after_square_complete"), "100");
    EXPECT_EQ(JSON::getArray(reply, "small_area_complete_rewards").size(), 2u);
    EXPECT_EQ(JSON::getArray(reply, "drop_card_status").size(), 5u);  // four cards and the oval
    // The drops: six items, an AP recovery, the hidden item, cards of rarity 0 to 3, an oval.
    const QuestInfo_& q = gd->questResume;
    ASSERT_EQ(q.cardCount, 13);
    int items = 0, cards = 0, ovals = 0, ap = 0, hidden = 0, rarities = 0;
    for (int i = 0; i < q.cardCount; ++i) {
        const QuestInfo_::Card& c = q.cards[i];
        if (c.entryKind == "Fairy") ++cards, rarities |= 1 << c.rarity;
        else if (c.entryKind == "Oval") ++ovals;
        else if (c.entryKind == "ContentItem::ApRecover") ++ap;
        else if (c.entryValue1 == 90006) ++hidden;
        else ++items;
    }
    EXPECT_EQ(items, 6);
    EXPECT_EQ(cards, 4);
    EXPECT_EQ(rarities, 0b1111);
    EXPECT_EQ(ovals, 1);
    EXPECT_EQ(ap, 1);
    EXPECT_EQ(hidden, 1);
    gameData::deleteInstance();
}

}  // namespace
