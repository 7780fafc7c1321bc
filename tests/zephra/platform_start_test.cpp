// The framework start, every shell bridge, main-thread posting and the
// library's launch, in a real Java VM with the recording shell.
#include <gtest/gtest.h>
#include <jni.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/kite.h"
#include "support/Jvm.h"
#include "support/TestSupport.h"
#include "zephra/base/android/ZPBridges.h"
#include "zephra/base/android/ZPWebViewBridge.h"
#include "zephra/base/net/ZPHandlerPost.h"
#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/scene/ZPScene.h"
#include "zephra/base/sound/ZPSoundDevice.h"
#include "zephra/base/threading/Artillery.h"

using testing_support::Jvm;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// Runs a static shell method taking one string and returning nothing; the signature is fixed, so a
// method of another shape will not be found. The local references are dropped here, so repeated
// calls do not pile them up in the caller's frame.
void callStaticString(const char* cls, const char* method, const char* text) {
    JNIEnv* e = Jvm::env();
    jclass c = Jvm::shellClass(cls);
    jstring s = e->NewStringUTF(text);
    e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, method, "(Ljava/lang/String;)V"), s);
    // Checked straight after the call, because a Java exception left pending makes further
    // ordinary JNI calls invalid.
    Jvm::expectNoException(method);
    e->DeleteLocalRef(s);
    e->DeleteLocalRef(c);
}

// Shared by the three callbacks below, which are plain function pointers and cannot capture a
// test's locals. The prefix tells which one ran. There is no lock, so deliveries must not overlap
// and must be finished before a test reads the list.
std::vector<std::string> g_received;
void onToken(const char* t) { g_received.push_back(std::string("token:") + t); }
void onMessage(const char* t) { g_received.push_back(std::string("message:") + t); }
void onUpdate(int r) { g_received.push_back("update:" + std::to_string(r)); }

}  // namespace

// Starts the device twice on the same directories. The marker must come back empty each time,
// while a file under Documents must survive the second start.
TEST(PlatformStart, CreatesStorageAndRecreatesTheMarkerOnEveryStart) {
    TempDir tmp;
    std::string files = tmp.file("files");
    Jvm::startDevice(files.c_str(), tmp.path().c_str());
    EXPECT_TRUE(testing_support::isDirectory(files + "/Documents"));
    EXPECT_TRUE(testing_support::isDirectory(files + "/Cache"));
    EXPECT_EQ(testing_support::fileSize(files + "/Cache/morvel.sign"), 0);
    EXPECT_STREQ(ZP_android_get_context()->filesDir, files.c_str());
    EXPECT_NE(ZP_android_get_asset_manager(), nullptr);

    // Five bytes make the second start visible: had the marker stayed empty, a start that never
    // touched it would pass as well.
    testing_support::writeFile(files + "/Cache/morvel.sign", "stale");
    testing_support::writeFile(files + "/Documents/keep.txt", "kept");
    Jvm::startDevice(files.c_str(), tmp.path().c_str());
    EXPECT_EQ(testing_support::fileSize(files + "/Cache/morvel.sign"), 0);
    EXPECT_EQ(testing_support::readFile(files + "/Documents/keep.txt"), "kept");
    // Two starts have run by now and the counts are still 1, so a repeated start must reuse the
    // running worker and sound engine.
    EXPECT_EQ(zephraBase::Threading::Artillery::startCount(), 1u);
    EXPECT_EQ(zephraBase::Sound::Device::engineCreations(), 1u);
}

// A null files directory makes the lookup fail. The start must report it and go on without making
// directories somewhere else.
TEST(PlatformStart, MissingFilesDirectoryLogsTheFatalLineAndCreatesNothing) {
    TempDir tmp;
    // Has to exist before startDevice, since the line it looks for is written during the start.
    LogCapture log;
    Jvm::startDevice(nullptr, tmp.path().c_str());
    EXPECT_TRUE(log.contains("F/ZP_android: CallObjectMethod<getFilesDir> failed")) << log.lines().size();
    // The temp directory was still handed over as the second argument, so an empty listing shows
    // that storage was not created there instead.
    EXPECT_TRUE(testing_support::listDir(tmp.path()).empty());
    // The framework services still start.
    EXPECT_TRUE(zephraBase::Threading::Artillery::isRunning());
}

// Runs each bridge function against the recording shell and compares the whole list of recorded
// calls, so an extra, missing or reordered call fails just as a wrong argument does.
TEST(PlatformStart, EveryBridgeReachesTheShellWithItsArguments) {
    Jvm::setStaticBool("ZPWebViewDispatcherNotify", "autoLoad", false);
    // A 640x960 frame over a 320x480 design gives a scale of 2 on both axes. Rows passing true for
    // scaling show it: 10, 20, 100, 200 reaches the shell as 20, 40, 200, 400. Rows passing false
    // arrive unchanged.
    kite::GLView::sharedOpenGLView()->setFrameSize(640, 960);
    kite::GLView::sharedOpenGLView()->setDesignResolutionSize(320, 480, kite::kResolutionShowAll);
    const char* names[] = {"X-A", "X-B"};
    const char* values[] = {"1", "2"};
    // Lives outside the table because the clipboard row fills it by reference and it is read after
    // the loop.
    std::string clip;

    struct Row {
        std::function<void()> call;
        std::vector<std::string> expect;
    };
    // Order matters: the clipboard is set one row before it is read. The first row expects two
    // calls because the platform object asks the shell only when first used; an earlier use in
    // this process would leave that list empty. The notification time 5000000000 does not fit in
    // 32 bits and would arrive as 705032704 if cut, so the row proves a 64-bit argument.
    const std::vector<Row> rows = {
        {[] { zephraBase::ZPAppPlatform::instance(); },
         {"ZPAppPlatformManager.getOsVersion()", "ZPAppPlatformManager.getModelName()"}},
        {[] { zephraBase::setStringToClipboard("代碼 ABC"); },
         {"ZPClipboardDispatcherNotify.setStringToClipboard(\"代碼 ABC\")"}},
        {[&] { EXPECT_TRUE(zephraBase::getStringFromClipboard(clip)); },
         {"ZPClipboardDispatcherNotify.getStringFromClipboard()"}},
        {[] { zephraBase::registNotification(&onToken); }, {"ZPNotificationDispatcherNotify.registNotification()"}},
        {[] { zephraBase::registLocalNotification(5000000000LL, "a", "b"); },
         {"ZPNotificationDispatcherNotify.registLocalNotification(5000000000, \"a\", \"b\")"}},
        {[] { zephraBase::cancelLocalNotification("a"); }, {"ZPNotificationDispatcherNotify.cancelLocalNotification(\"a\")"}},
        {[] { zephraBase::setUserInteractionEnabled(false, 999); },
         {"ZPTouchDispatcherNotify.setUserInteractionEnabled(false, 999)"}},
        {[] { zephraBase::checkUpdate(true, 3, "v"); }, {"ZPUpdateDispatcherNotify.checkUpdate(true, 3, \"v\")"}},
        {[] { zephraBase::execUpdate("http://other-store/u", "http://store/u"); }, {"ZPUpdateDispatcherNotify.execUpdate(\"http://store/u\")"}},
        {[] { zephraBase::execReview("http://store/r"); }, {"ZPUpdateDispatcherNotify.execReview(\"http://store/r\")"}},
        {[] { zephraBase::execUrlScheme("mailto:a@b"); }, {"ZPUrlSchemeDispatcherNotify.execUrlScheme(\"mailto:a@b\")"}},
        {[] { ZP_android_throw("boom %d", 7); }, {"IndependenceCrasher.crash(\"boom 7\")"}},
        {[] { EXPECT_TRUE(zephraBase::addWebView(10, 20, 100, 200, "http://h/p", 1, 0, true, zephraBase::WebViewBounces(0))); },
         {"ZPWebViewDispatcherNotify.addWebView(20, 40, 200, 400, \"http://h/p\", 1, 0, 0)"}},
        {[&] { zephraBase::addWebViewWithHeader(1, 2, 3, 4, "http://h/q", 2, names, values, 2, 5, false, zephraBase::WebViewBounces(1)); },
         {"ZPWebViewDispatcherNotify.addWebView(1, 2, 3, 4, \"http://h/q\", [X-A, X-B], [1, 2], 2, 5, 1)"}},
        {[] { zephraBase::addWebViewWithData(1, 2, 3, 4, "http://h/d", "k=v", 3, 0, false, zephraBase::WebViewBounces(0)); },
         {"ZPWebViewDispatcherNotify.addWebView(1, 2, 3, 4, \"http://h/d\", \"k=v\", 3, 0, 0)"}},
        {[] { zephraBase::enableWebView(true, 1); }, {"ZPWebViewDispatcherNotify.enableWebView(true, 1)"}},
        {[] { zephraBase::bouncesWebView(false, 1); }, {"ZPWebViewDispatcherNotify.bouncesWebView(false, 1)"}},
        {[] { zephraBase::setRectWebView(0, 0, 320, 480, 1, true); },
         {"ZPWebViewDispatcherNotify.setRectWebView(0, 0, 640, 960, 1)"}},
        {[] { zephraBase::setOrderWebView(1, 2); }, {"ZPWebViewDispatcherNotify.setOrderWebView(1, 2)"}},
        {[] { zephraBase::reloadWebView(1); }, {"ZPWebViewDispatcherNotify.reloadWebView(1)"}},
        {[] { zephraBase::requestWebView("http://h/r", 1); }, {"ZPWebViewDispatcherNotify.requestWebView(\"http://h/r\", 1)"}},
        {[] { zephraBase::requestWebViewWithData("http://h/r", "d", 1); },
         {"ZPWebViewDispatcherNotify.requestWebView(\"http://h/r\", \"d\", 1)"}},
        {[] { zephraBase::executeJsInWebView("f();", 1); }, {"ZPWebViewDispatcherNotify.executeJsInWebView(\"f();\", 1)"}},
        {[] { zephraBase::removeWebView(1); }, {"ZPWebViewDispatcherNotify.removeWebView(1)"}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        // Without this a row would also see the calls of the rows before it.
        Jvm::clearCalls();
        rows[i].call();
        EXPECT_EQ(Jvm::calls(), rows[i].expect) << "row " << i;
    }
    EXPECT_EQ(clip, "代碼 ABC");  // set, then read back through the shell
}

// First delivers with empty slots, then with each slot filled, entering through the shell's own
// Java methods so that the native registration is covered too.
TEST(PlatformStart, ShellCallbacksReachRegisteredCallbacksOnly) {
    g_received.clear();
    // The slots are process-wide and outlive a test, so they are emptied here rather than trusting
    // the order in which tests run.
    zephraBase::setCallbackForReceiveNotification(nullptr);
    zephraBase::setCallbackForCheckUpdate(nullptr);
    callStaticString("ZPNotificationDispatcherNotify", "nativeCallbackFuncForReceiveNotification", "ignored");
    EXPECT_TRUE(g_received.empty());

    // Fills the token slot and also calls the shell; the token itself arrives only with
    // deliverToken below.
    zephraBase::registNotification(&onToken);
    zephraBase::setCallbackForReceiveNotification(&onMessage);
    zephraBase::setCallbackForCheckUpdate(&onUpdate);
    zephraBase::setCallbackForReceiveLocalNotification(
        &zephraBase::ZPNotificationDelegate<void>::callbackForReceiveLocalNotification);
    callStaticString("ZPNotificationDispatcherNotify", "deliverToken", "tok-1");  // on a shell thread
    callStaticString("ZPNotificationDispatcherNotify", "nativeCallbackFuncForReceiveNotification", "hello");
    JNIEnv* e = Jvm::env();
    jclass up = Jvm::shellClass("ZPUpdate");
    e->CallStaticVoidMethod(up, e->GetStaticMethodID(up, "nativeCallbackFuncForCheckUpdate", "(I)V"), 2);
    Jvm::expectNoException("nativeCallbackFuncForCheckUpdate");
    jclass nd = Jvm::shellClass("ZPNotificationDispatcherNotify");
    jstring a = e->NewStringUTF("x"), b = e->NewStringUTF("y");
    e->CallStaticVoidMethod(nd, e->GetStaticMethodID(nd, "nativeCallbackFuncForReceiveLocalNotification",
                                                     "(Ljava/lang/String;Ljava/lang/String;)V"), a, b);
    Jvm::expectNoException("callbacks");
    // The local notification leaves no entry, because its slot holds the library's own delegate
    // and not one of the recording callbacks. Its delivery is checked only for not throwing.
    EXPECT_EQ(g_received, (std::vector<std::string>{"token:tok-1", "message:hello", "update:2"}));
}

namespace {
bool g_handled = false;
bool shouldStart(const char* url, int, int) { return std::string(url).rfind("webview:", 0) != 0; }
}  // namespace

// The shell's answer is the reverse of the callback's: navigate returns true when the game refused
// the load, and false when the page may load.
TEST(PlatformStart, WebViewNavigationAsksTheGameFirst) {
    JNIEnv* e = Jvm::env();
    jclass wd = Jvm::shellClass("ZPWebViewDispatcherNotify");
    jmethodID navigate = e->GetStaticMethodID(wd, "navigate", "(ILjava/lang/String;)Z");
    auto nav = [&](const char* url) {
        jstring u = e->NewStringUTF(url);
        bool r = e->CallStaticBooleanMethod(wd, navigate, 1, u);
        Jvm::expectNoException("navigate");
        e->DeleteLocalRef(u);
        return r;
    };
    // Clears whatever callback an earlier test may have left in the process-wide slot.
    zephraBase::setCallbackForWebViewShouldStartLoadWithRequest(nullptr);
    EXPECT_FALSE(nav("webview://a"));  // no callback: every URL loads
    zephraBase::setCallbackForWebViewShouldStartLoadWithRequest(&shouldStart);
    EXPECT_TRUE(nav("webview://cmd;x/y"));
    EXPECT_FALSE(nav("http://h/page"));
    (void)g_handled;
}

namespace {
// The context of one posted call. It is allocated by the poster and freed by runPosted; ran and
// where point at the test's locals, so the test must not return while calls are still waiting.
struct Posted {
    int seq;
    std::vector<int>* ran;
    std::thread::id* where;
};
// Takes ownership of its argument, so each context may be run only once. It appends without a
// lock, which holds because it runs on the same thread that reads the list.
void runPosted(void* p) {
    auto* c = static_cast<Posted*>(p);
    c->ran->push_back(c->seq);
    *c->where = std::this_thread::get_id();
    delete c;
}
}  // namespace

// Posts 200 calls from a worker, then lets this thread run them and checks their order and their
// thread.
TEST(PlatformStart, PostedCallsFromAnotherThreadRunOnTheGameThreadInOrder) {
    std::vector<int> ran;
    std::thread::id where;
    bool highBits = false;
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            auto* c = new Posted{i, &ran, &where};
            // One context above 4 GiB among the 200 is enough. Such a pointer would be damaged if
            // it were passed through a 32-bit Java int, and runPosted would then use a wrong
            // address.
            highBits = highBits || (reinterpret_cast<uintptr_t>(c) >> 32) != 0;
            EXPECT_TRUE(handlerPost(&runPosted, c, 1));
        }
    });
    // Joining first makes the worker's write to highBits visible here and fixes the posting order
    // before the results are checked.
    worker.join();
    EXPECT_TRUE(highBits) << "contexts above 4 GiB show that all 64 bits travel";
    // Each poll steps the game loop on this thread, so the posted functions run between two reads
    // of ran and never beside one.
    ASSERT_TRUE(testing_support::waitFor([&] {
        Jvm::step();
        return ran.size() == 200;
    }));
    for (int i = 0; i < 200; ++i) ASSERT_EQ(ran[static_cast<size_t>(i)], i);
    // Each call overwrites where, so this is the thread of the last one.
    EXPECT_EQ(where, std::this_thread::get_id());

    // Without the posting class the call is refused, not crashed.
    LogCapture log;
    // The class reference is shared by the whole process and must be put back for later posts. The
    // check in between is an EXPECT, which goes on after a failure, so the restore is always
    // reached.
    jclass saved = zephraJNI_GlobalReferenceClass_ZPHandler;
    zephraJNI_GlobalReferenceClass_ZPHandler = nullptr;
    // A null context is enough, since a refused call must never reach runPosted, which would
    // dereference it.
    EXPECT_FALSE(handlerPost(&runPosted, nullptr, 1));
    zephraJNI_GlobalReferenceClass_ZPHandler = saved;
    EXPECT_TRUE(log.contains("E/AsyncWorker: handlerPost"));
}

namespace {
// Never reset, so the exact count of 1 expected below holds only while a single test uses the
// watch.
int g_foregroundNotes = 0;
// Derives from kite::Ref because the notification centre calls its observers through that type.
class ForegroundWatch : public kite::Ref {
public:
    void seen(kite::Ref*) { ++g_foregroundNotes; }
};
}  // namespace

// Drives the renderer's Java methods. The first onSurfaceCreated launches the application; the
// second stands for a lost graphics context and must keep the application and its scene.
TEST(PlatformStart, LaunchRunsTheStartSceneAndALostContextOnlyReloads) {
    TempDir tmp;
    Jvm::startDevice(tmp.file("files").c_str(), tmp.path().c_str());
    JNIEnv* e = Jvm::env();
    jobject r = Jvm::renderer();
    jclass rc = e->GetObjectClass(r);
    jmethodID created = e->GetMethodID(rc, "onSurfaceCreated", "(II)V");
    // Drops the calls recorded during the device start, so the list compared below holds only
    // those of the launch.
    Jvm::clearCalls();
    e->CallVoidMethod(r, created, 640, 1136);
    Jvm::expectNoException("onSurfaceCreated");
    kite::Application* app = kite::Application::sharedApplication();
    ASSERT_NE(app, nullptr);
    kite::Director* d = kite::Director::getInstance();
    EXPECT_EQ(d->getOpenGLView(), kite::GLView::sharedOpenGLView());
    EXPECT_EQ(d->getWinSize(), kite::Size(320, 480));  // Android keeps 480 on a 1136 frame
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 2.0f);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 0.016666667535901070);
    // The start scene's init turned the native views' touch switch off and
    // closed a web view left open.
    EXPECT_EQ(Jvm::calls(), (std::vector<std::string>{"ZPTouchDispatcherNotify.setUserInteractionEnabled(false, 999)",
                                                      "ZPWebViewDispatcherNotify.removeWebView(1)"}));
    // The start scene becomes the running scene only when a frame is stepped, so the lookup waits
    // for this.
    Jvm::step();
    // The cast gives null for any other kind of scene, and for none at all, which the assertion
    // turns into a clean stop.
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(d->getRunningScene());
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->getLayer(), nullptr);
    EXPECT_EQ(holder->getLayer()->describe(), "mivet::StartScene");
    EXPECT_TRUE(holder->getLayer()->isActive());

    ForegroundWatch watch;
    kite::NotificationCenter::getInstance()->addObserver(&watch, callfuncO_selector(ForegroundWatch::seen),
                                                         "event_come_to_foreground", nullptr);
    // Taken as a baseline, so reloads made earlier in the process do not matter and only the
    // second surface is counted.
    unsigned reloads = kite::TextureCache::getInstance()->reloadCount();
    e->CallVoidMethod(r, created, 640, 960);
    Jvm::expectNoException("onSurfaceCreated again");
    EXPECT_EQ(kite::Application::sharedApplication(), app);
    EXPECT_EQ(kite::TextureCache::getInstance()->reloadCount(), reloads + 1);
    EXPECT_EQ(g_foregroundNotes, 1);
    // A wrongly queued second start scene would show only after a frame, so the comparison needs
    // this step first.
    Jvm::step();
    EXPECT_EQ(d->getRunningScene(), holder);  // no second start scene
    // The watch is a local object; left registered, the centre would keep a pointer to it after
    // the test returns.
    kite::NotificationCenter::getInstance()->removeAllObservers(&watch);

    // Pause and resume reach the active start scene and the sound device.
    auto* dev = zephraBase::Sound::Device::getDevice();
    e->CallVoidMethod(r, e->GetMethodID(rc, "onPause", "()V"));
    Jvm::expectNoException("onPause");
    EXPECT_TRUE(dev->isSuspended());
    e->CallVoidMethod(r, e->GetMethodID(rc, "onResume", "()V"));
    Jvm::expectNoException("onResume");
    EXPECT_FALSE(dev->isSuspended());
    e->DeleteLocalRef(rc);

    jclass cfg = Jvm::shellClass("AppConfigure");
    auto tmpl = static_cast<jstring>(
        e->CallStaticObjectMethod(cfg, e->GetStaticMethodID(cfg, "getWebViewErrorTemplate", "()Ljava/lang/String;")));
    Jvm::expectNoException("getWebViewErrorTemplate");
    // Stops here on null, because GetStringUTFLength needs a real string.
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(e->GetStringUTFLength(tmpl), 0);
}
