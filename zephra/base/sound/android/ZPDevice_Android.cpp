/*
 * Plays sounds through Android's audio engine, with at most one player in each slot. Start-up
 * makes the engine and then the output mix, and bind hands both to each player it builds from a
 * media's path, descriptor or PCM data. Play, stop, gain and loop calls go straight to the slot's
 * player. A player leaves its slot under the bind lock and is ended after the lock is released.
 */
#include "zephra/base/sound/android/ZPDevice_Android.h"

#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/sound/ZPSoundMedia.h"
#include "zephra/base/sound/android/ZPPlayback.h"

namespace zephraBase {
namespace Sound {
namespace android {

namespace {
const char kEngineTag[] = "SoundEngine";
const char kMixTag[] = "OutputMix";

bool validSlot(int slot) { return slot >= 0 && slot < ZP_SOUND_SLOT_COUNT; }
}  // namespace

Device_Android::Device_Android() = default;

// Finds only null pointers and empty slots when terminateInternal has already run, so ending twice
// is harmless.
Device_Android::~Device_Android() { terminateInternal(); }

// Each step needs the one before it, and a failed step destroys the object it was working on. When
// only the output mix fails, the result is false but the engine is kept until terminateInternal
// destroys it.
bool Device_Android::initializeInternal() {
    using namespace android_audio;
    Result r = createEngine(&engineObject_);
    if (r != kSuccess) {
        engineObject_ = nullptr;
        ZP_android_log(6, kEngineTag, "slCreateEngine create engine : %ld", static_cast<long>(r));
        return false;
    }
    r = engineObject_->realize();
    if (r != kSuccess) {
        engineObject_->destroy();
        engineObject_ = nullptr;
        ZP_android_log(6, kEngineTag, "Realize create engine : %ld", static_cast<long>(r));
        return false;
    }
    r = engineObject_->getInterface(&engine_);
    if (r != kSuccess) {
        engineObject_->destroy();
        engineObject_ = nullptr;
        engine_ = nullptr;
        ZP_android_log(6, kEngineTag, "GetInterface create engine : %ld", static_cast<long>(r));
        return false;
    }
    noteEngineCreated();
    for (auto& s : slots_) s = nullptr;

    r = engine_->createOutputMix(&outputMix_, {});
    if (r != kSuccess) {
        outputMix_ = nullptr;
        ZP_android_log(6, kMixTag, "CreateOutputMix create engine : %ld", static_cast<long>(r));
        return false;
    }
    r = outputMix_->realize();
    if (r != kSuccess) {
        outputMix_->destroy();
        outputMix_ = nullptr;
        ZP_android_log(6, kMixTag, "Realize create engine : %ld", static_cast<long>(r));
        return false;
    }
    return true;
}

bool Device_Android::terminateInternal() {
    // Players first: none may outlive the engine that made it.
    for (int i = 0; i < ZP_SOUND_SLOT_COUNT; ++i)
        if (Playback* p = takeSlot(i)) endPlayer(p);
    bool any = outputMix_ || engineObject_;
    // The mix was made by the engine, so it goes first.
    if (outputMix_) outputMix_->destroy();
    outputMix_ = nullptr;
    if (engineObject_) engineObject_->destroy();
    engineObject_ = nullptr;
    engine_ = nullptr;
    return any;
}

// The slot number must already be checked. Detaching happens under the lock the player's callback
// takes, and afterwards the caller alone holds the player and must pass it to endPlayer.
Playback* Device_Android::takeSlot(int slot) {
    std::lock_guard<std::mutex> lock(bindLock_);
    Playback* p = slots_[slot];
    slots_[slot] = nullptr;
    if (p) p->detach();
    return p;
}

void Device_Android::endPlayer(Playback* p) {
    // Outside the bind lock: ending waits for the player's callback, which
    // takes that lock.
    p->dispose();
    delete p;
}

bool Device_Android::bind(Media* media, int slot) {
    if (!validSlot(slot) || !media) return false;
    // The old player ends before the new one is tried, so a failed bind leaves the slot empty.
    if (Playback* old = takeSlot(slot)) endPlayer(old);

    auto* p = new Playback(slot, media, this);
    // The types are single bits: 0x20000000 passes this test, while plain 0x40000000 and the
    // not-set 0x80000000 give 0 and get no event function.
    if (media->getStreamType() & ZP_SOUND_STREAM_TYPE_REPORTED) p->setEventFunction(&Device_Android::relayEvent, this);

    bool made = false;
    SoundStream* stream = media->getCurrentStream();
    char path[1024] = {};
    // The path decides the source. "/data/a.m4a" is absolute and opened by name; "sound/a.m4a" is
    // not, so it is played from its descriptor, start and length. Without a usable descriptor, or
    // without a path at all, the player is fed PCM from the media.
    if (stream && stream->queryInterface(ZP_SOUND_QUERY_PATH, path)) {
        SoundDescriptorBlock block{-1, 0, 0};
        if (path[0] == '/') {
            // The player opens the file itself.
            stream->unload();
            made = p->initWithPath(engine_, outputMix_, path);
        } else if (stream->queryInterface(ZP_SOUND_QUERY_DESCRIPTOR, &block) && block.descriptor > 0) {
            made = p->initWithDescriptor(engine_, outputMix_, block.descriptor, block.start, block.length,
                                         stream->getContainerFormat());
        } else {
            made = p->initWithPcm(engine_, outputMix_, media->getAudioChannels());
        }
    } else {
        made = p->initWithPcm(engine_, outputMix_, media->getAudioChannels());
    }
    if (!made) {
        // This player never reached a slot, so it is ended directly without takeSlot.
        endPlayer(p);
        return false;
    }
    std::lock_guard<std::mutex> lock(bindLock_);
    slots_[slot] = p;
    return true;
}

bool Device_Android::unbind(int slot) {
    if (!validSlot(slot)) return false;
    Playback* p = takeSlot(slot);
    if (!p) return false;
    endPlayer(p);
    return true;
}

// Reads the slot without the bind lock, which relies on slot operations staying on one thread. The
// pointer is good only until the slot is bound again or unbound, or the device ends.
Playback* Device_Android::playbackAt(int slot) { return validSlot(slot) ? slots_[slot] : nullptr; }

bool Device_Android::play(int slot) {
    Playback* p = playbackAt(slot);
    return p && p->play();
}

bool Device_Android::stop(int slot) {
    Playback* p = playbackAt(slot);
    return p && p->stop();
}

bool Device_Android::setGain(int slot, float gain) {
    Playback* p = playbackAt(slot);
    // The player answers -1.0f when the gain could not be set; that becomes false here.
    return p && p->setGain(gain) != -1.0f;
}

bool Device_Android::setLoop(int slot, bool loop) {
    Playback* p = playbackAt(slot);
    return p && p->setLoop(loop);
}

bool Device_Android::suspend(int slot) {
    std::lock_guard<std::mutex> lock(suspendLock_);
    Device::suspend(slot);
    for (Playback* p : slots_) {
        // Only players that are playing get the mark, and resume starts only marked ones. With
        // slot 3 playing and slot 5 stopped, slot 3 alone comes back.
        if (p && p->isPlaying()) {
            p->setSuspended(true);
            p->pause();
        }
    }
    return true;
}

bool Device_Android::resume(int slot) {
    std::lock_guard<std::mutex> lock(suspendLock_);
    Device::resume(slot);
    for (Playback* p : slots_) {
        if (p && p->isSuspended()) {
            // Clearing the mark keeps a second resume from starting the same player again.
            p->setSuspended(false);
            p->play();
        }
    }
    return true;
}

void Device_Android::relayEvent(void* device, Playback* player, SoundDeviceEvent::tagDEVICE_EVENT event) {
    if (event != SoundDeviceEvent::DEVICE_EVENT_PLAY_START && event != SoundDeviceEvent::DEVICE_EVENT_PLAY_FINISH) return;
    // The argument lives on this stack frame, so a listener must copy the slot number before it
    // returns.
    DeviceEventArg arg{event, player->getSlot()};
    static_cast<Device_Android*>(device)->sendDeviceEvent(event, &arg);
}

}  // namespace android
}  // namespace Sound
}  // namespace zephraBase
