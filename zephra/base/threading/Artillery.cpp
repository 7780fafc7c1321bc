/*
 * Creates and publishes the process-wide pool, and gives the base class its do-nothing defaults.
 * init looks without a lock first, then again under g_initMutex before making the pool. The
 * pointer is stored last, so getInstance returns null or a pool whose start has been attempted.
 */
#include "zephra/base/threading/Artillery.h"

#include <atomic>
#include <mutex>

#include "zephra/base/threading/Artillery_Std.h"

namespace zephraBase {
namespace Threading {

namespace {
std::mutex g_initMutex;
std::atomic<Artillery*> g_instance{nullptr};
std::atomic<unsigned> g_starts{0};
}  // namespace

Artillery::~Artillery() = default;

void Artillery::initInternal() {}
void Artillery::schedule(ArtilleryDelegate*, tagMETHOD) {}
bool Artillery::cancelJob(ArtilleryDelegate*) { return false; }
int Artillery::handleInterrupt(unsigned) { return 0; }
int Artillery::stat() { return 4; }
void Artillery::runImmediate(void*, void (*)(void*)) {}
void Artillery::shutdownInternal() {}

// True even when the thread could not be started; isRunning tells the two cases apart.
bool Artillery::init() {
    if (g_instance.load(std::memory_order_acquire)) return true;
    // Start-up (a shell thread) and the first job submission (the GL thread)
    // may race here; only one pool is ever made.
    std::lock_guard<std::mutex> hold(g_initMutex);
    if (!g_instance.load(std::memory_order_relaxed)) {
        auto* pool = new generic::Artillery_Std();
        pool->initInternal();
        if (pool->threadStarted()) countStart();
        // The release store pairs with the acquire loads, so a thread that sees the pointer also
        // sees the initialised pool.
        g_instance.store(pool, std::memory_order_release);
    }
    return true;
}

Artillery* Artillery::getInstance() { return g_instance.load(std::memory_order_acquire); }

bool Artillery::isRunning() {
    auto* pool = dynamic_cast<generic::Artillery_Std*>(getInstance());
    return pool && pool->threadStarted();
}

unsigned Artillery::startCount() { return g_starts.load(); }

void Artillery::countStart() { g_starts.fetch_add(1); }

}  // namespace Threading
}  // namespace zephraBase
