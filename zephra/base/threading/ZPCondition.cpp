/*
 * Forwards to POSIX conditions and reduces their result codes; callers recheck their predicate
 * after a wait, since wake-ups can be spurious.
 */
#include "zephra/base/threading/ZPCondition.h"

#include <cerrno>
#include <ctime>

bool ZP__cond_create(zp_cond_t* cond) {
    if (!cond) return false;
    return pthread_cond_init(cond, nullptr) == 0;
}

bool ZP__cond_wait(zp_cond_t* cond, zephraBase::Threading::Mutex* mutex) {
    if (!cond || !mutex) return false;
    return pthread_cond_wait(cond, mutex->native()) == 0;
}

int ZP__cond_timedwait(zp_cond_t* cond, zephraBase::Threading::Mutex* mutex, int64_t microseconds) {
    if (!cond || !mutex) return 2;
    timespec deadline;
    // The condition has default attributes, so pthread measures the absolute deadline on the
    // realtime clock.
    clock_gettime(CLOCK_REALTIME, &deadline);
    if (microseconds < 0) microseconds = 0;
    // The sum may pass one second, and pthread rejects tv_nsec of 1000000000 or more: 900000000
    // plus 1300000 microseconds gives 1200000000, so tv_sec gains 2 and tv_nsec becomes 200000000.
    int64_t nsec = static_cast<int64_t>(deadline.tv_nsec) + (microseconds % 1000000) * 1000;
    deadline.tv_sec += static_cast<time_t>(microseconds / 1000000 + nsec / 1000000000);
    deadline.tv_nsec = static_cast<long>(nsec % 1000000000);
    int rc = pthread_cond_timedwait(cond, mutex->native(), &deadline);
    if (rc == 0) return 0;
    return rc == ETIMEDOUT ? 1 : 2;
}

bool ZP__cond_signal(zp_cond_t* cond) {
    if (!cond) return false;
    return pthread_cond_signal(cond) == 0;
}

bool ZP__cond_destroy(zp_cond_t* cond) {
    if (!cond) return false;
    return pthread_cond_destroy(cond) == 0;
}
