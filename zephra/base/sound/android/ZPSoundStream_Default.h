// The platform's sound stream: no decoding of its own, it hands the device
// the file behind it (a path, or a descriptor with start and length for a
// packaged asset) so the platform's player decodes it.
//
//   auto* s = new SoundStream_Default();
//   s->attachStream(File::open(path, FILE_MODE_READ | FILE_MODE_DESCRIPTOR),
//                   ZP_SOUND_STREAM_TYPE_PLAIN, ZP_SOUND_AUDIO_FORMAT_M4A);
//   char p[1024]; s->queryInterface(ZP_SOUND_QUERY_PATH, p);
//   media->addSoundStream(s);   // the media owns it; it owns the IO stream
//
// Game thread.
#pragma once
#include "zephra/base/sound/ZPSoundStream.h"

struct zp_android_io_block_t;

namespace zephraBase {
namespace IO {
class Stream;
}
namespace Sound {
namespace android {

class SoundStream_Default : public SoundStream {
public:
    SoundStream_Default() = default;
    // Closes and deletes the IO stream, frees the PCM data.
    ~SoundStream_Default() override;

    unsigned getStreamType() override { return type_; }
    int getChannels() override { return channels_; }
    int getSampleRate() override { return sampleRate_; }
    int getBitsPerSample() override { return bitsPerSample_; }
    void* getPcmData() override { return pcm_; }
    int getBufferSize() override { return bufferSize_; }
    void setLoopInt(int count) override { loopCount_ = count; }
    // Closes the IO stream; its path stays known.
    bool unload() override;
    void dispose() override;
    int getStreamStat() override { return state_; }
    int getContainerFormat() override { return format_; }
    // ZP_SOUND_QUERY_DESCRIPTOR: the open file stream's descriptor block;
    // ZP_SOUND_QUERY_PATH: the file stream's path. False for any other IO
    // stream, or for a descriptor once the stream is closed.
    bool queryInterface(int id, void* out) override;
    // Keeps the IO stream (owning it) with the type and format; a file
    // stream is sought to 0. False for a null stream.
    bool attachStream(IO::Stream* io, unsigned type, int format) override;

    // Gives a stream that is attached to nothing its type and format.
    void setType(unsigned type, int format) {
        type_ = type;
        format_ = format;
    }
    int getLoopCount() const { return loopCount_; }

private:
    bool isFileStream() const;

    unsigned type_ = 0x80000000u;
    int channels_ = 0;
    int sampleRate_ = 0;
    int bitsPerSample_ = 16;
    void* pcm_ = nullptr;
    int bufferSize_ = 0;
    int loopCount_ = 1;
    int state_ = 0;
    int format_ = 0;
    IO::Stream* io_ = nullptr;
    zp_android_io_block_t* block_ = nullptr;  // inside io_, valid while it is open
};

// The same stream, used for the reported type.
class SoundStream_Default_FS : public SoundStream_Default {};

}  // namespace android
}  // namespace Sound
}  // namespace zephraBase
