/*
 * Decodes fields from borrowed bytes, which must outlive the reader. The typed reads end in
 * take(), which alone checks the bounds and advances the position, and fail() sets the flag that
 * makes later takes refuse. Integers are assembled byte by byte, so the host's byte order and the
 * data's alignment do not matter.
 */
#include "zephra/base/io/ZPByteReader.h"

#include <cstring>

namespace zephraBase {
namespace IO {

ByteReader::ByteReader(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

bool ByteReader::fail() {
    ok_ = false;
    return false;
}

bool ByteReader::take(size_t n, const uint8_t** at) {
    // pos_ never exceeds size_, so the subtraction cannot wrap, whereas pos_ + n could for a huge
    // n.
    if (!ok_ || n > size_ - pos_) return fail();
    if (at) *at = data_ + pos_;
    pos_ += n;
    return true;
}

uint8_t ByteReader::u8() {
    const uint8_t* p = nullptr;
    return take(1, &p) ? p[0] : 0;
}

uint16_t ByteReader::u16() {
    const uint8_t* p = nullptr;
    if (!take(2, &p)) return 0;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int16_t ByteReader::i16() { return static_cast<int16_t>(u16()); }

uint32_t ByteReader::u32() {
    const uint8_t* p = nullptr;
    if (!take(4, &p)) return 0;
    // Bytes 78 56 34 12 (hex) give 0x12345678. Each is widened to unsigned first, since shifting a
    // promoted int by 24 could reach its sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

int32_t ByteReader::i32() { return static_cast<int32_t>(u32()); }

float ByteReader::f32() {
    uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void ByteReader::i32s(int32_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = i32();
}

void ByteReader::read(void* out, size_t n) {
    const uint8_t* p = nullptr;
    if (n == 0) return;
    if (take(n, &p))
        std::memcpy(out, p, n);
    else
        std::memset(out, 0, n);
}

bool ByteReader::holds(int64_t count, size_t each) {
    if (!ok_ || count < 0) return fail();
    // Dividing avoids an overflowing product: with 20 bytes left and 6 each, 20 / 6 is 3, so a
    // count of 3 passes and 4 fails. The position does not move.
    if (each > 0 && static_cast<uint64_t>(count) > remaining() / each) return fail();
    return true;
}

std::string ByteReader::textU16(size_t maxLength) {
    uint16_t n = u16();
    const uint8_t* p = nullptr;
    if (!ok_) return std::string();
    // The length field is already consumed when its value is refused, so position() then stands
    // just after it.
    if (n > maxLength) {
        fail();
        return std::string();
    }
    if (!take(n, &p)) return std::string();
    return std::string(reinterpret_cast<const char*>(p), n);
}

std::string ByteReader::textI32(size_t maxLength) {
    int32_t n = i32();
    const uint8_t* p = nullptr;
    if (!ok_) return std::string();
    if (n < 0 || static_cast<uint64_t>(n) > maxLength) {
        fail();
        return std::string();
    }
    if (!take(static_cast<size_t>(n), &p)) return std::string();
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
}

}  // namespace IO
}  // namespace zephraBase
