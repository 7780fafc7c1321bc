/*
 * Puts one handle over two sources: a file opened by path and, for reads when that open fails, the
 * packaged asset of the same path. The kind and the windowed flag set at open route each later
 * call to the asset, to the descriptor's own cursor, or to a block inside a larger descriptor,
 * tracked by position. Handles are allocated here and must be given back through
 * ZP_android_io_close. The asset manager pointer is shared by the whole process, so it is atomic.
 */
#include "zephra/base/io/ZPAndroidIO.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "zephra/base/platform/ZPAndroid.h"

using namespace zephraBase::IO;

namespace {

std::atomic<android_asset::Manager*> g_manager{nullptr};

// The struct gives its fields no defaults, so each is set here. The -1 descriptor and null asset
// make ZP_android_io_close skip what was never opened.
zp_android_io_t* make(int kind) {
    auto* h = new zp_android_io_t;
    h->kind = kind;
    h->descriptor = -1;
    h->asset = nullptr;
    h->block = zp_android_io_block_t{-1, 0, 0};
    h->windowed = false;
    h->position = 0;
    return h;
}

zp_android_io_t* openAsset(const char* path, unsigned mode) {
    android_asset::Asset* asset = android_asset::open(ZP_android_io_asset_manager(), path);
    if (!asset) return nullptr;
    if (!(mode & FILE_MODE_DESCRIPTOR)) {
        zp_android_io_t* h = make(0);
        h->asset = asset;
        return h;
    }
    off_t start = 0, length = 0;
    int fd = android_asset::openFileDescriptor(asset, &start, &length);
    // The handle keeps just the descriptor, so the asset is closed before the result is checked,
    // which covers the failing path too.
    android_asset::close(asset);
    if (fd <= 0) {
        if (fd == 0) ::close(fd);
        return nullptr;
    }
    zp_android_io_t* h = make(1);
    h->descriptor = fd;
    h->block = zp_android_io_block_t{fd, static_cast<int64_t>(start), static_cast<int64_t>(length)};
    h->windowed = true;
    // A reader that takes the bare descriptor starts at the asset too.
    ZP_io_seek(fd, start, 0);
    return h;
}

}  // namespace

void ZP_android_io_set_asset_manager(android_asset::Manager* manager) { g_manager.store(manager); }

android_asset::Manager* ZP_android_io_asset_manager() {
    android_asset::Manager* m = g_manager.load();
    return m ? m : ZP_android_get_asset_manager();
}

zp_android_io_t* ZP_android_io_open(const char* path, unsigned mode) {
    if (!path) return nullptr;
    int fd = ZP_io_open(path, mode);
    if (fd >= 0) {
        zp_android_io_t* h = make(1);
        h->descriptor = fd;
        if (mode & FILE_MODE_DESCRIPTOR) {
            zp_io_stat_t st;
            // A plain file is a block from 0 to its size, or of length 0 when the stat fails.
            // windowed stays false, so reads follow the descriptor's cursor, not this block.
            h->block = zp_android_io_block_t{fd, 0, ZP_io_fdstat(fd, &st) ? st.size : 0};
        }
        return h;
    }
    // Only a read falls back to the packaged assets.
    if (!(mode & FILE_MODE_READ)) return nullptr;
    return openAsset(path, mode);
}

bool ZP_android_io_close(zp_android_io_t** handle) {
    if (!handle || !*handle) return false;
    zp_android_io_t* h = *handle;
    if (h->kind == 0 && h->asset) android_asset::close(h->asset);
    if (h->kind == 1 && h->descriptor >= 0) ZP_io_close(h->descriptor);
    delete h;
    *handle = nullptr;
    return true;
}

// A windowed read uses pread at start + position, so it neither depends on the descriptor's cursor
// nor moves it. With start 1000, length 50 and position 40, a request for 20 bytes is cut to 10,
// read at offset 1040; position becomes 50 and the next read returns 0.
int64_t ZP_android_io_read(zp_android_io_t* h, void* buffer, int64_t size) {
    if (!h || !buffer || size <= 0) return -1;
    if (h->kind == 0) return android_asset::read(h->asset, buffer, static_cast<size_t>(size));
    if (h->kind != 1) return -1;
    if (!h->windowed) return ZP_io_read(h->descriptor, buffer, size);
    int64_t left = h->block.length - h->position;
    if (left <= 0) return 0;
    int64_t n = ZP_io_pread(h->descriptor, buffer, size < left ? size : left, h->block.start + h->position);
    if (n > 0) h->position += n;
    return n;
}

// A windowed handle has kind 1 like a plain file, so it needs its own test here: its descriptor
// belongs to the package.
int64_t ZP_android_io_write(zp_android_io_t* h, const void* data, int64_t size) {
    if (!h || h->kind != 1 || h->windowed) return -1;
    return ZP_io_write(h->descriptor, data, size);
}

int64_t ZP_android_io_seek(zp_android_io_t* h, int64_t offset, int whence) {
    if (!h) return -1;
    if (h->kind == 0) {
        int w = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : -1;
        if (w < 0) return -1;
        off_t r = android_asset::seek(h->asset, static_cast<off_t>(offset), w);
        return r < 0 ? -1 : r;
    }
    if (h->kind != 1) return -1;
    if (!h->windowed) return ZP_io_seek(h->descriptor, offset, whence);
    // With length 50, whence 2 and offset -10 give position 40. A target below 0 or above the
    // length returns -1 and leaves position alone; the length itself is accepted, and reads there
    // return 0.
    int64_t base = whence == 0 ? 0 : whence == 1 ? h->position : whence == 2 ? h->block.length : -1;
    if (base < 0) return -1;
    int64_t p = base + offset;
    if (p < 0 || p > h->block.length) return -1;
    h->position = p;
    return p;
}

int64_t ZP_android_io_tell(zp_android_io_t* h) {
    if (!h) return -1;
    if (h->kind == 0) return android_asset::getLength(h->asset) - android_asset::getRemainingLength(h->asset);
    if (h->kind != 1) return -1;
    if (h->windowed) return h->position;
    return ZP_io_tell(h->descriptor);
}

int64_t ZP_android_io_get_length(zp_android_io_t* h) {
    if (!h) return -1;
    if (h->kind == 0) return android_asset::getLength(h->asset);
    if (h->kind != 1) return -1;
    if (h->windowed) return h->block.length;
    // The length is found by moving the cursor to the end, so the position is saved first and
    // restored after; otherwise the next read would start at the end.
    int64_t here = ZP_io_tell(h->descriptor);
    if (here < 0) return -1;
    int64_t end = ZP_io_seek(h->descriptor, 0, 2);
    ZP_io_seek(h->descriptor, here, 0);
    return end;
}

bool ZP_android_dir_exists(const char* path) {
    if (!path) return false;
    if (ZP_io_exists(path)) return true;
    zp_android_io_t* h = ZP_android_io_open(path, FILE_MODE_READ);
    if (!h) return false;
    ZP_android_io_close(&h);
    return true;
}

// Writes *type only when it returns true, so a caller's value survives a failed lookup.
bool ZP_android_dir_stat(const char* path, int* type) {
    if (!path || !type) return false;
    zp_io_stat_t st;
    if (ZP_io_stat(path, &st)) {
        *type = st.type;
        return true;
    }
    android_asset::Asset* a = android_asset::open(ZP_android_io_asset_manager(), path);
    if (!a) return false;
    android_asset::close(a);
    *type = FILE_TYPE_REGULAR;
    return true;
}

int ZP_android_dir_open(const char*, void*) { return 0; }
int ZP_android_dir_read(void*, void*) { return 0; }
int ZP_android_dir_close(void*) { return 0; }
