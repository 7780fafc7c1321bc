// The byte-stream interface of all file and memory reading and writing.
//
//   zephraBase::IO::Stream* s = zephraBase::IO::File::open(path, zephraBase::IO::FILE_MODE_READ);
//   if (s) {
//       int64_t n = s->read(buf, sizeof buf);   // bytes, 0 at the end, -1 on error
//       zephraBase::IO::ZPCloseStream(&s);      // deletes and nulls
//   }
//
// A stream belongs to the thread that uses it. Failures are results (-1,
// false); nothing here logs or throws.
#pragma once
#include <cstdint>

namespace zephraBase {
namespace IO {

enum tagSEEK_ORIGIN {
    SEEK_ORIGIN_BEGIN = 0,
    SEEK_ORIGIN_CURRENT = 1,
    SEEK_ORIGIN_END = 2,
};

class Stream {
public:
    // Stream kinds: single high bits.
    static constexpr unsigned KIND_NONE = 0x80000000u;
    static constexpr unsigned KIND_FILE = 0x40000000u;
    static constexpr unsigned KIND_MEMORY = 0x20000000u;

    virtual ~Stream();
    // ---- bytes; the base streams nothing (-1)
    virtual int64_t read(void* buffer, unsigned size, unsigned count);
    virtual int64_t read(void* buffer, unsigned size);
    virtual int64_t write(const void* data, unsigned size, unsigned count);
    virtual int64_t write(const void* data, unsigned size);
    // The new position, or -1.
    virtual int64_t seek(int64_t offset, tagSEEK_ORIGIN origin);
    virtual int64_t getPosition();
    virtual int64_t getLength();
    // ---- capabilities: left false by every stream here, and queried by none
    virtual bool canRead();
    virtual bool canWrite();
    virtual bool canSeek();
    // ---- extensions
    // Fills out with what id names; the base knows nothing (false).
    virtual bool queryInterface(int id, void* out);
    virtual void close();
    // Whether the stream can be used (a file stream: it is open).
    virtual bool validate() = 0;

    unsigned getKind() const { return kind_; }

protected:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool canRead_ = false;
    bool canWrite_ = false;
    bool canSeek_ = false;
    unsigned kind_ = KIND_NONE;
};

}  // namespace IO
}  // namespace zephraBase
