// The device program: starts a Java VM with the shell on its class path,
// loads the game library through System.loadLibrary, makes the activity,
// starts the framework, creates the GL surface and runs the game thread:
// each frame the posted calls, then one engine frame.
//
//   mivet-host --data DIR --assets DIR [--game-url URL] [--resource-url URL]
//              [--frames N] [--realtime] [--step SECONDS] [--touches FILE]
//              [--surface WxH] [--check-jni]
//              [--screenshot FRAME:FILE]... [--screenshots DIR] [--until-scene CLASS]
//              [--until-frames N] [--until-moment NAME] [--after-startup debug]
//
// A touch script has one touch a line: "FRAME began|moved|ended|cancelled ID X Y",
// X and Y in surface pixels from the top left. Lines starting with '#' are notes.
// FRAME may be "FIRST-LAST/EVERY": the touch at FIRST, FIRST+EVERY, ... up to
// LAST (a tap repeated until the screen it is meant for shows up).
// Frames count from 0, for touches and screenshots alike. A line
// "@ CLASS [N]" starts a section whose frames count from the frame after the
// running screen became CLASS for the N-th time (1 when left out; a screen
// replaced by a new one of its class arrives again), so that a
// script can play a screen whose arrival time depends on the server; a
// section waits until the one before it has been anchored, and a section's
// touches stop when the next one starts (a tap repeated until its screen
// goes does not fall on the next screen). "@ moment NAME [N]" anchors a
// section on the N-th report of a named moment of the game instead
// ("mypage-idle": my page idle after its intro; engine/Screenshot.h), for
// screens whose own flow takes as long as the server makes it. "FRAME shot
// NAME" writes NAME.png into the --screenshots folder after that frame.
// "FRAME navigate URL" makes web view 1 navigate to URL before that frame,
// as a link tapped on its page does ("{game}" in URL is the --game-url).
//
// --until-scene CLASS[#N] ends the run 30 frames (--until-frames N: N)
// after the first frame of that running screen (its class as in the
// screenshot names, "::" or "."), or of its N-th arrival, with --frames as
// the limit; it exits 3 when the limit came first. --until-moment NAME[#N]
// does the same from the frame a named moment was reported.
//
// --after-startup debug (debug builds only, MIVET_BATTLE_DEBUG) is a
// development option of the host, not of the game: once the start-up has
// reached my page, the host has the library's navigation unit replace it by
// the developer screen (SceneRoutes::replace, looked up in the loaded
// library). Every other screen is reached from launch through my page's own
// buttons, as a player does; no button leads to the developer screen (the
// footer menu's row for it is compiled into debug builds only, and the
// fixture layout places none), and a release build has no such screen, so
// there the option is unknown.
//
// Screenshots are PNGs of the surface (its size, the design frame fitted in):
// --screenshot FRAME:FILE (repeatable) writes FILE after frame FRAME;
// --screenshots DIR writes DIR/NNN-<scene>.png after the first frame of every
// new scene and after the last frame, NNN counting from 000 and <scene> the
// running screen's class with "::" as "." (e.g. 000-mivet.StartScene.png).
// The library draws them: the host finds its screenshot entries in the
// library the Java VM loaded.
//
// --frame-report FILE writes, after the last frame, what each frame cost:
// a line "screen CLASS FRAMES TOTAL_MS MAX_MS OVER_4MS MAX_FRAME" per running
// screen class (the class a frame ended on; the time of its posted calls and
// its engine frame, on the wall clock; the frames that took over 4 ms; the
// number of its busiest frame), a line "busy FRAME CLASS MS CPU_MS" per frame
// over 4 ms (CPU_MS the game thread's own CPU time: what is left of MS is
// waiting, on a lock, the disk or a loaded machine), then "run FRAMES
// GAME_SECONDS WALL_MS MAX_RSS_KB" for the whole run (wall time from the
// first frame to the last).
#include <dlfcn.h>
#include <jni.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../Classes/Scene/SceneRoutes.h"

namespace {

struct Touch {
    long frame;
    std::string phase;  // "began", "moved", "ended", "cancelled", "shot", "navigate", "type" or "key"
    int id = 0;
    float x = 0, y = 0;
    std::string shot;   // a "shot" line's picture name, a "navigate" line's address, a "type" line's text
};

// Touches counted from the arrival of one screen (anchor empty: from frame 0).
struct TouchSection {
    std::string anchor;
    int arrival = 1;
    long origin = -1;
    std::multimap<long, Touch> touches;
};

struct Shot {
    long frame;
    std::string file;
};

struct Options {
    std::string data = "/tmp/mivet-data";
    std::string assets;
    std::string gameUrl, resourceUrl;
    std::string jar = MIVET_HOST_SHELL_JAR;
    std::string libDir = MIVET_HOST_LIB_DIR;
    long frames = 120;
    bool realtime = false;
    double step = 1.0 / 60;
    std::string touches;
    int width = 640, height = 960;
    bool checkJni = false;
    std::vector<Shot> shots;
    std::string shotDir;
    std::string untilScene;
    bool untilMoment = false;  // untilScene names a moment
    long untilFrames = 30;
    bool afterStartupDebug = false;  // --after-startup debug (debug builds)
    std::string frameReport;         // --frame-report FILE
};

void usage() {
    std::fprintf(stderr,
                 "usage: mivet-host --data DIR --assets DIR [--game-url URL] [--resource-url URL] [--frames N]\n"
                 "                  [--realtime] [--step SECONDS] [--touches FILE] [--surface WxH] [--check-jni]\n"
                 "                  [--screenshot FRAME:FILE]... [--screenshots DIR] [--until-scene CLASS]\n"
                 "                  [--until-frames N] [--until-moment NAME]"
#if MIVET_BATTLE_DEBUG
                 " [--after-startup debug]"
#endif
                 "\n");
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--data" && next(o.data)) continue;
        if (a == "--assets" && next(o.assets)) continue;
        if (a == "--game-url" && next(o.gameUrl)) continue;
        if (a == "--resource-url" && next(o.resourceUrl)) continue;
        if (a == "--jar" && next(o.jar)) continue;
        if (a == "--lib-dir" && next(o.libDir)) continue;
        if (a == "--touches" && next(o.touches)) continue;
        if (a == "--frames" && next(v)) { o.frames = std::atol(v.c_str()); continue; }
        if (a == "--step" && next(v)) { o.step = std::atof(v.c_str()); continue; }
        if (a == "--surface" && next(v)) {
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2) return false;
            continue;
        }
        if (a == "--screenshot" && next(v)) {
            size_t colon = v.find(':');
            char* end = nullptr;
            long frame = colon == std::string::npos ? -1 : std::strtol(v.c_str(), &end, 10);
            if (colon == 0 || frame < 0 || end != v.c_str() + colon || colon + 1 >= v.size()) return false;
            o.shots.push_back({frame, v.substr(colon + 1)});
            continue;
        }
        if (a == "--screenshots" && next(o.shotDir)) {
            if (o.shotDir.empty()) return false;
            continue;
        }
        if (a == "--until-scene" && next(o.untilScene)) {
            o.untilMoment = false;
            continue;
        }
        if (a == "--until-moment" && next(o.untilScene)) {
            o.untilMoment = true;
            continue;
        }
        if (a == "--until-frames" && next(v)) {
            o.untilFrames = std::atol(v.c_str());
            if (o.untilFrames < 0) return false;
            continue;
        }
#if MIVET_BATTLE_DEBUG
        if (a == "--after-startup" && next(v)) {
            if (v != "debug") return false;
            o.afterStartupDebug = true;
            continue;
        }
#endif
        if (a == "--frame-report" && next(o.frameReport)) continue;
        if (a == "--realtime") { o.realtime = true; continue; }
        if (a == "--check-jni") { o.checkJni = true; continue; }
        return false;
    }
    return o.step > 0 && o.frames >= 0;
}

std::string fileNameOf(const std::string& sceneClass);
// What a named moment's arrivals are counted under (no screen's name has a space).
std::string momentKey(const std::string& name) { return "moment " + name; }

bool loadTouches(const std::string& path, std::vector<TouchSection>& sections) {
    std::ifstream in(path);
    if (!in) return false;
    sections.assign(1, TouchSection());
    sections[0].origin = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            std::istringstream ss(line.substr(1));
            TouchSection section;
            std::string moment;
            if (!(ss >> section.anchor) || (section.anchor == "moment" && !(ss >> moment))) {
                std::fprintf(stderr, "host: bad touch section: %s\n", line.c_str());
                return false;
            }
            if (!(ss >> section.arrival)) section.arrival = 1;
            if (section.arrival < 1) {
                std::fprintf(stderr, "host: bad touch section arrival: %s\n", line.c_str());
                return false;
            }
            section.anchor = moment.empty() ? fileNameOf(section.anchor) : momentKey(moment);
            sections.push_back(section);
            continue;
        }
        std::multimap<long, Touch>& out = sections.back().touches;
        std::istringstream ss(line);
        // A line that types may hold a password: it is never printed.
        const std::string shown = line.find(" type ") == std::string::npos ? line : "(a type line)";
        Touch t;
        std::string when;
        long first = 0, last = 0, every = 1;
        char dash = 0, slash = 0;
        bool parsed = static_cast<bool>(ss >> when >> t.phase);
        if (parsed && t.phase == "type") {
            // The text is the rest of the line after one space, as it stands.
            std::string rest;
            std::getline(ss, rest);
            parsed = !rest.empty() && rest[0] == ' ' && rest.size() > 1;
            if (parsed) t.shot = rest.substr(1);
        } else if (parsed && t.phase == "key") {
            parsed = (ss >> t.shot) && t.shot == "return";
        } else if (parsed) {
            parsed = t.phase == "shot" || t.phase == "navigate" ? static_cast<bool>(ss >> t.shot)
                                                                : static_cast<bool>(ss >> t.id >> t.x >> t.y);
        }
        if (!parsed || (t.phase == "shot" && t.shot.find('/') != std::string::npos)) {
            std::fprintf(stderr, "host: bad touch line: %s\n", shown.c_str());
            return false;
        }
        std::istringstream w(when);
        if (!(w >> first)) {
            std::fprintf(stderr, "host: bad touch frame: %s\n", shown.c_str());
            return false;
        }
        last = first;
        if (w >> dash) {
            if (dash != '-' || !(w >> last >> slash >> every) || slash != '/' || every <= 0 || last < first) {
                std::fprintf(stderr, "host: bad touch frame range: %s\n", shown.c_str());
                return false;
            }
        }
        for (long f = first; f <= last; f += every) {
            t.frame = f;
            out.emplace(f, t);
        }
    }
    return true;
}

// The library's screenshot entries (engine/Screenshot.h).
struct Screenshots {
    int (*write)(const char* path, int width, int height) = nullptr;
    unsigned long long (*scene)(char* name, int capacity) = nullptr;
    long (*moment)(long index, char* name, int capacity) = nullptr;
};

// The library is already loaded (by the Java VM): look it up, never load it
// a second time.
bool findScreenshots(const std::string& libDir, Screenshots& out) {
    void* lib = dlopen((libDir + "/libmivet.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libmivet.so", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return false;
    out.write = reinterpret_cast<int (*)(const char*, int, int)>(dlsym(lib, "kite_write_screenshot"));
    out.scene = reinterpret_cast<unsigned long long (*)(char*, int)>(dlsym(lib, "kite_running_scene"));
    out.moment = reinterpret_cast<long (*)(long, char*, int)>(dlsym(lib, "kite_moment"));
    return out.write && out.scene && out.moment;
}

// The edit box's typing entries (engine/EditBox.h).
struct Typing {
    int (*type)(const char* text) = nullptr;
    int (*pressReturn)() = nullptr;
};
bool findTyping(const std::string& libDir, Typing& out) {
    void* lib = dlopen((libDir + "/libmivet.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libmivet.so", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) return false;
    out.type = reinterpret_cast<int (*)(const char*)>(dlsym(lib, "kite_type_text"));
    out.pressReturn = reinterpret_cast<int (*)()>(dlsym(lib, "kite_press_return"));
    return out.type && out.pressReturn;
}

// The navigation unit's replace, from the library the Java VM loaded.
typedef void (*ReplaceScreen)(SceneId);
ReplaceScreen findReplace(const std::string& libDir) {
    void* lib = dlopen((libDir + "/libmivet.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libmivet.so", RTLD_NOW | RTLD_NOLOAD);
    // SceneRoutes::replace(SceneId)
    return lib ? reinterpret_cast<ReplaceScreen>(dlsym(lib, "_ZN11SceneRoutes7replaceE7SceneId")) : nullptr;
}

// "mivet::StartScene" as a file name: "mivet.StartScene".
std::string fileNameOf(const std::string& sceneClass) {
    std::string out;
    for (size_t i = 0; i < sceneClass.size(); ++i) {
        char c = sceneClass[i];
        if (c == ':') {
            if (i + 1 < sceneClass.size() && sceneClass[i + 1] == ':') ++i;
            out += '.';
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') {
            out += c;
        } else {
            out += '_';
        }
    }
    return out.empty() ? "none" : out;
}

bool makeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0775) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void screenshot(const Screenshots& s, const std::string& path, const Options& o, long frame) {
    if (s.write(path.c_str(), o.width, o.height) == 0)
        std::printf("host: frame %ld screenshot %s\n", frame, path.c_str());
    else
        std::fprintf(stderr, "host: frame %ld screenshot %s could not be written\n", frame, path.c_str());
}

// ---- the frame report (--frame-report FILE) --------------------------------
// What each frame cost, summed per running screen class, for the figures of
// a whole session (bench/). Timing one frame costs two clock reads and the
// running scene's name.
class FrameReport {
public:
    typedef std::chrono::steady_clock Clock;
    bool on() const { return !path_.empty(); }
    bool begin(const std::string& path, const std::string& libDir, const Screenshots& shots) {
        path_ = path;
        scene_ = shots.scene;
        if (!scene_) {
            Screenshots own;
            if (findScreenshots(libDir, own)) scene_ = own.scene;
        }
        return scene_ != nullptr;
    }
    void frameStarts() {
        startedCpu_ = threadCpuMs();
        started_ = Clock::now();
        if (first_ == Clock::time_point()) first_ = started_;
    }
    void frameEnds(long frame) {
        const Clock::time_point done = Clock::now();
        last_ = done;
        char name[256];
        scene_(name, sizeof name);
        const std::string screen = fileNameOf(name);
        Screen& s = screens_[screen];
        const double ms = std::chrono::duration<double, std::milli>(done - started_).count();
        ++s.frames;
        s.totalMs += ms;
        if (ms > s.maxMs) {
            s.maxMs = ms;
            s.maxFrame = frame;
        }
        if (ms > kBusyMs) {
            ++s.busy;
            busyFrames_.push_back({frame, screen, ms, threadCpuMs() - startedCpu_});
        }
        ++frames_;
    }
    bool write(double step) const {
        std::FILE* out = std::fopen(path_.c_str(), "w");
        if (!out) return false;
        for (const auto& entry : screens_)
            std::fprintf(out, "screen %s %ld %.3f %.3f %ld %ld\n", entry.first.c_str(), entry.second.frames,
                         entry.second.totalMs, entry.second.maxMs, entry.second.busy, entry.second.maxFrame);
        for (const BusyFrame& b : busyFrames_) std::fprintf(out, "busy %ld %s %.3f %.3f\n", b.frame, b.screen.c_str(), b.ms, b.cpuMs);
        struct rusage use {};
        getrusage(RUSAGE_SELF, &use);
        std::fprintf(out, "run %ld %.3f %.3f %ld\n", frames_, frames_ * step,
                     std::chrono::duration<double, std::milli>(last_ - first_).count(), use.ru_maxrss);
        return std::fclose(out) == 0;
    }

private:
    // A frame over this leaves a phone's game thread too little of its 16.7 ms.
    static constexpr double kBusyMs = 4;
    struct Screen {
        long frames = 0;
        double totalMs = 0, maxMs = 0;
        long busy = 0;  // frames over kBusyMs
        long maxFrame = -1;
    };
    struct BusyFrame {
        long frame;
        std::string screen;
        double ms, cpuMs;
    };
    static double threadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    std::vector<BusyFrame> busyFrames_;
    double startedCpu_ = 0;
    std::string path_;
    unsigned long long (*scene_)(char*, int) = nullptr;
    std::map<std::string, Screen> screens_;
    long frames_ = 0;
    Clock::time_point started_, first_, last_;
};

bool check(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return true;
    std::fprintf(stderr, "host: Java exception in %s\n", what);
    env->ExceptionDescribe();
    env->ExceptionClear();
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);  // keep our lines in order with the shell's
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    std::vector<TouchSection> touches;
    if (!o.touches.empty() && !loadTouches(o.touches, touches)) return 2;
    // The game reads switched server addresses from here, as a device would
    // from its debug settings.
    if (!o.gameUrl.empty()) setenv("MIVET_GAME_SERVER_URL", o.gameUrl.c_str(), 1);
    if (!o.resourceUrl.empty()) setenv("MIVET_RESOURCE_SERVER_URL", o.resourceUrl.c_str(), 1);

    std::string cp = "-Djava.class.path=" + o.jar;
    std::string lp = "-Djava.library.path=" + o.libDir;
    std::vector<JavaVMOption> opts;
    opts.push_back({const_cast<char*>(cp.c_str()), nullptr});
    opts.push_back({const_cast<char*>(lp.c_str()), nullptr});
    opts.push_back({const_cast<char*>("-Dmivet.shell.echo=true"), nullptr});
    if (o.checkJni) opts.push_back({const_cast<char*>("-Xcheck:jni"), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(opts.size());
    args.options = opts.data();
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        std::fprintf(stderr, "host: cannot start the Java VM\n");
        return 1;
    }
    std::printf("host: Java VM started (shell %s)\n", o.jar.c_str());

    std::string pkg = MIVET_HOST_SHELL_PACKAGE_PATH;
    jclass device = env->FindClass((pkg + "/Device").c_str());
    jclass rendererClass = env->FindClass((pkg + "/KiteRenderer").c_str());
    if (!check(env, "FindClass") || !device || !rendererClass) return 1;
    jmethodID loadLibrary = env->GetStaticMethodID(device, "loadLibrary", "()V");
    jmethodID start = env->GetStaticMethodID(device, "start", ("(Ljava/lang/String;Ljava/lang/String;)L" + pkg + "/StandInActivity;").c_str());
    jmethodID rendererOf = env->GetStaticMethodID(device, "renderer", ("()L" + pkg + "/KiteRenderer;").c_str());
    jmethodID step = env->GetStaticMethodID(device, "step", "()I");
    jmethodID surface = env->GetMethodID(rendererClass, "onSurfaceCreated", "(II)V");
    jmethodID began = env->GetMethodID(rendererClass, "touchBegan", "(IFF)V");
    jmethodID moved = env->GetMethodID(rendererClass, "touchMoved", "(IFF)V");
    jmethodID ended = env->GetMethodID(rendererClass, "touchEnded", "(IFF)V");
    jmethodID cancelled = env->GetMethodID(rendererClass, "touchCancelled", "(IFF)V");
    jclass webViews = env->FindClass((pkg + "/ZPWebViewDispatcherNotify").c_str());
    jmethodID navigate = webViews ? env->GetStaticMethodID(webViews, "navigate", "(ILjava/lang/String;)Z") : nullptr;
    if (!check(env, "GetMethodID") || !navigate) return 1;

    env->CallStaticVoidMethod(device, loadLibrary);
    if (!check(env, "System.loadLibrary")) return 1;
    std::printf("host: libmivet loaded\n");
    Screenshots shots;
    const bool wantShots = !o.shots.empty() || !o.shotDir.empty() || !o.untilScene.empty() || o.afterStartupDebug ||
                           touches.size() > 1;
    if (wantShots && !findScreenshots(o.libDir, shots)) {
        std::fprintf(stderr, "host: the loaded library has no screenshot entries\n");
        return 1;
    }
    Typing typing;
    bool types = false;
    for (const TouchSection& section : touches)
        for (const auto& entry : section.touches) types = types || entry.second.phase == "type" || entry.second.phase == "key";
    if (types && !findTyping(o.libDir, typing)) {
        std::fprintf(stderr, "host: the loaded library has no typing entries\n");
        return 1;
    }
    ReplaceScreen replaceScreen = nullptr;
    if (o.afterStartupDebug && !(replaceScreen = findReplace(o.libDir))) {
        std::fprintf(stderr, "host: the loaded library has no navigation unit to call\n");
        return 1;
    }
    if (!o.shotDir.empty() && !makeDirs(o.shotDir)) {
        std::fprintf(stderr, "host: cannot make the screenshot folder %s\n", o.shotDir.c_str());
        return 1;
    }
    FrameReport frameReport;
    if (!o.frameReport.empty() && !frameReport.begin(o.frameReport, o.libDir, shots)) {
        std::fprintf(stderr, "host: the loaded library has no running scene to report frames by\n");
        return 1;
    }
    ::mkdir(o.data.c_str(), 0775);
    jstring data = env->NewStringUTF(o.data.c_str());
    jstring assets = o.assets.empty() ? nullptr : env->NewStringUTF(o.assets.c_str());
    env->CallStaticObjectMethod(device, start, data, assets);
    if (!check(env, "initNativeContext")) return 1;
    std::printf("host: framework started (data %s)\n", o.data.c_str());

    jobject renderer = env->CallStaticObjectMethod(device, rendererOf);
    env->CallVoidMethod(renderer, surface, o.width, o.height);
    if (!check(env, "nativeInit")) return 1;
    std::printf("host: surface %dx%d created\n", o.width, o.height);
    std::fflush(stdout);

    unsigned long long lastScene = 0;
    int sceneShots = 0;
    auto sceneShot = [&](long f) {
        char name[256];
        lastScene = shots.scene(name, sizeof name);
        char number[16];
        std::snprintf(number, sizeof number, "%03d", sceneShots++);
        screenshot(shots, o.shotDir + "/" + number + "-" + fileNameOf(name) + ".png", o, f);
    };
    bool lastShot = false;
    auto next = std::chrono::steady_clock::now();
    std::string untilName = o.untilScene;
    int untilArrival = 1;
    if (const std::size_t hash = untilName.rfind('#'); hash != std::string::npos) {
        untilArrival = std::max(1, std::atoi(untilName.c_str() + hash + 1));
        untilName.erase(hash);
    }
    if (!untilName.empty()) untilName = o.untilMoment ? momentKey(untilName) : fileNameOf(untilName);
    // Arrivals of each screen class, counted when the running screen changes.
    long endFrame = -1;  // set when the awaited scene is first seen
    long frames = o.frames;
    std::map<std::string, int> arrivals;
    // A screen replaced by a new one of its own class arrives again.
    unsigned long long current = 0;  // the running screen, as the library names it
    long momentsSeen = 0;
    // A screen's arrival or a moment's report after frame f: the sections
    // and the end anchored on it.
    auto arrive = [&](const std::string& key, const char* what, long f) {
        const int arrival = ++arrivals[key];
        for (std::size_t i = 1; i < touches.size(); ++i) {
            TouchSection& section = touches[i];
            if (touches[i - 1].origin < 0) break;
            if (section.origin >= 0 || section.anchor != key || section.arrival != arrival) continue;
            section.origin = f + 1;
            std::printf("host: frame %ld touch section %zu starts on %s\n", f, i, what);
        }
        if (!untilName.empty() && endFrame < 0 && key == untilName && arrival == untilArrival) {
            endFrame = f + o.untilFrames;
            if (endFrame < frames) frames = endFrame;
            std::printf("host: frame %ld reached %s\n", f, what);
        }
    };
    const bool anchored = touches.size() > 1;
    for (long f = 0; f < frames; ++f) {
        std::vector<Touch> due;
        const TouchSection* playing = nullptr;
        for (const TouchSection& section : touches) {
            if (section.origin < 0) break;
            playing = &section;
        }
        if (playing) {
            auto range = playing->touches.equal_range(f - playing->origin);
            for (auto it = range.first; it != range.second; ++it) due.push_back(it->second);
        }
        for (const Touch& t : due) {
            if (t.phase == "shot") continue;
            if (t.phase == "navigate") {
                std::string url = t.shot;
                for (size_t at; (at = url.find("{game}")) != std::string::npos;) url.replace(at, 6, o.gameUrl);
                std::printf("host: frame %ld navigate %s\n", f, t.shot.c_str());
                jstring u = env->NewStringUTF(url.c_str());
                env->CallStaticBooleanMethod(webViews, navigate, 1, u);
                env->DeleteLocalRef(u);
                check(env, "navigate");
                continue;
            }
            if (t.phase == "type" || t.phase == "key") {
                // The text may be a password: only its length is told.
                const int n = t.phase == "type" ? typing.type(t.shot.c_str()) : typing.pressReturn();
                if (n < 0) std::printf("host: frame %ld %s: no edit box is focused\n", f, t.phase.c_str());
                else if (t.phase == "type") std::printf("host: frame %ld type %d characters\n", f, n);
                else std::printf("host: frame %ld key return\n", f);
                continue;
            }
            jmethodID m = t.phase == "began" ? began : t.phase == "moved" ? moved : t.phase == "ended" ? ended : cancelled;
            std::printf("host: frame %ld touch %s %d (%.0f, %.0f)\n", f, t.phase.c_str(), t.id, t.x, t.y);
            env->CallVoidMethod(renderer, m, t.id, t.x, t.y);
            check(env, "touch");
        }
        if (frameReport.on()) frameReport.frameStarts();
        env->CallStaticIntMethod(device, step);
        if (frameReport.on()) frameReport.frameEnds(f);
        if (!check(env, "frame")) return 1;
        for (const Touch& t : due)
            if (t.phase == "shot" && !o.shotDir.empty()) screenshot(shots, o.shotDir + "/" + t.shot + ".png", o, f);
        if (replaceScreen) {
            // Between frames on the game thread, as a screen's own replace.
            char name[256];
            shots.scene(name, sizeof name);
            if (fileNameOf(name) == "mivet.SceneMypage") {
                std::printf("host: frame %ld start-up done: my page replaced by the developer screen\n", f);
                replaceScreen(SceneId::Debug);
                replaceScreen = nullptr;
            }
        }
        for (const Shot& s : o.shots)
            if (s.frame == f) screenshot(shots, s.file, o, f);
        if (!o.shotDir.empty()) {
            char none[1];
            lastShot = false;
            if (shots.scene(none, sizeof none) != lastScene) {
                sceneShot(f);
                lastShot = true;
            }
        }
        if ((anchored || !untilName.empty()) && shots.scene) {
            char name[256];
            // A new screen of the class arrives too when it replaces one of its own.
            const unsigned long long running = shots.scene(name, sizeof name);
            const std::string now = fileNameOf(name);
            if (running != current) {
                current = running;
                arrive(now, name, f);
            }
            for (const long reported = shots.moment(-1, nullptr, 0); momentsSeen < reported; ++momentsSeen) {
                char moment[256];
                shots.moment(momentsSeen, moment, sizeof moment);
                std::printf("host: frame %ld moment %s\n", f, moment);
                arrive(momentKey(moment), moment, f);
            }
        }
        std::fflush(stdout);
        if (o.realtime) {
            next += std::chrono::microseconds(static_cast<long>(o.step * 1e6));
            std::this_thread::sleep_until(next);
        }
    }
    // The last frame, unless its scene's first frame was just written.
    if (!o.shotDir.empty() && frames > 0 && !lastShot) sceneShot(frames - 1);
    for (const Shot& s : o.shots)
        if (s.frame >= frames)
            std::fprintf(stderr, "host: frame %ld not reached, no screenshot %s\n", s.frame, s.file.c_str());
    if (!o.shotDir.empty()) std::printf("host: %d screenshots in %s\n", sceneShots, o.shotDir.c_str());
    std::printf("host: ran %ld frames\n", frames);
    if (frameReport.on() && !frameReport.write(o.step))
        std::fprintf(stderr, "host: cannot write the frame report %s\n", o.frameReport.c_str());
    const bool missed = !untilName.empty() && endFrame < 0;
    if (missed) std::fprintf(stderr, "host: %s not reached in %ld frames\n", o.untilScene.c_str(), frames);
    std::fflush(stdout);
    std::fflush(stderr);
    // The VM's own threads need not be joined; the device simply stops.
    _exit(missed ? 3 : 0);
}
