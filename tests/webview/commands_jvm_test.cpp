// The web page commands and native calls against the recording shell: the
// page's native calls arrive as the shell's navigations (JNI, from the
// test's thread), the scene's work is posted through the shell's handler,
// and what the player or the page gets is read back from the shell's record
// (scripts, rectangles, clipboard, browser, review, touch switches), the
// scene tree, the running screen, the sound player and the local server's
// request log. The views fetch nothing: every page event is the test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Animation/SSController.h"
#include "Common/MasterData.h"
#include "Common/StartScene.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Common/MivetUpdateContext.h"
#include "Quest/SceneQuestSelect.h"
#include "Resources/InfoList.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneDeckOrganize.h"
#include "Scene/SceneMypage.h"
#include "Widgets/CardDetail.h"
#include "Widgets/SortWindow.h"
#include "WebViewKit.h"
#include "engine/kite.h"
#include "support/Jvm.h"
#include "zephra/base/io/ZPDirectory.h"

using testing_support::Jvm;
using webview_test::WebViewTest;

namespace {

class WebViewCommandsTest : public WebViewTest {
protected:
    void SetUp() override {
        WebViewTest::SetUp();
        Jvm::setStaticBool("ZPWebViewDispatcherNotify", "autoLoad", false);
        ASSERT_GT(MasterData::Set_MasterTable(), 0);  // the card the pages show
        Jvm::clearCalls();
    }

    // The shell's queue of posted calls, the client's results, one frame.
    int stepOnce() override {
        JNIEnv* e = Jvm::env();
        jclass h = Jvm::shellClass("ZPHandlerDispatcherNotify");
        const int n = e->CallStaticIntMethod(h, e->GetStaticMethodID(h, "drain", "()I"));
        Jvm::expectNoException("drain");
        e->DeleteLocalRef(h);
        testing_support::PostQueue::drain();
        testing_support::frames(1);
        return n;
    }

    // The page navigates, as a tapped link or the page's script does.
    static bool navigate(const std::string& url) {
        JNIEnv* e = Jvm::env();
        jclass wd = Jvm::shellClass("ZPWebViewDispatcherNotify");
        jstring u = e->NewStringUTF(url.c_str());
        const bool handled = e->CallStaticBooleanMethod(wd, e->GetStaticMethodID(wd, "navigate", "(ILjava/lang/String;)Z"), 1, u);
        Jvm::expectNoException("navigate");
        e->DeleteLocalRef(u);
        e->DeleteLocalRef(wd);
        return handled;
    }
    // A "webview" entry from the page, then a frame to run it.
    void entry(const std::string& commands) {
        EXPECT_TRUE(navigate("webview://" + commands)) << commands;
        stepOnce();
    }

    static bool recorded(const std::string& call) {
        const std::vector<std::string> calls = Jvm::calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static int count(const std::string& needle) {
        int n = 0;
        for (const std::string& c : Jvm::calls())
            if (c.find(needle) != std::string::npos) ++n;
        return n;
    }
    static std::string script(const char* text) {
        return std::string("ZPWebViewDispatcherNotify.executeJsInWebView(\"") + text + "\", 1)";
    }
    static std::string pageTouch(bool on) {
        return std::string("ZPTouchDispatcherNotify.setUserInteractionEnabled(") + (on ? "true" : "false") + ", 1)";
    }
    static kite::Node* mask(SceneWebView* p) { return p->getChildByTag(SceneWebView::kTagDarkMask); }
    static std::string logText() {
        return testing_support::readFile(zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt");
    }
};

const char* const kCard =
    "card_detail?json=%7B%22fairy_id%22%3A101%2C%22user_fairy_id%22%3A5001%2C%22level%22%3A12%2C%22hp%22%3A1500%7D";

}  // namespace

TEST_F(WebViewCommandsTest, ThePageIsPlacedByItsMenuTypeAndAnEdgePageAtTheEdge) {
    struct Case {
        int menuType;
        bool edge;
        int frameWidth;
        const char* rect;  // as the shell gets it, in surface pixels
    } cases[] = {
        {0, false, 640, "0, 0, 640, 960"},
        {3, false, 640, "0, 86, 640, 874"},
        {5, false, 640, "0, 86, 640, 780"},
        {12, false, 640, "0, 0, 640, 866"},
        {5, true, 720, "0, -99, 720, 1278"},
    };
    for (const Case& c : cases) {
        kite::GLView::sharedOpenGLView()->setFrameSize(static_cast<float>(c.frameWidth), c.frameWidth * 1.5f);
        Jvm::clearCalls();
        open("gachas", c.menuType, c.edge);
        EXPECT_TRUE(recorded(std::string("ZPWebViewDispatcherNotify.addWebView(") + c.rect + ", \"" + host() +
                             "gachas\", 1, 0, 0)"))
            << c.menuType << " " << c.edge;
        SceneWebView* page = running<SceneWebView>();
        EXPECT_EQ(page->header() != nullptr, (c.menuType & 3) != 0);
        EXPECT_EQ(page->footer() != nullptr, (c.menuType & 12) != 0);
    }
}

TEST_F(WebViewCommandsTest, TheListWindowAnswersTheRowTappedOrMinusOne) {
    for (int tapped : {1, -1}) {
        SCOPED_TRACE(tapped);
        SceneWebView* page = open("webview/list");
        Jvm::clearCalls();
        entry("show_list?json=%7B%22listname%22%3A%5B%22%E5%85%A8%E9%83%A8%22%2C%22deck%22%2C%22c%22%5D%7D");
        auto* window = dynamic_cast<SortWindow*>(page->getChildByTag(SceneWebView::kTagListWindow));
        ASSERT_NE(window, nullptr);
        ASSERT_NE(mask(page), nullptr);
        EXPECT_TRUE(recorded(pageTouch(false)));
        EXPECT_EQ(SceneWebView::g_textList, (std::vector<std::string>{"全部", "deck", "c"}));
        EXPECT_NE(running<SceneWebView>(), nullptr);  // "deck" in the list opens nothing
        // A card asked for while the list is up is ignored.
        entry(kCard);
        stepOnce();
        EXPECT_EQ(mask(page)->getChildByTag(SceneWebView::kTagCardDetail), nullptr);
        stepFrames(20);  // slid in
        const size_t logged = logText().size();
        if (tapped == 1) {
            tap(kite::Vec2(160, 325));  // the second row
        } else {
            page->pushListWindow(nullptr);  // closed with nothing tapped
        }
        stepFrames(12);
        EXPECT_TRUE(recorded(script(tapped == 1 ? "rw.changeSelectBox(1)" : "rw.changeSelectBox(-1)")));
        EXPECT_EQ(page->getChildByTag(SceneWebView::kTagListWindow), nullptr);
        EXPECT_EQ(mask(page), nullptr);
        EXPECT_TRUE(recorded(pageTouch(true)));
        EXPECT_EQ(logText().find("SceneWebView select = 1", logged) != std::string::npos, tapped == 1);
    }
}

TEST_F(WebViewCommandsTest, TheCardDetailOpensOnTheNextFrameWithTheFooterOnly) {
    SceneWebView* page = open("webview/card");
    Jvm::clearCalls();
    entry(kCard);
    EXPECT_TRUE(page->isCardDetailRequested());
    EXPECT_EQ(page->detailCard().fairyId, 101);
    stepOnce();
    ASSERT_NE(mask(page), nullptr);
    auto* panel = dynamic_cast<CardDetail*>(mask(page)->getChildByTag(SceneWebView::kTagCardDetail));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(recorded(pageTouch(false)));
    page->_Close_CardDetail(nullptr);
    stepFrames(30);
    EXPECT_EQ(mask(page), nullptr);
    EXPECT_TRUE(recorded(script("rw.setSendFinish(false)")));

    // Without a footer the page is told at once; without JSON, only a warning.
    SceneWebView* headerOnly = open("webview/card", UtilFunc::WEB_VIEW_MENU_TYPE_HEADER);
    Jvm::clearCalls();
    entry(kCard);
    stepOnce();
    EXPECT_EQ(mask(headerOnly), nullptr);
    EXPECT_TRUE(recorded(script("rw.setSendFinish(false)")));
    entry("card_detail?fairy_id=101");
    EXPECT_FALSE(headerOnly->isCardDetailRequested());
    EXPECT_NE(logText().find("SceneWebView::execCardDetail() Error!! not JSON request"), std::string::npos);
}

TEST_F(WebViewCommandsTest, ClipboardBrowserAndTheBondUpBanner) {
    SceneWebView* page = open("webview/clipboard");
    Jvm::clearCalls();
    entry("clip_board&text=");  // empty: nothing copied, no popup
    EXPECT_EQ(count("setStringToClipboard"), 0);
    EXPECT_EQ(mask(page), nullptr);
    entry("clip_board&text=%E9%82%80%E8%AB%8B%E7%A2%BC%0AMV-7Q2K&x=1");
    EXPECT_TRUE(recorded("ZPClipboardDispatcherNotify.setStringToClipboard(\"邀請碼\nMV-7Q2K\")"));
    ASSERT_NE(mask(page), nullptr);
    page->_Release_MessagePopUpMask(nullptr);
    EXPECT_EQ(mask(page), nullptr);

    entry("browser?url=mailto%3Ahelp%40example.com");
    EXPECT_TRUE(recorded("ZPUrlSchemeDispatcherNotify.execUrlScheme(\"mailto:help@example.com\")"));

    const size_t homes = requests("/users/home.json");
    entry("status_update;header_notice?json=%7B%22type%22%3A%22friendship%22%2C%22message%22%3A%22up%22%7D");
    ASSERT_TRUE(stepUntil([&] { return requests("/users/home.json") == homes + 1; }));
    EXPECT_TRUE(stepUntil([&] { return page->header()->isBannerRunning(); }));  // after its second's delay
    r4StatusBar* before = page->header();
    before->retain();  // kept, so the new header cannot take its place in memory
    entry("historyback?enable=true");
    EXPECT_EQ(before->getParent(), nullptr);
    EXPECT_NE(page->header(), nullptr);
    EXPECT_NE(page->header(), before);
    before->release();
}

TEST_F(WebViewCommandsTest, EdgeCallsAndCommandsMoveThePageAndTheBars) {
    SceneWebView* page = open("tutorials/conversation");  // its Next button is awaited
    Jvm::clearCalls();
    // The native call keeps both bars on the screen and tells the page to play.
    EXPECT_TRUE(navigate("edgeready://play"));
    stepOnce();
    EXPECT_TRUE(recorded("ZPWebViewDispatcherNotify.setRectWebView(0, -88, 640, 1136, 1)"));
    EXPECT_TRUE(recorded(script("edgeEx._fromServerAction('play');")));
    EXPECT_TRUE(recorded(script("edgeEx._showObject('Stage_btn_Next');")));  // no download runs
    EXPECT_TRUE(page->header()->isVisible());
    EXPECT_TRUE(page->footer()->isVisible());
    EXPECT_TRUE(navigate("edgefinish://"));
    stepOnce();
    EXPECT_TRUE(recorded("ZPWebViewDispatcherNotify.setRectWebView(0, 86, 640, 780, 1)"));
    EXPECT_FALSE(SceneWebView::edge_active);
    // The commands hide the bars and show them again.
    entry("edgeready");
    EXPECT_FALSE(page->header()->isVisible());
    EXPECT_FALSE(page->footer()->isVisible());
    EXPECT_FALSE(page->getChildByTag(SceneWebView::kTagHeaderBar)->isVisible());
    entry("edgefinish");
    EXPECT_TRUE(page->header()->isVisible());
    EXPECT_TRUE(page->footer()->isVisible());
    EXPECT_TRUE(page->getChildByTag(SceneWebView::kTagHeaderBar)->isVisible());
    // "initial" puts an edge page back to the normal state.
    entry("edgeready;showloading");
    Jvm::clearCalls();
    entry("initial");
    EXPECT_TRUE(recorded("ZPWebViewDispatcherNotify.setRectWebView(0, 86, 640, 780, 1)"));
    EXPECT_TRUE(recorded(pageTouch(true)));
    EXPECT_FALSE(SceneWebView::page_loading);
    EXPECT_FALSE(SceneWebView::edge_rect);
    EXPECT_TRUE(page->footer()->isVisible());
}

TEST_F(WebViewCommandsTest, LoadingAndTouchSwitches) {
    SceneWebView* page = open("webview/loading");
    Jvm::clearCalls();
    entry("showloading;touchdisable");
    stepOnce();
    EXPECT_NE(page->getChildByTag(SceneWebView::kTagLoading + 1), nullptr);
    EXPECT_TRUE(recorded(pageTouch(false)));
    EXPECT_FALSE(page->footer()->getButtonMenu()->isTouchEnabled());
    Jvm::clearCalls();
    entry("hideloading;touchenable");
    stepOnce();
    EXPECT_EQ(page->getChildByTag(SceneWebView::kTagLoading + 1), nullptr);
    EXPECT_TRUE(recorded(pageTouch(true)));
}

TEST_F(WebViewCommandsTest, ScreensAndTheStateTheyAreHandedInGameData) {
    gameData* gd = gameData::getInstance();
    struct Case {
        const char* entry;
        std::function<bool()> arrived;
        std::function<bool()> handed;
    } cases[] = {
        {"event_area?event_id=7", [] { return running<SceneQuestSelect>() != nullptr; }, [gd] { return gd->eventId == 7; }},
        {"my_deck", [] { return running<mivet::SceneDeckOrganize>() != nullptr; },
         [] { return mivet::SceneDeckOrganize::_directJump == 2; }},
        {"title_back?maintenance=true", [] { return running<mivet::StartScene>() != nullptr; },
         [gd] { return gd->maintenance; }},
        {"tutorial_end;mypage", [] { return running<mivet::SceneMypage>() != nullptr; },
         [gd] { return !gd->tutorialInProgress && gd->Get_RestoreState() == 0; }},
        {"tutorial_quest", [] { return running<SceneQuestSelect>() != nullptr; },
         [gd] { return gd->tutorialInProgress; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        gd->eventId = 0;
        gd->maintenance = false;
        gd->tutorialInProgress = !std::string(c.entry).compare(0, 12, "tutorial_end");
        mivet::SceneDeckOrganize::_directJump = 0;
        SceneWebView* page = open("webview/leave");
        page->retain();  // looked at after it has gone
        Jvm::clearCalls();
        entry(c.entry);
        stepFrames(2);
        EXPECT_TRUE(c.arrived());
        EXPECT_TRUE(c.handed());
        // Every way out takes the page with it.
        EXPECT_TRUE(page->isLeft());
        page->release();
        EXPECT_TRUE(recorded("ZPWebViewDispatcherNotify.removeWebView(1)"));
    }
}

TEST_F(WebViewCommandsTest, AReviewedPageIsReplacedByItsReturnPageWithOneViewOnly) {
    open("webview/review", UtilFunc::WEB_VIEW_MENU_TYPE_ALL);
    Jvm::clearCalls();
    entry("review?return_url=%EF%BC%8Finvitations");
    ASSERT_TRUE(stepUntil([&] { return count("addWebView") == 1; }));
    stepFrames(5);
    const std::vector<std::string> calls = Jvm::calls();
    std::vector<std::string> views;
    for (const std::string& c : calls)
        if (c.find("WebView(") != std::string::npos && (c.find("removeWebView") != std::string::npos ||
                                                         c.find("addWebView") != std::string::npos))
            views.push_back(c.substr(0, c.find('(')));
    EXPECT_EQ(views, (std::vector<std::string>{"ZPWebViewDispatcherNotify.removeWebView",
                                               "ZPWebViewDispatcherNotify.addWebView"}));
    EXPECT_TRUE(recorded("ZPUpdateDispatcherNotify.execReview(\"" + mivet::UpdateContext::getStorePage() + "\")"));
    EXPECT_EQ(count(host() + "invitations?_masquerade_session=sess-kit"), 1);
}

TEST_F(WebViewCommandsTest, RetryAsksForTheFailedPageUntilOneArrivedThenReloads) {
    const std::string fail = "{\"ErrorDescription\":\"x\",\"FailingURL\":\"" + host() + "webview/flaky\"}";
    SceneWebView* page = open("webview/flaky");
    SceneWebView::callbackForWebViewDidFailLoadWithError(fail.c_str());
    stepFrames(2);
    Jvm::clearCalls();
    page->clickRetry(nullptr);
    stepFrames(30);
    EXPECT_TRUE(recorded("ZPWebViewDispatcherNotify.requestWebView(\"" + host() + "webview/flaky\", 1)"));
    SceneWebView::callbackForWebViewDidFinishLoad(1);
    SceneWebView::callbackForWebViewDidFailLoadWithError(fail.c_str());
    stepFrames(2);
    Jvm::clearCalls();
    page->clickRetry(nullptr);
    stepFrames(30);
    EXPECT_TRUE(recorded("ZPWebViewDispatcherNotify.reloadWebView(1)"));
    EXPECT_EQ(count("requestWebView"), 0);
}

TEST_F(WebViewCommandsTest, AResourceCheckGoesOnToItsNextPageAndOnlyToAWebAddress) {
    for (const char* next : {"http%3A%2F%2F127.0.0.1%2Fnext", "javascript%3Aalert(1)"}) {
        SCOPED_TRACE(next);
        open("webview/check");
        Jvm::clearCalls();
        entry(std::string("resource_check&next_url=") + next);
        const bool web = std::string(next).compare(0, 4, "http") == 0;
        ASSERT_TRUE(stepUntil([&] {
            return web ? count("requestWebView") > 0 : running<mivet::SceneMypage>() != nullptr;
        }));
        if (web) {
            EXPECT_TRUE(recorded("ZPWebViewDispatcherNotify.requestWebView(\"http://127.0.0.1/next\", 1)"));
        }
        EXPECT_GT(requests("/resources/timestamp.json"), 0u);
    }
}

TEST_F(WebViewCommandsTest, AStoryScriptPlaysWithThePageOffThenOpensItsNextPage) {
    SceneWebView* page = open("webview/story");
    Jvm::clearCalls();
    entry("script_story?filename=story_opening.sc&next_url=webview%2Fafter_story");
    EXPECT_TRUE(recorded(pageTouch(false)));
    ASSERT_TRUE(stepUntil([&] { return page->getChildByTag(SceneWebView::kTagScript) != nullptr; }));
    EXPECT_EQ(requests("/resources/script/story_opening.sc"), 1u);
    // Its messages go on with a touch each.
    ASSERT_TRUE(stepUntil([&] {
        tap(kite::Vec2(160, 240));
        return count("requestWebView") > 0;
    }));
    EXPECT_TRUE(recorded("ZPWebViewDispatcherNotify.requestWebView(\"" + host() + "webview/after_story\", 1)"));
    EXPECT_TRUE(recorded(pageTouch(true)));
    EXPECT_EQ(page->getChildByTag(SceneWebView::kTagScript), nullptr);
    EXPECT_EQ(SceneWebView::currentPage(), host() + "webview/after_story");
}

TEST_F(WebViewCommandsTest, TheTutorialDownloadsRunInTwoPartsThenThePageGetsItsNextButton) {
    // Every file of both parts cached but one track: the first part fetches
    // it (with a voice), the second has nothing left to fetch.
    auto cached = [&](int, const char* name) {
        if (name && *name) testing_support::writeFile(cache + "/" + name, "x");
    };
    SSController::downloadSSD(cached);
    SSController::downloadIMG(cached);
    AppSoundPlayer::forEachTableFile([&](const char* file) { cached(6, file); });
    std::remove((cache + "/BGM_gacha.m4a").c_str());
    InfoList::clear();  // no optional downloads from an earlier check
    // The voices the two parts may play.
    for (const std::vector<std::string>& list : gameData::getInstance()->systemVoices.lists)
        for (const std::string& v : list) cached(10, v.c_str());
    gameData::getInstance()->tutorialInProgress = true;
    SceneWebView* page = open("tutorials/conversation");
    Jvm::clearCalls();
    entry("download_resources;edgeready");
    ASSERT_NE(SceneWebView::tutorial_download1, nullptr);
    EXPECT_EQ(SceneWebView::tutorial_download1->getQueuedCount(), 1);
    EXPECT_EQ(count("Stage_btn_Next"), 0);  // not while a download runs
    const std::string voice = AppSoundPlayer::lastVoiceName();
    EXPECT_NE(voice.find("_0200_"), std::string::npos) << voice;
    ASSERT_TRUE(stepUntil([&] { return !SceneWebView::tutorial_download1 && !SceneWebView::tutorial_download2; }));
    EXPECT_EQ(requests("/resources/snd/BGM_gacha.m4a"), 1u);
    EXPECT_TRUE(recorded(script("edgeEx._showObject('Stage_btn_Next');")));
    EXPECT_NE(running<SceneWebView>(), nullptr);
    (void)page;

    // Outside the tutorial the command downloads nothing.
    gameData::getInstance()->tutorialInProgress = false;
    open("tutorials/conversation");
    entry("download_resources");
    EXPECT_EQ(SceneWebView::tutorial_download1, nullptr);
}

TEST_F(WebViewCommandsTest, TheViewsRedirectsAndItsPagesCallsGoThroughTheGameFirst) {
    Jvm::setStaticBool("ZPWebViewDispatcherNotify", "autoLoad", true);
    auto redirect = [](const char* to) {
        return [to](const devserver::Request&) {
            devserver::Reply r = devserver::Reply::text(302, "");
            r.headers.emplace_back("Location", to);
            return r;
        };
    };
    server->route("GET", "/webview/moved", redirect("/webview/card"));
    server->route("GET", "/webview/away", redirect("webview://mypage"));
    // A redirect to a page is let through and is the page from then on; the
    // card page's own call then asks for the card.
    SceneWebView* page = open("webview/moved");
    ASSERT_TRUE(stepUntil([&] { return page->isCardDetailRequested() || mask(page); }));
    EXPECT_EQ(SceneWebView::currentPage(), host() + "webview/card");
    EXPECT_EQ(requests("/webview/card"), 1u);
    // A redirect to a native call is the game's and is never loaded.
    open("webview/away");
    ASSERT_TRUE(stepUntil([&] { return running<mivet::SceneMypage>() != nullptr; }));
    Jvm::setStaticBool("ZPWebViewDispatcherNotify", "autoLoad", false);
}
