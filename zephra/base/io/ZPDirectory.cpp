#include "zephra/base/io/ZPDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "zephra/base/platform/ZPAndroid.h"

namespace zephraBase {
namespace IO {

namespace {
std::mutex g_mutex;
std::string g_root;

bool makeDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0775) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

std::string Directory::getApplicationDirectory() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_root;
}

std::string Directory::getDocumentsDirectory() { return getApplicationDirectory() + "/Documents"; }
std::string Directory::getCacheDirectory() { return getApplicationDirectory() + "/Cache"; }

bool Directory::IMP::initialize(const char* filesDir) {
    if (!filesDir || !*filesDir) return false;
    std::string root = filesDir;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (!makeDir(root) || !makeDir(root + "/Documents") || !makeDir(root + "/Cache")) {
        ZP_android_log(6, "ZP_directory", "cannot create the storage directories under %s", root.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root = root;
    return true;
}

}  // namespace IO
}  // namespace zephraBase
