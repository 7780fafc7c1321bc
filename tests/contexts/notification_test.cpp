// The push-token upload without a Java VM: the shell's callbacks arrive on
// threads of their own and the game thread's posted calls run from a queue
// this test drains, against the local game server. The token's hand-off to
// the game thread, the exact upload, the outcomes of the token request, the
// request's disposal, and the registration error's log line.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/MivetNotificationContext.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Http/HttpConnectionNotificationAsync.h"
#include "devserver/Routes.h"
#include "devserver/Server.h"
#include "devserver/World.h"
#include "routes/ResourceCheck.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/android/ZPBridges.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"

using testing_support::PostQueue::drain;
using testing_support::PostQueue::pending;
using zephraBase::Net::WebRequest;

namespace {

// One call of the connect observer. The texts are copies, so a record stays readable after the
// call that reported it.
struct Sent {
    std::thread::id thread;
    std::string url, body;
};
// Guards g_sent: the observer runs on whichever thread starts an upload, and that thread is the
// very thing under test.
std::mutex g_sentMutex;
std::vector<Sent> g_sent;

// A null url or body is recorded as empty text, since a std::string can't be built from a null
// pointer.
void observe(const char* url, const char* body) {
    std::lock_guard<std::mutex> hold(g_sentMutex);
    g_sent.push_back({std::this_thread::get_id(), url ? url : "", body ? body : ""});
}

// Returns a copy taken under the lock, so a test can index it freely afterwards.
std::vector<Sent> sent() {
    std::lock_guard<std::mutex> hold(g_sentMutex);
    return g_sent;
}

// As the shell does: on a thread of its own, returning once delivered.
template <class Fn>
void onShellThread(Fn fn) {
    // The join makes the checks after it exact: the delivery is over, and whatever it posted is
    // already in the queue.
    std::thread t(fn);
    t.join();
}

// Posted calls run only when this thread drains them, so each try drains first and then asks.
// Waiting on the predicate alone would stall, as a request's reply and disposal both come through
// the queue.
bool drainUntil(const std::function<bool()>& pred) {
    return testing_support::waitFor([&] {
        drain();
        return pred();
    });
}

// Records the outcome the token request reports, and disposes of it.
struct Recorder : HttpConnectionNotificationAsyncIF {
    // The values are stored before the delete, so the record doesn't depend on the request's
    // lifetime. The request must therefore be allocated with new and left alone by the test once
    // it has replied.
    void replyResult(HttpConnectionNotificationAsync* request, int id, const char* text, bool ok) override {
        ids.push_back(id);
        texts.push_back(text ? text : "(null)");
        oks.push_back(ok);
        delete request;
    }
    // Parallel lists: the same index in all three is one reply, and their size is the number of
    // replies.
    std::vector<int> ids;
    std::vector<std::string> texts;
    std::vector<bool> oks;
};

class PushToken : public ::testing::Test {
protected:
    // The queue has to be installed before any test posts a call or counts the pending ones.
    static void SetUpTestSuite() {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        testing_support::PostQueue::install();
    }
    void SetUp() override {
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(device.path().c_str()));
        // Closed here and again in TearDown, so that logging doesn't go on in a file under an
        // earlier test's temporary directory.
        PrintMsg::closeLogFile();
        world.install(server);
        // The size asked for is in the path; the size-limit row below uses it to get one byte more
        // than the limit.
        devserver::Routes::sized(server, "/bytes/([0-9]+)");
        ASSERT_TRUE(server.start());
        gameData::Set_HostUrl(server.baseUrl());
        gameData::getInstance()->setSessionId("sess-42");
        HttpConnectionNotificationAsync::setConnectObserver(&observe);
        {
            std::lock_guard<std::mutex> hold(g_sentMutex);
            g_sent.clear();
        }
        // Runs what an earlier test may have left queued, so the exact pending() counts start from
        // zero.
        drain();
    }
    void TearDown() override {
        // Requests still alive get their chance to finish while the server and the observer are in
        // place; otherwise they could report into the next test.
        drainUntil([] { return HttpConnectionNotificationAsync::liveCount() == 0; });
        HttpConnectionNotificationAsync::setConnectObserver(nullptr);
        server.stop();
        gameData::getInstance()->setSessionId(nullptr);
        PrintMsg::closeLogFile();
    }
    // The server also sees requests to other paths, so uploads are picked out by exact path.
    std::vector<devserver::Request> uploads() const {
        std::vector<devserver::Request> out;
        for (const auto& r : server.requests())
            if (r.path == "/users/update_token") out.push_back(r);
        return out;
    }
    std::string debugLog() const { return testing_support::readFile(device.file("Documents/DebugLog.txt")); }

    testing_support::TempDir device;
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
};

}  // namespace

TEST_F(PushToken, ATokenIsUploadedOnceFromTheGameThreadANullTokenNotAtAll) {
    mivet::NotificationContext* ctx = mivet::NotificationContext::getInstance();
    ctx->startRegistNotification();  // no shell here: only the callback is kept
    EXPECT_EQ(ctx->getToken(), "");

    // Even a null token is posted as one call. It is dropped when that call runs, before a request
    // is made.
    onShellThread([] { zephraBase::Bridge::deliverRegistNotification(nullptr); });
    EXPECT_EQ(pending(), 1);
    drain();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(HttpConnectionNotificationAsync::liveCount(), 0);

    onShellThread([] { zephraBase::Bridge::deliverRegistNotification("tok-\xE6\xB8\xAC\xE8\xA9\xA6-1"); });
    // Nothing is read or sent on the shell's thread: the token waits for the game thread.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(HttpConnectionNotificationAsync::liveCount(), 0);
    EXPECT_EQ(ctx->getToken(), "");
    drain();
    std::vector<Sent> s = sent();
    ASSERT_EQ(s.size(), 1u);
    // The test thread is the one that drains, so here it stands for the game thread.
    EXPECT_EQ(s[0].thread, std::this_thread::get_id());
    EXPECT_EQ(s[0].url, server.baseUrl() + "users/update_token");
    EXPECT_EQ(s[0].body, "{\"push_notification_token\":\"tok-\xE6\xB8\xAC\xE8\xA9\xA6-1\"}");
    EXPECT_EQ(ctx->getToken(), "tok-\xE6\xB8\xAC\xE8\xA9\xA6-1");

    // The observer reports the start of the upload, not its arrival, so the server's list is read
    // only after this wait.
    ASSERT_TRUE(server.waitForRequests(1, testing_support::kPatience));
    std::vector<devserver::Request> up = uploads();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].method, "POST");
    EXPECT_EQ(up[0].body, s[0].body);
    EXPECT_EQ(up[0].header("Content-Type"), "application/json");
    EXPECT_EQ(up[0].header("Accept"), "application/json");
    EXPECT_EQ(up[0].header("X-Session"), "sess-42");
    // rfind with position 0 tests the start of the text alone; what follows the bracket is left
    // open.
    EXPECT_EQ(up[0].header("User-Agent").rfind("mivet/1.0.4 (Android; ", 0), 0u);
    EXPECT_EQ(up[0].replyStatus, 200);
    EXPECT_EQ(devserver::resourcecheck::pushTokens(world), (std::vector<std::string>{"tok-\xE6\xB8\xAC\xE8\xA9\xA6-1"}));

    // The outcome reaches the context first; the request goes in a later pass.
    ASSERT_TRUE(testing_support::waitFor([] { return pending() > 0; }));
    drain();
    // Two single drains show the order: after the first the request is still alive, after the
    // second it is gone. drainUntil would hide this.
    EXPECT_EQ(HttpConnectionNotificationAsync::liveCount(), 1);
    drain();
    EXPECT_EQ(HttpConnectionNotificationAsync::liveCount(), 0);

    // Registering again empties the token kept from the last delivery.
    ctx->startRegistNotification();
    EXPECT_EQ(ctx->getToken(), "");
}

TEST_F(PushToken, ARejectedUploadIsIgnoredAndItsRequestDeleted) {
    devserver::Fault created;
    // 201 is a success in HTTP, but this request accepts 200 and reports 201 as a failure.
    created.status = 201;
    server.fault("/users/update_token", created);
    mivet::NotificationContext::getInstance()->startRegistNotification();
    onShellThread([] { zephraBase::Bridge::deliverRegistNotification("tok-2"); });
    drain();
    ASSERT_TRUE(drainUntil([] { return HttpConnectionNotificationAsync::liveCount() == 0; }));
    // One more frame and drain give a retry or a late call the chance to show up in the counts
    // below.
    testing_support::frames(1);
    drain();
    EXPECT_EQ(uploads().size(), 1u);  // no retry
    EXPECT_EQ(pending(), 0);
}

TEST_F(PushToken, TheRequestReportsOneOutcomePerTransfer) {
    server.route("POST", "/created", [](const devserver::Request&) { return devserver::Reply::json(201, "{\"a\":1}"); });
    server.route("GET", "/cut", [](const devserver::Request&) { return devserver::Reply::json(200, "{\"a\":12345}"); });
    devserver::Fault cut;
    // The cut leaves the 11-byte body incomplete after the 200 has gone out, so a good status
    // alone must not count as success.
    cut.cutAfter = 3;
    server.fault("/cut", cut);
    // Port 9 on loopback is closed (see tests/support/LoopbackServers.cpp).
    std::string dead = "http://127.0.0.1:9/users/update_token";
    // In the expected texts a positive code is the HTTP status, 0 means that no status came, and
    // the negative ones are failures of the transfer itself: -1 for the cut reply, -3 for one byte
    // over the limit.
    struct Row {
        const char* name;
        std::string url;
        WebRequest::tagMETHOD method;
        std::string text;
        bool ok;
    } rows[] = {
        {"200", server.baseUrl() + "users/update_token", WebRequest::kPOST, "{}", true},
        {"201 is a failure", server.baseUrl() + "created", WebRequest::kPOST, "{ error: code=201}", false},
        {"404", server.baseUrl() + "nothing", WebRequest::kPOST, "{ error: code=404}", false},
        {"400 for a body the server refuses", server.baseUrl() + "users/update_token", WebRequest::kPOST,
         "{ error: code=400}", false},
        {"unreachable: no status arrived", dead, WebRequest::kPOST, "{ error: code=0}", false},
        {"cut after its status: a transfer error", server.baseUrl() + "cut", WebRequest::kGET, "{ error: code=-1}",
         false},
        {"over the size limit", server.baseUrl() + "bytes/" + std::to_string(HttpConnectionAsyncBase::kMaxReplyLength + 1),
         WebRequest::kGET, "{ error: code=-3}", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Recorder owner;
        auto* request = new HttpConnectionNotificationAsync(&owner);
        // The row expecting 400 is recognised by its text and gets a body without the
        // push_notification_token key. GET rows send no body.
        const char* body = r.text == "{ error: code=400}" ? "{\"token\":1}" : "{\"push_notification_token\":\"t\"}";
        // connect succeeds even for the dead address; that failure arrives later as an outcome.
        // The 7 is the id that must come back in the reply.
        ASSERT_TRUE(request->connect(7, r.method, r.url.c_str(), r.method == WebRequest::kGET ? nullptr : body));
        ASSERT_TRUE(drainUntil([&] { return !owner.texts.empty(); }));
        // Whatever else the transfer does afterwards reports nothing more.
        ASSERT_TRUE(drainUntil([] { return HttpConnectionNotificationAsync::liveCount() == 0; }));
        testing_support::frames(1);
        drain();
        ASSERT_EQ(owner.texts.size(), 1u);
        EXPECT_EQ(owner.ids[0], 7);
        EXPECT_EQ(owner.texts[0], r.text);
        EXPECT_EQ(owner.oks[0], r.ok);
    }

    // A transfer that ends without any status says code 0.
    Recorder owner;
    auto* request = new HttpConnectionNotificationAsync(&owner);
    // This web request is never started, so it has no status. Its object identifier, the number 3
    // held in a pointer, is what the reply gives as its id.
    WebRequest* w = WebRequest::create(dead.c_str(), WebRequest::kPOST);
    w->setObjectIdentifier(reinterpret_cast<void*>(intptr_t(3)));
    request->recieveWebRequestEvent(zephraBase::Net::WebRequestEvent::kFinished, w, nullptr);
    // Deleted before the drain: a reply still waiting in the queue must not need the web request
    // any more.
    delete w;
    drain();
    ASSERT_EQ(owner.texts.size(), 1u);
    EXPECT_EQ(owner.ids[0], 3);
    EXPECT_EQ(owner.texts[0], "{ error: code=0}");
    EXPECT_FALSE(owner.oks[0]);
}

TEST_F(PushToken, ARegistrationErrorIsLoggedOnTheGameThreadAndUploadsNothing) {
    mivet::NotificationContext::getInstance();  // registers the receive callbacks
    // The %s must reach the log as plain text, which shows that the message isn't used as a format
    // string.
    onShellThread([] { zephraBase::Bridge::deliverReceiveNotificationError("SERVICE_NOT_AVAILABLE %s"); });
    onShellThread([] { zephraBase::Bridge::deliverReceiveNotification("{\"alert\":\"hi\"}"); });
    // The line is absent until the drain, so the logging happens in the posted call and not on the
    // shell's thread.
    EXPECT_EQ(debugLog().find("callbackForReceiveNotificationError"), std::string::npos);
    drain();
    EXPECT_NE(debugLog().find("[LOG] callbackForReceiveNotificationError = SERVICE_NOT_AVAILABLE %s ["), std::string::npos)
        << debugLog();
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(pending(), 0);
}
