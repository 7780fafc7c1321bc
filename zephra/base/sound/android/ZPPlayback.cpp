/*
 * Builds a player over one of three sources, drives its play state and turns the library's
 * callbacks into finish reports. The init methods differ only in the source they describe and meet
 * in makePlayer, which must succeed before the other operations do anything. For PCM, play
 * enqueues the first buffer and the buffer callback asks for the next, until feedLocked has none
 * to give and stops the player. Where both locks are needed, the device's bind lock is taken
 * before feed_.
 */
#include "zephra/base/sound/android/ZPPlayback.h"

#include <cmath>

#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/sound/ZPSoundMedia.h"
#include "zephra/base/sound/android/ZPDevice_Android.h"
#include "zephra/base/sound/android/ZPSoundResult.h"

namespace zephraBase {
namespace Sound {
namespace android {

using namespace android_audio;

namespace {
const char kTag[] = "Playback";
}

// The media's type is read once here, so a later change of type has no effect on this player. Null
// media counts as not reported.
Playback::Playback(int slot, Media* media, Device_Android* device)
    : slot_(slot),
      media_(media),
      device_(device),
      reported_(media && (media->getStreamType() & ZP_SOUND_STREAM_TYPE_REPORTED)) {}

// Harmless after an explicit dispose, which leaves player_ null and makes a second call return at
// once.
Playback::~Playback() { dispose(); }

void Playback::setEventFunction(PlaybackEventFunction fn, void* context) {
    eventFn_ = fn;
    eventCtx_ = context;
}

// Traced: gain 0.5 gives b = 0.5, l = 0.693 and a level of -1000; gain 0.9 gives b = 0.1, l =
// 2.303 and -301. Just above 0.1 the level is about -6578, so the result fits 16 bits.
int16_t Playback::gainToMillibel(float gain) {
    // Written as a negated test so that NaN also ends at the minimum.
    if (!(gain > 0.1f)) return kMillibelMin;
    float b = 1.0f - gain;
    // A gain above 1 makes b negative; clamped to 0 it counts as full gain.
    if (b < 0.0f) b = 0.0f;
    if (b > 1.0f) b = 1.0f;
    // ln(1/b) in double, rounded to single; the rest in single precision.
    // b = 0 (full gain) gives an infinite logarithm and a level of 0.
    float l = static_cast<float>(std::log(1.0 / static_cast<double>(b)));
    float level = -1000.0f * (0.6931472f / l);
    return static_cast<int16_t>(static_cast<int>(level));
}

// On a failure after creation, player_ stays set and ready_ stays false, so the caller's dispose
// skips the stop but still destroys the object.
bool Playback::makePlayer(EngineItf* engine, Object* mix, const Source& src) {
    if (!engine || !mix) {
        // A missing engine or mix is logged as if the creation call itself had failed.
        logSoundResult("CreateAudioPlayer", kPreconditionsViolated);
        return false;
    }
    bool queue = src.locator.kind == Locator::Kind::BufferQueue;
    std::vector<Iid> ids;
    // A queue player asks for no seek interface, so its seek_ stays null, which stopLocked relies
    // on.
    if (queue)
        ids = {Iid::BufferQueue, Iid::Play, Iid::Volume};
    else
        ids = {Iid::Play, Iid::Seek, Iid::Volume};
    Result r = engine->createAudioPlayer(&player_, src, Sink::outputMix(mix), ids);
    if (logSoundResult("CreateAudioPlayer", r)) {
        player_ = nullptr;
        return false;
    }
    kind_ = queue ? KIND_QUEUE : KIND_FILE;

    // The object is realized first because its interfaces can be fetched only from a realized
    // object.
    if (logSoundResult("init 1", player_->realize())) return false;
    if (logSoundResult("init 2", player_->getInterface(&play_))) return false;
    if (!queue && logSoundResult("init 2a", player_->getInterface(&seek_))) return false;
    if (logSoundResult("init 4", player_->getInterface(&volume_))) return false;
    if (logSoundResult("init 5", play_->registerCallback(&Playback::playCallback, this))) return false;
    // Only reported file players ask for the end event. A queue player notices its end when a feed
    // comes up empty.
    if (!queue && reported_ && logSoundResult("init 5a", play_->setCallbackEventsMask(kEventHeadAtEnd))) return false;
    if (queue) {
        if (logSoundResult("init 5b", player_->getInterface(&queue_))) return false;
        if (logSoundResult("init 5c", queue_->registerCallback(&Playback::queueCallback, this))) return false;
    }
    // Set last, so that operations refuse a player whose setup stopped halfway.
    ready_ = true;
    return true;
}

bool Playback::initWithPath(EngineItf* engine, Object* mix, const char* path) {
    return makePlayer(engine, mix, Source::uri(path ? path : "", "", Container::Unspecified));
}

bool Playback::initWithDescriptor(EngineItf* engine, Object* mix, int fd, int64_t start, int64_t length, int hint) {
    std::string mime;
    Container container = Container::Unspecified;
    switch (hint) {
        case ZP_SOUND_AUDIO_FORMAT_WAV: mime = "audio/x-wav"; container = Container::Wav; break;
        case ZP_SOUND_AUDIO_FORMAT_MP3: mime = "audio/x-wav"; container = Container::Mp3; break;
        case ZP_SOUND_AUDIO_FORMAT_M4A: mime = "audio/mp4"; container = Container::M4a; break;
        // Other hints leave the MIME type empty and the container unspecified.
        default: break;
    }
    return makePlayer(engine, mix, Source::descriptor(fd, start, length, mime, container));
}

bool Playback::initWithPcm(EngineItf* engine, Object* mix, int channels) {
    // The queue holds two buffers. A negative channel count becomes 0 first, since the unsigned
    // cast would turn -1 into 4294967295.
    Source src = Source::bufferQueue(2, channels < 0 ? 0 : static_cast<uint32_t>(channels), 44100000, 16, 16,
                                     kSpeakerFrontLeft | kSpeakerFrontRight, Endianness::Little);
    return makePlayer(engine, mix, src);
}

// Call without the bind lock or feed_ held: destroy waits for a running callback, and that
// callback may be waiting for either lock.
void Playback::dispose() {
    if (!player_) return;
    if (ready_ && !isStopped()) {
        ZP_android_log(4, kTag, "FORCE STOP");
        stop();
    }
    // Waits for a callback of this player still running on the library's thread.
    player_->destroy();
    // Cleared only after destroy returns, because a callback running until then still uses play_
    // and queue_.
    player_ = nullptr;
    play_ = nullptr;
    seek_ = nullptr;
    volume_ = nullptr;
    queue_ = nullptr;
    ready_ = false;
}

bool Playback::notReady() {
    if (ready_) return false;
    ZP_android_log(5, kTag, "Mapper Not Ready <%p>", static_cast<void*>(this));
    return true;
}

// A failed query reads as Stopped: stopLocked then does nothing and nextBuffer feeds no more.
PlayState Playback::state() {
    PlayState s = PlayState::Stopped;
    if (logSoundResult("GetPlayState", play_->getPlayState(&s))) return PlayState::Stopped;
    return s;
}

bool Playback::isPlaying() { return !notReady() && state() == PlayState::Playing; }
// A player that is not ready is neither playing nor stopped, so dispose tests ready_ before
// asking.
bool Playback::isStopped() { return !notReady() && state() == PlayState::Stopped; }

bool Playback::play() {
    if (notReady()) return false;
    if (state() == PlayState::Playing) return true;
    bool muted = false;
    // A failed mute query counts as not muted and does not keep the sound from playing.
    if (volume_->getMute(&muted) == kSuccess && muted) {
        ZP_android_log(4, kTag, "FORCE UNMUTE");
        logSoundResult("SetMute", volume_->setMute(false));
    }
    // A paused player is stopped first, which rewinds it; play restarts and does not continue from
    // the pause.
    if (state() != PlayState::Stopped) {
        ZP_android_log(4, kTag, "FORCE STOP");
        stop();
    }
    if (kind_ == KIND_QUEUE) {
        // feed_ is released before the report below, so a listener that calls stop does not lock
        // the same mutex twice.
        bool fed;
        {
            std::lock_guard<std::mutex> lock(feed_);
            fed = feedLocked();
        }
        // Nothing to play: the finish is reported and the player stays
        // stopped, with no start reported after it.
        if (!fed) {
            // This finish arrives on the thread that called play.
            report(SoundDeviceEvent::DEVICE_EVENT_PLAY_FINISH);
            return false;
        }
    }
    if (logSoundResult("SetPlayState", play_->setPlayState(PlayState::Playing))) return false;
    report(SoundDeviceEvent::DEVICE_EVENT_PLAY_START);
    return true;
}

bool Playback::stop() {
    if (notReady()) return false;
    std::lock_guard<std::mutex> lock(feed_);
    return stopLocked();
}

// Needs feed_ held. An already stopped player returns early with its queue and position untouched.
// Failures to clear or seek are logged, yet the stop still counts as done.
bool Playback::stopLocked() {
    if (state() == PlayState::Stopped) return true;
    if (logSoundResult("SetPlayState", play_->setPlayState(PlayState::Stopped))) return false;
    if (kind_ == KIND_QUEUE) {
        logSoundResult("Clear", queue_->clear());
        if (reported_) media_->setAudioStreamPosition(0);
        // A stopped queue player starts again from its first buffer.
        lastEnqueued_ = 0;
    }
    if (seek_) logSoundResult("SetPosition", seek_->setPosition(0));
    return true;
}

bool Playback::pause() {
    if (notReady()) return false;
    return !logSoundResult("SetPlayState", play_->setPlayState(PlayState::Paused));
}

bool Playback::setLoop(bool loop) {
    if (notReady()) return false;
    if (kind_ == KIND_QUEUE) {
        // The media's loop flag changes under feed_, as feedLocked may be reading the media on the
        // library's thread.
        std::lock_guard<std::mutex> lock(feed_);
        media_->setLoop(loop);
        return true;
    }
    // Stored before the library call because headAtEnd reads it on another thread; it keeps the
    // new value even if the call fails. The range from 0 to kTimeUnknown covers the whole sound.
    loop_.store(loop);
    return !logSoundResult("SetLoop", seek_->setLoop(loop, 0, kTimeUnknown));
}

// gain_ keeps the value as passed, unclamped, and is unchanged on failure. The first successful
// setGain(0.5f) returns 1.0.
float Playback::setGain(float gain) {
    if (notReady()) return -1.0f;
    if (logSoundResult("SetVolumeLevel", volume_->setVolumeLevel(gainToMillibel(gain)))) return -1.0f;
    float previous = gain_;
    gain_ = gain;
    return previous;
}

void Playback::report(SoundDeviceEvent::tagDEVICE_EVENT event) {
    if (eventFn_) eventFn_(eventCtx_, this, event);
}

// Unreported media plays as a single buffer. With 8820 bytes, the first call enqueues them and
// sets lastEnqueued_ to 8820; the next call sees it is not 0, stops the player and returns false.
// Reported media keeps feeding while data comes.
bool Playback::feedLocked() {
    void* data = nullptr;
    int size = media_->getAudioRawPCM(&data);
    if (data && size > 0 && (reported_ || lastEnqueued_ == 0)) {
        if (!logSoundResult("Enqueue", queue_->enqueue(data, static_cast<uint32_t>(size)))) {
            lastEnqueued_ = static_cast<uint32_t>(size);
            return true;
        }
        // A buffer the queue refuses ends the sound like running out of data.
    }
    stopLocked();
    // Needed besides the reset in stopLocked, which returns early when the player is already
    // stopped.
    lastEnqueued_ = 0;
    return false;
}

// --- the library's thread

void Playback::playCallback(PlayItf*, void* context, uint32_t event) {
    if (event & kEventHeadAtEnd) static_cast<Playback*>(context)->headAtEnd();
}

void Playback::queueCallback(BufferQueueItf*, void* context) { static_cast<Playback*>(context)->nextBuffer(); }

// Uses stopLocked because feed_ is already held and stop would lock it again. A stop that the
// library refuses produces no finish report.
void Playback::headAtEnd() {
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(device_->bindLock_);
        if (detached_.load() || !ready_) return;
        if (!loop_.load()) {
            std::lock_guard<std::mutex> feed(feed_);
            // A sound the game stopped meanwhile has not finished by itself.
            finished = state() != PlayState::Stopped && stopLocked();
        } else if (!suspended_.load() && state() == PlayState::Paused) {
            // A suspended loop stays paused until resume restarts it.
            logSoundResult("SetPlayState", play_->setPlayState(PlayState::Playing));
        }
    }
    // Nothing of this player is touched after the report: the listener may
    // already have moved on.
    if (finished) report(SoundDeviceEvent::DEVICE_EVENT_PLAY_FINISH);
}

// Takes the locks in the same order as headAtEnd; the opposite order could deadlock with it. Both
// are released before the report.
void Playback::nextBuffer() {
    bool fed = true;
    {
        std::lock_guard<std::mutex> lock(device_->bindLock_);
        if (detached_.load() || !ready_) return;
        std::lock_guard<std::mutex> feed(feed_);
        // Stopped by the game meanwhile: its queue was cleared on purpose.
        if (state() == PlayState::Stopped) return;
        fed = feedLocked();
    }
    if (!fed) report(SoundDeviceEvent::DEVICE_EVENT_PLAY_FINISH);
}

}  // namespace android
}  // namespace Sound
}  // namespace zephraBase
