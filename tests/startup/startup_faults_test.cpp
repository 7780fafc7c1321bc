// The start-up under failures: each request of the start-up failing once
// (a 500, a stall until the transfer limit, a cut body), a cancelled first
// download batch and the client dialog's Cancel. The game never crashes,
// never stores a cut file, and a resume survives a Retry.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Common/AppDatabase.h"
#include "Common/RestoreState.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneMypage.h"
#include "Scene/SceneRoutes.h"
#include "StartupKit.h"
#include "engine/Director.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/TestSupport.h"
#include "zephra/base/net/WebRequest.h"
#include "zephra/base/scene/ZPScene.h"

using startupkit::StartupTest;
using startupkit::contains;
using startupkit::inOrder;
using zephraBase::Net::WebRequest;

namespace {

// Short limits, so a stalled reply ends as a transfer error within a second.
struct QuickLimits {
    WebRequest::TransferLimits saved = WebRequest::defaultTransferLimits();
    QuickLimits() { WebRequest::setDefaultTransferLimits(WebRequest::TransferLimits{2000, 1, 1, 60000}); }
    ~QuickLimits() { WebRequest::setDefaultTransferLimits(saved); }
};

size_t starts() {
    size_t n = 0;
    for (const std::string& line : mivet::StartScene::trace())
        if (line == "state 0") ++n;
    return n;
}

}  // namespace

// A stall (the transfer limit, then Retry) and a cut body (a transfer
// error, then Retry) on each request of a resumed start-up: the request is
// sent again and the game resumes where it left off.
STARTUP_TEST(AStalledOrCutStartUpRequestIsRetriedAndTheResumeKept) {
    QuickLimits limits;
    const char* const paths[] = {"/users/sessions", "/client_requirements/need_update", "/resources/timestamp.json",
                                 "/user_cards"};
    for (const char* path : paths) {
        for (const char* kind : {"stall", "cut"}) {
            SCOPED_TRACE(std::string(path) + " " + kind);
            mivet::StartScene::resetStatics();
            HttpConnectionTestPeer::resetHttp();
            gameData::getInstance()->Save_RestoreState(RESTORE_TUTORIAL_RESULT);
            const size_t before = server().requestCount();
            devserver::Fault f;
            if (std::string(kind) == "stall") f.stall = true;
            else f.cutAfter = 5;
            f.times = 1;
            server().fault(path, f);
            startGame();
            ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
            EXPECT_LT(HttpConnectionTestPeer::getDialogStatus(), 0);  // a transfer error, not a status
            HttpConnectionTestPeer::clickRetry(nullptr);
            ASSERT_TRUE(stepUntilScene("SceneQuestResult")) << ::testing::PrintToString(mivet::StartScene::trace());
            EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_TUTORIAL_RESULT);
            EXPECT_EQ(starts(), 1u);
            size_t sent = 0;
            const std::vector<devserver::Request> all = server().requests();
            for (size_t i = before; i < all.size(); ++i)
                if (all[i].path == path) ++sent;
            EXPECT_EQ(sent, 2u);
            server().clearFaults();
        }
    }
}

// A 500 on a start-up request offers only Cancel, which restarts at a new
// start scene: the second start succeeds.
STARTUP_TEST(A500OnAStartUpRequestRestartsTheStartUpOnCancel) {
    for (const char* path : {"/users/sessions", "/client_requirements/need_update", "/user_cards"}) {
        SCOPED_TRACE(path);
        mivet::StartScene::resetStatics();
        HttpConnectionTestPeer::resetHttp();
        devserver::Fault f;
        f.status = 500;
        f.times = 1;
        server().fault(path, f);
        startGame();
        ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr || mivet::StartScene::_menu; }));
        if (mivet::StartScene::_menu) {  // user_cards comes after the title
            ASSERT_TRUE(stepUntilTitleButtons());
            tapStart();
            ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
        }
        EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), 500);
        HttpConnectionTestPeer::clickCancel(nullptr);
        ASSERT_TRUE(stepUntil([] { return starts() == 2; }));
        ASSERT_TRUE(stepUntilTitleButtons());
        tapStart();
        ASSERT_TRUE(stepUntilScene("mivet::SceneMypage")) << ::testing::PrintToString(mivet::StartScene::trace());
        // My page asks for the owned cards itself: once it has them, the
        // next path's fault can only meet the start-up's own request.
        ASSERT_TRUE(stepUntil([] {
            auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
            auto* mypage = holder ? dynamic_cast<mivet::SceneMypage*>(holder->getLayer()) : nullptr;
            return mypage && mypage->isCardsLoaded();
        }));
        server().clearFaults();
    }
}

// A resource file whose body is cut is a transfer error: never stored, and
// the client's Retry fetches it whole.
STARTUP_TEST(ACutResourceFileIsNeverStoredAndRetryFetchesItWhole) {
    devserver::Fault cut;
    cut.cutAfter = 3;
    cut.times = 1;
    server().fault("/resources/ini/mypage.ini", cut);
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons());
    tapStart();
    ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
    EXPECT_FALSE(ResourceManager::check(RESOURCE_TYPE_INI, "mypage.ini"));
    HttpConnectionTestPeer::clickRetry(nullptr);
    ASSERT_TRUE(stepUntilScene("mivet::SceneMypage"));
    EXPECT_TRUE(inOrder(states(), {18, 19, 20, 21, 22, 25}));
    EXPECT_EQ(testing_support::readFile(cache("mypage.ini")),
              testing_support::readFile(startupkit::fixtures() + "/resources/ini/mypage.ini"));
}

// A first batch the player cancels (from the download layer's own dialog,
// shown when a file that arrived cannot be stored) skips the second batch
// and still routes to my page.
STARTUP_TEST(ACancelledFirstBatchSkipsTheSecondAndStillRoutes) {
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons());
    tapStart();
    ResourcesDownloadLayer* layer = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        layer = mivet::StartScene::res_mgr;
        return layer && layer->checkEnd() == DownloadQueueState_Fetching;
    }));
    layer->queueRequestRecv(nullptr);  // a reply that could not be stored
    ASSERT_TRUE(layer->getChildByTag(ResourcesDownloadLayer::kTagDialog));
    layer->clickCancel(nullptr);
    ASSERT_TRUE(stepUntilScene("mivet::SceneMypage"));
    EXPECT_TRUE(traced("first batch cancelled"));
    EXPECT_TRUE(inOrder(states(), {18, 19, 21, 22, 25}));
    EXPECT_FALSE(contains(states(), 20));
}

// A scene that leaves while its request is on its way (the account page, a
// status page) is never called back: termScene detached its requests.
STARTUP_TEST(AStartSceneLeftWhileItsSessionIsPendingIsNotCalledBack) {
    // The server holds its answer long enough for the scene to be left first;
    // it logs the request only as it answers.
    devserver::Fault late;
    late.delay = std::chrono::milliseconds(1500);
    server().fault("/users/sessions", late);
    startGame();
    const auto pending = [](mivet::StartScene* scene) {
        return scene && HttpConnection::mayStillCall(scene, callfuncO_selector(mivet::StartScene::_Callback_HttpSession));
    };
    ASSERT_TRUE(stepUntil([&] { return pending(startScene()); }));
    mivet::StartScene* left = startScene();
    SceneRoutes::replace(SceneId::WebView);
    EXPECT_FALSE(pending(left));
    ASSERT_TRUE(stepUntilScene("SceneWebView"));
    ASSERT_TRUE(stepUntil([&] { return count("POST /users/sessions") == 1; }));
    for (int i = 0; i < 60; ++i) step();  // the reply arrives and is dropped
    EXPECT_FALSE(traced("session tutorial 0"));
}

// A master database left empty or broken (a full disk, a killed write)
// counts as missing: it is fetched again instead of being kept for good.
STARTUP_TEST(AnEmptyOrBrokenMasterDatabaseIsFetchedAgain) {
    // The freshness check finds the cached copy as new as the server's and keeps it.
    world().setMasterLastModified(1700000000);
    for (const std::string& bytes : {std::string(), std::string("not a database at all")}) {
        SCOPED_TRACE(bytes.size());
        mivet::StartScene::resetStatics();
        gameData::Save_AppVersion();  // a later start: the packaged copy is not installed again
        AppDatabase::DB_SaveData("1700000000", "master_db", "time");
        testing_support::writeFile(cache(ResourceManager::kMasterDbName), bytes);
        startGame();
        ASSERT_TRUE(stepUntilTitleButtons());
        tapStart();
        ASSERT_TRUE(stepUntilScene("mivet::SceneMypage"));
        EXPECT_TRUE(traced("master database dropped"));
        EXPECT_EQ(testing_support::readFile(cache(ResourceManager::kMasterDbName)),
                  testing_support::readFile(startupkit::fixtures() + "/masterdb/" + ResourceManager::kMasterDbName));
    }
}

// Cancel in the client's dialog while the first batch runs: the new start
// scene downloads afresh (the old scene's download layers went with it)
// and reaches my page.
STARTUP_TEST(ACancelDuringTheDownloadsRestartsThemInTheNewStartScene) {
    devserver::Fault missing;
    missing.status = 404;
    missing.times = 1;
    server().fault("/resources/ini/bath_main.ini", missing);
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons());
    tapStart();
    ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
    ASSERT_TRUE(startScene() && startScene()->getState() == 19);
    HttpConnectionTestPeer::clickCancel(nullptr);
    ASSERT_TRUE(stepUntil([] { return starts() == 2; }));
    EXPECT_EQ(mivet::StartScene::res_mgr, nullptr);
    ASSERT_TRUE(stepUntilTitleButtons());
    tapStart();
    ASSERT_TRUE(stepUntilScene("mivet::SceneMypage")) << ::testing::PrintToString(mivet::StartScene::trace());
    EXPECT_TRUE(ResourceManager::check(RESOURCE_TYPE_INI, "bath_main.ini"));
}
