// A sound ready to bind to a device slot: a FIFO queue of sound streams
// (the current one is the oldest), owned by the media.
//
//   Media* m = Media::fromFile("/data/files/Cache/a.m4a", ZP_SOUND_STREAM_TYPE_PLAIN, ZP_SOUND_AUDIO_FORMAT_AUTO);
//   if (!m) return;                       // one "Media" error line was logged
//   Device::getDevice()->bind(m, 1);
//   ...
//   Device::getDevice()->unbind(1);       // always before the media goes
//   Media::dispose(&m);
//
// The user owns a media; a bound media must outlive its binding. Game
// thread; a media bound to a buffer-queue player is also read by the audio
// library's thread, through the device, which serialises those reads.
#pragma once
#include <cstdint>

#include "zephra/base/sound/ZPHkQueue.h"
#include "zephra/base/sound/ZPSoundStream.h"
#include "zephra/base/sound/ZPSoundTypes.h"

namespace zephraBase {
namespace IO {
class Stream;
}

namespace Sound {

class Media {
public:
    // Deletes every stream. The opaque pointer must be null by then.
    virtual ~Media();
    virtual void setPointer(void* pointer);
    // The current stream's type; ZP_SOUND_STREAM_TYPE_NOT_SET with no stream.
    virtual unsigned getStreamType();
    // The current stream's values; -1, 0 and 0 with no stream.
    virtual int getAudioChannels();
    virtual int getAudioSampleRate();
    virtual int getAudioBitsPerSample();
    // The current stream's PCM bytes (in *data) and their size. A stream with
    // none is dropped when more streams follow, and the next one asked.
    // Null and 0 when no stream has any.
    virtual int getAudioRawPCM(void** data);
    virtual void setAudioStreamPosition(int64_t position);
    // The current stream's loop count: -1 for true, 0 for false.
    virtual void setLoop(bool loop);
    virtual void setLoopEx(int count);
    virtual int getStreamCount();
    // Deletes every stream.
    virtual void CLOWS();
    // Moves the other media's streams to the end of this one's queue; the
    // other is left empty (a stream has one owner).
    virtual void SUCK(Media* other);
    // Appends a stream and takes ownership of it.
    virtual void addSoundStream(SoundStream* stream);

    // The current stream (null with none); still owned by the media.
    SoundStream* getCurrentStream();

    // --- factories (null on failure, with at most one "Media" error line)
    // Opens a file or packaged asset. Format 0 takes the hint from the name's
    // ending; a name with none of the four endings gives no media.
    static Media* fromFile(const char* path, unsigned type, int format);
    // Over an open IO stream; takes ownership of it on success only.
    static Media* fromStream(IO::Stream* stream, unsigned type, int format);
    // One stream of the type that is attached to nothing.
    static Media* create(unsigned type, int format);
    static Media* createEmptyMedia();
    // Deletes the media and nulls the pointer.
    static void dispose(Media** media);
    // ".wav", ".aif", ".mp3", ".m4a" at the very end (case matters), else def.
    static int getTypeHintFromFileExt(const char* path, int def);

protected:
    Media() = default;
    Media(const Media&) = delete;
    Media& operator=(const Media&) = delete;

private:
    util::hk_queue<SoundStream*> streams_;
    void* pointer_ = nullptr;
};

}  // namespace Sound
}  // namespace zephraBase
