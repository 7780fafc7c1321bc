// The one way a name from outside (a server reply, a downloaded list, a web
// page, a script) becomes a path: it must be a plain file name, and it is
// joined below a directory the game chose.
//
//   std::string path;
//   if (!zephraBase::IO::PlainFileName::join(Directory::getCacheDirectory(), name, path))
//       return false;   // "../x", "a/b", "a\b", "", "." and control characters are refused
//
// Pure text operations; any thread.
#pragma once
#include <string>

namespace zephraBase {
namespace IO {

class PlainFileName {
public:
    // The longest name a file system here takes.
    static constexpr unsigned kMaxName = 255;

    // A non-empty name of at most kMaxName bytes holding no "/", no "\",
    // no "..", no control character (below 0x20, or 0x7f), and not ".".
    static bool isPlain(const char* name);
    // dir + "/" + name (one "/" between them) when name is plain and the
    // whole fits a stream's path; else false and out empty.
    static bool join(const std::string& dir, const char* name, std::string& out);
};

}  // namespace IO
}  // namespace zephraBase
