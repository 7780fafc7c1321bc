/*
 * Implements the file stream as a thin layer over one ZP_android_io handle, where a null handle
 * means closed. Opening drops an earlier handle and remembers the path only on success, which lets
 * the no-argument open repeat it after a close. Reads, writes and seeks go straight to the handle
 * and return -1 on a closed stream.
 */
#include "zephra/base/io/ZPFileStream_Android.h"

#include <cstring>

namespace zephraBase {
namespace IO {
namespace Impl {

ZPFileStream_Android::ZPFileStream_Android() : mode_(FILE_MODE_READ_WRITE), handle_(nullptr) {
    kind_ = KIND_FILE;
    path_[0] = '\0';
}

ZPFileStream_Android::~ZPFileStream_Android() { close(); }

bool ZPFileStream_Android::open(const char* path, unsigned mode) {
    mode_ = mode;
    // A cut path would name another file.
    if (!path || std::strlen(path) > kMaxPath) return false;
    close();
    handle_ = ZP_android_io_open(path, mode);
    if (!handle_) return false;
    // The no-argument open passes path_ itself, and strcpy from a buffer onto itself is undefined.
    if (path != path_) std::strcpy(path_, path);
    return true;
}

bool ZPFileStream_Android::open() {
    if (handle_ || !path_[0]) return false;
    return open(path_, mode_);
}

const char* ZPFileStream_Android::getInternalPathName() { return path_; }

int64_t ZPFileStream_Android::read(void* buffer, unsigned size, unsigned count) {
    if (!handle_) return -1;
    // The widening comes before the multiplication: 65536 times 65536 would wrap to 0 in 32 bits
    // but gives 4294967296 here.
    return ZP_android_io_read(handle_, buffer, static_cast<int64_t>(size) * count);
}

int64_t ZPFileStream_Android::read(void* buffer, unsigned size) { return read(buffer, size, 1); }

int64_t ZPFileStream_Android::write(const void* data, unsigned size, unsigned count) {
    if (!handle_) return -1;
    return ZP_android_io_write(handle_, data, static_cast<int64_t>(size) * count);
}

int64_t ZPFileStream_Android::write(const void* data, unsigned size) { return write(data, size, 1); }

int64_t ZPFileStream_Android::seek(int64_t offset, tagSEEK_ORIGIN origin) {
    if (!handle_) return -1;
    return ZP_android_io_seek(handle_, offset, origin);
}

int64_t ZPFileStream_Android::getPosition() { return handle_ ? ZP_android_io_tell(handle_) : -1; }
int64_t ZPFileStream_Android::getLength() { return handle_ ? ZP_android_io_get_length(handle_) : -1; }

bool ZPFileStream_Android::queryInterface(int, void* out) {
    if (!handle_ || !out) return false;
    *static_cast<zp_android_io_block_t**>(out) = &handle_->block;
    return true;
}

void ZPFileStream_Android::close() {
    // A second close finds null and does nothing, so the destructor can follow an explicit close.
    if (handle_) ZP_android_io_close(&handle_);
    handle_ = nullptr;
}

bool ZPFileStream_Android::validate() { return handle_ != nullptr; }

}  // namespace Impl
}  // namespace IO
}  // namespace zephraBase
