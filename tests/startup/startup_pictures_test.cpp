// What the start-up shows: the title once its fade has revealed it, the
// update demand over the dimmed title screen, and the download gauge of
// the first batch half way.
#include <gtest/gtest.h>

#include <chrono>

#include "Animation/SSPlayer.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "StartupKit.h"
#include "routes/Startup.h"
#include "support/GoldenImage.h"
#include "support/TestSupport.h"
#include "support/DrawListPrinter.h"

using startupkit::StartupTest;

namespace {

kite::Rasterizer::View designFrame() {
    kite::Rasterizer::View view;
    view.width = 320;
    view.height = 480;
    return view;
}

}  // namespace

STARTUP_TEST(TheTitleWithItsVersionAndId) {
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons());
    testing_support::frames(40);  // the reveal is over
    EXPECT_TRUE(testing_support::matchesGolden("startup_title", designFrame(), {4, 60}));
}

STARTUP_TEST(TheUpdateDemand) {
    devserver::startup::setNeedUpdate(world(), true);
    startGame();
    ASSERT_TRUE(stepUntilState(13));
    testing_support::frames(30);
    EXPECT_TRUE(testing_support::matchesGolden("startup_update_confirm", designFrame(), {4, 60}));
}

STARTUP_TEST(TheFirstBatchsGauge) {
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons());
    // The master database comes last in the first batch: held, the gauge waits near its end.
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(1500);
    server().fault(std::string("/resources/db/") + ResourceManager::kMasterDbName, slow);
    tapStart();
    ASSERT_TRUE(stepUntil([] {
        ResourcesDownloadLayer* l = mivet::StartScene::res_mgr;
        return l && l->getQueuedCount() > 0 && l->getFetchedCount() == l->getQueuedCount() - 1;
    }));
    // The loading and runner animations loop on their own clock: held at their first frame.
    ResourcesDownloadLayer* layer = mivet::StartScene::res_mgr;
    for (int tag : {ResourcesDownloadLayer::kTagLoading, ResourcesDownloadLayer::kTagRunner})
        if (auto* p = dynamic_cast<SSPlayer*>(layer->getChildByTag(tag))) {
            p->setFrameNo(0);
            p->setStep(0);
        }
    testing_support::frames(2);
    EXPECT_TRUE(testing_support::matchesGolden("startup_download_gauge", designFrame(), {4, 60}));
}
