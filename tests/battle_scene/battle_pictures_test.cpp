// What the player sees of the battle this far: the opening as its cards come
// in and while it waits for a tap, the line choice, and the give-up dialog
// over it (a stable frame, against a golden picture). The screenshots go to
// the test output folder ($MIVET_TEST_OUTPUT_DIR, else the working
// directory) so a person can look at them.
#include <string>

#include "Animation/SSTimelineManager.h"
#include "BattleSceneKit.h"
#include "engine/PngWriter.h"
#include "engine/Screenshot.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using namespace battlescene;

namespace {

class BattlePictures : public BattleSceneTest {
protected:
    void shoot(const std::string& name) {
        const std::string path = testing_support::testOutputDir() + "/" + name + ".png";
        EXPECT_TRUE(kite::writeScreenshot(path, 640, 960)) << path;
    }
    // A strip of the screen, four times its size (the head-up numbers).
    void shootStrip(const std::string& name, const kite::Rect& region) {
        kite::Rasterizer::View view;
        view.region = region;
        view.width = static_cast<int>(region.size.width * 4);
        view.height = static_cast<int>(region.size.height * 4);
        kite::Rasterizer raster;
        kite::Surface shot;
        raster.render(kite::Director::getInstance()->getDrawList(), view, &shot);
        EXPECT_TRUE(kite::writePng(testing_support::testOutputDir() + "/" + name + ".png", shot));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) step();
    }
};

TEST_F(BattlePictures, TheOpeningTheLineChoiceAndTheGiveUpDialog) {
    SceneBattle* b = enterQuestBattle(6);
    ASSERT_TRUE(stepUntilMode(MODE_OPENING, 1));
    frames(24);
    shoot("battle_opening_cards_in");
    SSTimelineManager* opening = b->Get_Timeline(TIMELINE_OPENING);
    ASSERT_NE(opening, nullptr);
    const int waitFrame = opening->Get_FunctionFrame("waitTapToLineSelect");
    ASSERT_TRUE(stepUntil([&] { return opening->getFrame() >= waitFrame; }));
    frames(20);
    shoot("battle_opening_waiting");

    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    frames(30);
    shoot("battle_line_choice");
    shootStrip("battle_hud_player", kite::Rect(0, 0, 320, 50));
    shootStrip("battle_hud_enemy", kite::Rect(0, 440, 320, 40));

    b->_Menu_Button(nullptr);
    frames(30);
    shoot("battle_menu");
    b->_Menu_SelGiveUp(nullptr);
    frames(40);  // the menu closes, the confirmation opens
    shoot("battle_give_up");
    kite::Rasterizer::View half;
    half.width = 320;
    half.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("battle_give_up", half, {8, 200}));
}

}  // namespace
