// One accepted connection of the stand-in server, as the stream cpp-httplib
// parses requests from and writes replies to. Reads are buffered; every wait
// also wakes when the server stops (its stop descriptor becomes readable).
//
//   SocketStream s(fd, stopFd, std::chrono::seconds(5));
//   while (s.waitReadable(keepAlive)) { s.beginRequest(); engine.process_request(s, ...); }
//
// One connection thread uses it; the server only signals the stop descriptor.
#pragma once
#include <httplib.h>

#include <chrono>
#include <string>

namespace devserver {

class SocketStream : public httplib::Stream {
public:
    SocketStream(int fd, int stopFd, std::chrono::milliseconds ioTimeout);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

    // Data is waiting (or arrives within the time); false on hang-up or stop.
    bool waitReadable(std::chrono::milliseconds timeout) const;
    // Starts capturing the bytes of the next request.
    void beginRequest();
    // The bytes read since beginRequest.
    const std::string& captured() const { return capture_; }
    // The next write sends an interim "100 Continue" block first.
    void queueInterim100() { interim_ = true; }
    // Nothing more is written on this connection.
    void markDead() { dead_ = true; }
    bool dead() const { return dead_; }
    // Blocks until the client closes its side or the server stops.
    void waitHangUp() const;

private:
    bool stopped() const;
    bool sendAll(const char* ptr, size_t size);

    int fd_;
    int stopFd_;
    int timeoutMs_;
    mutable char buf_[4096];
    mutable size_t begin_ = 0;
    mutable size_t end_ = 0;
    std::string capture_;
    bool interim_ = false;
    bool dead_ = false;
};

}  // namespace devserver
