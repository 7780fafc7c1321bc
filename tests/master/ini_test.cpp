// Ini files: the reading rules (case, untrimmed pieces, comments, line ends,
// cut pieces), parse errors that stop the read, the writers and a save that
// reads back the same.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "General/r4IniFile.h"
#include "MasterTestKit.h"

using testing_support::readFile;
using testing_support::writeFile;

namespace {

class IniFile : public mastertest::MasterTest {
protected:
    // A document loaded from the text; fails the test when it cannot be read.
    void load(r4IniFile& ini, const std::string& text) {
        std::string path = dir.file("doc.ini");
        writeFile(path, text);
        // A failed ASSERT leaves this helper and not the test that called it, so the caller's
        // later checks still run, against whatever the document then holds. Each call overwrites
        // the same doc.ini, which lets a test load several texts in turn.
        ASSERT_EQ(ini.Load_FromFile(path.c_str()), 1);
    }
};

TEST_F(IniFile, ReadingRulesAsTheLinesGiveThem) {
    r4IniFile ini;
    // The text mixes CR LF and bare LF ends, and names one section twice in different case. The
    // second [FORM] adds to the first instead of replacing it, so "more" lands beside
    // "numsection".
    load(ini,
         "; settings written by hand\r\n"
         "[form]\r\n"
         "numsection=3\r\n"
         "x = 5\r\n"
         "empty=\r\n"
         "=under the empty key\r\n"
         "trail=ab  \r\n"
         " # not a comment, not a key: ignored inside a section\r\n"
         "   \r\n"
         "#comment=not a key\r\n"
         "  [Second] header indented\n"
         "Name=Value With Case\n"
         "name=replaced later\n"
         "[FORM]\n"
         "more=1\n");
    struct Row {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Names match without regard to case, but spaces count: "x = 5" is stored under "x " with the
    // value " 5", so asking for "x" gives the default. A key with an empty value also reads as the
    // default, while the empty key itself is a valid name.
    const Row rows[] = {
        {"FORM", "NUMSECTION", "3"},  {"Form", "NumSection", "3"},     {"form", "numSECTION", "3"},
        {"form", "X ", " 5"},          {"form", "x", "default"},        {"form", "empty", "default"},
        {"form", "", "under the empty key"},                            {"form", "trail", "ab  "},
        {"form", "#comment", "default"}, {"second", "name", "replaced later"}, {"form", "more", "1"},
        {nullptr, "x", "default"},     {"form", nullptr, "default"},    {"missing", "x", "default"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(ini.Read_String(r.section, r.key, "default"), r.expected)
            << (r.section ? r.section : "null") << "/" << (r.key ? r.key : "null");
    EXPECT_EQ(ini.Get_NumSection(), 2);
    // The six are numsection, "x ", empty, the empty key, trail and more. The key "empty" is
    // counted although reading it gives the default.
    EXPECT_EQ(ini.Get_NumKey("Form"), 6);
    EXPECT_EQ(ini.Get_NumKey("nope"), 0);
    EXPECT_EQ(ini.Read_Integer("form", "numsection", -1), 3);
    // The space kept in front of the 5 does not stop the number from being read, and 5 counts as
    // true for Read_Bool.
    EXPECT_EQ(ini.Read_Integer("form", "x ", -1), 5);
    EXPECT_EQ(ini.Read_Integer("form", "empty", -1), -1);
    EXPECT_TRUE(ini.Read_Bool("form", "x ", false));
    EXPECT_TRUE(ini.Read_Bool("form", "none", true));
    EXPECT_FLOAT_EQ(ini.Read_Float("form", "numsection", 0), 3.0f);
    EXPECT_FLOAT_EQ(ini.Read_Float("form", "none", 2.5f), 2.5f);
    EXPECT_TRUE(log().empty());
}

TEST_F(IniFile, MalformedLinesStopTheReadAndKeepWhatCameBefore) {
    struct Row {
        const char* name;
        std::string text;
        std::string message;
        int keysRead;
    };
    // The messages are compared as logged, uneven spacing included; the second has two spaces
    // after "1" because the offending line begins with one. In the last two rows [A] and a key
    // follow the bad line, yet A has 0 keys, since reading ended before them.
    const Row rows[] = {
        {"header without ]", "[A]\nk=1\n[B\nk2=2\n", "line =3 [B section error", 1},
        {"text before any section", " # word\n[A]\nk=1\n", "line = 1  # word no section", 0},
        {"key before any section", "k=1\n[A]\nk=2\n", "line = 1 k=1 no section2", 0},
    };
    for (const Row& r : rows) {
        clearLog();
        r4IniFile ini;
        // load() expects 1 here as well: a malformed line does not make Load_FromFile fail. The
        // log and the shorter list of keys are what show it.
        load(ini, r.text);
        EXPECT_EQ(ini.Get_NumKey("A"), r.keysRead) << r.name;
        EXPECT_TRUE(logged(r.message)) << r.name << ": " << log();
        EXPECT_TRUE(logged("jni/../../Classes/General/r4IniFile")) << r.name;
    }
    // One box for each of the three rows; clearLog() does not touch this recorder.
    EXPECT_EQ(kite::MessageBoxRecorder::getInstance()->records().size(), 3u);  // level 2
}

TEST_F(IniFile, PiecesAreCutTo127BytesAndLongLinesReadInParts) {
    std::string longKey(200, 'k');
    std::string longValue = std::string(126, 'v') + "精";  // 129 bytes: the character does not fit
    // With "big=" the line is 1104 bytes. The first 1023 hold the key and 1019 x's, cut to 127 on
    // storing. The remaining 81 x's arrive as a line of their own.
    std::string longLine = "big=" + std::string(1100, 'x') + "\n";
    r4IniFile ini;
    load(ini, "[" + std::string(130, 's') + "]\n" + longKey + "=1\nvalue=" + longValue + "\n" + longLine);
    std::string section(127, 's');
    EXPECT_STREQ(ini.Read_String(section.c_str(), std::string(127, 'k').c_str(), ""), "1");
    // A plain cut at 127 bytes would keep one byte of the three-byte character. The whole
    // character is dropped instead, which leaves 126.
    EXPECT_EQ(std::string(ini.Read_String(section.c_str(), "value", "")), std::string(126, 'v'));
    // The first 1023 bytes are one line; the rest is text without "=": ignored.
    EXPECT_EQ(std::string(ini.Read_String(section.c_str(), "big", "")).size(), 127u);
    EXPECT_EQ(ini.Get_NumKey(section.c_str()), 3);
}

// A CR inside a line, left at the end of a cut value, would be written
// before the line's CR LF and dropped by the next read.
TEST_F(IniFile, ACutValueEndingOnAnInnerCrReadsTheSameAfterASaveAndReload) {
    r4IniFile ini;
    // The value is 126 a's, a CR and "tail", 131 bytes. A cut at 127 would end exactly on the CR,
    // so that byte has to go as well and 126 remain.
    load(ini, "[s]\nv=" + std::string(126, 'a') + "\rtail\r\n");
    const std::string cut(ini.Read_String("s", "v", ""));
    EXPECT_EQ(cut, std::string(126, 'a'));
    std::string path = dir.file("again.ini");
    ASSERT_EQ(ini.Save_File(path.c_str()), 1);
    r4IniFile back;
    ASSERT_EQ(back.Load_FromFile(path.c_str()), 1);
    EXPECT_EQ(std::string(back.Read_String("s", "v", "")), cut);
}

TEST_F(IniFile, FloatsOutOfTheFloatRangeReadClamped) {
    r4IniFile ini;
    // The default passed below is 1, so a 0 means the text was read and not skipped. 1e39 is above
    // the float maximum of about 3.4e38 and clamps to it, -1e300 clamps to the negative end, 1e-50
    // is too small for a float and becomes 0, and the words inf and nan give 0.
    load(ini, "[s]\nbig=1e39\nsmall=-1e300\ninf=inf\nnan=nan\ntiny=1e-50\n");
    EXPECT_EQ(ini.Read_Float("s", "big", 1), FLT_MAX);
    EXPECT_EQ(ini.Read_Float("s", "small", 1), -FLT_MAX);
    EXPECT_EQ(ini.Read_Float("s", "inf", 1), 0.0f);
    EXPECT_EQ(ini.Read_Float("s", "nan", 1), 0.0f);
    EXPECT_EQ(ini.Read_Float("s", "tiny", 1), 0.0f);
}

TEST_F(IniFile, FilesThatCannotBeOpenedAndWritersWithoutNames) {
    r4IniFile ini;
    EXPECT_EQ(ini.Load_FromFile(nullptr), 0);
    std::string missing = dir.file("missing.ini");
    EXPECT_EQ(ini.Load_FromFile(missing.c_str()), 0);
    EXPECT_TRUE(logged(missing + " file error"));
    // The path is remembered even though the load failed.
    EXPECT_STREQ(ini.Get_Path(), missing.c_str());
    EXPECT_EQ(ini.Save_File(nullptr), 0);
    std::string noDir = dir.file("no/such/dir.ini");
    // Missing folders are not created, so the save fails. It still becomes the remembered path:
    // the writers' errors below are logged with noDir in front.
    EXPECT_EQ(ini.Save_File(noDir.c_str()), 0);
    EXPECT_TRUE(logged(noDir + " file error"));

    ini.Write_Integer(nullptr, "k", 1);
    ini.Write_Bool("s", nullptr, true);
    ini.Write_String(nullptr, "k", "v");
    ini.Write_Float("s", nullptr, 1.0f);
    // Here both names are valid and the value is null. That must not leave an empty section behind
    // either, hence the count of 0.
    ini.Write_String("s", "k", nullptr);
    EXPECT_EQ(ini.Get_NumSection(), 0);
    for (const char* writer : {"Write_Integer error", "Write_Bool error", "Write_String error", "Write_Float error"})
        EXPECT_TRUE(logged(noDir + " " + writer)) << writer;
}

TEST_F(IniFile, WritersAndSaveRoundTrip) {
    r4IniFile ini;
    // Written out of order and in mixed case on purpose of the check below: the file comes out
    // sorted by upper-case name, byte by byte, so SECTION10 precedes SECTION2 because "1" sorts
    // before "2". Values keep their case and outer spaces, booleans become 1 or 0, and floats get
    // six decimals.
    ini.Write_Float("Section2", "x", 1.5f);
    ini.Write_Integer("section10", "Tag", -7);
    ini.Write_Bool("Section2", "Disp", true);
    ini.Write_Bool("Section2", "Off", false);
    ini.Write_String("Section2", "Filename", "Cmm_Btn.png");
    ini.Write_String("Section2", "Spaced", " a b ");
    ini.Write_String("Section2", "Zh", "月光精靈");
    EXPECT_STREQ(ini.Read_String("SECTION2", "X", ""), "1.500000");
    std::string path = dir.file("saved.ini");
    ASSERT_EQ(ini.Save_File(path.c_str()), 1);
    EXPECT_EQ(readFile(path),
              "[SECTION10]\r\nTAG=-7\r\n"
              "[SECTION2]\r\nDISP=1\r\nFILENAME=Cmm_Btn.png\r\nOFF=0\r\nSPACED= a b \r\nX=1.500000\r\nZH=月光精靈\r\n");

    r4IniFile back;
    ASSERT_EQ(back.Load_FromFile(path.c_str()), 1);
    EXPECT_EQ(back.sections().size(), ini.sections().size());
    // Compares whole key maps, so a key lost, added or changed on the way through the file shows
    // up under its section's name.
    for (const auto& section : ini.sections())
        EXPECT_EQ(back.sections().at(section.first).keys, section.second.keys) << section.first;
    EXPECT_EQ(back.Read_Integer("section10", "tag", 0), -7);
    EXPECT_TRUE(back.Read_Bool("section2", "disp", false));
    EXPECT_FALSE(back.Read_Bool("section2", "off", true));
    EXPECT_FLOAT_EQ(back.Read_Float("section2", "x", 0), 1.5f);

    // A section at the longest name still reads back whole.
    r4IniFile longest;
    // 127 bytes is the longest piece kept, so nothing may be cut here. The key line is 255 bytes,
    // well below the 1023 read at a time.
    std::string name(127, 'N');
    longest.Write_String(name.c_str(), std::string(127, 'K').c_str(), std::string(127, 'v').c_str());
    ASSERT_EQ(longest.Save_File(path.c_str()), 1);
    ASSERT_EQ(back.Load_FromFile(path.c_str()), 1);
    EXPECT_EQ(std::string(back.Read_String(name.c_str(), std::string(127, 'K').c_str(), "")), std::string(127, 'v'));
}

}  // namespace
