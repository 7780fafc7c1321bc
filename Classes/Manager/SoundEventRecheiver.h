// The sound device's listener for the sound player: hears the end of a
// voice (slots 10 and 11) and hands it to the game thread.
//
//   static SoundEventRecheiver* r = new SoundEventRecheiver();   // once, lives until the process ends
//   zephraBase::Sound::Device::getDevice()->listener = r;
//
// Threads: soundDeviceEvent runs on the audio library's thread with no lock
// held; it touches no player state and only posts the slot (with the slot's
// generation at that moment) through handlerPost. Everything that follows
// runs on the game thread. A post the shell refuses is dropped (one line).
#pragma once
#include "zephra/base/sound/ZPSoundDeviceEventDelegate.h"

class SoundEventRecheiver : public zephraBase::Sound::SoundDeviceEventDelegate<SoundEventRecheiver> {
public:
    ~SoundEventRecheiver() override;
    void soundDeviceEvent(zephraBase::Sound::SoundDeviceEvent::tagDEVICE_EVENT event,
                          const zephraBase::Sound::DeviceEventArg* arg) override;

private:
    static void onGameThread(void* context);
};
