// The kept server call (Http/ReplayCall) and the local server's replay rule
// (devserver/ReplayRule): what is kept is what is sent, again and again;
// the server runs a call's handler once however often the call arrives.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Common/JSON.h"
#include "Http/ReplayCall.h"
#include "HttpTestKit.h"
#include "devserver/ReplayRule.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

using namespace httptest;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

class ReplayCallTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        zephraBase::IO::Directory::IMP::initialize(files.path().c_str());
        ReplayCall::forgetAll();
    }
    testing_support::TempDir files;
};

std::string echoedBody(const std::string& reply) { return JSON::getString(JSON::JSONParse(reply.c_str()), "body"); }

}  // namespace

// Sent, refused and sent again by the dialog's Retry, then sent once more
// as after a restart: the same method, URL and bytes every time.
TEST_F(ReplayCallTest, TheKeptCallIsSentAsKeptByRetryAndAfterARestart) {
    const std::string body = "{ \"kind\":0,\"note\":\"\\u00e9\\\"q\" }";
    ASSERT_TRUE(ReplayCall::store("deck_save", WebRequest::kPOST, url("/echo/decks"), body.c_str()));
    ASSERT_TRUE(ReplayCall::send(scene, "deck_save", receiver, callfuncO_selector(Receiver::onText)));
    ASSERT_TRUE(stepUntil([&] { return receiver->texts.size() == 1; }));
    EXPECT_EQ(echoedBody(receiver->texts[0]), body);

    ASSERT_TRUE(ReplayCall::refuse(scene, "deck_save", receiver, callfuncO_selector(Receiver::onText)));
    ASSERT_TRUE(waitDialog());
    EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), 400);
    HttpConnectionTestPeer::clickRetry(nullptr);
    ASSERT_TRUE(stepUntil([&] { return receiver->texts.size() == 2; }));
    EXPECT_EQ(echoedBody(receiver->texts[1]), body);

    ReplayCall::Stored kept;
    ASSERT_TRUE(ReplayCall::load("deck_save", kept));
    EXPECT_EQ(kept.method, WebRequest::kPOST);
    EXPECT_EQ(kept.url, url("/echo/decks"));
    EXPECT_TRUE(kept.hasBody);
    ASSERT_TRUE(ReplayCall::send(scene, "deck_save", receiver, callfuncO_selector(Receiver::onText)));
    ASSERT_TRUE(stepUntil([&] { return receiver->texts.size() == 3; }));
    EXPECT_EQ(echoedBody(receiver->texts[2]), body);
    const std::vector<devserver::Request> log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    for (const devserver::Request& r : log) {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, body);
    }
    ReplayCall::forget("deck_save");
    EXPECT_FALSE(ReplayCall::pending("deck_save"));
    EXPECT_FALSE(ReplayCall::send(scene, "deck_save", receiver, callfuncO_selector(Receiver::onText)));
}

// A call without a body is kept as one; a kept file that is damaged or
// names no known method counts as no call and is removed; names that are
// not plain keep nothing; forgetAll leaves the other files alone.
TEST_F(ReplayCallTest, WhatCountsAsAKeptCall) {
    ASSERT_TRUE(ReplayCall::store("bath_finish", WebRequest::kPOST, url("/echo/bath"), nullptr));
    ReplayCall::Stored kept;
    ASSERT_TRUE(ReplayCall::load("bath_finish", kept));
    EXPECT_FALSE(kept.hasBody);
    ASSERT_TRUE(ReplayCall::send(scene, "bath_finish", receiver, callfuncO_selector(Receiver::onText)));
    ASSERT_TRUE(stepUntil([&] { return receiver->texts.size() == 1; }));
    EXPECT_TRUE(server.requests().back().body.empty());

    const std::string file = ReplayCall::fileOf("bath_finish");
    const std::string good = readFile(file);
    for (const std::string& bad : {std::string(), good.substr(0, good.size() / 2), std::string("[1,2]"),
                                   std::string("{\"body\":\"\",\"has_body\":false,\"method\":7,\"url\":\"x\"}")}) {
        writeFile(file, bad);
        EXPECT_FALSE(ReplayCall::pending("bath_finish")) << bad;
        EXPECT_FALSE(testing_support::exists(file)) << bad;
    }

    for (const char* name : {"", "../x", "a/b"}) {
        EXPECT_FALSE(ReplayCall::store(name, WebRequest::kPOST, url("/echo/x"), "{}")) << name;
        EXPECT_TRUE(ReplayCall::fileOf(name).empty()) << name;
    }
    EXPECT_FALSE(ReplayCall::store("job_start", WebRequest::kPOST, "", "{}"));

    const std::string other = zephraBase::IO::Directory::getDocumentsDirectory() + "/restore.rd";
    writeFile(other, "keep");
    ASSERT_TRUE(ReplayCall::store("job_start", WebRequest::kPOST, url("/echo/job"), "{}"));
    ASSERT_TRUE(ReplayCall::store("job_finish", WebRequest::kPUT, url("/echo/job"), "{}"));
    ReplayCall::forgetAll();
    EXPECT_FALSE(ReplayCall::pending("job_start"));
    EXPECT_FALSE(ReplayCall::pending("job_finish"));
    EXPECT_EQ(readFile(other), "keep");
}

// The server's side: a repeat of an answered call gets the first reply and
// does not run the handler; a refused call is judged anew; a forgotten key
// counts anew; a repeat arriving while the first is answered waits for it.
TEST(ReplayRule, ARepeatGetsTheFirstReplyAndChangesNothing) {
    devserver::ReplayRule rule;
    std::atomic<int> runs{0};
    int status = 200;
    devserver::Handler handler = rule.wrap([](const devserver::Request& rq) { return rq.path; },
                                           [&](const devserver::Request&) {
                                               ++runs;
                                               return devserver::Reply::json(status, "{\"run\":" + std::to_string(runs.load()) + "}");
                                           });
    devserver::Request a;
    a.path = "/battles/1/finish";
    EXPECT_EQ(handler(a).body, "{\"run\":1}");
    EXPECT_EQ(handler(a).body, "{\"run\":1}");
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(rule.repeats(a.path), 1u);
    rule.forget(a.path);
    EXPECT_EQ(handler(a).body, "{\"run\":2}");

    devserver::Request b;
    b.path = "/battles/2/finish";
    status = 400;
    EXPECT_EQ(handler(b).status, 400);
    status = 200;
    EXPECT_EQ(handler(b).body, "{\"run\":4}");  // the refusal was not kept
    EXPECT_EQ(rule.answered(b.path), 1u);

    // Two at once: the handler runs once, both get its reply.
    std::atomic<bool> release{false};
    devserver::Handler slow = rule.wrap([](const devserver::Request& rq) { return rq.path; },
                                        [&](const devserver::Request&) {
                                            ++runs;
                                            while (!release.load()) std::this_thread::yield();
                                            return devserver::Reply::json(200, "{\"slow\":true}");
                                        });
    devserver::Request c;
    c.path = "/battles/3/finish";
    std::string first, second;
    const int before = runs.load();
    std::thread t1([&] { first = slow(c).body; });
    while (runs.load() == before) std::this_thread::yield();
    std::thread t2([&] { second = slow(c).body; });
    release = true;
    t1.join();
    t2.join();
    EXPECT_EQ(runs.load(), before + 1);
    EXPECT_EQ(first, "{\"slow\":true}");
    EXPECT_EQ(second, first);
}
