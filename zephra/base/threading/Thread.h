// A general framework thread: derive, put the work in body(), start().
// The framework itself never makes one (its one worker is the Artillery).
//
//   class Loader : public zephraBase::Threading::Thread {
//       void body() override { ...work... }
//   };
//   Loader t; t.start(); ...; t.join();
//
// start, join and detach belong to the owner's thread; the status queries
// are safe on any thread. The destructor detaches a thread that was neither
// joined nor detached, so the object must outlive a running body.
#pragma once
#include "zephra/base/threading/Mutex.h"
#include "zephra/base/threading/ZPThreadRecord.h"

namespace zephraBase {
namespace Threading {

class Thread {
public:
    enum tagZP_THREAD_STATUS_T { kRunning = 1, kStopping = 2, kStopped = 3 };

    Thread();
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // System scope, 1 MB stack; false when the thread cannot be created.
    bool start();
    // Marks the thread stopping and waits for the body to end (once).
    void join();
    void detach();

    bool isRunning();
    bool isStopping();
    bool isStopped();
    bool isDetached();

    // Blocks the calling thread for the given milliseconds (a select-based
    // sleep, so it holds no lock and wakes on time).
    static void sleepMillis(long milliseconds);

protected:
    virtual void body() = 0;

private:
    static void entry(zp_thread_t* record, void* owner);
    void setStatus(tagZP_THREAD_STATUS_T s);

    tagZP_THREAD_STATUS_T status_ = kStopped;
    bool detached_ = false;
    bool joined_ = false;
    zp_thread_t record_{};
    Mutex mutex_;  // guards status_, detached_ and joined_
};

}  // namespace Threading
}  // namespace zephraBase
