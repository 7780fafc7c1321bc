// UTF-8 helpers for labels and the edit box. Bytes that are not valid
// UTF-8 count as one U+FFFD each, so no input can stall a walk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kite {
namespace utf8 {

// The code point starting at s[i]; i moves past it.
uint32_t next(const std::string& s, size_t& i);
std::vector<uint32_t> decode(const std::string& s);
void append(std::string& out, uint32_t cp);
size_t length(const std::string& s);
// The first n code points.
std::string prefix(const std::string& s, size_t n);

}  // namespace utf8
}  // namespace kite
