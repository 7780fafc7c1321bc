// The audio library stand-in: an engine object, an output mix and audio
// players over three kinds of source, shaped like the platform's native audio
// library so the sound device's code is the code that would ship.
//
//   android_audio::Object* engine = nullptr;
//   android_audio::createEngine(&engine);
//   engine->realize();
//   android_audio::EngineItf* itf = nullptr;
//   engine->getInterface(&itf);
//   android_audio::Object* mix = nullptr;
//   itf->createOutputMix(&mix, {});
//   mix->realize();
//   android_audio::Source src = android_audio::Source::uri("/data/a.wav");
//   android_audio::Object* player = nullptr;
//   itf->createAudioPlayer(&player, src, android_audio::Sink::outputMix(mix),
//                          {android_audio::Iid::Play, android_audio::Iid::Seek, android_audio::Iid::Volume});
//   player->realize();
//   android_audio::PlayItf* play = nullptr;
//   player->getInterface(&play);
//   play->setPlayState(android_audio::PlayState::Playing);
//   ...
//   player->destroy(); mix->destroy(); engine->destroy();
//
// Nothing is decoded. A sound "plays" for a duration learnt at realise: the
// length of a WAV file's data at its byte rate, otherwise a configured
// default (AudioTesting.h); a buffer-queue player plays each buffer for its
// PCM length at 44100 Hz. Every call is recorded for tests.
//
// Threads: every call is safe from any thread. Play and buffer-queue
// callbacks run on the library's one long-lived thread (attached once to the
// Java VM when there is one), with no lock of the library held, so a callback
// may call back into the library. `destroy` of a player waits for a callback
// of that player running on the library's thread; called from that callback
// itself it does not wait and the object is freed when the callback returns.
//
// Playback rules:
// - A new player is stopped at position 0. Stopping rewinds to 0; pausing
//   keeps the position; playing runs from the position.
// - A path or descriptor player that reaches the end of its sound without
//   looping goes to Paused at the end and raises HeadAtEnd. With a loop set
//   (SeekItf::setLoop) it wraps to the loop start, keeps playing, and raises
//   HeadAtEnd at each wrap.
// - A buffer-queue player plays its queued buffers in order while Playing;
//   each finished buffer leaves the queue and calls the buffer-queue
//   callback. An empty queue leaves it Playing and silent until the next
//   enqueue. Stopping does not clear the queue; `clear` does.
// - Events reach the play callback only when their bit is in the mask.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace android_audio {

typedef uint32_t Result;
enum : Result {
    kSuccess = 0,
    kPreconditionsViolated = 1,
    kParameterInvalid = 2,
    kMemoryFailure = 3,
    kResourceError = 4,
    kResourceLost = 5,
    kIoError = 6,
    kBufferInsufficient = 7,
    kContentCorrupted = 8,
    kContentUnsupported = 9,
    kContentNotFound = 10,
    kPermissionDenied = 11,
    kFeatureUnsupported = 12,
    kInternalError = 13,
    kUnknownError = 14,
    kOperationAborted = 15,
    kControlLost = 16,
};

// Interface ids a player or mix can be asked for at creation.
enum class Iid { Engine, Play, Seek, Volume, BufferQueue };

enum class PlayState : uint32_t { Stopped = 1, Paused = 2, Playing = 3 };

// Play callback event bits.
enum : uint32_t {
    kEventHeadAtEnd = 0x1,
};

// The volume level range, in millibels.
constexpr int16_t kMillibelMin = -32768;
constexpr int16_t kMillibelMax = 0;

// The whole sound, for a loop end or a duration that is not known.
constexpr uint32_t kTimeUnknown = 0xFFFFFFFFu;

enum class Container { Unspecified, Wav, Mp3, M4a, Raw };

// Speaker bits of a PCM format.
enum : uint32_t {
    kSpeakerFrontLeft = 0x1,
    kSpeakerFrontRight = 0x2,
};

enum class Endianness { Big = 1, Little = 2 };

struct Locator {
    enum class Kind { None, Uri, FileDescriptor, BufferQueue, OutputMix };
    Kind kind = Kind::None;
    std::string uri;          // Uri: an absolute path
    int fd = -1;              // FileDescriptor: descriptor, start and length
    int64_t start = 0;
    int64_t length = 0;
    uint32_t buffers = 0;     // BufferQueue: how many buffers may be queued
    class Object* mix = nullptr;  // OutputMix
};

struct Format {
    enum class Kind { None, Mime, Pcm };
    Kind kind = Kind::None;
    std::string mime;         // Mime: the type ("" when none is given)
    Container container = Container::Unspecified;
    uint32_t channels = 0;    // Pcm
    uint32_t sampleRateMilliHz = 0;
    uint32_t bitsPerSample = 0;
    uint32_t containerSize = 0;
    uint32_t channelMask = 0;
    Endianness endianness = Endianness::Little;
};

struct Source {
    Locator locator;
    Format format;

    static Source uri(const std::string& path, const std::string& mime = "", Container c = Container::Unspecified);
    static Source descriptor(int fd, int64_t start, int64_t length, const std::string& mime, Container c);
    static Source bufferQueue(uint32_t buffers, uint32_t channels, uint32_t sampleRateMilliHz, uint32_t bits,
                              uint32_t containerSize, uint32_t channelMask, Endianness e);
};

struct Sink {
    Locator locator;
    static Sink outputMix(class Object* mix);
};

class EngineItf;
class PlayItf;
class SeekItf;
class VolumeItf;
class BufferQueueItf;

// An engine, output mix or player. Realise before asking for interfaces;
// an interface not asked for at creation is refused (kFeatureUnsupported).
class Object {
public:
    virtual Result realize() = 0;
    virtual Result getInterface(EngineItf** out) = 0;
    virtual Result getInterface(PlayItf** out) = 0;
    virtual Result getInterface(SeekItf** out) = 0;
    virtual Result getInterface(VolumeItf** out) = 0;
    virtual Result getInterface(BufferQueueItf** out) = 0;
    // Ends the object; the pointer and its interfaces are dead afterwards.
    virtual void destroy() = 0;

protected:
    virtual ~Object() = default;
};

class EngineItf {
public:
    virtual Result createOutputMix(Object** mix, const std::vector<Iid>& required) = 0;
    // The source's locator and format must agree: a path or descriptor with a
    // MIME format (or none), a buffer queue with a 16-bit PCM format.
    virtual Result createAudioPlayer(Object** player, const Source& source, const Sink& sink,
                                     const std::vector<Iid>& required) = 0;

protected:
    ~EngineItf() = default;
};

typedef void (*PlayCallback)(PlayItf* caller, void* context, uint32_t event);

class PlayItf {
public:
    virtual Result setPlayState(PlayState state) = 0;
    virtual Result getPlayState(PlayState* state) = 0;
    virtual Result getPosition(uint32_t* ms) = 0;
    virtual Result getDuration(uint32_t* ms) = 0;
    virtual Result registerCallback(PlayCallback fn, void* context) = 0;
    virtual Result setCallbackEventsMask(uint32_t mask) = 0;

protected:
    ~PlayItf() = default;
};

class SeekItf {
public:
    virtual Result setPosition(uint32_t ms) = 0;
    // Loops [startMs, endMs); endMs kTimeUnknown is the end of the sound.
    virtual Result setLoop(bool loop, uint32_t startMs, uint32_t endMs) = 0;

protected:
    ~SeekItf() = default;
};

class VolumeItf {
public:
    // kMillibelMin..kMillibelMax, else kParameterInvalid.
    virtual Result setVolumeLevel(int16_t millibels) = 0;
    virtual Result getVolumeLevel(int16_t* millibels) = 0;
    virtual Result setMute(bool mute) = 0;
    virtual Result getMute(bool* mute) = 0;

protected:
    ~VolumeItf() = default;
};

typedef void (*BufferQueueCallback)(BufferQueueItf* caller, void* context);

class BufferQueueItf {
public:
    // The bytes are read, not copied: they must stay valid until the buffer
    // has played or the queue is cleared. A full queue gives
    // kBufferInsufficient.
    virtual Result enqueue(const void* data, uint32_t size) = 0;
    virtual Result clear() = 0;
    virtual Result getState(uint32_t* count, uint32_t* playIndex) = 0;
    virtual Result registerCallback(BufferQueueCallback fn, void* context) = 0;

protected:
    ~BufferQueueItf() = default;
};

// One engine at a time: a second live engine gives kResourceError.
Result createEngine(Object** engine);

}  // namespace android_audio
