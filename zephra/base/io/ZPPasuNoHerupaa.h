// Path-text helpers; "/", ":" and "\" all separate. Nothing in the game
// calls them; they stay for tools and later use.
//
//   using zephraBase::IO::Private::PasuNoHerupaa;
//   PasuNoHerupaa::getPathName("/a/b.png");    // "/a"
//   PasuNoHerupaa::getFileName("/a/b.png/");   // "b.png"
//   PasuNoHerupaa::combine("/a/", "/b");       // "/a/b"
//
// Pure text operations; any thread.
#pragma once
#include <string>

namespace zephraBase {
namespace IO {
namespace Private {

class PasuNoHerupaa {
public:
    // Up to the last separator ("/a" gives "/"); without one, the whole path.
    static std::string getPathName(const std::string& path);
    // The last non-empty part; a path without one is returned whole.
    static std::string getFileName(const std::string& path);
    // a without one trailing "/", "/", b without one leading "/".
    static std::string combine(const std::string& a, const std::string& b);
};

}  // namespace Private
}  // namespace IO
}  // namespace zephraBase
