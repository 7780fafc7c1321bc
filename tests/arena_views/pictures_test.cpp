// What the player sees of the arena hub, rasterised: the top view (with a
// running combo, and as a rank-up battle with its downloaded entry button),
// the rank window (seven ranks and three), the reward and history windows
// and the reward detail on each tab.
// The top view and the reward detail's first tab are checked against small
// goldens (fixtures/golden/arena_*.png, half size); with
// MIVET_ARENA_PICTURES set to a folder every picture is also written there
// at full size, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ArenaViewsKit.h"
#include "engine/PngWriter.h"
#include "engine/Rasterizer.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using namespace kite;
using arena_views::num;
using mivet::SceneBattleArena;

namespace {

class ArenaPictures : public arena_views::ArenaViewsTest {
protected:
    void SetUp() override {
        ArenaViewsTest::SetUp();
        FontMetrics::getInstance()->useFreeType();
    }
    // The balloon restarted, so its pulse is at the same point in every run
    // however many frames the replies took.
    void steady() {
        hub->rankUpAnimSet(nullptr);
        testing_support::frames(1);
    }
    void look(const std::string& name, bool golden) {
        if (const char* dir = std::getenv("MIVET_ARENA_PICTURES")) {
            Rasterizer raster;
            Surface shot;
            raster.render(Director::getInstance()->getDrawList(), Rasterizer::View(), &shot);
            ASSERT_TRUE(writePng(std::string(dir) + "/arena_" + name + ".png", shot));
        }
        if (golden) {
            Rasterizer::View half;
            half.width = 320;
            half.height = 480;
            EXPECT_TRUE(testing_support::matchesGolden("arena_" + name, half, {4, 40}));
        }
    }
    void zoomIn(int button, int type) {
        pressTopButton(button);
        settle(window(type));
        steady();
    }
    void zoomOut(int type) {
        hub->backArenaTopSub();
        settle(window(type));
    }
};

TEST_F(ArenaPictures, TopViewAndEveryWindow) {
    picojson::object r = arena_views::reply(nowSeconds());
    r["attack_history"] = arena_views::histories(false, 5);
    r["rank_down_count"] = num(2);
    r["entry_button"] = arena_views::text("btl_entry_event.png");
    ASSERT_TRUE(open(r));
    steady();
    look("top", true);

    zoomIn(SceneBattleArena::kButtonRank, SceneBattleArena::kWindowRank);
    look("rank", false);
    zoomOut(SceneBattleArena::kWindowRank);

    zoomIn(SceneBattleArena::kButtonReward, SceneBattleArena::kWindowReward);
    look("reward", false);
    hub->toRewardDetail();
    steady();
    look("reward_detail_rankup", true);
    hub->rewardDetailSelectedTab(1);
    steady();
    look("reward_detail_bonus", false);
    hub->rewardDetailSelectedTab(2);
    steady();
    look("reward_detail_stay", false);
    hub->backReward();
    zoomOut(SceneBattleArena::kWindowReward);

    zoomIn(SceneBattleArena::kButtonHistory, SceneBattleArena::kWindowHistory);
    look("history_attack", false);
    hub->changeHistoryContentsDeffence();
    steady();
    look("history_defence", false);
    zoomOut(SceneBattleArena::kWindowHistory);
    steady();
    look("top_after_windows", false);
}

TEST_F(ArenaPictures, ShortRankTable) {
    picojson::object r = arena_views::reply(nowSeconds());
    r["ranks"] = arena_views::ranks(3);
    ASSERT_TRUE(open(r));
    zoomIn(SceneBattleArena::kButtonRank, SceneBattleArena::kWindowRank);
    look("rank_three", false);
}

TEST_F(ArenaPictures, RankUpBattleTopView) {
    picojson::object r = arena_views::reply(nowSeconds());
    r["rank_up_battle"] = picojson::value(true);
    r["combo"] = num(12);
    r["combo_battle_arena_bonus_point"] = num(0);
    ASSERT_TRUE(open(r));
    steady();
    look("top_rank_up_battle", false);
}

}  // namespace
