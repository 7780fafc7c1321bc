// What the player sees of quest select, rasterised: the game's area list
// once its rows have slid in (checked against a half-size golden,
// fixtures/golden/quest_select_areas.png), an area's stage list with its
// badges and costs, and an event's area list with the event's own row
// backgrounds, and the area reward over the area list. With MIVET_QUEST_SELECT_PICTURES set to a folder every
// picture is also written there at full size, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Common/gameData.h"
#include "Graphic/r4StatusBar.h"
#include "QuestSelectKit.h"
#include "engine/PngWriter.h"
#include "engine/Rasterizer.h"
#include "devserver/routes/QuestSelect.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using namespace kite;

namespace {

class QuestSelectPictures : public quest_select::QuestSelectTest {
protected:
    void SetUp() override {
        QuestSelectTest::SetUp();
        FontMetrics::getInstance()->useFreeType();
    }
    void look(const std::string& name, bool golden) {
        if (const char* dir = std::getenv("MIVET_QUEST_SELECT_PICTURES")) {
            Rasterizer raster;
            Surface shot;
            raster.render(Director::getInstance()->getDrawList(), Rasterizer::View(), &shot);
            ASSERT_TRUE(writePng(std::string(dir) + "/quest_select_" + name + ".png", shot));
        }
        if (golden) {
            Rasterizer::View half;
            half.width = 320;
            half.height = 480;
            EXPECT_TRUE(testing_support::matchesGolden("quest_select_" + name, half, {4, 40}));
        }
    }
};

TEST_F(QuestSelectPictures, TheAreaListItsStagesAndAnEventsAreas) {
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return qs->getHeader()->isReplyReceived(); }));  // the player's values shown
    look("areas", true);
    // Row 1 (the first chapter, all its stages cleared), three rows up.
    for (int i = 0; i < 3; ++i) {
        tapAt(kCentreX, kRowAbove);
        frames(20);
    }
    tapAt(kCentreX, kCentreY);
    ASSERT_TRUE(settle(qs));
    look("stages", false);

    server->clearRequests();
    ASSERT_NE(enter(5), nullptr);
    look("event_areas", false);
}

// The supporter's details and the final check of the first stage's first
// friend, against half-size goldens (quest_select_supporter_popup.png,
// quest_select_final_check.png).
TEST_F(QuestSelectPictures, ASupportersDetailsAndTheFinalCheck) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        devserver::questselect::setEntry(*world, "stages", 1001);
    }
    ASSERT_NE(enter(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return qs->getHeader()->isReplyReceived(); }));
    for (int i = 0; i < 6; ++i) {  // the first stage to the centre
        tapAt(kCentreX, kRowAbove);
        frames(60);
    }
    tapAt(kCentreX, kCentreY);
    ASSERT_TRUE(stepUntil([&] { return qs->getSupporterView()->isVisible() && !qs->getHelperQueue(); }));
    frames(40);
    kite::Node* row = qs->getHelperRow(0);
    ASSERT_NE(row, nullptr);
    const Vec2 offset = qs->getSupporterView()->getContentOffset();
    tapAt(20 + offset.x + row->getPosition().x, 90 + offset.y + row->getPosition().y);
    ASSERT_NE(qs->getChildByTag(SceneQuestSelect::kTagHelperPop), nullptr);
    frames(20);
    look("supporter_popup", true);
    qs->_Click_HelperPopOK();
    ASSERT_TRUE(stepUntil([&] { return qs->getChildByTag(SceneQuestSelect::kTagFinalCheck) != nullptr; }));
    frames(30);
    look("final_check", true);
}

// The area reward over the area list: its badge with the card's picture
// and the reward's name, on the dark layer (to be looked at).
TEST_F(QuestSelectPictures, TheAreaReward) {
    gameData* gd = gameData::getInstance();
    gd->pendingRewardFlag = true;
    gd->pendingRewardId = 105;
    std::snprintf(gd->pendingRewardName, sizeof gd->pendingRewardName, "%s", "森之徽章");
    std::snprintf(gd->pendingRewardKind, sizeof gd->pendingRewardKind, "%s", "Fairy");
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(stepUntil([&] { return qs->getChildByTag(SceneQuestSelect::kTagRewardAnim) != nullptr; }));
    frames(10);
    look("reward", false);
}

}  // namespace
