// Shared by the game-server client tests: the game thread's side of a test
// (posted results, then one engine frame), a local game server with the
// routes the tests use, gates that hold a request in flight until opened,
// and a receiver whose callbacks record what they were given.
//
// Two libraries: mivet_test_http_jvm, where the results travel through the
// real shell's posting class in a Java VM (HTTP_TEST_JVM), and
// mivet_test_http, where they go through the test support's queue drained
// on the test thread (so the client also runs under the sanitizers).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Http/HttpConnection.h"
#include "Http/r4CCData.h"
#include "devserver/Routes.h"
#include "devserver/Server.h"
#include "engine/kite.h"

namespace httptest {

using zephraBase::Net::WebRequest;

// Runs the posted results and one frame; the number of results run.
int step();
// Steps until pred holds (at most 20 s).
bool stepUntil(const std::function<bool()>& pred);
// Results posted and not yet run (queue mode only; -1 with the Java VM).
int pendingPosts();

// Holds every request to its path until opened (or 20 s pass).
class Gate {
public:
    void open();
    void wait();
    void reset();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Records the objects its callbacks get.
class Receiver : public kite::Ref {
public:
    struct Data {
        int tag;
        std::string bytes;  // all length bytes
    };
    void onText(kite::Ref* o);
    void onData(kite::Ref* o);   // copies, then releases (it owns the object)
    void onOther(kite::Ref* o);  // a second callback, for cancel by callback
    std::vector<std::string> texts;
    std::vector<Data> data;
    int others = 0;
    int calls() const { return static_cast<int>(texts.size() + data.size()) + others; }
};

// A local game server, the engine with a running scene, a clean client.
// Routes: "/echo/..." (what arrived), "/status/N" (status N, body
// {"status":N}), "/bytes/N" (N bytes), "/gate/..." (echo once gate() opens),
// "/errors" (200 {}).
class ClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    std::string url(const std::string& path) const { return server.baseUrl() + path.substr(1); }
    // An asynchronous request from the scene with the receiver's text or
    // data callback.
    bool send(const std::string& path, HttpResultKind kind = HttpResultKind_Text, const char* body = nullptr,
              WebRequest::tagMETHOD method = WebRequest::kGET, bool indicator = true);
    // Steps until slot i is free.
    bool waitFree(int i);
    bool waitAllFree();
    // Steps until the error dialog is shown.
    bool waitDialog();
    int indicatorsOn(kite::Node* n) const;

    devserver::Server server;
    Gate gate;
    kite::Scene* scene = nullptr;
    Receiver* receiver = nullptr;
};

}  // namespace httptest
