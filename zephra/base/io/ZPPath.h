// Paths as the platform wants them: as given, or as a URL for a web view
// ("file://" for storage, "file:///android_asset/" for packaged assets).
// Nothing in the game calls them.
//
//   std::string url;
//   zephraBase::IO::Path::lookupPathNameForGN(url, "help/index.html");
//   // "file:///android_asset/help/index.html"
//
// Any thread.
#pragma once
#include <string>

namespace zephraBase {
namespace IO {

class Path {
public:
    // The longest path looked up; a longer one is refused, not cut.
    static constexpr unsigned kMaxPath = 1023;

    class IMP {
    public:
        virtual ~IMP();
        virtual bool lookupPathName(std::string& out, const char* path);
        virtual bool lookupPathNameForGN(std::string& out, const char* path);
    };
    // The platform's object, made on first use.
    static IMP* getIMP();

    // The path itself; false (out empty) for a null or too long path.
    static bool lookupPathName(std::string& out, const char* path);
    // "file://" + path for a path starting with "/", else
    // "file:///android_asset/" + path.
    static bool lookupPathNameForGN(std::string& out, const char* path);
};

}  // namespace IO
}  // namespace zephraBase
