// The web page scene on a test device: the kit's base (clean director,
// cache with the kit's layouts and pictures, master database, local server
// when asked), the sound player over the audio stand-in with the effect and
// music files the pages name in the cache, the local server with the
// fixture world (the game server's base URL), and a web page scene opened as
// UtilFunc::callWebView opens it.
//
//   class SceneTest : public webview_test::WebViewTest {};
//   SceneWebView* page = open("webview/list");              // running, its page created
//   EXPECT_FALSE(call("webview://stages"));                 // the shell's should-start, as a link
//   stepFrames(1);                                         // posted work, then one frame
//   EXPECT_NE(running<mivet::SceneQuest>(), nullptr);
//
// stepOnce is one frame of the game thread: what was posted (the test
// queue for the client; the scene's own work through the poster of the
// binary: the test queue here, the shell's in a Java VM), then one engine
// frame.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneWebView.h"
#include "android/AudioTesting.h"
#include "kit/KitTestBase.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace webview_test {

namespace audio = android_audio::testing;

// The effects and tracks the fixture pages play, as the cache holds them.
inline const char* const kSounds[] = {"QVSE01_GameStart.m4a", "QVSE02_ButtonTap.m4a", "QVSE03_Cansel.m4a",
                                      "QVSE04_TabChange.m4a", "BGM_MainTheme.m4a", "BGM_gacha.m4a",
                                      "voice_rarud_0200_01.m4a"};

class WebViewTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(zephraBase::Sound::Device::initialize());
        audio::clearFailures();
        audio::setDefaultDurationMs(600000);  // sounds last until the test ends them
        AppSoundPlayer::term();
        AppSoundPlayer::init();
        for (const char* name : kSounds) testing_support::writeFile(cache + "/" + name, "coded sound");
        serve();  // the pages' server, and the files the scene fetches
    }
    void TearDown() override {
        AppSoundPlayer::term();
        KitTest::TearDown();
    }

    static std::string host() { return gameData::Get_HostUrl(); }

    // A new web page scene on the game server's page at path (or an
    // absolute address), its page created.
    SceneWebView* open(const std::string& path, int menuType = UtilFunc::WEB_VIEW_MENU_TYPE_ALL, bool edge = false) {
        gameData* gd = gameData::getInstance();
        gd->webViewUrl = path.find("://") != std::string::npos ? path : host() + path;
        gd->webViewMenuType = menuType;
        gd->webViewFlag = edge;
        zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<SceneWebView>::scene();
        kite::Director* d = kite::Director::getInstance();
        if (d->getRunningScene()) d->replaceScene(holder);
        else d->runWithScene(holder);
        auto* page = static_cast<SceneWebView*>(holder->getLayer());
        for (int i = 0; i < 30 && SceneWebView::currentPage().empty(); ++i) stepOnce();
        EXPECT_FALSE(SceneWebView::currentPage().empty()) << "the page was never created";
        return page;
    }

    // The shell's should-start callback for a URL, from the calling thread.
    static bool call(const std::string& url) {
        return SceneWebView::callbackForWebViewShouldStartLoadWithRequest(url.c_str(), 0, SceneWebView::kWebViewId);
    }

    virtual int stepOnce() { return step(); }
    void stepFrames(int n) {
        for (int i = 0; i < n; ++i) stepOnce();
    }

    // The running scene layer as T, or null.
    template <class T>
    static T* running() {
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
        return holder ? dynamic_cast<T*>(holder->getLayer()) : nullptr;
    }
};

}  // namespace webview_test
