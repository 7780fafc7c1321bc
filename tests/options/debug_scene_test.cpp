// The developer screen: the server button's eleven pairs (an address of
// none of them starts at "Host OpenDev1"; a press points the client at the
// next pair, here a second local server), the frame-rate and script-cache
// buttons, and "uid delete", after which the next start makes a new device
// key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Common/AppDatabase.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "OptionsKit.h"
#include "Scene/SceneDebug.h"
#include "devserver/Routes.h"
#include "engine/MenuItemLabel.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

using options_test::OptionsTest;

namespace {

class DebugSceneTest : public OptionsTest {
protected:
    void TearDown() override {
        for (int i = 0; i < SceneDebug::kServers; ++i)
            for (const char* which : {"GAME", "RESOURCE"})
                unsetenv(("MIVET_DEBUG_SERVER_" + std::to_string(i) + "_" + which + "_URL").c_str());
        kite::Director::getInstance()->setDisplayStats(false);
        if (second) second->stop();
        OptionsTest::TearDown();
    }
    SceneDebug* enterDebug() {
        kite::Director* director = kite::Director::getInstance();
        director->runWithScene(zephraBase::ZPScene<SceneDebug>::scene());
        step();
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(director->getRunningScene());
        return holder ? dynamic_cast<SceneDebug*>(holder->getLayer()) : nullptr;
    }
    void press(SceneDebug* d, int tag) {
        kite::MenuItemLabel* b = d->button(tag);
        ASSERT_NE(b, nullptr) << tag;
        tapAt(centreOf(b));
    }
    std::unique_ptr<devserver::Server> second;
};

}  // namespace

TEST(DebugServerTable, TheIndexOfAnAddressAndTheSharedResourceServers) {
    for (int i = 0; i < SceneDebug::kServers; ++i)
        EXPECT_EQ(SceneDebug::serverIndexOf(SceneDebug::serverPair(i).host), i) << i;
    EXPECT_EQ(SceneDebug::serverIndexOf(SceneDebug::serverPair(2).host + "api/"), 2);  // an address holding pair 2's
    EXPECT_EQ(SceneDebug::serverIndexOf(SceneDebug::serverPair(10).host + "api/"), 3);  // pair 10 only when equal
    EXPECT_EQ(SceneDebug::serverIndexOf("http://127.0.0.1:9/"), 3);
    for (int i = 2; i <= 4; ++i) EXPECT_EQ(SceneDebug::serverPair(i).resource, SceneDebug::serverPair(1).resource);
    for (int i = 6; i <= 10; ++i) EXPECT_EQ(SceneDebug::serverPair(i).resource, SceneDebug::serverPair(5).resource);
    EXPECT_NE(SceneDebug::serverPair(1).resource, SceneDebug::serverPair(5).resource);
    // Footer row 101 leads here in a debug build.
    const GlobalFotter::Destination d = GlobalFotter::destinationOfMenu(101);
    EXPECT_EQ(d.kind, GlobalFotter::Destination::Scene);
    EXPECT_EQ(d.scene, SceneId::Debug);
}

TEST_F(DebugSceneTest, TheServerButtonStepsThroughElevenPairsAndTheNextRequestGoesToTheNewOne) {
    second.reset(new devserver::Server());
    devserver::World secondWorld(MIVET_FIXTURES_DIR);
    secondWorld.install(*second);
    ASSERT_TRUE(second->start());
    setenv("MIVET_DEBUG_SERVER_4_GAME_URL", second->baseUrl().c_str(), 1);
    setenv("MIVET_DEBUG_SERVER_4_RESOURCE_URL", (second->baseUrl() + "res/").c_str(), 1);

    SceneDebug* d = enterDebug();  // the first server's address is none of the pairs'
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(idle());
    EXPECT_EQ(d->serverIndex(), 3);
    EXPECT_EQ(d->buttonLabel(SceneDebug::kButtonServer), "Host OpenDev1");
    press(d, SceneDebug::kButtonServer);
    EXPECT_EQ(d->serverIndex(), 4);
    EXPECT_EQ(d->buttonLabel(SceneDebug::kButtonServer), "Host OpenDev2");
    EXPECT_EQ(gameData::Get_HostUrl(), second->baseUrl());
    EXPECT_EQ(gameData::Get_HostResUrl(), second->baseUrl() + "res/");

    // The header's next refresh asks the second server.
    const size_t before = server->requestCount();
    auto* header = dynamic_cast<r4StatusBar*>(d->getChildren().back());
    ASSERT_NE(header, nullptr);
    header->Get_HttpUserInfo(true);
    ASSERT_TRUE(idle());
    EXPECT_EQ(devserver::Routes::count(*second, "/users/home.json"), 1u);
    EXPECT_EQ(server->requestCount(), before);

    for (int i = 0; i < 10; ++i) press(d, SceneDebug::kButtonServer);
    EXPECT_EQ(d->serverIndex(), 3);
    press(d, SceneDebug::kButtonServer);  // the eleventh press: the same pair again
    EXPECT_EQ(d->serverIndex(), 4);
    EXPECT_EQ(d->buttonLabel(SceneDebug::kButtonServer), "Host OpenDev2");
    EXPECT_EQ(gameData::Get_HostUrl(), second->baseUrl());
}

TEST_F(DebugSceneTest, TheFrameRateAndScriptCacheButtonsFollowTheirFlags) {
    SceneDebug* d = enterDebug();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(kite::Director::getInstance()->isDisplayStats());
    EXPECT_EQ(d->buttonLabel(SceneDebug::kButtonFps), "FPS DISP ON");
    press(d, SceneDebug::kButtonFps);
    EXPECT_EQ(d->buttonLabel(SceneDebug::kButtonFps), "FPS DISP OFF");
    EXPECT_FALSE(kite::Director::getInstance()->isDisplayStats());
    press(d, SceneDebug::kButtonFps);
    EXPECT_EQ(d->buttonLabel(SceneDebug::kButtonFps), "FPS DISP ON");
    EXPECT_TRUE(kite::Director::getInstance()->isDisplayStats());

    ASSERT_TRUE(gameData::getInstance()->scriptCacheUse);
    EXPECT_EQ(d->buttonLabel(SceneDebug::kButtonScript), "script cache use");
    press(d, SceneDebug::kButtonScript);
    EXPECT_FALSE(gameData::getInstance()->scriptCacheUse);
    EXPECT_EQ(d->buttonLabel(SceneDebug::kButtonScript), "script update");
    // Each button keeps its left edge where it was put.
    kite::MenuItemLabel* b = d->button(SceneDebug::kButtonScript);
    EXPECT_FLOAT_EQ(b->getPositionX() - b->getContentSize().width / 2, SceneDebug::kButtonX);
}

TEST_F(DebugSceneTest, LeavingEndsTheMusicOnItsChannelAndTheNextScreenCanPlayItAgain) {
    const char* track = AppSoundPlayer::BGM_TABLE[2];
    testing_support::writeFile(cache + "/" + track, "music");
    AppSoundPlayer::playBGM(2);
    ASSERT_EQ(AppSoundPlayer::bgmSlot(), SceneDebug::kMusicChannel);  // the first track after launch
    ASSERT_TRUE(AppSoundPlayer::isBgmPlaying());
    SceneDebug* d = enterDebug();
    ASSERT_NE(d, nullptr);
    zephraBase::replaceCurrentScene(&zephraBase::ZPScene<kit_test::KitScene>::scene);
    step();
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    AppSoundPlayer::playBGM(2);
    EXPECT_TRUE(AppSoundPlayer::isBgmPlaying());
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), track);
}

TEST_F(DebugSceneTest, UidDeleteRemovesTheSaveDatabaseSoTheNextStartMakesANewDeviceKey) {
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    const std::string before = AppDatabase::Get_UniqueID();
    ASSERT_EQ(before.size(), 32u);
    ASSERT_TRUE(AppDatabase::DB_SaveData("40", "bgm_volume", "vol"));
    SceneDebug* d = enterDebug();
    ASSERT_NE(d, nullptr);
    press(d, SceneDebug::kButtonUidDelete);
    // The file went with its key and settings (the master database check
    // that follows opens a fresh one).
    EXPECT_EQ(AppDatabase::DB_GetData("user_info", "unique_key"), "");
    EXPECT_EQ(AppDatabase::DB_GetData("bgm_volume", "vol"), "");
    // The next start's key.
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    EXPECT_EQ(std::string(AppDatabase::Get_UniqueID()).size(), 32u);
    EXPECT_NE(AppDatabase::Get_UniqueID(), before);
}
