// The pool behind Artillery: one worker thread, a job queue under the queue
// mutex, and a condition the idle thread sleeps on under the condition mutex.
//
//   generic::Artillery_Std pool;      // a private pool (the game uses Artillery::init)
//   pool.initInternal();
//   pool.schedule(job, Artillery::kBack);
//   pool.shutdownInternal();          // runs what is queued, then joins
//
// Lock order, everywhere: the queue mutex before the condition mutex; the
// condition mutex is never held while the queue mutex is taken. The idle,
// paused and shutting-down flags change only under the condition mutex.
// Jobs run on the worker with no pool lock held.
#pragma once
#include <atomic>
#include <cstddef>

#include "zephra/base/threading/Artillery.h"
#include "zephra/base/threading/Mutex.h"
#include "zephra/base/threading/ZPCondition.h"
#include "zephra/base/threading/ZPThreadRecord.h"
#include "zephra/base/threading/hk_reference_list.h"

namespace zephraBase {
namespace Threading {
namespace generic {

class Artillery_Std : public Artillery {
public:
    Artillery_Std();
    // Shuts a running pool down (every queued job runs first).
    ~Artillery_Std() override;

    void initInternal() override;
    void schedule(ArtilleryDelegate* job, tagMETHOD method) override;
    bool cancelJob(ArtilleryDelegate* job) override;
    int handleInterrupt(unsigned flags) override;
    int stat() override;
    void runImmediate(void* context, void (*fn)(void*)) override;
    void shutdownInternal() override;

    bool threadStarted() const { return threadStarted_.load(); }
    // Jobs waiting (not the one running).
    size_t queued() const { return queued_.load(); }

private:
    static void mainLoop(zp_thread_t* record, void* owner);
    void run();
    void cancelAll();
    bool mayWake() const;  // under the condition mutex

    Artillery_Std* started_ = nullptr;
    zp_thread_t thread_{};
    std::atomic<bool> threadStarted_{false};
    zp_cond_t cond_;
    bool condReady_ = false;
    Mutex queueMutex_;
    Mutex condMutex_;
    bool shuttingDown_ = false;
    util::hk_reference_list<ArtilleryDelegate*> jobs_;
    // The list's count, readable under the condition mutex alone (the wait
    // predicate may not take the queue mutex).
    std::atomic<size_t> queued_{0};
    bool idle_ = true;
    bool paused_ = false;
    std::atomic<unsigned> interrupt_{0};
};

}  // namespace generic
}  // namespace Threading
}  // namespace zephraBase
