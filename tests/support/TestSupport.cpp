/*
 * Gives tests their common tools: temporary folders, small file helpers, log capture, a known
 * engine state and child programs. The file helpers report trouble through plain values such as an
 * empty string or -1 rather than by throwing. Both program runners start the child through
 * spawnLogged, reap it with waitpid and then read its log file back as the output. They differ in
 * the wait: runProgram blocks until the child ends, while runProgramKilled polls so that it can
 * kill it.
 */
#include "support/TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "android/Log.h"
#include "engine/kite.h"
#include "zephra/base/threading/ZPGameThread.h"

extern char** environ;

namespace testing_support {

namespace {
// Empties a folder depth first, since rmdir removes only empty ones. A path that cannot be opened
// is passed to rmdir all the same, and errors are ignored.
void removeTree(const std::string& path) {
    DIR* d = opendir(path.c_str());
    if (d) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            std::string p = path + "/" + n;
            struct stat st;
            // lstat does not follow links, so a link to a folder is itself unlinked and the folder
            // it points to keeps its contents.
            if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) removeTree(p);
            else unlink(p.c_str());
        }
        closedir(d);
    }
    rmdir(path.c_str());
}
}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mivet-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in a
    // null.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    path_ = buf.data();
}

TempDir::~TempDir() { removeTree(path_); }

// stat follows links, so a link whose target is gone counts as missing.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A missing file gives -1, which keeps it apart from an empty one at 0.
long fileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> listDir(const std::string& path) {
    std::vector<std::string> out;
    DIR* d = opendir(path.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") out.push_back(n);
    }
    closedir(d);
    // readdir promises no order; sorting lets tests compare the list directly.
    std::sort(out.begin(), out.end());
    return out;
}

LogCapture::LogCapture() {
    // The callback holds this, so the capture must be removed before the object goes, as the
    // destructor does. The mutex is there because lines can be logged on one thread while a test
    // reads them on another.
    android_log::setCapture([this](int prio, const std::string& tag, const std::string& text) {
        // Indexed by Android log priority, where 2 is verbose and 7 fatal: priority 4 gives
        // "I/tag: text". Values outside 0 to 7 become "?".
        static const char letters[] = "??VDIWEF";
        char p = prio >= 0 && prio < 8 ? letters[prio] : '?';
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(std::string(1, p) + "/" + tag + ": " + text);
    });
}

LogCapture::~LogCapture() { android_log::setCapture({}); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

bool LogCapture::contains(const std::string& needle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& l : lines_)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!pred()) {
        // One last check after the deadline, so a condition met during the final sleep still
        // counts. pred therefore runs at least once, even with a deadline of zero.
        if (std::chrono::steady_clock::now() > end) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void resetEngine() {
    // The test drives the game from its own thread.
    zephraBase::Threading::GameThread::record();
    kite::Director* d = kite::Director::getInstance();
    d->reset();
    d->setOpenGLView(kite::GLView::sharedOpenGLView());
    // 640 / 320 and 960 / 480 are both 2, so the design area fills the frame exactly, at the same
    // factor as the content scale set below.
    kite::GLView::sharedOpenGLView()->setFrameSize(640, 960);
    kite::GLView::sharedOpenGLView()->setDesignResolutionSize(320, 480, kite::kResolutionShowAll);
    d->setContentScaleFactor(2.0f);
    d->setAnimationInterval(1.0 / 60);
    d->setUseWallClock(false);
}

void frames(int n) {
    for (int i = 0; i < n; ++i) kite::Director::getInstance()->mainLoop();
}

namespace {

// Starts argv with its standard output and error together in logFile.
bool spawnLogged(const std::vector<std::string>& argv, const std::string& logFile, pid_t& pid) {
    // posix_spawn wants writable, null-terminated argument pointers. They point into this copy,
    // which is complete before the first pointer is taken and must outlive the call.
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (std::string& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Has to follow the open: descriptor 2 becomes a copy of descriptor 1, and the shared file
    // offset keeps output and errors from overwriting each other.
    posix_spawn_file_actions_adddup2(&io, 1, 2);
    // Uses posix_spawn, not posix_spawnp, so argv[0] must be a path; PATH is not searched.
    const bool started = raw[0] && posix_spawn(&pid, raw[0], &io, nullptr, raw.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&io);
    return started;
}

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& logFile) {
    ProgramRun r;
    pid_t pid = 0;
    int status = 0;
    // A child ended by a signal has no exit code and gives -1. If it was never started, r.status
    // keeps its default.
    if (!argv.empty() && spawnLogged(argv, logFile, pid) && waitpid(pid, &status, 0) == pid)
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = readFile(logFile);
    return r;
}

KilledRun runProgramKilled(const std::vector<std::string>& argv, const std::string& logFile,
                           const std::function<bool()>& killWhen, std::chrono::milliseconds deadline) {
    KilledRun r;
    pid_t pid = 0;
    if (!argv.empty() && spawnLogged(argv, logFile, pid)) {
        int status = 0;
        bool ended = false;
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!ended && std::chrono::steady_clock::now() < end) {
            // Looks for the child's own end before asking killWhen, so killed is not set for a
            // child already seen to have finished.
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended && killWhen()) {
                r.killed = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Reached with the child running either after killWhen held or at the deadline; only the
        // first sets killed. A child already reaped must not be signalled, as its pid may belong
        // to another process by then.
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    r.output = readFile(logFile);
    return r;
}

}  // namespace testing_support
