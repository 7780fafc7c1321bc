/*
 * Wraps POSIX file and directory calls in functions that check their arguments and report failure
 * as -1, false or null. Opens, reads, writes, flushes and taking a lock are repeated when a signal
 * interrupts them. Stat results pass through fill and listing entries through readEntry, and both
 * end up with the same FILE_TYPE bits. A listing runs from ZP_io_opendir, which already fetches
 * the first entry, through ZP_io_readdir to ZP_io_closedir. The only changing state kept here is
 * the pair of atomic flush counters.
 */
#include "zephra/base/io/ZPIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

using namespace zephraBase::IO;

namespace {

int openFlags(unsigned mode) {
    bool r = mode & FILE_MODE_READ, w = mode & FILE_MODE_WRITE;
    // Mode 0 gives O_RDONLY. Separate read and write bits need O_RDWR, since O_RDONLY and O_WRONLY
    // do not combine into it.
    int flags = (mode & FILE_MODE_READ_WRITE) || (r && w) ? O_RDWR : w ? O_WRONLY : O_RDONLY;
    if (mode & FILE_MODE_CREATE) flags |= O_CREAT;
    if (mode & FILE_MODE_TRUNCATE) flags |= O_TRUNC;
    if (mode & FILE_MODE_APPEND) flags |= O_APPEND;
    // Descriptors never leak into programs the process might start.
    return flags | O_CLOEXEC;
}

void fill(zp_io_stat_t* out, const struct stat& st) {
    out->mode = static_cast<uint16_t>(st.st_mode & 0xffff);
    out->atime = st.st_atime;
    out->ctime = st.st_ctime;
    out->mtime = st.st_mtime;
    out->size = st.st_size;
    out->type = ZP_io_type_bits(st.st_mode);
}

// Large requests are split so that one system call never sees more than
// SSIZE_MAX.
size_t chunk(int64_t size) {
    // A request for 3000000000 bytes is cut to 2147479552; ZP_io_write sends the other 852520448
    // in a later round, while a read just returns fewer bytes.
    const int64_t cap = 0x7ffff000;
    return static_cast<size_t>(size < cap ? size : cap);
}

int dirType(DIR* d, const dirent* e) {
    switch (e->d_type) {
        case DT_DIR: return FILE_TYPE_DIRECTORY;
        case DT_REG: return FILE_TYPE_REGULAR;
        case DT_LNK: return FILE_TYPE_LINK;
        case DT_SOCK: return FILE_TYPE_SOCKET;
        case DT_BLK: return FILE_TYPE_BLOCK;
        case DT_CHR: return FILE_TYPE_CHARACTER;
        case DT_FIFO: return FILE_TYPE_FIFO;
        default: break;
    }
    // Some file systems do not type their entries; ask for this one.
    struct stat st;
    // AT_SYMLINK_NOFOLLOW keeps links typed as links, as d_type does; following them would make
    // Directory::clear enter the linked directory.
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) return ZP_io_type_bits(st.st_mode);
    return FILE_TYPE_UNKNOWN;
}

bool readEntry(DIR* d, _zp_io_dir_item_t* entry) {
    // readdir returns null both at the end and on an error, and only errno tells them apart. The
    // end therefore gives true with type -1, an error false.
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) {
        entry->type = -1;
        entry->name = nullptr;
        return errno == 0;
    }
    entry->type = dirType(d, e);
    // The name points into storage of the DIR, which the next readdir or closedir may overwrite or
    // free, so it has to be copied before then.
    entry->name = e->d_name;
    return true;
}

}  // namespace

int ZP_io_type_bits(unsigned m) {
    if (S_ISDIR(m)) return FILE_TYPE_DIRECTORY;
    if (S_ISREG(m)) return FILE_TYPE_REGULAR;
    if (S_ISLNK(m)) return FILE_TYPE_LINK;
    if (S_ISSOCK(m)) return FILE_TYPE_SOCKET;
    if (S_ISBLK(m)) return FILE_TYPE_BLOCK;
    if (S_ISCHR(m)) return FILE_TYPE_CHARACTER;
    if (S_ISFIFO(m)) return FILE_TYPE_FIFO;
    return FILE_TYPE_UNKNOWN;
}

bool ZP_io_setup() { return true; }

int ZP_io_open(const char* path, unsigned mode) {
    if (!path) return -1;
    int fd;
    do {
        // 0666 matters only when the file is created, and the process umask takes bits away: 022
        // leaves 0644.
        fd = ::open(path, openFlags(mode), 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : fd;
}

bool ZP_io_close(int descriptor) {
    if (descriptor < 0) return false;
    // Not repeated on EINTR, because Linux has already released the descriptor and its number may
    // belong to another file by then.
    return ::close(descriptor) == 0;
}

int64_t ZP_io_read(int descriptor, void* buffer, int64_t size) {
    // A zero size is refused with -1, which keeps a return of 0 for the end of the file. The count
    // returned may be less than asked for.
    if (descriptor < 0 || !buffer || size <= 0) return -1;
    ssize_t n;
    do {
        n = ::read(descriptor, buffer, chunk(size));
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : n;
}

int64_t ZP_io_pread(int descriptor, void* buffer, int64_t size, int64_t offset) {
    if (descriptor < 0 || !buffer || size <= 0 || offset < 0) return -1;
    ssize_t n;
    do {
        // pread leaves the descriptor's position alone, so readers sharing it do not move each
        // other.
        n = ::pread(descriptor, buffer, chunk(size), offset);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : n;
}

int64_t ZP_io_write(int descriptor, const void* data, int64_t size) {
    if (descriptor < 0 || !data || size <= 0) return -1;
    const char* p = static_cast<const char*>(data);
    int64_t left = size;
    // One write may take only part of the data, so the loop goes on until all of it is out. The
    // result is size or -1, and after -1 some bytes may already be written.
    while (left > 0) {
        ssize_t n = ::write(descriptor, p, chunk(left));
        if (n < 0 && errno == EINTR) continue;
        // A write that moves nothing would repeat for ever.
        if (n <= 0) return -1;
        p += n;
        left -= n;
    }
    return size;
}

int64_t ZP_io_seek(int descriptor, int64_t offset, int whence) {
    if (descriptor < 0) return -1;
    int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
    if (w < 0) return -1;
    off_t r = ::lseek(descriptor, static_cast<off_t>(offset), w);
    return r < 0 ? -1 : r;
}

int64_t ZP_io_tell(int descriptor) { return ZP_io_seek(descriptor, 0, 1); }

namespace {
std::atomic<unsigned> g_fileFlushes{0};
std::atomic<unsigned> g_fileSystemFlushes{0};
}  // namespace

unsigned ZP_io_flush_count(bool fileSystems) { return (fileSystems ? g_fileSystemFlushes : g_fileFlushes).load(); }

bool ZP_io_flush(int descriptor) {
    if (descriptor < 0) return false;
    // Counted before the call, so failed flushes are included but refused descriptors are not.
    ++g_fileFlushes;
    int r;
    do {
        r = ::fsync(descriptor);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool ZP_io_flush_filesystem(int descriptor) {
    if (descriptor < 0) return false;
    ++g_fileSystemFlushes;
    int r;
    do {
        r = ::syncfs(descriptor);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool ZP_io_resize(int descriptor, int64_t length) {
    if (descriptor < 0 || length <= 0) return false;
    return ::ftruncate(descriptor, static_cast<off_t>(length)) == 0;
}

bool ZP_io_lock(int descriptor) {
    if (descriptor < 0) return false;
    int r;
    do {
        // Waits until the lock is free. flock ties it to the open file description, so closing the
        // last descriptor of that description releases it too.
        r = ::flock(descriptor, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool ZP_io_unlock(int descriptor) {
    if (descriptor < 0) return false;
    return ::flock(descriptor, LOCK_UN) == 0;
}

bool ZP_io_stat(const char* path, zp_io_stat_t* record) {
    if (!path || !record) return false;
    struct stat st;
    // stat follows links; the lstat fallback catches a link whose target is gone, which is then
    // reported as a link.
    if (::stat(path, &st) != 0 && ::lstat(path, &st) != 0) return false;
    fill(record, st);
    return true;
}

bool ZP_io_fdstat(int descriptor, zp_io_stat_t* record) {
    if (descriptor < 0 || !record) return false;
    struct stat st;
    if (::fstat(descriptor, &st) != 0) return false;
    fill(record, st);
    return true;
}

bool ZP_io_exists(const char* path) { return path && ::access(path, F_OK) == 0; }

bool ZP_io_isdir(const zp_io_stat_t* record) { return record && (record->type & FILE_TYPE_DIRECTORY); }

bool ZP_io_remove(const char* path) { return path && ::unlink(path) == 0; }
bool ZP_io_mkdir(const char* path) { return path && ::mkdir(path, 0775) == 0; }
bool ZP_io_rmdir(const char* path) { return path && ::rmdir(path) == 0; }
bool ZP_io_chdir(const char* path) { return path && ::chdir(path) == 0; }

char* ZP_io_getcwd(char* buffer, size_t size) {
    if (!buffer || size == 0) return nullptr;
    return ::getcwd(buffer, size);
}

bool ZP_io_copy(const char* src, const char* dst) {
    if (!src || !dst) return false;
    int in = ZP_io_open(src, FILE_MODE_READ);
    if (in < 0) return false;
    int out = ZP_io_open(dst, FILE_MODE_WRITE | FILE_MODE_CREATE | FILE_MODE_TRUNCATE);
    if (out < 0) {
        ZP_io_close(in);
        return false;
    }
    static const int kBlock = 32768;
    char buf[kBlock];
    bool ok = true;
    for (;;) {
        int64_t n = ZP_io_read(in, buf, kBlock);
        if (n == 0) break;
        // Writes n bytes rather than kBlock because the last block may be short: 70000 bytes can
        // go as 32768, 32768 and 4464.
        if (n < 0 || ZP_io_write(out, buf, n) != n) {
            ok = false;
            break;
        }
    }
    ZP_io_close(in);
    // The close stands first so that it runs even after a failed copy. Its own error counts too,
    // since some file systems report write errors only there.
    return ZP_io_close(out) && ok;
}

bool ZP_io_opendir(const char* path, _zp_io_dir_t* dir, _zp_io_dir_item_t* entry) {
    if (!path || !dir || !entry) return false;
    DIR* d = ::opendir(path);
    if (!d) return false;
    if (!readEntry(d, entry)) {
        ::closedir(d);
        return false;
    }
    dir->handle = d;
    return true;
}

bool ZP_io_readdir(_zp_io_dir_t* dir, _zp_io_dir_item_t* entry) {
    if (!dir || !dir->handle || !entry) return false;
    return readEntry(static_cast<DIR*>(dir->handle), entry);
}

bool ZP_io_closedir(_zp_io_dir_t* dir) {
    if (!dir || !dir->handle) return false;
    int r = ::closedir(static_cast<DIR*>(dir->handle));
    dir->handle = nullptr;
    return r == 0;
}

int ZP_io_dio_sectorsize(const char* path) { return path ? 512 : -1; }

bool ZP_io_statfs(const char* path, zp_io_statfs_t* record) {
    if (!path || !record) return false;
    struct statvfs s;
    if (::statvfs(path, &s) != 0) return false;
    // Block counts are in units of f_frsize, not f_bsize: 1000 blocks of 4096 are 4096000 bytes.
    // Casting first keeps the product 64 bits wide. f_bavail, used below, leaves out blocks
    // reserved for privileged users.
    record->total = static_cast<int64_t>(s.f_frsize) * static_cast<int64_t>(s.f_blocks);
    record->available = static_cast<int64_t>(s.f_frsize) * static_cast<int64_t>(s.f_bavail);
    record->blockSize = static_cast<int64_t>(s.f_bsize);
    return true;
}
