// The local stand-in for the game server and the resource server: HTTP on
// 127.0.0.1 only, a route table, replies that always carry Content-Length, a
// request log tests read, and faults injected per path.
//
//   devserver::Server server;
//   server.route("GET", "/users/home.json", [](const devserver::Request&) {
//       return devserver::Reply::json(200, "{\"user\":{}}");
//   });
//   server.start();                       // any free port
//   std::string base = server.baseUrl();  // "http://127.0.0.1:<port>/"
//   devserver::Fault stall; stall.stall = true;
//   server.fault("/users/home.json", stall);
//   ... server.requests() ...
//   server.stop();
//
// Routes, faults and the log may be changed and read from any thread while
// the server runs; each connection is served on a thread of its own.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Types.h"

namespace devserver {

typedef std::function<Reply(const Request&)> Handler;

class Server {
public:
    Server();
    ~Server();  // stops
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1:port (0: a free port); false when it cannot.
    bool start(int port = 0);
    // Ends every connection (a stalled one too) and joins every thread.
    void stop();
    bool running() const { return running_.load(); }
    int port() const { return port_.load(); }
    // "http://127.0.0.1:<port>/"
    std::string baseUrl() const;

    // ---- routes: method ("GET", "POST", "PUT", "DELETE", ...) and a pattern
    // matched against the whole path (ECMAScript regex; its groups go to
    // Request::matches). A later route for the same method and pattern
    // replaces the earlier one. Unrouted paths get 404 with a JSON body.
    void route(const std::string& method, const std::string& pattern, Handler handler);
    void removeRoute(const std::string& method, const std::string& pattern);

    // ---- bodies kept out of the request log: a request whose path matches
    // the pattern (as route patterns do) is logged with its body replaced
    // by "<N bytes withheld>"; its route still gets the whole body. For the
    // paths that carry a player's secrets.
    void withholdBodies(const std::string& pattern);

    // ---- faults, by exact path (without the query)
    void fault(const std::string& path, const Fault& f);
    void clearFault(const std::string& path);
    void clearFaults();

    // ---- request log, in arrival order
    std::vector<Request> requests() const;
    size_t requestCount() const;
    void clearRequests();
    // Blocks until at least n requests are logged or the time runs out.
    bool waitForRequests(size_t n, std::chrono::milliseconds timeout) const;

    // How long a connection waits for the next request or for its bytes.
    void setIoTimeout(std::chrono::milliseconds t) { ioTimeout_ = t; }

private:
    class Engine;
    struct RouteEntry {
        std::string method;
        std::string pattern;
        std::regex regex;
        Handler handler;
    };
    struct ConnectionThread {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void acceptLoop();
    void serve(int fd, ConnectionThread* self);
    void reap(bool all);
    Reply dispatch(Request& rq);
    bool takeFault(const std::string& path, Fault& out);
    void log(const Request& rq);

    std::unique_ptr<Engine> engine_;
    int listenFd_ = -1;
    int stopFd_ = -1;
    std::atomic<int> port_{0};
    std::atomic<bool> running_{false};
    std::chrono::milliseconds ioTimeout_{5000};
    std::thread acceptThread_;
    int connectionCount_ = 0;  // the accept thread's only

    std::mutex connectionsMutex_;
    std::list<std::unique_ptr<ConnectionThread>> connections_;

    mutable std::mutex routesMutex_;
    std::vector<RouteEntry> routes_;
    std::map<std::string, Fault> faults_;
    std::vector<std::regex> withheld_;

    mutable std::mutex logMutex_;
    mutable std::condition_variable logChanged_;
    std::vector<Request> log_;
};

}  // namespace devserver
