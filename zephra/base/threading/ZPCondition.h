// The framework's condition-variable functions over POSIX conditions.
//
//   zp_cond_t cond;
//   ZP__cond_create(&cond);
//   mutex.lock();
//   while (!ready) ZP__cond_wait(&cond, &mutex);
//   mutex.unlock();
//
// Any thread. A null condition gives false (2 for the timed wait).
#pragma once
#include <pthread.h>

#include <cstdint>

#include "zephra/base/threading/Mutex.h"

typedef pthread_cond_t zp_cond_t;

bool ZP__cond_create(zp_cond_t* cond);
// The caller holds mutex; it is released while waiting and held again on return.
bool ZP__cond_wait(zp_cond_t* cond, zephraBase::Threading::Mutex* mutex);
// Waits at most the given microseconds (wall-clock deadline): 0 when
// signalled, 1 on time-out, 2 on any other error.
int ZP__cond_timedwait(zp_cond_t* cond, zephraBase::Threading::Mutex* mutex, int64_t microseconds);
bool ZP__cond_signal(zp_cond_t* cond);
bool ZP__cond_destroy(zp_cond_t* cond);
