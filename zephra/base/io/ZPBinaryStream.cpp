/*
 * Keeps bytes in one heap buffer with a cursor, a content length and a capacity. Writes and
 * padding first reserve room, then fill any gap, then copy and move the cursor, so a failed
 * reservation leaves content and cursor as they were. seek() accepts positions outside the
 * content; reads and writes judge them when they run.
 */
#include "zephra/base/io/ZPBinaryStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zephraBase {
namespace IO {

namespace {
int64_t roundUp4(int64_t n) { return (n + 3) & ~int64_t(3); }
}  // namespace

BinaryStream::BinaryStream() { kind_ = KIND_MEMORY; }

BinaryStream::BinaryStream(unsigned initialSize) : BinaryStream() {
    if (initialSize > 0) reserve(initialSize);
}

BinaryStream::~BinaryStream() { close(); }

// Changes capacity only, never the content length. An end of 5 gives capacity 8, and 8 stays 8.
// When realloc fails the old buffer remains valid and in place.
bool BinaryStream::reserve(int64_t end) {
    if (end <= capacity_) return true;
    // Grows by what the write needs only, rounded to 4 bytes.
    int64_t cap = roundUp4(end);
    if (cap < end || static_cast<uint64_t>(cap) > SIZE_MAX) return false;
    void* p = std::realloc(buffer_, static_cast<size_t>(cap));
    if (!p) return false;
    buffer_ = static_cast<unsigned char*>(p);
    capacity_ = cap;
    ownsBuffer_ = true;
    return true;
}

// May stop inside an element, since only bytes are counted: with length 10 and cursor 8, a request
// for 6 bytes copies 2 and returns 2.
int64_t BinaryStream::read(void* buffer, unsigned size, unsigned count) {
    uint64_t want = static_cast<uint64_t>(size) * count;
    if (!buffer || cursor_ < 0 || cursor_ >= length_ || want == 0) return 0;
    uint64_t left = static_cast<uint64_t>(length_ - cursor_);
    uint64_t n = want < left ? want : left;
    std::memcpy(buffer, buffer_ + cursor_, static_cast<size_t>(n));
    cursor_ += static_cast<int64_t>(n);
    return static_cast<int64_t>(n);
}

// With length 3 and cursor 6, writing 2 bytes zeroes offsets 3 to 5, fills 6 and 7 and makes the
// length 8. data must not point into this stream's own buffer, because growing may move it and
// free the old block.
int64_t BinaryStream::write(const void* data, unsigned size, unsigned count) {
    uint64_t n = static_cast<uint64_t>(size) * count;
    if (n == 0) return 0;
    int64_t end;
    if (!data || cursor_ < 0 || n > INT64_MAX || __builtin_add_overflow(cursor_, static_cast<int64_t>(n), &end)) return -1;
    if (!reserve(end)) return -1;
    // A cursor past the content leaves a gap; it reads as zeros.
    if (cursor_ > length_) std::memset(buffer_ + length_, 0, static_cast<size_t>(cursor_ - length_));
    std::memcpy(buffer_ + cursor_, data, static_cast<size_t>(n));
    cursor_ = end;
    if (end > length_) length_ = end;
    return static_cast<int64_t>(n);
}

int64_t BinaryStream::seek(int64_t offset, tagSEEK_ORIGIN origin) {
    int64_t p;
    switch (origin) {
        case SEEK_ORIGIN_BEGIN: p = offset; break;
        case SEEK_ORIGIN_CURRENT:
            if (__builtin_add_overflow(cursor_, offset, &p)) return -1;
            break;
        case SEEK_ORIGIN_END:
            // On 10 bytes, offset 3 gives position 7 and offset -2 gives 12, past the end.
            if (__builtin_sub_overflow(length_, offset, &p)) return -1;
            break;
        default: return -1;
    }
    cursor_ = p;
    return cursor_;
}

int64_t BinaryStream::getPosition() { return cursor_; }
int64_t BinaryStream::getLength() { return length_; }

// With the pointer nulled and the sizes at 0, a second close frees nothing, and a later write
// starts again with a fresh allocation.
void BinaryStream::close() {
    if (ownsBuffer_) std::free(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    cursor_ = 0;
    length_ = 0;
}

bool BinaryStream::validate() { return cursor_ >= 0 && length_ <= capacity_; }

// Unlike write(), it returns the cursor and not a byte count: 2 bytes padded at cursor 6 return 8.
int64_t BinaryStream::padding(unsigned char byte, unsigned count) {
    if (count == 0) return cursor_;
    int64_t end;
    if (cursor_ < 0 || __builtin_add_overflow(cursor_, static_cast<int64_t>(count), &end) || !reserve(end)) return -1;
    if (cursor_ > length_) std::memset(buffer_ + length_, 0, static_cast<size_t>(cursor_ - length_));
    std::memset(buffer_ + cursor_, byte, count);
    cursor_ = end;
    if (end > length_) length_ = end;
    return cursor_;
}

}  // namespace IO
}  // namespace zephraBase
