// A read-only view of an array of little-endian signed 16-bit words kept in
// a byte buffer, the form of the quest map's three arrays. A read past the
// end is 0, never a read outside the buffer.
//
//   RawWords map(buffer.data(), textLength);   // textLength bytes: textLength / 2 words
//   int w = map.at(0), h = map.at(1);
//   RawWords cells = map.from(2);              // the words after W and H
//
// The view does not own its bytes: the buffer must outlive it. A trailing
// odd byte is no word. Plain value; any thread.
#pragma once
#include <cstddef>
#include <cstdint>

class RawWords {
public:
    RawWords() = default;
    RawWords(const uint8_t* bytes, std::size_t byteCount) : bytes_(bytes), count_(bytes ? byteCount / 2 : 0) {}

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool has(std::size_t i) const { return i < count_; }
    int16_t at(std::size_t i) const {
        if (i >= count_) return 0;
        return static_cast<int16_t>(static_cast<uint16_t>(bytes_[2 * i]) | static_cast<uint16_t>(bytes_[2 * i + 1]) << 8);
    }
    // The words from first on; empty when first is at or past the end.
    RawWords from(std::size_t first) const {
        if (first >= count_) return RawWords();
        return RawWords(bytes_ + 2 * first, 2 * (count_ - first));
    }
    const uint8_t* bytes() const { return bytes_; }

private:
    const uint8_t* bytes_ = nullptr;
    std::size_t count_ = 0;
};
