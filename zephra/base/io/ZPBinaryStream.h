// A growable memory stream: the body of a synchronous web response, or any
// bytes built up before they go somewhere else.
//
//   zephraBase::IO::BinaryStream s;
//   s.write("abc", 3);
//   s.seek(0, zephraBase::IO::SEEK_ORIGIN_BEGIN);
//   char out[3];
//   s.read(out, 3);            // 3
//   s.seek(1, zephraBase::IO::SEEK_ORIGIN_END);   // counts back: position 2
//
// Seeking from the end counts back from the end (seek(3, END) on 10 bytes is
// position 7), unlike a file stream. The stream owns its buffer; one thread.
#pragma once
#include <cstddef>

#include "zephra/base/io/ZPStream.h"

namespace zephraBase {
namespace IO {

class BinaryStream : public Stream {
public:
    BinaryStream();
    // Room for initialSize bytes at first; the content is still empty.
    explicit BinaryStream(unsigned initialSize);
    ~BinaryStream() override;

    using Stream::read;
    using Stream::write;
    // Copies what is left after the cursor, up to size x count bytes; the
    // count copied (0 at the end or at a position outside the content).
    int64_t read(void* buffer, unsigned size, unsigned count) override;
    // Writes size x count bytes at the cursor, growing the content as needed
    // (a gap left by a seek past the end reads as zeros); the count written,
    // or -1 at a position before the start or when memory runs out.
    int64_t write(const void* data, unsigned size, unsigned count) override;
    // origin BEGIN: offset; CURRENT: cursor + offset; END: length - offset.
    // Another origin gives -1 and leaves the cursor.
    int64_t seek(int64_t offset, tagSEEK_ORIGIN origin) override;
    int64_t getPosition() override;
    int64_t getLength() override;
    // Frees the buffer and empties the stream.
    void close() override;
    bool validate() override;
    // Writes count copies of byte at the cursor; the new position, or -1.
    virtual int64_t padding(unsigned char byte, unsigned count);

    // The content (length bytes); null while empty. Valid until the next
    // write or close.
    const unsigned char* getBuffer() const { return buffer_; }

private:
    bool reserve(int64_t end);

    int64_t cursor_ = 0;
    int64_t length_ = 0;
    int64_t capacity_ = 0;  // always a multiple of 4
    unsigned char* buffer_ = nullptr;
    bool ownsBuffer_ = true;
};

}  // namespace IO
}  // namespace zephraBase
