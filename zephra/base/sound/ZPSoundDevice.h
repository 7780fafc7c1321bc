// The sound device: 33 numbered player slots (0 to 32) over the platform's
// audio library, and one listener told when a reported sound starts and ends.
//
//   using namespace zephraBase::Sound;
//   Device::initialize();                       // once at start-up (again: nothing)
//   Media* m = Media::fromFile(path, ZP_SOUND_STREAM_TYPE_PLAIN, ZP_SOUND_AUDIO_FORMAT_AUTO);
//   Device* d = Device::getDevice();           // never null
//   d->bind(m, 3); d->setLoop(3, false); d->setGain(3, 0.6f); d->play(3);
//   ...
//   d->stop(3); d->unbind(3); Media::dispose(&m);   // unbind before deleting the media
//
// Threads: slot operations (bind, unbind, play, stop, setGain, setLoop,
// suspend, resume) come from the game thread. The listener is called on the
// audio library's own thread for the end of playback (and on the calling
// thread for its start), with no device lock held: it must only hand the
// event on (for example with handlerPost) and must not call the device
// there. Before a listener is destroyed, clear the field and unbind every
// slot that could still report.
#pragma once
#include <atomic>

#include "zephra/base/sound/ZPSoundTypes.h"

namespace zephraBase {
namespace Sound {

class Media;

class Device {
public:
    class DeviceEventListener {
    public:
        virtual ~DeviceEventListener() = default;
        virtual void soundDeviceEvent(SoundDeviceEvent::tagDEVICE_EVENT event, const DeviceEventArg* arg) {}
    };

    // The listener, set directly by its user; null: events are dropped.
    std::atomic<DeviceEventListener*> listener{nullptr};

    virtual ~Device() = default;

    // --- slots (an empty or unknown slot: false, nothing done)
    virtual bool bind(Media* media, int slot) { return false; }
    virtual bool unbind(int slot) { return false; }
    virtual bool stop(int slot) { return false; }
    virtual bool play(int slot) { return false; }
    virtual bool setGain(int slot, float gain) { return false; }
    virtual bool setLoop(int slot, bool loop) { return false; }

    // --- background and foreground: every slot, whatever the number
    virtual bool suspend(int slot);
    virtual bool resume(int slot);
    // Nothing to restore on this platform.
    virtual void restoreDeviceParams();

    // Hands an event to the listener, when one is set. Any thread.
    virtual void sendDeviceEvent(SoundDeviceEvent::tagDEVICE_EVENT event, const DeviceEventArg* arg);

    // --- the process-wide device
    // Makes the real device once; later calls do nothing and give the first
    // call's result. Safe from any thread.
    static bool initialize();
    // The real device, or (before initialize) one that does nothing. The
    // do-nothing device lives for the whole process, so a pointer taken
    // before initialize stays valid.
    static Device* getDevice();
    // Ends the real device; getDevice gives the do-nothing one again.
    static void terminate();

    // --- observers for tests
    static unsigned engineCreations();
    bool isSuspended() const { return suspended_.load(); }
    unsigned suspendCount() const { return suspends_.load(); }
    unsigned resumeCount() const { return resumes_.load(); }
    unsigned restoreCount() const { return restores_.load(); }

protected:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    virtual bool initializeInternal() { return false; }
    virtual bool terminateInternal() { return false; }

    // Counts an audio engine made by a platform device.
    static void noteEngineCreated();

private:
    std::atomic<bool> suspended_{false};
    std::atomic<unsigned> suspends_{0}, resumes_{0}, restores_{0};
};

}  // namespace Sound
}  // namespace zephraBase
