// The platform's path object behind zephraBase::IO::Path.
//
//   zephraBase::IO::Path::getIMP()->lookupPathName(out, "/data/x");   // "/data/x"
//
// Any thread (no state).
#pragma once
#include "zephra/base/io/ZPPath.h"

namespace zephraBase {
namespace IO {
namespace Impl {

class PathIMP_Android : public Path::IMP {
public:
    bool lookupPathName(std::string& out, const char* path) override;
    bool lookupPathNameForGN(std::string& out, const char* path) override;
};

}  // namespace Impl
}  // namespace IO
}  // namespace zephraBase
