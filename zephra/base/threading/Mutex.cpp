/*
 * Wraps a default-attribute POSIX mutex, initialised and destroyed with its object, and reduces
 * pthread result codes to bools.
 */
#include "zephra/base/threading/Mutex.h"

#include <cerrno>

namespace zephraBase {
namespace Threading {

Mutex::Mutex() { pthread_mutex_init(&mutex_, nullptr); }

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

bool Mutex::lock() { return pthread_mutex_lock(&mutex_) != EINVAL; }

bool Mutex::unlock() { return pthread_mutex_unlock(&mutex_) == 0; }

}  // namespace Threading
}  // namespace zephraBase
