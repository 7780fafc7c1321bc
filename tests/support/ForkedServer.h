#pragma once
// A game server in a process of its own, so that it outlives a game the test
// kills: what it saw is read back from its record file once it is stopped.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "Common/JSON.h"
#include "support/TestSupport.h"

namespace testing_support {

struct ForkedServer {
    pid_t pid = -1;
    std::string base;        // "http://127.0.0.1:PORT/", empty when it never came up
    std::string recordFile;  // what the server writes when it stops
};

// `serve(portFd)` runs in the child: it writes its port (an int) to portFd,
// serves until SIGTERM, writes its record and never returns.
template <class Serve>
ForkedServer forkServer(const std::string& recordFile, Serve serve) {
    ForkedServer s;
    s.recordFile = recordFile;
    int fds[2];
    if (::pipe(fds) != 0) return s;
    s.pid = ::fork();
    if (s.pid == 0) {
        ::close(fds[0]);
        serve(fds[1]);
    }
    ::close(fds[1]);
    int port = 0;
    if (::read(fds[0], &port, sizeof port) == sizeof port) s.base = "http://127.0.0.1:" + std::to_string(port) + "/";
    ::close(fds[0]);
    return s;
}

// Stops the server and returns its record.
inline picojson::object stopForkedServer(ForkedServer& s) {
    ::kill(s.pid, SIGTERM);
    int status = 0;
    ::waitpid(s.pid, &status, 0);
    return JSON::JSONParse(readFile(s.recordFile).c_str());
}

}  // namespace testing_support
