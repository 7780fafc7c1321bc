/*
 * Walks a byte string one code point at a time and writes code points back as UTF-8. Decoding,
 * counting and cutting all step through next, so they agree on where a character starts and how
 * many U+FFFD a broken sequence gives. Each step moves i on by at least one byte, which ends their
 * loops.
 */
#include "engine/Utf8.h"

namespace kite {
namespace utf8 {

uint32_t next(const std::string& s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // 0xc0 and 0xc1 could only start overlong forms, and 0xf5 upward lies past U+10FFFF, so they
    // count as stray bytes.
    size_t extra = c >= 0xf0 && c < 0xf5 ? 3 : c >= 0xe0 && c < 0xf0 ? 2 : c >= 0xc2 && c < 0xe0 ? 1 : 0;
    // A stray byte, or a sequence cut off by the end.
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return 0xfffd;
    }
    // Keeps the payload bits of the lead byte: mask 0x1f, 0x0f or 0x07 for 1, 2 or 3 extra bytes.
    uint32_t cp = c & (0x3fu >> extra);
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xc0) != 0x80) {
            // Only the lead byte is consumed, so e2 41 gives U+FFFD and then A.
            ++i;
            return 0xfffd;
        }
        cp = (cp << 6) | (cc & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10ffff)) || (cp >= 0xd800 && cp <= 0xdfff)) {
        ++i;
        return 0xfffd;
    }
    i += extra + 1;
    return cp;
}

std::vector<uint32_t> decode(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(next(s, i));
    return out;
}

void append(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

size_t length(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) next(s, i);
    return n;
}

std::string prefix(const std::string& s, size_t n) {
    size_t i = 0;
    // Stops between characters; an n past the end returns the whole string.
    for (size_t k = 0; k < n && i < s.size(); ++k) next(s, i);
    return s.substr(0, i);
}

}  // namespace utf8
}  // namespace kite
