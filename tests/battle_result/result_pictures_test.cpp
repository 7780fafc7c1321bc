// What the player sees when a battle is decided: the win and lose
// timelines at their button, the quest reward screens (rival and kagami,
// card and item), the arena's record screens, the level-up over the win
// record and the rank-up popup over it, and the screen left when the
// result timeline could not be made. The screenshots go to the test output
// folder ($MIVET_TEST_OUTPUT_DIR, else the working directory) so a person
// can look at them; the arena win record and the rank-up popup are also
// checked against golden pictures.
#include <string>

#include "Animation/SSPlayer.h"
#include "Common/gameData.h"
#include "ResultKit.h"
#include "android/AssetManager.h"
#include "engine/Screenshot.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"
#include "zephra/base/io/ZPAndroidIO.h"

using namespace battlescene;
using namespace battleresult;

namespace {

class ResultPictures : public BattleResultTest {
protected:
    void shoot(const std::string& name) {
        const std::string path = testing_support::testOutputDir() + "/" + name + ".png";
        EXPECT_TRUE(kite::writeScreenshot(path, 640, 960)) << path;
    }
    // The record screen after its white fade has cleared.
    void settle() { frames(45); }
    static kite::Rasterizer::View half() {
        kite::Rasterizer::View v;
        v.width = 320;
        v.height = 480;
        return v;
    }
};

TEST_F(ResultPictures, TheQuestRewardScreens) {
    const struct {
        const char* name;
        int reason;
        const char* kind;
        int id;
        const char* drop;
    } rows[] = {
        {"result_rival_card", 2, "Fairy", 101, "月光精靈"},
        {"result_rival_item", 2, "Item", 2, "AP回復藥"},
        {"result_kagami_card", 3, "Fairy", 101, "月光精靈"},
        {"result_kagami_item", 3, "Item", 1, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        device->leaveMapForBattle(r.reason);
        QuestInfo_& quest = gameData::getInstance()->questResume;
        quest.battleCount = 1;
        quest.battleValues[0] = r.id;
        quest.setBattleContentType(0, r.kind);
        quest.setBattleDropName(0, r.drop);
        quest.badgeChance = true;
        SceneBattle* b = device->enterBattle();
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        decide(b, true);
        if (r.reason == 2) {
            ASSERT_TRUE(stepUntilResultButton());
            frames(20);
            if (std::string(r.kind) == "Fairy") shoot("result_win_timeline");
        }
        ASSERT_TRUE(toResultScreen(b));
        settle();
        shoot(r.name);
    }
}

TEST_F(ResultPictures, TheArenaRecordScreensAndTheirPopups) {
    SceneBattle* b = decideArenaBattle(true, "popups");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(toResultScreen(b));
    frames(32);  // the fade cleared, the level-up at its texts
    shoot("result_arena_levelup");
    ASSERT_TRUE(stepUntil([&] { return b->getChildByTag(SceneBattle::kTagRankupLayer) != nullptr; }));
    settle();
    shoot("result_arena_rankup");
    EXPECT_TRUE(testing_support::matchesGolden("result_arena_rankup", half(), {8, 300}));
    pressButton(buttonAt(b->getChildByTag(SceneBattle::kTagRankupLayer), 0));
    frames(5);
    shoot("result_arena_win");
    EXPECT_TRUE(testing_support::matchesGolden("result_arena_win", half(), {8, 300}));
    pressButton(buttonAt(screen(b), 0));
    ASSERT_TRUE(stepUntilLeft());

    TearDown();
    SetUp();
    b = decideArenaBattle(false, "points_drop");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilResultButton());
    frames(10);
    shoot("result_lose_timeline");
    b->resultWinBtn();
    ASSERT_TRUE(stepUntilMode(MODE_RESULT_ITEM, 1));
    settle();
    shoot("result_arena_lose");
}

TEST_F(ResultPictures, TheButtonOnlyResultOfARefusedTimeline) {
    SceneBattle* b = decideArenaBattle(true, "plain");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntil([&] { return b->Get_SubStep() >= 3; }));
    ZP_android_io_set_asset_manager(android_asset::forFolder(fixtures() + "/battle_result/overrun"));
    ASSERT_TRUE(stepUntil([&] { return b->Get_SubStep() == 4; }, 50));
    ZP_android_io_set_asset_manager(android_asset::forFolder(fixtures() + "/timelines/assets"));
    frames(5);
    shoot("result_fallback");
}

}  // namespace
