// The animation file reader: generated files read back field for field,
// image packing, and short or damaged files refused at every field.
#include <gtest/gtest.h>

#include <string>

#include "Animation/SSBinaryLoader.h"
#include "fixtures/ssd/SsdWriter.h"
#include "support/TestSupport.h"

namespace {

// Encodes a small animation with the fixture writer and feeds the bytes to SSBinaryLoader: whole,
// cut short, or with two bytes overwritten. The in-memory tests start from the same baseline
// animation, and the byte offsets used for damage are worked out from its image names, so a
// renamed or added image moves those offsets. A refused file comes back as a null loader; an
// accepted one belongs to the test, which reads its data and then deletes it. The last test reads
// a stored fixture from disk instead.
ssdfix::Anim sample() {
    ssdfix::Anim a;
    a.fps = 24;
    a.trailer1 = 7;
    a.trailer2 = -3;
    a.images = {"a.png", "unused.png", "b.png"};
    a.parts = {{"body", 2}, {"UDAT_TXT", 0}, {"arm", 2}};
    a.frames.resize(3);
    ssdfix::State s(0, 1, 2, 30, 40);
    s.posX = -5;
    s.posY = 9;
    s.anchorX = 15;
    s.anchorY = 20;
    s.flags = 3;
    s.opacity = 0x1280;
    s.rotation = 12.5f;
    s.scaleX = 2;
    s.scaleY = 0.5f;
    a.frames[0].push_back(s);
    ssdfix::State t(1, 0, 0, 8, 8);
    t.userData = "font,2,14,red,x";
    a.frames[2].push_back(t);
    ssdfix::State u(2, 0, 0, 8, 8);
    u.hasUserData = true;  // a record with an empty text
    a.frames[2].push_back(u);
    return a;
}

// The size is passed explicitly because the encoded bytes contain zeros. The caller owns the
// result; deleting a null one after a refusal does nothing.
SSBinaryLoader* load(const std::string& bytes) { return SSBinaryLoader::Load_FromBinary(bytes.data(), bytes.size()); }

}  // namespace

TEST(SsdFile, RoundTripKeepsEveryFieldAndPacksImages) {
    std::string bytes = ssdfix::encode(sample());
    ASSERT_EQ(bytes.back(), '\0');  // has-ratio off ends the file
    SSBinaryLoader* l = load(bytes);
    ASSERT_NE(l, nullptr);
    const SSData& d = *l->getData();
    EXPECT_EQ(d.fps, 24);
    EXPECT_EQ(d.trailer1, 7);
    EXPECT_EQ(d.trailer2, -3);
    EXPECT_FALSE(d.hasRatio);
    EXPECT_FLOAT_EQ(d.ratioFactor(), 1.0f);

    // "unused.png" is used by no part: dropped, and "b.png" moves up.
    ASSERT_EQ(l->getImageCount(), 2);
    EXPECT_STREQ(l->getImageNames()[0], "a.png");
    EXPECT_STREQ(l->getImageNames()[1], "b.png");
    // The name list ends with a null entry, so it can be walked without the count.
    EXPECT_EQ(l->getImageNames()[2], nullptr);
    ASSERT_EQ(d.partCount(), 3);
    EXPECT_EQ(d.parts[0].name, "body");
    // Packing also renumbers the parts: "body" pointed at image 2 in the file, and with image 1
    // dropped it becomes 2 - 1 = 1. The text part's 0 lies before the gap and stays.
    EXPECT_EQ(d.parts[0].imageIndex, 1);
    EXPECT_EQ(d.parts[1].imageIndex, 0);
    EXPECT_EQ(d.parts[2].id, 2);

    ASSERT_EQ(d.frameCount(), 3);
    ASSERT_EQ(d.frames[0].states.size(), 1u);
    const SSState& s = d.frames[0].states[0];
    EXPECT_EQ(s.srcX, 1);
    EXPECT_EQ(s.srcY, 2);
    EXPECT_EQ(s.srcW, 30);
    EXPECT_EQ(s.srcH, 40);
    EXPECT_EQ(s.posX, -5);
    EXPECT_EQ(s.posY, 9);
    EXPECT_EQ(s.anchorX, 15);
    EXPECT_EQ(s.anchorY, 20);
    EXPECT_EQ(s.flags, 3);
    // The file held 0x1280; just the low byte, 0x80, is compared here.
    EXPECT_EQ(s.opacity & 0xff, 0x80);
    EXPECT_FLOAT_EQ(s.rotation, 12.5f);
    EXPECT_FLOAT_EQ(s.scaleX, 2);
    EXPECT_FLOAT_EQ(s.scaleY, 0.5f);
    EXPECT_EQ(s.userData, nullptr);
    EXPECT_TRUE(d.frames[1].states.empty());
    ASSERT_NE(d.frames[2].states[0].userData, nullptr);
    EXPECT_EQ(d.frames[2].states[0].userData->text, "font,2,14,red,x");
    EXPECT_EQ(d.frames[2].states[0].userData->values[6], 6);
    // A record with an empty text is still a record. Null is kept for states that carry no user
    // data, like the one in frame 0.
    ASSERT_NE(d.frames[2].states[1].userData, nullptr);
    EXPECT_EQ(d.frames[2].states[1].userData->text, "");
    delete l;

    ssdfix::Anim r = sample();
    r.hasRatio = true;
    r.ratio = 50;
    // The encoded string is gone after this statement, so the reads below hold only if the loader
    // keeps its own data. The ratio is a percentage: 50 gives a factor of 0.5.
    l = load(ssdfix::encode(r));
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->getData()->hasRatio);
    EXPECT_FLOAT_EQ(l->getData()->ratioFactor(), 0.5f);
    delete l;
}

TEST(SsdFile, ShortFilesAreRefused) {
    EXPECT_EQ(SSBinaryLoader::Load_FromBinary(nullptr, 0), nullptr);
    EXPECT_EQ(load("SSD1"), nullptr);
    // Five bytes hold a header and half a count: damage, not an empty animation.
    EXPECT_EQ(load(std::string("SSD1\0", 5)), nullptr);

    // Cut at every byte: every field of every table comes up short once.
    const std::string bytes = ssdfix::encode(sample());
    // The loop stops one short of the full size, because the whole file does load. The last cut
    // loses just the has-ratio byte, and that must be refused too.
    for (size_t n = 5; n < bytes.size(); ++n) {
        SSBinaryLoader* l = load(bytes.substr(0, n));
        EXPECT_EQ(l, nullptr) << "cut at " << n;
        delete l;
    }
}

TEST(SsdFile, DamagedCountsLengthsAndIndicesAreRefused) {
    // Overwrites a 16-bit value, low byte first: 30000 is 0x7530 and is written as 0x30, 0x75. The
    // length of the file stays the same, so the refusal comes from the value itself.
    auto patched = [](size_t at, int v) {
        std::string b = ssdfix::encode(sample());
        b[at] = static_cast<char>(v & 0xff);
        b[at + 1] = static_cast<char>((v >> 8) & 0xff);
        return b;
    };
    // image count at 4, first name length at 6, frame count after the names.
    const size_t frameCountAt = 4 + 2 + (2 + 5) + (2 + 10) + (2 + 5);
    // Each name takes two length bytes plus its characters, which puts the frame count at 4 + 2 +
    // 7 + 12 + 7 = 32. The first frame's state count follows at 34 and its first state's part at
    // 36. Part 3 is one past the last of the three parts.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"negative image count", patched(4, -1)},
        {"image count beyond the file", patched(4, 30000)},
        {"name length of 32768", patched(6, 0x8000)},
        {"name length beyond the file", patched(6, 5000)},
        {"negative frame count", patched(frameCountAt, -2)},
        {"state count beyond the file", patched(frameCountAt + 2, 20000)},
        {"state naming no part", patched(frameCountAt + 4, 3)},
        {"negative state part", patched(frameCountAt + 4, -1)},
    };
    for (const Case& c : cases) {
        SSBinaryLoader* l = load(c.bytes);
        EXPECT_EQ(l, nullptr) << c.what;
        delete l;
    }

    ssdfix::Anim bad = sample();
    bad.parts[1].image = 3;  // three images: 0..2
    EXPECT_EQ(load(ssdfix::encode(bad)), nullptr);
    // The text part's image index is checked like any other, so -1 does not work as "no image".
    bad.parts[1].image = -1;
    EXPECT_EQ(load(ssdfix::encode(bad)), nullptr);
}

TEST(SsdFile, GeneratedFixturesRead) {
    // userdata_test.cpp plays the same file and relies on its 30 frames per second, its 20 frames
    // and the record in frame 5, so a regenerated fixture has to keep them.
    std::string bytes = testing_support::readFile(std::string(MIVET_FIXTURES_DIR) + "/ssd/test_userdata_anim.ssd");
    SSBinaryLoader* l = load(bytes);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getData()->fps, 30);
    EXPECT_EQ(l->getData()->frameCount(), 20);
    EXPECT_EQ(l->getImageCount(), 2);  // the unused texture is packed away
    EXPECT_EQ(l->getData()->frames[5].states[0].userData->text, "five");
    delete l;
}
