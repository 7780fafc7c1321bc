/*
 * Turns a raw listing entry into strings the item owns, so they do not depend on the entry's name
 * pointer.
 */
#include "zephra/base/io/ZPDirectoryItem.h"

namespace zephraBase {
namespace IO {

void DirectoryItem::parse(const _zp_io_dir_item_t& entry, const std::string& dirPath) {
    type_ = entry.type;
    if (!entry.name) {
        name_.clear();
        path_.clear();
        return;
    }
    name_ = entry.name;
    path_ = dirPath + name_;
}

}  // namespace IO
}  // namespace zephraBase
