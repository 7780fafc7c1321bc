// The web page scene without a Java VM: the shell's callbacks called as the
// shell calls them (from this thread or another), the ring between them and
// the frame update, whose pages are obeyed, load failures and the retry
// popup, the review's new page, and the effect chain on the fixed clock.
// The scene's posted work goes through the test queue.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "Common/StartScene.h"
#include "Quest/SceneQuest.h"
#include "Scene/SceneMypage.h"
#include "WebViewKit.h"
#include "engine/kite.h"
#include "zephra/base/io/ZPDirectory.h"

using webview_test::WebViewTest;

namespace {

class WebViewSceneTest : public WebViewTest {
protected:
    static void SetUpTestSuite() {
        WebViewTest::SetUpTestSuite();
        SceneWebView::setPoster(&testing_support::PostQueue::post);
    }
    static void TearDownTestSuite() { SceneWebView::setPoster(nullptr); }

    static std::string logText() {
        return testing_support::readFile(zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt");
    }
    static bool indicator(SceneWebView* page, int n) { return page->getChildByTag(SceneWebView::kTagLoading + n) != nullptr; }
    static std::string failure(const std::string& url) {
        return "{\"ErrorDescription\":\"HTTP 500\",\"FailingURL\":\"" + url + "\"}";
    }
};

}  // namespace

TEST_F(WebViewSceneTest, ShellCallsAreReadAsNativeCallsOrLoadedAsPages) {
    SceneWebView* page = open("webview/list");
    EXPECT_EQ(SceneWebView::currentPage(), host() + "webview/list");
    // sound: handled at once (not loaded), and bgm_id=0 plays nothing.
    EXPECT_FALSE(call("sound://play_bgm?bgm_id=0"));
    stepFrames(2);
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    EXPECT_FALSE(call("sound://play_bgm?bgm_id=2"));
    stepFrames(1);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "BGM_MainTheme.m4a");
    // An ordinary page loads and is the page from now on.
    EXPECT_TRUE(call(host() + "webview/card"));
    EXPECT_EQ(SceneWebView::currentPage(), host() + "webview/card");
    // Nothing after the name: handled, nothing stored.
    EXPECT_FALSE(call("webview://"));
    EXPECT_FALSE(call("sound://"));
    EXPECT_EQ(SceneWebView::waitingEntries(), 0);
    // A "/" ends the argument: "showloading" alone is run.
    EXPECT_FALSE(call("webview://showloading/mypage"));
    EXPECT_EQ(SceneWebView::waitingEntries(), 1);
    stepFrames(1);
    EXPECT_TRUE(SceneWebView::page_loading);
    EXPECT_TRUE(indicator(page, 1));
    EXPECT_NE(running<SceneWebView>(), nullptr);
    // The whole argument is one entry: its first command leaves.
    page->retain();  // looked at after it has gone
    EXPECT_FALSE(call("webview://stages;mypage"));
    stepFrames(2);
    EXPECT_NE(running<mivet::SceneQuest>(), nullptr);
    EXPECT_TRUE(page->isLeft());
    page->release();
}

TEST_F(WebViewSceneTest, EntriesRunOneAFrameInArrivalOrderAndAFullRingDropsTheNewest) {
    SceneWebView* page = open("webview/list");
    EXPECT_FALSE(call("webview://showloading"));
    EXPECT_FALSE(call("webview://hideloading"));
    stepOnce();
    EXPECT_TRUE(indicator(page, 1));
    stepOnce();
    EXPECT_FALSE(indicator(page, 1));

    for (int i = 0; i < 10; ++i) call(i % 2 ? "webview://hideloading" : "webview://showloading");
    EXPECT_EQ(SceneWebView::waitingEntries(), 9);
    EXPECT_NE(logText().find("page command entry dropped"), std::string::npos) << logText();
    for (int i = 0; i < 9; ++i) {
        stepOnce();
        EXPECT_EQ(SceneWebView::page_loading, i % 2 == 0) << i;
    }
    EXPECT_EQ(SceneWebView::waitingEntries(), 0);
}

// Run under ThreadSanitizer: the shell's thread stores entries and posts
// sounds while the game thread runs frames.
TEST_F(WebViewSceneTest, CallsFromAShellThreadReachTheGameThreadInOrder) {
    SceneWebView* page = open("webview/list");
    page->retain();  // looked at after it has gone
    std::atomic<int> sent{0};
    std::atomic<bool> done{false};
    std::thread shell([&] {
        for (int i = 0; i < 200; ++i) {
            // Back off while the ring is full, as the frames catch up.
            while (SceneWebView::waitingEntries() >= 8) std::this_thread::yield();
            call(i % 2 ? "webview://hideloading" : "webview://showloading");
            call(i % 2 ? "sound://stop_bgm" : "sound://play_bgm?bgm_id=2");
            ++sent;
        }
        while (SceneWebView::waitingEntries() >= 8) std::this_thread::yield();
        call("webview://stages");
        done = true;
    });
    ASSERT_TRUE(stepUntil([&] { return done && running<mivet::SceneQuest>() != nullptr; }));
    shell.join();
    EXPECT_EQ(sent.load(), 200);
    EXPECT_TRUE(page->isLeft());
    page->release();
    // The last pair left the loading indicator off and the music stopped.
    EXPECT_FALSE(SceneWebView::page_loading);
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
}

TEST_F(WebViewSceneTest, OnlyTheGameServersOwnPagesAreObeyed) {
    open("webview/list");
    const std::string foreign = "http://localhost:" + std::to_string(server->port()) + "/webview/foreign?_masquerade_session=leaked";
    struct Step {
        const char* what;
        std::string url;
        bool loads;
        int entries;   // waiting after the call
        bool refused;  // nothing posted either
    } steps[] = {
        {"a game page is obeyed", "webview://showloading", false, 1, false},
        {"a link to another site loads", foreign, true, 0, false},
        {"its entry is not stored", "webview://mypage", false, 0, true},
        {"nor its sounds posted", "sound://play_bgm?bgm_id=2", false, 0, true},
        {"nor its edge call", "edgeready://", false, 0, true},
    };
    for (const Step& s : steps) {
        const int posted = testing_support::PostQueue::pending();
        EXPECT_EQ(call(s.url), s.loads) << s.what;
        EXPECT_EQ(SceneWebView::waitingEntries(), s.entries) << s.what;
        if (s.refused) {
            EXPECT_EQ(testing_support::PostQueue::pending(), posted) << s.what;
        }
        stepOnce();
    }
    stepFrames(2);
    EXPECT_NE(running<SceneWebView>(), nullptr);
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    EXPECT_FALSE(SceneWebView::edge_active);
    // One line for each refusal, naming the page without its query.
    const std::string log = logText();
    EXPECT_NE(log.find("native call \"webview\" from " + foreign.substr(0, foreign.find('?')) + " ignored"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("leaked"), std::string::npos);

    // Back to a game page by a link: obeyed again.
    EXPECT_TRUE(call(host() + "webview/card"));
    EXPECT_FALSE(call("webview://hideloading"));
    EXPECT_EQ(SceneWebView::waitingEntries(), 1);
    stepOnce();
    // Onto the foreign page again, then the header's back: the page before.
    EXPECT_TRUE(call(foreign));
    running<SceneWebView>()->pushBackButton(nullptr);
    EXPECT_EQ(SceneWebView::currentPage(), host() + "webview/card");
    EXPECT_FALSE(call("webview://mypage"));
    stepFrames(2);
    EXPECT_NE(running<mivet::SceneMypage>(), nullptr);
}

TEST_F(WebViewSceneTest, WithoutARunningPageSceneCallbacksDoNothing) {
    SceneWebView* page = open("webview/list");
    page->termScene();
    EXPECT_FALSE(call("webview://stages"));
    EXPECT_FALSE(call(host() + "webview/card"));
    SceneWebView::callbackForWebViewDidFailLoadWithError(failure(host() + "x").c_str());
    EXPECT_EQ(SceneWebView::waitingEntries(), 0);
    EXPECT_EQ(testing_support::PostQueue::pending(), 0);

    // Work posted for a scene that is gone does nothing in the next one.
    SceneWebView* next = open("webview/list");
    SceneWebView::callbackForWebViewDidFailLoadWithError(failure(host() + "webview/list").c_str());
    next->termScene();
    SceneWebView* third = open("webview/card");
    stepFrames(2);
    EXPECT_EQ(third->getChildByTag(SceneWebView::kTagRetryPopup), nullptr);
}

TEST_F(WebViewSceneTest, LoadFailuresAndTheRetryPopup) {
    SceneWebView* page = open("webview/flaky");
    auto popups = [&] {
        int n = 0;
        for (kite::Node* c : page->getChildren())
            if (c && c->getTag() == SceneWebView::kTagRetryPopup) ++n;
        return n;
    };
    // A picture of the page fails: nothing.
    SceneWebView::callbackForWebViewDidFailLoadWithError(failure(host() + "banner.png").c_str());
    stepFrames(2);
    EXPECT_EQ(popups(), 0);
    // The page fails before it ever arrived: the popup on the next frame, once.
    SceneWebView::callbackForWebViewDidFailLoadWithError(failure(host() + "webview/flaky").c_str());
    SceneWebView::callbackForWebViewDidFailLoadWithError(failure(host() + "webview/flaky").c_str());
    stepOnce();
    EXPECT_EQ(popups(), 1);
    stepFrames(30);
    EXPECT_EQ(popups(), 1);
    // Retry asks for the failed page again (the first page never came).
    EXPECT_TRUE(call(host() + "webview/other"));
    page->clickRetry(nullptr);
    page->clickRetry(nullptr);  // a second tap while it closes: nothing more
    stepFrames(30);
    EXPECT_EQ(popups(), 0);
    EXPECT_EQ(SceneWebView::currentPage(), host() + "webview/flaky");

    // Once a page has arrived, a retry reloads: the page stays.
    SceneWebView::callbackForWebViewDidFinishLoad(1);
    stepOnce();
    EXPECT_FALSE(SceneWebView::first_load);
    EXPECT_TRUE(call(host() + "webview/news"));
    SceneWebView::callbackForWebViewDidFailLoadWithError(failure(host() + "webview/news").c_str());
    stepOnce();
    ASSERT_EQ(popups(), 1);
    page->clickRetry(nullptr);
    stepFrames(30);
    EXPECT_EQ(SceneWebView::currentPage(), host() + "webview/news");
    EXPECT_EQ(SceneWebView::failed_url, host() + "webview/news");

    // While an edge page plays, failures show nothing.
    EXPECT_FALSE(call("edgeready://"));
    stepOnce();
    ASSERT_TRUE(SceneWebView::edge_active);
    SceneWebView::callbackForWebViewDidFailLoadWithError(failure(host() + "webview/news").c_str());
    stepFrames(2);
    EXPECT_EQ(popups(), 0);
    EXPECT_FALSE(SceneWebView::load_error);

    // The title button: the start scene.
    EXPECT_FALSE(call("edgefinish://"));
    SceneWebView::callbackForWebViewDidFailLoadWithError(failure(host() + "webview/news").c_str());
    stepFrames(2);
    ASSERT_EQ(popups(), 1);
    page->clickCancel(nullptr);
    stepFrames(30);
    EXPECT_NE(running<mivet::StartScene>(), nullptr);
}

TEST_F(WebViewSceneTest, TheReviewRecordsItAndOpensItsReturnPageInANewScene) {
    SceneWebView* page = open("webview/review", UtilFunc::WEB_VIEW_MENU_TYPE_HEADER);
    page->retain();  // looked at after it has gone
    EXPECT_FALSE(call("webview://review?return_url=shops"));
    ASSERT_TRUE(stepUntil([&] { return running<SceneWebView>() && running<SceneWebView>() != page; }));
    EXPECT_TRUE(page->isLeft());
    page->release();
    size_t records = 0;
    for (const devserver::Request& r : server->requests())
        if (r.path == "/invitations/add_invitation_review_record" && r.header("X-Session") == "sess-kit") ++records;
    EXPECT_EQ(records, 1u);
    gameData* gd = gameData::getInstance();
    EXPECT_EQ(gd->webViewUrl, host() + "shops?_masquerade_session=sess-kit");
    EXPECT_EQ(gd->webViewMenuType, UtilFunc::WEB_VIEW_MENU_TYPE_HEADER);
}

TEST_F(WebViewSceneTest, ChainedEffectsPlayAFifthOfASecondApart) {
    open("webview/sounds");
    EXPECT_FALSE(call(R"(webview://play_se?json={"filename":["QVSE01_GameStart","QVSE03_Cansel","QVSE04_TabChange"],"option":2})"));
    auto playing = [](const char* file) { return AppSoundPlayer::seSlotOf(file) >= 0; };
    int frameOf[3] = {-1, -1, -1};
    const char* files[3] = {"QVSE01_GameStart.m4a", "QVSE03_Cansel.m4a", "QVSE04_TabChange.m4a"};
    for (int f = 0; f < 40; ++f) {
        stepOnce();
        for (int i = 0; i < 3; ++i)
            if (frameOf[i] < 0 && playing(files[i])) frameOf[i] = f;
    }
    // 0, 0.2 and 0.4 s at 60 frames a second.
    EXPECT_EQ(frameOf[0], 0);
    EXPECT_NEAR(frameOf[1], 12, 1);
    EXPECT_NEAR(frameOf[2], 24, 1);
    EXPECT_TRUE(SceneWebView::se_name_que.size() == 3 && SceneWebView::se_que_play == 3);

    // An empty list plays nothing; options 0 and 1 play at once.
    webview_test::audio::clearCalls();
    AppSoundPlayer::term();
    AppSoundPlayer::init();
    EXPECT_FALSE(call(R"(webview://play_se?json={"filename":[],"option":2})"));
    stepFrames(20);
    for (const char* f : files) EXPECT_FALSE(playing(f)) << f;
    EXPECT_FALSE(call(R"(webview://play_se?json={"filename":["QVSE01_GameStart","QVSE03_Cansel"],"option":1})"));
    stepOnce();
    EXPECT_TRUE(playing(files[0]));
    EXPECT_TRUE(playing(files[1]));
}
