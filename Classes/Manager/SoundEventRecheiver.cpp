/*
 * Carries the end of a voice across threads: soundDeviceEvent packs slot and generation into a
 * heap VoiceEnd, handlerPost queues it, and onGameThread unpacks it for
 * AppSoundPlayer::voiceFinished.
 */
#include "Manager/SoundEventRecheiver.h"

#include "Manager/AppSoundPlayer.h"
#include "zephra/base/net/ZPHandlerPost.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace {

// What travels to the game thread; the posted function frees it.
struct VoiceEnd {
    int slot;
    unsigned generation;
};

}  // namespace

SoundEventRecheiver::~SoundEventRecheiver() = default;

void SoundEventRecheiver::soundDeviceEvent(zephraBase::Sound::SoundDeviceEvent::tagDEVICE_EVENT event,
                                           const zephraBase::Sound::DeviceEventArg* arg) {
    if (event != zephraBase::Sound::SoundDeviceEvent::DEVICE_EVENT_PLAY_FINISH || !arg) return;
    if (arg->slot != AppSoundPlayer::kVoiceSlot && arg->slot != AppSoundPlayer::kVoiceSlot + 1) return;
    // The generation is read here, not on the game thread: by the time the post runs the slot may
    // hold a newer voice, and voiceFinished needs the old number to tell them apart.
    auto* end = new VoiceEnd{arg->slot, AppSoundPlayer::voiceGeneration(arg->slot)};
    // handlerPost has logged why it could not post.
    if (!handlerPost(&SoundEventRecheiver::onGameThread, end, 0)) delete end;
}

void SoundEventRecheiver::onGameThread(void* context) {
    auto* end = static_cast<VoiceEnd*>(context);
    AppSoundPlayer::voiceFinished(end->slot, end->generation);
    delete end;
}
