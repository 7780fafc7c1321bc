// A directory listing: every entry the system gives, "." and ".." included,
// in the system's order.
//
//   zephraBase::IO::Finder f;
//   for (bool ok = zephraBase::IO::Directory::findOpen(f, dir); ok; ok = f.next()) {
//       const zephraBase::IO::DirectoryItem* item = f.current();
//       ...
//   }
//
// The listing closes by itself at its end, on a read error, or with the
// finder. One thread.
#pragma once
#include <string>

#include "zephra/base/io/ZPDirectoryItem.h"
#include "zephra/base/io/ZPIO.h"

namespace zephraBase {
namespace IO {

class Finder {
public:
    // The longest directory path a listing keeps (with its final "/").
    static constexpr unsigned kMaxPath = 1022;

    Finder();
    ~Finder();
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;

    // Opens the listing of path and reads its first entry (see
    // Directory::findOpen, which the platform implements with this).
    bool open(const char* path);
    // The current entry, parsed into the finder's item; null once finished.
    const DirectoryItem* current();
    // Reads the next entry; false (and closed) at the end or on an error.
    bool next();
    void close();
    bool isFinished() const { return state_ != 0; }
    // The listed directory, ending in "/".
    const std::string& getPath() const { return path_; }

private:
    _zp_io_dir_t dir_;
    _zp_io_dir_item_t entry_;
    DirectoryItem* item_;  // made on first use
    std::string path_;
    int state_;  // 1 closed or finished, 0 open
};

}  // namespace IO
}  // namespace zephraBase
