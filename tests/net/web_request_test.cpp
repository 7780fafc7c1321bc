// The web request over libcurl against the local server: methods, headers and
// bodies as sent; the event order on the worker; failures (refused, stalled,
// cut short, interim replies, outside URLs); the blocking form; receivers
// detached while their transfer runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "NetTestKit.h"
#include "zephra/base/io/ZPBinaryStream.h"
#include "zephra/base/threading/Artillery.h"

using namespace nettest;
using zephraBase::Net::WebHeaderCollection;
using zephraBase::Threading::Artillery;
using testing_support::LogCapture;
using testing_support::waitFor;

namespace {

const unsigned kH = Ev::kHeadersReceived, kD = Ev::kBodyData, kF = Ev::kFinished, kE = Ev::kError;

// The codes without repeats of body data (chunking is libcurl's affair).
std::vector<unsigned> shape(const std::vector<unsigned>& codes) {
    std::vector<unsigned> out;
    for (unsigned c : codes)
        if (c != kD || out.empty() || out.back() != kD) out.push_back(c);
    return out;
}

WebRequest::TransferLimits quickLimits() { return WebRequest::TransferLimits{2000, 1, 1, 60000}; }

std::string readAll(zephraBase::IO::BinaryStream* s) {
    std::string out;
    char buf[1024];
    int64_t n;
    while ((n = s->read(buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

// Runs one request through the worker and waits for its end.
std::unique_ptr<Recorder> run(WebRequest* r) {
    std::unique_ptr<Recorder> rec(new Recorder());
    EXPECT_TRUE(rec->bindToWorker(r, Artillery::kBack));
    EXPECT_TRUE(rec->waitFinished());
    return rec;
}

// The last logged request for a path.
devserver::Request lastFor(const std::string& path) {
    auto all = server().requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->path == path) return *it;
    ADD_FAILURE() << "no request for " << path;
    return devserver::Request();
}

// Runs on the worker after everything queued before it: the queue has drained.
class Marker : public zephraBase::Threading::ArtilleryDelegate {
public:
    explicit Marker(std::atomic<bool>& ran) : ran_(ran) {}
    void awakeFromArtillery() override { ran_ = true; }
    int doneFromArtillery() override { return 1; }

private:
    std::atomic<bool>& ran_;
};

void drainWorker() {
    std::atomic<bool> ran{false};
    Artillery::getInstance()->schedule(new Marker(ran), Artillery::kBack);
    ASSERT_TRUE(waitFor([&] { return ran.load(); }));
}

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        zephraBase::Net::ZPWebRequest_Android::initializeTB();
        server().clearFaults();
    }
};

}  // namespace

TEST_F(WebRequestTest, EachMethodSendsItsVerbHeadersAndBody) {
    struct Row {
        WebRequest::tagMETHOD method;
        std::function<void(WebRequest*)> setUp;
        const char* verb;
        std::string body;         // as the server received it
        std::string contentType;  // "" = none sent
        bool closes;              // "Connection: Close"
    };
    const std::vector<Row> rows = {
        {WebRequest::kGET, [](WebRequest* r) { r->setRequestBody("never sent"); }, "GET", "", "", false},
        {WebRequest::kPOST,
         [](WebRequest* r) {
             r->setRequestBody("{\"uuid\":\"d-1\"}");
             r->setRequestHeader("Content-Type", "application/json");
         },
         "POST", "{\"uuid\":\"d-1\"}", "application/json", true},
        {WebRequest::kPOST, [](WebRequest*) {}, "POST", "", "application/x-www-form-urlencoded", true},
        {WebRequest::kPOST,
         [](WebRequest* r) {
             r->setNamedRequestBody("b", "x&y=z");
             r->setNamedRequestBody("a", "1 2");
         },
         "POST", "a=1%202&b=x%26y%3Dz", "application/x-www-form-urlencoded", true},
        {WebRequest::kPUT, [](WebRequest* r) { r->setRequestBody("{\"deck\":[1,2]}"); }, "PUT", "{\"deck\":[1,2]}",
         "application/x-www-form-urlencoded", true},
        {WebRequest::kDELETE, [](WebRequest* r) { r->setRequestBody("never sent"); }, "DELETE", "", "", false},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        WebRequest* r = WebRequest::create(url("/echo").c_str(), row.method);
        r->setRequestHeader("X-Session", "s-42");
        r->setRequestHeader("User-Agent", "mivet/1.0.4 (Android; 13; Pixel; DB7)");
        r->setRequestHeader("Accept", "application/json");
        row.setUp(r);
        auto rec = run(r);
        devserver::Request got = lastFor("/echo");
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(got.method, row.verb);
        EXPECT_EQ(got.body, row.body);
        EXPECT_EQ(got.header("Content-Type"), row.contentType);
        EXPECT_EQ(got.header("Connection"), row.closes ? "Close" : "");
        if (row.method & WebRequest::kMethodWithBody) {
            EXPECT_EQ(got.header("Content-Length"), std::to_string(row.body.size()));
        } else {
            EXPECT_FALSE(got.hasHeader("Content-Length"));
        }
        EXPECT_EQ(got.header("X-Session"), "s-42");
        // Our headers go out in the byte-wise order of their names.
        std::vector<std::string> ours;
        for (auto& n : got.headerNames())
            if (n == "Accept" || n == "Connection" || n == "Content-Type" || n == "User-Agent" || n == "X-Session")
                ours.push_back(n);
        EXPECT_TRUE(std::is_sorted(ours.begin(), ours.end())) << got.head;
        EXPECT_EQ(rec->body(), row.body);
        EXPECT_EQ(rec->headerCodes(), std::vector<int>{200});
    }
}

TEST_F(WebRequestTest, EventsArriveInOrderOnTheWorkerUnderTheRequestMutex) {
    WebRequest* r = WebRequest::create(url("/big").c_str(), WebRequest::kGET);
    r->setBufferSize(8192);
    auto rec = run(r);
    auto events = rec->events();
    EXPECT_EQ(shape(rec->codes()), (std::vector<unsigned>{kH, kD, kF}));
    ASSERT_GT(events.size(), 3u);
    EXPECT_EQ(events.front().responseCode, 200);
    EXPECT_EQ(events.front().contentLength, static_cast<int64_t>(bigBody().size()));
    EXPECT_EQ(rec->body(), bigBody());
    for (auto& e : events) {
        EXPECT_EQ(e.thread, events.front().thread);
        EXPECT_TRUE(e.mutexHeld);
    }
    EXPECT_NE(events.front().thread, std::this_thread::get_id());
}

TEST_F(WebRequestTest, TwoBoundRequestsRunOneAfterTheOther) {
    Recorder rec;
    WebRequest* a = WebRequest::create(url("/big").c_str(), WebRequest::kGET);
    WebRequest* b = WebRequest::create(url("/hello").c_str(), WebRequest::kGET);
    ASSERT_TRUE(rec.bindToWorker(a, Artillery::kBack));
    ASSERT_TRUE(rec.bindToWorker(b, Artillery::kBack));
    ASSERT_TRUE(rec.waitFinished(2));
    auto events = rec.events();
    size_t firstOfB = events.size(), lastOfA = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].request == a) lastOfA = i;
        if (events[i].request == b) firstOfB = std::min(firstOfB, i);
    }
    EXPECT_LT(lastOfA, firstOfB);
    EXPECT_EQ(events[lastOfA].code, kF);
}

TEST_F(WebRequestTest, RefusedConnectionEndsWithErrorThenFinishedAndNoCode) {
    LogCapture log;
    std::string dead = "http://127.0.0.1:" + std::to_string(deadPort()) + "/users/sessions";
    WebRequest* r = WebRequest::create(dead.c_str(), WebRequest::kPOST);
    r->setRequestBody("{}");
    auto rec = run(r);
    EXPECT_EQ(rec->codes(), (std::vector<unsigned>{kE, kF}));
    EXPECT_EQ(rec->events().back().responseCode, -1);
    EXPECT_TRUE(log.contains("F/AsyncWorker: Ev=40000001"));
    EXPECT_TRUE(log.contains("W/HTTP_Tb: transfer failed: 7 "));
}

TEST_F(WebRequestTest, StalledServerEndsThroughTheLowSpeedLimit) {
    EXPECT_EQ(WebRequest::defaultTransferLimits().connectTimeoutMs, 30000);
    EXPECT_EQ(WebRequest::defaultTransferLimits().lowSpeedBytesPerSecond, 1);
    EXPECT_EQ(WebRequest::defaultTransferLimits().lowSpeedSeconds, 30);
    devserver::Fault stall;
    stall.stall = true;
    server().fault("/hello", stall);
    WebRequest* r = WebRequest::create(url("/hello").c_str(), WebRequest::kGET);
    r->setTransferLimits(quickLimits());
    auto rec = run(r);
    EXPECT_EQ(rec->codes(), (std::vector<unsigned>{kE, kF}));
    EXPECT_EQ(lastFor("/hello").fault, "stall");

    // The blocking form ends the same way, with no stream.
    WebRequest* s = WebRequest::create(url("/hello").c_str(), WebRequest::kGET);
    s->setTransferLimits(quickLimits());
    ASSERT_TRUE(s->beginGetResponse());
    EXPECT_EQ(s->getResponse(), nullptr);
    EXPECT_TRUE(s->isDisposable());
    delete s;
}

// Every asynchronous transfer shares the one worker: a reply that trickles
// just fast enough for the low-speed limit must still end, so the request
// queued behind it gets its turn.
TEST_F(WebRequestTest, ATricklingReplyEndsAtTheTotalLimitAndTheNextRequestRuns) {
    EXPECT_EQ(WebRequest::defaultTransferLimits().totalTimeoutMs, 300000);
    devserver::Fault trickle;
    trickle.trickle = std::chrono::milliseconds(200);  // 5 bytes a second, above the 1 byte/s floor
    server().fault("/big", trickle);
    Recorder rec;
    WebRequest* slow = WebRequest::create(url("/big").c_str(), WebRequest::kGET);
    slow->setTransferLimits(WebRequest::TransferLimits{2000, 1, 30, 1500});
    WebRequest* next = WebRequest::create(url("/hello").c_str(), WebRequest::kGET);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(rec.bindToWorker(slow, Artillery::kBack));
    ASSERT_TRUE(rec.bindToWorker(next, Artillery::kBack));
    ASSERT_TRUE(rec.waitFinished(2));
    // Well under the 30 s low-speed window the trickle always satisfies: only
    // the total limit can have ended it, however loaded the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
    std::vector<unsigned> slowCodes, nextCodes;
    std::string nextBody;
    for (const Event& e : rec.events()) {
        (e.request == slow ? slowCodes : nextCodes).push_back(e.code);
        if (e.request == next && e.code == kD) nextBody += e.data;
    }
    EXPECT_EQ(shape(slowCodes), (std::vector<unsigned>{kH, kD, kE, kF}));  // a few bytes, then the limit
    EXPECT_EQ(shape(nextCodes), (std::vector<unsigned>{kH, kD, kF}));
    EXPECT_EQ(nextBody, "hello world");
    EXPECT_EQ(lastFor("/big").fault, "trickle");
}

// abort ends a transfer in flight at once (from any thread), however
// patient its limits, with the events of any failed transfer.
TEST_F(WebRequestTest, AbortEndsATransferInFlight) {
    devserver::Fault stall;
    stall.stall = true;
    server().fault("/hello", stall);
    server().clearRequests();
    Recorder rec;
    WebRequest* r = WebRequest::create(url("/hello").c_str(), WebRequest::kGET);
    r->setTransferLimits(WebRequest::TransferLimits{30000, 1, 600, 600000});
    ASSERT_TRUE(rec.bindToWorker(r, Artillery::kBack));
    ASSERT_TRUE(waitFor([] { return server().requestCount() == 1; }));  // in flight, the job still owns it
    EXPECT_FALSE(r->isDisposable());
    const auto asked = std::chrono::steady_clock::now();
    r->abort();
    ASSERT_TRUE(rec.waitFinished());
    // A tenth of the limits' 600 s: the abort ended it, not a limit, also on
    // a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(60));
    EXPECT_EQ(rec.codes(), (std::vector<unsigned>{kE, kF}));
    server().clearFaults();

    // The blocking form, aborted from another thread while it waits.
    server().fault("/hello", stall);
    WebRequest* s = WebRequest::create(url("/hello").c_str(), WebRequest::kGET);
    s->setTransferLimits(WebRequest::TransferLimits{30000, 1, 600, 600000});
    ASSERT_TRUE(s->beginGetResponse());
    std::thread aborter([s] {
        waitFor([] { return server().requestCount() == 2; });
        s->abort();
    });
    EXPECT_EQ(s->getResponse(), nullptr);
    aborter.join();
    EXPECT_TRUE(s->isDisposable());
    delete s;

    // Aborted before it ran: disposable at once, and it never runs.
    WebRequest* never = WebRequest::create(url("/echo").c_str(), WebRequest::kGET);
    never->abort();
    EXPECT_TRUE(never->isDisposable());
    EXPECT_EQ(never->getResponse(), nullptr);
    delete never;
    EXPECT_EQ(server().requestCount(), 2u);
}

// Requests to one host go out on the connection the last one left open;
// each still carries only its own headers, body and verb.
TEST_F(WebRequestTest, ConnectionsAreReusedAndNothingOfOneRequestReachesTheNext) {
    server().clearRequests();
    struct Step {
        WebRequest::tagMETHOD method;
        const char* path;
        const char* header;  // "X-Extra" value, or null for none
        const char* body;
    };
    const Step steps[] = {
        {WebRequest::kGET, "/echo", "first", nullptr},
        {WebRequest::kGET, "/hello", nullptr, nullptr},
        {WebRequest::kDELETE, "/echo", "third", nullptr},
        {WebRequest::kGET, "/echo", nullptr, nullptr},
        {WebRequest::kPOST, "/echo", "fifth", "{\"a\":1}"},  // asks the server to close the connection
        {WebRequest::kGET, "/echo", nullptr, nullptr},
        {WebRequest::kGET, "/hello", nullptr, nullptr},
    };
    for (const Step& st : steps) {
        WebRequest* r = WebRequest::create(url(st.path).c_str(), st.method);
        if (st.header) r->setRequestHeader("X-Extra", st.header);
        if (st.body) r->setRequestBody(st.body);
        r->enableHttpDeflate(st.header != nullptr);
        auto rec = run(r);
        EXPECT_EQ(rec->headerCodes(), std::vector<int>{200}) << st.path;
    }
    const auto log = server().requests();
    ASSERT_EQ(log.size(), 7u);
    const char* verbs[] = {"GET", "GET", "DELETE", "GET", "POST", "GET", "GET"};
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].method, verbs[i]);
        EXPECT_EQ(log[i].hasHeader("X-Extra"), steps[i].header != nullptr);
        EXPECT_EQ(log[i].hasHeader("Accept-Encoding"), steps[i].header != nullptr);
        EXPECT_EQ(log[i].body, steps[i].body ? steps[i].body : "");
        EXPECT_EQ(log[i].hasHeader("Content-Type"), steps[i].body != nullptr);
        EXPECT_EQ(log[i].hasHeader("Connection"), steps[i].body != nullptr);
    }
    // One connection for all up to the POST (whose "Connection: Close" the
    // server may or may not honour), and one for all after it.
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(log[i].connection, log[0].connection) << i;
    EXPECT_EQ(log[6].connection, log[5].connection);
}

TEST_F(WebRequestTest, FaultsReachTheReceiverAsTheServerSentThem) {
    struct Row {
        const char* name;
        devserver::Fault fault;
        std::vector<unsigned> shape;
        std::vector<int> headerCodes;
        std::function<void(const std::string&)> checkBody;
    };
    devserver::Fault status, cut, interim, garbage, delay;
    status.status = 503;
    status.body = "{\"maintenance\":1}";
    cut.cutAfter = 5;
    interim.interim100 = true;
    garbage.garbage = true;
    delay.delay = std::chrono::milliseconds(50);
    const std::vector<Row> rows = {
        {"status", status, {kH, kD, kF}, {503}, [](const std::string& b) { EXPECT_EQ(b, "{\"maintenance\":1}"); }},
        // Announced 11 bytes, 5 came: an error, never a finished success.
        {"cut", cut, {kH, kD, kE, kF}, {200}, [](const std::string& b) { EXPECT_EQ(b, "hello"); }},
        // The interim block is a block of its own; the reply after it is whole.
        {"interim", interim, {kH, kH, kD, kF}, {100, 200}, [](const std::string& b) { EXPECT_EQ(b, "hello world"); }},
        {"garbage", garbage, {kH, kD, kF}, {200}, [](const std::string& b) {
             EXPECT_EQ(b.size(), 11u);
             EXPECT_NE(b, "hello world");
         }},
        {"delay", delay, {kH, kD, kF}, {200}, [](const std::string& b) { EXPECT_EQ(b, "hello world"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server().fault("/hello", row.fault);
        WebRequest* r = WebRequest::create(url("/hello").c_str(), WebRequest::kGET);
        r->setTransferLimits(quickLimits());
        auto rec = run(r);
        EXPECT_EQ(shape(rec->codes()), row.shape);
        EXPECT_EQ(rec->headerCodes(), row.headerCodes);
        row.checkBody(rec->body());
        EXPECT_EQ(lastFor("/hello").fault, row.name);
    }
    // A fault with a count applies that many times.
    devserver::Fault once = status;
    once.times = 1;
    server().fault("/hello", once);
    EXPECT_EQ(run(WebRequest::create(url("/hello").c_str(), WebRequest::kGET))->headerCodes(), std::vector<int>{503});
    EXPECT_EQ(run(WebRequest::create(url("/hello").c_str(), WebRequest::kGET))->headerCodes(), std::vector<int>{200});
}

TEST_F(WebRequestTest, BlockingFormGivesTheBodyOrNothing) {
    WebRequest* r = WebRequest::create(url("/echo").c_str(), WebRequest::kPOST);
    r->setRequestBody("{\"a\":1}");
    EXPECT_FALSE(r->isDisposable());
    ASSERT_TRUE(r->beginGetResponse());
    zephraBase::IO::BinaryStream* s = r->getResponse();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(readAll(s), "{\"a\":1}");
    EXPECT_EQ(r->getResponseCode(), 200);
    EXPECT_EQ(r->getContentLength(), 7);
    EXPECT_EQ(r->getResponseHeaders()->getString("Content-Type", ""), "text/plain");
    EXPECT_TRUE(r->isDisposable());
    EXPECT_EQ(r->getResponse(), nullptr);  // a request runs once
    delete s;
    delete r;

    struct Row {
        const char* name;
        std::string url;
        devserver::Fault fault;
    };
    devserver::Fault none, cut;
    cut.cutAfter = 3;
    const std::vector<Row> failing = {
        {"refused", "http://127.0.0.1:" + std::to_string(deadPort()) + "/hello", none},
        {"cut", url("/hello"), cut},
        {"no url", "", none},
        // Only web URLs: a URL from a reply never reads local files.
        {"file", "file:///etc/hostname", none},
    };
    for (const Row& row : failing) {
        SCOPED_TRACE(row.name);
        server().fault("/hello", row.fault);
        WebRequest* f = WebRequest::create(row.url.empty() ? nullptr : row.url.c_str(), WebRequest::kGET);
        f->beginGetResponse();
        EXPECT_EQ(f->getResponse(), nullptr);
        EXPECT_TRUE(f->isDisposable());
        delete f;
    }
}

TEST_F(WebRequestTest, RequestsThatCannotRunReportOnlyAnError) {
    // No URL: no handle, so only the error event (and the request ends disposable).
    Recorder rec;
    ASSERT_TRUE(rec.bindToWorker(WebRequest::create(nullptr, WebRequest::kGET), Artillery::kBack));
    drainWorker();
    EXPECT_EQ(rec.codes(), (std::vector<unsigned>{kE}));
    // A file URL is refused by the transfer itself: error, then finished, no data.
    auto file = run(WebRequest::create("file:///etc/hostname", WebRequest::kGET));
    EXPECT_EQ(file->codes(), (std::vector<unsigned>{kE, kF}));
}

TEST_F(WebRequestTest, HeaderValuesWithLineBreaksAreRefused) {
    LogCapture log;
    WebRequest* r = WebRequest::create(url("/echo").c_str(), WebRequest::kGET);
    EXPECT_FALSE(r->setRequestHeader("X-Session", "abc\r\nX-Evil: 1"));
    EXPECT_FALSE(r->setRequestHeader("X-Session", "abc\nX-Evil: 1"));
    EXPECT_FALSE(r->setRequestHeader("X-A\r\nX-Evil", "1"));
    EXPECT_TRUE(r->setRequestHeader("X-Fine", "a: b"));
    r->enableHttpDeflate(true);
    EXPECT_TRUE(log.contains("W/HTTP_Tb: request header X-Session refused"));
    EXPECT_FALSE(log.contains("abc"));  // the refused value is not logged
    run(r);
    devserver::Request got = lastFor("/echo");
    EXPECT_FALSE(got.hasHeader("X-Evil"));
    EXPECT_FALSE(got.hasHeader("X-Session"));
    EXPECT_EQ(got.header("X-Fine"), "a: b");
    EXPECT_EQ(got.header("Accept-Encoding"), "gzip,deflate");
}

namespace {
// Counts what reaches receivers after they were detached; outlives them.
struct Tally {
    std::atomic<int> events{0};
    std::atomic<bool> detached{false};
    std::atomic<int> afterDetach{0};
    std::atomic<bool> sawData{false};
};

class Watched : public zephraBase::Net::AsyncWebRequestDelegate<Watched> {
public:
    explicit Watched(Tally& t) : t_(t) {}
    ~Watched() override { detachFromWorker(); }
    void recieveWebRequestEvent(Ev::tagWebRequestEvent event, WebRequest*, Ev::HttpEventArg*) override {
        ++t_.events;
        if (t_.detached.load()) ++t_.afterDetach;
        if (event == Ev::kBodyData) t_.sawData = true;
    }

private:
    Tally& t_;
};

}  // namespace

TEST_F(WebRequestTest, AReceiverDetachedMidTransferIsNeverCalledAgain) {
    Tally t;
    auto* w = new Watched(t);
    WebRequest* big = WebRequest::create(url("/big").c_str(), WebRequest::kGET);
    big->setBufferSize(2048);  // many small chunks: the transfer is still running below
    WebRequest* queued = WebRequest::create(url("/hello").c_str(), WebRequest::kGET);
    ASSERT_TRUE(w->bindToWorker(big, Artillery::kBack));
    ASSERT_TRUE(w->bindToWorker(queued, Artillery::kBack));  // not started yet when detached
    ASSERT_TRUE(waitFor([&] { return t.sawData.load(); }));
    EXPECT_TRUE(w->isBoundToWorker());
    w->detachFromWorker();
    t.detached = true;
    delete w;  // freed while its transfers go on; a late event would be a use after free
    drainWorker();
    EXPECT_EQ(t.afterDetach.load(), 0);
    EXPECT_GT(t.events.load(), 0);
    EXPECT_EQ(lastFor("/hello").replyStatus, 200);  // the transfers themselves went on
}

namespace {
// Holds the worker until released, so that jobs queue up behind it.
class Gate : public zephraBase::Threading::ArtilleryDelegate {
public:
    Gate(std::atomic<bool>& entered, std::atomic<bool>& open) : entered_(entered), open_(open) {}
    void awakeFromArtillery() override {
        entered_ = true;
        ASSERT_TRUE(waitFor([&] { return open_.load(); }));
    }
    int doneFromArtillery() override { return 1; }

private:
    std::atomic<bool>& entered_;
    std::atomic<bool>& open_;
};
}  // namespace

TEST_F(WebRequestTest, ACancelledJobNeverRunsItsTransferNorCallsItsReceiver) {
    std::atomic<bool> entered{false}, open{false};
    Artillery::getInstance()->schedule(new Gate(entered, open), Artillery::kBack);
    ASSERT_TRUE(waitFor([&] { return entered.load(); }));
    server().clearRequests();
    Recorder rec;
    ASSERT_TRUE(rec.bindToWorker(WebRequest::create(url("/hello").c_str(), WebRequest::kGET), Artillery::kBack));
    EXPECT_TRUE(rec.isBoundToWorker());
    EXPECT_TRUE(Artillery::getInstance()->cancelJob(nullptr));  // the queued job: abort, close, deleted
    EXPECT_FALSE(rec.isBoundToWorker());
    open = true;
    drainWorker();
    EXPECT_TRUE(rec.codes().empty());
    EXPECT_EQ(server().requestCount(), 0u);
}

TEST(WebHeaderCollection, StoresHeaderLinesAndReadsNumbers) {
    struct Row {
        const char* line;
        const char* name;   // null: nothing stored
        const char* value;
    };
    const Row rows[] = {
        {"Content-Length: 12\r\n", "Content-Length", "12"},
        {"X-Spaces:    padded value  \r\n", "X-Spaces", "padded value"},
        {"X-Empty:\r\n", "X-Empty", ""},
        {"Link: <a:b>; rel=x\r\n", "Link", "<a:b>; rel=x"},
        {"HTTP/1.1 200 OK\r\n", nullptr, nullptr},
        {"\r\n", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        WebHeaderCollection h;
        auto* stored = h.storeCombinedHttpHeader(row.line);
        SCOPED_TRACE(row.line);
        if (!row.name) {
            EXPECT_EQ(stored, nullptr);
            EXPECT_EQ(h.count(), 0u);
            continue;
        }
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->first, row.name);
        EXPECT_EQ(stored->second, row.value);
    }
    WebHeaderCollection h;
    h.set("B", "2");
    h.set("A", "x");
    h.set("B", "3");  // replaces
    h.set("N", "-5000000000");
    EXPECT_EQ(h.getInt("B", -1), 3);
    EXPECT_EQ(h.getInt("A", -1), -1);
    EXPECT_EQ(h.getInt("N", -1), -1);  // out of range for an int
    EXPECT_EQ(h.getInt64("N", 0), -5000000000LL);
    EXPECT_EQ(h.getString("missing", "d"), "d");
    std::string combined;
    h.getCombinedString(combined);
    EXPECT_EQ(combined, "A=x&B=3&N=-5000000000");
    EXPECT_FALSE(h.containsKey("b"));  // names are case-sensitive
}

TEST(WebRequestBasics, KeepsAtMost2048CharactersOfTheUriAndTheSettingsItIsGiven) {
    std::string longUrl = "http://127.0.0.1:1/" + std::string(3000, 'a');
    WebRequest* r = WebRequest::create(longUrl.c_str(), WebRequest::kGET);
    EXPECT_EQ(std::string(r->getRequestUri().c_str()), longUrl.substr(0, 2048));
    EXPECT_EQ(r->getTimeout(), 60000);
    EXPECT_EQ(r->setTimeout(5), 60000);
    EXPECT_EQ(r->getResponseCode(), -1);
    EXPECT_EQ(r->getContentLength(), -1);
    EXPECT_FALSE(r->isAllowAutoRedirect());
    int id = 3;
    r->setObjectIdentifier(&id);
    EXPECT_EQ(r->getObjectIdentifier(), &id);
    EXPECT_FALSE(r->isDisposable());
    r->abort();  // not run yet: disposable at once
    EXPECT_TRUE(r->isDisposable());
    delete r;

    // The trusted certificates: the system's store unless a file is named.
    EXPECT_EQ(WebRequest::trustedCertificates(), "");
    WebRequest::setTrustedCertificates("/tmp/throwaway.pem");
    EXPECT_EQ(WebRequest::trustedCertificates(), "/tmp/throwaway.pem");
    WebRequest::setTrustedCertificates(nullptr);
    EXPECT_EQ(WebRequest::trustedCertificates(), "");
}
