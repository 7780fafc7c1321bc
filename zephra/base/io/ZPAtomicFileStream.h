// Whole-file replacement: the writes go to a temporary file beside the
// target ("<path>.tmp"); commit() flushes it to disk and renames it over the
// target, so that a crash or a failed write leaves either the old file or the
// new one, never a part of either.
//
//   zephraBase::IO::AtomicFileStream* s = zephraBase::IO::File::openReplace(path);
//   bool ok = s && s->write(&a, 4) == 4 && s->write(&b, 4) == 4;
//   ok = ok && s->commit();               // false: the old file is as it was
//   zephraBase::IO::ZPCloseStream(...);   // closing uncommitted drops the temporary
//   if (!ok && AtomicFileStream::lastError() == AtomicFileStream::Error::NoSpace) ...  // storage is full
//
// One thread; one writer per target at a time. lastError belongs to the
// calling thread.
#pragma once
#include <string>

#include "zephra/base/io/ZPFileStream_Android.h"

namespace zephraBase {
namespace IO {

class AtomicFileStream : public Impl::ZPFileStream_Android {
public:
    // Why a replacement failed: storage is full (ENOSPC, EDQUOT), storage
    // takes no writes here (EROFS, EACCES, EPERM), or anything else.
    enum class Error { None, NoSpace, NotAllowed, Failed };
    // What the calling thread's last open, write or commit of a
    // replacement that failed said; None again after a commit that
    // succeeded.
    static Error lastError();
    // The kind of a system error number.
    static Error errorOf(int errnoValue);

    AtomicFileStream() = default;
    ~AtomicFileStream() override;

    // Opens the temporary of path for writing (created or truncated; mode
    // adds only its read bit). False when the temporary cannot be made or
    // its path would not fit.
    bool open(const char* path, unsigned mode) override;
    // A replacement is never reopened.
    bool open() override;
    // As the file stream's, noting why a write failed.
    int64_t write(const void* data, unsigned size, unsigned count) override;
    int64_t write(const void* data, unsigned size) override;
    // The target path.
    const char* getInternalPathName() override;
    // Flushes the temporary to storage, closes it and renames it over the
    // target, then flushes the directory. False, with the temporary removed
    // and the target untouched, when any step fails. The stream is closed
    // afterwards either way.
    bool commit();
    // Without a commit: drops the temporary.
    void close() override;

private:
    std::string target_;
    std::string temp_;
};

}  // namespace IO
}  // namespace zephraBase
