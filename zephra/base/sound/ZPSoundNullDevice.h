// The device that does nothing, standing in while no real device exists so
// that callers never test for one. Every slot operation gives false; suspend
// and resume give true (and are counted, like on every device).
//
//   Device* d = NullDevice::instance();   // what Device::getDevice gives before initialize
//
// Any thread; lives for the whole process.
#pragma once
#include "zephra/base/sound/ZPSoundDevice.h"

namespace zephraBase {
namespace Sound {

class NullDevice : public Device {
public:
    static NullDevice* instance();

private:
    NullDevice() = default;
};

}  // namespace Sound
}  // namespace zephraBase
