/*
 * Writes go through the base file stream into a temporary file, and commit() turns that file into
 * the target by rename. An open handle_ means a replacement is pending; commit() and close() both
 * end it, so the destructor's close() does nothing after a commit. Failures are recorded per
 * thread from errno, which is cleared before the work so that an older error is not reported.
 */
#include "zephra/base/io/ZPAtomicFileStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "zephra/base/io/ZPIO.h"

namespace zephraBase {
namespace IO {

namespace {
thread_local AtomicFileStream::Error t_lastError = AtomicFileStream::Error::None;

void noteFailure() { t_lastError = AtomicFileStream::errorOf(errno); }

// The rename reaches storage only when the directory holding it is flushed.
void flushDirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // The directory of "save/a.dat" is "save", of "/a.dat" it is "/", and a bare "a.dat" gives
    // ".".
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = ZP_io_open(dir.c_str(), FILE_MODE_READ);
    if (fd < 0) return;
    ZP_io_flush(fd);
    ZP_io_close(fd);
}
}  // namespace

AtomicFileStream::Error AtomicFileStream::lastError() { return t_lastError; }

AtomicFileStream::Error AtomicFileStream::errorOf(int e) {
    switch (e) {
        case ENOSPC:
        case EDQUOT: return Error::NoSpace;
        case EROFS:
        case EACCES:
        case EPERM: return Error::NotAllowed;
        default: return Error::Failed;
    }
}

AtomicFileStream::~AtomicFileStream() { close(); }

bool AtomicFileStream::open(const char* path, unsigned mode) {
    if (!path || !*path) return false;
    // A pending replacement is dropped first, while temp_ still names its file. Closing later
    // could delete the temporary just created when both opens use the same path.
    close();
    std::string temp = std::string(path) + ".tmp";
    unsigned m = FILE_MODE_WRITE | FILE_MODE_CREATE | FILE_MODE_TRUNCATE | (mode & FILE_MODE_READ);
    errno = 0;
    if (!ZPFileStream_Android::open(temp.c_str(), m)) {
        noteFailure();
        return false;
    }
    target_ = path;
    temp_ = temp;
    return true;
}

bool AtomicFileStream::open() { return false; }

// A short count is noted for lastError() but not remembered by the stream, so the caller must
// check the result and not commit after a failure.
int64_t AtomicFileStream::write(const void* data, unsigned size, unsigned count) {
    errno = 0;
    const int64_t n = ZPFileStream_Android::write(data, size, count);
    if (n != static_cast<int64_t>(size) * count) noteFailure();
    return n;
}

int64_t AtomicFileStream::write(const void* data, unsigned size) { return write(data, size, 1); }

const char* AtomicFileStream::getInternalPathName() { return target_.c_str(); }

bool AtomicFileStream::commit() {
    if (!handle_) return false;
    errno = 0;
    // The data is flushed before the rename, or a crash could leave the target's name on
    // incomplete content. The close on the next line runs even when the flush failed, so the
    // handle is released on both paths.
    bool ok = handle_->kind == 1 && ZP_io_flush(handle_->descriptor);
    ok = ZP_android_io_close(&handle_) && ok;
    handle_ = nullptr;
    ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        // Noted before the removal, which may change errno itself.
        noteFailure();
        ZP_io_remove(temp_.c_str());
        return false;
    }
    flushDirectoryOf(target_);
    t_lastError = Error::None;
    return true;
}

void AtomicFileStream::close() {
    if (!handle_) return;
    ZP_android_io_close(&handle_);
    handle_ = nullptr;
    ZP_io_remove(temp_.c_str());
}

}  // namespace IO
}  // namespace zephraBase
