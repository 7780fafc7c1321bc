/*
 * Runs queued jobs one at a time on a single thread that sleeps on a condition while idle or
 * paused. Other threads change the flags under condMutex_ and signal; run rechecks them through
 * mayWake, pops one job and runs it with both locks released. Where both locks are held,
 * queueMutex_ is taken first. queued_ mirrors the queue length for code holding only condMutex_.
 */
#include "zephra/base/threading/Artillery_Std.h"

#include "zephra/base/platform/ZPAndroid.h"

namespace zephraBase {
namespace Threading {
namespace generic {

namespace {
const char* kTag = "Artillery";
const size_t kStackBytes = 1048576;
}  // namespace

Artillery_Std::Artillery_Std() = default;

// The thread is joined before the condition it waits on is destroyed.
Artillery_Std::~Artillery_Std() {
    shutdownInternal();
    if (condReady_) ZP__cond_destroy(&cond_);
}

void Artillery_Std::initInternal() {
    // A second call does nothing, even if the first failed to start the thread.
    if (started_) return;
    started_ = this;
    condMutex_.lock();
    idle_ = true;
    paused_ = false;
    condMutex_.unlock();
    // Made before the thread starts, because run may wait on it at once.
    condReady_ = ZP__cond_create(&cond_);
    if (!condReady_) ZP_android_log(6, kTag, "cond_create failed!");
    thread_.owner = this;
    thread_.entry = &Artillery_Std::mainLoop;
    if (!ZP__thread_start(&thread_, kStackBytes)) {
        ZP_android_log(6, kTag, "thread_create failed!");
        return;
    }
    threadStarted_.store(true);
}

void Artillery_Std::schedule(ArtilleryDelegate* job, tagMETHOD method) {
    if (!job) return;
    queueMutex_.lock();
    if (method == kFront) jobs_.push_front(job);
    else jobs_.push_back(job);
    queued_.store(jobs_.count());
    condMutex_.lock();
    // A thread that is not idle returns to the queue by itself and needs no signal. During a pause
    // idle_ is cleared here too, but paused_ keeps the thread asleep.
    if (idle_) {
        idle_ = false;
        if (condReady_) ZP__cond_signal(&cond_);
    }
    condMutex_.unlock();
    queueMutex_.unlock();
}

bool Artillery_Std::cancelJob(ArtilleryDelegate* job) {
    if (job) return false;
    cancelAll();
    return true;
}

// Reaches waiting jobs only; the one being run has already left the queue. A job whose hook
// returns 0 is not deleted.
void Artillery_Std::cancelAll() {
    Mutex::Scoped hold(queueMutex_);
    ArtilleryDelegate* job = nullptr;
    while (jobs_.pop_front(job)) {
        queued_.store(jobs_.count());
        if (job->cancelFromArtillery()) delete job;
    }
}

int Artillery_Std::handleInterrupt(unsigned flags) {
    Mutex::Scoped hold(condMutex_);
    // Pause wins when both flags are given. It does not interrupt a running job, only keeps the
    // next from starting.
    if (flags & kInterruptPause) {
        if (paused_) return 0;
        paused_ = true;
    } else if (flags & kInterruptResume) {
        if (!paused_) return 0;
        paused_ = false;
    }
    interrupt_.store(flags);
    if (flags & (kInterruptPause | kInterruptResume)) {
        if (paused_) {
            idle_ = true;
        } else {
            // Jobs that were queued before the pause run now instead of
            // waiting for an unrelated schedule to wake the thread.
            if (queued_.load() > 0) idle_ = false;
            if (condReady_) ZP__cond_signal(&cond_);
        }
    }
    return 0;
}

int Artillery_Std::stat() { return 4; }

void Artillery_Std::runImmediate(void*, void (*)(void*)) {}

// Returns once the queue has been drained, and does nothing if the thread never started or has
// already been joined.
void Artillery_Std::shutdownInternal() {
    if (!threadStarted_.load()) return;
    condMutex_.lock();
    shuttingDown_ = true;
    if (condReady_) ZP__cond_signal(&cond_);
    condMutex_.unlock();
    if (!thread_.detached.load()) ZP__thread_join(&thread_);
    threadStarted_.store(false);
}

void Artillery_Std::mainLoop(zp_thread_t*, void* owner) { static_cast<Artillery_Std*>(owner)->run(); }

bool Artillery_Std::mayWake() const {
    if (shuttingDown_) return true;  // a shutdown runs the queue even when paused
    if (interrupt_.load() & kInterruptNoWait) return true;
    return !idle_ && !paused_;
}

void Artillery_Std::run() {
    for (;;) {
        condMutex_.lock();
        // Tested in a loop, since a wait can end without any flag having changed.
        while (!mayWake()) {
            if (!condReady_ || !ZP__cond_wait(&cond_, &condMutex_)) {
                // Without a working condition the thread cannot sleep; end
                // rather than spin.
                condMutex_.unlock();
                ZP_android_log(6, kTag, "cond_wait failed!");
                return;
            }
        }
        condMutex_.unlock();

        ArtilleryDelegate* job = nullptr;
        queueMutex_.lock();
        // The queue may be empty here, for example after a resume with nothing waiting or a cancel
        // just before.
        if (!jobs_.pop_front(job)) job = nullptr;
        queued_.store(jobs_.count());
        // idle_ is set with queueMutex_ still held. Otherwise schedule could add a job between the
        // test and the assignment, and the thread would sleep with that job waiting.
        if (jobs_.empty()) {
            condMutex_.lock();
            idle_ = true;
            condMutex_.unlock();
        }
        queueMutex_.unlock();

        // A no-wait interrupt thus lets the thread through once, and the next turn waits again.
        interrupt_.store(0);

        if (job) {
            job->awakeFromArtillery();
            if (job->doneFromArtillery()) delete job;
        }

        condMutex_.lock();
        // Checked after the job has run, so jobs it queued itself are run too. With two waiting,
        // queued_ is 1 after the first and the loop goes on; at 0 it ends.
        bool finished = shuttingDown_ && queued_.load() == 0;
        condMutex_.unlock();
        if (finished) return;
    }
}

}  // namespace generic
}  // namespace Threading
}  // namespace zephraBase
