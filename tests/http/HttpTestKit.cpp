/*
 * Drives the game-server client's tests from the test thread while a local server answers on its
 * own. Client results are posted, and they run only when step() is called, so every wait here is a
 * loop of steps until a condition holds. SetUp builds the routes, the server, the client state and
 * a running scene in that order, and TearDown takes them down after first opening the gate. The
 * receiver collects what the callbacks are given, for the test to compare.
 */
#include "HttpTestKit.h"

#include <deque>
#include <utility>

#include "Common/gameData.h"
#include "Http/HttpConnectionAsyncBase.h"
#include "engine/String.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/PostQueue.h"
#include "support/TestSupport.h"
#include "zephra/base/net/ZPWebRequest.h"

#ifdef HTTP_TEST_JVM
#include "support/Jvm.h"
#endif

namespace httptest {

int step() {
#ifdef HTTP_TEST_JVM
    return testing_support::Jvm::step();
#else
    return testing_support::PostQueue::step();
#endif
}

bool stepUntil(const std::function<bool()>& pred) {
    // The step of this build is handed in, so the same waiting loop drives either the Java VM or
    // the queue.
    return testing_support::PostQueue::stepUntil(pred, testing_support::kPatience, &step);
}

int pendingPosts() {
#ifdef HTTP_TEST_JVM
    return -1;
#else
    return testing_support::PostQueue::pending();
#endif
}

void Gate::open() {
    std::lock_guard<std::mutex> hold(mutex_);
    open_ = true;
    // Several requests may be held at the same gate, so all waiters are woken, not one.
    changed_.notify_all();
}

void Gate::wait() {
    std::unique_lock<std::mutex> hold(mutex_);
    // The condition is tested before sleeping, so a gate that is already open does not block.
    // After the timeout the handler goes on and answers anyway, which keeps a failed test from
    // hanging.
    changed_.wait_for(hold, testing_support::kPatience, [this] { return open_; });
}

void Gate::reset() {
    std::lock_guard<std::mutex> hold(mutex_);
    open_ = false;
}

void Receiver::onText(kite::Ref* o) { texts.push_back(static_cast<kite::String*>(o)->str()); }

void Receiver::onData(kite::Ref* o) {
    auto* d = static_cast<r4CCData*>(o);
    data.push_back(Data{d->tag, std::string(reinterpret_cast<const char*>(d->data), d->length)});
    d->release();
}

void Receiver::onOther(kite::Ref*) { ++others; }

void ClientTest::SetUpTestSuite() {
    zephraBase::Net::ZPWebRequest_Android::initializeTB();
#ifdef HTTP_TEST_JVM
    // This runs once for each test suite built on the fixture, but the VM may be started just once
    // in a process. Hence the static flag, and a directory that is never deleted.
    static testing_support::TempDir* device = new testing_support::TempDir();  // lives as long as the VM
    static bool started = false;
    if (!started) {
        testing_support::Jvm::startDevice(device->file("files").c_str(), device->path().c_str());
        started = true;
    }
#else
    testing_support::PostQueue::install();
#endif
}

void ClientTest::SetUp() {
    devserver::Routes::echo(server, "/echo(/.*)?");
    devserver::Routes::sized(server, "/bytes/([0-9]+)");
    devserver::Routes::fixed(server, "/errors", 200, "{}");
    for (const char* m : {"GET", "POST", "PUT", "DELETE"}) {
        server.route(m, "/status/([0-9]+)", [](const devserver::Request& rq) {
            // matches[0] is the first group of the pattern, not the whole path: "/status/404"
            // gives "404".
            int status = std::stoi(rq.matches[0]);
            return devserver::Reply::json(status, "{\"status\":" + rq.matches[0] + "}");
        });
        server.route(m, "/gate(/.*)?", [this](const devserver::Request& rq) {
            gate.wait();
            return devserver::Reply::json(200, "{\"gate\":" + devserver::Routes::quote(rq.path) + "}");
        });
    }
    ASSERT_TRUE(server.start());
    gameData::Set_HostUrl(server.baseUrl());
    gameData::getInstance()->setSessionId("sess-123");
    // The client is reset before the step below, so leftover results meet slots that no longer
    // belong to them.
    HttpConnectionTestPeer::resetHttp();
    HttpConnection::setZP159Key(nullptr);
    step();  // results left by an earlier test find no attempt of theirs
    testing_support::resetEngine();
    scene = kite::Scene::create();
    kite::Director::getInstance()->runWithScene(scene);
    testing_support::frames(1);
    receiver = new Receiver();
}

void ClientTest::TearDown() {
    // Handlers held at the gate must be let go before the server is stopped, or stopping could
    // wait for them until their timeout.
    gate.open();
    HttpConnectionTestPeer::resetHttp();
    server.stop();
    gameData::getInstance()->setSessionId(nullptr);
    receiver->release();
    testing_support::resetEngine();
}

bool ClientTest::send(const std::string& path, HttpResultKind kind, const char* body, WebRequest::tagMETHOD method,
                      bool indicator) {
    kite::SEL_CallFuncO cb = kind == HttpResultKind_Data ? callfuncO_selector(Receiver::onData)
                                                         : callfuncO_selector(Receiver::onText);
    // The base URL already ends in a slash, so the path's own is dropped: "/echo/x" is passed as
    // "echo/x".
    return HttpConnection::connect(scene, method, server.baseUrl().c_str(), path.substr(1).c_str(), body, receiver, cb,
                                   kind, indicator, false, false, -1);
}

bool ClientTest::waitFree(int i) {
    return stepUntil([i] { return !HttpConnectionTestPeer::slot(i).busy; });
}

bool ClientTest::waitAllFree() {
    return stepUntil([] {
        for (int i = 0; i < HttpConnection::kSlotCount; ++i)
            if (HttpConnectionTestPeer::slot(i).busy) return false;
        return true;
    });
}

bool ClientTest::waitDialog() {
    return stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; });
}

int ClientTest::indicatorsOn(kite::Node* n) const {
    int count = 0;
    for (kite::Node* c : n->getChildren())
        if (c->getTag() == HttpConnection::kIndicatorTag) ++count;
    return count;
}

}  // namespace httptest
