// What a generated touch script says its run needs, as scripts/run reads
// it: the script's "#run KEY VALUE" lines turned into the device program's
// options and the local server's control paths, for programs that play a
// script against the in-process server (host tests, benchmarks).
//
//   testing_support::TouchRun run = testing_support::readTouchRun(script);
//   for (const std::string& path : run.controls) ASSERT_TRUE(testing_support::getControl(server, path));
//   args.insert(args.end(), run.hostArgs.begin(), run.hostArgs.end());
//
// "#run host ARGS" gives ARGS split at spaces; "until CLASS[#N]",
// "until-moment NAME[#N]" and "until-frames N" their host options; "control
// PATH" a control path. "scenario", "devserver" and "prepare" lines are
// kept as they stand in `others`: the caller's world stands for them.
// Plain functions; getControl blocks until the server answers.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devserver/Server.h"

namespace testing_support {

struct TouchRun {
    std::vector<std::string> hostArgs;
    std::vector<std::string> controls;
    std::vector<std::string> others;  // "KEY VALUE" of the lines not read here
    bool found = false;               // the script could be read
};

inline TouchRun readTouchRun(const std::string& script) {
    TouchRun run;
    std::ifstream in(script);
    run.found = static_cast<bool>(in);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "#run ") != 0) continue;
        std::istringstream words(line.substr(5));
        std::string key, value;
        words >> key;
        std::getline(words >> std::ws, value);
        if (key == "host") {
            std::istringstream args(value);
            for (std::string a; args >> a;) run.hostArgs.push_back(a);
        } else if (key == "until") {
            run.hostArgs.insert(run.hostArgs.end(), {"--until-scene", value});
        } else if (key == "until-moment") {
            run.hostArgs.insert(run.hostArgs.end(), {"--until-moment", value});
        } else if (key == "until-frames") {
            run.hostArgs.insert(run.hostArgs.end(), {"--until-frames", value});
        } else if (key == "control") {
            run.controls.push_back(value);
        } else {
            run.others.push_back(key + " " + value);
        }
    }
    return run;
}

// A GET of one of the running server's control paths; true when answered 200.
inline bool getControl(const devserver::Server& server, const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(server.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        const std::string ask = "GET " + (path.empty() || path[0] != '/' ? "/" + path : path) +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (::send(fd, ask.data(), ask.size(), 0) == static_cast<ssize_t>(ask.size())) {
            char buf[4096];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return reply.compare(0, 12, "HTTP/1.1 200") == 0 || reply.compare(0, 12, "HTTP/1.0 200") == 0;
}

}  // namespace testing_support
