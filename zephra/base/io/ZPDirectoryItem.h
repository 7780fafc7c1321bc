// One entry of a directory listing: its name, its full path and its
// file-type bits. Filled by the listing (Finder) from its current entry.
//
//   const zephraBase::IO::DirectoryItem* item = finder.current();
//   item->getName();      // "save.sqlite3"
//   item->getPath();      // "<directory>/save.sqlite3"
//
// Belongs to its Finder; one thread.
#pragma once
#include <string>

#include "zephra/base/io/ZPIO.h"

namespace zephraBase {
namespace IO {

class DirectoryItem {
public:
    // Fills the item from a listing entry of the directory dirPath (ending in
    // "/"); a null name gives an empty name and an empty path.
    void parse(const _zp_io_dir_item_t& entry, const std::string& dirPath);

    const std::string& getName() const { return name_; }
    const std::string& getPath() const { return path_; }
    int getType() const { return type_; }
    bool isDirectory() const { return type_ == FILE_TYPE_DIRECTORY; }
    bool isFile() const { return type_ == FILE_TYPE_REGULAR; }

private:
    std::string name_;
    std::string path_;
    int type_ = FILE_TYPE_UNKNOWN;
};

}  // namespace IO
}  // namespace zephraBase
