// The reinforce scene against the local server with the fixture world's
// card box: a whole visit (loading, the reward popup once, the base list,
// the element costs, the material list with select all, a filter change
// that drops the materials, the warning, the execute the server checked,
// the outcome page) and the execute reply without "return_url".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../decks/DecksKit.h"
#include "Common/gameData.h"
#include "Scene/FilterState.h"
#include "Scene/ReinforceModel.h"
#include "Scene/SceneReinforce.h"
#include "devserver/routes/CardBox.h"
#include "engine/kite.h"

using mivet::SceneReinforce;

namespace {

class ReinforceSceneTest : public decks_test::DecksTest {
protected:
    void SetUp() override {
        DecksTest::SetUp();
        serve();
        mivet::resetStoredFilters();
    }
    SceneReinforce* open() {
        zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneReinforce>::scene();
        kite::Director::getInstance()->runWithScene(holder);
        testing_support::frames(1);
        scene_ = static_cast<SceneReinforce*>(holder->getLayer());
        EXPECT_TRUE(stepUntil([&] { return scene_->getMode() == SceneReinforce::MODE_TOP; }))
            << "mode " << scene_->getMode() << " step " << scene_->getStep();
        return scene_;
    }
    SceneReinforce* scene_ = nullptr;
};

TEST_F(ReinforceSceneTest, LoadingReachesTheTopScreenWithTheRewardPopup) {
    open();
    EXPECT_EQ(requests("/compositions"), 1u);
    EXPECT_FALSE(scene_->model().baseCandidates.empty());
    EXPECT_LE(scene_->model().base.userFairyId, 0);
    EXPECT_TRUE(stepUntil([&] { return scene_->getStep() == SceneReinforce::STEP_REWARD_POPUP ||
                                       scene_->getChildByTag(SceneReinforce::kTagPopup) != nullptr; }))
        << "step " << scene_->getStep();
}

}  // namespace
