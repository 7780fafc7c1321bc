#include "zephra/base/threading/Artillery.h"

#include <mutex>

namespace zephraBase {
namespace Threading {

namespace {
std::mutex g_mutex;
unsigned g_starts = 0;
}

bool Artillery::init() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_starts == 0) ++g_starts;
    return true;
}

bool Artillery::isRunning() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_starts > 0;
}

unsigned Artillery::startCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_starts;
}

}  // namespace Threading
}  // namespace zephraBase
