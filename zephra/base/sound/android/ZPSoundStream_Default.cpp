/*
 * Owns an IO stream and answers queries about the file behind it, as a descriptor with its range
 * or as a path. attachStream must come first, since queries fail without a file stream. unload
 * closes the stream but keeps its object, while dispose deletes it too.
 */
#include "zephra/base/sound/android/ZPSoundStream_Default.h"

#include <cstdlib>
#include <cstring>

#include "zephra/base/io/ZPFileStream.h"
#include "zephra/base/io/ZPAndroidIO.h"

namespace zephraBase {
namespace Sound {
namespace android {

SoundStream_Default::~SoundStream_Default() { dispose(); }

// May be called repeatedly, as each pointer is nulled after its release.
void SoundStream_Default::dispose() {
    std::free(pcm_);
    pcm_ = nullptr;
    bufferSize_ = 0;
    if (io_) {
        io_->close();
        delete io_;
    }
    io_ = nullptr;
    block_ = nullptr;
}

bool SoundStream_Default::unload() {
    if (io_) io_->close();
    block_ = nullptr;
    return true;
}

bool SoundStream_Default::isFileStream() const { return io_ && io_->getKind() == IO::Stream::KIND_FILE; }

// Other kinds of stream are accepted too, but every query on them fails.
bool SoundStream_Default::attachStream(IO::Stream* io, unsigned type, int format) {
    if (!io) return false;
    io_ = io;
    type_ = type;
    format_ = format;
    block_ = nullptr;
    if (isFileStream()) {
        if (!io_->queryInterface(0, &block_)) block_ = nullptr;
        io_->seek(0, IO::SEEK_ORIGIN_BEGIN);
    }
    return true;
}

// The id decides what out must point to: a SoundDescriptorBlock, or a buffer of at least 1024
// characters for the path.
bool SoundStream_Default::queryInterface(int id, void* out) {
    if (!out || !isFileStream()) return false;
    if (id == ZP_SOUND_QUERY_DESCRIPTOR) {
        // Asked afresh: a closed stream's descriptor may already name another file.
        zp_android_io_block_t* block = nullptr;
        if (!io_->queryInterface(0, &block) || !block) return false;
        block_ = block;
        auto* b = static_cast<SoundDescriptorBlock*>(out);
        b->descriptor = block->descriptor;
        b->start = block->start;
        b->length = block->length;
        return true;
    }
    if (id == ZP_SOUND_QUERY_PATH) {
        auto* fs = dynamic_cast<IO::FileStream*>(io_);
        if (!fs) return false;
        const char* path = fs->getInternalPathName();
        char* dst = static_cast<char*>(out);
        std::strncpy(dst, path ? path : "", 1023);
        // strncpy writes no terminator when the path has 1023 characters or more.
        dst[1023] = '\0';
        return true;
    }
    return false;
}

}  // namespace android
}  // namespace Sound
}  // namespace zephraBase
