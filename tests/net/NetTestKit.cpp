/*
 * Starts one local server for the whole test process on the first call to server(), with its
 * routes set before it listens; since url() asks that server for its port, building an address is
 * enough to bring it up.
 */
#include "NetTestKit.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace nettest {

int deadPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is still 0 from the zeroed struct, so bind takes a free one and getsockname reads
    // it back.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::abort();
    int port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

const std::string& bigBody() {
    static const std::string body = [] {
        std::string b;
        for (int i = 0; b.size() < 3 * 1024 * 1024; ++i) b += "line " + std::to_string(i) + "\n";
        return b;
    }();
    return body;
}

devserver::Server& server() {
    static devserver::Server* s = [] {
        // Never deleted, so it stays valid while other statics are destroyed at exit.
        auto* srv = new devserver::Server();
        srv->route("GET", "/hello", [](const devserver::Request&) { return devserver::Reply::text(200, "hello world"); });
        for (const char* m : {"GET", "POST", "PUT", "DELETE"})
            srv->route(m, "/echo", [](const devserver::Request& rq) { return devserver::Reply::text(200, rq.body); });
        srv->route("GET", "/big", [](const devserver::Request&) { return devserver::Reply::text(200, bigBody()); });
        if (!srv->start()) std::abort();
        return srv;
    }();
    return *s;
}

std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(server().port()) + path; }

}  // namespace nettest
