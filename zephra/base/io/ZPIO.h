// The framework's thin POSIX file layer. Every other file access of the
// framework sits on these functions.
//
//   int fd = ZP_io_open(path, zephraBase::IO::FILE_MODE_READ);
//   char buf[256];
//   int64_t n = ZP_io_read(fd, buf, sizeof buf);   // 0 at the end, -1 on error
//   ZP_io_close(fd);
//
// Failures are results: false, -1 or null, never a log line. Every function
// refuses a null path, a null output, a descriptor of -1 and a non-positive
// size. Any thread; nothing here locks (ZP_io_lock is an advisory file lock
// for the caller's use).
#pragma once
#include <cstddef>
#include <cstdint>

namespace zephraBase {
namespace IO {

// Open modes (tagFILE_MODE): single high bits, combined with |.
enum tagFILE_MODE : unsigned {
    FILE_MODE_READ = 0x40000000u,
    FILE_MODE_WRITE = 0x20000000u,
    FILE_MODE_READ_WRITE = 0x10000000u,
    FILE_MODE_CREATE = 0x08000000u,
    FILE_MODE_TRUNCATE = 0x04000000u,
    FILE_MODE_APPEND = 0x02000000u,
    // Asks for the descriptor block (descriptor, start, length), for the
    // sound player; no POSIX flag.
    FILE_MODE_DESCRIPTOR = 0x4000u,
    // The modes the system uses.
    FILE_MODE_REPLACE = 0x2c000000u,            // write, create, truncate
    FILE_MODE_READ_DESCRIPTOR = 0x40004000u,    // read and give a descriptor block
};

// File-type bits, as stat and the directory listing give them.
enum tagFILE_TYPE : int {
    FILE_TYPE_UNKNOWN = 0,
    FILE_TYPE_DIRECTORY = 0x20000000,
    FILE_TYPE_REGULAR = 0x40000000,  // also any packaged asset
    FILE_TYPE_LINK = 0x10000000,
    FILE_TYPE_SOCKET = 0x08000000,
    FILE_TYPE_BLOCK = 0x04000000,
    FILE_TYPE_CHARACTER = 0x02000000,
    FILE_TYPE_FIFO = 0x01000000,
};

}  // namespace IO
}  // namespace zephraBase

// The stat record.
struct zp_io_stat_t {
    uint16_t mode;   // the permission and format bits of st_mode
    int64_t atime;   // seconds since the epoch
    int64_t ctime;
    int64_t mtime;
    int64_t size;
    int type;        // file-type bits
};

struct zp_io_statfs_t {
    int64_t total;      // fragment size x blocks
    int64_t available;  // fragment size x blocks available to the user
    int64_t blockSize;
};

// One listing entry: type bits and name; at the end of a listing the type is
// -1 and the name null. The name lives in the listing's own buffer until the
// next read or the close.
struct _zp_io_dir_item_t {
    int type;
    const char* name;
};

// An open listing (the system's directory handle).
struct _zp_io_dir_t {
    void* handle;
};

bool ZP_io_setup();
// Opens with the mode's flags (tagFILE_MODE) and permission 0666 less the
// process mask; the descriptor or -1. No mode bit opens read-only.
int ZP_io_open(const char* path, unsigned mode);
bool ZP_io_close(int descriptor);
// One read, repeated while interrupted; bytes read (0 at the end) or -1.
int64_t ZP_io_read(int descriptor, void* buffer, int64_t size);
// The same at an absolute offset, leaving the descriptor's position alone.
int64_t ZP_io_pread(int descriptor, void* buffer, int64_t size, int64_t offset);
// Writes every byte, repeating after short writes and interruptions; size,
// or -1 when a write fails or writes nothing.
int64_t ZP_io_write(int descriptor, const void* data, int64_t size);
// whence 0 start, 1 current, 2 end; the new position or -1.
int64_t ZP_io_seek(int descriptor, int64_t offset, int whence);
int64_t ZP_io_tell(int descriptor);
// Flushes the file's data to storage.
bool ZP_io_flush(int descriptor);
// Every write to the file system holding the descriptor's file reaches
// storage (syncfs): one flush for a whole batch of files.
bool ZP_io_flush_filesystem(int descriptor);
// How many flushes of single files (ZP_io_flush) or of whole file systems
// (ZP_io_flush_filesystem) this process has asked for: what tests and
// benchmarks count a batch's durability by.
unsigned ZP_io_flush_count(bool fileSystems);
// Truncates or extends to length (> 0).
bool ZP_io_resize(int descriptor, int64_t length);
// Exclusive advisory lock of the whole file (blocks), and its release.
bool ZP_io_lock(int descriptor);
bool ZP_io_unlock(int descriptor);
// Fills the record; a symbolic link is described by its target, and by
// itself only when the target is missing.
bool ZP_io_stat(const char* path, zp_io_stat_t* record);
bool ZP_io_fdstat(int descriptor, zp_io_stat_t* record);
bool ZP_io_exists(const char* path);
bool ZP_io_isdir(const zp_io_stat_t* record);
bool ZP_io_remove(const char* path);
bool ZP_io_mkdir(const char* path);  // mode 0775
bool ZP_io_rmdir(const char* path);
bool ZP_io_chdir(const char* path);
char* ZP_io_getcwd(char* buffer, size_t size);
// Copies src over dst (created or truncated) in blocks of 32768 bytes; true
// when the whole file was copied.
bool ZP_io_copy(const char* src, const char* dst);
// Opens a listing and reads its first entry; true on success.
bool ZP_io_opendir(const char* path, _zp_io_dir_t* dir, _zp_io_dir_item_t* entry);
// The next entry; true with type -1 and a null name at the end, false on an
// error of the system's listing.
bool ZP_io_readdir(_zp_io_dir_t* dir, _zp_io_dir_item_t* entry);
bool ZP_io_closedir(_zp_io_dir_t* dir);
int ZP_io_dio_sectorsize(const char* path);  // 512
bool ZP_io_statfs(const char* path, zp_io_statfs_t* record);

// The file-type bits of a POSIX st_mode.
int ZP_io_type_bits(unsigned st_mode);
