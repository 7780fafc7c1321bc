/*
 * Turns bytes into URL-friendly Base64 text and back, each time into a newly allocated result.
 * Encoding writes the standard alphabet and then replaces three characters in a second pass;
 * decoding maps them back one by one as it reads. A result starts with length -1, and only a
 * finished conversion overwrites it, which is how rejected input is told from an empty output.
 */
#include "zephra/base/data/ZPRb64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// (3 * n + 31) rounded down to a multiple of 32, at least one byte more
// than either direction writes. 0 when n is too large to size.
size_t bufferSize(size_t n) {
    if (n > (SIZE_MAX - 31) / 3) return 0;
    // For n = 10 the sum is 61, which rounds down to 32; the encoded text needs 16 characters and
    // its terminator.
    return (3 * n + 31) & ~static_cast<size_t>(31);
}

zp_rb64_t* makeResult(size_t size) {
    zp_rb64_t* result = new (std::nothrow) zp_rb64_t{nullptr, -1};
    if (!result) return nullptr;
    // The zero fill supplies the terminator, as neither direction writes one. A size of 0 still
    // asks for one byte, because calloc may return null for zero bytes and that would look like a
    // lack of memory.
    result->data = static_cast<char*>(std::calloc(size ? size : 1, 1));
    if (!result->data) {
        delete result;
        return nullptr;
    }
    return result;
}

// An unknown character gives the same 0 as 'A', so padding has to be tested for before calling
// this.
unsigned char valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

// Other characters pass unchanged, so standard Base64 text decodes as well.
char fromUrlForm(char c) {
    if (c == '.') return '+';
    if (c == '_') return '=';
    if (c == ',') return '/';
    return c;
}

}  // namespace

zp_rb64_t* ZP_rb64_encode(const void* bytes, int n) {
    if (!bytes || n <= 0) return makeResult(1);
    size_t count = static_cast<size_t>(n);
    size_t size = bufferSize(count);
    if (size == 0 || count / 3 * 4 + 5 > size) return nullptr;
    zp_rb64_t* result = makeResult(size);
    if (!result) return nullptr;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    char* out = result->data;
    size_t o = 0;
    for (size_t i = 0; i < count; i += 3) {
        size_t left = count - i;
        // Missing bytes count as zero bits and their characters become padding. The single byte
        // 0x4D gives the indexes 19 and 16, so the text is "TQ==" here and "TQ__" after the second
        // pass.
        uint32_t v = static_cast<uint32_t>(in[i]) << 16;
        if (left > 1) v |= static_cast<uint32_t>(in[i + 1]) << 8;
        if (left > 2) v |= in[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = left > 2 ? kAlphabet[v & 63] : '=';
    }
    for (size_t i = 0; i < o; ++i) {
        if (out[i] == '+') out[i] = '.';
        else if (out[i] == '/') out[i] = ',';
        else if (out[i] == '=') out[i] = '_';
    }
    result->length = static_cast<int>(o);
    return result;
}

zp_rb64_t* ZP_rb64_decode(const char* text, int len) {
    if (!text || len <= 0) return makeResult(1);
    size_t count = static_cast<size_t>(len);
    size_t size = bufferSize(count);
    if (size == 0) return nullptr;
    zp_rb64_t* result = makeResult(size);
    if (!result) return nullptr;
    unsigned char* out = reinterpret_cast<unsigned char*>(result->data);
    size_t o = 0;
    size_t i = 0;
    // Every index below stays under `count`: a group is read only while
    // more than 3 characters remain.
    while (count - i > 3) {
        char c0 = fromUrlForm(text[i]);
        // Moves on by one character only, so a line break between groups does not shift the groups
        // after it.
        if (c0 == '\0' || c0 == '\n' || c0 == '\r' || c0 == ' ' || c0 == '=') {
            ++i;
            continue;
        }
        char c1 = fromUrlForm(text[i + 1]);
        // One character carries just six bits, too few for a byte, so it is dropped together with
        // its padding.
        if (c1 == '=') {
            i += 2;
            continue;
        }
        char c2 = fromUrlForm(text[i + 2]);
        char c3 = fromUrlForm(text[i + 3]);
        uint32_t v = (static_cast<uint32_t>(valueOf(c0)) << 18) | (static_cast<uint32_t>(valueOf(c1)) << 12);
        out[o++] = static_cast<unsigned char>(v >> 16);
        // Padding in third place ends the group after one byte, whatever the fourth character is:
        // "TQ__" gives 0x4D alone. Padding only in fourth place gives two bytes.
        if (c2 != '=') {
            v |= static_cast<uint32_t>(valueOf(c2)) << 6;
            out[o++] = static_cast<unsigned char>((v >> 8) & 0xff);
            if (c3 != '=') {
                v |= valueOf(c3);
                out[o++] = static_cast<unsigned char>(v & 0xff);
            }
        }
        i += 4;
    }
    result->length = static_cast<int>(o);
    return result;
}

const char* ZP_rb64_get(const zp_rb64_t* result) {
    return result ? result->data : nullptr;
}

int ZP_rb64_length(const zp_rb64_t* result) {
    return result ? result->length : -1;
}

void ZP_rb64_free(zp_rb64_t** result) {
    if (!result || !*result) return;
    std::free((*result)->data);
    delete *result;
    *result = nullptr;
}
