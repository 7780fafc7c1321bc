/*
 * Keeps the files directory and its Documents and Cache folders in fixed character arrays and
 * answers questions about paths. Both initialize forms end in initializePath, which stores the
 * three paths under the mutex and then makes sure the directories exist. The plain getters return
 * the arrays without locking and so rely on start-up being over, while copyPaths takes the lock.
 * Existence and type go to the ZP_android calls; timestamps, removal and creation look at the file
 * system directly.
 */
#include "zephra/base/io/ZPDirectory_Android.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPFinder.h"
#include "zephra/base/io/ZPIO.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace zephraBase {
namespace IO {
namespace Impl {

namespace {

const char* kTag = "ZP_directory";

// stat: a directory is fine; otherwise make it (0775) and look again.
bool ensureDirectory(const char* path) {
    zp_io_stat_t st;
    if (ZP_io_stat(path, &st) && ZP_io_isdir(&st)) return true;
    // The result is ignored because the second look decides: if someone else makes the directory
    // in between, mkdir fails but the directory is there.
    ZP_io_mkdir(path);
    return ZP_io_stat(path, &st) && ZP_io_isdir(&st);
}

bool fillBlock(ZP_FILETIME_BLOCK& b, int64_t t) {
    time_t tt = static_cast<time_t>(t);
    struct tm lt;
    if (!localtime_r(&tt, &lt)) return false;
    b.set = 1;
    b.time = static_cast<int>(t);
    b.time64 = t;
    b.second = lt.tm_sec;
    b.minute = lt.tm_min;
    b.hour = lt.tm_hour;
    b.day = lt.tm_mday;
    b.month = lt.tm_mon;
    // tm_year counts from 1900, so 124 becomes 2024; the month above keeps its 0-11 range.
    b.year = lt.tm_year + 1900;
    b.weekday = lt.tm_wday;
    b.yearDay = lt.tm_yday;
    b.dst = lt.tm_isdst;
    return true;
}

}  // namespace

Directory_Android::Directory_Android() {
    local_[0] = documents_[0] = cache_[0] = '\0';
}

bool Directory_Android::initialize(void* platformContext) {
    const char* files = platformContext ? static_cast<ZPAndroidContext*>(platformContext)->filesDir : "";
    // The length is bounded by the size of the field, so a filesDir filled to its end without a
    // terminator is not read past.
    return initializePath(std::string(files, strnlen(files, sizeof(ZPAndroidContext::filesDir))));
}

bool Directory_Android::initializePath(const std::string& filesDir) {
    std::string root = filesDir;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // Trailing slashes are gone by now: "/data/app//" gives the root "/data/app" and then
    // "/data/app/Documents".
    std::string documents = root + "/Documents", cache = root + "/Cache";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The root needs no length test of its own, being shorter than the other two. "/Documents"
        // adds 10 characters, so the longest root that fits has 1012 and fills kMaxPath exactly.
        bool fits = !root.empty() && documents.size() <= kMaxPath && cache.size() <= kMaxPath;
        // A path that does not fit is refused, never cut to another folder.
        std::strcpy(local_, fits ? root.c_str() : "");
        std::strcpy(documents_, fits ? documents.c_str() : "");
        std::strcpy(cache_, fits ? cache.c_str() : "");
        if (!fits) {
            ZP_android_log(6, kTag, "FATAL!! dir <%s> failed", root.c_str());
            return false;
        }
    }
    // The root comes first because mkdir creates a single level. The lock is already released, so
    // these file system calls do not hold up copyPaths.
    for (const std::string* dir : {&root, &documents, &cache}) {
        if (!ensureDirectory(dir->c_str())) {
            ZP_android_log(6, kTag, "FATAL!! dir <%s> failed", dir->c_str());
            return false;
        }
    }
    return true;
}

void Directory_Android::copyPaths(std::string* local, std::string* documents, std::string* cache) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (local) *local = local_;
    if (documents) *documents = documents_;
    if (cache) *cache = cache_;
}

const char* Directory_Android::getLocalStoragePath() { return local_; }
const char* Directory_Android::getCachePath() { return cache_; }
const char* Directory_Android::getDocumentsPath() { return documents_; }
const char* Directory_Android::getAssetPath() { return ""; }

bool Directory_Android::exists(const char* path) { return ZP_android_dir_exists(path); }

int Directory_Android::getType(const char* path) {
    int type = 0;
    return ZP_android_dir_stat(path, &type) ? type : 0;
}

tagZP_FILETIME_T* Directory_Android::getTimestamp(const char* path, tagZP_FILETIME_T* out) {
    if (!out) return nullptr;
    std::memset(out, 0, sizeof *out);
    zp_io_stat_t st;
    if (!ZP_io_stat(path, &st)) return nullptr;
    // The three times are filled all or not at all: a failed conversion clears the blocks already
    // written.
    if (!fillBlock(out->change, st.ctime) || !fillBlock(out->modification, st.mtime) ||
        !fillBlock(out->access, st.atime)) {
        std::memset(out, 0, sizeof *out);
        return nullptr;
    }
    return out;
}

bool Directory_Android::remove(const char* path) {
    if (!path) return false;
    // The entry itself, not what a link points at; a packaged asset is no
    // entry here and stays.
    struct stat st;
    if (::lstat(path, &st) != 0) return false;
    // lstat reports a link to a directory as a link, so the link is unlinked and its target stays.
    if (S_ISDIR(st.st_mode)) return ZP_io_rmdir(path);
    return ZP_io_remove(path);
}

bool Directory_Android::createDirectory(const char* path) {
    if (!path || ZP_io_exists(path)) return false;
    return ZP_io_mkdir(path);
}

bool Directory_Android::findOpen(Finder& finder, const char* path) { return finder.open(path); }

}  // namespace Impl
}  // namespace IO
}  // namespace zephraBase
