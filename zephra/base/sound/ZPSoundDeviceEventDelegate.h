// The listener base a receiver class derives from; override soundDeviceEvent
// to hear of playback start and end (the default hears nothing).
//
//   class Receiver : public SoundDeviceEventDelegate<Receiver> {
//       void soundDeviceEvent(SoundDeviceEvent::tagDEVICE_EVENT e, const DeviceEventArg* a) override {
//           // audio thread: hand a->slot to the game thread, do nothing else
//       }
//   };
//   Device::getDevice()->listener = &receiver;
#pragma once
#include "zephra/base/sound/ZPSoundDevice.h"

namespace zephraBase {
namespace Sound {

template <class T>
class SoundDeviceEventDelegate : public Device::DeviceEventListener {
public:
    void soundDeviceEvent(SoundDeviceEvent::tagDEVICE_EVENT event, const DeviceEventArg* arg) override {}
};

}  // namespace Sound
}  // namespace zephraBase
