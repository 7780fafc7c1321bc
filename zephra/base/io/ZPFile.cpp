/*
 * Opens, reads and replaces files through the stream classes, so that callers need not name the
 * platform's stream type. A failed open deletes the new stream and returns null; a successful one
 * passes ownership to the caller. Both read calls share readUpTo, which leaves bytes filled only
 * on success and gives a reason otherwise. replace writes into an AtomicFileStream and finishes
 * with commit, which it reaches only if each write was complete.
 */
#include "zephra/base/io/ZPFile.h"

#include "zephra/base/io/ZPFileStream_Android.h"

namespace zephraBase {
namespace IO {

FileStream* File::open(const char* path, unsigned mode) {
    auto* s = new Impl::ZPFileStream_Android;
    if (!s->open(path, mode)) {
        delete s;
        return nullptr;
    }
    return s;
}

bool File::open(FileStream* stream, const char* path, unsigned mode) { return stream && stream->open(path, mode); }

bool File::open(FileStream* stream) { return stream && stream->open(); }

AtomicFileStream* File::openReplace(const char* path) {
    auto* s = new AtomicFileStream;
    if (!s->open(path, FILE_MODE_REPLACE)) {
        delete s;
        return nullptr;
    }
    return s;
}

namespace {

// At most maxBytes of the file; wholeOnly refuses a longer file instead of
// cutting it.
bool readUpTo(const char* path, std::vector<uint8_t>& bytes, int64_t maxBytes, bool wholeOnly,
              File::ReadError* why) {
    bytes.clear();
    File::ReadError result = File::ReadError::None;
    FileStream* in = File::open(path, FILE_MODE_READ);
    if (!in) {
        result = File::ReadError::Missing;
    } else {
        int64_t length = in->getLength();
        if (length < 0) {
            result = File::ReadError::Failed;
        } else if (length > maxBytes) {
            // With a 100-byte file and maxBytes 16, readAll stops with TooLong while readHead goes
            // on with length 16. A negative limit makes readHead succeed with no bytes.
            if (wholeOnly) result = File::ReadError::TooLong;
            length = maxBytes < 0 ? 0 : maxBytes;
        }
        // One read takes an unsigned count.
        if (result == File::ReadError::None && length > int64_t(UINT32_MAX)) result = File::ReadError::TooLong;
        // An empty file succeeds without a read call and leaves bytes empty.
        if (result == File::ReadError::None && length > 0) {
            bytes.resize(static_cast<size_t>(length));
            // A short read counts as a failure, so a partly filled buffer is never reported as
            // success.
            if (in->read(bytes.data(), static_cast<unsigned>(length)) != length) result = File::ReadError::Failed;
        }
        ZPCloseStream(&in);
    }
    if (result != File::ReadError::None) bytes.clear();
    if (why) *why = result;
    return result == File::ReadError::None;
}

}  // namespace

bool File::readAll(const char* path, std::vector<uint8_t>& bytes, int64_t maxBytes, ReadError* why) {
    return readUpTo(path, bytes, maxBytes, true, why);
}

bool File::readHead(const char* path, std::vector<uint8_t>& bytes, int64_t maxBytes, ReadError* why) {
    return readUpTo(path, bytes, maxBytes, false, why);
}

bool File::replace(const char* path, const void* data, size_t size, bool flush) {
    if (!data && size) return false;
    AtomicFileStream* s = openReplace(path);
    if (!s) return false;
    bool ok = true;
    const char* p = static_cast<const char*>(data);
    while (ok && size > 0) {
        // write takes an unsigned count, so large data goes in pieces of at most 1 GiB: 0x50000000
        // bytes become 0x40000000 and then 0x10000000. With size 0 the loop is skipped and commit
        // still runs.
        unsigned n = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
        ok = s->write(p, n) == n;
        p += n;
        size -= n;
    }
    ok = ok && s->commit(flush);
    delete s;
    return ok;
}

bool File::flushFileSystemOf(const char* path) {
    // Read access is enough, since the flush needs just some descriptor on the file system, and it
    // lets path be a folder.
    const int fd = path ? ZP_io_open(path, FILE_MODE_READ) : -1;
    if (fd < 0) return false;
    const bool ok = ZP_io_flush_filesystem(fd);
    ZP_io_close(fd);
    return ok;
}

void ZPCloseStream(Stream** p) {
    if (!p) return;
    delete *p;
    *p = nullptr;
}

}  // namespace IO
}  // namespace zephraBase
