/*
 * Vets a name and only then appends it to a directory, handing the path out once its length is
 * accepted.
 */
#include "zephra/base/io/ZPPlainFileName.h"

#include <cstring>

#include "zephra/base/io/ZPFileStream_Android.h"

namespace zephraBase {
namespace IO {

bool PlainFileName::isPlain(const char* name) {
    if (!name || !*name) return false;
    size_t n = std::strlen(name);
    // The search finds ".." anywhere, so "a..b" is refused as well.
    if (n > kMaxName || std::strcmp(name, ".") == 0 || std::strstr(name, "..")) return false;
    for (size_t i = 0; i < n; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the 0x20 test,
        // refusing UTF-8 names.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    }
    return true;
}

bool PlainFileName::join(const std::string& dir, const char* name, std::string& out) {
    out.clear();
    if (dir.empty() || !isPlain(name)) return false;
    std::string path = dir;
    if (path.back() != '/') path += '/';
    path += name;
    if (path.size() > Impl::ZPFileStream_Android::kMaxPath) return false;
    out = path;
    return true;
}

}  // namespace IO
}  // namespace zephraBase
