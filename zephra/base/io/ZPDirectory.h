// The application storage directory with "Documents" and "Cache" below it.
// Game thread, except initialize (the shell thread at start-up).
#pragma once
#include <string>

namespace zephraBase {
namespace IO {

class Directory {
public:
    // The files directory, and the two folders below it.
    static std::string getApplicationDirectory();
    static std::string getDocumentsDirectory();
    static std::string getCacheDirectory();

    struct IMP {
        // Creates the files directory, "Documents" and "Cache" (mode 0775)
        // where missing; false when any cannot be made.
        static bool initialize(const char* filesDir);
    };
};

}  // namespace IO
}  // namespace zephraBase
