// Copies into the fixed, NUL-terminated text members of the shared records.
//
//   FixedText::copy(card.name, row.textValue("name"));   // cut to 80 bytes
//
// A text longer than the member is cut to the member's capacity, and never
// inside a UTF-8 sequence: a character that does not fit whole is left out,
// so a cut text is still valid UTF-8. Null copies as the empty text. Any thread.
#pragma once
#include <cstddef>
#include <string>

class FixedText {
public:
    template <std::size_t N>
    static void copy(char (&dst)[N], const char* src) {
        copy(dst, N, src, src ? std::char_traits<char>::length(src) : 0);
    }
    template <std::size_t N>
    static void copy(char (&dst)[N], const std::string& src) {
        copy(dst, N, src.data(), src.size());
    }

    // Copies at most capacity - 1 bytes of src (length bytes) and a NUL.
    static void copy(char* dst, std::size_t capacity, const char* src, std::size_t length);
    // The longest prefix of at most `limit` bytes that ends on a character boundary.
    static std::size_t cutLength(const char* src, std::size_t length, std::size_t limit);
};
