#include "zephra/base/sound/ZPSoundDevice.h"

#include <mutex>

#include "zephra/base/sound/ZPSoundNullDevice.h"
#include "zephra/base/sound/android/ZPDevice_Android.h"

namespace zephraBase {
namespace Sound {

namespace {
std::mutex g_mutex;                    // initialize and terminate
std::atomic<Device*> g_device{nullptr};  // the real device, once made
bool g_initialized = false;            // what the making gave
std::atomic<unsigned> g_engines{0};
}  // namespace

bool Device::suspend(int) {
    suspended_.store(true);
    ++suspends_;
    return true;
}

bool Device::resume(int) {
    suspended_.store(false);
    ++resumes_;
    return true;
}

void Device::restoreDeviceParams() { ++restores_; }

void Device::sendDeviceEvent(SoundDeviceEvent::tagDEVICE_EVENT event, const DeviceEventArg* arg) {
    if (DeviceEventListener* l = listener.load()) l->soundDeviceEvent(event, arg);
}

bool Device::initialize() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_device.load()) return g_initialized;
    // A device whose engine failed stays in place: its binds leave the
    // slots empty and the game plays without sound.
    auto* d = new android::Device_Android();
    g_initialized = d->initializeInternal();
    g_device.store(d);
    return g_initialized;
}

Device* Device::getDevice() {
    if (Device* d = g_device.load()) return d;
    return NullDevice::instance();
}

void Device::terminate() {
    std::lock_guard<std::mutex> lock(g_mutex);
    Device* d = g_device.exchange(nullptr);
    if (!d) return;
    d->terminateInternal();
    delete d;
    g_initialized = false;
}

unsigned Device::engineCreations() { return g_engines.load(); }
void Device::noteEngineCreated() { ++g_engines; }

}  // namespace Sound
}  // namespace zephraBase
