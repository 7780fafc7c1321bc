// What the local stand-in server hands its routes and what it keeps in its
// request log: one request as it arrived, one reply, one injected fault.
//
//   devserver::Reply hello(const devserver::Request& rq) {
//       return devserver::Reply::json(200, "{\"method\":\"" + rq.method + "\"}");
//   }
#pragma once
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

typedef std::vector<std::pair<std::string, std::string>> HeaderList;

struct Request {
    std::string method;
    std::string path;    // without the query
    std::string query;   // after "?", empty when there is none
    std::string target;  // the request line's target, as sent
    HeaderList headers;  // in the order they arrived, names as sent
    std::string body;
    std::vector<std::string> matches;  // the route pattern's groups
    std::string head;    // the request line and headers, raw
    int replyStatus = 0; // the status the server answered (log only; 0 when none was sent)
    std::string fault;   // the fault applied (log only): "", "status", "delay", "stall", "cut", "garbage", "interim", "trickle"
    int connection = 0;  // which connection it came on: 1 for the server's first, counted up (log only)

    // The first header of that name (case-insensitive); empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // The header names in arrival order.
    std::vector<std::string> headerNames() const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    HeaderList headers;

    static Reply json(int status, const std::string& body);
    static Reply text(int status, const std::string& body);
    // A plain HTML page whose title, escaped, is also its heading.
    static Reply page(int status, const std::string& title);
};

// What a path does instead of (or besides) its normal reply. Fields combine;
// times counts the requests it still applies to (-1: every one).
struct Fault {
    int status = 0;                           // answer with this status instead
    std::string body;                         // with status: this body (empty: the route's)
    std::chrono::milliseconds delay{0};       // wait before answering
    bool stall = false;                       // never answer; hold the connection until the client leaves
    long cutAfter = -1;                       // announce the whole body, send this many bytes, close
    bool garbage = false;                     // the body replaced by bytes of the same length that mean nothing
    bool interim100 = false;                  // an interim "100 Continue" block before the reply
    std::chrono::milliseconds trickle{0};     // send the body one byte at a time, this long apart
    int times = -1;
};

}  // namespace devserver
