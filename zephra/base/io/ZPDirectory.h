// The application storage directories and the questions asked of paths:
// the files directory with "Documents" and "Cache" below it, existence,
// type, timestamps, removal, creation and listings.
//
//   using zephraBase::IO::Directory;
//   std::string save = std::string(Directory::getDocumentsPath()) + "/save.sqlite3";
//   if (Directory::exists(save.c_str())) Directory::remove(save.c_str());
//
//   zephraBase::IO::Finder f;                  // a listing, "." and ".." included
//   for (bool ok = Directory::findOpen(f, Directory::getCachePath()); ok; ok = f.next())
//       use(f.current()->getName(), f.current()->getType());
//
// Start-up (the shell's thread) calls IMP::initialize once before anything
// else; afterwards the paths are fixed and every call is safe on any thread.
// A path that names no file but a packaged asset exists as a regular file.
#pragma once
#include <cstdint>
#include <string>

namespace zephraBase {
namespace IO {

class Finder;

// One time of a file, in seconds and in local broken-down time.
struct ZP_FILETIME_BLOCK {
    int set;        // 1 when filled
    int time;       // seconds since the epoch
    int64_t time64;
    int second, minute, hour, day, month /* 0-11 */, year /* full */, weekday, yearDay, dst;
};

// The three times of a file: change, modification, access. All zero when the
// path cannot be read.
struct tagZP_FILETIME_T {
    ZP_FILETIME_BLOCK change;
    ZP_FILETIME_BLOCK modification;
    ZP_FILETIME_BLOCK access;
};

class Directory {
public:
    // The platform's directory object; the base answers 0, null or false.
    class IMP {
    public:
        virtual ~IMP();
        // Start-up: the platform's object made ready over the files
        // directory; false (one fatal line under "ZP_directory") when one of
        // the three directories is not and cannot be made a directory.
        static bool initialize(const char* filesDir);

        // From the platform context (a ZPAndroidContext*).
        virtual bool initialize(void* platformContext);
        virtual const char* getLocalStoragePath();
        virtual const char* getCachePath();
        virtual const char* getDocumentsPath();
        virtual const char* getAssetPath();
        virtual bool exists(const char* path);
        // File-type bits, 0 when unknown.
        virtual int getType(const char* path);
        // Fills and returns out, or null when the path cannot be read.
        virtual tagZP_FILETIME_T* getTimestamp(const char* path, tagZP_FILETIME_T* out);
        virtual bool remove(const char* path);
        virtual bool createDirectory(const char* path);
        virtual bool findOpen(Finder& finder, const char* path);
    };

    // The platform's object, made on first use; lives until the process ends.
    static IMP* getIMP();

    // The files directory and the two below it ("" before start-up).
    static std::string getApplicationDirectory();
    static std::string getDocumentsDirectory();
    static std::string getCacheDirectory();
    static const char* getDocumentsPath();
    static const char* getCachePath();

    static bool exists(const char* path);
    static int getType(const char* path);
    static tagZP_FILETIME_T* getTimestamp(const char* path, tagZP_FILETIME_T* out);
    // A file or link is removed as a file, anything else as an (empty)
    // directory; a packaged asset cannot be removed.
    static bool remove(const char* path);
    // False when the path exists; else made with mode 0775.
    static bool createDirectory(const char* path);
    static bool findOpen(Finder& finder, const char* path);
    // Removes everything inside a directory (sub-directories with their
    // contents), keeping the directory itself; false when the directory
    // cannot be listed or an entry stays.
    static bool clear(const char* path);
};

}  // namespace IO
}  // namespace zephraBase
