// The resource check, the push registration and the update page run where
// the start scene runs them, in a Java VM with the recording shell, against
// the local game and resource server: a stand-in start scene starts the push
// registration (as after its session reply), opens the update page (as its
// update demand does) and runs the resource check at z 300 with tag 3; the
// shell delivers the token, a registration error and an update answer on
// threads of its own, and everything they cause runs on the game thread.
#include <gtest/gtest.h>
#include <jni.h>
#include <utime.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/MivetNotificationContext.h"
#include "Common/MivetUpdateContext.h"
#include "Common/gameData.h"
#include "support/HttpConnectionTestPeer.h"
#include "Http/HttpConnectionNotificationAsync.h"
#include "Resources/InfoList.h"
#include "Resources/ResourceCheckView.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "engine/kite.h"
#include "routes/ResourceCheck.h"
#include "support/Jvm.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/scene/ZPScene.h"

using testing_support::Jvm;

namespace {

// What the start scene does around the resource check, in its order.
class StartChecksScene : public zephraBase::ZPScene<StartChecksScene> {
public:
    enum { kRegister, kUpdatePage, kCheck, kWaitCheck, kTitle };
    void initScene() override { scheduleUpdate(); }
    void update(float) override {
        switch (state) {
            case kRegister:
                mivet::NotificationContext::getInstance()->startRegistNotification();
                state = kUpdatePage;
                break;
            case kUpdatePage:
                mivet::UpdateContext::getInstance()->requested = true;
                mivet::UpdateContext::getInstance()->startUpdate(this, &notifyExecUpdateResult);
                state = kCheck;
                break;
            case kCheck: {
                state = kWaitCheck;
                ResourceCheckView* check = ResourceCheckView::create();
                check->Start_Check(this, callfunc_selector(StartChecksScene::checked));
                addChild(check, 300, 3);
                break;
            }
            default:
                break;
        }
    }
    void checked() { state = kTitle; }
    static void notifyExecUpdateResult(void* context, int result) {
        static_cast<StartChecksScene*>(context)->updateResults.push_back(result);
    }
    int state = kRegister;
    std::vector<int> updateResults;
};

std::mutex g_mutex;
std::vector<std::thread::id> g_sendThreads;
void observe(const char*, const char*) {
    std::lock_guard<std::mutex> hold(g_mutex);
    g_sendThreads.push_back(std::this_thread::get_id());
}

void callShell(const char* cls, const char* method, const char* signature, jvalue arg) {
    JNIEnv* e = Jvm::env();
    jclass c = Jvm::shellClass(cls);
    e->CallStaticVoidMethodA(c, e->GetStaticMethodID(c, method, signature), &arg);
    Jvm::expectNoException(method);
    e->DeleteLocalRef(c);
}

void callShell(const char* cls, const char* method, const char* text) {
    jvalue v;
    v.l = Jvm::env()->NewStringUTF(text);
    callShell(cls, method, "(Ljava/lang/String;)V", v);
    Jvm::env()->DeleteLocalRef(v.l);
}

bool stepUntil(const std::function<bool()>& pred) {
    return testing_support::PostQueue::stepUntil(pred, testing_support::kPatience, &Jvm::step);
}

bool recorded(const std::string& call) {
    std::vector<std::string> calls = Jvm::calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

}  // namespace

TEST(StartChecks, TheResourceCheckAndBothContextsRunInTheStartScenesPlace) {
    testing_support::TempDir device;
    std::string files = device.file("files");
    Jvm::startDevice(files.c_str(), (std::string(MIVET_FIXTURES_DIR) + "/resources-assets").c_str());
    devserver::Server server;
    devserver::World world(MIVET_FIXTURES_DIR);
    world.install(server);
    ASSERT_TRUE(server.start());
    gameData::Set_HostUrl(server.baseUrl());
    gameData::Set_HostResUrl(server.baseUrl());
    gameData::getInstance()->setSessionId("sess-start");
    HttpConnectionTestPeer::resetHttp();
    HttpConnectionNotificationAsync::setConnectObserver(&observe);
    InfoList::clear();
    mivet::UpdateContext::setStorePages("https://store.test/other", "market://details?id=test.mivet");

    // A cached card older than the server's copy.
    testing_support::writeFile(files + "/Cache/card_1001.png", "old picture");
    struct utimbuf old {1600000000, 1600000000};
    ASSERT_EQ(::utime((files + "/Cache/card_1001.png").c_str(), &old), 0);

    testing_support::resetEngine();
    Jvm::clearCalls();
    kite::Director::getInstance()->runWithScene(zephraBase::ZPScene<StartChecksScene>::scene());
    StartChecksScene* start = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        start = dynamic_cast<StartChecksScene*>(kite::Director::getInstance()->getRunningScene()->getChildren().at(0));
        return start && start->state >= StartChecksScene::kWaitCheck;
    }));
    EXPECT_TRUE(recorded("ZPNotificationDispatcherNotify.registNotification()"));
    EXPECT_TRUE(recorded("ZPUpdateDispatcherNotify.execUpdate(\"market://details?id=test.mivet\")"));

    // The shell answers while the check runs.
    callShell("ZPNotificationDispatcherNotify", "deliverToken", "tok-start");
    callShell("ZPNotificationDispatcherNotify", "deliverError", "SERVICE_NOT_AVAILABLE");
    jvalue three;
    three.i = 3;
    callShell("ZPUpdate", "deliverCheckUpdate", "(I)V", three);
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        EXPECT_TRUE(g_sendThreads.empty());  // nothing was sent from the shell's threads
    }
    EXPECT_TRUE(start->updateResults.empty());

    ASSERT_TRUE(stepUntil([&] {
        return start->state == StartChecksScene::kTitle && HttpConnectionNotificationAsync::liveCount() == 0 &&
               !devserver::resourcecheck::pushTokens(world).empty();
    }));
    EXPECT_EQ(start->updateResults, (std::vector<int>{3}));
    EXPECT_EQ(devserver::resourcecheck::pushTokens(world), (std::vector<std::string>{"tok-start"}));
    EXPECT_EQ(devserver::resourcecheck::pushUploads(world)[0].session, "sess-start");
    {
        std::lock_guard<std::mutex> hold(g_mutex);
        ASSERT_EQ(g_sendThreads.size(), 1u);
        EXPECT_EQ(g_sendThreads[0], std::this_thread::get_id());  // the game thread drains the posted calls
    }
    std::string log = testing_support::readFile(files + "/Documents/DebugLog.txt");
    EXPECT_NE(log.find("[LOG] callbackForReceiveNotificationError = SERVICE_NOT_AVAILABLE ["), std::string::npos) << log;

    // The stale card came again from the server; the optional downloads wait.
    EXPECT_EQ(testing_support::readFile(files + "/Cache/card_1001.png"),
              testing_support::readFile(std::string(MIVET_FIXTURES_DIR) + "/resources/card/card_1001.png"));
    EXPECT_EQ(InfoList::entries().size(), 3u);
    auto* check = dynamic_cast<ResourceCheckView*>(start->getChildByTag(3));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->getState(), ResourceCheckView::kStateDone);
    EXPECT_EQ(check->getZOrder(), 300);

    HttpConnectionNotificationAsync::setConnectObserver(nullptr);
    HttpConnectionTestPeer::resetHttp();
    testing_support::resetEngine();
    server.stop();
}
