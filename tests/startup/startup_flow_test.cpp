// The start-up of each kind of player against the local server: the states
// the start scene passes, the requests in order and the screen it ends on.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "Common/AppDatabase.h"
#include "Common/RestoreState.h"
#include "Common/StartSceneRules.h"
#include "Common/MivetUpdateContext.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneRoutes.h"
#include "StartupKit.h"
#include "engine/LabelTTF.h"
#include "routes/Startup.h"
#include "support/TestSupport.h"
#include "support/HttpConnectionTestPeer.h"

using startupkit::StartupTest;
using startupkit::contains;
using startupkit::inOrder;
typedef std::vector<std::string> Paths;

namespace {

std::vector<std::string> labelTexts(kite::Node* node) {
    std::vector<std::string> out;
    for (kite::Node* c : node->getChildren())
        if (auto* l = dynamic_cast<kite::LabelTTF*>(c)) out.push_back(l->getString());
    return out;
}

long countOf(const std::vector<int>& states, int state) { return std::count(states.begin(), states.end(), state); }

}  // namespace

STARTUP_TEST(ReturningPlayerSeesTheTitleDownloadsBothBatchesAndReachesMyPage) {
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons()) << ::testing::PrintToString(mivet::StartScene::trace()) << ::testing::PrintToString(gamePaths());
    mivet::StartScene* s = startScene();
    ASSERT_TRUE(s);
    EXPECT_EQ(labelTexts(s), (std::vector<std::string>{"Version 1.0.4", "ID: 81001"}));
    EXPECT_EQ(mivet::StartScene::_menu->getChildrenCount(), 2u);  // Start and the account transfer
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), AppSoundPlayer::BGM_TABLE[1]);
    tapStart();
    ASSERT_TRUE(stepUntilScene("mivet::SceneMypage"));

    EXPECT_TRUE(inOrder(states(), {0, 1, 3, 5, 6, 9, 10, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25})) << ::testing::PrintToString(states());
    EXPECT_FALSE(contains(states(), 23));
    // The world's owned cards (its battle cards) all have master rows: no
    // diagnostic is posted. (My page's own requests follow the owned cards.)
    Paths startup = gamePaths();
    const auto cards = std::find(startup.begin(), startup.end(), "GET /user_cards");
    if (cards != startup.end()) startup.erase(cards + 1, startup.end());
    EXPECT_EQ(startup, (Paths{"POST /users/sessions", "GET /client_requirements/need_update",
                              "GET /resources/timestamp.json", "GET /resources/download.json", "GET /user_cards"}))
        << ::testing::PrintToString(gamePaths());
    EXPECT_EQ(gameData::Get_AppVersion(), "1.0.4");
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), 0);
    EXPECT_FALSE(gameData::getInstance()->tutorialInProgress);
    // Both batches: animations, layouts, footer, the session's files, then the textures and sounds.
    for (const std::pair<int, const char*>& f : std::vector<std::pair<int, const char*>>{
             {RESOURCE_TYPE_INI, "mypage.ini"}, {RESOURCE_TYPE_GLOBAL_MENU, "gl_btn_gacha.png"},
             {RESOURCE_TYPE_PATCH, "patch_event_0101.txt"}, {RESOURCE_TYPE_CHIBI, "chibi_d_00005001_l.png"},
             {RESOURCE_TYPE_SSP_DATA, "title_logo_anim.ssd"}, {RESOURCE_TYPE_SOUND, AppSoundPlayer::BGM_TABLE[5]},
             {RESOURCE_TYPE_SOUND, AppSoundPlayer::JINGLE_TABLE[3]}, {RESOURCE_TYPE_SSP_IMAGE, "bg_000.jpg"}})
        EXPECT_TRUE(ResourceManager::check(f.first, f.second)) << f.second;
    EXPECT_GT(filesDownloaded(), 400u);
    EXPECT_TRUE(traced("route my page"));
}

STARTUP_TEST(NewPlayerRegistersAtOnceAndOpensTheTutorialPageWithItsMusic) {
    devserver::startup::setScenario(world(), devserver::startup::kNewPlayer);
    startGame();
    ASSERT_TRUE(stepUntilScene("SceneWebView"));

    EXPECT_FALSE(contains(states(), 14));  // no resource check
    EXPECT_FALSE(contains(states(), 16));  // no title
    EXPECT_FALSE(contains(states(), 20));  // no second batch
    EXPECT_TRUE(inOrder(states(), {5, 6, 9, 10, 18, 19, 21, 22, 25}));
    EXPECT_EQ(gamePaths(), (Paths{"POST /users/sessions", "GET /client_requirements/need_update",
                                  "POST /users/register", "GET /tutorials/prepare_start"}))
        << ::testing::PrintToString(gamePaths());
    EXPECT_EQ(devserver::startup::registeredCount(world()), 1u);
    EXPECT_EQ(mivet::StartScene::TutorialMode, StartSceneRules::kTutorialNewUser);
    EXPECT_TRUE(gameData::getInstance()->tutorialInProgress);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), AppSoundPlayer::BGM_TABLE[13]);
    // The tutorial set only: no animation of the full set, no second batch's music.
    EXPECT_TRUE(ResourceManager::check(RESOURCE_TYPE_SCRIPT, "area_st_3001.sc"));
    EXPECT_TRUE(ResourceManager::check(RESOURCE_TYPE_SOUND, AppSoundPlayer::BGM_TABLE[12]));
    EXPECT_FALSE(ResourceManager::check(RESOURCE_TYPE_SSP_DATA, "battle_selectline_bg_in_anim.ssd"));
    EXPECT_FALSE(ResourceManager::check(RESOURCE_TYPE_SOUND, AppSoundPlayer::BGM_TABLE[5]));
    EXPECT_EQ(gameData::Get_AppVersion(), "1.0.4");
}

// A review server that answers "app_review" again: the pair is switched
// once, the resume dropped once, and the start goes on from the review pair.
STARTUP_TEST(AppReviewSwitchesBothServersOnceAndDropsTheResume) {
    devserver::Server review;
    devserver::World reviewWorld(startupkit::fixtures());
    reviewWorld.install(review);
    ASSERT_TRUE(review.start());
    gameData::Set_ReviewHostUrls(review.baseUrl(), review.baseUrl());
    devserver::startup::setAppReview(world(), true);
    devserver::startup::setAppReview(reviewWorld, true);
    gameData::getInstance()->Save_RestoreState(RESTORE_TUTORIAL_RESULT);  // a game to resume

    startGame();
    ASSERT_TRUE(stepUntilTitleButtons()) << ::testing::PrintToString(mivet::StartScene::trace());
    tapStart();
    ASSERT_TRUE(stepUntilScene("mivet::SceneMypage"));
    review.stop();

    EXPECT_EQ(gamePaths(), (Paths{"POST /users/sessions", "GET /client_requirements/need_update"}));
    std::vector<std::string> onReview;
    size_t reviewFiles = 0;
    for (const devserver::Request& r : review.requests()) {
        if (r.path.compare(0, 11, "/resources/") == 0 && r.path.find(".json") == std::string::npos) {
            ++reviewFiles;
            continue;
        }
        if (r.path != "/errors") onReview.push_back(r.method + " " + r.path);
        if (r.path == "/user_cards") break;  // my page's own requests follow
    }
    EXPECT_EQ(onReview, (Paths{"POST /users/sessions", "GET /client_requirements/need_update",
                               "GET /resources/timestamp.json", "GET /resources/download.json", "GET /user_cards"}));
    EXPECT_GT(reviewFiles, 400u);  // the resource server is switched too
    // Only the busy indicator's texture, fetched for the first request.
    EXPECT_EQ(filesDownloaded(), 1u);
    EXPECT_EQ(count("GET /resources/ssp/image/cmm_indicator_tex.png"), 1u);
    EXPECT_EQ(countOf(states(), 11), 1);
    EXPECT_TRUE(inOrder(states(), {9, 10, 11, 7, 8, 9, 10, 14, 15, 16, 17, 18}));
    EXPECT_EQ(gameData::Get_HostUrl(), review.baseUrl());
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), 0);  // dropped, so the title showed
}

// The update demand: OK opens the store page and asks the check again, so
// the game goes on only once the server stops demanding.
STARTUP_TEST(NeedUpdateShowsTheDemandUntilTheServerStopsAsking) {
    devserver::startup::setNeedUpdate(world(), true);
    startGame();
    ASSERT_TRUE(stepUntilState(13));
    mivet::StartScene* s = startScene();
    ASSERT_TRUE(s->getChildByTag(mivet::StartScene::kTagUpdateConfirm));
    EXPECT_FALSE(s->isTouchEnabled());  // only the demand takes touches
    EXPECT_TRUE(mivet::UpdateContext::getInstance()->requested);

    s->_Start_Update(nullptr);  // its OK button
    EXPECT_FALSE(s->getChildByTag(mivet::StartScene::kTagUpdateConfirm));
    EXPECT_TRUE(traced("store page"));
    ASSERT_TRUE(stepUntil([&] { return count("GET /client_requirements/need_update") == 2 && s->getState() == 13; }));

    devserver::startup::setNeedUpdate(world(), false);
    s->_Start_Update(nullptr);
    ASSERT_TRUE(stepUntilTitleButtons());
    EXPECT_TRUE(s->isTouchEnabled());
    EXPECT_EQ(count("GET /client_requirements/need_update"), 3u);
    EXPECT_TRUE(inOrder(states(), {9, 10, 12, 13, 9, 10, 12, 13, 9, 10, 14, 15, 16, 17}));
}

// Maintenance: the session answers 503 and the client opens the maintenance
// page; the page marks maintenance and comes back to a new start scene,
// which shows the title at once with one button and no ID, and only its
// button asks for a session.
STARTUP_TEST(MaintenanceShowsOneButtonAndNoIdThenStartsWithoutASecondTitle) {
    devserver::startup::setMaintenance(world(), true);
    startGame();
    ASSERT_TRUE(stepUntilScene("SceneWebView"));
    EXPECT_EQ(count("GET /maintenance.html"), 0u);  // the page is the web view's
    EXPECT_EQ(count("POST /users/sessions"), 1u);

    devserver::startup::setMaintenance(world(), false);
    gameData::getInstance()->maintenance = true;  // what the maintenance page leaves
    mivet::StartScene::clearTrace();
    SceneRoutes::replace(SceneId::Start);
    ASSERT_TRUE(stepUntilTitleButtons());
    EXPECT_EQ(count("POST /users/sessions"), 1u);  // no session before the title
    EXPECT_EQ(mivet::StartScene::_menu->getChildrenCount(), 1u);
    EXPECT_EQ(labelTexts(startScene()), (std::vector<std::string>{"Version 1.0.4"}));
    EXPECT_TRUE(inOrder(states(), {5, 6, 16, 17}));
    EXPECT_FALSE(contains(states(), 9));

    tapStart();
    ASSERT_TRUE(stepUntilScene("mivet::SceneMypage"));
    EXPECT_EQ(count("POST /users/sessions"), 2u);
    EXPECT_EQ(countOf(states(), 16), 1);  // no second title
    EXPECT_TRUE(inOrder(states(), {17, 9, 10, 14, 15, 18, 19, 20, 21, 22, 25}));
    EXPECT_FALSE(gameData::getInstance()->maintenance);
}

// A registration answered without a user is asked again after the client's
// back-off, with the update check before each new attempt.
STARTUP_TEST(ARegistrationWithoutAUserIsAskedAgainAfterTheBackOff) {
    devserver::startup::setScenario(world(), devserver::startup::kNewPlayer);
    devserver::startup::setRegisterWithoutUser(world(), 2);
    startGame();
    ASSERT_TRUE(stepUntil([&] { return traced("registration without a user"); }));
    for (int i = 0; i < 25; ++i) step();  // under 0.5 s of frames
    EXPECT_EQ(count("POST /users/register"), 1u);
    ASSERT_TRUE(stepUntil([&] { return count("POST /users/register") == 2; }));
    ASSERT_TRUE(stepUntilScene("SceneWebView"));
    EXPECT_EQ(count("POST /users/register"), 3u);
    EXPECT_EQ(count("GET /client_requirements/need_update"), 3u);
    EXPECT_EQ(devserver::startup::registeredCount(world()), 1u);
}

// The routing of a stored resume state through the owned cards: the quest
// result without the quest data, and a quest select whose quest data is
// missing falls back to my page and stores resume state 0.
STARTUP_TEST(AResumeSkipsTheTitleAndRoutesOrFallsBack) {
    struct Case {
        int state;
        const char* scene;
        int storedAfter;
    };
    const Case cases[] = {{RESTORE_TUTORIAL_RESULT, "SceneQuestResult", RESTORE_TUTORIAL_RESULT},
                          {5, "mivet::SceneMypage", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        mivet::StartScene::resetStatics();
        gameData::getInstance()->Save_RestoreState(c.state);
        startGame();
        ASSERT_TRUE(stepUntilScene(c.scene)) << ::testing::PrintToString(mivet::StartScene::trace());
        EXPECT_FALSE(contains(states(), 16) && contains(states(), 17));  // the title was skipped
        EXPECT_TRUE(traced("title skipped"));
        EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), c.storedAfter);
        EXPECT_EQ(gameData::Get_AppVersion(), "1.0.4");  // saved on both paths
    }
}

// Inside the tutorial with a quest to resume whose data is missing: the
// tutorial path starts, and the failed load afterwards does not start it again.
STARTUP_TEST(AFailedLoadAfterTheTutorialStartDoesNotAskForItAgain) {
    {
        std::lock_guard<std::mutex> hold(world().lock());
        world().startup.returningTutee = true;
    }
    gameData* gd = gameData::getInstance();
    gd->tutorialInProgress = true;
    gd->Save_RestoreState(5);
    // The tutorial's reply comes late, so the owned cards' failed load runs first.
    devserver::Fault late;
    late.delay = std::chrono::milliseconds(400);
    server().fault("/tutorials/prepare_start", late);
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons());
    tapStart();
    ASSERT_TRUE(stepUntilScene("SceneWebView"));
    ASSERT_TRUE(traced("resume failed"));
    // A second tutorial request would queue behind the first on the worker.
    EXPECT_FALSE(server().waitForRequests(server().requestCount() + 1, std::chrono::milliseconds(800)));
    EXPECT_EQ(count("GET /tutorials/prepare_start"), 1u) << ::testing::PrintToString(mivet::StartScene::trace());
    EXPECT_EQ(count("GET /user_cards"), 1u);
    EXPECT_EQ(runningName(), "SceneWebView");
}

// The account-transfer button of a player without a registered address
// opens the sign-in page; a registered player's title has no such button.
STARTUP_TEST(TheAccountButtonOpensTheSignInPageOnlyForAnUnregisteredPlayer) {
    startGame();
    ASSERT_TRUE(stepUntilTitleButtons());
    ASSERT_EQ(mivet::StartScene::_menu->getChildrenCount(), 2u);
    static_cast<kite::MenuItem*>(mivet::StartScene::_menu->getChildren().back())->activate();
    ASSERT_TRUE(stepUntilScene("SceneWebView"));
    EXPECT_TRUE(traced("route account page"));

    {
        std::lock_guard<std::mutex> hold(world().lock());
        world().startup.userTemplate["email_registered?"] = picojson::value(true);
    }
    mivet::StartScene::clearTrace();
    SceneRoutes::replace(SceneId::Start);
    ASSERT_TRUE(stepUntilTitleButtons());
    EXPECT_EQ(mivet::StartScene::_menu->getChildrenCount(), 1u);
}
