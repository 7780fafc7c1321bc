// The link between a receiver and one job running a request for it, shared
// by both (std::shared_ptr), so that either side may end it first: the job
// when its transfer is over, the receiver when it is deleted early.
//
//   auto link = std::make_shared<AsyncWebRequestBinding>();
//   link->attach(job);     // the job, when it is made
//   link->detach();        // the receiver: no event reaches it after this returns
//   link->release();       // the job, just before the pool deletes it
//
// Any thread, except that detach must not be called from inside an event
// of the same request (the event holds the request mutex detach waits for).
#pragma once
#include "zephra/base/threading/Mutex.h"

namespace zephraBase {
namespace Net {

class AsyncWebRequestBinding {
public:
    // What the binding asks of the job.
    class Job {
    public:
        // Clears the job's receiver under the request's mutex.
        virtual void detach() = 0;

    protected:
        ~Job() = default;
    };

    void attach(Job* job);
    // Waits for an event being delivered to end, then stops every later one.
    void detach();
    // The job is ending; later detach calls do nothing.
    void release();
    // A job is still attached.
    bool isBound();

private:
    Threading::Mutex mutex_;  // guards job_; taken before the request mutex
    Job* job_ = nullptr;
};

}  // namespace Net
}  // namespace zephraBase
