// Helpers shared by the test suites: temporary folders, captured log lines,
// bounded waits and a clean director.
#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
long fileSize(const std::string& path);  // -1 when missing
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// Entries of a folder, sorted, without "." and "..".
std::vector<std::string> listDir(const std::string& path);

// A program run to its end with its standard output and error together in
// logFile: the exit status (-1 when it did not start or was killed) and
// what it printed.
struct ProgramRun {
    int status = -1;
    std::string output;
};
ProgramRun runProgram(const std::vector<std::string>& argv, const std::string& logFile);

// The same program killed with SIGKILL, as the system ends an app, as soon
// as killWhen() holds (polled while it runs). killed says whether that
// happened; a program that ended by itself first, or ran past deadline
// (then killed as well), leaves killed false.
struct KilledRun {
    bool killed = false;
    std::string output;
};
KilledRun runProgramKilled(const std::vector<std::string>& argv, const std::string& logFile,
                           const std::function<bool()>& killWhen, std::chrono::milliseconds deadline);

// Captures the Android log while alive; lines as "P/tag: text".
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& needle) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// How long a test waits for what another thread does (a transfer, a worker,
// a child process) before it calls it missing. Generous on purpose: a
// loaded machine or a sanitizer slows every thread many times over, a wait
// that succeeds returns as soon as its event comes, and only a real fault
// ever uses the whole of it. Waits on the game alone count frames instead
// (the clock is fixed-step). A wait for something that must NOT happen
// keeps its own short window: load can only make such a check pass.
constexpr std::chrono::seconds kPatience{300};

// Polls until pred() holds or the deadline passes; returns pred().
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds deadline = kPatience);

// Puts the engine back to a clean state: no scenes, no schedules, fixed
// step; the calling thread becomes the game thread.
void resetEngine();
// Runs n engine frames.
void frames(int n);

}  // namespace testing_support
