// The storage directories and the path questions: start-up creation,
// create, list, clear, remove, existence and type (packaged assets
// included), timestamps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "android/AssetManager.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFinder.h"

using namespace zephraBase::IO;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// Gives only the permission bits, cut out with 0777, so a directory made with mode 0775 compares
// equal to 0775 without its type bits. A path that cannot be read gives -1, which matches no mode
// a test expects.
int modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// name -> type bits of every entry a listing gives, and how many times the
// loop ran.
std::map<std::string, int> list(const std::string& dir, int* count = nullptr) {
    std::map<std::string, int> out;
    // The finder is local, so its destructor runs on each return, also when the loop breaks off
    // early at a null item.
    Finder f;
    int n = 0;
    // A successful open already stands on the first entry, so current() is read before next() is
    // called. Calling next() first would lose one entry.
    for (bool ok = Directory::findOpen(f, dir.c_str()); ok; ok = f.next()) {
        const DirectoryItem* item = f.current();
        EXPECT_NE(item, nullptr);
        if (!item) break;
        // The two parts are joined with nothing between them, so the finder's own path has to
        // carry whatever separator the item's path shows.
        EXPECT_EQ(item->getPath(), f.getPath() + item->getName());
        out[item->getName()] = item->getType();
        // Counted apart from the map, because a name listed twice would fall onto one key and stay
        // hidden in the map's size.
        ++n;
    }
    EXPECT_TRUE(f.isFinished());
    EXPECT_EQ(f.current(), nullptr);
    if (count) *count = n;
    return out;
}

TEST(StorageDirectories, MadeWithMode0775AndExistingOnesKept) {
    TempDir tmp;
    std::string files = tmp.file("files");
    // The process mask is taken off the mode given to mkdir: with the common mask 022, 0775 would
    // arrive as 0755. It is put back before the first assertion that can leave the test.
    mode_t old = umask(0);
    bool ok = Directory::IMP::initialize((files + "/").c_str());
    umask(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(modeOf(files), 0775);
    EXPECT_EQ(modeOf(files + "/Documents"), 0775);
    EXPECT_EQ(modeOf(files + "/Cache"), 0775);
    // The path went in with a closing "/", yet this getter gives it without one, and the two
    // subdirectories have a single separator.
    EXPECT_EQ(Directory::getApplicationDirectory(), files);
    EXPECT_EQ(std::string(Directory::getDocumentsPath()), files + "/Documents");
    EXPECT_EQ(std::string(Directory::getCachePath()), files + "/Cache");
    EXPECT_EQ(Directory::getDocumentsDirectory(), files + "/Documents");
    EXPECT_EQ(Directory::getCacheDirectory(), files + "/Cache");
    EXPECT_STREQ(Directory::getIMP()->getLocalStoragePath(), files.c_str());
    EXPECT_STREQ(Directory::getIMP()->getAssetPath(), "");

    // Existing directories are accepted unchanged.
    chmod((files + "/Cache").c_str(), 0700);
    testing_support::writeFile(files + "/Cache/keep", "k");
    ASSERT_TRUE(Directory::IMP::initialize(files.c_str()));
    // 0700 differs from the 0775 of a new directory, so a second initialize that set the mode
    // again or made the directory anew would show here. The kept file shows the same for the
    // contents.
    EXPECT_EQ(modeOf(files + "/Cache"), 0700);
    EXPECT_EQ(testing_support::readFile(files + "/Cache/keep"), "k");
}

TEST(StorageDirectories, TheFirstThatCannotBeADirectoryIsLoggedAndFails) {
    TempDir tmp;
    std::string files = tmp.file("files");
    mkdir(files.c_str(), 0755);
    // A regular file holds the name of the first subdirectory, so the name exists but is no
    // directory.
    testing_support::writeFile(files + "/Documents", "a file in the way");
    LogCapture log;
    EXPECT_FALSE(Directory::IMP::initialize(files.c_str()));
    EXPECT_TRUE(log.contains("F/ZP_directory: FATAL!! dir <" + files + "/Documents> failed"));
    EXPECT_FALSE(testing_support::exists(files + "/Cache"));  // stops at the first

    log.clear();
    EXPECT_FALSE(Directory::IMP::initialize(""));
    EXPECT_FALSE(Directory::IMP::initialize(std::string(1100, 'a').c_str()));
    // Each of the two refused paths, the empty one and the one of 1100 characters, writes exactly
    // one log line, which is why the log was cleared before them.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(Directory::getDocumentsDirectory(), "");  // nothing handed out for a refused path
}

TEST(DirectoryOperations, CreateListClearRemove) {
    TempDir tmp;
    std::string d = tmp.file("d");
    EXPECT_TRUE(Directory::createDirectory(d.c_str()));
    EXPECT_FALSE(Directory::createDirectory(d.c_str()));
    // Only the owner's bits are compared, since the process mask may take bits from group and
    // others.
    EXPECT_EQ(modeOf(d) & 0700, 0700);
    testing_support::writeFile(d + "/file", "x");
    EXPECT_TRUE(Directory::createDirectory((d + "/sub").c_str()));
    testing_support::writeFile(d + "/sub/inner", "y");
    std::string outside = tmp.file("outside");
    EXPECT_TRUE(Directory::createDirectory(outside.c_str()));
    // This file lies outside the directory under test and is reached from it only through the link
    // made next. It tells whether remove or clear went through that link.
    testing_support::writeFile(outside + "/precious", "z");
    ASSERT_EQ(symlink(outside.c_str(), (d + "/link").c_str()), 0);
    ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0644), 0);

    int loops = 0;
    std::map<std::string, int> entries = list(d, &loops);
    // Four entries were made here (file, sub, link, fifo), and the listing also gives "." and
    // "..", which makes six. Callers that walk a directory have to skip those two themselves.
    EXPECT_EQ(loops, 6);
    EXPECT_EQ(entries, (std::map<std::string, int>{{".", FILE_TYPE_DIRECTORY},
                                                   {"..", FILE_TYPE_DIRECTORY},
                                                   {"fifo", FILE_TYPE_FIFO},
                                                   {"file", FILE_TYPE_REGULAR},
                                                   {"link", FILE_TYPE_LINK},
                                                   {"sub", FILE_TYPE_DIRECTORY}}));
    // A path given with its "/" lists the same; a missing one does not open.
    EXPECT_EQ(list(d + "/").size(), 6u);
    Finder f;
    EXPECT_FALSE(Directory::findOpen(f, tmp.file("missing").c_str()));
    // A failed open leaves the finder finished, so a caller may ask it for more without having
    // looked at the result of the open.
    EXPECT_TRUE(f.isFinished());
    EXPECT_FALSE(f.next());

    // Removal: a non-empty directory stays; a link goes, not what it names.
    EXPECT_FALSE(Directory::remove((d + "/sub").c_str()));
    EXPECT_TRUE(Directory::remove((d + "/link").c_str()));
    EXPECT_TRUE(testing_support::exists(outside + "/precious"));
    EXPECT_FALSE(Directory::remove(tmp.file("missing").c_str()));
    // The link was removed above and is made again, so that clear also meets a link to a
    // directory.
    ASSERT_EQ(symlink(outside.c_str(), (d + "/link").c_str()), 0);

    // Clearing empties the directory, nested ones too, and never follows a link.
    EXPECT_TRUE(Directory::clear(d.c_str()));
    // clear keeps the directory itself. Only the remove further down takes it away, and that works
    // because it is empty by then.
    EXPECT_TRUE(testing_support::isDirectory(d));
    EXPECT_TRUE(testing_support::listDir(d).empty());
    EXPECT_EQ(testing_support::readFile(outside + "/precious"), "z");
    EXPECT_FALSE(Directory::clear(tmp.file("missing").c_str()));
    EXPECT_TRUE(Directory::remove(d.c_str()));
    EXPECT_FALSE(testing_support::exists(d));

    // A finder left in the middle of a listing closes it.
    {
        Finder half;
        ASSERT_TRUE(Directory::findOpen(half, tmp.path().c_str()));
        EXPECT_FALSE(half.isFinished());
    }
}

TEST(DirectoryOperations, ExistsAndTypeCountPackagedAssets) {
    TempDir tmp;
    mkdir(tmp.file("assets").c_str(), 0755);
    testing_support::writeFile(tmp.file("assets/x"), "asset");
    testing_support::writeFile(tmp.file("plain"), "p");
    ZP_android_io_set_asset_manager(android_asset::forFolder(tmp.file("assets")));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    mkdir(tmp.file("cwd").c_str(), 0755);
    // The new working directory is empty, so the relative name "x" can be found only through the
    // asset manager, while full paths still reach plain files.
    ASSERT_EQ(chdir(tmp.file("cwd").c_str()), 0);

    EXPECT_TRUE(Directory::exists("x"));
    EXPECT_EQ(Directory::getType("x"), FILE_TYPE_REGULAR);
    EXPECT_FALSE(Directory::remove("x"));  // assets are read-only
    EXPECT_TRUE(testing_support::exists(tmp.file("assets/x")));
    EXPECT_TRUE(Directory::exists(tmp.file("plain").c_str()));
    EXPECT_EQ(Directory::getType(tmp.file("plain").c_str()), FILE_TYPE_REGULAR);
    EXPECT_EQ(Directory::getType(tmp.path().c_str()), FILE_TYPE_DIRECTORY);
    EXPECT_FALSE(Directory::exists("y"));
    // A missing path has type 0. It is reported as the result and not through an error.
    EXPECT_EQ(Directory::getType("y"), 0);
    EXPECT_FALSE(Directory::exists(nullptr));
    int type = -1;
    EXPECT_TRUE(ZP_android_dir_stat("x", &type));
    EXPECT_EQ(type, FILE_TYPE_REGULAR);
    EXPECT_FALSE(ZP_android_dir_stat("y", &type));
    EXPECT_EQ(ZP_android_dir_open("x", nullptr), 0);

    // The asset manager and the working directory belong to the whole process, so both are put
    // back for the tests that follow.
    ZP_android_io_set_asset_manager(nullptr);
    EXPECT_EQ(chdir(here), 0);
}

TEST(DirectoryOperations, TimestampsInLocalTime) {
    TempDir tmp;
    std::string p = tmp.file("f");
    testing_support::writeFile(p, "x");
    const time_t when = 1700000000;  // a fixed moment; local fields from the same zone rules
    // utimes takes the access time first and the modification time second. The 60 seconds between
    // them make swapped fields visible.
    struct timeval tv[2] = {{when - 60, 0}, {when, 0}};
    ASSERT_EQ(utimes(p.c_str(), tv), 0);
    tagZP_FILETIME_T t;
    ASSERT_EQ(Directory::getTimestamp(p.c_str(), &t), &t);
    struct tm lt;
    localtime_r(&when, &lt);
    EXPECT_EQ(t.modification.set, 1);
    EXPECT_EQ(t.modification.time64, when);
    EXPECT_EQ(t.modification.time, static_cast<int>(when));
    EXPECT_EQ(t.modification.year, lt.tm_year + 1900);
    // The year is the full one but the month counts from 0, as in struct tm: this moment lies in
    // November 2023, so year is 2023 and month is 10.
    EXPECT_EQ(t.modification.month, lt.tm_mon);
    EXPECT_EQ(t.modification.day, lt.tm_mday);
    EXPECT_EQ(t.modification.hour, lt.tm_hour);
    EXPECT_EQ(t.modification.minute, lt.tm_min);
    EXPECT_EQ(t.modification.weekday, lt.tm_wday);
    EXPECT_EQ(t.access.time64, when - 60);
    EXPECT_EQ(t.change.set, 1);
    // The change time cannot be set by utimes. The system sets it to the moment of the call, so it
    // can only be compared as later than the fixed time.
    EXPECT_GT(t.change.time64, when);

    // t still holds the values of the successful call, so the zeros below show that a failing call
    // clears the structure as well as returning null.
    EXPECT_EQ(Directory::getTimestamp(tmp.file("missing").c_str(), &t), nullptr);
    EXPECT_EQ(t.modification.set, 0);
    EXPECT_EQ(t.access.time64, 0);
}

}  // namespace
