// The byte reader and writer (little-endian forms, bounds, the sticky
// failure, length-prefixed texts with their limits) and why a whole-file
// read gave nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "zephra/base/io/ZPBinaryStream.h"
#include "zephra/base/io/ZPByteReader.h"
#include "zephra/base/io/ZPByteWriter.h"
#include "zephra/base/io/ZPFile.h"

using namespace zephraBase::IO;

namespace {

// The loop variable is unsigned so that both halves stay within 0 to 15 as indexes: 0xAB gives
// digits[10] and digits[11], "ab". A signed char could shift to a negative index.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

TEST(Bytes, EveryFormIsLittleEndianAndReadsBackAsWritten) {
    ByteWriter w;
    w.u8(0xAB);
    w.u16(0x1234);
    w.i16(-2);
    w.u32(0xDEADBEEF);
    w.i32(-300);
    w.f32(1.5f);
    const int32_t values[2] = {1, -1};
    w.i32s(values, 2);
    w.textU16("ab");
    w.textI32("xyz");
    ASSERT_TRUE(w.ok());
    // Low bytes come first: -300 is 0xFFFFFED4 and appears as d4 fe ff ff, while 1.5f is
    // 0x3FC00000 and appears as 00 00 c0 3f. The texts carry a 2-byte or 4-byte length and no
    // closing zero.
    EXPECT_EQ(hex(w.bytes()),
              "ab 34 12 fe ff ef be ad de d4 fe ff ff 00 00 c0 3f 01 00 00 00 ff ff ff ff 02 00 61 62 03 00 00 00 78 79 7a");
    EXPECT_EQ(w.size(), w.bytes().size());

    // The bytes hold no type marks, so the reads must repeat the writes in the same order and
    // widths.
    ByteReader r(w.bytes().data(), w.bytes().size());
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0xDEADBEEFu);
    EXPECT_EQ(r.i32(), -300);
    EXPECT_EQ(r.f32(), 1.5f);
    int32_t back[2] = {};
    r.i32s(back, 2);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[1], -1);
    EXPECT_EQ(r.textU16(2), "ab");
    EXPECT_EQ(r.textI32(3), "xyz");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Bytes, TheFirstReadPastTheEndFailsEveryLaterRead) {
    const uint8_t data[] = {1, 0, 0, 7, 7, 7};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16(), 1);
    // The u16 took 1 and 0, so this takes 0, 7, 7, 7, which is 0x07070700, and uses up the data.
    EXPECT_EQ(r.i32(), 0x070707 << 8);
    EXPECT_EQ(r.i32(), 0);  // nothing left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.position(), 6u);  // where the data ran out
    char filled[3] = {'x', 'x', 'x'};
    // A failed read still overwrites its target with zeros, so no old contents are taken for data.
    r.read(filled, 3);
    EXPECT_EQ(std::string(filled, 3), std::string(3, '\0'));

    // A refused value fails the reader though bytes remain.
    ByteReader s(data, sizeof data);
    s.fail();
    EXPECT_EQ(s.u8(), 0);
    EXPECT_EQ(s.position(), 0u);
    // Even a request for no bytes is refused once the reader has failed.
    EXPECT_FALSE(s.take(0));
}

TEST(Bytes, TextsAndCountsAreHeldToTheirLimits) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool wide;  // a 32-bit length
        size_t max;
        bool ok;
        std::string text;
    };
    // A length is refused when it is above max, negative or beyond the remaining bytes. In the
    // second row all three letters are present, but the limit of 2 still fails the reader and
    // yields an empty text.
    const Case cases[] = {
        {"16-bit at the limit", {2, 0, 'h', 'i'}, false, 2, true, "hi"},
        {"16-bit over the limit", {3, 0, 'a', 'b', 'c'}, false, 2, false, ""},
        {"16-bit past the end", {5, 0, 'a'}, false, 32767, false, ""},
        {"32-bit empty", {0, 0, 0, 0}, true, 0, true, ""},
        {"32-bit negative", {0xff, 0xff, 0xff, 0xff}, true, 100, false, ""},
        {"32-bit past the end", {4, 0, 0, 0, 'a', 'b'}, true, 100, false, ""},
        {"no length at all", {1}, true, 100, false, ""},
    };
    for (const Case& c : cases) {
        ByteReader r(c.data);
        EXPECT_EQ(c.wide ? r.textI32(c.max) : r.textU16(c.max), c.text) << c.name;
        EXPECT_EQ(r.ok(), c.ok) << c.name;
    }

    const uint8_t twelve[12] = {};
    ByteReader r(twelve, sizeof twelve);
    // Asks whether a count of items of a given size fits: 3 * 4 is exactly the 12 bytes, while 4 *
    // 4 below is too much and fails the reader.
    EXPECT_TRUE(r.holds(3, 4));
    EXPECT_TRUE(r.holds(0, 100));
    EXPECT_FALSE(r.holds(4, 4));
    EXPECT_FALSE(r.ok());
    // A new reader is needed because r has already failed and would refuse whatever the count.
    ByteReader negative(twelve, sizeof twelve);
    EXPECT_FALSE(negative.holds(-1, 1));
    // Null data counts as empty, whatever length is passed with it.
    ByteReader empty(nullptr, 5);
    EXPECT_EQ(empty.remaining(), 0u);
}

TEST(Bytes, AWriterIntoAStreamStopsAtTheFirstFailedWrite) {
    BinaryStream stream;
    ByteWriter w(&stream);
    w.i32(7);
    w.textU16("abc");
    ASSERT_TRUE(w.ok());
    // 4 bytes for the number, 2 for the text length and 3 for the letters. They go to the stream,
    // so bytes() stays empty while size() still counts them.
    EXPECT_EQ(stream.getLength(), 9);
    EXPECT_TRUE(w.bytes().empty());
    EXPECT_EQ(w.size(), 9u);

    stream.seek(-1, SEEK_ORIGIN_BEGIN);  // every write fails from here
    w.i32(8);
    EXPECT_FALSE(w.ok());
    // The stream can be written again here, so an unchanged length shows that the writer itself
    // holds back.
    stream.seek(0, SEEK_ORIGIN_END);
    w.i32(9);  // nothing more is written once failed
    EXPECT_EQ(stream.getLength(), 9);

    ByteWriter tooLong;
    // One more than 65535, the largest 16-bit length; it is refused before even the prefix is
    // written.
    tooLong.textU16(std::string(65536, 'a'));
    EXPECT_FALSE(tooLong.ok());
    EXPECT_TRUE(tooLong.bytes().empty());
}

TEST(WholeFileRead, SaysWhyItGaveNothing) {
    testing_support::TempDir dir;
    testing_support::writeFile(dir.file("ten"), "0123456789");
    // Starts filled, so that leftovers would show if a call did not replace or clear them.
    std::vector<uint8_t> bytes{1, 2};
    File::ReadError why = File::ReadError::None;

    EXPECT_TRUE(File::readAll(dir.file("ten").c_str(), bytes, 10, &why));
    EXPECT_EQ(why, File::ReadError::None);
    EXPECT_EQ(bytes.size(), 10u);

    // A limit equal to the file's size passed above; one byte less refuses the whole file and
    // empties the vector.
    EXPECT_FALSE(File::readAll(dir.file("ten").c_str(), bytes, 9, &why));
    EXPECT_EQ(why, File::ReadError::TooLong);
    EXPECT_TRUE(bytes.empty());

    EXPECT_FALSE(File::readAll(dir.file("missing").c_str(), bytes, 100, &why));
    EXPECT_EQ(why, File::ReadError::Missing);

    // The head of a longer file is the file's first bytes.
    EXPECT_TRUE(File::readHead(dir.file("ten").c_str(), bytes, 4, &why));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123");
    // For a head the limit is only an upper bound, so a shorter file is returned whole without an
    // error.
    EXPECT_TRUE(File::readHead(dir.file("ten").c_str(), bytes, 40, &why));
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_FALSE(File::readHead(dir.file("missing").c_str(), bytes, 4, &why));
    EXPECT_EQ(why, File::ReadError::Missing);
}
