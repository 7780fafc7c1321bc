/*
 * Steps through a directory by holding one raw entry at a time: open fetches the first, next
 * replaces it, and current parses it into a reused item.
 */
#include "zephra/base/io/ZPFinder.h"

#include <cstring>

namespace zephraBase {
namespace IO {

Finder::Finder() : dir_{nullptr}, entry_{-1, nullptr}, item_(nullptr), state_(1) {}

Finder::~Finder() {
    close();
    delete item_;
}

bool Finder::open(const char* path) {
    close();
    if (!path || !*path) return false;
    std::string dir = path;
    if (dir.back() != '/') dir += '/';
    if (dir.size() > kMaxPath || !ZP_io_opendir(path, &dir_, &entry_)) return false;
    path_ = dir;
    state_ = 0;
    if (entry_.type == -1) close();
    return state_ == 0;
}

const DirectoryItem* Finder::current() {
    if (state_ != 0 || entry_.type == -1) return nullptr;
    if (!item_) item_ = new DirectoryItem;
    // The same item is refilled on each call, so callers copy what must outlast the next entry.
    item_->parse(entry_, path_);
    return item_;
}

bool Finder::next() {
    if (state_ != 0) return false;
    // ZP_io_readdir also returns true at the end of the listing, marked by type -1, so both
    // results are tested.
    if (!ZP_io_readdir(&dir_, &entry_) || entry_.type == -1) {
        close();
        return false;
    }
    return true;
}

void Finder::close() {
    if (dir_.handle) ZP_io_closedir(&dir_);
    dir_.handle = nullptr;
    entry_ = _zp_io_dir_item_t{-1, nullptr};
    state_ = 1;
}

}  // namespace IO
}  // namespace zephraBase
