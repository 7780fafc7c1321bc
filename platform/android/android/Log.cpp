/*
 * Sends log lines to stderr and to one replaceable capture function. A single mutex guards the
 * capture and the echo switch, so echoed lines from several threads come out one at a time.
 */
#include "android/Log.h"

#include <cstdio>
#include <mutex>

namespace android_log {

namespace {
std::mutex g_mutex;
Capture g_capture;
bool g_echo = true;

char letter(int p) {
    switch (p) {
        case Verbose: return 'V';
        case Debug: return 'D';
        case Info: return 'I';
        case Warn: return 'W';
        case Error: return 'E';
        case Fatal: return 'F';
        default: return 'D';
    }
}
}  // namespace

void write(int priority, const char* tag, const char* text) {
    Capture fn;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_echo) std::fprintf(stderr, "%c/%s: %s\n", letter(priority), tag ? tag : "", text ? text : "");
        // Copied under the lock but called after its release, so a capture can call setCapture or
        // setEcho without deadlocking.
        fn = g_capture;
    }
    if (fn) fn(priority, tag ? tag : "", text ? text : "");
}

void setCapture(Capture fn) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_capture = std::move(fn);
}

void setEcho(bool on) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_echo = on;
}

}  // namespace android_log
