// The client without a server: the origin rule for the session header,
// the worker-side event rules, the reply object and the envelope encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Http/HttpConnection.h"
#include "Http/HttpConnectionAsyncBase.h"
#include "Http/HttpRequestHeaders.h"
#include "Http/r4CCData.h"

// Feeds fixed inputs to the HTTP client's helpers and compares exact results, all inside the
// calling thread. The origin, header value, reply object and envelope tests call their functions
// directly. The worker-side tests describe a transfer as a list of Steps, which run() plays into a
// Collector; that class overrides the receive hooks and records each call as a short string, so
// order and count are checked along with the body. The envelope key is static state of
// HttpConnection, so a call uses whichever key was set last.
TEST(HttpOrigin, SchemeHostAndPortDecide) {
    struct Case {
        const char* url;
        const char* origin;
    };
    // An origin comes back as lowercase scheme and host plus an explicit port: 80 or 443 is filled
    // in, and 0443 is read as the number 443. Text before an @ is user information, so the host of
    // the fifth row is elsewhere.example. An empty string means the URL has no usable origin.
    const Case cases[] = {
        {"http://127.0.0.1:8080/users/sessions", "http://127.0.0.1:8080"},
        {"HTTP://Game.Example/x", "http://game.example:80"},
        {"https://game.example", "https://game.example:443"},
        {"https://game.example:0443/", "https://game.example:443"},
        {"http://game.example@elsewhere.example/", "http://elsewhere.example:80"},
        {"http://user:pw@game.example:81/", "http://game.example:81"},
        {"http://[::1]:9000/a", "http://[::1]:9000"},
        {"http://game.example\\@elsewhere/", ""},
        {"http://game.example:8x/", ""},
        {"http:///path", ""},
        {"file:///etc/passwd", ""},
        {"game.example/users", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HttpRequestHeaders::originOf(c.url), c.origin) << c.url;
    EXPECT_EQ(HttpRequestHeaders::originOf(nullptr), "");
}

TEST(HttpOrigin, OnlyPrintableSessionIdsAreFitForAHeader) {
    EXPECT_TRUE(HttpRequestHeaders::isSafeHeaderValue("abc-123_XYZ"));
    // A CR or LF would end the header line early, so control characters are refused wherever they
    // stand, and so is an empty value.
    for (const char* bad : {"", "a\rb", "a\nb", "a\tb", "a\x7f", "\x1b[0m"})
        EXPECT_FALSE(HttpRequestHeaders::isSafeHeaderValue(bad)) << static_cast<int>(bad[0]);
    EXPECT_FALSE(HttpRequestHeaders::isSafeHeaderValue(nullptr));
}

TEST(R4CCData, CopiesTheBytesAndKeepsTheTag) {
    unsigned char bytes[] = {1, 0, 2, 0};
    auto* d = new r4CCData(bytes, sizeof bytes, 200);
    // Changing the source after construction proves the object holds its own copy: data[0] must
    // still be 1.
    bytes[0] = 9;
    EXPECT_EQ(d->tag, 200);
    ASSERT_EQ(d->length, 4u);
    EXPECT_EQ(d->data[0], 1);
    EXPECT_EQ(d->data[2], 2);
    d->release();

    // With null bytes the given length 5 and tag 200 are both dropped, leaving an object that
    // reads as empty.
    auto* none = new r4CCData(nullptr, 5, 200);
    EXPECT_EQ(none->data, nullptr);
    EXPECT_EQ(none->length, 0u);
    EXPECT_EQ(none->tag, 0);
    none->release();
}

TEST(HttpEnvelope, EncodesAndDecodesWithAndWithoutAKey) {
    // The three bytes above 0x7f form one UTF-8 character and must survive the round trip
    // unchanged.
    const std::string body = "{\"uuid\":\"0123456789abcdef\",\"n\":\"\xe5\xa6\x96\"}";
    // The cast gives both list elements the type const char*; a bare nullptr would leave the list
    // without a common type to deduce.
    for (const char* key : {static_cast<const char*>(nullptr), "k3y-159"}) {
        SCOPED_TRACE(key ? key : "none");
        HttpConnection::setZP159Key(key);
        EXPECT_STREQ(HttpConnection::getZP159Key(), key ? key : "none");
        std::string wrapped = HttpConnection::jsonEncode(body.c_str());
        picojson::object o = JSON::JSONParse(wrapped.c_str());
        EXPECT_EQ(JSON::getString(o, "encoded"), "true");
        // getJsonData only lifts out the data field, still encoded; jsonDecode below also undoes
        // the encoding.
        std::string data = HttpConnection::getJsonData(wrapped.c_str());
        EXPECT_EQ(data, JSON::getString(o, "data"));
        EXPECT_EQ(data.find_first_of("+/="), std::string::npos) << data;
        EXPECT_EQ(HttpConnection::jsonDecode(wrapped.c_str()), body);
    }
    // The key matters: a text mixed with one key does not read back with another.
    HttpConnection::setZP159Key("one");
    std::string enc = HttpConnection::stringEncodeZP159("secretless text");
    HttpConnection::setZP159Key("two");
    EXPECT_NE(HttpConnection::stringDecodeZP159(enc), "secretless text");
    HttpConnection::setZP159Key(nullptr);
    // Without a key the text is plain Base64 with replaced symbols: "hi" gives "aGk=", and the
    // padding = becomes _.
    EXPECT_EQ(HttpConnection::stringEncodeZP159("hi"), "aGk_");

    // Plain replies pass unchanged; they have no envelope data.
    EXPECT_EQ(HttpConnection::jsonDecode("{\"user\":{}}"), "{\"user\":{}}");
    // The flag decides, not the look of the data: "aGk_" could be decoded, yet the reply stays as
    // it is.
    EXPECT_EQ(HttpConnection::jsonDecode("{\"data\":\"aGk_\",\"encoded\":\"false\"}"),
              "{\"data\":\"aGk_\",\"encoded\":\"false\"}");
    EXPECT_EQ(HttpConnection::getJsonData("{\"user\":{}}"), "");
    EXPECT_EQ(HttpConnection::jsonDecode(nullptr), "");
}

namespace {

namespace Ev = zephraBase::Net::WebRequestEvent;
using zephraBase::Net::WebRequest;

// What the worker side hands on, in order.
class Collector : public HttpConnectionAsyncBase {
public:
    // Detaching here happens while seen and body still exist; a base destructor would run after
    // they are gone.
    ~Collector() override { detachFromWorker(); }
    void rcvStatusCode(int slot, int status) override { seen.push_back("status " + std::to_string(status)); }
    // The buffer is freed when this returns, so its bytes are copied, by length so that zero bytes
    // are kept.
    void rcvBodyData(int slot, std::unique_ptr<unsigned char[]> bytes, unsigned length) override {
        seen.push_back("body " + std::to_string(length));
        body.assign(reinterpret_cast<const char*>(bytes.get()), length);
    }
    void rcvError(int slot, int code) override { seen.push_back("error " + std::to_string(code)); }
    std::vector<std::string> seen;
    std::string body;
};

// One step of a scripted transfer: headers (code, length), data, finished or an error event.
struct Step {
    // Kept as a plain unsigned so that raw codes such as 0x40000002 fit beside the named events.
    unsigned event;
    int code;
    // Used by header steps only; -1 stands for a reply that announces no length.
    int64_t length;
    const char* data;
};

std::vector<std::string> run(const std::vector<Step>& steps, std::string* body = nullptr) {
    Collector c;
    WebRequest r;
    r.setObjectIdentifier(reinterpret_cast<void*>(intptr_t(4)));
    for (const Step& s : steps) {
        // A fresh argument for each step keeps the data and count of an earlier step from leaking
        // into the next.
        Ev::HttpEventArg arg{0, static_cast<Ev::tagWebRequestEvent>(s.event), 0, nullptr};
        if (s.event == Ev::kHeadersReceived) {
            r.setResponseCode(s.code);
            r.setContentLength(s.length);
        }
        if (s.data) {
            arg.data = s.data;
            arg.count = static_cast<unsigned>(std::strlen(s.data));
        }
        c.recieveWebRequestEvent(static_cast<Ev::tagWebRequestEvent>(s.event), &r, &arg);
    }
    if (body) *body = c.body;
    return c.seen;
}

const unsigned H = Ev::kHeadersReceived, D = Ev::kBodyData, F = Ev::kFinished;

}  // namespace

TEST(HttpWorkerSide, TurnsTransferEventsIntoStatusBytesAndErrors) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> seen;
        std::string body;
    };
    // A delivered body is one byte longer than the announced length, with a zero at the end:
    // length 3 with "ab" and "cdef" keeps "abc" and reports 4 bytes. After an error nothing more
    // is reported, not even for the finished event, so each script shows at most one error.
    const Case cases[] = {
        {"interim block skipped, bytes past the announced length dropped",
         {{H, 100, -1, nullptr}, {H, 200, 3, nullptr}, {D, 0, 0, "ab"}, {D, 0, 0, "cdef"}, {F, 0, 0, nullptr}},
         {"status 200", "body 4"},
         std::string("abc\0", 4)},
        {"short reply: zero-filled to the announced length",
         {{H, 500, 4, nullptr}, {D, 0, 0, "x"}, {F, 0, 0, nullptr}},
         {"status 500", "body 5"},
         std::string("x\0\0\0\0", 5)},
        {"no length", {{H, 200, -1, nullptr}, {D, 0, 0, "abc"}, {F, 0, 0, nullptr}}, {"status 200", "error -3"}, ""},
        {"over the limit",
         {{H, 200, 0x500000, nullptr}, {D, 0, 0, "abc"}, {Ev::kError, 0, 0, nullptr}, {F, 0, 0, nullptr}},
         {"status 200", "error -3"},
         ""},
        {"204 without a length is empty", {{H, 204, -1, nullptr}, {F, 0, 0, nullptr}}, {"status 204", "body 1"},
         std::string(1, '\0')},
        {"error, then finished", {{H, 200, 10, nullptr}, {D, 0, 0, "abc"}, {Ev::kError, 0, 0, nullptr}, {F, 0, 0, nullptr}},
         {"status 200", "error -1"},
         ""},
        {"finished alone", {{F, 0, 0, nullptr}}, {"body 1"}, std::string(1, '\0')},
        {"error code 0x40000002", {{0x40000002u, 0, 0, nullptr}, {F, 0, 0, nullptr}}, {"error -2"}, ""},
        {"other error codes", {{0x40000010u, 0, 0, nullptr}}, {"error -3"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body;
        EXPECT_EQ(run(c.steps, &body), c.seen);
        EXPECT_EQ(body, c.body);
    }
}

TEST(HttpWorkerSide, TheLimitIsExactly0x4FFFFFBytes) {
    // No data is needed: the short reply is zero-filled, giving 0x4FFFFF + 1 = 5242880 bytes with
    // the closing zero.
    EXPECT_EQ(run({{H, 200, 0x4FFFFF, nullptr}, {F, 0, 0, nullptr}}),
              (std::vector<std::string>{"status 200", "body " + std::to_string(0x4FFFFF + 1)}));
    EXPECT_EQ(run({{H, 200, 0x4FFFFF + 1, nullptr}, {F, 0, 0, nullptr}}),
              (std::vector<std::string>{"status 200", "error -3"}));
}
