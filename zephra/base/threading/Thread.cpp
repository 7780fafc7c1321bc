#include "zephra/base/threading/Thread.h"

#include <sys/select.h>

#include <cerrno>

namespace zephraBase {
namespace Threading {

namespace {
const size_t kStackBytes = 1048576;
}

Thread::Thread() {
    record_.owner = this;
    record_.entry = &Thread::entry;
}

Thread::~Thread() {
    Mutex::Scoped hold(mutex_);
    if (record_.started && !detached_ && !joined_) {
        detached_ = true;
        ZP__thread_detach(&record_);
    }
}

bool Thread::start() {
    {
        Mutex::Scoped hold(mutex_);
        if (record_.started) return false;
        // Running from here on, so a join straight after start waits.
        status_ = kRunning;
        joined_ = false;
    }
    if (ZP__thread_start(&record_, kStackBytes)) return true;
    setStatus(kStopped);
    return false;
}

void Thread::entry(zp_thread_t*, void* owner) {
    auto* self = static_cast<Thread*>(owner);
    self->setStatus(kRunning);
    self->body();
    self->setStatus(kStopped);
}

void Thread::join() {
    {
        Mutex::Scoped hold(mutex_);
        if (joined_) return;
        if (status_ == kRunning) status_ = kStopping;
        if (detached_ || !record_.started) return;
        joined_ = true;
    }
    ZP__thread_join(&record_);
}

void Thread::detach() {
    Mutex::Scoped hold(mutex_);
    if (detached_ || !record_.started) return;
    detached_ = true;
    ZP__thread_detach(&record_);
}

void Thread::setStatus(tagZP_THREAD_STATUS_T s) {
    Mutex::Scoped hold(mutex_);
    // A stop asked for while the body runs is not undone by its own start.
    if (s == kRunning && status_ == kStopping) return;
    status_ = s;
}

bool Thread::isRunning() {
    Mutex::Scoped hold(mutex_);
    return status_ == kRunning;
}

bool Thread::isStopping() {
    Mutex::Scoped hold(mutex_);
    return status_ == kStopping;
}

bool Thread::isStopped() {
    Mutex::Scoped hold(mutex_);
    return status_ == kStopped;
}

bool Thread::isDetached() {
    Mutex::Scoped hold(mutex_);
    return detached_;
}

void Thread::sleepMillis(long milliseconds) {
    if (milliseconds <= 0) return;
    timeval tv;
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    // Linux updates tv with the time left, so an interrupted sleep resumes.
    while (select(0, nullptr, nullptr, nullptr, &tv) < 0 && errno == EINTR) {
    }
}

}  // namespace Threading
}  // namespace zephraBase
