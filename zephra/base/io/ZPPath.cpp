/*
 * Forwards the static lookups to one shared platform object, whose overrides replace the refusing
 * base versions.
 */
#include "zephra/base/io/ZPPath.h"

#include "zephra/base/io/ZPPathIMP_Android.h"

namespace zephraBase {
namespace IO {

Path::IMP::~IMP() {}
bool Path::IMP::lookupPathName(std::string& out, const char*) {
    out.clear();
    return false;
}
bool Path::IMP::lookupPathNameForGN(std::string& out, const char*) {
    out.clear();
    return false;
}

Path::IMP* Path::getIMP() {
    // The language initialises a local static once even when threads race here; nothing here
    // deletes the object, so the pointer stays usable.
    static Impl::PathIMP_Android* p = new Impl::PathIMP_Android;
    return p;
}

bool Path::lookupPathName(std::string& out, const char* path) { return getIMP()->lookupPathName(out, path); }
bool Path::lookupPathNameForGN(std::string& out, const char* path) { return getIMP()->lookupPathNameForGN(out, path); }

}  // namespace IO
}  // namespace zephraBase
