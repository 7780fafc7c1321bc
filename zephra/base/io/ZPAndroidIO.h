// The file-or-asset handle: a plain file first, and for reading the packaged
// asset of the same path when there is no such file.
//
//   zp_android_io_t* h = ZP_android_io_open("se/tap.m4a", zephraBase::IO::FILE_MODE_READ_DESCRIPTOR);
//   if (h) {
//       // h->block: (descriptor, start, length) of the bytes, for the sound player
//       ZP_android_io_read(h, buf, n);
//       ZP_android_io_close(&h);
//   }
//
// A handle belongs to the thread that uses it. Failures are results (null,
// false, -1); nothing here logs.
#pragma once
#include <cstdint>

#include "android/AssetManager.h"
#include "zephra/base/io/ZPIO.h"

// Where the bytes of an open handle lie, for a reader that wants a
// descriptor: [start, start + length) of descriptor.
struct zp_android_io_block_t {
    int descriptor;
    int64_t start;
    int64_t length;
};

struct zp_android_io_t {
    int kind;  // -1 none, 0 packaged asset, 1 descriptor
    int descriptor;
    android_asset::Asset* asset;
    zp_android_io_block_t block;  // filled only when opened with FILE_MODE_DESCRIPTOR
    // A packaged asset opened as a descriptor reads through the package's
    // descriptor; its reads and seeks stay inside the block, at position.
    bool windowed;
    int64_t position;
};

zp_android_io_t* ZP_android_io_open(const char* path, unsigned mode);
// Closes and frees the handle and nulls the pointer; false for a null handle.
bool ZP_android_io_close(zp_android_io_t** handle);
int64_t ZP_android_io_read(zp_android_io_t* handle, void* buffer, int64_t size);
// -1 for a packaged asset: assets are read-only.
int64_t ZP_android_io_write(zp_android_io_t* handle, const void* data, int64_t size);
// whence 0 start, 1 current, 2 end (the offset is added to the end).
int64_t ZP_android_io_seek(zp_android_io_t* handle, int64_t offset, int whence);
int64_t ZP_android_io_tell(zp_android_io_t* handle);
int64_t ZP_android_io_get_length(zp_android_io_t* handle);

// A plain file or directory, or a packaged asset that opens.
bool ZP_android_dir_exists(const char* path);
// stat's type bits, or FILE_TYPE_REGULAR for a packaged asset; false when neither.
bool ZP_android_dir_stat(const char* path, int* type);
// Listing of packaged folders: not offered; each does nothing and returns 0.
int ZP_android_dir_open(const char* path, void* dir);
int ZP_android_dir_read(void* dir, void* entry);
int ZP_android_dir_close(void* dir);

// The asset manager the handles read from: the platform's
// (ZP_android_get_asset_manager) unless one is set here. Tests that run
// without the Java shell set a manager over a folder; null goes back to the
// platform's.
void ZP_android_io_set_asset_manager(android_asset::Manager* manager);
android_asset::Manager* ZP_android_io_asset_manager();
