// Little-endian binary data read over bytes the reader does not own, every
// read bounds-checked. The failure is sticky: after the first read past the
// end (or the first value the caller refuses) every later read fails too
// and gives zeros and empty texts, so a caller checks ok() once after a
// block of fields. ByteWriter (ZPByteWriter.h) writes the same forms.
//
//   zephraBase::IO::ByteReader in(bytes);          // a std::vector<uint8_t>, or (data, size)
//   int16_t count = in.i16();
//   if (!in.holds(count, 6)) return false;         // refused before anything is allocated
//   std::string name = in.textU16(32767);          // 16-bit length, then the bytes
//   float scale = in.f32();
//   if (!in.ok()) return false;                    // any of the above ran past the end
//
// Floats are IEEE-754 single precision. Texts are bytes as stored (no
// terminator, no encoding check). Plain values; any thread, one user.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zephraBase {
namespace IO {

class ByteReader {
public:
    ByteReader(const void* data, size_t size);
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

    bool ok() const { return ok_; }
    // Bytes read so far; a failed read does not move it, so after a failure
    // it tells where the data ran out.
    size_t position() const { return pos_; }
    size_t remaining() const { return size_ - pos_; }
    // Fails the reader for a value the caller's format refuses; false.
    bool fail();

    uint8_t u8();
    uint16_t u16();
    int16_t i16();
    uint32_t u32();
    int32_t i32();
    float f32();
    // count values in a row into out (zeros past a failure).
    void i32s(int32_t* out, size_t count);
    // n bytes copied into out; zero-filled when they are not all there.
    void read(void* out, size_t n);
    // The next n bytes in place, *at pointing at them (when given); false
    // when they are not all there.
    bool take(size_t n, const uint8_t** at = nullptr);
    // count records of at least `each` bytes each can still follow; fails
    // the reader otherwise (a negative count included).
    bool holds(int64_t count, size_t each);
    // A length (16-bit unsigned, or 32-bit signed), then that many bytes. A
    // length above maxLength, a negative one or one past the end fails.
    std::string textU16(size_t maxLength);
    std::string textI32(size_t maxLength);

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace IO
}  // namespace zephraBase
