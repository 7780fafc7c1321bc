/*
 * Encodes values as little-endian bytes and passes them all through write(), which picks the
 * buffer or the stream and keeps the failure flag and the byte count. Once the flag is set write()
 * returns at once, so callers can chain fields and check ok() at the end.
 */
#include "zephra/base/io/ZPByteWriter.h"

#include <cstring>
#include <limits>

#include "zephra/base/io/ZPStream.h"

namespace zephraBase {
namespace IO {

void ByteWriter::write(const void* data, size_t n) {
    if (!ok_ || n == 0) return;
    if (!data) {
        ok_ = false;
        return;
    }
    if (stream_) {
        const char* p = static_cast<const char*>(data);
        size_t left = n;
        while (left > 0) {
            // The stream takes an unsigned size, so large data goes out in parts of at most 1 GiB:
            // 2.5 GiB becomes 1, 1 and 0.5. If a later part fails, earlier ones are already in the
            // stream, but size() does not count them.
            unsigned part = left > 0x40000000u ? 0x40000000u : static_cast<unsigned>(left);
            if (stream_->write(p, part) != static_cast<int64_t>(part)) {
                ok_ = false;
                return;
            }
            p += part;
            left -= part;
        }
    } else {
        buffer_.append(static_cast<const char*>(data), n);
    }
    written_ += n;
}

void ByteWriter::u8(uint8_t value) { write(&value, 1); }

void ByteWriter::u16(uint16_t value) {
    const uint8_t b[2] = {static_cast<uint8_t>(value & 0xff), static_cast<uint8_t>(value >> 8)};
    write(b, 2);
}

void ByteWriter::u32(uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value & 0xff), static_cast<uint8_t>((value >> 8) & 0xff),
                          static_cast<uint8_t>((value >> 16) & 0xff), static_cast<uint8_t>(value >> 24)};
    write(b, 4);
}

void ByteWriter::f32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    u32(bits);
}

void ByteWriter::i32s(const int32_t* values, size_t count) {
    for (size_t i = 0; i < count; ++i) i32(values[i]);
}

void ByteWriter::textU16(const char* data, size_t n) {
    // Checked before the length goes out, so a refused text leaves no stray field: 65535 bytes
    // pass, 65536 fail.
    if (n > std::numeric_limits<uint16_t>::max()) {
        ok_ = false;
        return;
    }
    u16(static_cast<uint16_t>(n));
    write(data, n);
}

void ByteWriter::textI32(const char* data, size_t n) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        ok_ = false;
        return;
    }
    i32(static_cast<int32_t>(n));
    write(data, n);
}

}  // namespace IO
}  // namespace zephraBase
