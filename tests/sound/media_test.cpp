// Media and its streams: opening files and packaged assets, the format
// hints, the stream queue, and the failures with their log lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "SoundTestKit.h"
#include "android/AssetManager.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/io/ZPBinaryStream.h"
#include "zephra/base/io/ZPFile.h"
#include "zephra/base/sound/ZPSoundMedia.h"
#include "zephra/base/sound/android/ZPSoundStream_Default.h"

using namespace zephraBase::Sound;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

// Every test starts with one plain WAV file and a package holding two assets, so the same Media
// calls can be tried on both sources. The members are destroyed after TearDown, log first and then
// tmp, so the folder with the package outlasts the asset manager set on it.
class SoundMedia : public ::testing::Test {
protected:
    // Both asset files have to exist before pack() runs, and the package before the manager is
    // made for it. If packing fails, the assertion leaves SetUp and the test body is skipped.
    void SetUp() override {
        testing_support::writeFile(tmp.file("a.wav"), sound_test::wavBytes(20));
        std::string assets = tmp.file("assets");
        ::mkdir(assets.c_str(), 0775);
        ::mkdir((assets + "/snd").c_str(), 0775);
        // The .bin ending gives no format hint, which the failure test relies on.
        testing_support::writeFile(assets + "/snd/first.bin", std::string(10, 'x'));
        // This text is 17 bytes long; the asset window and the bytes read back are checked against
        // that length below.
        testing_support::writeFile(assets + "/snd/tap.m4a", "not really an m4a");
        ASSERT_TRUE(android_asset::pack(assets, tmp.file("app.pkg")));
        ZP_android_io_set_asset_manager(android_asset::forPackage(tmp.file("app.pkg")));
    }
    void TearDown() override { ZP_android_io_set_asset_manager(nullptr); }

    TempDir tmp;
    LogCapture log;
};

// The second argument, 7, is the value handed back when no ending matches. The rows show that case
// counts (a.M4A), that only the last ending is looked at (a.m4a.bak), and that the letters without
// a dot (m4a) are not an ending.
TEST_F(SoundMedia, TypeHintsComeFromTheExactEnding) {
    struct Row {
        const char* path;
        int hint;
    } rows[] = {
        {"a.wav", ZP_SOUND_AUDIO_FORMAT_WAV}, {"a.aif", ZP_SOUND_AUDIO_FORMAT_AIF},
        {"a.mp3", ZP_SOUND_AUDIO_FORMAT_MP3}, {"dir/b.m4a", ZP_SOUND_AUDIO_FORMAT_M4A},
        {"a.M4A", 7},                         {"a.m4a.bak", 7},
        {"m4a", 7},                           {"", 7},
    };
    for (const Row& r : rows) EXPECT_EQ(Media::getTypeHintFromFileExt(r.path, 7), r.hint) << r.path;
}

TEST_F(SoundMedia, FromFileOpensPlainFilesAndPackagedAssets) {
    std::string wav = tmp.file("a.wav");
    // Format 0 leaves the choice to the file's name, so the .wav ending must show up as the
    // container format below.
    Media* m = Media::fromFile(wav.c_str(), ZP_SOUND_STREAM_TYPE_PLAIN, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getStreamCount(), 1);
    EXPECT_EQ(m->getStreamType(), ZP_SOUND_STREAM_TYPE_PLAIN);
    SoundStream* s = m->getCurrentStream();
    EXPECT_EQ(s->getContainerFormat(), ZP_SOUND_AUDIO_FORMAT_WAV);
    // A plain file must not come back as the class used for packaged assets; the asset further
    // down must.
    EXPECT_EQ(dynamic_cast<android::SoundStream_Default_FS*>(s), nullptr);
    // The query receives no buffer size, so this array has to have room for the whole path and its
    // terminator.
    char path[1024];
    ASSERT_TRUE(s->queryInterface(ZP_SOUND_QUERY_PATH, path));
    EXPECT_EQ(std::string(path), wav);
    // The fields start at -1, so the values checked below can only have been written by the query,
    // even the start of 0.
    SoundDescriptorBlock block{-1, -1, -1};
    ASSERT_TRUE(s->queryInterface(ZP_SOUND_QUERY_DESCRIPTOR, &block));
    EXPECT_GT(block.descriptor, 0);
    EXPECT_EQ(block.start, 0);
    // A plain file's window is the entire file: start 0 and the size on disk.
    EXPECT_EQ(block.length, testing_support::fileSize(wav));
    // Unloaded, the path stays known but the descriptor is not handed out.
    EXPECT_TRUE(s->unload());
    EXPECT_TRUE(s->queryInterface(ZP_SOUND_QUERY_PATH, path));
    EXPECT_FALSE(s->queryInterface(ZP_SOUND_QUERY_DESCRIPTOR, &block));
    Media::dispose(&m);
    // dispose() takes the address of the pointer and clears it, so the caller is not left holding
    // a dead media.
    EXPECT_EQ(m, nullptr);

    // A packaged asset: the package's descriptor with the asset's own window.
    Media* a = Media::fromFile("snd/tap.m4a", ZP_SOUND_STREAM_TYPE_REPORTED, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getStreamType(), ZP_SOUND_STREAM_TYPE_REPORTED);
    EXPECT_NE(dynamic_cast<android::SoundStream_Default_FS*>(a->getCurrentStream()), nullptr);
    EXPECT_EQ(a->getCurrentStream()->getContainerFormat(), ZP_SOUND_AUDIO_FORMAT_M4A);
    ASSERT_TRUE(a->getCurrentStream()->queryInterface(ZP_SOUND_QUERY_PATH, path));
    EXPECT_STREQ(path, "snd/tap.m4a");
    ASSERT_TRUE(a->getCurrentStream()->queryInterface(ZP_SOUND_QUERY_DESCRIPTOR, &block));
    // The asset lies somewhere inside the package, so its window cannot begin at 0 as the plain
    // file's did.
    EXPECT_GT(block.start, 0);
    EXPECT_EQ(block.length, 17);
    std::string bytes(17, '\0');
    // pread reads at the given offset without moving the descriptor's own file position, so this
    // look at the bytes does not disturb the stream.
    ASSERT_EQ(pread(block.descriptor, &bytes[0], 17, block.start), 17);
    EXPECT_EQ(bytes, "not really an m4a");
    Media::dispose(&a);
    // This covers the whole test: neither opening, querying, unloading nor disposing may have
    // logged a line.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SoundMedia, FromFileFailuresGiveNoMediaAndOneLine) {
    std::string wav = tmp.file("a.wav");
    // The %s in the name must appear unchanged in the log line. It would be expanded if the path
    // were ever used as a format string.
    std::string missing = tmp.file("gone%s.m4a");
    // The rows come in pairs: paths that cannot be opened, formats with no decoder, and stream
    // types that are refused. The last pair uses the WAV that opens fine elsewhere, so only the
    // type can be the cause.
    struct Row {
        std::string path;
        unsigned type;
        int format;
        std::string line;  // "" for none
    } rows[] = {
        {missing, ZP_SOUND_STREAM_TYPE_PLAIN, 0, "E/Media: open failed<" + missing + ">!!"},
        {"snd/none.m4a", ZP_SOUND_STREAM_TYPE_PLAIN, 0, "E/Media: open failed<snd/none.m4a>!!"},
        // Nothing would decode it: no media, no line.
        {"snd/first.bin", ZP_SOUND_STREAM_TYPE_PLAIN, 0, ""},
        {wav, ZP_SOUND_STREAM_TYPE_PLAIN, 5, ""},
        {wav, ZP_SOUND_STREAM_TYPE_NOT_SET, 0, "E/Media: stream failed<" + wav + ">!!"},
        {wav, 0x10000000u, 0, "E/Media: stream failed<" + wav + ">!!"},
    };
    for (const Row& r : rows) {
        // Clearing for each row makes the count below belong to this call alone.
        log.clear();
        EXPECT_EQ(Media::fromFile(r.path.c_str(), r.type, r.format), nullptr) << r.path;
        auto lines = log.lines();
        if (r.line.empty()) {
            EXPECT_TRUE(lines.empty()) << r.path;
        } else {
            // This has to be a fatal check, because the next line indexes the first entry.
            ASSERT_EQ(lines.size(), 1u) << r.path;
            EXPECT_EQ(lines[0], r.line);
        }
    }
    // An explicit hint opens a file of any name.
    Media* m = Media::fromFile("snd/first.bin", ZP_SOUND_STREAM_TYPE_PLAIN, ZP_SOUND_AUDIO_FORMAT_MP3);
    ASSERT_NE(m, nullptr);
    // The same asset gave no media with format 0 above. The hint is accepted as given, although
    // the content is just ten x characters.
    EXPECT_EQ(m->getCurrentStream()->getContainerFormat(), ZP_SOUND_AUDIO_FORMAT_MP3);
    Media::dispose(&m);
}

TEST_F(SoundMedia, FromStreamAndCreate) {
    // The two refused calls below must leave this stream with the caller, since the third call
    // passes it in again and only then hands it over.
    auto* mem = new zephraBase::IO::BinaryStream();
    mem->write("abcd", 4);
    log.clear();
    EXPECT_EQ(Media::fromStream(mem, ZP_SOUND_STREAM_TYPE_PLAIN, 0), nullptr);  // no name to hint from
    EXPECT_EQ(Media::fromStream(mem, ZP_SOUND_STREAM_TYPE_NOT_SET, ZP_SOUND_AUDIO_FORMAT_M4A), nullptr);
    // With no path to show, the line carries the stream's address in hex. The longest text is 23
    // characters, 16 digits, 3 characters and the terminator, 43 in all, so 64 is enough.
    char expected[64];
    std::snprintf(expected, sizeof expected, "E/Media: stream failed<%lx>!!",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mem)));
    // One line for two failed calls: the missing format is silent, and only the refused stream
    // type is logged.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], expected);
    Media* m = Media::fromStream(mem, ZP_SOUND_STREAM_TYPE_PLAIN, ZP_SOUND_AUDIO_FORMAT_M4A);  // owns mem now
    ASSERT_NE(m, nullptr);
    char path[1024];
    SoundDescriptorBlock block;
    EXPECT_FALSE(m->getCurrentStream()->queryInterface(ZP_SOUND_QUERY_PATH, path));  // not a file stream
    EXPECT_FALSE(m->getCurrentStream()->queryInterface(ZP_SOUND_QUERY_DESCRIPTOR, &block));
    Media::dispose(&m);

    // A file stream takes its hint from its own name.
    std::string wav = tmp.file("a.wav");
    zephraBase::IO::FileStream* f = zephraBase::IO::File::open(wav.c_str(), zephraBase::IO::FILE_MODE_READ);
    Media* fm = Media::fromStream(f, ZP_SOUND_STREAM_TYPE_REPORTED, 0);
    ASSERT_NE(fm, nullptr);
    EXPECT_EQ(fm->getCurrentStream()->getContainerFormat(), ZP_SOUND_AUDIO_FORMAT_WAV);
    Media::dispose(&fm);

    Media* c = Media::create(ZP_SOUND_STREAM_TYPE_REPORTED, ZP_SOUND_AUDIO_FORMAT_WAV);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getStreamType(), ZP_SOUND_STREAM_TYPE_REPORTED);
    // A created media has a stream, so it reports 0 channels and 16 bits, unlike the empty media
    // in the next test, which reports -1 and 0.
    EXPECT_EQ(c->getAudioChannels(), 0);
    EXPECT_EQ(c->getAudioBitsPerSample(), 16);
    EXPECT_FALSE(c->getCurrentStream()->queryInterface(ZP_SOUND_QUERY_PATH, path));
    Media::dispose(&c);
    EXPECT_EQ(Media::create(ZP_SOUND_STREAM_TYPE_NOT_SET, 0), nullptr);
}

TEST_F(SoundMedia, StreamQueueDropsUsedUpStreamsAndMovesOnSuck) {
    Media* m = Media::createEmptyMedia();
    // No stream: the not-set type and empty values.
    EXPECT_EQ(m->getStreamType(), ZP_SOUND_STREAM_TYPE_NOT_SET);
    EXPECT_EQ(m->getAudioChannels(), -1);
    EXPECT_EQ(m->getAudioSampleRate(), 0);
    EXPECT_EQ(m->getAudioBitsPerSample(), 0);
    // A pointer that is not null to begin with shows that the call itself writes null when there
    // is no stream.
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(m->getAudioRawPCM(&data), 0);
    EXPECT_EQ(data, nullptr);

    // The last arguments, 8 and 16, come back as the results of the streams' first reads. The test
    // keeps both raw pointers to look at their counters, and leaves the first alone once the media
    // has dropped it.
    auto* first = new sound_test::PcmStream(ZP_SOUND_STREAM_TYPE_PLAIN, 1, 1, 8);
    auto* second = new sound_test::PcmStream(ZP_SOUND_STREAM_TYPE_REPORTED, 2, 1, 16);
    m->addSoundStream(first);
    m->addSoundStream(second);
    EXPECT_EQ(m->getStreamType(), ZP_SOUND_STREAM_TYPE_PLAIN);
    m->setLoop(true);
    // setLoop turns true into -1 and false into 0, while setLoopEx passes its count through
    // unchanged.
    EXPECT_EQ(first->loops, -1);
    m->setLoopEx(3);
    EXPECT_EQ(first->loops, 3);
    m->setLoop(false);
    EXPECT_EQ(first->loops, 0);
    EXPECT_EQ(m->getAudioRawPCM(&data), 8);
    EXPECT_NE(data, nullptr);
    // The first has nothing left and another follows: it is dropped.
    EXPECT_EQ(m->getAudioRawPCM(&data), 16);
    // The drop and the second stream's read happened within one call, so the caller got 8 and then
    // 16, with no 0 in between.
    EXPECT_EQ(m->getStreamCount(), 1);
    EXPECT_EQ(m->getStreamType(), ZP_SOUND_STREAM_TYPE_REPORTED);
    // The last one stays even when used up.
    EXPECT_EQ(m->getAudioRawPCM(&data), 0);
    EXPECT_EQ(m->getStreamCount(), 1);
    m->setAudioStreamPosition(0);
    // The used-up last stream can still be repositioned. A count of exactly 1 also shows that the
    // reads before it did no seek of their own.
    EXPECT_EQ(second->seeks, 1);

    Media* other = Media::createEmptyMedia();
    other->addSoundStream(new sound_test::PcmStream(ZP_SOUND_STREAM_TYPE_PLAIN, 1, 1, 4));
    other->addSoundStream(new sound_test::PcmStream(ZP_SOUND_STREAM_TYPE_PLAIN, 1, 1, 4));
    // All streams move over, 1 + 2 = 3. The other media is left empty but still exists, so it is
    // disposed separately below.
    m->SUCK(other);
    EXPECT_EQ(m->getStreamCount(), 3);
    EXPECT_EQ(other->getStreamCount(), 0);
    m->CLOWS();
    EXPECT_EQ(m->getStreamCount(), 0);
    Media::dispose(&other);
    Media::dispose(&m);
}

TEST_F(SoundMedia, DestroyingAMediaWithItsPointerSetAborts) {
    // In this style the child process runs the test binary again up to the death statement,
    // instead of going on from a bare fork, so SetUp runs there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both setPointer and dispose belong inside the statement, because only the child may abort.
    // The last argument is a pattern that the child's error output has to match.
    EXPECT_DEATH(
        {
            Media* m = Media::createEmptyMedia();
            int x = 0;
            m->setPointer(&x);
            Media::dispose(&m);
        },
        "F/assert: zephra/base/sound/ZPSoundMedia:44 NULL == _pointer");
}

}  // namespace
