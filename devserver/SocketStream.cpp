/*
 * Moves one socket's bytes in and out for the HTTP parser, with a poll before each blocking step.
 * pollFor watches the stop descriptor beside the connection, so a server stop ends a read, a write
 * or a hang-up wait alike. read refills buf_ from the socket and hands out slices of it, copying
 * each slice to capture_, which beginRequest empties between requests. write checks dead_ and
 * interim_, then sendAll loops over partial sends.
 */
#include "SocketStream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace devserver {

namespace {

// Polls fd for the events or the stop descriptor; true when fd is ready.
bool pollFor(int fd, short events, int stopFd, int timeoutMs, short* revents = nullptr) {
    pollfd fds[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        int rc = ::poll(fds, 2, timeoutMs);
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0) return false;
        // Tested before fd, so a stop wins even when the connection is ready as well.
        if (fds[1].revents) return false;
        if (revents) *revents = fds[0].revents;
        // poll also reports POLLHUP and POLLERR unasked, so true need not mean that the requested
        // event came; callers that care look at revents.
        return fds[0].revents != 0;
    }
}

// For any other address family ip becomes empty and port keeps its value.
void addressOf(const sockaddr_storage& ss, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {0};
    if (ss.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&ss);
        inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (ss.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&ss);
        inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

}  // namespace

SocketStream::SocketStream(int fd, int stopFd, std::chrono::milliseconds ioTimeout)
    : fd_(fd), stopFd_(stopFd), timeoutMs_(static_cast<int>(ioTimeout.count())) {}

bool SocketStream::stopped() const {
    pollfd p{stopFd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

bool SocketStream::is_readable() const {
    // Buffered bytes have already left the kernel, so poll would not report them and the caller
    // could wait out the timeout.
    if (begin_ < end_) return true;
    return pollFor(fd_, POLLIN, stopFd_, timeoutMs_);
}

bool SocketStream::waitReadable(std::chrono::milliseconds timeout) const {
    if (begin_ < end_) return true;
    short revents = 0;
    if (!pollFor(fd_, POLLIN, stopFd_, static_cast<int>(timeout.count()), &revents)) return false;
    if (!(revents & POLLIN)) return false;
    // A readable socket with nothing to read is a hang-up.
    char c;
    ssize_t n = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0;
}

bool SocketStream::is_writable() const {
    if (dead_) return false;
    return pollFor(fd_, POLLOUT, stopFd_, timeoutMs_);
}

ssize_t SocketStream::read(char* ptr, size_t size) {
    // Refills only when drained, so a call may return less than size: with 4096 bytes buffered,
    // two reads of 3000 give 3000 and 1096. A closed peer gives 0; a timeout, stop or error gives
    // -1.
    if (begin_ == end_) {
        if (!is_readable()) return -1;
        ssize_t n;
        do {
            n = ::recv(fd_, buf_, sizeof buf_, 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return n;
        begin_ = 0;
        end_ = static_cast<size_t>(n);
    }
    size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buf_ + begin_, n);
    begin_ += n;
    capture_.append(ptr, n);
    return static_cast<ssize_t>(n);
}

bool SocketStream::sendAll(const char* ptr, size_t size) {
    while (size > 0) {
        if (!pollFor(fd_, POLLOUT, stopFd_, timeoutMs_)) return false;
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of a SIGPIPE, which by
        // default ends the process.
        ssize_t n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        ptr += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t SocketStream::write(const char* ptr, size_t size) {
    if (dead_) return -1;
    if (interim_) {
        interim_ = false;
        static const char kInterim[] = "HTTP/1.1 100 Continue\r\n\r\n";
        // The array's size includes the terminating NUL, which must stay off the wire.
        if (!sendAll(kInterim, sizeof kInterim - 1)) return -1;
    }
    return sendAll(ptr, size) ? static_cast<ssize_t>(size) : -1;
}

void SocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&ss), &len) == 0) addressOf(ss, ip, port);
}

void SocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) == 0) addressOf(ss, ip, port);
}

// buf_ is left alone, since it may already hold the start of the next request.
void SocketStream::beginRequest() { capture_.clear(); }

void SocketStream::waitHangUp() const {
    for (;;) {
        short revents = 0;
        if (!pollFor(fd_, POLLIN | POLLRDHUP, stopFd_, 1000, &revents)) {
            // pollFor returns false for a timeout and for a stop; this tells them apart.
            if (stopped()) return;
            continue;  // nothing yet: keep holding the connection
        }
        if (revents & (POLLRDHUP | POLLHUP | POLLERR)) return;
        char c;
        ssize_t n = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0) return;
        if (n > 0) {
            // Bytes from the client after its request: drop them, still stalled.
            char sink[512];
            // Left unread, these bytes would keep POLLIN set and make the loop spin.
            if (::recv(fd_, sink, sizeof sink, MSG_DONTWAIT) <= 0) return;
        }
    }
}

}  // namespace devserver
