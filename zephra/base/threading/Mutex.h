// A plain (non-recursive) POSIX mutex and a scoped holder for it.
//
//   zephraBase::Threading::Mutex m;
//   { zephraBase::Threading::Mutex::Scoped hold(m); ...guarded work... }
//
// Any thread. The mutex must outlive every holder; it is neither copied nor
// moved.
#pragma once
#include <pthread.h>

namespace zephraBase {
namespace Threading {

class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // True unless the system reports the mutex as invalid.
    bool lock();
    // True on success.
    bool unlock();

    pthread_mutex_t* native() { return &mutex_; }

    // Holds the mutex for the lifetime of the object.
    class Scoped {
    public:
        explicit Scoped(Mutex& m) : m_(m) { m_.lock(); }
        ~Scoped() { m_.unlock(); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Mutex& m_;
    };

private:
    pthread_mutex_t mutex_;
};

}  // namespace Threading
}  // namespace zephraBase
