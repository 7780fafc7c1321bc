// The file stream of the platform: a file-or-asset handle (ZPAndroidIO.h)
// with its path and mode.
//
//   zephraBase::IO::Impl::ZPFileStream_Android s;
//   if (s.open("se/tap.m4a", zephraBase::IO::FILE_MODE_READ_DESCRIPTOR)) {
//       zp_android_io_block_t* block = nullptr;
//       s.queryInterface(0, &block);   // (descriptor, start, length) of the bytes
//   }
//
// Straight through the descriptor or asset: no buffering. One thread.
#pragma once
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPFileStream.h"

namespace zephraBase {
namespace IO {
namespace Impl {

class ZPFileStream_Android : public FileStream {
public:
    // The longest path a stream keeps; a longer one is refused, not cut.
    static constexpr unsigned kMaxPath = 1022;

    ZPFileStream_Android();
    ~ZPFileStream_Android() override;

    bool open(const char* path, unsigned mode) override;
    bool open() override;
    const char* getInternalPathName() override;

    int64_t read(void* buffer, unsigned size, unsigned count) override;
    int64_t read(void* buffer, unsigned size) override;
    int64_t write(const void* data, unsigned size, unsigned count) override;
    int64_t write(const void* data, unsigned size) override;
    int64_t seek(int64_t offset, tagSEEK_ORIGIN origin) override;
    int64_t getPosition() override;
    int64_t getLength() override;
    // Any id: stores the address of the handle's descriptor block
    // (zp_android_io_block_t*) in *(zp_android_io_block_t**)out. False on a
    // closed stream. The block lives until the stream closes.
    bool queryInterface(int id, void* out) override;
    void close() override;
    bool validate() override;

    unsigned getMode() const { return mode_; }

protected:
    char path_[kMaxPath + 1];
    unsigned mode_;
    zp_android_io_t* handle_;
};

}  // namespace Impl
}  // namespace IO
}  // namespace zephraBase
