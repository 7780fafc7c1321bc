// What tests read and steer of the audio library stand-in (Audio.h): the
// record of every call, the players' state, injected failures, the default
// duration, and ending a sound at once.
//
//   android_audio::testing::clearCalls();
//   ... code under test plays a slot ...
//   auto info = android_audio::testing::players();      // state, level, loop
//   android_audio::testing::endNow(info[0].id);         // HeadAtEnd follows on the library's thread
//   android_audio::testing::failNext("Player.Realize", android_audio::kResourceError);
//
// Any thread.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "android/Audio.h"

namespace android_audio {
namespace testing {

// One call into the library, or one callback it made. `text` is
// "<Object kind or interface>.<Method>[ arguments]", for example
// "Play.SetPlayState Playing", "Volume.SetVolumeLevel -301",
// "Engine.CreateAudioPlayer uri=/a/b.m4a mime= container=Unspecified",
// "Callback.Play 1", "Callback.BufferQueue".
struct Call {
    unsigned object;   // the object's id (0 for createEngine)
    std::string text;
    Result result;
};

// The most recent calls, oldest first (the record keeps the last 100000).
std::vector<Call> calls();
std::vector<std::string> callTexts();
// The texts of one object's calls.
std::vector<std::string> callTexts(unsigned object);
void clearCalls();

// Makes the next call whose text starts with `prefix` fail with `result`
// (the call is still recorded, with its result, and has no effect).
void failNext(const std::string& prefix, Result result);
void clearFailures();

// The duration of a sound whose file tells none (not a WAV); 1000 ms unless set.
void setDefaultDurationMs(uint32_t ms);
uint32_t defaultDurationMs();

struct PlayerInfo {
    unsigned id = 0;
    Locator::Kind source = Locator::Kind::None;
    std::string uri;
    int fd = -1;              // the descriptor as given (the player keeps its own copy)
    int64_t start = 0, length = 0;
    std::string mime;
    Container container = Container::Unspecified;
    uint32_t channels = 0, sampleRateMilliHz = 0, bitsPerSample = 0, containerSize = 0, channelMask = 0;
    Endianness endianness = Endianness::Little;
    uint32_t buffers = 0;     // buffer slots of a queue player
    bool realized = false;
    PlayState state = PlayState::Stopped;
    uint32_t positionMs = 0, durationMs = 0;
    bool loop = false;
    int16_t level = 0;
    bool mute = false;
    uint32_t eventMask = 0;
    bool playCallback = false, queueCallback = false;
    uint32_t queued = 0;      // buffers waiting or playing
    uint64_t enqueuedBytes = 0;
};

// Live players, oldest first.
std::vector<PlayerInfo> players();
bool player(unsigned id, PlayerInfo* out);
// The id of an engine, mix or player object.
unsigned idOf(const Object* object);

// Ends what the player is playing now: a path or descriptor player reaches
// the end of its sound, a queue player finishes its current buffer. The
// consequences (HeadAtEnd, the buffer callback) follow on the library's
// thread. False when the player is not playing anything.
bool endNow(unsigned id);
// Raises HeadAtEnd on the library's thread whatever the player's state (an
// event already on its way when the state changed). Needs the event in the
// mask and a callback; false otherwise.
bool raiseHeadAtEnd(unsigned id);

// The library's callback thread: its id (default before it starts), whether
// it is attached to a Java VM, how many callbacks it has made.
std::thread::id callbackThread();
bool callbackThreadAttached();
uint64_t callbacksDelivered();
// Waits until no callback is due now or running; false at the deadline.
bool settle(std::chrono::milliseconds deadline = std::chrono::seconds(5));

}  // namespace testing
}  // namespace android_audio
