/*
 * Gives the program static calls on paths and storage folders, and forwards them to one shared
 * Directory_Android object. The IMP base supplies the negative answers a platform class inherits
 * where it overrides nothing. IMP::initialize has to run first, because the stored paths are empty
 * strings until then. The std::string getters copy a path under the platform object's lock, while
 * the const char* getters hand out pointers into that object. Only clear has logic of its own,
 * built from findOpen, remove and recursion.
 */
#include "zephra/base/io/ZPDirectory.h"

#include <cstring>
#include <vector>

#include "zephra/base/io/ZPDirectory_Android.h"
#include "zephra/base/io/ZPFinder.h"

namespace zephraBase {
namespace IO {

// ---- the interface's base: answers nothing

Directory::IMP::~IMP() {}
bool Directory::IMP::initialize(void*) { return false; }
const char* Directory::IMP::getLocalStoragePath() { return nullptr; }
const char* Directory::IMP::getCachePath() { return nullptr; }
const char* Directory::IMP::getDocumentsPath() { return nullptr; }
const char* Directory::IMP::getAssetPath() { return nullptr; }
bool Directory::IMP::exists(const char*) { return false; }
int Directory::IMP::getType(const char*) { return 0; }
tagZP_FILETIME_T* Directory::IMP::getTimestamp(const char*, tagZP_FILETIME_T*) { return nullptr; }
bool Directory::IMP::remove(const char*) { return false; }
bool Directory::IMP::createDirectory(const char*) { return false; }
bool Directory::IMP::findOpen(Finder&, const char*) { return false; }

// ---- the facade

namespace {
Impl::Directory_Android* platform() {
    // Made once, never destroyed: paths are read until the process ends.
    static Impl::Directory_Android* d = new Impl::Directory_Android;
    return d;
}

const char* orEmpty(const char* s) { return s ? s : ""; }
}  // namespace

Directory::IMP* Directory::getIMP() { return platform(); }

// A null directory becomes an empty string, which initializePath refuses, so the call returns
// false.
bool Directory::IMP::initialize(const char* filesDir) { return platform()->initializePath(filesDir ? filesDir : ""); }

std::string Directory::getApplicationDirectory() {
    std::string s;
    platform()->copyPaths(&s, nullptr, nullptr);
    return s;
}

std::string Directory::getDocumentsDirectory() {
    std::string s;
    platform()->copyPaths(nullptr, &s, nullptr);
    return s;
}

std::string Directory::getCacheDirectory() {
    std::string s;
    platform()->copyPaths(nullptr, nullptr, &s);
    return s;
}

const char* Directory::getDocumentsPath() { return orEmpty(getIMP()->getDocumentsPath()); }
const char* Directory::getCachePath() { return orEmpty(getIMP()->getCachePath()); }
bool Directory::exists(const char* path) { return getIMP()->exists(path); }
int Directory::getType(const char* path) { return getIMP()->getType(path); }
tagZP_FILETIME_T* Directory::getTimestamp(const char* path, tagZP_FILETIME_T* out) {
    return getIMP()->getTimestamp(path, out);
}
bool Directory::remove(const char* path) { return getIMP()->remove(path); }
bool Directory::createDirectory(const char* path) { return getIMP()->createDirectory(path); }
bool Directory::findOpen(Finder& finder, const char* path) { return getIMP()->findOpen(finder, path); }

bool Directory::clear(const char* path) {
    // Names first, removal after: a listing that changes under the reader
    // may skip entries.
    std::vector<std::pair<std::string, bool>> entries;
    Finder f;
    if (!findOpen(f, path)) return false;
    do {
        const DirectoryItem* item = f.current();
        // In a do-while loop, continue goes on to the f.next() test, so a skipped entry still
        // advances the listing. Following ".." would take the recursion up into the parent
        // directory.
        if (!item || item->getName() == "." || item->getName() == "..") continue;
        entries.emplace_back(item->getPath(), item->isDirectory());
    } while (f.next());
    bool ok = true;
    for (const auto& e : entries) {
        // The calls stand to the left of "&& ok" so that one failure does not stop the remaining
        // removals. A sub-directory is emptied first because rmdir takes only empty ones; a link
        // to a directory has the link type and is removed without being entered.
        if (e.second) ok = clear(e.first.c_str()) && ok;
        ok = remove(e.first.c_str()) && ok;
    }
    return ok;
}

}  // namespace IO
}  // namespace zephraBase
