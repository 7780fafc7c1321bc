// One sound's data for the device: where it comes from (a file stream, a
// packaged asset, PCM bytes), its type and format hint. A Media holds a
// queue of them and owns them.
//
//   class Tone : public SoundStream { ... getPcmData() returns the samples ... };
//   media->addSoundStream(new Tone());   // played through a PCM buffer queue
//
// Game thread, except getPcmData and getBufferSize of a stream played from a
// buffer queue: the audio library's thread asks for the next buffer there
// (the device serialises these calls per player).
#pragma once
#include <cstdint>

namespace zephraBase {
namespace IO {
class Stream;
}

namespace Sound {

// What queryInterface(ZP_SOUND_QUERY_DESCRIPTOR) gives: a descriptor and the
// sound's start and length inside the file behind it.
struct SoundDescriptorBlock {
    int descriptor;
    int64_t start;
    int64_t length;
};

enum {
    // out: SoundDescriptorBlock*
    ZP_SOUND_QUERY_DESCRIPTOR = 0,
    // out: char[1024], filled with the stream's path (at most 1023 characters)
    ZP_SOUND_QUERY_PATH = 1,
};

class SoundStream {
public:
    virtual ~SoundStream() = default;
    // tagZP_SOUND_STREAM_TYPE
    virtual unsigned getStreamType() = 0;
    virtual int getChannels() = 0;
    virtual int getSampleRate() = 0;
    virtual int getBitsPerSample() = 0;
    // The PCM bytes to play next (null: none) and their size. The bytes stay
    // valid until the next call or the stream's end.
    virtual void* getPcmData() = 0;
    virtual int getBufferSize() = 0;
    virtual void setLoopInt(int count) = 0;
    virtual void seek(int64_t position) {}
    // Lets go of the underlying stream while the sound is not needed.
    virtual bool unload() { return true; }
    virtual bool reload() { return true; }
    virtual void dispose() = 0;
    virtual int getStreamStat() = 0;
    // tagZP_SOUND_AUDIO_FORMAT_T
    virtual int getContainerFormat() = 0;
    virtual bool queryInterface(int id, void* out) { return false; }
    // Takes ownership of io on success.
    virtual bool attachStream(IO::Stream* io, unsigned type, int format) = 0;
};

}  // namespace Sound
}  // namespace zephraBase
