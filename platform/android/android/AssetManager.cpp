/*
 * Serves read-only assets by relative path from either a plain folder or a single package file,
 * and builds such a package from a folder. A Manager comes from forFolder, forPackage or fromJava;
 * open turns it and a path into an Asset, which read and seek use until close frees it. Both kinds
 * of source end up as a descriptor with a start and a length, so the reading code never asks which
 * one it has. Managers live in one shared table that owns them, and callers only borrow the
 * pointers.
 */
#include "android/AssetManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace android_asset {

// Package layout, little-endian: the magic, a 32-bit entry count, then per
// entry a 32-bit name length, the name, a 64-bit offset and a 64-bit length;
// then the asset bytes, each asset starting on a 4-byte boundary.
namespace {
const char kMagic[8] = {'M', 'V', 'A', 'S', 'S', 'E', 'T', '1'};
const uint32_t kMaxEntries = 1u << 20;
const uint32_t kMaxName = 4096;

// A byte range counted from the beginning of the package file, not from the end of its index.
struct Entry {
    off_t offset;
    off_t length;
};
}  // namespace

// Not modified once it is in the table, which is why open can search entries without taking the
// lock. For a folder, entries stays empty and each open goes to the file system.
struct Manager {
    std::string folder;  // or the package file
    bool package = false;
    std::map<std::string, Entry> entries;
};

// Owned by the caller of open. pos counts from start and stays between 0 and length; nothing
// guards it, so threads sharing one Asset must do their own locking.
struct Asset {
    int fd = -1;
    off_t start = 0;
    off_t length = 0;
    off_t pos = 0;
};

namespace {
std::mutex g_mutex;
// The "d:" and "p:" key prefixes keep a folder and a package with the same path apart. A stored
// manager is never removed, so pointers handed out stay usable.
std::map<std::string, std::unique_ptr<Manager>> g_managers;

// Refuses an empty path, a leading slash and any component that is exactly "..", so "a/../b" fails
// while "a..b" passes.
bool plainRelative(const char* path) {
    std::string p = path;
    if (p.empty() || p[0] == '/') return false;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string part = p.substr(i, j - i);
        if (part == "..") return false;
        i = j + 1;
    }
    return true;
}

// Succeeds only when all n bytes arrive; end of file counts as failure, which is how a truncated
// index is noticed. pread leaves the descriptor's own position alone.
bool readAll(int fd, void* buf, size_t n, off_t at) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t r = pread(fd, p, n, at);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
        at += r;
    }
    return true;
}

bool writeAll(int fd, const void* buf, size_t n) {
    auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

uint32_t le32(const unsigned char* b) {
    // Each byte is widened before shifting, so a top byte of 0x80 or more does not shift into the
    // sign bit of an int.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
uint64_t le64(const unsigned char* b) { return uint64_t(le32(b)) | uint64_t(le32(b + 4)) << 32; }
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// The index of a package; false when the file is not a whole package.
bool readIndex(const std::string& file, std::map<std::string, Entry>& entries) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st;
    unsigned char head[12];
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAll(fd, head, sizeof head, 0) &&
        std::memcmp(head, kMagic, sizeof kMagic) == 0) {
        uint32_t count = le32(head + 8);
        off_t at = sizeof head;
        ok = count <= kMaxEntries;
        for (uint32_t i = 0; ok && i < count; ++i) {
            unsigned char len[4];
            unsigned char pos[16];
            ok = readAll(fd, len, 4, at);
            // A failed length read yields 0, so the uninitialised bytes in len are never used.
            uint32_t n = ok ? le32(len) : 0;
            ok = ok && n > 0 && n <= kMaxName;
            std::string name(n, '\0');
            ok = ok && readAll(fd, &name[0], n, at + 4) && readAll(fd, pos, 16, at + 4 + n);
            if (!ok) break;
            uint64_t offset = le64(pos), length = le64(pos + 8);
            // Subtracting from the file size avoids the wraparound that offset + length could
            // have. In a 100-byte file, offset 40 allows a length of at most 60.
            ok = offset <= static_cast<uint64_t>(st.st_size) && length <= static_cast<uint64_t>(st.st_size) - offset;
            entries[name] = Entry{static_cast<off_t>(offset), static_cast<off_t>(length)};
            at += 4 + n + 16;
        }
    }
    ::close(fd);
    return ok;
}

// Gathers regular files below root as slash-separated relative paths, in whatever order readdir
// gives. A directory that cannot be opened clears ok, while an entry whose stat fails is just
// skipped.
void collect(const std::string& root, const std::string& rel, std::vector<std::string>& out, bool& ok) {
    std::string dir = rel.empty() ? root : root + "/" + rel;
    DIR* d = opendir(dir.c_str());
    if (!d) {
        ok = false;
        return;
    }
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        std::string r = rel.empty() ? n : rel + "/" + n;
        struct stat st;
        if (::stat((root + "/" + r).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) collect(root, r, out, ok);
        else if (S_ISREG(st.st_mode)) out.push_back(r);
    }
    closedir(d);
}
}  // namespace

Manager* forFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& m = g_managers["d:" + folder];
    if (!m) {
        m.reset(new Manager);
        m->folder = folder;
    }
    return m.get();
}

Manager* forPackage(const std::string& packageFile) {
    struct stat st;
    if (::stat(packageFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // Keyed by the file's identity too, so that a package written again at
    // the same path is read again, while managers already handed out stay.
    std::string key = "p:" + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
                      std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec) + ":" + packageFile;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& m = g_managers[key];
    if (!m) {
        std::unique_ptr<Manager> made(new Manager);
        made->folder = packageFile;
        made->package = true;
        if (!readIndex(packageFile, made->entries)) {
            // The lookup above already inserted an empty slot, which must go when the index is
            // bad. The reference m is dead after this.
            g_managers.erase(key);
            return nullptr;
        }
        m = std::move(made);
    }
    return m.get();
}

const std::string& folder(const Manager* m) { return m->folder; }
bool isPackage(const Manager* m) { return m && m->package; }

// Works in two passes: sizes are gathered first because every offset depends on the full index
// length, then the contents are copied.
bool pack(const std::string& folder, const std::string& packageFile) {
    std::vector<std::string> names;
    bool ok = true;
    collect(folder, "", names, ok);
    if (!ok) return false;
    // Sorting makes the package layout independent of directory order.
    std::sort(names.begin(), names.end());

    std::vector<off_t> sizes;
    uint64_t indexSize = sizeof kMagic + 4;
    for (const std::string& n : names) {
        struct stat st;
        if (::stat((folder + "/" + n).c_str(), &st) != 0) return false;
        sizes.push_back(st.st_size);
        indexSize += 4 + n.size() + 16;
    }
    std::string head(kMagic, sizeof kMagic);
    put32(head, static_cast<uint32_t>(names.size()));
    // Rounds up to a multiple of 4. One file "a.txt" of 5 bytes gives an index of 12 + 4 + 5 + 16
    // = 37 bytes, so its data starts at 40 and the next offset is 48.
    uint64_t at = (indexSize + 3) & ~uint64_t(3);
    std::vector<uint64_t> offsets;
    for (size_t i = 0; i < names.size(); ++i) {
        put32(head, static_cast<uint32_t>(names[i].size()));
        head += names[i];
        put64(head, at);
        put64(head, static_cast<uint64_t>(sizes[i]));
        offsets.push_back(at);
        at = (at + static_cast<uint64_t>(sizes[i]) + 3) & ~uint64_t(3);
    }

    int out = ::open(packageFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return false;
    ok = writeAll(out, head.data(), head.size());
    std::vector<char> buf(65536);
    for (size_t i = 0; ok && i < names.size(); ++i) {
        // Skips the padding between the end of the previous data and this asset's aligned offset.
        ok = lseek(out, static_cast<off_t>(offsets[i]), SEEK_SET) >= 0;
        int in = ok ? ::open((folder + "/" + names[i]).c_str(), O_RDONLY | O_CLOEXEC) : -1;
        ok = in >= 0;
        off_t left = sizes[i];
        while (ok && left > 0) {
            ssize_t r = ::read(in, buf.data(), std::min<off_t>(left, static_cast<off_t>(buf.size())));
            if (r < 0 && errno == EINTR) continue;
            // Exactly the recorded size is copied: a file that has since shrunk hits end of file
            // and fails the pack, and bytes added since are ignored.
            ok = r > 0 && writeAll(out, buf.data(), static_cast<size_t>(r));
            left -= r;
        }
        if (in >= 0) ::close(in);
    }
    // The last asset's padding, so that every offset lies inside the file.
    ok = ok && ftruncate(out, static_cast<off_t>(at)) == 0;
    // close comes first so that it runs even after a failure, and its own error also fails the
    // pack.
    return ::close(out) == 0 && ok;
}

// Reads the Java object's String field "root" and picks the kind of manager from what the path
// names: a regular file is a package, anything else a folder. A missing or empty root gives null.
Manager* fromJava(JNIEnv* env, jobject assetManager) {
    if (!env || !assetManager) return nullptr;
    jclass cls = env->GetObjectClass(assetManager);
    if (!cls) return nullptr;
    jfieldID fid = env->GetFieldID(cls, "root", "Ljava/lang/String;");
    env->DeleteLocalRef(cls);
    if (!fid) {
        // A failed GetFieldID leaves a Java exception pending, which would disturb later JNI
        // calls.
        env->ExceptionClear();
        return nullptr;
    }
    auto root = static_cast<jstring>(env->GetObjectField(assetManager, fid));
    if (!root) return nullptr;
    const char* chars = env->GetStringUTFChars(root, nullptr);
    std::string folder = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(root, chars);
    env->DeleteLocalRef(root);
    if (folder.empty()) return nullptr;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return forPackage(folder);
    return forFolder(folder);
}

Asset* open(Manager* m, const char* path) {
    if (!m || !path || !plainRelative(path)) return nullptr;
    auto* a = new Asset;
    if (m->package) {
        auto it = m->entries.find(path);
        if (it == m->entries.end() || (a->fd = ::open(m->folder.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
            delete a;
            return nullptr;
        }
        a->start = it->second.offset;
        a->length = it->second.length;
        return a;
    }
    std::string full = m->folder + "/" + path;
    int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        delete a;
        return nullptr;
    }
    a->fd = fd;
    a->length = st.st_size;
    return a;
}

void close(Asset* a) {
    if (!a) return;
    if (a->fd >= 0) ::close(a->fd);
    delete a;
}

// Returns the bytes read, 0 at the end of the asset, or -1 on error; it may return fewer than
// asked. The count is cut to INT_MAX to fit the return type, then to what is left, so a packaged
// asset never runs into its neighbour.
int read(Asset* a, void* buf, size_t count) {
    if (!a || (!buf && count)) return -1;
    off_t left = a->length - a->pos;
    if (left <= 0) return 0;
    if (count > static_cast<size_t>(INT_MAX)) count = INT_MAX;
    if (static_cast<off_t>(count) > left) count = static_cast<size_t>(left);
    ssize_t n;
    do {
        n = pread(a->fd, buf, count, a->start + a->pos);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    a->pos += n;
    return static_cast<int>(n);
}

// An unknown whence gives base -1 and fails. Landing exactly on length is allowed, and a refused
// seek leaves pos unchanged.
off_t seek(Asset* a, off_t offset, int whence) {
    if (!a) return -1;
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? a->pos : whence == SEEK_END ? a->length : -1;
    if (base < 0) return -1;
    off_t np = base + offset;
    if (np < 0 || np > a->length) return -1;
    a->pos = np;
    return np;
}

off_t getLength(Asset* a) { return a ? a->length : -1; }
off_t getRemainingLength(Asset* a) { return a ? a->length - a->pos : -1; }

// The caller owns the duplicate and must close it; it outlives the Asset. It shares a file
// position with the original, which does not disturb read because that passes explicit offsets to
// pread. For a package the descriptor covers the whole file, so start and length are needed to
// find the asset.
int openFileDescriptor(Asset* a, off_t* start, off_t* length) {
    if (!a) return -1;
    int fd = fcntl(a->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (start) *start = a->start;
    if (length) *length = a->length;
    return fd;
}

}  // namespace android_asset
