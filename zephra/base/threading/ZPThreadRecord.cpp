/*
 * Starts, joins and detaches pthreads through a caller-owned record, whose started and detached
 * fields decide which calls are accepted.
 */
#include "zephra/base/threading/ZPThreadRecord.h"

namespace {

void* trampoline(void* arg) {
    auto* record = static_cast<zp_thread_t*>(arg);
    if (record->entry) record->entry(record, record->owner);
    return nullptr;
}

}  // namespace

bool ZP__thread_start(zp_thread_t* record, size_t stackSize) {
    if (!record || record->started) return false;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setscope(&attr, PTHREAD_SCOPE_SYSTEM);
    pthread_attr_setstacksize(&attr, stackSize);
    // Reset before pthread_create, because the new thread may read it at once.
    record->detached.store(false);
    int rc = pthread_create(&record->handle, &attr, &trampoline, record);
    pthread_attr_destroy(&attr);
    record->started = rc == 0;
    return record->started;
}

bool ZP__thread_join(zp_thread_t* record) {
    if (!record || !record->started || record->detached.load()) return false;
    // Cleared before the blocking join, so a second join returns false and the record can be
    // started again.
    record->started = false;
    return pthread_join(record->handle, nullptr) == 0;
}

bool ZP__thread_detach(zp_thread_t* record) {
    // The exchange lets one detach through; started stays true, so a detached record cannot be
    // restarted.
    if (!record || !record->started || record->detached.exchange(true)) return false;
    return pthread_detach(record->handle) == 0;
}
