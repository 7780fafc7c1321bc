// A player's whole session in the device program, as scripts/run --play
// plays it but without screenshots: the device program (a Java VM with the
// library) on one core against the local server in this process, its frame
// report read after the run and its peak memory from wait4. Figures:
// frames per second of game time (frames played per wall second, and game
// seconds per wall second), every screen's busiest frame and mean frame in
// milliseconds (and how many frames took over 4 ms), and the device's peak
// RSS. Aims: every screen's busiest
// frame under 4 ms, peak RSS under 256 MB.
//
// One run is one iteration (a session takes as long as its script's waits);
// the counters are that run's. The figures of each screen are also printed
// as a table on stderr. MIVET_SESSION_KEEP=DIR keeps the frame report and
// the device's log there.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "devserver/Server.h"
#include "devserver/World.h"
#include "support/TestSupport.h"
#include "support/TouchRun.h"

namespace {

// The script the session is played by (fixtures/touches, generated).
constexpr const char* kSessionScript = "session";

struct ScreenFigures {
    long frames = 0;
    double totalMs = 0, maxMs = 0;
    long over4ms = 0;
};

struct RunFigures {
    bool ok = false;
    std::string why;
    std::map<std::string, ScreenFigures> screens;
    long frames = 0;
    double gameSeconds = 0, wallMs = 0;
    long peakRssKb = 0;  // wait4's, the device's own
};

bool readReport(const std::string& path, RunFigures& out) {
    std::ifstream in(path);
    std::string line;
    bool run = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "screen") {
            std::string name;
            ScreenFigures s;
            if (words >> name >> s.frames >> s.totalMs >> s.maxMs >> s.over4ms) out.screens[name] = s;
        } else if (kind == "run") {
            long ownRss = 0;
            run = static_cast<bool>(words >> out.frames >> out.gameSeconds >> out.wallMs >> ownRss);
        }
    }
    return run && !out.screens.empty();
}

// The device program on the CPU this process may use first, its output in
// logFile; its status and rusage from wait4.
bool runOnOneCore(const std::vector<std::string>& argv, const std::string& logFile, int& status, rusage& use) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &allowed)) ++cpu;
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execv(raw[0], raw.data());
        _exit(127);
    }
    return wait4(pid, &status, 0, &use) == pid;
}

RunFigures playSession() {
    RunFigures f;
    testing_support::TempDir tmp;
    devserver::Server server;
    devserver::World world{MIVET_FIXTURES_DIR};
    world.install(server);
    if (!server.start()) {
        f.why = "the local server did not start";
        return f;
    }
    const std::string script = std::string(MIVET_FIXTURES_DIR) + "/touches/" + kSessionScript + ".touches";
    const testing_support::TouchRun run = testing_support::readTouchRun(script);
    for (const std::string& path : run.controls)
        if (!testing_support::getControl(server, path)) f.why = "control refused: " + path;
    std::vector<std::string> argv = {MIVET_HOST_BIN, "--data", tmp.file("device"), "--assets",
                                     std::string(MIVET_FIXTURES_DIR) + "/resources-assets", "--game-url",
                                     server.baseUrl(), "--resource-url", server.baseUrl(), "--touches", script,
                                     "--frames", "400000", "--frame-report", tmp.file("frames.txt")};
    argv.insert(argv.end(), run.hostArgs.begin(), run.hostArgs.end());
    int status = -1;
    rusage use{};
    const bool ran = run.found && f.why.empty() && runOnOneCore(argv, tmp.file("host.log"), status, use);
    server.stop();
    if (!run.found) f.why = "no script " + script;
    else if (!ran && f.why.empty()) f.why = "the device program did not run";
    else if (ran && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        f.why = "the device program ended with status " + std::to_string(status) + ":\n" +
                testing_support::readFile(tmp.file("host.log"));
    else if (ran && !readReport(tmp.file("frames.txt"), f))
        f.why = "no frame report";
    // MIVET_SESSION_KEEP=DIR keeps the run's frame report and log, whose busy
    // frames' numbers lead into the log or a profile.
    if (const char* keep = std::getenv("MIVET_SESSION_KEEP"); keep && *keep)
        for (const char* name : {"frames.txt", "host.log"})
            testing_support::writeFile(std::string(keep) + "/" + name, testing_support::readFile(tmp.file(name)));
    f.peakRssKb = use.ru_maxrss;
    f.ok = f.why.empty();
    return f;
}

void BM_Session(benchmark::State& state) {
    RunFigures f;
    for (auto _ : state) {
        f = playSession();
        if (!f.ok) {
            state.SkipWithError(f.why.c_str());
            return;
        }
        state.SetIterationTime(f.wallMs / 1000.0);
    }
    const double wallSeconds = f.wallMs / 1000.0;
    state.counters["frames"] = static_cast<double>(f.frames);
    state.counters["game_s"] = f.gameSeconds;
    state.counters["wall_s"] = wallSeconds;
    state.counters["frames_per_s"] = wallSeconds > 0 ? f.frames / wallSeconds : 0;
    state.counters["game_s_per_s"] = wallSeconds > 0 ? f.gameSeconds / wallSeconds : 0;
    state.counters["peak_rss_mb"] = f.peakRssKb / 1024.0;
    double busiest = 0;
    long over4ms = 0;
    std::string busiestScreen;
    std::fprintf(stderr, "%-36s %8s %10s %10s %10s\n", "screen", "frames", "mean ms", "max ms", "over 4 ms");
    for (const auto& entry : f.screens) {
        const ScreenFigures& s = entry.second;
        std::fprintf(stderr, "%-36s %8ld %10.3f %10.3f %10ld\n", entry.first.c_str(), s.frames,
                     s.frames ? s.totalMs / s.frames : 0.0, s.maxMs, s.over4ms);
        state.counters["max_ms " + entry.first] = s.maxMs;
        over4ms += s.over4ms;
        if (s.maxMs > busiest) {
            busiest = s.maxMs;
            busiestScreen = entry.first;
        }
    }
    state.counters["busiest_ms"] = busiest;
    state.counters["frames_over_4ms"] = static_cast<double>(over4ms);
    state.SetLabel(std::string(kSessionScript) + ", busiest frame on " + busiestScreen);
}

BENCHMARK(BM_Session)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
