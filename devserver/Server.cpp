/*
 * Runs a loopback HTTP server whose sockets and threads are its own, while httplib parses requests
 * and writes replies. The accept thread gives each connection a thread in serve(), which feeds
 * requests to the Engine; Engine::handle() builds a Request, takes a fault for its path,
 * dispatches to a route, bends the reply as the fault says and logs the result. Routes, faults and
 * withheld patterns share one mutex, and the log has another. stop() makes an eventfd readable,
 * which wakes the polling threads, and then joins them before anything they use is released.
 */
#include "Server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "SocketStream.h"

namespace devserver {

namespace {

// The connection the current thread serves (each connection has its own thread).
thread_local SocketStream* t_connection = nullptr;
// httplib calls Engine::handle() with only its own request and response; these two variables tell
// it which connection it is serving.
thread_local int t_connectionNumber = 0;

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The request line and headers of a raw request head, in arrival order.
void parseHead(const std::string& raw, std::string& head, HeaderList& headers) {
    size_t end = raw.find("\r\n\r\n");
    // The blank line is kept, so the last header also ends in "\r\n" and the loop below can find
    // its end.
    head = end == std::string::npos ? raw : raw.substr(0, end + 4);
    size_t pos = head.find("\r\n");
    while (pos != std::string::npos) {
        size_t start = pos + 2;
        size_t next = head.find("\r\n", start);
        // next == start is the empty line that closes the head.
        if (next == std::string::npos || next == start) break;
        std::string line = head.substr(start, next - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // Blanks before the value are dropped, those after it stay. A line without a colon is
            // skipped.
            size_t v = colon + 1;
            while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
            headers.emplace_back(line.substr(0, colon), line.substr(v));
        }
        pos = next;
    }
}

std::string garbageOf(size_t n) {
    // An empty reply still turns into 64 bytes. The start value is fixed, so the same size gives
    // the same bytes on each run; it must not be zero, or the shifts would yield zeros for ever.
    std::string out(n ? n : 64, '\0');
    uint32_t x = 0x9e3779b9u;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xff);
    }
    return out;
}

// Sleeps up to the time, or less when the server stops.
void pause(int stopFd, std::chrono::milliseconds t) {
    auto until = std::chrono::steady_clock::now() + t;
    for (;;) {
        // The time left is worked out again each round, so a poll interrupted by a signal
        // continues with the remainder instead of the full time.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd p{stopFd, POLLIN, 0};
        int rc = ::poll(&p, 1, static_cast<int>(left.count()));
        if (rc > 0) return;
    }
}

// A poll with no wait. It does not read the eventfd, which therefore stays readable for the other
// threads that watch it.
bool stopping(int stopFd) {
    pollfd p{stopFd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Builds a comma-separated list in the order the faults are applied, such as "delay,status,cut".
void addFault(std::string& names, const char* name) {
    if (!names.empty()) names += ",";
    names += name;
}

}  // namespace

// Case does not matter, and the first of several equal names wins. A missing header and an empty
// one both give ""; hasHeader() tells them apart.
std::string Request::header(const std::string& name) const {
    for (const auto& h : headers)
        if (sameName(h.first, name)) return h.second;
    return std::string();
}

bool Request::hasHeader(const std::string& name) const {
    for (const auto& h : headers)
        if (sameName(h.first, name)) return true;
    return false;
}

std::vector<std::string> Request::headerNames() const {
    std::vector<std::string> out;
    for (const auto& h : headers) out.push_back(h.first);
    return out;
}

Reply Reply::json(int status, const std::string& body) {
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

Reply Reply::text(int status, const std::string& body) {
    Reply r;
    r.status = status;
    r.body = body;
    r.contentType = "text/plain";
    return r;
}

Reply Reply::page(int status, const std::string& title) {
    std::string escaped;
    for (char c : title) {
        switch (c) {
            // Each character of the title is looked at once, so the '&' of an inserted entity is
            // not escaped again: "a<b" becomes "a&lt;b".
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    Reply r = Reply::text(status, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escaped +
                                      "</title></head><body><h1>" + escaped + "</h1></body></html>");
    r.contentType = "text/html; charset=utf-8";
    return r;
}

// cpp-httplib's parser and writer, fed by our own connections: the server
// owns the sockets, so it can hold, cut or precede a reply at will.
class Server::Engine : public httplib::Server {
public:
    // One catch-all per method: httplib does no routing of its own here. Server::dispatch() picks
    // the route for each request, which lets the table change while the server runs.
    Engine(devserver::Server* owner, int stopFd) : owner_(owner), stopFd_(stopFd) {
        auto h = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
        Get(".*", h);
        Post(".*", h);
        Put(".*", h);
        Delete(".*", h);
        Patch(".*", h);
        Options(".*", h);
    }

    // The listening socket marks the engine as running for the body writers.
    void setListening(int fd) { svr_sock_ = fd; }

    bool serveOne(httplib::Stream& s, bool closeConnection, bool& closed) {
        // process_request() is protected in httplib, which is why Engine derives from its Server.
        // The empty function means there is no extra setup per request.
        return process_request(s, closeConnection, closed, std::function<void(httplib::Request&)>());
    }

private:
    void handle(const httplib::Request& req, httplib::Response& res) {
        SocketStream* conn = t_connection;
        Request rq;
        rq.method = req.method;
        rq.path = req.path;
        rq.target = req.target;
        size_t q = req.target.find('?');
        // Taken from the raw target, so it is still percent-encoded as Routes::queryParam()
        // expects: "/a?x=%20" gives "x=%20".
        if (q != std::string::npos) rq.query = req.target.substr(q + 1);
        // The headers come from the raw bytes because httplib keeps them in a map that loses the
        // order of arrival.
        if (conn) parseHead(conn->captured(), rq.head, rq.headers);
        rq.body = req.body;
        rq.connection = t_connectionNumber;

        Fault f;
        // Call this once per request, since each call uses up one of the fault's times.
        bool faulty = owner_->takeFault(rq.path, f);
        if (faulty && f.stall) {
            rq.fault = "stall";
            // Logged before the wait, so that waitForRequests() can see a stalled request while it
            // hangs. The route's handler is not run for it.
            owner_->log(rq);
            if (conn) {
                conn->waitHangUp();
                conn->markDead();
            }
            res.status = 500;
            return;
        }
        if (faulty && f.delay.count() > 0) {
            addFault(rq.fault, "delay");
            pause(stopFd_, f.delay);
        }
        Reply rep = owner_->dispatch(rq);
        // The handler has already run, so any change it made stands although the client sees the
        // injected status. A ReplayRule around it has likewise recorded the handler's own reply,
        // not this one.
        if (faulty && f.status) {
            addFault(rq.fault, "status");
            rep.status = f.status;
            if (!f.body.empty()) rep.body = f.body;
        }
        if (faulty && f.garbage) {
            addFault(rq.fault, "garbage");
            rep.body = garbageOf(rep.body.size());
        }
        if (faulty && f.interim100 && conn) {
            addFault(rq.fault, "interim");
            conn->queueInterim100();
        }
        // These statuses carry no body: bytes sent after them would be read
        // as the start of the next reply on a kept-alive connection.
        if (rep.status == 204 || rep.status == 304 || (rep.status >= 100 && rep.status < 200)) rep.body.clear();
        res.status = rep.status;
        for (const auto& h : rep.headers) res.set_header(h.first.c_str(), h.second);
        // Trickle is tested before cut; when a fault sets both, the body trickles out whole and
        // "cut" is not noted.
        if (faulty && f.trickle.count() > 0) {
            addFault(rq.fault, "trickle");
            // httplib calls the provider after handle() has returned and rep is gone, so the
            // lambda shares ownership of the bytes.
            auto body = std::make_shared<std::string>(rep.body);
            const auto every = f.trickle;
            const int stopFd = stopFd_;
            res.set_content_provider(body->size(), rep.contentType,
                                     [body, every, stopFd](size_t offset, size_t, httplib::DataSink& sink) {
                                         pause(stopFd, every);
                                         // One byte a call; httplib calls again with the next
                                         // offset until the full size is reached. Ten bytes at 200
                                         // ms take about two seconds. Returning false when the
                                         // server stops ends the transfer early.
                                         return !stopping(stopFd) && sink.write(body->data() + offset, 1);
                                     });
        } else if (faulty && f.cutAfter >= 0) {
            addFault(rq.fault, "cut");
            auto body = std::make_shared<std::string>(rep.body);
            size_t keep = std::min(body->size(), static_cast<size_t>(f.cutAfter));
            // The full size is announced although only keep bytes follow: with cutAfter 3 and a
            // body of 10, the client is promised 10 and gets 3.
            res.set_content_provider(body->size(), rep.contentType,
                                     [body, keep](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < keep) sink.write(body->data() + offset, keep - offset);
                                         return false;  // the rest never comes: the connection closes
                                     });
        } else {
            res.set_content(rep.body, rep.contentType);
        }
        // By now the status and the fault names are settled, but httplib writes the reply only
        // after this returns. A test may thus find the request in the log before its client has
        // the answer.
        rq.replyStatus = rep.status;
        owner_->log(rq);
    }

    devserver::Server* owner_;
    int stopFd_;
};

Server::Server() = default;

Server::~Server() { stop(); }

std::string Server::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }

bool Server::start(int port) {
    if (running_.load()) return false;
    stopFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) return false;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        ::close(stopFd_);
        stopFd_ = -1;
        return false;
    }
    int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    // With port 0 the kernel picks a port during bind(); getsockname() reads it back into addr,
    // for port_ and baseUrl().
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        ::close(stopFd_);
        listenFd_ = stopFd_ = -1;
        return false;
    }
    port_.store(ntohs(addr.sin_port));
    // The engine must exist before the accept thread starts, because connection threads use
    // engine_ without a lock.
    engine_.reset(new Engine(this, stopFd_));
    engine_->setListening(listenFd_);
    running_.store(true);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return true;
}

void Server::stop() {
    // The exchange lets one caller through; stopping twice, or without a start, does nothing. Do
    // not call this from a route handler: it would join the thread it runs on.
    if (!running_.exchange(false)) return;
    uint64_t one = 1;
    // Nobody reads the eventfd, so a single write keeps it readable for each thread that polls it,
    // now or later.
    if (::write(stopFd_, &one, sizeof one) < 0) {
        // The descriptor is ours and open; a failed write leaves the
        // connections to their own time-outs.
    }
    // The accept thread goes first; after that no connection can be added behind the back of
    // reap(true). The engine and the descriptors are released only when the connection threads
    // have ended too.
    if (acceptThread_.joinable()) acceptThread_.join();
    reap(true);
    engine_->setListening(-1);
    ::close(listenFd_);
    ::close(stopFd_);
    listenFd_ = stopFd_ = -1;
    engine_.reset();
}

void Server::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        // The time-out lets reap() collect finished threads about once a second even when no
        // client connects.
        int rc = ::poll(fds, 2, 1000);
        if (rc < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        reap(false);
        if (rc <= 0 || !(fds[0].revents & POLLIN)) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Replies go out as headers and body in separate writes; without this
        // a kept-alive client waits out the delayed acknowledgement each time.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::lock_guard<std::mutex> hold(connectionsMutex_);
        connections_.emplace_back(new ConnectionThread());
        // The raw pointer stays good while the list changes: the object lives on the heap, and
        // reap() destroys it only after joining its thread.
        ConnectionThread* c = connections_.back().get();
        const int number = ++connectionCount_;
        c->thread = std::thread([this, fd, c, number] {
            t_connectionNumber = number;
            serve(fd, c);
        });
    }
}

void Server::serve(int fd, ConnectionThread* self) {
    {
        SocketStream stream(fd, stopFd_, ioTimeout_);
        t_connection = &stream;
        // A connection serves at most 100 requests. On the last one serveOne() is told to close,
        // so the client learns from the reply that it must connect again.
        for (int left = 100; left > 0; --left) {
            if (!stream.waitReadable(ioTimeout_)) break;
            stream.beginRequest();
            bool closed = false;
            bool ok = engine_->serveOne(stream, left == 1, closed);
            if (!ok || closed || stream.dead()) break;
        }
        // Cleared while the stream still exists, so the pointer never dangles. The stream itself
        // ends with this block, before its descriptor is closed.
        t_connection = nullptr;
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    // Set last, because reap(false) joins threads marked done and would otherwise hold up the
    // accept loop.
    self->done.store(true);
}

void Server::reap(bool all) {
    std::list<std::unique_ptr<ConnectionThread>> ended;
    {
        std::lock_guard<std::mutex> hold(connectionsMutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if (all || (*it)->done.load()) {
                ended.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The entries were moved out under the lock and are joined without it. With all set, this
    // waits for connections that are still being served.
    for (auto& c : ended)
        if (c->thread.joinable()) c->thread.join();
}

void Server::route(const std::string& method, const std::string& pattern, Handler handler) {
    std::lock_guard<std::mutex> hold(routesMutex_);
    for (auto& r : routes_) {
        if (r.method == method && r.pattern == pattern) {
            // A replaced route keeps its place in the table, which matters because dispatch()
            // takes the first match.
            r.handler = std::move(handler);
            return;
        }
    }
    // A malformed pattern makes std::regex throw here, before the table has changed.
    routes_.push_back(RouteEntry{method, pattern, std::regex(pattern), std::move(handler)});
}

void Server::removeRoute(const std::string& method, const std::string& pattern) {
    std::lock_guard<std::mutex> hold(routesMutex_);
    for (auto it = routes_.begin(); it != routes_.end(); ++it) {
        if (it->method == method && it->pattern == pattern) {
            routes_.erase(it);
            return;
        }
    }
}

Reply Server::dispatch(Request& rq) {
    Handler handler;
    {
        std::lock_guard<std::mutex> hold(routesMutex_);
        for (const auto& r : routes_) {
            std::smatch m;
            if (r.method != rq.method || !std::regex_match(rq.path, m, r.regex)) continue;
            // Group 0 is the whole path and is left out: "/battles/(\\d+)/finish" on
            // "/battles/7/finish" gives matches[0] = "7".
            for (size_t i = 1; i < m.size(); ++i) rq.matches.push_back(m[i].str());
            // The handler is copied and then called without the lock, so it may itself add routes
            // or set faults, and removing its route meanwhile does not destroy the running copy.
            handler = r.handler;
            break;
        }
    }
    if (!handler) return Reply::json(404, "{\"error\":\"no route\"}");
    return handler(rq);
}

void Server::fault(const std::string& path, const Fault& f) {
    std::lock_guard<std::mutex> hold(routesMutex_);
    faults_[path] = f;
}

void Server::clearFault(const std::string& path) {
    std::lock_guard<std::mutex> hold(routesMutex_);
    faults_.erase(path);
}

void Server::clearFaults() {
    std::lock_guard<std::mutex> hold(routesMutex_);
    faults_.clear();
}

bool Server::takeFault(const std::string& path, Fault& out) {
    std::lock_guard<std::mutex> hold(routesMutex_);
    auto it = faults_.find(path);
    if (it == faults_.end()) return false;
    out = it->second;
    // With times = 2 the first request leaves 1 and the second removes the fault. Zero or less
    // never counts down, so such a fault stays until cleared. The copy to out comes first because
    // erase() destroys the entry.
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    return true;
}

void Server::withholdBodies(const std::string& pattern) {
    std::lock_guard<std::mutex> hold(routesMutex_);
    // Applies to requests logged from now on; entries already in the log keep their bodies.
    withheld_.emplace_back(pattern);
}

void Server::log(const Request& rq) {
    bool withhold = false;
    {
        // The two mutexes are taken one after the other, never nested, so no lock order has to be
        // kept.
        std::lock_guard<std::mutex> hold(routesMutex_);
        for (const std::regex& re : withheld_) withhold = withhold || std::regex_match(rq.path, re);
    }
    {
        std::lock_guard<std::mutex> hold(logMutex_);
        log_.push_back(rq);
        // Only the log's copy is changed: a 12-byte body reads "<12 bytes withheld>".
        if (withhold) log_.back().body = "<" + std::to_string(rq.body.size()) + " bytes withheld>";
    }
    logChanged_.notify_all();
}

std::vector<Request> Server::requests() const {
    std::lock_guard<std::mutex> hold(logMutex_);
    return log_;
}

size_t Server::requestCount() const {
    std::lock_guard<std::mutex> hold(logMutex_);
    return log_.size();
}

void Server::clearRequests() {
    std::lock_guard<std::mutex> hold(logMutex_);
    log_.clear();
}

bool Server::waitForRequests(size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(logMutex_);
    // Returns at once when enough requests are already there, and false on time-out. It counts
    // what the log holds now, so after clearRequests() the count starts from zero.
    return logChanged_.wait_for(hold, timeout, [&] { return log_.size() >= n; });
}

}  // namespace devserver
