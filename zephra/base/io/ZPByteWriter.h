// Little-endian binary data written into the writer's growing buffer or
// straight into a stream, in the forms ByteReader (ZPByteReader.h) reads.
// The failure is sticky: after a failed stream write, or a text too long
// for its length field, nothing more is written and ok() stays false.
//
//   zephraBase::IO::ByteWriter out;                // or ByteWriter(stream), the caller's stream
//   out.i32(7);
//   out.textI32("area_01");                        // 32-bit length, then the bytes
//   out.f32(1.5f);
//   if (out.ok()) File::replace(path, out.bytes().data(), out.bytes().size());
//
// Floats are IEEE-754 single precision; texts are written as given, without
// a terminator. A plain value; any thread, one user.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zephraBase {
namespace IO {

class Stream;

class ByteWriter {
public:
    // Into the writer's own buffer (bytes()).
    ByteWriter() = default;
    // Straight into a stream the caller owns; bytes() stays empty.
    explicit ByteWriter(Stream* out) : stream_(out) {}

    bool ok() const { return ok_; }
    const std::string& bytes() const { return buffer_; }
    // Bytes written so far (to the buffer or the stream).
    size_t size() const { return written_; }

    void u8(uint8_t value);
    void u16(uint16_t value);
    void i16(int16_t value) { u16(static_cast<uint16_t>(value)); }
    void u32(uint32_t value);
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void f32(float value);
    void i32s(const int32_t* values, size_t count);
    void write(const void* data, size_t n);
    // The length (16-bit unsigned, or 32-bit signed) and the bytes; a text
    // longer than its length field holds fails the writer.
    void textU16(const char* data, size_t n);
    void textU16(const std::string& text) { textU16(text.data(), text.size()); }
    void textI32(const char* data, size_t n);
    void textI32(const std::string& text) { textI32(text.data(), text.size()); }

private:
    Stream* stream_ = nullptr;
    std::string buffer_;
    size_t written_ = 0;
    bool ok_ = true;
};

}  // namespace IO
}  // namespace zephraBase
