#include "Common/FixedText.h"

#include <cstring>

std::size_t FixedText::cutLength(const char* src, std::size_t length, std::size_t limit) {
    if (length <= limit) return length;
    std::size_t cut = limit;
    // Step back over continuation bytes to the start of the cut character;
    // that character is dropped unless it ends exactly at the limit.
    while (cut > 0 && (static_cast<unsigned char>(src[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

void FixedText::copy(char* dst, std::size_t capacity, const char* src, std::size_t length) {
    if (!dst || capacity == 0) return;
    std::size_t n = src ? cutLength(src, length, capacity - 1) : 0;
    if (n) std::memcpy(dst, src, n);
    std::memset(dst + n, 0, capacity - n);
}
