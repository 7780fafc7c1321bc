// The start-up of each kind of player against the local server: the states
// the start scene passes, the requests in order and the screen it ends on.
#include <gtest/gtest.h>

#include "Common/AppDatabase.h"
#include "Common/RestoreState.h"
#include "Common/StartSceneRules.h"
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
    // The fixture's owned cards hold one card without a master row: its
    // diagnostic line is posted.
    EXPECT_EQ(gamePaths(), (Paths{"POST /users/sessions", "GET /client_requirements/need_update",
                                  "GET /resources/timestamp.json", "GET /resources/download.json", "GET /user_cards",
                                  "POST /errors"}))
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
