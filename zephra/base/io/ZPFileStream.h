// A stream over a file, or over a packaged asset when the path names no file
// and the mode reads. Made by File::open (see ZPFile.h).
//
//   zephraBase::IO::FileStream* s = zephraBase::IO::File::open("restore.rd", zephraBase::IO::FILE_MODE_READ);
//   s->getInternalPathName();   // "restore.rd"
//
// Seeking from the end adds the offset to the end (seek(-3, END) is three
// bytes before it), unlike a memory stream. One thread.
#pragma once
#include "zephra/base/io/ZPStream.h"

namespace zephraBase {
namespace IO {

class FileStream : public Stream {
public:
    // Opens path with a tagFILE_MODE; false leaves the stream closed.
    virtual bool open(const char* path, unsigned mode) = 0;
    // Opens again with the stored path and mode; false when open already or
    // never opened.
    virtual bool open() = 0;
    // The path of the last successful open ("" before).
    virtual const char* getInternalPathName() = 0;
};

}  // namespace IO
}  // namespace zephraBase
