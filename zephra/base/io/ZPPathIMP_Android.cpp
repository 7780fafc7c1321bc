/*
 * Gives a path back as it is or as a URL, emptying out first so that a refusal leaves no old
 * value.
 */
#include "zephra/base/io/ZPPathIMP_Android.h"

#include <cstring>

namespace zephraBase {
namespace IO {
namespace Impl {

bool PathIMP_Android::lookupPathName(std::string& out, const char* path) {
    out.clear();
    if (!path || std::strlen(path) > Path::kMaxPath) return false;
    out = path;
    return true;
}

bool PathIMP_Android::lookupPathNameForGN(std::string& out, const char* path) {
    out.clear();
    if (!path) return false;
    std::string url = path[0] == '/' ? std::string("file://") + path : std::string("file:///android_asset/") + path;
    if (url.size() > Path::kMaxPath) return false;
    out = url;
    return true;
}

}  // namespace Impl
}  // namespace IO
}  // namespace zephraBase
