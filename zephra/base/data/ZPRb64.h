// Base64 whose "+", "/" and "=" are written ".", "," and "_", so the text
// travels in URLs and form fields unchanged.
//
//   zp_rb64_t* out = ZP_rb64_encode(bytes, n);
//   if (out && ZP_rb64_length(out) >= 0) send(ZP_rb64_get(out));
//   ZP_rb64_free(&out);
//
// Each call allocates a new result that the caller frees with ZP_rb64_free.
// The output is NUL-terminated inside a zero-filled buffer. Decoding reads
// exactly the `len` bytes it is given and never beyond them. Any thread.
#pragma once
#include <cstddef>

struct zp_rb64_t {
    char* data;   // owned; NUL-terminated
    int length;   // bytes written, -1 when the input was rejected
};

// n bytes to text, length 4 * ceil(n / 3). A null input or n <= 0 gives
// length -1 and an empty text; null only when memory runs out.
zp_rb64_t* ZP_rb64_encode(const void* bytes, int n);
// Text of len bytes to bytes. Characters outside the alphabet decode as 0;
// a blank, CR, LF, NUL or "=" where a group starts is skipped; a remainder
// of 3 characters or fewer is ignored. len <= 0 or a null text gives -1.
zp_rb64_t* ZP_rb64_decode(const char* text, int len);

const char* ZP_rb64_get(const zp_rb64_t* result);
int ZP_rb64_length(const zp_rb64_t* result);
// Frees the result and nulls the pointer; a null pointer does nothing.
void ZP_rb64_free(zp_rb64_t** result);
