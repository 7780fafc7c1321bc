/*
 * Keeps the bytes in one malloc block that append grows through reserve, with size_ never above
 * capacity_.
 */
#include "zephra/base/net/VariableBuffer.h"

#include <cstdlib>
#include <cstring>

namespace zephraBase {
namespace util {

VariableBuffer::~VariableBuffer() { std::free(data_); }

bool VariableBuffer::reserve(size_t n) {
    if (n <= capacity_) return true;
    // Rounds up to a multiple of 8: 13 becomes 20 & ~7 = 16. A sum that wraps comes out below n.
    size_t rounded = (n + 7) & ~static_cast<size_t>(7);
    if (rounded < n) return false;
    // A failed realloc leaves data_ valid, so data_ is replaced only afterwards.
    auto* grown = static_cast<unsigned char*>(std::realloc(data_, rounded));
    if (!grown) return false;
    data_ = grown;
    capacity_ = rounded;
    return true;
}

bool VariableBuffer::append(const void* bytes, size_t count) {
    if (count == 0) return true;
    if (!bytes || size_ + count < size_ || !reserve(size_ + count)) return false;
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
    return true;
}

void VariableBuffer::clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

}  // namespace util
}  // namespace zephraBase
