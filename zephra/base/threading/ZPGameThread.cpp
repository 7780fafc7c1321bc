/*
 * Keeps one thread id and a flag saying whether it counts, both atomic, so a check on one thread
 * can run alongside a record on another.
 */
#include "zephra/base/threading/ZPGameThread.h"

#include <atomic>
#include <thread>

#include "zephra/base/platform/ZPAndroid.h"

namespace zephraBase {
namespace Threading {

namespace {
std::atomic<bool> g_recorded{false};
std::atomic<std::thread::id> g_thread{};
}  // namespace

void GameThread::record() {
    // The id goes in before the flag, so a thread that sees the flag set never compares against an
    // unset id.
    g_thread.store(std::this_thread::get_id());
    g_recorded.store(true);
}

void GameThread::forget() { g_recorded.store(false); }

bool GameThread::isRecorded() { return g_recorded.load(); }

bool GameThread::isCurrent() { return !g_recorded.load() || g_thread.load() == std::this_thread::get_id(); }

void GameThread::check(const char* file, int line) {
    if (!isCurrent()) ZP_internal_abort(file, line, "called off the game thread");
}

}  // namespace Threading
}  // namespace zephraBase
