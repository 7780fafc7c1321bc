// A growable byte buffer: bytes and their count, the capacity grown in steps
// rounded up to 8 bytes.
//
//   zephraBase::util::VariableBuffer b;
//   b.append("abc", 4);          // with its NUL
//   send(b.data(), b.size());
//
// Not locked: one thread at a time.
#pragma once
#include <cstddef>

namespace zephraBase {
namespace util {

class VariableBuffer {
public:
    VariableBuffer() = default;
    ~VariableBuffer();
    VariableBuffer(const VariableBuffer&) = delete;
    VariableBuffer& operator=(const VariableBuffer&) = delete;

    // False (and nothing changed) when memory runs out.
    bool append(const void* bytes, size_t count);
    // Makes room for at least n bytes in all.
    bool reserve(size_t n);
    void clear();

    const unsigned char* data() const { return data_; }
    unsigned char* data() { return data_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

private:
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace util
}  // namespace zephraBase
