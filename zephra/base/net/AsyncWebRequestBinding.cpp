/*
 * Guards one job pointer so that a receiver's detach and the job's own ending cannot overlap.
 */
#include "zephra/base/net/AsyncWebRequestBinding.h"

namespace zephraBase {
namespace Net {

void AsyncWebRequestBinding::attach(Job* job) {
    Threading::Mutex::Scoped hold(mutex_);
    job_ = job;
}

void AsyncWebRequestBinding::detach() {
    Threading::Mutex::Scoped hold(mutex_);
    // The mutex stays held during this call, so a job calling release before its deletion has to
    // wait.
    if (job_) job_->detach();
    job_ = nullptr;
}

void AsyncWebRequestBinding::release() {
    Threading::Mutex::Scoped hold(mutex_);
    job_ = nullptr;
}

bool AsyncWebRequestBinding::isBound() {
    Threading::Mutex::Scoped hold(mutex_);
    return job_ != nullptr;
}

}  // namespace Net
}  // namespace zephraBase
