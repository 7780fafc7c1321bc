// The game-server client when a request fails: silent resends on the
// fixed-step clock, giving up with the error text, the error pages and the
// dialog of each status, Retry, Cancel with the start scene and the 404
// report, one dialog at a time, and a failure after the owner was forgotten
// asked on the scene on the screen.
#include <gtest/gtest.h>

#include <string>

#include "Common/JSON.h"
#include "Common/StartScene.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "HttpTestKit.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneWebView.h"
#include "engine/kite.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/scene/ZPScene.h"
#include "zephra/base/scene/ZPSceneBaseLayer.h"

using namespace httptest;

namespace {

// A screen as the game shows one: a layer in its scene holder.
class OnScreenLayer : public zephraBase::ZPScene<OnScreenLayer> {};

// Each test sends through connect(), steps frames by hand and then compares three views of the
// same request: the slot's state through HttpConnectionTestPeer, what the receiver was called
// with, and what the local server logged. Nothing moves between two steps on the engine's side, so
// an expectation placed before a step checks what happened at once.
class RetriesTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // The popup pictures of known sizes.
        kite::FileUtils::getInstance()->setCacheDirectoryProvider(
            [] { return std::string(MIVET_FIXTURES_DIR) + "/widgets"; });
    }
    // Resume files in a folder of this test (the Java VM's device has its own).
    void useDocuments() {
#ifndef HTTP_TEST_JVM
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(device.path().c_str()));
#endif
    }
    // The file utilities are one object shared by the whole process, so the provider set in SetUp
    // would outlive this test. An empty directory is put in its place for whatever runs next.
    void TearDown() override {
        ClientTest::TearDown();
        kite::FileUtils::getInstance()->setCacheDirectoryProvider([] { return std::string(); });
    }

    // The callback follows from kind, because a Data result arrives with bytes and a tag and a
    // Text result as a string. Tests that expect a page or a dialog pass autoRetry false, mostly
    // with retries -1; those that expect silent resends pass true and a count. The result is
    // connect()'s own, which is false when the request found no slot.
    bool sendWith(const std::string& path, bool autoRetry, int retries, HttpResultKind kind = HttpResultKind_Text,
                  const char* body = nullptr, WebRequest::tagMETHOD method = WebRequest::kGET) {
        kite::SEL_CallFuncO cb = kind == HttpResultKind_Data ? callfuncO_selector(Receiver::onData)
                                                             : callfuncO_selector(Receiver::onText);
        return HttpConnection::connect(from(), method, url(path).c_str(), body, receiver, cb, kind, true, autoRetry,
                                       false, retries);
    }
    bool sendUrl(const std::string& full, bool autoRetry, int retries) {
        return HttpConnection::connect(from(), WebRequest::kGET, full.c_str(), nullptr, receiver,
                                       callfuncO_selector(Receiver::onText), HttpResultKind_Text, true, autoRetry,
                                       false, retries);
    }
    // Steps until slot i waits for a silent resend; false if it never does.
    bool waitResendDue(int i) {
        // A slot stays busy while its resend delay runs, and retryIn holds the seconds left. A
        // negative retryIn means no delay is running, so zero still counts as waiting.
        return stepUntil([i] { return HttpConnectionTestPeer::slot(i).busy && HttpConnectionTestPeer::slot(i).retryIn >= 0; });
    }
    // Frames until slot i has an attempt again.
    int framesToResend(int i) {
        int n = 0;
        // The cap turns a resend that never comes into a wrong count instead of a hang: 1000
        // frames are over 16 seconds of game time, while the longest delay expected here is 2.0 s,
        // or 120 frames. A slot that already has an attempt gives 0.
        while (!HttpConnectionTestPeer::slot(i).request && n < 1000) {
            step();
            ++n;
        }
        return n;
    }
    // The dialog's menu items, in order.
    static std::vector<kite::Node*> buttons() {
        // The dialog must be up, since it is used here without a check; callers wait for it first.
        // Cancel is item 0 and Retry, where there is one, item 1. Without a menu the list is
        // empty, and at() in tapButton then throws.
        kite::Node* menu = HttpConnectionTestPeer::getDialog()->getChildByTag(HttpConnection::kDialogMenuTag);
        return menu ? menu->getChildren() : std::vector<kite::Node*>();
    }
    // The first label text found below n.
    static std::string labelBelow(kite::Node* n) {
        // Searches depth first, so a label nested in an early child wins over a later direct
        // child. A direct label is returned even when its text is empty, but an empty result from
        // deeper down lets the search go on.
        for (kite::Node* c : n->getChildren()) {
            if (auto* l = dynamic_cast<kite::LabelTTF*>(c)) return l->getString();
            std::string t = labelBelow(c);
            if (!t.empty()) return t;
        }
        return std::string();
    }
    // Taps the dialog's button i where it is on the screen.
    void tapButton(size_t i) {
        kite::Node* b = buttons().at(i);
        // Adding the two positions gives the point on the screen only when the dialog is at full
        // scale and in its final place, so growIn() has to run before a tap. With the dialog at
        // (18.5, 130), Cancel at x 84.33 is tapped at about x 102.8.
        kite::Vec2 at = HttpConnectionTestPeer::getDialog()->getPosition() + b->getPosition();
        auto* t = kite::Director::getInstance()->getTouchDispatcher();
        t->touch(kite::TouchDispatcher::Began, 1, at);
        t->touch(kite::TouchDispatcher::Ended, 1, at);
    }
    // The dialog has grown in (1.0 s wait, 0.3 s growth).
    void growIn() { testing_support::frames(60 + 18 + 2); }
    // The closing animation (0.3 s) and its end.
    void closeOut() { testing_support::frames(18 + 2); }
    template <class T>
    static bool runningLayerIs() {
        // Both casts give null for a null pointer, so no running scene, a plain kite scene and a
        // holder with another layer all count as false. A replaced scene becomes the running one
        // at the next frame, so callers step a frame before asking.
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(kite::Director::getInstance()->getRunningScene());
        return holder && dynamic_cast<T*>(holder->getLayer());
    }
    // The node requests come from: the test's scene unless a layer is set.
    kite::Node* from() const { return layer ? static_cast<kite::Node*>(layer) : scene; }
    testing_support::TempDir device;
    // Not owned here; the layer belongs to its holder scene. It stays null except in the test
    // without an owner, which sets it anew in each round because resetting the engine ends the
    // previous scene.
    kite::Node* layer = nullptr;
};

}  // namespace

// ---- silent resends ---------------------------------------------------------------

TEST_F(RetriesTest, BadStatusesAreResentWithTheSameBodyBackingOffUntil200) {
    // One entry per attempt: 500 is resent at once, 502 after 0.5 s, the second 500 after 1.0 s,
    // and the fourth attempt gets the 200. That uses three of the five retries and leaves the 2
    // checked below.
    devserver::Routes::scripted(server, "/flaky", {500, 502, 500, 200});
    ASSERT_TRUE(sendWith("/flaky", true, 5, HttpResultKind_Text, "{\"a\":1}", WebRequest::kPOST));
    // The first resend goes at once; then 0.5 s, then 1.0 s.
    const float waits[] = {0.5f, 1.0f};
    for (float w : waits) {
        ASSERT_TRUE(waitResendDue(0)) << w;
        // The frame in which the wait is first seen may already have been taken off the delay, so
        // one and a half frames of slack are allowed. The same slack applies to the counts below,
        // about 30 frames for 0.5 s and 60 for 1.0 s.
        EXPECT_NEAR(HttpConnectionTestPeer::slot(0).retryIn, w, 1.5f / 60) << "back-off";
        EXPECT_FALSE(HttpConnectionTestPeer::slot(0).request) << "no attempt while the delay runs";
        EXPECT_NEAR(framesToResend(0), w * 60, 1.5f);
    }
    ASSERT_TRUE(waitFree(0));
    ASSERT_EQ(receiver->texts.size(), 1u);
    picojson::object reply = JSON::JSONParse(receiver->texts[0].c_str());
    EXPECT_EQ(reply["attempt"].get<double>(), 4);
    EXPECT_EQ(JSON::getString(reply, "body"), "{\"a\":1}");
    EXPECT_EQ(HttpConnectionTestPeer::slot(0).retriesLeft, 2);
    EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);
    for (const devserver::Request& rq : server.requests()) {
        EXPECT_EQ(rq.method, "POST");
        EXPECT_EQ(rq.body, "{\"a\":1}");
    }
}

TEST_F(RetriesTest, ATransferErrorIsResentAfterTwoSecondsOfFrames) {
    devserver::Fault cut;
    cut.cutAfter = 0;
    // The fault hits a single request, so the resend to the same path goes through to the echo.
    // The cut attempt still appears in the server's count, which is why 2 is expected at the end.
    cut.times = 1;
    server.fault("/echo/once", cut);
    ASSERT_TRUE(sendWith("/echo/once", true, 2));
    ASSERT_TRUE(waitResendDue(0));
    EXPECT_EQ(HttpConnectionTestPeer::slot(0).lastStatus, -1);
    EXPECT_EQ(indicatorsOn(scene), 0);
    // 120 steps of 1/60 s; the frame that took the error already counted one.
    EXPECT_NEAR(framesToResend(0), 119, 1);
    ASSERT_TRUE(waitFree(0));
    ASSERT_EQ(receiver->texts.size(), 1u);
    EXPECT_EQ(JSON::getString(JSON::JSONParse(receiver->texts[0].c_str()), "path"), "/echo/once");
    EXPECT_EQ(devserver::Routes::count(server, "/echo/once"), 2u);
}

// Three ways to run out of retries, one after another. Each send takes the next slot although the
// earlier one is free again, hence the waits on slots 0, 1 and 2. With silent retries on, even a
// 503 or a 404 ends in the error text and opens neither page nor dialog.
TEST_F(RetriesTest, UsedUpRetriesGiveTheErrorTextWithTheLastStatus) {
    // The script has two entries for three attempts; the last entry goes on answering, so the
    // replies are 503, 500, 500. The text must name the last status, not the first.
    devserver::Routes::scripted(server, "/down", {503, 500});
    // Starting a server and stopping it again yields an address on this machine where nothing
    // listens any more, so the connection is refused and the status is -1.
    devserver::Server gone;
    ASSERT_TRUE(gone.start());
    const std::string deadUrl = gone.baseUrl() + "echo/x";
    gone.stop();

    ASSERT_TRUE(sendWith("/down", true, 2));  // three attempts, the last answers 500
    ASSERT_TRUE(waitFree(0));
    // With 0 retries the first failure is already the last one, so the server sees this path once.
    ASSERT_TRUE(sendWith("/status/404", true, 0, HttpResultKind_Data));
    ASSERT_TRUE(waitFree(1));
    ASSERT_TRUE(sendUrl(deadUrl, true, 1));  // refused twice, 2.0 s apart
    ASSERT_TRUE(waitFree(2));

    ASSERT_EQ(receiver->texts.size(), 2u);
    EXPECT_EQ(receiver->texts[0], "{ error: code=500}");
    EXPECT_EQ(receiver->texts[1], "{ error: code=-1}");
    ASSERT_EQ(receiver->data.size(), 1u);
    EXPECT_EQ(receiver->data[0].tag, 0);
    EXPECT_EQ(receiver->data[0].bytes, "{ error: code=404}") << "the text's bytes, no added zero";
    EXPECT_EQ(devserver::Routes::count(server, "/down"), 3u);
    EXPECT_EQ(devserver::Routes::count(server, "/status/404"), 1u);
    EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);
    EXPECT_EQ(HttpConnection::getOwnerNode(), nullptr) << "giving up forgets the owner";
}

// ---- pages and dialogs by status ----------------------------------------------------

TEST_F(RetriesTest, EachStatusOpensItsPageOrItsDialog) {
    // A row with a page leaves title, text and retry unused. In a dialog row, title and text are
    // message numbers, and retry tells whether a second button stands beside Cancel.
    struct Case {
        int status;          // -1: a transfer error
        const char* page;    // null: a dialog
        int title, text;
        bool retry;
    };
    // Retry is offered for 400, 502, 201 and a transfer error; 401, 404 and 500 offer Cancel
    // alone. The last two rows share the texts of 502: a success status other than 200 is treated
    // as a failure too.
    const Case cases[] = {
        {307, "errors/e307", 0, 0, false}, {418, "errors/e418", 0, 0, false},
        {503, "maintenance.html", 0, 0, false}, {400, nullptr, 1, 2, true},
        {401, nullptr, 5, 6, false},       {404, nullptr, 8, 9, false},
        {500, nullptr, 8, 9, false},       {502, nullptr, 11, 12, true},
        {201, nullptr, 11, 12, true},      {-1, nullptr, 11, 12, true},
    };
    devserver::Fault cut;
    cut.cutAfter = 0;
    server.fault("/echo/cut", cut);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Every case starts over with a fresh ring, engine and scene, so its request is in slot 0
        // again. The receiver is kept across the cases, so the zero calls checked at the end of a
        // dialog case also cover the cases before it.
        HttpConnectionTestPeer::resetHttp();
        testing_support::resetEngine();
        scene = kite::Scene::create();
        kite::Director::getInstance()->runWithScene(scene);
        testing_support::frames(1);
        // Cleared so that the address left by an earlier page case cannot satisfy the comparison
        // for this one.
        gameData::getInstance()->webViewUrl.clear();
        ASSERT_TRUE(sendWith(c.status < 0 ? "/echo/cut" : "/status/" + std::to_string(c.status), false, -1));
        if (c.page) {
            ASSERT_TRUE(stepUntil([] { return !HttpConnectionTestPeer::slot(0).busy; }));
            // baseUrl() ends in a slash, so the page name follows it directly. The query carries
            // the same session value that the tests expect in the X-Session header.
            EXPECT_EQ(gameData::getInstance()->webViewUrl,
                      server.baseUrl() + c.page + "?_masquerade_session=sess-123");
            EXPECT_EQ(HttpConnection::getOwnerNode(), nullptr);
            // The page's scene is only requested when the reply is handled; it becomes the running
            // scene at the next frame.
            testing_support::frames(1);
            EXPECT_TRUE(runningLayerIs<SceneWebView>());
            EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);
            continue;
        }
        ASSERT_TRUE(waitDialog());
        kite::Node* w = HttpConnectionTestPeer::getDialog();
        EXPECT_EQ(w->getParent(), scene);
        EXPECT_EQ(w->getTag(), HttpConnection::kDialogTag);
        EXPECT_EQ(w->getZOrder(), HttpConnection::kDialogZOrder);
        EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), c.status);
        EXPECT_EQ(HttpConnectionTestPeer::getCurrentSlot(), 0);
        EXPECT_TRUE(HttpConnectionTestPeer::slot(0).busy) << "the slot waits for the player";
        EXPECT_EQ(w->getContentSize(), kite::Size(283, 220));
        EXPECT_EQ(labelBelow(w), r4MessageManager::Get_Message(c.title));
        bool textShown = false;
        // Only labels directly under the dialog are looked at, not those inside its buttons. Each
        // one overwrites the result, so the last direct label must be the message text with this
        // size and place.
        for (kite::Node* n : w->getChildren())
            if (auto* l = dynamic_cast<kite::LabelTTF*>(n))
                textShown = l->getString() == r4MessageManager::Get_Message(c.text) &&
                            l->getDimensions() == kite::Size(253, 70) && l->getPosition() == kite::Vec2(141.5f, 140);
        EXPECT_TRUE(textShown);
        std::vector<kite::Node*> b = buttons();
        // Stops the test on a wrong count, because the lines below index b[0] and b[1] directly.
        ASSERT_EQ(b.size(), c.retry ? 2u : 1u);
        EXPECT_EQ(labelBelow(b[0]), r4MessageManager::Get_Message(3));
        if (c.retry) {
            EXPECT_EQ(labelBelow(b[1]), r4MessageManager::Get_Message(4));
            // The two buttons lie symmetrically about the dialog's middle: 84.33 + 198.67 = 283,
            // its width. A single button sits at half of that, 141.5.
            EXPECT_FLOAT_EQ(b[0]->getPosition().x, 84.333336f);
            EXPECT_FLOAT_EQ(b[1]->getPosition().x, 198.66667f);
        } else {
            EXPECT_FLOAT_EQ(b[0]->getPosition().x, 141.5f);
        }
        // Grows out of the centre one second after the failure.
        EXPECT_EQ(w->getScale(), 0);
        EXPECT_EQ(w->getPosition(), kite::Vec2(160, 240));
        growIn();
        EXPECT_EQ(w->getScale(), 1);
        // The dialog's lower left corner when centred on a 320 x 480 screen: (320 - 283) / 2 =
        // 18.5 and (480 - 220) / 2 = 130. At scale 0 the position is the screen's centre, so
        // growing has to move it as well as scale it.
        EXPECT_EQ(w->getPosition(), kite::Vec2(18.5f, 130));
        EXPECT_EQ(receiver->calls(), 0) << "a request without silent retries never reaches its callback";
    }
}

TEST_F(RetriesTest, A307DuringAQuestDropsTheResumeBeforeThePageOpens) {
    useDocuments();
    gameData* gd = gameData::getInstance();
    // Puts a resumable quest in place first; without it the zero expected at the end would hold
    // even if the 307 dropped nothing.
    ASSERT_TRUE(gd->Save_QuestData(5));
    gd->resumeStored = true;
    ASSERT_TRUE(sendWith("/status/307", false, -1));
    ASSERT_TRUE(stepUntil([] { return !HttpConnectionTestPeer::slot(0).busy; }));
    EXPECT_FALSE(gd->resumeStored);
    EXPECT_EQ(gd->Get_RestoreState(), 0);
}

// ---- Retry ---------------------------------------------------------------------------

TEST_F(RetriesTest, RetryTakesTheTouchesAndResendsTheSameUrlAndBody) {
    devserver::Routes::scripted(server, "/once400", {400, 200});
    auto* sceneMenu = kite::Menu::create();
    auto* sceneItem = kite::MenuItemLabel::create(kite::LabelTTF::create("scene", "Arial", 40), receiver,
                                                  menu_selector(Receiver::onOther));
    // The item covers the whole 320 x 480 screen, centred at (160, 240). A tap that got past the
    // dialog would therefore land on it wherever it fell and raise receiver->others.
    sceneItem->setContentSize(kite::Size(320, 480));
    sceneItem->setPosition(160, 240);
    sceneMenu->addChild(sceneItem);
    sceneMenu->setPosition(0, 0);
    scene->addChild(sceneMenu);
    testing_support::frames(1);

    // The retry count of 3 has no effect while autoRetry is false: the 400 opens the dialog at
    // once. The player's Retry does not use the count up either, so the slot still holds 3
    // afterwards.
    ASSERT_TRUE(sendWith("/once400", false, 3, HttpResultKind_Text, "{\"deck\":2,\"s\":\"\\u00e9\"}",
                         WebRequest::kPOST));
    ASSERT_TRUE(waitDialog());
    growIn();
    EXPECT_FALSE(sceneMenu->isTouchEnabled()) << "the dialog takes the scene's touches";
    tapButton(1);  // Retry
    EXPECT_EQ(receiver->others, 0);
    closeOut();
    EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);
    EXPECT_EQ(scene->getChildByTag(HttpConnection::kDialogTag), nullptr);
    EXPECT_TRUE(sceneMenu->isTouchEnabled()) << "given back when it closes";
    EXPECT_EQ(indicatorsOn(scene), 1) << "Retry shows the indicator again";
    ASSERT_TRUE(waitFree(0));
    EXPECT_EQ(HttpConnectionTestPeer::slot(0).retriesLeft, 3);
    ASSERT_EQ(receiver->texts.size(), 1u);
    std::vector<devserver::Request> log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].method, log[0].method);
    EXPECT_EQ(log[1].target, log[0].target);
    EXPECT_EQ(log[1].body, "{\"deck\":2,\"s\":\"\\u00e9\"}");
    EXPECT_EQ(log[1].body, log[0].body);
}

TEST_F(RetriesTest, OneDialogAtATimeAndEachRetryResendsItsOwnRequest) {
    devserver::Routes::scripted(server, "/a", {400, 200});
    devserver::Routes::scripted(server, "/b", {502, 200});
    ASSERT_TRUE(sendWith("/a", false, -1));
    ASSERT_TRUE(sendWith("/b", false, -1));
    // Both requests have failed at this point: the first holds the dialog and the second is queued
    // behind it. Waiting for the queue, not just the dialog, is what makes the order checked below
    // meaningful.
    ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getWaitingDialogs() == 1; }));
    EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), 400);
    EXPECT_EQ(HttpConnectionTestPeer::getCurrentSlot(), 0);
    // The handler is called directly, so the dialog need not have grown in as it must for a tap.
    // closeOut() has to follow, because the queued failure gets its dialog when this one has
    // closed.
    HttpConnectionTestPeer::clickRetry(nullptr);
    closeOut();
    ASSERT_NE(HttpConnectionTestPeer::getDialog(), nullptr) << "the waiting failure follows";
    EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), 502);
    EXPECT_EQ(HttpConnectionTestPeer::getCurrentSlot(), 1);
    HttpConnectionTestPeer::clickRetry(nullptr);
    closeOut();
    ASSERT_TRUE(waitAllFree());
    EXPECT_EQ(devserver::Routes::count(server, "/a"), 2u);
    EXPECT_EQ(devserver::Routes::count(server, "/b"), 2u);
    EXPECT_EQ(receiver->texts.size(), 2u);
}

TEST_F(RetriesTest, RetryOfTheEleventhRequestSendsThatRequest) {
    // The gate holds back these ten replies, so every slot stays busy and the next connect() has
    // nowhere to go.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(sendWith("/gate/" + std::to_string(i), false, -1));
    // This request never reaches the server before Retry. connect() returns false and opens the
    // dialog itself, with status 400 and kRingFull in place of a slot number, so the request has
    // to be kept outside the slots.
    EXPECT_FALSE(sendWith("/echo/eleventh", false, -1, HttpResultKind_Text, "{\"n\":11}", WebRequest::kPOST));
    ASSERT_NE(HttpConnectionTestPeer::getDialog(), nullptr);
    EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), 400);
    EXPECT_EQ(HttpConnectionTestPeer::getCurrentSlot(), HttpConnection::kRingFull);
    // The ring is emptied before Retry is pressed, so the kept request finds a free slot. The
    // count of ten replies shows that it was not sent merely because slots became free.
    gate.open();
    ASSERT_TRUE(waitAllFree());
    EXPECT_EQ(receiver->texts.size(), 10u);
    HttpConnectionTestPeer::clickRetry(nullptr);
    closeOut();
    ASSERT_TRUE(waitAllFree());
    ASSERT_EQ(receiver->texts.size(), 11u);
    picojson::object echo = JSON::JSONParse(receiver->texts.back().c_str());
    EXPECT_EQ(JSON::getString(echo, "path"), "/echo/eleventh");
    EXPECT_EQ(JSON::getString(echo, "body"), "{\"n\":11}");
    EXPECT_EQ(JSON::getString(echo, "method"), "POST");
}

// ---- Cancel ---------------------------------------------------------------------------

TEST_F(RetriesTest, CancelFreesEverySlotAndStartsANewStartScene) {
    ASSERT_TRUE(sendWith("/status/500", false, -1));
    ASSERT_TRUE(waitDialog());
    // Sent while the dialog is up, so it takes slot 1. Cancel frees the dialog's own slot at the
    // tap, but this one only once the closing animation has ended.
    ASSERT_TRUE(sendWith("/gate/pending", false, -1));  // still in flight when Cancel is tapped
    growIn();
    tapButton(0);  // Cancel
    EXPECT_FALSE(HttpConnectionTestPeer::slot(0).busy) << "Cancel frees the dialog's slot at once";
    EXPECT_TRUE(HttpConnectionTestPeer::slot(1).busy);
    closeOut();
    for (int i = 0; i < HttpConnection::kSlotCount; ++i) EXPECT_FALSE(HttpConnectionTestPeer::slot(i).busy) << i;
    EXPECT_EQ(HttpConnection::getOwnerNode(), nullptr);
    EXPECT_EQ(HttpConnectionTestPeer::getNextSlot(), 0);
    testing_support::frames(1);
    EXPECT_TRUE(runningLayerIs<mivet::StartScene>());
    // The gate opens only after the slots were dropped, so the answer comes late. The frames
    // stepped after it give a reply that was still wired to the receiver the chance to show up as
    // a call.
    gate.open();
    ASSERT_TRUE(server.waitForRequests(2, testing_support::kPatience));
    testing_support::frames(2);
    step();
    EXPECT_EQ(receiver->calls(), 0) << "the dropped request tells nobody";
}

TEST_F(RetriesTest, CancelKeepsTheQuestResumableOnlyAfterA401) {
    useDocuments();
    for (int status : {401, 500}) {
        SCOPED_TRACE(status);
        HttpConnectionTestPeer::resetHttp();
        testing_support::resetEngine();
        scene = kite::Scene::create();
        kite::Director::getInstance()->runWithScene(scene);
        testing_support::frames(1);
        gameData* gd = gameData::getInstance();
        gd->resumeStored = true;
        ASSERT_TRUE(gd->Save_QuestData(5));
        ASSERT_TRUE(sendWith("/status/" + std::to_string(status), false, -1));
        ASSERT_TRUE(waitDialog());
        HttpConnectionTestPeer::clickCancel(nullptr);
        closeOut();
        EXPECT_FALSE(gd->resumeStored);
        EXPECT_EQ(gd->Get_RestoreState(), status == 401 ? 5 : 0);
        // Reads the state back from storage, so the second check covers what a restart would find
        // and not just the value in memory.
        ASSERT_TRUE(gd->Load_RestoreState());
        EXPECT_EQ(gd->Get_RestoreState(), status == 401 ? 5 : 0) << "as stored";
    }
}

TEST_F(RetriesTest, CancelAfterA404ReportsTheUrlToNotificationFirst) {
    server.route("POST", "/notification", [](const devserver::Request&) {
        return devserver::Reply::json(200, "{}");
    });
    // The quote and the backslash must be escaped in the report's JSON. Unescaped, they would make
    // the parse below fail or change the message, which has to come back equal to the plain URL.
    const std::string path = "/gone/a\"b\\c";
    ASSERT_TRUE(sendWith(path, false, -1));
    ASSERT_TRUE(waitDialog());
    ASSERT_EQ(HttpConnectionTestPeer::getDialogStatus(), 404);
    HttpConnectionTestPeer::clickCancel(nullptr);
    // Steps single frames and stops in the very one that removes the dialog. closeOut() runs two
    // frames beyond the animation and could pass the moment between the report and the scene
    // change. The limit of 60 frames keeps a dialog that never closes from hanging the test.
    for (int i = 0; i < 60 && HttpConnectionTestPeer::getDialog(); ++i) testing_support::frames(1);
    // Blocking, in the frame that ended the dialog: sent before the start
    // scene replaces the running one at the next frame.
    ASSERT_EQ(devserver::Routes::count(server, "/notification"), 1u);
    EXPECT_FALSE(runningLayerIs<mivet::StartScene>());
    devserver::Request report = server.requests().back();
    EXPECT_EQ(report.method, "POST");
    EXPECT_EQ(report.header("Content-Type"), "application/json");
    EXPECT_EQ(report.header("X-Session"), "sess-123");
    picojson::value v;
    // picojson::parse returns an error text, so an empty string means the body was valid JSON.
    ASSERT_TRUE(picojson::parse(v, report.body).empty()) << report.body;
    ASSERT_TRUE(v.is<picojson::object>());
    EXPECT_EQ(v.get<picojson::object>().size(), 1u);
    EXPECT_EQ(JSON::getString(v.get<picojson::object>(), "message"), url(path));
    testing_support::frames(1);
    EXPECT_TRUE(runningLayerIs<mivet::StartScene>());
}

// ---- no owner node ------------------------------------------------------------------

TEST_F(RetriesTest, AFailureWithNoOwnerIsAskedOnTheRunningSceneAndNeverReachesTheCallback) {
    // The enum's value also builds the path: kRetry is 1, so that round uses /flaky1. Both rounds
    // run the same steps up to the open dialog and part only at the button.
    enum Answer { kCancel, kRetry };
    for (Answer answer : {kCancel, kRetry}) {
        SCOPED_TRACE(answer == kCancel ? "Cancel" : "Retry");
        HttpConnectionTestPeer::resetHttp();
        testing_support::resetEngine();
        zephraBase::ZPSceneBaseScene* holder = zephraBase::ZPScene<OnScreenLayer>::scene();
        kite::Director::getInstance()->runWithScene(holder);
        testing_support::frames(1);
        layer = holder->getLayer();
        // The receiver lives through both rounds, so replies of the first would spoil the counts
        // of the second.
        receiver->texts.clear();
        const std::string failing = answer == kCancel ? "/status/500" : "/flaky" + std::to_string(answer);
        devserver::Routes::scripted(server, failing, {502, 200});

        // The worker runs one transfer at a time, so the first reply comes
        // first and forgets the owner while the second request still runs.
        ASSERT_TRUE(sendWith("/echo/first", false, -1));
        ASSERT_TRUE(sendWith(failing, false, -1));
        ASSERT_TRUE(waitDialog());
        EXPECT_EQ(HttpConnectionTestPeer::getDialog()->getParent(), holder->getLayer());
        // The first reply had cleared the owner; opening the dialog makes the layer on the screen
        // the owner again, which is where Retry then shows its indicator.
        EXPECT_EQ(HttpConnection::getOwnerNode(), holder->getLayer());
        EXPECT_TRUE(HttpConnectionTestPeer::slot(1).busy) << "the slot waits for the player";
        ASSERT_EQ(receiver->texts.size(), 1u) << "only the 200 reply";
        growIn();
        if (answer == kCancel) {
            tapButton(0);
            EXPECT_FALSE(HttpConnectionTestPeer::slot(1).busy);
            closeOut();
            testing_support::frames(1);
            EXPECT_TRUE(runningLayerIs<mivet::StartScene>());
            EXPECT_EQ(receiver->texts.size(), 1u);
        } else {
            tapButton(1);
            closeOut();
            EXPECT_EQ(indicatorsOn(holder->getLayer()), 1) << "Retry shows the indicator on the scene asked";
            ASSERT_TRUE(waitFree(1));
            ASSERT_EQ(receiver->texts.size(), 2u);
            EXPECT_EQ(JSON::getInteger(JSON::JSONParse(receiver->texts[1].c_str()), "attempt"), 2);
            EXPECT_EQ(HttpConnection::getOwnerNode(), nullptr) << "the reply forgets it";
        }
        for (const std::string& t : receiver->texts) EXPECT_EQ(t.find("error"), std::string::npos) << t;
    }
}

TEST_F(RetriesTest, AFailureNobodyCanBeAskedAboutIsFreedAndTellsNobody) {
    // After cancel(): nobody waits for the answer.
    ASSERT_TRUE(sendWith("/status/500", false, -1));
    HttpConnection::cancel();
    ASSERT_TRUE(waitFree(0));
    EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);

    // Nothing on the screen to ask on.
    testing_support::resetEngine();
    // No node is given and the engine has just been reset, so there is neither an owner nor a
    // running scene to fall back on. The failure then frees the slot without a dialog.
    ASSERT_TRUE(HttpConnection::connect(nullptr, WebRequest::kGET, url("/status/500").c_str(), nullptr, receiver,
                                        callfuncO_selector(Receiver::onText), HttpResultKind_Text, true, false,
                                        false, -1));
    ASSERT_TRUE(waitFree(1));
    EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);
    EXPECT_EQ(receiver->calls(), 0);
}

TEST_F(RetriesTest, CancelWhileADialogIsShownFreesItsSlotsAndTakesItDown) {
    ASSERT_TRUE(sendWith("/status/400", false, -1));
    ASSERT_TRUE(sendWith("/status/502", false, -1));
    ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getWaitingDialogs() == 1; }));
    // No frame is stepped between this call and the checks, so they hold only if cancel() takes
    // the dialog down, empties the queue and frees both slots before it returns. The dialog's own
    // Cancel button goes through the closing animation instead.
    HttpConnection::cancel();
    EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);
    EXPECT_EQ(scene->getChildByTag(HttpConnection::kDialogTag), nullptr);
    EXPECT_EQ(HttpConnectionTestPeer::getWaitingDialogs(), 0);
    EXPECT_FALSE(HttpConnectionTestPeer::slot(0).busy);
    EXPECT_FALSE(HttpConnectionTestPeer::slot(1).busy);
}

// The one way here in which a request without silent retries gets its callback after a failure.
// The kind is Data, so the error text arrives as bytes with tag 0, in the same form as when
// retries run out.
TEST_F(RetriesTest, TheDebugCloseHandsTheErrorTextToTheCaller) {
    ASSERT_TRUE(sendWith("/status/404", false, -1, HttpResultKind_Data));
    ASSERT_TRUE(waitDialog());
    HttpConnectionTestPeer::clickDebug(nullptr);
    closeOut();
    EXPECT_EQ(HttpConnectionTestPeer::getDialog(), nullptr);
    EXPECT_FALSE(HttpConnectionTestPeer::slot(0).busy);
    ASSERT_EQ(receiver->data.size(), 1u);
    EXPECT_EQ(receiver->data[0].bytes, "{ error: code=404}");
    EXPECT_EQ(receiver->data[0].tag, 0);
}
