// The game-server client against the local server: headers, what reaches
// the callback, the length limit, the busy indicator, cancellation, the
// full ring, the blocking form and the diagnostic post.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Http/HttpConnectionAutoDisposeAsync.h"
#include "HttpTestKit.h"
#include "support/HttpConnectionTestPeer.h"
#include "support/TestSupport.h"

using namespace httptest;

namespace {

// Takes the headers out of an echo reply, which is a JSON object describing the request as it
// arrived at the server.
picojson::object headersOf(const std::string& echoText) {
    return JSON::getObject(JSON::JSONParse(echoText.c_str()), "headers");
}

// A port nothing listens on.
std::string deadUrl(const std::string& path) {
    // The server is started just to be given a port and is stopped again before the URL is used,
    // so a connection to it is refused. The path goes without a leading slash, since the base URL
    // ends in one.
    devserver::Server s;
    s.start();
    std::string url = s.baseUrl() + path;
    s.stop();
    return url;
}

}  // namespace

// ---- headers ------------------------------------------------------------------------

TEST_F(ClientTest, EveryFormSendsTheClientHeadersAndTheBody) {
    struct Case {
        const char* name;
        WebRequest::tagMETHOD method;
        const char* body;
        const char* wire;
    };
    const Case cases[] = {
        {"GET", WebRequest::kGET, nullptr, "GET"},
        {"POST", WebRequest::kPOST, "{\"uuid\":\"k\"}", "POST"},
        {"PUT", WebRequest::kPUT, "{\"a\":1}", "PUT"},
        {"DELETE", WebRequest::kDELETE, nullptr, "DELETE"},
    };
    // Each request is finished before the next is sent, so texts[i] belongs to cases[i] in the
    // checks further down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(send("/echo/async", HttpResultKind_Text, c.body, c.method));
        ASSERT_TRUE(waitAllFree());
    }
    int length = 0, status = 0;
    char* blocking = HttpConnection::connect_s(WebRequest::kPOST, url("/echo/blocking").c_str(), "{\"b\":2}", &length,
                                               &status, false, false);
    ASSERT_NE(blocking, nullptr);
    std::string blockingText(blocking);
    // The blocking form hands its buffer to the caller, who releases it with free. The text is
    // copied first because it is checked later, together with the others.
    std::free(blocking);
    ASSERT_TRUE(HttpConnectionAutoDisposeAsync::start(WebRequest::kPOST, url("/echo/dispose").c_str(), "{\"c\":3}"));
    // This form has no callback to wait for. The count of live objects falling to zero is the sign
    // that it has finished, and what it sent is then read from the server's log.
    ASSERT_TRUE(stepUntil([] { return HttpConnectionAutoDisposeAsync::liveCount() == 0; }));

    ASSERT_EQ(receiver->texts.size(), 4u);
    std::vector<std::string> texts = receiver->texts;
    texts.push_back(blockingText);
    // "mivet/1.0.4 (Android; <os>; <model>; DB<version>)"
    auto agentShaped = [](const std::string& a) {
        // The last "; DB" marks the version. Another "; " must come between the fixed head and it,
        // which proves that the system and the model are two separate parts.
        const std::string head = "mivet/1.0.4 (Android; ";
        size_t db = a.rfind("; DB");
        return a.compare(0, head.size(), head) == 0 && db != std::string::npos && a.back() == ')' &&
               a.find("; ", head.size()) < db;
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        picojson::object h = headersOf(texts[i]);
        EXPECT_EQ(JSON::getString(h, "Content-Type"), "application/json");
        EXPECT_EQ(JSON::getString(h, "Accept"), "application/json");
        EXPECT_EQ(JSON::getString(h, "User-Agent"), UtilFunc::Get_UserAgent());
        EXPECT_TRUE(agentShaped(JSON::getString(h, "User-Agent"))) << JSON::getString(h, "User-Agent");
        EXPECT_EQ(JSON::getString(h, "X-Session"), "sess-123");
    }
    // Only the first four texts have a case to compare with. The fifth is the blocking reply,
    // whose body is checked on its own below.
    for (size_t i = 0; i < 4; ++i) {
        picojson::object o = JSON::JSONParse(texts[i].c_str());
        EXPECT_EQ(JSON::getString(o, "method"), cases[i].wire);
        EXPECT_EQ(JSON::getString(o, "body"), cases[i].body ? cases[i].body : "");
    }
    EXPECT_EQ(JSON::getString(JSON::JSONParse(blockingText.c_str()), "body"), "{\"b\":2}");
    std::vector<devserver::Request> log = server.requests();
    ASSERT_FALSE(log.empty());
    // The self-disposing request was sent last, after all others had ended, so it is the last
    // entry in the log.
    EXPECT_EQ(log.back().path, "/echo/dispose");
    EXPECT_EQ(log.back().body, "{\"c\":3}");
    EXPECT_EQ(log.back().header("X-Session"), "sess-123");
    EXPECT_EQ(log.back().header("Content-Type"), "application/json");
}

TEST_F(ClientTest, TheSessionGoesOnlyToTheGameServer) {
    devserver::Server resources;
    devserver::Routes::echo(resources, "/echo(/.*)?");
    ASSERT_TRUE(resources.start());
    // The second server is registered as the resource host, so it is an address the client knows
    // and still must not get the session.
    gameData::Set_HostResUrl(resources.baseUrl());

    // Another port is another origin, even on the same host.
    ASSERT_TRUE(HttpConnection::connect(scene, WebRequest::kGET, (resources.baseUrl() + "echo/res").c_str(), nullptr,
                                        receiver, callfuncO_selector(Receiver::onText), HttpResultKind_Text, false,
                                        false, false, -1));
    ASSERT_TRUE(waitAllFree());
    // The blocking form builds its request by another route than the callback form, so the same
    // rule is checked for both. Together they make the two requests counted next.
    int status = 0;
    char* text = HttpConnection::connect_s(WebRequest::kGET, (resources.baseUrl() + "echo/blocking").c_str(), nullptr,
                                           nullptr, &status, false, false);
    ASSERT_NE(text, nullptr);
    std::free(text);
    ASSERT_EQ(resources.requestCount(), 2u);
    for (const devserver::Request& rq : resources.requests()) {
        EXPECT_FALSE(rq.hasHeader("X-Session")) << rq.path;
        EXPECT_EQ(rq.header("Accept"), "application/json");
    }

    // A session id with a control character is never put in a header; no
    // session id at all sends none either.
    for (const char* id : {"bad\x01id", ""}) {
        // The escape in the first id ends after \x01, because "i" is not a hexadecimal digit. That
        // id is therefore six characters long with the control character in the middle, and the
        // other is empty.
        gameData::getInstance()->setSessionId(id);
        ASSERT_TRUE(send("/echo/game"));
        ASSERT_TRUE(waitAllFree());
        EXPECT_FALSE(server.requests().back().hasHeader("X-Session")) << "id of length " << std::strlen(id);
    }
}

// ---- what reaches the callback -------------------------------------------------------

TEST_F(ClientTest, OnlyStatus200ReachesTheCallback) {
    const int statuses[] = {200, 201, 204, 400, 404, 500};
    for (int s : statuses) {
        SCOPED_TRACE(s);
        int calls = receiver->calls();
        // The slot number is read before sending, because sending moves the ring on to the next
        // slot.
        int slot = HttpConnectionTestPeer::getNextSlot();
        ASSERT_TRUE(send("/status/" + std::to_string(s)));
        // Any other status waits in the error dialog.
        ASSERT_TRUE(s == 200 ? waitFree(slot) : waitDialog());
        // The difference from the count taken before the request is used, as the receiver collects
        // over the whole loop.
        EXPECT_EQ(receiver->calls() - calls, s == 200 ? 1 : 0);
        EXPECT_EQ(HttpConnectionTestPeer::slot(slot).lastStatus, s);
        if (s == 200) {
            EXPECT_FALSE(HttpConnectionTestPeer::slot(slot).request) << "a freed slot keeps no request object";
        }
        // A failed request still holds its slot and the dialog. Both are cleared here, so the next
        // status starts from a fresh client and waitDialog cannot be satisfied by the old dialog.
        HttpConnectionTestPeer::resetHttp();
    }
    ASSERT_EQ(receiver->texts.size(), 1u);
    EXPECT_EQ(receiver->texts[0], "{\"status\":200}");
}

TEST_F(ClientTest, TextRepliesStopAtTheFirstZeroAndDataRepliesCarryTheAddedZero) {
    server.route("GET", "/nul", [](const devserver::Request&) {
        // The length is given explicitly; without it the string would end at the zero and the
        // server would send two bytes instead of five.
        return devserver::Reply::text(200, std::string("ab\0cd", 5));
    });
    ASSERT_TRUE(send("/nul", HttpResultKind_Text));
    ASSERT_TRUE(send("/nul", HttpResultKind_Data));
    ASSERT_TRUE(send("/bytes/0", HttpResultKind_Data));
    ASSERT_TRUE(waitAllFree());
    ASSERT_EQ(receiver->texts.size(), 1u);
    EXPECT_EQ(receiver->texts[0], "ab");
    ASSERT_EQ(receiver->data.size(), 2u);
    EXPECT_EQ(receiver->data[0].tag, 200);
    // Five bytes were sent and the client adds one zero, so six arrive. A text reply is cut at the
    // zero in the middle, while a data reply keeps it.
    EXPECT_EQ(receiver->data[0].bytes, std::string("ab\0cd\0", 6));
    EXPECT_EQ(receiver->data[1].tag, 200);
    // An empty reply is still a success with data: zero bytes plus the added zero make a length of
    // 1.
    EXPECT_EQ(receiver->data[1].bytes, std::string(1, '\0'));
}

TEST_F(ClientTest, RepliesUpTo0x4FFFFFBytesAreAcceptedAndLongerOnesFailWithMinus3) {
    // The limit is 0x4FFFFF, one byte less than 5 * 1024 * 1024 = 5242880. The second request
    // below asks for exactly 5242880 bytes and is the shortest reply that is refused.
    const size_t limit = 5242879;
    ASSERT_TRUE(send("/bytes/" + std::to_string(limit), HttpResultKind_Data));
    ASSERT_TRUE(waitAllFree());
    ASSERT_EQ(receiver->data.size(), 1u);
    ASSERT_EQ(receiver->data[0].bytes.size(), limit + 1);
    // The bytes are compared as a condition, so that a mismatch does not print five megabytes into
    // the test's output.
    EXPECT_TRUE(receiver->data[0].bytes.compare(0, limit, devserver::Routes::sizedBody(limit)) == 0);
    EXPECT_EQ(receiver->data[0].bytes.back(), '\0');

    int slot = HttpConnectionTestPeer::getNextSlot();
    ASSERT_TRUE(send("/bytes/" + std::to_string(limit + 1), HttpResultKind_Data));
    ASSERT_TRUE(waitDialog());
    EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), -3);
    EXPECT_EQ(HttpConnectionTestPeer::slot(slot).lastStatus, -3);
    EXPECT_EQ(receiver->calls(), 1);
    // The refused transfer's own end changes nothing afterwards.
    ASSERT_TRUE(stepUntil([&] { return server.requestCount() == 2; }));
    testing_support::frames(1);
    step();
    EXPECT_EQ(HttpConnectionTestPeer::slot(slot).lastStatus, -3);
}

TEST_F(ClientTest, TransferErrorsFailWithMinus1AndTheirFinishedEventAddsNothing) {
    devserver::Fault cut;
    // The server breaks off after 5 bytes, so this case fails in the middle of a reply, while the
    // refused one never gets a connection. Both have to end with the same status.
    cut.cutAfter = 5;
    server.fault("/echo/cut", cut);
    struct Case {
        std::string url;
        const char* name;
    };
    const Case cases[] = {{deadUrl("echo/refused"), "refused"}, {url("/echo/cut"), "cut short"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int slot = HttpConnectionTestPeer::getNextSlot();
        ASSERT_TRUE(HttpConnection::connect(scene, WebRequest::kGET, c.url.c_str(), nullptr, receiver,
                                            callfuncO_selector(Receiver::onText), HttpResultKind_Text, true, false,
                                            false, -1));
        ASSERT_TRUE(waitDialog());
        EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), -1);
        EXPECT_EQ(HttpConnectionTestPeer::slot(slot).lastStatus, -1);
        // A failure must take the busy indicator away just as a reply does, or it would stay on
        // the scene behind the dialog.
        EXPECT_EQ(indicatorsOn(scene), 0);
        HttpConnectionTestPeer::resetHttp();
    }
    EXPECT_EQ(receiver->calls(), 0);
}

TEST_F(ClientTest, AnInterimContinueDoesNotChangeTheStatus) {
    devserver::Fault interim;
    interim.interim100 = true;
    server.fault("/echo/interim", interim);
    ASSERT_TRUE(send("/echo/interim", HttpResultKind_Text, "{}", WebRequest::kPOST));
    ASSERT_TRUE(waitAllFree());
    // The log entry names the fault that was applied. Without this check the test would also pass
    // if the interim answer had never been sent.
    ASSERT_EQ(server.requests().back().fault, "interim");
    ASSERT_EQ(receiver->texts.size(), 1u);
    EXPECT_EQ(HttpConnectionTestPeer::slot(0).lastStatus, 200);
}

// ---- the screens' form -------------------------------------------------------------

TEST_F(ClientTest, TheScreensFormIsATextRequestWithTheIndicatorAndTheDialogOnFailure) {
    gate.reset();
    ASSERT_TRUE(HttpConnection::request(scene, WebRequest::kPOST, "gate/path", "{\"a\":1}", receiver,
                                        callfuncO_selector(Receiver::onText)));
    // The gate holds the reply, so the slot still describes the running request and can be
    // compared field by field. These are the values the short form fills in for the arguments its
    // callers do not give.
    const RequestSlot& s = HttpConnectionTestPeer::slot(0);
    EXPECT_EQ(s.fullUrl, url("/gate/path"));
    EXPECT_EQ(s.method, WebRequest::kPOST);
    EXPECT_STREQ(s.bodyCopy.get(), "{\"a\":1}");
    EXPECT_EQ(s.resultKind, HttpResultKind_Text);
    EXPECT_FALSE(s.autoRetry);
    EXPECT_TRUE(s.spareFlag);
    EXPECT_EQ(s.retriesLeft, -1);
    EXPECT_EQ(indicatorsOn(scene), 1);
    gate.open();
    ASSERT_TRUE(waitAllFree());
    ASSERT_EQ(receiver->texts.size(), 1u);
    EXPECT_NE(receiver->texts[0].find("/gate/path"), std::string::npos);

    // The full-URL form, and a failure goes to the dialog, not the callback.
    ASSERT_TRUE(HttpConnection::requestUrl(scene, WebRequest::kGET, url("/status/500").c_str(), nullptr, receiver,
                                           callfuncO_selector(Receiver::onText)));
    ASSERT_TRUE(waitDialog());
    // The receiver's count below stays at 1, from the first request: the failure reached the
    // dialog alone.
    EXPECT_EQ(HttpConnectionTestPeer::getDialogStatus(), 500);
    EXPECT_EQ(receiver->calls(), 1);
}

// ---- busy indicator --------------------------------------------------------------------

TEST_F(ClientTest, TheFirstRequestOfASceneShowsTheIndicatorAndAnyReplyRemovesIt) {
    // The first request takes slot 0 and is answered at once; the second takes slot 1 and waits at
    // the gate. The pair shows what one reply does while another request is still running.
    ASSERT_TRUE(send("/echo/first"));
    ASSERT_TRUE(send("/gate/second"));
    ASSERT_EQ(indicatorsOn(scene), 1);
    kite::Node* ind = scene->getChildByTag(HttpConnection::kIndicatorTag);
    EXPECT_EQ(ind->getPosition().x, 160);
    EXPECT_EQ(ind->getPosition().y, 240);
    EXPECT_EQ(ind->getZOrder(), HttpConnection::kIndicatorZOrder);
    EXPECT_EQ(HttpConnection::getOwnerNode(), scene);

    ASSERT_TRUE(waitFree(0));
    EXPECT_EQ(indicatorsOn(scene), 0) << "the first reply removes it while the second still runs";
    EXPECT_TRUE(HttpConnectionTestPeer::slot(1).busy);
    EXPECT_EQ(HttpConnection::getOwnerNode(), nullptr) << "a delivered reply forgets the owner";

    // The next scene: its first request shows one on it.
    HttpConnection::cancel();
    kite::Scene* next = kite::Scene::create();
    next->retain();  // the client keeps it only while it is the owner
    ASSERT_TRUE(HttpConnection::connect(next, WebRequest::kGET, url("/echo/next").c_str(), nullptr, receiver,
                                        callfuncO_selector(Receiver::onText), HttpResultKind_Text, true, false, false,
                                        -1));
    EXPECT_EQ(indicatorsOn(next), 1);
    EXPECT_EQ(indicatorsOn(scene), 0);
    // Opening the gate lets the cancelled request end as well; without that, waiting for all slots
    // would run into its timeout.
    gate.open();
    ASSERT_TRUE(waitAllFree());
    EXPECT_EQ(indicatorsOn(next), 0);
    next->release();

    // Without the wish, none.
    ASSERT_TRUE(send("/echo/quiet", HttpResultKind_Text, nullptr, WebRequest::kGET, false));
    // Checked before any step, while the request is still running; after the reply the indicator
    // would be gone in either case.
    EXPECT_EQ(indicatorsOn(scene), 0);
    ASSERT_TRUE(waitAllFree());
}

TEST_F(ClientTest, TheOwnerIsKeptAliveWhileRecorded) {
    // Nobody but the client holds this scene once the frame's pool drains;
    // the reply still takes the indicator off it.
    kite::Scene* owner = kite::Scene::create();
    ASSERT_TRUE(HttpConnection::connect(owner, WebRequest::kGET, url("/gate/x").c_str(), nullptr, nullptr, nullptr,
                                        HttpResultKind_Text, true, false, false, -1));
    testing_support::frames(2);
    // Two frames drain the pool that held the new scene, so the one reference left is the
    // client's. The scene may be touched only until the reply is delivered, which is why nothing
    // reads it afterwards.
    ASSERT_EQ(owner->referenceCount(), 1u);
    EXPECT_EQ(indicatorsOn(owner), 1);
    gate.open();
    ASSERT_TRUE(waitAllFree());
    EXPECT_EQ(HttpConnection::getOwnerNode(), nullptr);

    kite::Scene* kept = kite::Scene::create();
    kept->retain();
    ASSERT_TRUE(HttpConnection::connect(kept, WebRequest::kGET, url("/echo/y").c_str(), nullptr, nullptr, nullptr,
                                        HttpResultKind_Text, true, false, false, -1));
    // The count is taken while the client holds the scene, and cancelling must lower it by exactly
    // one. The test's own retain keeps the scene valid for the reading after that.
    unsigned held = kept->referenceCount();
    HttpConnection::cancel();
    EXPECT_EQ(kept->referenceCount(), held - 1);
    kept->release();
    ASSERT_TRUE(waitAllFree());
}

// ---- cancellation ------------------------------------------------------------------------

TEST_F(ClientTest, AfterCancelARepliesFreesItsSlotAndCallsNobody) {
    ASSERT_TRUE(send("/gate/a", HttpResultKind_Text));
    ASSERT_TRUE(send("/gate/b", HttpResultKind_Data));
    HttpConnection::cancel();
    EXPECT_EQ(HttpConnection::getOwnerNode(), nullptr);
    // Cancelling detaches the callbacks but does not free the slots. A slot stays busy until its
    // own reply has come in, so it cannot be given to a new request too early.
    EXPECT_TRUE(HttpConnectionTestPeer::slot(0).busy);
    gate.open();
    ASSERT_TRUE(waitAllFree());
    EXPECT_EQ(receiver->calls(), 0);
    // The replies are still processed and their status recorded; only the calls to the receiver
    // are left out.
    EXPECT_EQ(HttpConnectionTestPeer::slot(0).lastStatus, 200);
    EXPECT_EQ(HttpConnectionTestPeer::slot(1).lastStatus, 200);
}

TEST_F(ClientTest, CancelByTargetAndCallbackDetachesOnlyThoseSlots) {
    auto* other = new Receiver();
    // The lambda varies target and callback and keeps everything else the same, so a difference in
    // outcome can come only from the pair that cancel matches.
    auto sendTo = [&](Receiver* r, kite::SEL_CallFuncO cb) {
        return HttpConnection::connect(scene, WebRequest::kGET, url("/gate/c").c_str(), nullptr, r, cb,
                                       HttpResultKind_Text, true, false, false, -1);
    };
    ASSERT_TRUE(sendTo(receiver, callfuncO_selector(Receiver::onText)));   // detached
    ASSERT_TRUE(sendTo(receiver, callfuncO_selector(Receiver::onOther)));  // other callback: kept
    ASSERT_TRUE(sendTo(other, callfuncO_selector(Receiver::onText)));      // other target: kept
    HttpConnection::cancel(receiver, callfuncO_selector(Receiver::onText), false);
    EXPECT_EQ(HttpConnection::getOwnerNode(), scene);
    gate.open();
    ASSERT_TRUE(waitAllFree());
    EXPECT_TRUE(receiver->texts.empty());
    EXPECT_EQ(receiver->others, 1);
    EXPECT_EQ(other->texts.size(), 1u);

    // With the flag the owner goes too.
    ASSERT_TRUE(sendTo(other, callfuncO_selector(Receiver::onText)));
    // The gate is already open and the reply may have arrived, but results run only in a step.
    // None is made between sending and cancelling, so the callback cannot have run yet.
    HttpConnection::cancel(other, callfuncO_selector(Receiver::onText), true);
    EXPECT_EQ(HttpConnection::getOwnerNode(), nullptr);
    ASSERT_TRUE(waitAllFree());
    EXPECT_EQ(other->texts.size(), 1u);
    other->release();
}

// ---- the ring ------------------------------------------------------------------------------

TEST_F(ClientTest, TheEleventhRequestWhileTenAreInFlightIsNotSent) {
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(send("/gate/" + std::to_string(i)));
    // Ten requests fill slots 0 to 9 and the ring wraps to 0, which is still busy. The next
    // request finds that slot taken and is refused.
    EXPECT_EQ(HttpConnectionTestPeer::getNextSlot(), 0);
    EXPECT_FALSE(send("/echo/eleventh"));
    // A refused request must not move the ring on, or the slots would no longer be used in the
    // order of sending.
    EXPECT_EQ(HttpConnectionTestPeer::getNextSlot(), 0);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(HttpConnectionTestPeer::slot(i).busy);
    EXPECT_EQ(indicatorsOn(scene), 1);
    gate.open();
    ASSERT_TRUE(waitAllFree());
    ASSERT_EQ(receiver->texts.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(JSON::getString(JSON::JSONParse(receiver->texts[i].c_str()), "gate"), "/gate/" + std::to_string(i));
    EXPECT_EQ(devserver::Routes::count(server, "/echo/eleventh"), 0u);
    // Ten rather than eleven: the refused request was neither sent nor kept for later, even after
    // slots became free.
    EXPECT_EQ(server.requestCount(), 10u);
    // The ring goes on from slot 0.
    ASSERT_TRUE(send("/echo/again"));
    EXPECT_TRUE(HttpConnectionTestPeer::slot(0).busy);
    ASSERT_TRUE(waitAllFree());
    EXPECT_EQ(receiver->texts.size(), 11u);
}

#ifndef HTTP_TEST_JVM
// Only the queue lets a test hold results that were posted but not yet run.
TEST_F(ClientTest, ResultsOfAnOldAttemptNeverReachANewerRequestInTheSameSlot) {
    ASSERT_TRUE(send("/status/500"));
    ASSERT_TRUE(testing_support::waitFor([] { return pendingPosts() >= 2; }));  // status and bytes, not yet run
    // The reset comes while two results of the failed request are waiting in the queue. The next
    // request then starts in the same slot, and only the generation tells the two attempts apart.
    HttpConnectionTestPeer::resetHttp();
    ASSERT_TRUE(send("/gate/new"));  // slot 0 again
    ASSERT_EQ(HttpConnectionTestPeer::slot(0).generation != 0, true);
    // Runs the two stale results. If they were taken for the new request's, the slot would be
    // freed or show 500; it has to stay busy with status 0.
    step();
    EXPECT_TRUE(HttpConnectionTestPeer::slot(0).busy) << "the old reply did not end the new request";
    EXPECT_EQ(HttpConnectionTestPeer::slot(0).lastStatus, 0);
    gate.open();
    ASSERT_TRUE(waitFree(0));
    ASSERT_EQ(receiver->texts.size(), 1u);
    EXPECT_EQ(receiver->texts[0], "{\"gate\":\"/gate/new\"}");
}
#endif

// ---- blocking form ----------------------------------------------------------------------------

TEST_F(ClientTest, BlockingRequestsReportNoResponseAnEmptyBodyAndANormalBody) {
    server.route("GET", "/empty", [](const devserver::Request&) { return devserver::Reply::json(200, ""); });
    struct Case {
        std::string url;
        const char* body;   // expected; null: no buffer
        int status;
        int length;
    };
    // With no response the status is 404 and the length keeps its starting value. An empty body is
    // replaced by a fixed text while the length stays 0, and the 500 reply hands its body over
    // like any other: {"status":500} is 14 characters.
    const Case cases[] = {
        {deadUrl("echo"), nullptr, 404, -7},
        {url("/empty"), "{ error:error Content Length = 0 }", 200, 0},
        {url("/status/500"), "{\"status\":500}", 500, 14},
        {url("/bytes/3000"), nullptr, 200, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The length starts at -7, a value no reply can have, so an untouched length can be told
        // from an empty body's 0.
        int length = -7, status = 0;
        char* out = HttpConnection::connect_s(WebRequest::kGET, c.url.c_str(), nullptr, &length, &status, true, false);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(length, c.length);
        // Status 404 stands only for the case without a response here, as no server route in this
        // table answers with it. There is no buffer to free then.
        if (c.status == 404) {
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        // For the generated reply the table holds no text, so the same function that the server's
        // route uses supplies the 3000 expected bytes.
        std::string expect = c.body ? c.body : devserver::Routes::sizedBody(3000);
        EXPECT_EQ(std::string(out), expect);
        std::free(out);
    }
    EXPECT_EQ(gameData::getInstance()->sessionId, std::string("sess-123"));
}

TEST_F(ClientTest, TheDiagnosticLogPostsErrorsThroughTheClientWithoutRecursing) {
    HttpConnection::registerLogSender();
    Print_Msg(2, __FILE__, __LINE__, "card %d has no master row", 77);
    // No step is made before counting: the post is blocking and has reached the server by the time
    // Print_Msg returns.
    ASSERT_EQ(devserver::Routes::count(server, "/errors"), 1u);
    devserver::Request post = server.requests().back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    std::string line = JSON::getString(JSON::JSONParse(post.body.c_str()), "error");
    EXPECT_NE(line.find("card 77 has no master row"), std::string::npos) << line;

    // A failing post is made once and reports nothing further.
    devserver::Fault down;
    down.status = 500;
    server.fault("/errors", down);
    Print_Msg(1, __FILE__, __LINE__, "fatal %s", "x");
    // The failed post is itself an error, and reporting it would post again. One post more than
    // before, 1 + 1 = 2, shows that it does not.
    EXPECT_EQ(devserver::Routes::count(server, "/errors"), 2u);
    gameData::Set_HostUrl(deadUrl(""));
    Print_Msg(2, __FILE__, __LINE__, "with the server gone");
    // The count cannot rise with the host gone; what matters is that the call returns instead of
    // reporting its own failure over and over.
    EXPECT_EQ(devserver::Routes::count(server, "/errors"), 2u);
    // The sender is shared by the whole process, so it is taken out again before other tests print
    // messages.
    PrintMsg::setSender(nullptr);
}
