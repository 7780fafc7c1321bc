// The sound layer's shared codes: stream types, format hints and device
// events.
//
//   Media* m = Media::fromFile(path, ZP_SOUND_STREAM_TYPE_REPORTED, ZP_SOUND_AUDIO_FORMAT_AUTO);
//   // a listener then sees DEVICE_EVENT_PLAY_START and DEVICE_EVENT_PLAY_FINISH for its slot
#pragma once

namespace zephraBase {
namespace Sound {

// The kind of a sound stream. Only a reported stream's playback start and
// end reach the device's listener.
enum tagZP_SOUND_STREAM_TYPE : unsigned int {
    ZP_SOUND_STREAM_TYPE_PLAIN = 0x40000000u,
    ZP_SOUND_STREAM_TYPE_REPORTED = 0x20000000u,
    ZP_SOUND_STREAM_TYPE_NOT_SET = 0x80000000u,
};

// Format hints. Negative values leave decoding to the platform's player; 0
// means "take it from the file name"; 0 or above after that would need a
// decoder of our own, of which there is none.
enum tagZP_SOUND_AUDIO_FORMAT_T : int {
    ZP_SOUND_AUDIO_FORMAT_WAV = static_cast<int>(0x80000001u),
    ZP_SOUND_AUDIO_FORMAT_AIF = static_cast<int>(0x80000002u),
    ZP_SOUND_AUDIO_FORMAT_MP3 = static_cast<int>(0x80000003u),
    ZP_SOUND_AUDIO_FORMAT_M4A = static_cast<int>(0x80000004u),
    ZP_SOUND_AUDIO_FORMAT_AUTO = 0,
};

struct SoundDeviceEvent {
    enum tagDEVICE_EVENT {
        DEVICE_EVENT_PLAY_START = 1,
        DEVICE_EVENT_PLAY_FINISH = 2,
    };
};

// What a listener is told: the event and the slot it happened on.
struct DeviceEventArg {
    SoundDeviceEvent::tagDEVICE_EVENT event;
    int slot;
};

// The number of player slots (0 to 32).
constexpr int ZP_SOUND_SLOT_COUNT = 33;

}  // namespace Sound
}  // namespace zephraBase
