/*
 * Copies the text into a fixed array, whose one extra byte leaves room for the NUL after 2048
 * characters.
 */
#include "zephra/base/net/ZPUri.h"

#include <cstring>

namespace zephraBase {
namespace Platform {

ZPUri::ZPUri() { text_[0] = '\0'; }

ZPUri::ZPUri(const char* text) { set(text); }

void ZPUri::set(const char* text) {
    size_t n = text ? strnlen(text, kMaxLength) : 0;
    if (n) std::memcpy(text_, text, n);
    text_[n] = '\0';
}

size_t ZPUri::length() const { return std::strlen(text_); }

}  // namespace Platform
}  // namespace zephraBase
