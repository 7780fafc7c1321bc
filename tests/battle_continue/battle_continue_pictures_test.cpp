// What the player sees after losing a quest battle: the continue screen
// over the lost battle (against a golden picture), the give-up advice, the
// shop offer and the drop list. The screenshots go to the test output
// folder ($MIVET_TEST_OUTPUT_DIR, else the working directory) so a person
// can look at them.
#include <string>

#include "ContinueKit.h"
#include "engine/Screenshot.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using namespace battlescene;
using namespace battlecontinue;

namespace {

class ContinuePictures : public ContinueTest {
protected:
    void shoot(const std::string& name) {
        step();  // the frame drawn with what the last step changed
        const std::string path = testing_support::testOutputDir() + "/" + name + ".png";
        EXPECT_TRUE(kite::writeScreenshot(path, 640, 960)) << path;
    }
};

TEST_F(ContinuePictures, TheContinueScreenTheAdviceTheShopOfferAndTheDropList) {
    SceneBattle* b = loseQuestBattle();
    ASSERT_NE(b, nullptr);
    shoot("battle_continue");
    kite::Rasterizer::View half;
    half.width = 320;
    half.height = 480;
    EXPECT_TRUE(testing_support::matchesGolden("battle_continue", half, {8, 200}));

    tapChild(b->Get_ContinueLayer(), 2);
    ASSERT_TRUE(settled(b));
    shoot("battle_continue_drop_list");
    tapNode(menuItems(b->getChildByTag(SceneBattle::kTagDropList)).at(0));
    ASSERT_TRUE(continueScreenAtRest(b));

    tapChild(b->Get_ContinueLayer(), 0);
    ASSERT_TRUE(settled(b));
    shoot("battle_continue_confirm");
    tapChild(b->Get_ContinueLayer(), 1);
    ASSERT_TRUE(stepUntil([&] { return b->Get_SideWindow() && settled(b); }));
    shoot("battle_continue_advice");
}

TEST_F(ContinuePictures, TheShopOffer) {
    setStock(0);
    SceneBattle* b = loseQuestBattle();
    ASSERT_NE(b, nullptr);
    tapChild(b->Get_ContinueLayer(), 1);
    ASSERT_TRUE(stepUntil([&] { return b->Get_SideWindow() && settled(b); }));
    shoot("battle_continue_shop_offer");
}

}  // namespace
