/*
 * Builds sounds from paths or open IO streams and answers questions about them from the stream at
 * the front of a queue. The file and stream factories settle the format hint first, refuse what
 * the platform's player would not decode, then wrap the IO stream in a sound stream that becomes
 * the first queue entry. Reading PCM is the one query that changes the queue, since it discards
 * used-up streams on its way.
 */
#include "zephra/base/sound/ZPSoundMedia.h"

#include <cstdint>
#include <cstring>

#include "zephra/base/io/ZPFile.h"
#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/sound/android/ZPSoundStream_Default.h"

namespace zephraBase {
namespace Sound {

namespace {
const char kTag[] = "Media";

bool endsWith(const char* s, const char* end) {
    size_t n = std::strlen(s), m = std::strlen(end);
    // The length test comes first so that s + n - m never points before the string. For "a.m4a"
    // and ".m4a", n is 5 and m is 4, so the comparison starts at index 1.
    return n >= m && std::memcmp(s + n - m, end, m) == 0;
}

bool knownType(unsigned type) { return type == ZP_SOUND_STREAM_TYPE_PLAIN || type == ZP_SOUND_STREAM_TYPE_REPORTED; }

android::SoundStream_Default* newStream(unsigned type) {
    if (type == ZP_SOUND_STREAM_TYPE_REPORTED) return new android::SoundStream_Default_FS();
    return new android::SoundStream_Default();
}

// The hint check and the stream for an open IO stream; the media owns the IO
// stream on success only.
Media* attach(IO::Stream* io, unsigned type, int format) {
    android::SoundStream_Default* s = newStream(type);
    if (!s->attachStream(io, type, format)) {
        delete s;
        return nullptr;
    }
    Media* m = Media::createEmptyMedia();
    m->addSoundStream(s);
    return m;
}
}  // namespace

Media::~Media() {
    if (pointer_ != nullptr) ZP_internal_abort("zephra/base/sound/ZPSoundMedia", 44, "NULL == _pointer");
    CLOWS();
}

void Media::setPointer(void* pointer) { pointer_ = pointer; }

SoundStream* Media::getCurrentStream() { return streams_.empty() ? nullptr : streams_.front(); }

unsigned Media::getStreamType() {
    SoundStream* s = getCurrentStream();
    return s ? s->getStreamType() : ZP_SOUND_STREAM_TYPE_NOT_SET;
}

int Media::getAudioChannels() {
    SoundStream* s = getCurrentStream();
    return s ? s->getChannels() : -1;
}

int Media::getAudioSampleRate() {
    SoundStream* s = getCurrentStream();
    return s ? s->getSampleRate() : 0;
}

int Media::getAudioBitsPerSample() {
    SoundStream* s = getCurrentStream();
    return s ? s->getBitsPerSample() : 0;
}

// Walks from the front: with a used-up stream A followed by B, A is deleted and B is asked. The
// last stream stays even when it has no data, so the type, channel and rate queries still have
// something to answer from.
int Media::getAudioRawPCM(void** data) {
    void* found = nullptr;
    int size = 0;
    while (!streams_.empty()) {
        SoundStream* s = streams_.front();
        found = s->getPcmData();
        size = s->getBufferSize();
        if (found || streams_.size() == 1) break;
        // Used up: the next stream takes over.
        streams_.pop();
        delete s;
    }
    // A stream without data may still report a buffer size; null must always go with 0.
    if (!found) size = 0;
    if (data) *data = found;
    return size;
}

void Media::setAudioStreamPosition(int64_t position) {
    if (SoundStream* s = getCurrentStream()) s->seek(position);
}

void Media::setLoop(bool loop) { setLoopEx(loop ? -1 : 0); }

void Media::setLoopEx(int count) {
    if (SoundStream* s = getCurrentStream()) s->setLoopInt(count);
}

int Media::getStreamCount() { return static_cast<int>(streams_.size()); }

void Media::CLOWS() {
    for (SoundStream* s : streams_) delete s;
    streams_.clear();
}

void Media::SUCK(Media* other) {
    // Taking from itself would push into the deque while iterating over it, which invalidates the
    // iterators.
    if (!other || other == this) return;
    for (SoundStream* s : other->streams_) streams_.push(s);
    // Drops the pointers without deleting the streams; left in both queues, they would be deleted
    // twice.
    other->streams_.clear();
}

void Media::addSoundStream(SoundStream* stream) {
    if (stream) streams_.push(stream);
}

int Media::getTypeHintFromFileExt(const char* path, int def) {
    if (!path) return def;
    if (endsWith(path, ".wav")) return ZP_SOUND_AUDIO_FORMAT_WAV;
    if (endsWith(path, ".aif")) return ZP_SOUND_AUDIO_FORMAT_AIF;
    if (endsWith(path, ".mp3")) return ZP_SOUND_AUDIO_FORMAT_MP3;
    if (endsWith(path, ".m4a")) return ZP_SOUND_AUDIO_FORMAT_M4A;
    return def;
}

Media* Media::fromFile(const char* path, unsigned type, int format) {
    if (!path) path = "";
    // The four known endings give negative hints, while other names stay at 0. So "a.mp3" passes
    // the sign test below and "a.ogg" ends there with no media.
    if (format == ZP_SOUND_AUDIO_FORMAT_AUTO) format = getTypeHintFromFileExt(path, ZP_SOUND_AUDIO_FORMAT_AUTO);
    IO::FileStream* file = IO::File::open(path, IO::FILE_MODE_READ | IO::FILE_MODE_DESCRIPTOR);
    if (!file) {
        ZP_android_log(5, kTag, "open failed<%s>!!", path);
        return nullptr;
    }
    Media* m = nullptr;
    if (format >= 0) {
        // Would need a decoder of our own.
    } else if (!knownType(type)) {
        ZP_android_log(5, kTag, "stream failed<%s>!!", path);
    } else {
        m = attach(file, type, format);
    }
    // attach takes the file only when it succeeds, so on every failed path it is still ours to
    // close.
    if (!m) IO::ZPCloseStream(&file);
    return m;
}

Media* Media::fromStream(IO::Stream* stream, unsigned type, int format) {
    if (!stream) return nullptr;
    // Only a file stream has a name to take the hint from; other kinds left at AUTO stay at 0 and
    // are refused by the next test.
    if (format == ZP_SOUND_AUDIO_FORMAT_AUTO && stream->getKind() == IO::Stream::KIND_FILE) {
        if (auto* fs = dynamic_cast<IO::FileStream*>(stream))
            format = getTypeHintFromFileExt(fs->getInternalPathName(), ZP_SOUND_AUDIO_FORMAT_AUTO);
    }
    if (format >= 0) return nullptr;
    if (!knownType(type)) {
        // All 64 bits of the pointer, in the log's hexadecimal form.
        ZP_android_log(5, kTag, "stream failed<%lx>!!", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(stream)));
        return nullptr;
    }
    return attach(stream, type, format);
}

Media* Media::create(unsigned type, int format) {
    if (!knownType(type)) return nullptr;
    android::SoundStream_Default* s = newStream(type);
    s->setType(type, format);
    Media* m = createEmptyMedia();
    m->addSoundStream(s);
    return m;
}

Media* Media::createEmptyMedia() { return new Media(); }

void Media::dispose(Media** media) {
    if (!media) return;
    // A pointer that is already null is fine here, so disposing twice through the same variable
    // does nothing the second time.
    delete *media;
    *media = nullptr;
}

}  // namespace Sound
}  // namespace zephraBase
