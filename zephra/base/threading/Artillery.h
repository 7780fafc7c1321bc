// The framework's job pool: one process-wide instance owning exactly one
// worker thread (1 MB stack) and a queue of ArtilleryDelegate jobs, run one
// at a time in queue order. Every asynchronous HTTP transfer runs here.
//
//   zephraBase::Threading::Artillery::init();   // at framework start; idempotent
//   Artillery::getInstance()->schedule(job, Artillery::kBack);
//
// init, getInstance and schedule are safe on any thread. The pool is never
// shut down in the game; shutdownInternal exists for private pools (tests).
#pragma once
#include "zephra/base/threading/ArtilleryDelegate.h"

namespace zephraBase {
namespace Threading {

class Artillery {
public:
    enum tagMETHOD : unsigned {
        kFront = 0x40000000,  // run next, before the jobs already waiting
        kBack = 0x80000000,   // the game's only choice
    };
    enum : unsigned {
        kInterruptPause = 0x400,
        kInterruptResume = 0x800,
        kInterruptNoWait = 0x4,
    };

    virtual ~Artillery();

    // Starts the pool.
    virtual void initInternal();
    // Queues a job; the pool owns it only once it has run (see ArtilleryDelegate).
    virtual void schedule(ArtilleryDelegate* job, tagMETHOD method);
    // Null: cancels every queued job and returns true. A given job: false.
    virtual bool cancelJob(ArtilleryDelegate* job);
    virtual int handleInterrupt(unsigned flags);
    virtual int stat();
    virtual void runImmediate(void* context, void (*fn)(void*));
    // Runs every queued job, then ends and joins the thread.
    virtual void shutdownInternal();

    // Makes and starts the one process-wide pool on the first call; later
    // calls do nothing. Returns whether the pool exists.
    static bool init();
    // The process-wide pool, null before init.
    static Artillery* getInstance();
    // The process-wide pool exists and its thread started.
    static bool isRunning();
    // How many process-wide pool threads this process started (never more
    // than one; private pools do not count).
    static unsigned startCount();

protected:
    Artillery() = default;
    static void countStart();
};

}  // namespace Threading
}  // namespace zephraBase
