#include "zephra/base/sound/ZPSoundDevice.h"

#include <mutex>

namespace zephraBase {
namespace Sound {

namespace {
std::mutex g_mutex;
unsigned g_engines = 0;
}

bool Device::initialize() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_engines == 0) ++g_engines;
    return true;
}

unsigned Device::engineCreations() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_engines;
}

Device* Device::getDevice() {
    static Device device;
    return &device;
}

void Device::restoreDeviceParams() { ++restores_; }

void Device::suspend(int) {
    suspended_ = true;
    ++suspends_;
}

void Device::resume(int) {
    suspended_ = false;
    ++resumes_;
}

}  // namespace Sound
}  // namespace zephraBase
