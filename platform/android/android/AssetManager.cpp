#include "android/AssetManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

namespace android_asset {

struct Manager {
    std::string folder;
};

struct Asset {
    int fd = -1;
    off_t start = 0;
    off_t length = 0;
    off_t pos = 0;
};

namespace {
std::mutex g_mutex;
std::map<std::string, std::unique_ptr<Manager>> g_managers;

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
}  // namespace

Manager* forFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& m = g_managers[folder];
    if (!m) {
        m.reset(new Manager);
        m->folder = folder;
    }
    return m.get();
}

const std::string& folder(const Manager* m) { return m->folder; }

Manager* fromJava(JNIEnv* env, jobject assetManager) {
    if (!env || !assetManager) return nullptr;
    jclass cls = env->GetObjectClass(assetManager);
    if (!cls) return nullptr;
    jfieldID fid = env->GetFieldID(cls, "root", "Ljava/lang/String;");
    env->DeleteLocalRef(cls);
    if (!fid) {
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
    return forFolder(folder);
}

Asset* open(Manager* m, const char* path) {
    if (!m || !path || !plainRelative(path)) return nullptr;
    std::string full = m->folder + "/" + path;
    int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto* a = new Asset;
    a->fd = fd;
    a->length = st.st_size;
    return a;
}

void close(Asset* a) {
    if (!a) return;
    if (a->fd >= 0) ::close(a->fd);
    delete a;
}

int read(Asset* a, void* buf, size_t count) {
    if (!a) return -1;
    off_t left = a->length - a->pos;
    if (left <= 0) return 0;
    if (static_cast<off_t>(count) > left) count = static_cast<size_t>(left);
    ssize_t n = pread(a->fd, buf, count, a->start + a->pos);
    if (n < 0) return -1;
    a->pos += n;
    return static_cast<int>(n);
}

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

int openFileDescriptor(Asset* a, off_t* start, off_t* length) {
    if (!a) return -1;
    int fd = dup(a->fd);
    if (fd < 0) return -1;
    if (start) *start = a->start;
    if (length) *length = a->length;
    return fd;
}

}  // namespace android_asset
