// Streams over memory, files and packaged assets; the POSIX layer under
// them; whole-file replacement; the plain-file-name helper and the path
// helpers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "android/AssetManager.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPBinaryStream.h"
#include "zephra/base/io/ZPFile.h"
#include "zephra/base/io/ZPFileStream_Android.h"
#include "zephra/base/io/ZPIO.h"
#include "zephra/base/io/ZPPasuNoHerupaa.h"
#include "zephra/base/io/ZPPath.h"
#include "zephra/base/io/ZPPlainFileName.h"

using namespace zephraBase::IO;
using testing_support::TempDir;

namespace {

// Each digit equals its own offset, so the bytes of a read tell where in the content it started.
const std::string kContent = "0123456789";

// A folder of assets, the same packed into one package file, a plain file,
// and an empty working directory (so that no relative plain file shadows an
// asset).
class StreamFixture : public ::testing::Test {
protected:
    // Stores the same content three ways: as a file in an asset folder, inside a package and as a
    // plain file. b.bin has other bytes of the same length, so a read that runs over from a.bin
    // inside the package would be noticed.
    void SetUp() override {
        mkdir(tmp.file("assets").c_str(), 0755);
        mkdir(tmp.file("assets/data").c_str(), 0755);
        testing_support::writeFile(tmp.file("assets/data/a.bin"), kContent);
        testing_support::writeFile(tmp.file("assets/data/b.bin"), "ABCDEFGHIJ");
        testing_support::writeFile(tmp.file("assets/top.txt"), "top");
        ASSERT_TRUE(android_asset::pack(tmp.file("assets"), tmp.file("app.pack")));
        testing_support::writeFile(tmp.file("plain.bin"), kContent);
        mkdir(tmp.file("cwd").c_str(), 0755);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        // getcwd gives a full path, so TearDown can go back from any place the test has moved to.
        oldCwd = here;
        // From here on a relative name finds no plain file and has to come from the assets. The
        // tests therefore name plain files by their full paths.
        ASSERT_EQ(chdir(tmp.file("cwd").c_str()), 0);
        folder = android_asset::forFolder(tmp.file("assets"));
        package = android_asset::forPackage(tmp.file("app.pack"));
        ASSERT_NE(package, nullptr);
    }
    void TearDown() override {
        // Takes the process-wide manager away, so that no later test opens assets of this
        // fixture's folder.
        ZP_android_io_set_asset_manager(nullptr);
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
    }

    TempDir tmp;
    std::string oldCwd;
    android_asset::Manager* folder = nullptr;
    android_asset::Manager* package = nullptr;
};

// kKinds stands last and serves as the number of kinds. It sizes the name table and the expected
// columns, so a new kind goes before it and needs an entry in each of them, in the same order.
enum Kind { kMemory, kFile, kAsset, kPackedAsset, kPackedDescriptor, kFileDescriptor, kKinds };
const char* kKindNames[kKinds] = {"memory", "file", "asset", "packed asset", "packed descriptor", "file descriptor"};

enum OpKind { kRead, kSeek, kPos, kLen, kWrite };
// One row of the table: arg is a byte count for a read or write and an offset for a seek, origin
// matters to a seek alone, and expect has one result per Kind.
struct Op {
    OpKind op;
    int64_t arg;
    // Kept as a plain int and cast at the call, so that a row can also pass a number that is no
    // origin.
    int origin;
    int64_t expect[kKinds];
};

using StreamTable = StreamFixture;

TEST_F(StreamTable, SameOperationsOverEveryKindOfStream) {
    // Opens a fresh stream of the given kind. The asset kinds first set the manager they need, so
    // the result does not depend on which kind ran before.
    auto make = [&](Kind k) -> Stream* {
        switch (k) {
            case kMemory: {
                auto* m = new BinaryStream;
                m->write(kContent.data(), 10);
                // Writing left the position at 10, behind the content. Going back to 0 gives the
                // memory stream the same start as an opened file.
                m->seek(0, SEEK_ORIGIN_BEGIN);
                return m;
            }
            case kFile: return File::open(tmp.file("plain.bin").c_str(), FILE_MODE_READ);
            case kFileDescriptor: return File::open(tmp.file("plain.bin").c_str(), FILE_MODE_READ_DESCRIPTOR);
            case kAsset: ZP_android_io_set_asset_manager(folder); return File::open("data/a.bin", FILE_MODE_READ);
            case kPackedAsset: ZP_android_io_set_asset_manager(package); return File::open("data/a.bin", FILE_MODE_READ);
            case kPackedDescriptor:
                ZP_android_io_set_asset_manager(package);
                return File::open("data/a.bin", FILE_MODE_READ_DESCRIPTOR);
            default: return nullptr;
        }
    };
    //                                     memory file asset packed pk-fd file-fd
    const Op ops[] = {
        {kLen, 0, 0, {10, 10, 10, 10, 10, 10}},
        {kRead, 4, 0, {4, 4, 4, 4, 4, 4}},
        {kPos, 0, 0, {4, 4, 4, 4, 4, 4}},
        {kSeek, 2, 1, {6, 6, 6, 6, 6, 6}},
        {kRead, 10, 0, {4, 4, 4, 4, 4, 4}},  // more than is left: what is left
        {kRead, 1, 0, {0, 0, 0, 0, 0, 0}},   // at the end
        {kSeek, 0, 0, {0, 0, 0, 0, 0, 0}},
        // From the end a memory stream counts back; a file adds the offset.
        {kSeek, 3, 2, {7, 13, -1, -1, -1, 13}},
        {kSeek, 0, 0, {0, 0, 0, 0, 0, 0}},
        {kSeek, -3, 2, {13, 7, 7, 7, 7, 7}},
        {kRead, 3, 0, {0, 3, 3, 3, 3, 3}},
        {kSeek, 1, 7, {-1, -1, -1, -1, -1, -1}},  // no such origin
        {kWrite, 2, 0, {2, -1, -1, -1, -1, -1}},  // assets and read-only files refuse
        {kLen, 0, 0, {15, 10, 10, 10, 10, 10}},   // the memory write at 13 grew it
    };
    // The rows run in order on one stream and each starts from the position the last one left. In
    // the memory column, seeking -3 from the end gives 10 + 3 = 13, the read there gives 0, and
    // the write of 2 bytes at 13 makes the length 15. In a file the same seek gives 7, and the
    // read returns the last 3 bytes.
    for (int k = 0; k < kKinds; ++k) {
        SCOPED_TRACE(kKindNames[k]);
        Stream* s = make(static_cast<Kind>(k));
        ASSERT_NE(s, nullptr);
        // An open stream answers true here. After close() the answer turns to false, as the
        // descriptor test shows.
        EXPECT_TRUE(s->validate());
        for (size_t i = 0; i < sizeof ops / sizeof ops[0]; ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            const Op& op = ops[i];
            char buf[32] = {};
            switch (op.op) {
                case kRead: {
                    // Taken before the read, because the read moves the position. After the seek
                    // to 6, a read of 10 bytes returns 4 and is compared with the content from
                    // offset 6, "6789".
                    int64_t at = s->getPosition();
                    int64_t n = s->read(buf, static_cast<unsigned>(op.arg));
                    EXPECT_EQ(n, op.expect[k]);
                    // At the end n is 0 and on failure -1. There is nothing to compare then, and
                    // -1 as a string length would become a huge number.
                    if (n > 0) {
                        EXPECT_EQ(std::string(buf, n), kContent.substr(at, n));
                    }
                    break;
                }
                case kSeek: EXPECT_EQ(s->seek(op.arg, static_cast<tagSEEK_ORIGIN>(op.origin)), op.expect[k]); break;
                case kPos: EXPECT_EQ(s->getPosition(), op.expect[k]); break;
                case kLen: EXPECT_EQ(s->getLength(), op.expect[k]); break;
                // Element size 1 and count 2: the result is the number of bytes written, or -1
                // when the stream refuses.
                case kWrite: EXPECT_EQ(s->write("xy", 1, static_cast<unsigned>(op.arg)), op.expect[k]); break;
            }
        }
        // Packaged assets report the file kind too, so the kind separates only memory streams from
        // the others.
        EXPECT_EQ(s->getKind(), k == kMemory ? Stream::KIND_MEMORY : Stream::KIND_FILE);
        EXPECT_FALSE(s->canRead() || s->canWrite() || s->canSeek());
        // Takes the address of the pointer, so the caller's own variable is null afterwards and
        // cannot be used by mistake.
        ZPCloseStream(&s);
        EXPECT_EQ(s, nullptr);
    }
}

TEST_F(StreamFixture, DescriptorBlockOfAPackedAssetAddressesThatAssetOnly) {
    ZP_android_io_set_asset_manager(package);
    FileStream* s = File::open("data/a.bin", FILE_MODE_READ_DESCRIPTOR);
    ASSERT_NE(s, nullptr);
    zp_android_io_block_t* block = nullptr;
    // The block says where the asset lies: a descriptor, the offset of its first byte and its
    // length. The descriptor is that of a larger file, so code using it directly has to respect
    // both numbers.
    ASSERT_TRUE(s->queryInterface(0, &block));
    ASSERT_NE(block, nullptr);
    EXPECT_GT(block->descriptor, 0);
    EXPECT_GT(block->start, 0);  // a real offset inside the package
    EXPECT_EQ(block->length, 10);
    // The bare descriptor starts at the asset and holds it at its start.
    EXPECT_EQ(lseek(block->descriptor, 0, SEEK_CUR), block->start);
    char raw[10];
    // pread takes its own offset and leaves the descriptor's position alone, so the stream's first
    // read below still starts at the beginning of the asset.
    ASSERT_EQ(pread(block->descriptor, raw, 10, block->start), 10);
    EXPECT_EQ(std::string(raw, 10), kContent);

    // The stream never reads into the next asset of the package.
    char buf[64];
    // 64 bytes are asked for and the package goes on behind this asset, yet only the asset's own
    // 10 bytes come back.
    EXPECT_EQ(s->read(buf, sizeof buf), 10);
    EXPECT_EQ(std::string(buf, 10), kContent);
    EXPECT_EQ(s->read(buf, 1), 0);
    // The position just behind the last byte is allowed and equals the length. One step further,
    // or one before the start, is refused with -1.
    EXPECT_EQ(s->seek(0, SEEK_ORIGIN_END), 10);
    EXPECT_EQ(s->seek(1, SEEK_ORIGIN_END), -1);
    EXPECT_EQ(s->seek(-1, SEEK_ORIGIN_BEGIN), -1);
    EXPECT_EQ(s->seek(8, SEEK_ORIGIN_BEGIN), 8);
    // From offset 8 only two of the ten bytes are left, so a request for 5 is shortened to 2.
    EXPECT_EQ(s->read(buf, 5), 2);
    EXPECT_EQ(std::string(buf, 2), "89");
    ZPCloseStream(&s);

    // A plain file's block is the whole file; a stream without a handle and a
    // memory stream have none.
    s = File::open(tmp.file("plain.bin").c_str(), FILE_MODE_READ_DESCRIPTOR);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->queryInterface(0, &block));
    EXPECT_EQ(block->start, 0);
    EXPECT_EQ(block->length, 10);
    // close() gives up the handle but keeps the object. Later calls then report failure through
    // their results, and ZPCloseStream is still due for the object itself.
    s->close();
    EXPECT_FALSE(s->validate());
    EXPECT_FALSE(s->queryInterface(0, &block));
    EXPECT_EQ(s->read(buf, 1), -1);
    EXPECT_EQ(s->getLength(), -1);
    ZPCloseStream(&s);
    BinaryStream m;
    EXPECT_FALSE(m.queryInterface(0, &block));
}

TEST_F(StreamFixture, OpeningRules) {
    ZP_android_io_set_asset_manager(folder);
    // Only a read falls back to the assets; a write never reaches them.
    FileStream* s = File::open("data/a.bin", FILE_MODE_REPLACE);
    // The working directory is empty and has no folder "data", so the file cannot be made there
    // either, and the asset of that name is not used in its place.
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(File::open("data/missing.bin", FILE_MODE_READ), nullptr);
    // With the ".." worked out this would name an asset that exists, so the refusal comes from the
    // form of the path.
    EXPECT_EQ(File::open("data/../data/a.bin", FILE_MODE_READ), nullptr);  // an asset path never climbs
    EXPECT_EQ(File::open(nullptr, FILE_MODE_READ), nullptr);

    // A path longer than a stream keeps is refused, never cut to a shorter
    // one that happens to exist.
    std::string dir = tmp.path() + "/";
    while (dir.size() < Impl::ZPFileStream_Android::kMaxPath - 1) dir += "./";
    // The loop adds two characters at a time and can end one too long. The cut then leaves a "."
    // at the end, which the next line turns into "/". Added "./" pairs and doubled slashes do not
    // change which directory is meant.
    dir.resize(Impl::ZPFileStream_Android::kMaxPath - 1);
    if (dir.back() != '/') dir.back() = '/';
    std::string shortPath = dir + "f";  // 1022 characters
    ASSERT_EQ(shortPath.size(), Impl::ZPFileStream_Android::kMaxPath);
    // Written under its short name, it is the same file that the long path reaches.
    testing_support::writeFile(tmp.file("f"), "short");
    s = File::open(shortPath.c_str(), FILE_MODE_READ);
    ASSERT_NE(s, nullptr);
    ZPCloseStream(&s);
    // One character over the limit. If the path were cut to fit, the "x" would fall away and the
    // existing file "f" would open.
    EXPECT_EQ(File::open((shortPath + "x").c_str(), FILE_MODE_READ), nullptr);

    // Reopening: with the stored path and mode, only when closed.
    Impl::ZPFileStream_Android f;
    // Nothing has been opened yet, so there is no stored path to open.
    EXPECT_FALSE(f.open());
    EXPECT_STREQ(f.getInternalPathName(), "");
    ASSERT_TRUE(File::open(&f, "top.txt", FILE_MODE_READ));
    EXPECT_STREQ(f.getInternalPathName(), "top.txt");
    // The stream is still open, and a second open is refused instead of replacing the handle.
    EXPECT_FALSE(File::open(&f));
    f.close();
    // close() kept the path and the mode, so the same asset opens again without naming either, and
    // the read starts from its first byte.
    ASSERT_TRUE(File::open(&f));
    char buf[8];
    EXPECT_EQ(f.read(buf, 8), 3);

    // Writing through a stream: replace, then append.
    std::string out = tmp.file("out.txt");
    s = File::open(out.c_str(), FILE_MODE_REPLACE);
    ASSERT_NE(s, nullptr);
    // Size 2 times count 2: the result counts bytes, 4, and not elements.
    EXPECT_EQ(s->write("abcd", 2, 2), 4);
    ZPCloseStream(&s);
    // Appending keeps the "abcd" of the first stream and puts "ef" behind it, giving "abcdef".
    s = File::open(out.c_str(), FILE_MODE_WRITE | FILE_MODE_APPEND);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->write("ef", 2), 2);
    EXPECT_EQ(s->write("", 0), -1);  // nothing to write is refused, not looped on
    ZPCloseStream(&s);
    EXPECT_EQ(testing_support::readFile(out), "abcdef");
    Stream* none = nullptr;
    ZPCloseStream(&none);  // a null stream only nulls
}

TEST(MemoryStream, GrowsZeroFillsGapsAndRefusesNegativePositions) {
    BinaryStream m(7);
    // The number given to the constructor does not count as content: the length starts at 0.
    EXPECT_EQ(m.getLength(), 0);
    EXPECT_EQ(m.write("abcdef", 3, 2), 6);
    // padding returns the new position, 6 + 3 = 9, whereas write returns the bytes written by that
    // call alone.
    EXPECT_EQ(m.padding('-', 3), 9);
    // 9 + 2 = 11 lies behind the end. The seek by itself adds nothing; the write below makes the
    // length 12.
    EXPECT_EQ(m.seek(2, SEEK_ORIGIN_CURRENT), 11);
    EXPECT_EQ(m.write("Z", 1), 1);  // the gap 9..10 reads as zeros
    ASSERT_EQ(m.getLength(), 12);
    // Both strings get their length of 12 given, because the zeros in the gap would otherwise end
    // them after "abcdef---".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.getBuffer()), 12), std::string("abcdef---\0\0Z", 12));
    // An offset from the end is subtracted here: 12 - 2 = 10. That leaves two bytes for the read
    // that asks for eight.
    EXPECT_EQ(m.seek(2, SEEK_ORIGIN_END), 10);
    char buf[8];
    EXPECT_EQ(m.read(buf, 1, 8), 2);
    // The seek itself accepts a position before the start and returns it. The calls after it deal
    // with that: a read gives 0 bytes, while write and padding give -1.
    EXPECT_EQ(m.seek(-5, SEEK_ORIGIN_BEGIN), -5);
    EXPECT_EQ(m.read(buf, 4), 0);
    EXPECT_EQ(m.write("x", 1), -1);
    EXPECT_EQ(m.padding('x', 1), -1);
    // close() drops the content and sets the position back to 0, so the same object can be filled
    // again from the start.
    m.close();
    EXPECT_EQ(m.getLength(), 0);
    EXPECT_EQ(m.getPosition(), 0);
    EXPECT_EQ(m.getBuffer(), nullptr);
    EXPECT_EQ(m.write("again", 5), 5);
    EXPECT_EQ(m.getLength(), 5);
}

TEST(PosixLayer, RefusalsAndFacilities) {
    TempDir tmp;
    char buf[16];
    // Null path, null buffer, descriptor -1, non-positive size.
    EXPECT_EQ(ZP_io_open(nullptr, FILE_MODE_READ), -1);
    EXPECT_EQ(ZP_io_read(-1, buf, 1), -1);
    EXPECT_EQ(ZP_io_write(-1, "x", 1), -1);
    EXPECT_FALSE(ZP_io_close(-1));
    EXPECT_EQ(ZP_io_seek(-1, 0, 0), -1);
    EXPECT_FALSE(ZP_io_stat(nullptr, nullptr));
    EXPECT_FALSE(ZP_io_exists(nullptr));
    EXPECT_EQ(ZP_io_dio_sectorsize(nullptr), -1);
    EXPECT_EQ(ZP_io_dio_sectorsize("/"), 512);
    EXPECT_TRUE(ZP_io_setup());

    std::string p = tmp.file("f.bin");
    int fd = ZP_io_open(p.c_str(), FILE_MODE_READ_WRITE | FILE_MODE_CREATE);
    ASSERT_GE(fd, 0);
    // A size of zero counts as a bad argument on a valid descriptor too, so callers with nothing
    // to transfer have to skip the call.
    EXPECT_EQ(ZP_io_read(fd, buf, 0), -1);
    EXPECT_EQ(ZP_io_write(fd, "x", 0), -1);
    EXPECT_EQ(ZP_io_write(fd, nullptr, 1), -1);
    EXPECT_EQ(ZP_io_write(fd, "hello", 5), 5);
    EXPECT_EQ(ZP_io_tell(fd), 5);
    EXPECT_TRUE(ZP_io_flush(fd));
    // The file grows from 5 to 8 bytes, which the status and the read below confirm. A size of 0
    // is refused, so this call cannot empty a file.
    EXPECT_TRUE(ZP_io_resize(fd, 8));
    EXPECT_FALSE(ZP_io_resize(fd, 0));
    EXPECT_TRUE(ZP_io_lock(fd));
    EXPECT_TRUE(ZP_io_unlock(fd));
    zp_io_stat_t st;
    ASSERT_TRUE(ZP_io_fdstat(fd, &st));
    EXPECT_EQ(st.size, 8);
    EXPECT_EQ(st.type, FILE_TYPE_REGULAR);
    EXPECT_EQ(ZP_io_seek(fd, 0, 0), 0);
    EXPECT_EQ(ZP_io_read(fd, buf, 16), 8);
    // The size comes before the offset: 3 bytes from offset 1 of "hello" are "ell".
    EXPECT_EQ(ZP_io_pread(fd, buf, 3, 1), 3);
    EXPECT_EQ(std::string(buf, 3), "ell");
    EXPECT_TRUE(ZP_io_close(fd));
    ASSERT_TRUE(ZP_io_stat(tmp.path().c_str(), &st));
    EXPECT_TRUE(ZP_io_isdir(&st));

    // A write the device cannot take fails instead of repeating.
    int full = ZP_io_open("/dev/full", FILE_MODE_WRITE);
    // /dev/full fails each write for lack of space. Where the system does not have it, the open
    // fails and this check is passed over.
    if (full >= 0) {
        EXPECT_EQ(ZP_io_write(full, "x", 1), -1);
        ZP_io_close(full);
    }

    // Copy in blocks: more than one block, exactly.
    std::string big(100001, '\0');
    // The bytes change from one to the next and repeat only after 256, so lost or shifted data
    // shows up in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    testing_support::writeFile(tmp.file("big"), big);
    EXPECT_TRUE(ZP_io_copy(tmp.file("big").c_str(), tmp.file("copy").c_str()));
    EXPECT_EQ(testing_support::readFile(tmp.file("copy")), big);
    EXPECT_FALSE(ZP_io_copy(tmp.file("missing").c_str(), tmp.file("copy2").c_str()));

    EXPECT_TRUE(ZP_io_mkdir(tmp.file("d").c_str()));
    // The directory exists by now, and that counts as a failure and not as done.
    EXPECT_FALSE(ZP_io_mkdir(tmp.file("d").c_str()));
    EXPECT_TRUE(ZP_io_rmdir(tmp.file("d").c_str()));
    EXPECT_TRUE(ZP_io_remove(p.c_str()));
    EXPECT_FALSE(ZP_io_exists(p.c_str()));
    zp_io_statfs_t fs;
    ASSERT_TRUE(ZP_io_statfs(tmp.path().c_str(), &fs));
    EXPECT_GT(fs.total, 0);
    EXPECT_GE(fs.total, fs.available);
    char cwd[4096];
    EXPECT_EQ(ZP_io_getcwd(cwd, sizeof cwd), cwd);
    // One byte holds the closing zero but no path, so the call fails and returns null instead of
    // the buffer.
    EXPECT_EQ(ZP_io_getcwd(cwd, 1), nullptr);
}

TEST(WholeFileReplacement, OldFileOrNewFileNeverAPart) {
    TempDir tmp;
    std::string path = tmp.file("restore.rd");
    ASSERT_TRUE(File::replace(path.c_str(), "first", 5));
    EXPECT_EQ(testing_support::readFile(path), "first");
    ASSERT_TRUE(File::replace(path.c_str(), "second!", 7));
    EXPECT_EQ(testing_support::readFile(path), "second!");
    // Empty content is a valid replacement, although a stream's write refuses zero bytes.
    ASSERT_TRUE(File::replace(path.c_str(), "", 0));
    EXPECT_EQ(testing_support::fileSize(path), 0);
    // A batch: replaced without its flush, then the file system flushed once.
    ASSERT_TRUE(File::replace(path.c_str(), "batched", 7, false));
    EXPECT_EQ(testing_support::readFile(path), "batched");
    EXPECT_FALSE(testing_support::exists(path + ".tmp"));
    EXPECT_TRUE(File::flushFileSystemOf(tmp.path().c_str()));
    // The folder "no" does not exist, so there is nothing from which the file system could be
    // found.
    EXPECT_FALSE(File::flushFileSystemOf(tmp.file("no/such").c_str()));
    ASSERT_TRUE(File::replace(path.c_str(), "kept", 4));

    // Written but not committed (a failed write on the way): the old file
    // stays and the temporary goes.
    AtomicFileStream* s = File::openReplace(path.c_str());
    ASSERT_NE(s, nullptr);
    // The stream reports the path it is going to replace, while its bytes are in the file with
    // ".tmp" added.
    EXPECT_STREQ(s->getInternalPathName(), path.c_str());
    EXPECT_EQ(s->write("partial", 7), 7);
    EXPECT_TRUE(testing_support::exists(path + ".tmp"));
    EXPECT_EQ(testing_support::readFile(path), "kept");
    // Closing without commit() gives the new content up: the temporary file is deleted and "kept"
    // stays.
    ZPCloseStream(&s);
    EXPECT_EQ(testing_support::readFile(path), "kept");
    EXPECT_FALSE(testing_support::exists(path + ".tmp"));

    // A commit that cannot rename (the target is a directory) reports it.
    std::string dir = tmp.file("dir");
    mkdir(dir.c_str(), 0755);
    testing_support::writeFile(dir + "/inside", "x");
    // A file cannot be renamed over a directory. The new content is written first and only the
    // commit fails, and the temporary file still has to go.
    EXPECT_FALSE(File::replace(dir.c_str(), "x", 1));
    EXPECT_TRUE(testing_support::isDirectory(dir));
    EXPECT_FALSE(testing_support::exists(dir + ".tmp"));
    // A target in a folder that does not exist, and a committed stream.
    EXPECT_FALSE(File::replace(tmp.file("no/such").c_str(), "x", 1));
    s = File::openReplace(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->write("new", 3), 3);
    // Only the first commit succeeds. After it the stream is finished: a second commit and a
    // reopening both return false, and closing leaves the new file in place.
    EXPECT_TRUE(s->commit());
    EXPECT_FALSE(s->commit());
    EXPECT_FALSE(s->open());
    ZPCloseStream(&s);
    EXPECT_EQ(testing_support::readFile(path), "new");
    // The whole folder is compared, so a temporary file left by any step above would appear as an
    // extra name.
    EXPECT_EQ(testing_support::listDir(tmp.path()), (std::vector<std::string>{"dir", "restore.rd"}));
}

TEST(PlainFileName, RefusesEveryNameThatIsNotAPlainFile) {
    const char* refused[] = {"", "/", "a/b", "/etc/passwd", "a\\b", "..", "../x", "x/..", "a..b", ".",
                             "a\nb", "tab\t", "\x01", "del\x7f", "tail/"};
    // Starts with some text, so that the first refusal shows join clearing the result and not just
    // leaving it alone.
    std::string out = "stale";
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PlainFileName::isPlain(name));
        EXPECT_FALSE(PlainFileName::join("/cache", name, out));
        EXPECT_EQ(out, "");
    }
    EXPECT_FALSE(PlainFileName::join("/cache", nullptr, out));
    // 256 characters are one too many for a name; the 255 further down are accepted.
    EXPECT_FALSE(PlainFileName::join("/cache", std::string(256, 'a').c_str(), out));
    EXPECT_FALSE(PlainFileName::join("", "a.png", out));
    // 1020 + 1 + 5 = 1026 characters, although the name alone is fine: the limit applies to the
    // joined path.
    EXPECT_FALSE(PlainFileName::join(std::string(1020, 'd'), "a.png", out));  // would not fit a stream

    EXPECT_TRUE(PlainFileName::join("/cache", "card_0001.png", out));
    EXPECT_EQ(out, "/cache/card_0001.png");
    // The folder already ends in "/", and no second one is added. Spaces and characters outside
    // ASCII are allowed in a name; control characters are not.
    EXPECT_TRUE(PlainFileName::join("/cache/", "代碼 1.ssd", out));
    EXPECT_EQ(out, "/cache/代碼 1.ssd");
    EXPECT_TRUE(PlainFileName::join("/cache", std::string(255, 'a').c_str(), out));
    // A leading dot is fine as long as the name is not just "." and has no ".." in it.
    EXPECT_TRUE(PlainFileName::isPlain(".hidden"));
}

TEST(PathHelpers, TextOperations) {
    using Private::PasuNoHerupaa;
    struct Row {
        const char* path;
        const char* pathName;
        const char* fileName;
    };
    const Row rows[] = {
        {"/a/b.png", "/a", "b.png"}, {"/a", "/", "a"},     {"a", "a", "a"},      {"a/b/", "a/b", "b"},
        {"c:\\x\\y.txt", "c:\\x", "y.txt"}, {"/", "/", "/"}, {"", "", ""},
    };
    // Neither function leaves its result empty for a non-empty path. "a" has no separator and is
    // both path and file name, and "a/b/" loses its last slash first, giving "a/b" and "b".
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(PasuNoHerupaa::getPathName(r.path), r.pathName);
        EXPECT_EQ(PasuNoHerupaa::getFileName(r.path), r.fileName);
    }
    EXPECT_EQ(PasuNoHerupaa::combine("/a/", "/b"), "/a/b");
    // At most one slash is taken from the end of the first part, and one is put between the parts:
    // "/a//" becomes "/a/", and the result is "/a//b".
    EXPECT_EQ(PasuNoHerupaa::combine("/a//", "b"), "/a//b");
    EXPECT_EQ(PasuNoHerupaa::combine("a", "b"), "a/b");

    std::string out;
    EXPECT_TRUE(Path::lookupPathName(out, "/data/x"));
    EXPECT_EQ(out, "/data/x");
    EXPECT_TRUE(Path::lookupPathNameForGN(out, "/data/x.html"));
    EXPECT_EQ(out, "file:///data/x.html");
    EXPECT_TRUE(Path::lookupPathNameForGN(out, "help/index.html"));
    EXPECT_EQ(out, "file:///android_asset/help/index.html");
    // A path that is too long is refused and the result emptied, so the address from the call
    // before does not stay in it.
    EXPECT_FALSE(Path::lookupPathName(out, std::string(1024, 'a').c_str()));
    EXPECT_EQ(out, "");
}

}  // namespace
