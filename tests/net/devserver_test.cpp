// The local stand-in server itself, spoken to over raw sockets: what goes on
// the wire (Content-Length on every reply, the interim block, a cut body),
// routes with groups, the request log, and a stop that does not wait for a
// stalled client.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "devserver/Server.h"
#include "support/TestSupport.h"

namespace {

// Sends raw bytes and reads until the server closes or 5 s pass.
std::string exchange(int port, const std::string& bytes, bool waitClose = true) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "connect failed";
    }
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string out;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The 5 s limit holds for each wait, not for the whole exchange: it starts again after
        // every chunk. A timeout ends the loop like a close does, and the caller gets whatever had
        // arrived.
        if (::poll(&p, 1, 5000) <= 0) break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (!waitClose) break;
    }
    ::close(fd);
    return out;
}

// Connection: close asks the server to hang up after its reply. The read loop in exchange() ends
// on that; on a connection left open it would sit out the full poll timeout.
std::string get(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// googletest builds a new fixture for each test, so every test has its own server, and faults or
// logged requests cannot leak from one to the next. The exact log counts below depend on this.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // matches holds only the captured groups, not the whole match, so the stage number is
        // matches[0]: a request for stage 31 is answered with {"stage":31}.
        server.route("GET", "/stages/([0-9]+)/suspend\\.json",
                     [](const devserver::Request& rq) { return devserver::Reply::json(200, "{\"stage\":" + rq.matches[0] + "}"); });
        server.route("GET", "/empty", [](const devserver::Request&) { return devserver::Reply::json(204, ""); });
        server.route("POST", "/echo", [](const devserver::Request& rq) { return devserver::Reply::text(200, rq.body); });
        // A fatal failure in SetUp makes googletest skip the test body, so no test talks to a
        // server that did not start.
        ASSERT_TRUE(server.start());
        ASSERT_GT(server.port(), 0);
    }
    devserver::Server server;
};

}  // namespace

TEST_F(DevServerTest, EveryReplyCarriesItsContentLength) {
    struct Row {
        std::string request;
        std::string status;
        std::string length;
    };
    // The first length is that of {"stage":31}: 12 bytes. A row with an empty length skips the
    // length check below.
    const std::vector<Row> rows = {
        {get("/stages/31/suspend.json"), "HTTP/1.1 200", "Content-Length: 12\r\n"},
        {get("/empty"), "HTTP/1.1 204", ""},  // 204 has no body by definition
        {get("/nowhere"), "HTTP/1.1 404", "Content-Length: 20\r\n"},
        {"POST /echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 200",
         "Content-Length: 0\r\n"},
    };
    for (const Row& row : rows) {
        std::string reply = exchange(server.port(), row.request);
        SCOPED_TRACE(reply);
        // rfind with position 0 can match only at the start, so this tests that the reply begins
        // with the status.
        EXPECT_EQ(reply.rfind(row.status, 0), 0u);
        if (!row.length.empty()) {
            EXPECT_NE(reply.find(row.length), std::string::npos);
        }
    }
    EXPECT_NE(exchange(server.port(), get("/stages/31/suspend.json")).find("{\"stage\":31}"), std::string::npos);
}

TEST_F(DevServerTest, FaultsShapeWhatGoesOnTheWire) {
    devserver::Fault interim;
    interim.interim100 = true;
    // A fault is set for one path. Each case here uses its own stage number, so the first fault
    // does not touch the second request.
    server.fault("/stages/1/suspend.json", interim);
    std::string reply = exchange(server.port(), get("/stages/1/suspend.json"));
    EXPECT_EQ(reply.rfind("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200", 0), 0u) << reply;

    devserver::Fault cut;
    cut.cutAfter = 4;
    server.fault("/stages/2/suspend.json", cut);
    reply = exchange(server.port(), get("/stages/2/suspend.json"));
    size_t bodyAt = reply.find("\r\n\r\n");
    ASSERT_NE(bodyAt, std::string::npos);
    // The header announces the full {"stage":2}, 11 bytes, although only the first 4 are sent.
    // That mismatch is how a client can tell the body was cut.
    EXPECT_NE(reply.find("Content-Length: 11\r\n"), std::string::npos) << reply;
    EXPECT_EQ(reply.substr(bodyAt + 4), "{\"st");  // then the connection closed

    auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].fault, "interim");
    EXPECT_EQ(log[1].fault, "cut");
    EXPECT_EQ(log[1].matches, std::vector<std::string>{"2"});
}

TEST_F(DevServerTest, TheLogKeepsRequestsAsTheyArrived) {
    // The header names are deliberately out of alphabetical order, so the headerNames() check
    // below would notice a log that sorted them. Content-Length 7 is the size of {"a":1}.
    std::string raw =
        "POST /echo?x=1 HTTP/1.1\r\nHost: h\r\nZ-Last: 1\r\nA-First: 2\r\nContent-Type: application/json\r\n"
        "Connection: close\r\nContent-Length: 7\r\n\r\n{\"a\":1}";
    std::string reply = exchange(server.port(), raw);
    EXPECT_NE(reply.find("{\"a\":1}"), std::string::npos);
    ASSERT_TRUE(server.waitForRequests(1, testing_support::kPatience));
    devserver::Request rq = server.requests().back();
    EXPECT_EQ(rq.method, "POST");
    EXPECT_EQ(rq.path, "/echo");
    EXPECT_EQ(rq.query, "x=1");
    EXPECT_EQ(rq.target, "/echo?x=1");
    EXPECT_EQ(rq.body, "{\"a\":1}");
    EXPECT_EQ(rq.headerNames(),
              (std::vector<std::string>{"Host", "Z-Last", "A-First", "Content-Type", "Connection", "Content-Length"}));
    // The name was sent as Content-Type; the lower-case lookup shows that header() ignores case.
    EXPECT_EQ(rq.header("content-type"), "application/json");
    EXPECT_EQ(rq.replyStatus, 200);
    EXPECT_EQ(rq.head.rfind("POST /echo?x=1 HTTP/1.1\r\n", 0), 0u);
    server.clearRequests();
    EXPECT_EQ(server.requestCount(), 0u);

    // A route can be replaced and removed while the server runs.
    server.route("POST", "/echo", [](const devserver::Request&) { return devserver::Reply::text(201, "new"); });
    // The same bytes are sent each time, so a different status can only come from the changed
    // route.
    EXPECT_EQ(exchange(server.port(), raw).rfind("HTTP/1.1 201", 0), 0u);
    server.removeRoute("POST", "/echo");
    EXPECT_EQ(exchange(server.port(), raw).rfind("HTTP/1.1 404", 0), 0u);
}

TEST_F(DevServerTest, StopEndsAStalledConnectionAndFreesThePort) {
    devserver::Fault stall;
    stall.stall = true;
    server.fault("/stages/3/suspend.json", stall);
    int port = server.port();
    std::string reply;
    // exchange() blocks while the server stalls, so the client needs its own thread for the test
    // to call stop() meanwhile.
    std::thread client([&] { reply = exchange(port, "GET /stages/3/suspend.json HTTP/1.1\r\nHost: h\r\n\r\n"); });
    // Once the request is logged, the connection is known to be open and its request read, so
    // stop() meets a stalled client and not one still connecting.
    ASSERT_TRUE(server.waitForRequests(1, testing_support::kPatience));
    server.stop();  // must not wait for the client to give up
    // The join must come before reply is read, because the client thread writes it.
    client.join();
    EXPECT_EQ(reply, "");
    EXPECT_FALSE(server.running());
    // The port can be taken again at once.
    devserver::Server again;
    // Uses the port number saved before the stop, where SetUp let start() choose one.
    EXPECT_TRUE(again.start(port));
    again.stop();
}
