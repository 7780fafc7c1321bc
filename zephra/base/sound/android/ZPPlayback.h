// One bound slot's audio player on the platform's audio library: a path
// player, a descriptor player (packaged assets) or a PCM buffer-queue player.
//
//   Playback* p = new Playback(slot, media, device);
//   p->setEventFunction(relay, device);        // reported media only
//   if (!p->initWithPath(engine, mix, "/data/a.m4a")) { p->dispose(); delete p; }
//   p->setGain(0.5f); p->play(); ... p->stop();
//   p->detach(); p->dispose(); delete p;       // unbind
//
// Threads: the operations come from the game thread. The library calls the
// end-of-sound and buffer callbacks on its own thread; they take the
// device's bind lock, do nothing for a player being unbound, and report the
// finish through the event function with no lock held. dispose() waits for a
// callback still running. Media reads are serialised by the player's feed
// lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "android/Audio.h"
#include "zephra/base/sound/ZPSoundTypes.h"

namespace zephraBase {
namespace Sound {

class Media;

namespace android {

class Device_Android;
class Playback;

// Receives a player's start (on the calling thread) and finish (on the
// library's thread) events.
typedef void (*PlaybackEventFunction)(void* context, Playback* player, SoundDeviceEvent::tagDEVICE_EVENT event);

class Playback {
public:
    enum Kind {
        KIND_FILE = 1,   // from a path or a descriptor
        KIND_QUEUE = 2,  // from a PCM buffer queue
    };

    Playback(int slot, Media* media, Device_Android* device);
    ~Playback();

    void setEventFunction(PlaybackEventFunction fn, void* context);

    // Making the player; false (one fatal "ZPSound" line) when a step fails.
    bool initWithPath(android_audio::EngineItf* engine, android_audio::Object* mix, const char* path);
    // formatHint: tagZP_SOUND_AUDIO_FORMAT_T, choosing the MIME type.
    bool initWithDescriptor(android_audio::EngineItf* engine, android_audio::Object* mix, int fd, int64_t start,
                            int64_t length, int formatHint);
    // channels: the media's channel count.
    bool initWithPcm(android_audio::EngineItf* engine, android_audio::Object* mix, int channels);

    // Stops (with a "FORCE STOP" warning when it was not stopped) and ends
    // the player, waiting for a callback still running.
    void dispose();
    // Marks the player as being unbound: its callbacks do nothing from now.
    // Call with the device's bind lock held.
    void detach() { detached_.store(true); }

    // Plays from the start (a player already playing is left alone and
    // reports nothing); reports the start for reported media.
    bool play();
    bool stop();
    bool pause();
    bool isPlaying();
    bool isStopped();
    bool setLoop(bool loop);
    // Returns the previous gain, or -1 when the level could not be set.
    float setGain(float gain);

    bool isSuspended() const { return suspended_.load(); }
    void setSuspended(bool s) { suspended_.store(s); }
    bool isReady() const { return ready_; }
    int getSlot() const { return slot_; }
    int getKind() const { return kind_; }
    float getGain() const { return gain_; }
    // The library's player object (null before init or after dispose).
    android_audio::Object* getPlayerObject() const { return player_; }

    // Gain 0..1 to the library's volume level in millibels: 0 for 1, then
    // -1000 ln2 / ln(1 / (1 - gain)) down to gain 0.1; -32768 at 0.1 and below.
    static int16_t gainToMillibel(float gain);

private:
    static void playCallback(android_audio::PlayItf* caller, void* context, uint32_t event);
    static void queueCallback(android_audio::BufferQueueItf* caller, void* context);

    bool makePlayer(android_audio::EngineItf* engine, android_audio::Object* mix, const android_audio::Source& src);
    bool notReady();
    void headAtEnd();
    void nextBuffer();
    // Feed lock held. False when there was nothing to enqueue: the player is
    // then stopped.
    bool feedLocked();
    bool stopLocked();
    android_audio::PlayState state();
    void report(SoundDeviceEvent::tagDEVICE_EVENT event);

    int slot_;
    android_audio::Object* player_ = nullptr;
    android_audio::PlayItf* play_ = nullptr;
    android_audio::SeekItf* seek_ = nullptr;
    android_audio::VolumeItf* volume_ = nullptr;
    PlaybackEventFunction eventFn_ = nullptr;
    void* eventCtx_ = nullptr;
    std::atomic<bool> loop_{false};
    float gain_ = 1.0f;
    std::atomic<bool> suspended_{false};
    android_audio::BufferQueueItf* queue_ = nullptr;
    Media* media_;
    Device_Android* device_;
    uint32_t lastEnqueued_ = 0;
    int kind_ = 0;
    bool ready_ = false;
    bool reported_ = false;  // the media's type asks for start and finish events
    std::atomic<bool> detached_{false};
    std::mutex feed_;         // media reads and the last-enqueued size
};

}  // namespace android
}  // namespace Sound
}  // namespace zephraBase
