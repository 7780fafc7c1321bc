// mivet-devserver: the stand-in game and resource server as a program, for
// the main job. Prints its port on the first line of standard output, then
// serves 127.0.0.1 until SIGINT or SIGTERM.
//
//   mivet-devserver [--port N] [--fixtures DIR] [--scenario returning|new]
//                   [--need-update] [--app-review] [--maintenance]
//     port 0 or none: a free port; DIR: the generated fixtures the world is read from;
//     the start-up's scenario and switches (routes/Startup.h), see --help.
//
// Control paths (for scripts driving fault runs):
//   GET /_devserver/ping                         "pong"
//   GET /_devserver/fault?path=/p&status=500&delay_ms=100&stall=1&cut=10&garbage=1&interim=1&times=1
//   GET /_devserver/clear_faults
//   GET /_devserver/script?path=/p&statuses=500,500,200   /p answers these statuses in turn (the last one on)
//   GET /_devserver/requests                     one "METHOD target status" line per request
//
// With --fixtures the resource tree is served too: GET /resources/<path> from
// DIR/resources (<dir>/<name>), the two lists "resources/timestamp.json" and
// "resources/download.json" from the world (routes/ResourceCheck.h, which
// also has the control paths that move it); a fault set on
// one file's path (status=404, status=500, cut=N, delay_ms=N) hits that file only.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Routes.h"
#include "Server.h"
#include "World.h"
#include "routes/Startup.h"

namespace {

std::string param(const std::string& query, const std::string& name) {
    return devserver::Routes::queryParam(query, name);
}

long number(const std::string& text, long fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    return *end ? fallback : v;
}

// The path as a pattern that matches exactly that path.
std::string literalPattern(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c != '\0' && std::strchr("\\^$.|?*+()[]{}", c)) out += '\\';
        out += c;
    }
    return out;
}

// "500,500,200" as numbers; false for anything else.
bool statusList(const std::string& text, std::vector<int>& out) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t comma = text.find(',', pos);
        long v = number(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos), -1);
        if (v < 100 || v > 599) return false;
        out.push_back(static_cast<int>(v));
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    return !out.empty();
}

void addControlRoutes(devserver::Server& server) {
    server.route("GET", "/_devserver/ping", [](const devserver::Request&) { return devserver::Reply::text(200, "pong"); });
    server.route("GET", "/_devserver/fault", [&server](const devserver::Request& rq) {
        std::string path = param(rq.query, "path");
        if (path.empty() || path[0] != '/') return devserver::Reply::json(400, "{\"error\":\"path\"}");
        devserver::Fault f;
        f.status = static_cast<int>(number(param(rq.query, "status"), 0));
        f.delay = std::chrono::milliseconds(number(param(rq.query, "delay_ms"), 0));
        f.stall = param(rq.query, "stall") == "1";
        f.cutAfter = number(param(rq.query, "cut"), -1);
        f.garbage = param(rq.query, "garbage") == "1";
        f.interim100 = param(rq.query, "interim") == "1";
        f.times = static_cast<int>(number(param(rq.query, "times"), -1));
        server.fault(path, f);
        return devserver::Reply::json(200, "{\"ok\":true}");
    });
    server.route("GET", "/_devserver/script", [&server](const devserver::Request& rq) {
        std::string path = param(rq.query, "path");
        std::vector<int> statuses;
        if (path.empty() || path[0] != '/' || path.compare(0, 11, "/_devserver") == 0)
            return devserver::Reply::json(400, "{\"error\":\"path\"}");
        if (!statusList(param(rq.query, "statuses"), statuses))
            return devserver::Reply::json(400, "{\"error\":\"statuses\"}");
        devserver::Routes::scripted(server, literalPattern(path), statuses);
        return devserver::Reply::json(200, "{\"ok\":true}");
    });
    server.route("GET", "/_devserver/clear_faults", [&server](const devserver::Request&) {
        server.clearFaults();
        return devserver::Reply::json(200, "{\"ok\":true}");
    });
    server.route("GET", "/_devserver/requests", [&server](const devserver::Request&) {
        std::string out;
        for (const auto& r : server.requests())
            out += r.method + " " + r.target + " " + std::to_string(r.replyStatus) + "\n";
        return devserver::Reply::text(200, out);
    });
}

}  // namespace

const char* const kHelp =
    "usage: mivet-devserver [--port N] [--fixtures DIR] [--scenario returning|new]\n"
    "                       [--need-update] [--app-review] [--maintenance]\n"
    "  --port N            listen on 127.0.0.1:N (0 or none: a free port, printed on the first line)\n"
    "  --fixtures DIR      the generated fixtures: the world (DIR/world/world.json) and the resource tree\n"
    "  --scenario NAME     who a device is at start-up (needs --fixtures):\n"
    "                        returning  every device key is a player outside the tutorial (the default)\n"
    "                        new        an unknown device gets no user, registers, and starts the tutorial\n"
    "  --need-update       the update check demands an update\n"
    "  --app-review        the update check says \"app_review\" (the client switches to the review pair)\n"
    "  --maintenance       maintenance: the start-up's paths answer 503\n"
    "The same switches while running: GET /_devserver/startup?scenario=new&need_update=1&app_review=0&maintenance=0\n"
    "The card box: GET /_devserver/decks (the deck posts received), ?cards=500 or 1000 (that many owned cards),\n"
    "  ?demo=1 (the deck tutorial pending), ?reset=1 (the box as the world describes it)\n"
    "Quest select (with --fixtures): GET /_devserver/quest_select?entry=areas|stages&area=ID says what GET stages\n"
    "  answers (the area list, the default, or that small area's stage list); GET /_devserver/player?KEY=VALUE sets\n"
    "  the player's stamina, max_stamina, fairy_count, max_fairy_count, fellow_count or max_fellow\n";

int main(int argc, char** argv) {
    int port = 0;
    std::string fixtures, scenario;
    bool needUpdate = false, appReview = false, maintenance = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = static_cast<int>(number(argv[++i], -1));
        } else if (std::strcmp(argv[i], "--fixtures") == 0 && i + 1 < argc) {
            fixtures = argv[++i];
        } else if (std::strcmp(argv[i], "--scenario") == 0 && i + 1 < argc) {
            scenario = argv[++i];
        } else if (std::strcmp(argv[i], "--need-update") == 0) {
            needUpdate = true;
        } else if (std::strcmp(argv[i], "--app-review") == 0) {
            appReview = true;
        } else if (std::strcmp(argv[i], "--maintenance") == 0) {
            maintenance = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        } else {
            std::fputs(kHelp, stderr);
            return 2;
        }
    }
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "mivet-devserver: bad port\n");
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before any thread starts, so only sigwait below takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::Server server;
    addControlRoutes(server);
    devserver::World world(fixtures);
    if (!fixtures.empty()) {
        world.install(server);
        if (!scenario.empty() && !devserver::startup::setScenario(world, scenario)) {
            std::fprintf(stderr, "mivet-devserver: no scenario \"%s\" (returning, new)\n", scenario.c_str());
            return 2;
        }
        // The master database's time as the world describes it (tests set their own).
        const picojson::object& startup = world.section("startup");
        auto modified = startup.find("master_last_modified");
        if (modified != startup.end() && modified->second.is<int64_t>())
            world.setMasterLastModified(static_cast<long>(modified->second.get<int64_t>()));
        devserver::startup::setNeedUpdate(world, needUpdate);
        devserver::startup::setAppReview(world, appReview);
        devserver::startup::setMaintenance(world, maintenance);
    }
    if (!server.start(port)) {
        std::fprintf(stderr, "mivet-devserver: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
    return 0;
}
