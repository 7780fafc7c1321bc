/*
 * Copies bytes into an owned heap buffer; zero-length input still gets one byte, keeping data
 * non-null.
 */
#include "Http/r4CCData.h"

#include <cstring>
#include <new>

r4CCData::r4CCData(const void* bytes, uint32_t n, int32_t t) {
    if (!bytes && n) return;
    data = new (std::nothrow) unsigned char[n ? n : 1];
    if (!data) return;
    if (n) std::memcpy(data, bytes, n);
    length = n;
    tag = t;
}

r4CCData::~r4CCData() { delete[] data; }
