// Random ids (TinyMT64, the device key's secure draw and its text form)
// and the rb64 codec.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "zephra/base/data/ZPRb64.h"
#include "zephra/base/data/ZPUUID.h"

using zephraBase::Data::tagUUID128;
using zephraBase::Data::ZP_UUID;

namespace {

// A negative length becomes "<rejected>", which no expected vector equals, so a refused input
// can't pass for an empty text. The free call takes the pointer's address and must set it to null.
std::string encode(const std::string& bytes) {
    zp_rb64_t* r = ZP_rb64_encode(bytes.data(), static_cast<int>(bytes.size()));
    std::string out = r && ZP_rb64_length(r) >= 0 ? std::string(ZP_rb64_get(r), ZP_rb64_length(r)) : "<rejected>";
    ZP_rb64_free(&r);
    EXPECT_EQ(r, nullptr);
    return out;
}

// Decodes from a heap block of exactly the text's length, so that a read
// past the input is caught by the address sanitizer.
std::string decode(const std::string& text, int* length = nullptr) {
    // An empty text still gets a one-byte block, so the decoder sees a real pointer with length 0
    // and not a null one.
    std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
    std::memcpy(exact.get(), text.data(), text.size());
    zp_rb64_t* r = ZP_rb64_decode(exact.get(), static_cast<int>(text.size()));
    // Lengths 0 and -1 both come back as an empty string, so a test that must tell them apart asks
    // for the length as well.
    int n = ZP_rb64_length(r);
    if (length) *length = n;
    std::string out = n > 0 ? std::string(ZP_rb64_get(r), n) : "";
    ZP_rb64_free(&r);
    return out;
}

// A worked case: "ab" is 0x61 0x62, whose bits split into 24, 22 and 8, giving Y, W and I, and one
// underscore fills the group of four.
TEST(Rb64, EncodeVectors) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"abc", "YWJj"},
        {"ab", "YWI_"},
        {"a", "YQ__"},
        {"hello world", "aGVsbG8gd29ybGQ_"},
        {std::string("\xfb\xff", 2), ".,8_"},  // "+/8=" in standard base64
        {std::string("\x00\x00\x00", 3), "AAAA"},
    };
    for (const Case& c : cases) EXPECT_EQ(encode(c.in), c.out) << c.in;

    // A refused input still yields an object, with length -1 and an empty text, so it has to be
    // freed like any other.
    zp_rb64_t* r = ZP_rb64_encode(nullptr, 3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(ZP_rb64_length(r), -1);
    EXPECT_STREQ(ZP_rb64_get(r), "");
    ZP_rb64_free(&r);
    r = ZP_rb64_encode("abc", 0);
    EXPECT_EQ(ZP_rb64_length(r), -1);
    ZP_rb64_free(&r);
    ZP_rb64_free(&r);  // a null pointer does nothing
}

TEST(Rb64, DecodeVectorsAndRules) {
    int n = 0;
    EXPECT_EQ(decode("YWI_", &n), "ab");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(decode("YQ__"), "a");
    EXPECT_EQ(decode("YWJj"), "abc");
    EXPECT_EQ(decode(".,8_"), std::string("\xfb\xff", 2));
    // Blanks and line breaks where a group starts are skipped.
    EXPECT_EQ(decode("\nYWJj YWJj\r\nYQ__"), "abcabca");
    // A remainder of three characters or fewer is ignored.
    EXPECT_EQ(decode("YWJjYWJ"), "abc");
    // Three characters make no full group, so the decode succeeds with length 0, while an empty
    // text is refused with -1.
    decode("YWJ", &n);
    EXPECT_EQ(n, 0);
    decode("", &n);
    EXPECT_EQ(n, -1);
    zp_rb64_t* r = ZP_rb64_decode(nullptr, 4);
    EXPECT_EQ(ZP_rb64_length(r), -1);
    ZP_rb64_free(&r);
}

TEST(Rb64, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // The lengths run 1, 38, 75 and so on. As 37 leaves 1 when divided by 3, three steps in a row
    // go through all three group remainders and so both padding lengths and none.
    for (size_t n = 1; n <= all.size(); n += 37) {
        std::string part = all.substr(0, n);
        std::string text = encode(part);
        EXPECT_EQ(text.find_first_of("+/="), std::string::npos);
        EXPECT_EQ(decode(text), part) << n;
    }
}

TEST(Uuid, TinyMt64MatchesThePublishedSequence) {
    // The three parameter words must be set before the seeding. All draws advance this one state,
    // so each expected number holds only in this order.
    ZP_uuid_state state{};
    state.mat1 = ZP_UUID::kMat1;
    state.mat2 = ZP_UUID::kMat2;
    state.tmat = ZP_UUID::kTmat;
    ZP_uuid_init(&state, 1);
    EXPECT_EQ(ZP_uuid_gen_int64(&state), 15503804787016557143ull);
    EXPECT_EQ(ZP_uuid_gen_int64(&state), 17280942441431881838ull);
    EXPECT_EQ(ZP_uuid_gen_int32(&state), 2177846447079362065ull);
    double d = ZP_uuid_gen_double(&state);
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);

    // A linear generator started from all zeros would give zeros for good, so this step must
    // replace such a state with fixed non-zero words.
    ZP_uuid_state zero{};
    ZP_uuid_int_finalaize(&zero);
    EXPECT_EQ(zero.status[0], 90u);
    EXPECT_EQ(zero.status[1], 80u);
}

TEST(Uuid, TextFormIs32LowercaseHexDigits) {
    std::string text;
    tagUUID128 id{0x0123456789abcdefull, 0xfedcba9876543210ull};
    EXPECT_EQ(ZP_UUID::uuid128ToString(text, &id), "0123456789abcdeffedcba9876543210");
    // The first word, 2^60 - 1, has only 15 significant digits and the second just one, so both
    // halves must be padded to 16 or the text would lose its fixed length.
    tagUUID128 small{(1ull << 60) - 1, 5};
    EXPECT_EQ(ZP_UUID::uuid128ToString(text, &small), "0fffffffffffffff0000000000000005");
}

TEST(Uuid, SecureDrawsDifferAndHaveTheFormat) {
    std::set<std::string> seen;
    for (int i = 0; i < 16; ++i) {
        tagUUID128 id{};
        ASSERT_TRUE(ZP_UUID::generateSecure(&id));
        std::string text;
        ZP_UUID::uuid128ToString(text, &id);
        ASSERT_EQ(text.size(), 32u);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 16u);
}

TEST(Uuid, SeedingLeavesTheGamesRandomSequenceAlone) {
    srand48(4242);
    // A braced list is evaluated left to right, so the three values are stored in the order they
    // are drawn.
    long expected[3] = {lrand48(), lrand48(), lrand48()};
    srand48(4242);
    long first = lrand48();
    // Seeding falls between the first and second draw. Had it touched the process-wide lrand48
    // state, the next two values would differ from the expected ones.
    ZP_UUID::self()->seedInternal();
    (void)ZP_UUID::self()->nextInt64();
    EXPECT_EQ(first, expected[0]);
    EXPECT_EQ(lrand48(), expected[1]);
    EXPECT_EQ(lrand48(), expected[2]);
}

}  // namespace
