// Opening files: the static facade over the platform's file stream.
//
//   using namespace zephraBase::IO;
//   FileStream* in = File::open("tl_battle.ssa", FILE_MODE_READ);  // a file, else the packaged asset
//   FileStream* out = File::open(path, FILE_MODE_REPLACE);          // write, create, truncate
//   ZPCloseStream(reinterpret_cast<Stream**>(&in));
//
//   File::replace(path, bytes, n);   // atomically: the old file or the new one
//   File::replace(path, bytes, n, false); ...; File::flushFileSystemOf(dir);  // a batch, flushed once
//   std::vector<uint8_t> bytes;
//   if (File::readAll("tl_battle.ssa", bytes)) ...  // the whole file, else empty
//   File::ReadError why;
//   if (!File::readAll(path, bytes, 16u << 20, &why) && why == File::ReadError::Missing) ...
//
// Any thread; each stream belongs to the thread that uses it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zephra/base/io/ZPAtomicFileStream.h"
#include "zephra/base/io/ZPFileStream.h"
#include "zephra/base/io/ZPIO.h"

namespace zephraBase {
namespace IO {

class File {
public:
    // A new open file stream (the caller owns it), or null.
    static FileStream* open(const char* path, unsigned mode);
    // Opens a given stream; reopens it with its stored path and mode.
    static bool open(FileStream* stream, const char* path, unsigned mode);
    static bool open(FileStream* stream);

    // A stream that replaces path as a whole when committed (the caller owns
    // it), or null.
    static AtomicFileStream* openReplace(const char* path);
    // Replaces path by size bytes of data through a temporary beside it;
    // false leaves the old file as it was. Without flush the file is not
    // yet durable: flushFileSystemOf makes a batch of them durable at once.
    static bool replace(const char* path, const void* data, size_t size, bool flush = true);
    // Every write to the file system that holds path (a file or folder)
    // reaches storage: one flush for a batch of files replaced without
    // theirs. False when path cannot be opened or the flush fails.
    static bool flushFileSystemOf(const char* path);
    // Why a read gave no bytes: nothing to open, more than the caller's
    // limit, or a read that failed.
    enum class ReadError { None, Missing, TooLong, Failed };
    // Reads the whole file (a file, else the packaged asset) into bytes;
    // false, with bytes empty, when it cannot be opened or read or holds
    // more than maxBytes; *why (when given) says which.
    static bool readAll(const char* path, std::vector<uint8_t>& bytes, int64_t maxBytes = INT32_MAX,
                        ReadError* why = nullptr);
    // The file's first maxBytes bytes, or all of it when it is shorter (a
    // fixed-size header); false, with bytes empty, when it cannot be opened
    // (Missing) or read (Failed).
    static bool readHead(const char* path, std::vector<uint8_t>& bytes, int64_t maxBytes, ReadError* why = nullptr);
};

// Deletes the stream (closing it) and nulls *p; a null stream only nulls.
void ZPCloseStream(Stream** p);

template <class S>
void ZPCloseStream(S** p) {
    if (!p) return;
    Stream* s = *p;
    ZPCloseStream(&s);
    *p = nullptr;
}

}  // namespace IO
}  // namespace zephraBase
