// The asset manager stand-in: the application's packaged files, read from an
// assets folder that the shell's AssetManager object names.
//
//   android_asset::Manager* m = android_asset::fromJava(env, assetManagerObject);
//   android_asset::Asset* a = android_asset::open(m, "fonts/a.fnt");
//   android_asset::read(a, buf, n); android_asset::close(a);
//
// Any thread (the manager is immutable once made).
#pragma once
#include <jni.h>
#include <sys/types.h>

#include <string>

namespace android_asset {

struct Manager;
struct Asset;

// The native manager behind a Java android.content.res.AssetManager of the
// shell; null when the object is null or names no folder.
Manager* fromJava(JNIEnv* env, jobject assetManager);
// A manager over a folder, for code that runs without Java (tests).
Manager* forFolder(const std::string& folder);
const std::string& folder(const Manager* m);

Asset* open(Manager* m, const char* path);
void close(Asset* a);
// Bytes read, 0 at the end, -1 on error.
int read(Asset* a, void* buf, size_t count);
// whence as lseek; returns the new offset or -1.
off_t seek(Asset* a, off_t offset, int whence);
off_t getLength(Asset* a);
off_t getRemainingLength(Asset* a);
// A descriptor positioned nowhere in particular, with the asset's start and
// length inside the file behind it; -1 when there is none.
int openFileDescriptor(Asset* a, off_t* start, off_t* length);

}  // namespace android_asset
