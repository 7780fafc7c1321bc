// Packaged assets reached the way the game reaches them: the shell's asset
// manager object, taken at the framework start, naming an assets folder or a
// package file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "android/AssetManager.h"
#include "support/Jvm.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFile.h"
#include "zephra/base/platform/ZPAndroid.h"

using namespace zephraBase::IO;
using testing_support::Jvm;
using testing_support::TempDir;

namespace {

// Reads until a call returns zero or less. The 7-byte buffer is smaller than both assets, so the
// stream must keep its position between calls: 15 bytes need at least three reads.
std::string readAll(Stream* s) {
    std::string out;
    char buf[7];
    int64_t n;
    while ((n = s->read(buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

TEST(AssetsThroughTheShell, FolderAndPackageServeTheSameAssets) {
    TempDir tmp;
    mkdir(tmp.file("assets").c_str(), 0755);
    mkdir(tmp.file("assets/se").c_str(), 0755);
    testing_support::writeFile(tmp.file("assets/se/tap.m4a"), "tap-sound-bytes");
    testing_support::writeFile(tmp.file("assets/tl_battle.ssa"), "timeline");
    // The package is built from the finished folder, so both roots hold the same bytes and one set
    // of expectations serves both.
    ASSERT_TRUE(android_asset::pack(tmp.file("assets"), tmp.file("app.pack")));
    std::string files = tmp.file("files");

    for (const std::string& root : {tmp.file("assets"), tmp.file("app.pack")}) {
        SCOPED_TRACE(root);
        // The second pass starts again with another root, so the manager fetched next must belong
        // to the package, not to the folder.
        Jvm::startDevice(files.c_str(), root.c_str());
        android_asset::Manager* m = ZP_android_get_asset_manager();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(android_asset::isPackage(m), root == tmp.file("app.pack"));
        EXPECT_EQ(ZP_android_io_asset_manager(), m);

        EXPECT_TRUE(Directory::exists("tl_battle.ssa"));
        FileStream* s = File::open("tl_battle.ssa", FILE_MODE_READ);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(readAll(s), "timeline");
        ZPCloseStream(&s);

        s = File::open("se/tap.m4a", FILE_MODE_READ_DESCRIPTOR);
        ASSERT_NE(s, nullptr);
        zp_android_io_block_t* block = nullptr;
        // The block tells where the asset's bytes lie: its start offset and length.
        ASSERT_TRUE(s->queryInterface(0, &block));
        EXPECT_EQ(block->length, 15);
        if (android_asset::isPackage(m)) {
            // Inside a package the asset does not begin at the front of the file.
            EXPECT_GT(block->start, 0);
        }
        // Reading must begin at the asset's own start and stop after its 15 bytes, not run on into
        // the rest of the package.
        EXPECT_EQ(readAll(s), "tap-sound-bytes");
        ZPCloseStream(&s);
        // Storage is the files directory given by the shell.
        EXPECT_EQ(Directory::getDocumentsDirectory(), files + "/Documents");
    }
}

}  // namespace
