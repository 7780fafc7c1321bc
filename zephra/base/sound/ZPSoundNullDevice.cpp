#include "zephra/base/sound/ZPSoundNullDevice.h"

namespace zephraBase {
namespace Sound {

NullDevice* NullDevice::instance() {
    // Never destroyed: audio callbacks or late callers may still reach it at exit.
    static NullDevice* device = new NullDevice;
    return device;
}

}  // namespace Sound
}  // namespace zephraBase
