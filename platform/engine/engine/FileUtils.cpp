/*
 * Turns a resource name into a place on disk or among the packaged assets, and reads that place
 * whole into memory. Reading by name is locate followed by the read for a Location, so a caller
 * that already holds a Location skips the search. The cache folder and asset manager are asked of
 * their providers on each call, so a provider's new answer counts at once. The provider functions
 * are the only shared state and have no lock, so they must be set before other threads read.
 */
#include "engine/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "android/AssetManager.h"
#include "engine/Log.h"

namespace kite {

namespace {

bool isPlainFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// No "..": the name stays inside the folder it is looked for in.
bool staysInside(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t i = 0;
    // The <= lets the last part be checked too: "a/.." gives "a" (i 0, j 1), then ".." (i 2, j 4),
    // which is refused. Only whole parts count, so "..a" passes.
    while (i <= name.size()) {
        size_t j = name.find('/', i);
        if (j == std::string::npos) j = name.size();
        if (name.compare(i, j - i, "..") == 0 && j - i == 2) return false;
        i = j + 1;
    }
    return true;
}

// A read may return less than asked, hence the loop. If the file ends before size bytes, the
// buffer is trimmed to what came and that still counts as success.
bool readFd(int fd, size_t size, std::vector<uint8_t>* out) {
    out->resize(size);
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, out->data() + got, size - got);
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out->resize(got);
    return true;
}

}  // namespace

std::string FileUtils::Location::key() const {
    if (kind == Asset) return "assets/" + path;
    return path;
}

FileUtils* FileUtils::getInstance() {
    static FileUtils utils;
    return &utils;
}

void FileUtils::setCacheDirectoryProvider(std::function<std::string()> fn) { cacheDir_ = std::move(fn); }
void FileUtils::setAssetManagerProvider(std::function<android_asset::Manager*()> fn) { assets_ = std::move(fn); }

std::string FileUtils::cacheDirectory() const { return cacheDir_ ? cacheDir_() : std::string(); }

android_asset::Manager* FileUtils::assetManager() const { return assets_ ? assets_() : nullptr; }

FileUtils::Location FileUtils::locate(const std::string& name) const {
    Location loc;
    if (name.empty()) return loc;
    if (isPlainFile(name)) {
        loc.kind = Location::File;
        loc.path = name;
        return loc;
    }
    if (!staysInside(name)) return loc;
    std::string cache = cacheDirectory();
    if (!cache.empty()) {
        std::string p = cache.back() == '/' ? cache + name : cache + "/" + name;
        if (isPlainFile(p)) {
            loc.kind = Location::File;
            loc.path = p;
            return loc;
        }
    }
    if (android_asset::Manager* m = assetManager()) {
        // Opened only to learn that the asset exists; getFileData opens it again to read.
        if (android_asset::Asset* a = android_asset::open(m, name.c_str())) {
            android_asset::close(a);
            loc.kind = Location::Asset;
            loc.path = name;
        }
    }
    return loc;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    Location loc = locate(name);
    return loc.kind == Location::File ? loc.path : std::string();
}

bool FileUtils::getFileData(const std::string& name, std::vector<uint8_t>* out) const {
    return getFileData(locate(name), out);
}

bool FileUtils::getFileData(const Location& where, std::vector<uint8_t>* out) const {
    if (!out) return false;
    out->clear();
    if (where.kind == Location::File) {
        int fd = ::open(where.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st;
        // The size is tested before readFd allocates the buffer. Cast to unsigned, a negative size
        // becomes huge and is refused as well.
        bool ok = ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) <= kMaxFileBytes &&
                  readFd(fd, static_cast<size_t>(st.st_size), out);
        ::close(fd);
        if (!ok) engineLog("file %s could not be read", where.path.c_str());
        return ok;
    }
    if (where.kind == Location::Asset) {
        android_asset::Manager* m = assetManager();
        android_asset::Asset* a = m ? android_asset::open(m, where.path.c_str()) : nullptr;
        if (!a) return false;
        off_t len = android_asset::getLength(a);
        bool ok = len >= 0 && static_cast<uint64_t>(len) <= kMaxFileBytes;
        if (ok) {
            out->resize(static_cast<size_t>(len));
            size_t got = 0;
            while (got < out->size()) {
                int n = android_asset::read(a, out->data() + got, out->size() - got);
                if (n <= 0) {
                    // An early end (0) keeps the shorter data as a success; a negative result is
                    // an error, and out then holds only the part read so far.
                    ok = n == 0;
                    break;
                }
                got += static_cast<size_t>(n);
            }
            out->resize(got);
        }
        android_asset::close(a);
        if (!ok) engineLog("asset %s could not be read", where.path.c_str());
        return ok;
    }
    return false;
}

}  // namespace kite
