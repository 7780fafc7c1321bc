// The story-script reader without the engine: the generated scripts and
// their operands, texts cut to 255 bytes, what is accepted (trailing bytes,
// a short size field, no END), the damaged scripts (every cut of a script,
// bad opcodes and lengths), read from exactly sized heap copies so that any
// read past the end is a sanitizer fault, and the format's durations.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Graphic/StoryScript.h"
#include "ScriptBytes.h"
#include "support/TestSupport.h"

namespace {

std::string fixture(const std::string& name) {
    return testing_support::readFile(std::string(MIVET_FIXTURES_DIR) + "/scripts/resources/script/" + name);
}

// Reads the first n bytes from a heap block of exactly n bytes.
bool readCut(StoryScript& s, const std::string& bytes, size_t n) {
    std::vector<unsigned char> copy(bytes.begin(), bytes.begin() + static_cast<long>(n));
    // An empty vector may return a null or a non-null data(), so the null is passed explicitly. A
    // cut to 0 bytes therefore gives the reader no memory at all, and it must decide on the size
    // alone. n must not exceed bytes.size().
    return s.read(copy.empty() ? nullptr : copy.data(), copy.size());
}

bool readAll(StoryScript& s, const std::string& bytes) { return readCut(s, bytes, bytes.size()); }

// Overwrites the two-byte size field, low byte first: 300 is 0x012C and is stored as 2C 01. The
// string must already hold two bytes. It is taken by value, so the caller's script stays as it
// was.
std::string withSize(std::string bytes, int size) {
    bytes[0] = static_cast<char>(size & 0xff);
    bytes[1] = static_cast<char>((size >> 8) & 0xff);
    return bytes;
}

// Together these must use opcodes 1 to 25 and SCRIPT_END and nothing else, so a script with an
// unknown opcode cannot be added here.
const char* const kPlayable[] = {"story_opening.sc",    "story_effects.sc",    "story_skip.sc",
                                 "story_skip_end.sc",   "story_end_first.sc",  "story_short_size.sc",
                                 "story_picture.sc",    "story_trailing.sc",
                                 // the scripts the game names
                                 "area_st_3001.sc",     "area_ed_3001.sc",     "tutorial_02.sc",
                                 "tutorial_03.sc",      "tutorial_04.sc",      "tutorial_06.sc"};

}  // namespace

TEST(StoryScriptReader, TheGeneratedScriptsReadAndTogetherUseEveryOpcode) {
    std::set<int> used;
    for (const char* name : kPlayable) {
        SCOPED_TRACE(name);
        StoryScript s;
        ASSERT_TRUE(readAll(s, fixture(name))) << s.errorText();
        // Offsets count from the start of the file, so the first command sits at 2, right behind
        // the size field.
        int next = 2;
        for (const ScriptCommand& c : s.commands()) {
            EXPECT_EQ(c.offset, next);  // commands follow each other without gaps
            next = c.offset + c.length;
            used.insert(c.opcode);
        }
    }
    // The sets are compared for equality, so the test fails both when a known opcode appears in no
    // script and when a script yields a code outside this set.
    std::set<int> all = {SCRIPT_END};
    for (int code = 1; code <= 25; ++code) all.insert(code);
    EXPECT_EQ(used, all);
}

TEST(StoryScriptReader, CommandsKeepTheirOperandsInFileOrder) {
    StoryScript s;
    ASSERT_TRUE(readAll(s, fixture("story_opening.sc")));
    const auto& c = s.commands();
    ASSERT_EQ(c.size(), 18u);
    // The stream size leaves out the two bytes of the size field itself.
    EXPECT_EQ(s.streamSize(), static_cast<int>(fixture("story_opening.sc").size()) - 2);
    EXPECT_EQ(c[0].opcode, SCRIPT_BGM);
    EXPECT_EQ(c[0].text, "bgm_story.m4a");
    EXPECT_EQ(c[1].opcode, SCRIPT_DISP);
    // DISP carries both a number and a text, and the two are kept in separate members of the same
    // command.
    EXPECT_EQ(c[1].value[0], 1);
    EXPECT_EQ(c[1].text, "bg_story_room.png");
    EXPECT_EQ(c[3].opcode, SCRIPT_FIN);
    EXPECT_EQ(c[3].value[0], 2);
    EXPECT_EQ(c[4].text, "小蜜");
    // The line break is the byte 0x0A.
    EXPECT_EQ(c[6].opcode, SCRIPT_MSG);
    EXPECT_EQ(c[6].text, "今天天氣真好。\n<user>，一起去散步吧！");
    EXPECT_EQ(c[9].opcode, SCRIPT_SIN);
    EXPECT_EQ(c[9].value[0], 4);
    EXPECT_EQ(c[9].value[1], 0);
    EXPECT_EQ(c[11].opcode, SCRIPT_NAME);
    // An empty text is valid and still yields a command.
    EXPECT_EQ(c[11].text, "");
    EXPECT_EQ(c[14].opcode, SCRIPT_SOUT);
    EXPECT_EQ(c[14].value[1], 1);
    EXPECT_EQ(c[16].opcode, SCRIPT_WAIT);
    EXPECT_EQ(c[16].value[0], 15);
    EXPECT_EQ(c.back().opcode, SCRIPT_END);

    // Reading again with the same reader replaces the earlier list, so the checks below fetch
    // commands() anew and index the second script from 0.
    ASSERT_TRUE(readAll(s, fixture("story_effects.sc")));
    const ScriptCommand& shake = s.commands()[7];
    EXPECT_EQ(shake.opcode, SCRIPT_SHAKE);
    EXPECT_EQ(std::vector<int>(shake.value, shake.value + 4), (std::vector<int>{15, 2, 4, 1}));
    const ScriptCommand& dout = s.commands()[13];
    EXPECT_EQ(dout.opcode, SCRIPT_DOUT);
    EXPECT_EQ(std::vector<int>(dout.value, dout.value + 3), (std::vector<int>{255, 255, 255}));
}

TEST(StoryScriptReader, TextsKeepTheirFirst255BytesAndTheReaderMovesPastTheRest) {
    // The single leading byte shifts the three-byte characters off the limit. Without it 85
    // characters would fill exactly 255 bytes and no character would be split.
    std::string longText = "a";
    for (int i = 0; i < 100; ++i) longText += "天";  // 301 bytes
    // The explicit length 5 keeps the zero byte and the "cd" behind it in the script; built from
    // the plain literal, the string would stop at "ab". The WAIT after both texts shows whether
    // the reader found its place again.
    const std::string bytes = ScriptBytes()
                                  .op(SCRIPT_MSG).text(longText)
                                  .op(SCRIPT_NAME).text(std::string("ab\0cd", 5))
                                  .op(SCRIPT_WAIT, {7})
                                  .op(SCRIPT_END)
                                  .bytes();
    StoryScript s;
    ASSERT_TRUE(readAll(s, bytes));
    ASSERT_EQ(s.commands().size(), 4u);
    // 255 bytes would cut the 85th character: 84 of them are kept.
    EXPECT_EQ(s.commands()[0].text, longText.substr(0, 1 + 84 * 3));
    // The length is what the command occupies in the file: two bytes of opcode, two of text length
    // and all 301 text bytes, not just the 253 that are kept.
    EXPECT_EQ(s.commands()[0].length, 4 + 301);
    EXPECT_EQ(s.commands()[1].text, "ab");  // a zero byte ends a text
    // The 7 only comes out right if the reader skipped the 48 dropped bytes of the first text and
    // the bytes behind the zero in the second.
    EXPECT_EQ(s.commands()[2].value[0], 7);
}

TEST(StoryScriptReader, TrailingBytesAShortSizeAndAMissingEndAreAccepted) {
    StoryScript s;
    // The download queue's extra zero, and more.
    ASSERT_TRUE(readAll(s, fixture("story_trailing.sc")));
    EXPECT_EQ(s.commands().size(), 2u);
    // The size field still gives the old size, so the five added bytes lie outside the stream.
    // Were they read, 0x7f7f would show up as a nineteenth command with an unknown opcode.
    ASSERT_TRUE(readAll(s, fixture("story_opening.sc") + std::string(5, '\x7f')));
    EXPECT_EQ(s.commands().size(), 18u);

    // Running stops at S bytes as at END.
    ASSERT_TRUE(readAll(s, fixture("story_short_size.sc")));
    ASSERT_EQ(s.commands().size(), 1u);
    EXPECT_EQ(s.commands()[0].text, "一");

    ASSERT_TRUE(readAll(s, ScriptBytes().bytes()));  // S = 0
    // An empty list is also what a refused script leaves, so only the return value of read tells
    // the two apart.
    EXPECT_TRUE(s.commands().empty());

    // A command that starts inside S is read whole; the next is not.
    const std::string two = ScriptBytes().op(SCRIPT_WAIT, {30}).op(SCRIPT_WAIT, {60}).bytes();
    // A size of 2 covers just the first opcode. Its operand lies beyond S but inside the file, so
    // the command is completed; the next would start at stream byte 4, past S, and is left out.
    ASSERT_TRUE(readAll(s, withSize(two, 2)));
    ASSERT_EQ(s.commands().size(), 1u);
    EXPECT_EQ(s.commands()[0].value[0], 30);

    // Nothing after END is read.
    ASSERT_TRUE(readAll(s, ScriptBytes().op(SCRIPT_END).op(99).i16(-7).bytes()));
    // The one command is END itself, which is kept in the list. Reading on would have added the
    // unknown opcode 99.
    EXPECT_EQ(s.commands().size(), 1u);
}

// Each row pairs one kind of damage with its error code. A missing length field counts as cut
// operands, while a length that is present but larger than the bytes left counts as a cut string:
// 32767 is a legal value, yet only two bytes follow it.
TEST(StoryScriptReader, DamagedScriptsAreRefused) {
    struct Row {
        const char* what;
        std::string bytes;
        StoryScript::Error error;
    } rows[] = {
        {"fixture: text past the end", fixture("damaged_text_past_end.sc"), StoryScript::ERROR_CUT_STRING},
        {"fixture: negative length", fixture("damaged_negative_length.sc"), StoryScript::ERROR_BAD_LENGTH},
        {"fixture: size past the end", fixture("damaged_size.sc"), StoryScript::ERROR_BAD_SIZE},
        {"fixture: file cut short", fixture("damaged_cut.sc"), StoryScript::ERROR_BAD_SIZE},
        {"empty", "", StoryScript::ERROR_NO_SIZE},
        {"one byte", "\x02", StoryScript::ERROR_NO_SIZE},
        {"negative size", ScriptBytes().op(SCRIPT_END).size(-2).bytes(), StoryScript::ERROR_BAD_SIZE},
        {"half an opcode", ScriptBytes().size(1).bytes() + "\x03", StoryScript::ERROR_CUT_OPCODE},
        {"SIN with one operand", ScriptBytes().op(SCRIPT_SIN, {2}).bytes(), StoryScript::ERROR_CUT_OPERANDS},
        {"DISP without its text length", ScriptBytes().op(SCRIPT_DISP, {1}).bytes(), StoryScript::ERROR_CUT_OPERANDS},
        {"length -1", ScriptBytes().op(SCRIPT_SE).i16(-1).bytes(), StoryScript::ERROR_BAD_LENGTH},
        {"length 32767", ScriptBytes().op(SCRIPT_BGM).i16(32767).i16(0).bytes(), StoryScript::ERROR_CUT_STRING},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StoryScript s;
        EXPECT_FALSE(readAll(s, r.bytes));
        EXPECT_EQ(s.error(), r.error);
        // Refusal is all or nothing: no partial list is handed out, and the stream size reads 0.
        EXPECT_TRUE(s.commands().empty());
        EXPECT_EQ(s.streamSize(), 0);
    }
    StoryScript s;
    readAll(s, fixture("damaged_negative_length.sc"));
    EXPECT_EQ(s.errorText(), "Script damaged: negative text length at byte 2");
}

// An unknown opcode is not damage. Its operand count cannot be known, so the start of the next
// command cannot be found either; the reader keeps the opcode as the last entry, stops and still
// reports success. Opcodes are signed, so -2 comes back as -2.
TEST(StoryScriptReader, AnUnknownOpcodeEndsTheListThere) {
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<int> opcodes;
    } rows[] = {
        {"fixture: opcode 26 after the music and a message", fixture("unknown_opcode.sc"), {SCRIPT_BGM, SCRIPT_MSG, 26}},
        {"opcode 0 first", ScriptBytes().op(0).op(SCRIPT_END).bytes(), {0}},
        {"opcode -2", ScriptBytes().op(SCRIPT_CLEAR).op(-2).i16(7).bytes(), {SCRIPT_CLEAR, -2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        StoryScript s;
        ASSERT_TRUE(readAll(s, r.bytes));
        EXPECT_EQ(s.error(), StoryScript::ERROR_NONE);
        std::vector<int> opcodes;
        for (const ScriptCommand& c : s.commands()) opcodes.push_back(c.opcode);
        EXPECT_EQ(opcodes, r.opcodes);
        EXPECT_FALSE(StoryScript::isKnown(s.commands().back().opcode));
        // Just the two opcode bytes are counted, even where more bytes follow, as the 7 does after
        // opcode -2.
        EXPECT_EQ(s.commands().back().length, 2);
    }
    EXPECT_TRUE(StoryScript::isKnown(SCRIPT_END));
    EXPECT_TRUE(StoryScript::isKnown(SCRIPT_ENDSKIP));
    EXPECT_FALSE(StoryScript::isKnown(26));
}

TEST(StoryScriptReader, ACutAtEveryByteIsRefused) {
    for (const char* name : {"story_opening.sc", "story_effects.sc"}) {
        const std::string whole = fixture(name);
        StoryScript full;
        ASSERT_TRUE(readAll(full, whole));
        std::set<size_t> boundaries;
        // Collects the file position just behind each command: one at offset 2 with length 4 adds
        // 6. The start of the stream is not among them, which is why n == 2 is tested separately
        // below.
        for (const ScriptCommand& c : full.commands()) boundaries.insert(static_cast<size_t>(c.offset + c.length));
        // The loop stops one byte short of the whole file, since the uncut script is sound and
        // would be accepted.
        for (size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(n));
            StoryScript s;
            // As downloaded short: the size field promises more.
            EXPECT_FALSE(readCut(s, whole, n));
            // Below two bytes there is no complete size field to mend, and n - 2 would be
            // negative.
            if (n < 2) continue;
            // With the size field mended to the cut: sound only at a command boundary.
            const std::string mended = withSize(whole, static_cast<int>(n) - 2);
            const bool boundary = n == 2 || boundaries.count(n) > 0;
            EXPECT_EQ(readCut(s, mended, n), boundary);
            if (boundary) {
                // Guards the loop below, which indexes both lists with the same i.
                ASSERT_LE(s.commands().size(), full.commands().size());
                for (size_t i = 0; i < s.commands().size(); ++i)
                    EXPECT_EQ(s.commands()[i].offset, full.commands()[i].offset);
            } else {
                EXPECT_TRUE(s.commands().empty());
            }
        }
    }
}

TEST(StoryScriptReader, EffectDurations) {
    // Builds a command directly, without the reader, placing the values in operand order. There is
    // no bounds check, so a row must not list more values than ScriptCommand::value holds.
    auto cmd = [](int op, std::initializer_list<int> values) {
        ScriptCommand c;
        c.opcode = op;
        int i = 0;
        for (int v : values) c.value[i++] = static_cast<int16_t>(v);
        return c;
    };
    // WAIT counts thirtieths of a second, so 45 gives 1.5. Three jumps with seconds 2 last 3 x 2 x
    // 0.3 = 1.8. Zero or negative counts give 0, never a negative time, and MSG and TALK have no
    // duration of their own. FIN, DISP and DOUT give the same 0.7 from quite different operands.
    struct Row {
        const char* what;
        ScriptCommand c;
        float seconds;
    } rows[] = {
        {"FIN", cmd(SCRIPT_FIN, {15}), 0.7f},
        {"DISP", cmd(SCRIPT_DISP, {2}), 0.7f},
        {"DOUT", cmd(SCRIPT_DOUT, {255, 0, 0}), 0.7f},
        {"WAIT 45", cmd(SCRIPT_WAIT, {45}), 1.5f},
        {"WAIT -3", cmd(SCRIPT_WAIT, {-3}), 0},
        {"SHAKE count 3 step 2", cmd(SCRIPT_SHAKE, {15, 3, 4, 2}), 1.8f},
        {"SHAKE count 0 (until SHAKE_END)", cmd(SCRIPT_SHAKE, {15, 0, 4, 2}), 0},
        // seconds x 0.3 per jump
        {"JUMP 2 jumps, seconds 1", cmd(SCRIPT_JUMP, {2, 2, 10, 1}), 0.6f},
        {"JUMP 3 jumps, seconds 2", cmd(SCRIPT_JUMP, {2, 3, 10, 2}), 1.8f},
        {"JUMP -1 jumps", cmd(SCRIPT_JUMP, {2, -1, 10, 2}), 0},
        {"MSG", cmd(SCRIPT_MSG, {}), 0},
        {"TALK", cmd(SCRIPT_TALK, {2}), 0},
    };
    // Compared with a tolerance because factors such as 0.3 have no exact float value.
    for (const Row& r : rows) EXPECT_NEAR(StoryScript::effectSeconds(r.c), r.seconds, 1e-5) << r.what;
}
