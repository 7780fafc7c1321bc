/*
 * Builds autoreleased strings; the C string and raw byte forms both end in the std::string one.
 */
#include "engine/String.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kite {

String* String::create(const std::string& text) {
    auto* s = new (std::nothrow) String(text);
    if (s) s->autorelease();
    return s;
}

String* String::create(const char* text) { return create(std::string(text ? text : "")); }

String* String::createWithData(const unsigned char* data, size_t length) {
    if (!data) return create(std::string());
    const void* nul = std::memchr(data, 0, length);
    // Without a NUL all length bytes are kept; for the 5 bytes a b NUL c d, n is 2.
    size_t n = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - data) : length;
    return create(std::string(reinterpret_cast<const char*>(data), n));
}

int String::intValue() const { return std::atoi(text_.c_str()); }

}  // namespace kite
