// The asset manager stand-in: the application's packaged files. The shell's
// AssetManager object names either an assets folder (each file an asset) or a
// package file made by pack() (one file holding every asset at its own
// offset, as assets sit inside an application package).
//
//   android_asset::Manager* m = android_asset::fromJava(env, assetManagerObject);
//   android_asset::Asset* a = android_asset::open(m, "fonts/a.fnt");
//   android_asset::read(a, buf, n); android_asset::close(a);
//
//   off_t start, length;                      // for a player that wants a descriptor
//   int fd = android_asset::openFileDescriptor(a, &start, &length);
//   // the asset is bytes [start, start + length) of fd; the caller closes fd
//
// Any thread: a manager is immutable once made and lives until the process
// ends; an asset belongs to the thread that uses it.
#pragma once
#include <jni.h>
#include <sys/types.h>

#include <string>

namespace android_asset {

struct Manager;
struct Asset;

// The native manager behind a Java android.content.res.AssetManager of the
// shell; null when the object is null or names neither a folder nor a
// readable package.
Manager* fromJava(JNIEnv* env, jobject assetManager);
// A manager over a folder, for code that runs without Java (tests).
Manager* forFolder(const std::string& folder);
// A manager over a package file written by pack(); null when the file is not
// one. A package rewritten at the same path gets a new manager.
Manager* forPackage(const std::string& packageFile);
// The folder or package file the manager reads.
const std::string& folder(const Manager* m);
bool isPackage(const Manager* m);

// Writes every regular file below folder (names relative to it, "/" between
// parts) into one package file; false when the folder cannot be read or the
// file cannot be written. Each asset starts on a 4-byte boundary.
bool pack(const std::string& folder, const std::string& packageFile);

// Opens an asset by its relative path ("a/b.png"); null when missing, or when
// the path is absolute or climbs with "..".
Asset* open(Manager* m, const char* path);
void close(Asset* a);
// Bytes read, 0 at the end, -1 on error.
int read(Asset* a, void* buf, size_t count);
// whence as lseek; returns the new offset or -1 (the asset's bounds hold).
off_t seek(Asset* a, off_t offset, int whence);
off_t getLength(Asset* a);
off_t getRemainingLength(Asset* a);
// A new descriptor of the file that holds the asset, with the asset's start
// and length inside it; -1 when there is none. The caller owns the
// descriptor; its file position is unspecified.
int openFileDescriptor(Asset* a, off_t* start, off_t* length);

}  // namespace android_asset
