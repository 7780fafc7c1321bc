// The sound device on the platform's audio library: one engine, one output
// mix and a player per bound slot (0 to 32).
//
//   auto* d = new Device_Android();   // Device::initialize makes the one the game uses
//   if (d->initializeInternal()) { d->bind(media, 10); d->play(10); }
//
// Threads: slot operations from the game thread. The bind lock guards the
// slot table against the players' callbacks on the library's thread (held
// only to change the table or to act on a callback, never while a player is
// made or ended, nor while the listener runs); the suspend lock serialises
// suspend and resume. Play, stop, gain and loop take neither.
#pragma once
#include <mutex>

#include "android/Audio.h"
#include "zephra/base/sound/ZPSoundDevice.h"

namespace zephraBase {
namespace Sound {
namespace android {

class Playback;

class Device_Android : public Device {
public:
    Device_Android();
    // Ends every player, the output mix and the engine that are left.
    ~Device_Android() override;

    bool bind(Media* media, int slot) override;
    bool unbind(int slot) override;
    bool stop(int slot) override;
    bool play(int slot) override;
    bool setGain(int slot, float gain) override;
    bool setLoop(int slot, bool loop) override;
    // Pauses every playing player and marks it suspended.
    bool suspend(int slot) override;
    // Plays every suspended player again from its start (reporting the start
    // again for reported media).
    bool resume(int slot) override;

    // Engine (with its engine interface), then output mix; every slot empty.
    // False, with one fatal line, when either fails.
    bool initializeInternal() override;
    // Unbinds what is bound, then ends the output mix and the engine.
    bool terminateInternal() override;

    // The slot's player (null when empty or out of range); game thread.
    Playback* playbackAt(int slot);

private:
    friend class Playback;

    // The event relay a reported media's player calls: start and finish only.
    static void relayEvent(void* device, Playback* player, SoundDeviceEvent::tagDEVICE_EVENT event);
    // Empties the slot under the bind lock and returns its player, detached.
    Playback* takeSlot(int slot);
    static void endPlayer(Playback* p);

    Playback* slots_[ZP_SOUND_SLOT_COUNT] = {};
    android_audio::Object* engineObject_ = nullptr;
    android_audio::EngineItf* engine_ = nullptr;
    android_audio::Object* outputMix_ = nullptr;
    std::mutex bindLock_;
    std::mutex suspendLock_;
};

}  // namespace android
}  // namespace Sound
}  // namespace zephraBase
