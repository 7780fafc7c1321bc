// The platform's directory object: the files directory given by the shell
// at start, with "Documents" and "Cache" below it; packaged assets count as
// regular files that cannot be removed.
//
//   Directory::IMP* d = Directory::getIMP();   // this class on the platform
//   d->getDocumentsPath();                      // "<files>/Documents"
//
// initialize runs once on the start-up thread; every other call is safe on
// any thread afterwards (the paths do not change).
#pragma once
#include <mutex>
#include <string>

#include "zephra/base/io/ZPDirectory.h"

namespace zephraBase {
namespace IO {
namespace Impl {

class Directory_Android : public Directory::IMP {
public:
    // The longest storage path kept; a longer one fails initialisation.
    static constexpr unsigned kMaxPath = 1022;

    Directory_Android();

    bool initialize(void* platformContext) override;
    // The same from the files directory's path.
    bool initializePath(const std::string& filesDir);
    const char* getLocalStoragePath() override;
    const char* getCachePath() override;
    const char* getDocumentsPath() override;
    const char* getAssetPath() override;
    bool exists(const char* path) override;
    int getType(const char* path) override;
    tagZP_FILETIME_T* getTimestamp(const char* path, tagZP_FILETIME_T* out) override;
    bool remove(const char* path) override;
    bool createDirectory(const char* path) override;
    bool findOpen(Finder& finder, const char* path) override;

    // The three paths as one consistent copy, for callers on other threads.
    void copyPaths(std::string* local, std::string* documents, std::string* cache);

private:
    std::mutex mutex_;
    char local_[kMaxPath + 1];
    char documents_[kMaxPath + 1];
    char cache_[kMaxPath + 1];
};

}  // namespace Impl
}  // namespace IO
}  // namespace zephraBase
