// "restore.rd" and "restore1.rd": golden bytes, round trips, failed writes
// that must keep the old file, and short, damaged or over-long files that
// must be refused without touching the game state or reading past the data.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/RestoreState.h"
#include "resume/ResumeTestKit.h"
#include "zephra/base/io/ZPFile.h"

using namespace resume_test;
using testing_support::exists;
using testing_support::listDir;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Exactly 12 bytes: five characters and seven NULs, the fixed width of the version in
// "restore.rd".
const std::string kVersion = std::string("1.0.4") + std::string(7, '\0');
constexpr int32_t kOnMap = 2;  // a state stored by the quest map

// Where two byte strings first differ, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    // When one string is the beginning of the other, the offset reported is the length of the
    // shorter one: "abc" against "abcd" gives 3.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first difference at " +
           std::to_string(i);
}

bool hasTemporary(const std::string& docs) {
    for (const std::string& name : listDir(docs))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    return false;
}

// The context part of "restore1.rd" (items 1 to 8) as the game state holds it.
void encodeContext(Bytes& b, const gameData& g) {
    // An empty object is written as length 0, not as the text "{}".
    for (const picojson::object& o : g.questJson) b.text(o.empty() ? std::string() : JSON::serialize(o));
    b.text(g.questSelectText);
    b.i32(g.questSelectValues[1]).i32(g.questSelectValues[2]).i32(g.questSelectValues[3]);
    // Element 0 goes out last: the values 10, 20, 30, 40, 50 stand in the file as 20, 30, 40, 50,
    // 10.
    b.i32(g.questSelectValues[4]).i32(g.questSelectValues[0]);
    b.flag(g.pendingRewardFlag).i32(g.pendingRewardId).text(g.pendingRewardName).text(g.pendingRewardKind);
    b.flag(g.resumeStored);
}

// Sets the context only and leaves the quest record to fillQuest. The three JSON slots cover a
// nested object, an empty one and text with escaped quotes and backslashes.
void fillContext(gameData& g) {
    g.Set_QuestJson(0, JSON::JSONParse(R"({"stage":{"id":3},"name":"第一"})"));
    g.Set_QuestJson(1, picojson::object());
    g.Set_QuestJson(2, JSON::JSONParse(R"({"b":"x\"y\\"})"));
    std::strcpy(g.questSelectText, "選擇關卡");
    const int32_t values[5] = {10, 20, 30, 40, 50};
    std::memcpy(g.questSelectValues, values, sizeof values);
    g.pendingRewardFlag = true;
    g.pendingRewardId = 77;
    std::strcpy(g.pendingRewardName, "獎勵");
    std::strcpy(g.pendingRewardKind, "Fairy");
    g.resumeStored = true;
}

class ResumeFiles : public ResumeTest {
protected:
    // Marks the game state so that a refused load can be shown to leave it.
    void markState() {
        // The values differ from what fillContext and fillQuest produce, so a load that stored
        // even part of a refused file would overwrite a mark. Call it after validQuestFile, which
        // fills the same fields.
        gd->questResume.stageId = 4242;
        gd->questResume.questTexts[0] = "keep";
        std::strcpy(gd->questSelectText, "keep");
        gd->Set_QuestJson(0, JSON::JSONParse(R"({"keep":1})"));
        gd->resumeStored = false;
        gd->pendingRewardId = -9;
    }
    void expectStateMarked() {
        EXPECT_EQ(gd->questResume.stageId, 4242);
        EXPECT_EQ(gd->questResume.questTexts[0], "keep");
        EXPECT_STREQ(gd->questSelectText, "keep");
        // The serializer prints numbers with six decimals, so the text differs from the one parsed
        // in markState.
        EXPECT_EQ(JSON::serialize(gd->questJson[0]), R"({"keep":1.000000})");
        EXPECT_FALSE(gd->resumeStored);
        EXPECT_EQ(gd->pendingRewardId, -9);
    }
    // A valid "restore1.rd" for a filled state, from the layout tables.
    std::string validQuestFile() {
        // Filling has a side effect that callers use: gd still holds the encoded state afterwards,
        // so a test can copy questResume as the expected record or encode the context again to
        // find its size.
        fillContext(*gd);
        fillQuest(gd->questResume, 5, 6);
        Bytes b;
        encodeContext(b, *gd);
        encodeQuest(b, gd->questResume);
        return b.str();
    }
    // Reads the state from the disk, not from the member, since the two can differ after a failed
    // write. INT32_MIN reports a file too short to hold a state.
    int32_t storedState() {
        std::string bytes = readFile(doc("restore.rd"));
        if (bytes.size() < 4) return INT32_MIN;
        int32_t v;
        std::memcpy(&v, bytes.data(), 4);  // this machine is little-endian, as the file
        return v;
    }
};

// ---- restore.rd -------------------------------------------------------------------

TEST_F(ResumeFiles, RestoreStateFileIsTwentyFourLittleEndianBytes) {
    // The flags have opposite values here and are swapped for the second save, so exchanging their
    // places in the file would fail one of the two comparisons.
    gd->tutorialInProgress = true;
    gd->battleFromQuest = false;
    // A state with two different non-zero bytes shows the byte order, which a small number would
    // show less clearly.
    ASSERT_TRUE(gd->Save_RestoreState(0x0102));
    EXPECT_EQ(gd->Get_RestoreState(), 0x0102);
    // The lengths are given explicitly because the literals contain NULs. The parts add up to 4 +
    // 12 + 4 + 4 = 24 bytes.
    std::string expected("\x02\x01\x00\x00", 4);
    expected += std::string("1.0.4", 5) + std::string(7, '\0');
    expected += std::string("\x01\x00\x00\x00", 4) + std::string(4, '\0');
    EXPECT_EQ(readFile(doc("restore.rd")), expected);

    gd->tutorialInProgress = false;
    gd->battleFromQuest = true;
    ASSERT_TRUE(gd->Save_RestoreState(RESTORE_BATTLE_LOST));
    EXPECT_EQ(readFile(doc("restore.rd")), Bytes().i32(16).raw(kVersion).i32(0).i32(1).str());
    EXPECT_FALSE(hasTemporary(docs));

    // The new game state has to get the values from the file, so the checks below can't pass on
    // what was left in memory.
    relaunch();
    EXPECT_TRUE(gd->Load_RestoreState());
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_BATTLE_LOST);
    EXPECT_FALSE(gd->tutorialInProgress);
    EXPECT_TRUE(gd->battleFromQuest);
}

TEST_F(ResumeFiles, LoadRestoreStateReadsWhatTheFileHolds) {
    struct Case {
        const char* name;
        std::string bytes;
        int32_t state;
        bool tutorial, fromQuest;
    };
    const std::string whole = Bytes().i32(13).raw(kVersion).i32(1).i32(1).str();
    // The version is compared over its full width, so "1.0.45" does not match although it begins
    // with "1.0.4". A mismatch gives state 0 but still reads the flags behind it, while a flag
    // that the file is too short to hold becomes false.
    const std::vector<Case> cases = {
        {"whole file", whole, 13, true, true},
        {"flags other than 1 are false", Bytes().i32(13).raw(kVersion).i32(2).i32(-1).str(), 13, false, false},
        {"16 bytes: no flags", Bytes().i32(12).raw(kVersion).str(), 12, false, false},
        {"20 bytes: one flag", Bytes().i32(12).raw(kVersion).i32(1).str(), 12, true, false},
        {"bytes after the 24th are ignored", whole + "trailing", 13, true, true},
        {"older version", Bytes().i32(13).raw(std::string("1.0.3") + std::string(7, '\0')).i32(1).i32(1).str(), 0,
         true, true},
        {"longer version", Bytes().i32(13).raw(std::string("1.0.45") + std::string(6, '\0')).i32(0).i32(1).str(), 0,
         false, true},
        {"version fills its 12 bytes", Bytes().i32(13).raw("1.0.41234567").i32(1).i32(0).str(), 0, true, false},
        {"version cut short", Bytes().i32(13).raw("1.0.4").str(), 0, false, false},
        {"state only", Bytes().i32(13).str(), 0, false, false},
        {"empty file", "", 0, false, false},
    };
    for (const Case& c : cases) {
        writeFile(doc("restore.rd"), c.bytes);
        // 99 and two true flags are set before each load, so a value the load fails to write can't
        // pass for one it read.
        gd->restoreState = 99;
        gd->tutorialInProgress = true;
        gd->battleFromQuest = true;
        EXPECT_EQ(gd->Load_RestoreState(), c.state != 0) << c.name;  // every valid case has a state
        EXPECT_EQ(gd->Get_RestoreState(), c.state) << c.name;
        EXPECT_EQ(gd->tutorialInProgress, c.tutorial) << c.name;
        EXPECT_EQ(gd->battleFromQuest, c.fromQuest) << c.name;
    }

    // No file: nothing to resume, and the flags stay as they were.
    ASSERT_EQ(unlink(doc("restore.rd").c_str()), 0);
    gd->restoreState = 99;
    gd->tutorialInProgress = true;
    gd->battleFromQuest = true;
    EXPECT_FALSE(gd->Load_RestoreState());
    EXPECT_EQ(gd->Get_RestoreState(), 0);
    // A missing file is not treated like an empty one: the empty file in the last case sets both
    // flags to false, here they keep their values.
    EXPECT_TRUE(gd->tutorialInProgress);
    EXPECT_TRUE(gd->battleFromQuest);
}

TEST_F(ResumeFiles, FailedRestoreStateWriteKeepsTheOldFile) {
    ASSERT_TRUE(gd->Save_RestoreState(5));
    const std::string old = readFile(doc("restore.rd"));
    // A directory where the replacement's temporary goes: the write fails,
    // even for root.
    ASSERT_EQ(mkdir(doc("restore.rd.tmp").c_str(), 0755), 0);
    EXPECT_FALSE(gd->Save_RestoreState(12));
    EXPECT_EQ(gd->Get_RestoreState(), 12);  // the member takes the new value all the same
    EXPECT_EQ(readFile(doc("restore.rd")), old);

    // With the blocking directory gone the same call succeeds, which ties the failure above to the
    // temporary and to nothing else.
    ASSERT_EQ(rmdir(doc("restore.rd.tmp").c_str()), 0);
    EXPECT_TRUE(gd->Save_RestoreState(12));
    EXPECT_EQ(storedState(), 12);
}

// ---- restore1.rd: layout and round trips ---------------------------------------------

TEST_F(ResumeFiles, QuestFileBytesFollowTheLayout) {
    fillContext(*gd);
    fillQuest(gd->questResume, 1, 60);  // more cards than the record holds
    // An empty text and a missing one are put into different slots; both must reach the file as
    // length 0.
    gd->questResume.setBattleDropName(2, "");
    gd->questResume.setBattleContentType(4, nullptr);
    ASSERT_TRUE(gd->Save_QuestData(RESTORE_LEAVE_MAP_FOR_BATTLE));

    // Encoded after the save from the live game state, so the comparison is about layout. The
    // checks by hand further down tie the start of the file to literal text.
    Bytes expected;
    encodeContext(expected, *gd);
    encodeQuest(expected, gd->questResume);
    const std::string file = readFile(doc("restore1.rd"));
    // Compared with == inside EXPECT_TRUE so that a failure prints sizes and an offset instead of
    // kilobytes of binary data.
    EXPECT_TRUE(file == expected.str()) << firstDifference(file, expected.str());

    // Spot checks by hand: the first text is the compact JSON, the empty
    // object is the length 0 alone, and the card count is stored as held.
    const std::string json0 = R"({"name":"第一","stage":{"id":3.000000}})";
    // Room for three length fields and the first text. As an ASSERT it also keeps the substr calls
    // below from throwing on a short file.
    ASSERT_GE(file.size(), 12 + json0.size());
    EXPECT_EQ(file.substr(0, 4), Bytes().i32(static_cast<int32_t>(json0.size())).str());
    // The keys come out sorted, "name" before "stage", although fillContext parses them the other
    // way round.
    EXPECT_EQ(file.substr(4, json0.size()), json0);
    EXPECT_EQ(file.substr(4 + json0.size(), 4), std::string(4, '\0'));
    // Save_QuestData also records its state in "restore.rd"; a single call writes both files.
    EXPECT_EQ(storedState(), RESTORE_LEAVE_MAP_FOR_BATTLE);
    EXPECT_FALSE(hasTemporary(docs));
}

// A save keeps the stage's text for the next one: the next saves write the
// same bytes, and a stage set anew or read back from the file is written
// as it is now, never as the text kept from before.
TEST_F(ResumeFiles, TheStageTextKeptFromTheLastSaveWritesTheSameBytes) {
    fillContext(*gd);
    fillQuest(gd->questResume, 1, 5);
    // Encodes the state as it is at the moment of the call, so it has to be called again after
    // each change.
    auto expectedFile = [&] {
        Bytes b;
        encodeContext(b, *gd);
        encodeQuest(b, gd->questResume);
        return b.str();
    };
    ASSERT_TRUE(gd->Save_QuestData(kOnMap));
    const std::string first = readFile(doc("restore1.rd"));
    ASSERT_TRUE(first == expectedFile()) << firstDifference(first, expectedFile());
    // Nothing changed since the first save, so a text that is kept and reused must give identical
    // bytes.
    ASSERT_TRUE(gd->Save_QuestData(kOnMap));
    EXPECT_TRUE(readFile(doc("restore1.rd")) == first);
    gd->questResume.moveCounter += 3;  // the walk goes on: only the record changes
    ASSERT_TRUE(gd->Save_QuestData(kOnMap));
    std::string file = readFile(doc("restore1.rd"));
    EXPECT_TRUE(file == expectedFile()) << firstDifference(file, expectedFile());

    const std::string stageA = file;
    // The slots change in each direction: 0 gets other content, 1 goes from empty to filled and 2
    // from filled to empty. A kept text that outlived Set_QuestJson would show in one of them.
    gd->Set_QuestJson(0, JSON::JSONParse(R"({"stage":{"id":4},"name":"第二"})"));
    gd->Set_QuestJson(1, JSON::JSONParse(R"({"id":"2001"})"));
    gd->Set_QuestJson(2, picojson::object());
    ASSERT_TRUE(gd->Save_QuestData(kOnMap));
    file = readFile(doc("restore1.rd"));
    EXPECT_TRUE(file == expectedFile()) << firstDifference(file, expectedFile());
    // A check against literal text, independent of the encoder, that the new stage really reached
    // the file.
    EXPECT_NE(file.find(R"("name":"第二")"), std::string::npos);

    // The file of stage A read back while stage B's text is kept.
    writeFile(doc("restore1.rd"), stageA);
    // Loading replaces the stage without a Set_QuestJson call from the test, so the load itself
    // has to make the kept text of stage B obsolete.
    ASSERT_TRUE(gd->Load_QuestData());
    EXPECT_EQ(JSON::serialize(gd->questJson[0]), R"({"name":"第一","stage":{"id":3.000000}})");
    ASSERT_TRUE(gd->Save_QuestData(kOnMap));
    // Loading and saving again gives back the whole file of stage A, including the moveCounter
    // that was raised before it was saved.
    EXPECT_TRUE(readFile(doc("restore1.rd")) == stageA) << firstDifference(readFile(doc("restore1.rd")), stageA);
}

TEST_F(ResumeFiles, QuestDataRoundTripsFieldByField) {
    fillContext(*gd);
    fillQuest(gd->questResume, 2, 5);
    gd->questResume.setBattleDropName(2, "");  // a text of 0 bytes
    gd->questResume.setBattleContentType(4, nullptr);
    ASSERT_TRUE(gd->Save_QuestData(RESTORE_STAGE_STARTED));
    // Taken by value before the relaunch, which destroys the state it comes from.
    QuestInfo_ saved = gd->questResume;
    saved.setBattleDropName(2, nullptr);  // an empty text comes back as none

    relaunch();
    ASSERT_TRUE(gd->Load_RestoreState());
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_STAGE_STARTED);
    ASSERT_TRUE(gd->Load_QuestData());
    // Five cards were stored, so five are compared; the new state never saw the others.
    expectSameQuest(saved, gd->questResume, 5);
    EXPECT_EQ(gd->questResume.battleDropName(2), nullptr);
    EXPECT_EQ(gd->questResume.battleContentType(4), nullptr);

    EXPECT_EQ(JSON::serialize(gd->questJson[0]), R"({"name":"第一","stage":{"id":3.000000}})");
    EXPECT_TRUE(gd->questJson[1].empty());
    // The escaped quote and backslash must survive being serialized, stored and parsed again.
    EXPECT_EQ(JSON::getString(gd->questJson[2], "b"), "x\"y\\");
    EXPECT_STREQ(gd->questSelectText, "選擇關卡");
    const int32_t values[5] = {10, 20, 30, 40, 50};
    EXPECT_EQ(0, std::memcmp(gd->questSelectValues, values, sizeof values));
    // The third selection value: the names here and below read the same five values in order, 10,
    // 20, 30, 40 and 50.
    EXPECT_EQ(gd->stageId, 30);
    // The quest's names over the selection values and text.
    EXPECT_EQ(gd->smallAreaId, 10);
    EXPECT_EQ(gd->questCost, 20);
    EXPECT_EQ(gd->questDeckIndex, 40);
    EXPECT_EQ(gd->questStartLevel, 50);
    EXPECT_STREQ(gd->stageName, "選擇關卡");
    // The supporter is kept only in the record: the load hands it back.
    EXPECT_EQ(gd->supporterUserId, saved.supporterUserId);
    EXPECT_TRUE(gd->pendingRewardFlag);
    EXPECT_EQ(gd->pendingRewardId, 77);
    EXPECT_STREQ(gd->pendingRewardName, "獎勵");
    EXPECT_STREQ(gd->pendingRewardKind, "Fairy");
    EXPECT_TRUE(gd->resumeStored);
}

TEST_F(ResumeFiles, SixtyCardsAreSavedAsFiftyAndLoadAsFifty) {
    fillQuest(gd->questResume, 3, 60);
    ASSERT_TRUE(gd->Save_QuestData(RESTORE_LEAVE_MAP_FOR_BATTLE));
    QuestInfo_ saved = gd->questResume;
    relaunch();
    ASSERT_TRUE(gd->Load_QuestData());
    // The count was set to 60, but a load holds it to the array, so the expected record is
    // adjusted before comparing all 50 cards.
    saved.cardCount = QuestInfo_::kMaxCards;
    expectSameQuest(saved, gd->questResume);
}

TEST_F(ResumeFiles, SaveQuestDataZeroDropsTheResumeButWritesTheFile) {
    fillQuest(gd->questResume, 4);
    ASSERT_TRUE(gd->Save_QuestData(RESTORE_STAGE_STARTED));
    // Changed between the two saves, so that the final check can tell whether the save with state
    // 0 wrote the record or left the earlier file.
    gd->questResume.totalExp = 123456;
    ASSERT_TRUE(gd->Save_QuestData(RESTORE_NONE));
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_NONE);
    EXPECT_EQ(storedState(), RESTORE_NONE);
    relaunch();
    // True although the state is RESTORE_NONE: the result says that the file was valid, not that
    // there is something to resume.
    EXPECT_TRUE(gd->Load_RestoreState());
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_NONE);
    ASSERT_TRUE(gd->Load_QuestData());      // the file outlives the state
    EXPECT_EQ(gd->questResume.totalExp, 123456);
}

TEST_F(ResumeFiles, LongStoredTextsAreCutInMemoryAndTheReaderStaysInStep) {
    fillContext(*gd);
    fillQuest(gd->questResume, 6);
    const QuestInfo_ quest = gd->questResume;
    // 100 characters of three bytes each, 300 bytes in all.
    std::string han;
    for (int i = 0; i < 100; ++i) han += "精";
    Bytes b;
    b.text(JSON::serialize(gd->questJson[0])).text("").text("");
    b.text(std::string(300, 'x'));  // questSelectText
    // File order again, with element 0 last: the five values load as 1, 2, 3, 4, 5, which gives
    // the stageId of 3 checked below.
    b.i32(2).i32(3).i32(4).i32(5).i32(1);
    b.flag(true).i32(8);
    b.text("a" + han);                 // 301 bytes: 255 would split a character
    b.text(std::string(255, 'k'));     // exactly what fits
    b.flag(true);
    encodeQuest(b, quest);
    writeFile(doc("restore1.rd"), b.str());

    relaunch();
    ASSERT_TRUE(gd->Load_QuestData());
    EXPECT_EQ(std::string(gd->questSelectText), std::string(255, 'x'));
    // The buffer holds 255 bytes. The "a" and 84 characters take 1 + 252 = 253; an 85th would need
    // 256, so the cut falls back to the character boundary.
    EXPECT_EQ(std::string(gd->pendingRewardName), "a" + han.substr(0, 84 * 3));
    EXPECT_EQ(std::string(gd->pendingRewardKind), std::string(255, 'k'));
    EXPECT_EQ(gd->questSelectValues[0], 1);
    EXPECT_EQ(gd->stageId, 3);
    EXPECT_EQ(gd->pendingRewardId, 8);
    // Matches only if the reader skipped the full stored lengths, 300 and 301 bytes, and not the
    // shortened ones; otherwise the record would be read from the middle of a text.
    expectSameQuest(quest, gd->questResume, quest.cardCount);
}

// ---- restore1.rd: counts, damage and missing files ---------------------------------

TEST_F(ResumeFiles, StoredCountsAreHeldToTheirArrays) {
    struct Case {
        const char* name;
        int32_t cards, badges, routes, battles;
        int32_t heldCards, heldBadges, heldRoutes, heldBattles;
    };
    const Case cases[] = {
        {"at the caps", 50, 3, 200, 5, 50, 3, 200, 5},
        {"one beyond", 51, 4, 201, 6, 50, 3, 200, 5},
        {"far beyond", INT32_MAX, INT32_MAX, 1 << 30, 1000, 50, 3, 200, 5},
        {"negative", -1, -3, INT32_MIN, -7, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        QuestInfo_ q;
        // With a negative count the encoder writes no card, so the badges follow the count
        // directly and the reader has to expect none as well.
        fillQuest(q, 7, c.cards);
        q.badgeCount = c.badges;
        q.routeCount = c.routes;
        q.battleCount = c.battles;
        Bytes b;
        encodeContext(b, *gd);
        encodeQuest(b, q);  // as many card records as the count allows, up to 50
        writeFile(doc("restore1.rd"), b.str());
        ASSERT_TRUE(gd->Load_QuestData()) << c.name;
        EXPECT_EQ(gd->questResume.cardCount, c.heldCards) << c.name;
        EXPECT_EQ(gd->questResume.badgeCount, c.heldBadges) << c.name;
        EXPECT_EQ(gd->questResume.routeCount, c.heldRoutes) << c.name;
        EXPECT_EQ(gd->questResume.battleCount, c.heldBattles) << c.name;
        // In the "far beyond" case the file announces INT32_MAX cards but holds 50. Reading by the
        // raw count would run off the cards long before reaching this field.
        EXPECT_EQ(gd->questResume.diceLeft, q.diceLeft) << c.name;  // still in step at the end
        // The last card is looked at only where one was stored; the negative case has no cards to
        // compare.
        if (c.heldCards == 50) {
            EXPECT_EQ(gd->questResume.cards[49].entryName, q.cards[49].entryName) << c.name;
        }
    }
}

TEST_F(ResumeFiles, TruncatedQuestFilesAreRefusedAndDeleted) {
    const std::string valid = validQuestFile();
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n < 80; ++n) lengths.push_back(n);
    // 61 is one more than a multiple of four, so successive cuts fall at different positions
    // within the four-byte values.
    for (std::size_t n = 80; n < valid.size(); n += 61) lengths.push_back(n);
    // The last five lengths include the file that lacks a single byte: an almost complete record
    // must be refused too.
    for (std::size_t n = valid.size() - 5; n < valid.size(); ++n) lengths.push_back(n);
    for (std::size_t n : lengths) {
        writeFile(doc("restore1.rd"), valid.substr(0, n));
        markState();
        // A non-zero state, so that its reset by the refused load is visible.
        gd->restoreState = RESTORE_LEAVE_MAP_FOR_BATTLE;
        EXPECT_FALSE(gd->Load_QuestData()) << n << " of " << valid.size();
        EXPECT_FALSE(exists(doc("restore1.rd"))) << n;
        EXPECT_EQ(gd->Get_RestoreState(), RESTORE_NONE) << n;
        expectStateMarked();
        // One broken length usually means many; stopping here keeps the report readable.
        if (HasFailure()) break;
    }
    // Nothing in this test saves a state itself, so the value on disk comes from the refused
    // loads: they clear "restore.rd" as well as the member.
    EXPECT_EQ(storedState(), RESTORE_NONE);

    writeFile(doc("restore1.rd"), valid);
    // The uncut file loads, which shows that the refusals above were due to the missing bytes.
    EXPECT_TRUE(gd->Load_QuestData());
}

TEST_F(ResumeFiles, DamagedQuestFilesAreRefusedAndDeleted) {
    const std::string valid = validQuestFile();
    Bytes context;
    // Works because validQuestFile left its context in gd. The encoded size is the offset at which
    // the quest record starts.
    encodeContext(context, *gd);
    const std::size_t firstQuestText = context.size() + 12;  // after questHeader
    auto patched = [&](std::size_t offset, int32_t value) {
        std::string s = valid;
        // Replaces four bytes by four, so the file keeps its size and the offsets worked out from
        // valid stay right.
        s.replace(offset, 4, Bytes().i32(value).str());
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The two very large lengths would overflow or wrap a 32-bit sum of position and length, and
    // -1 turns huge when taken as unsigned. The third case is the exact limit: after the length
    // field, size - offset - 4 bytes remain, and one more than that must be refused.
    const Case cases[] = {
        {"JSON length past the end", patched(0, 0x40000000)},
        {"text length past the end", patched(firstQuestText, INT32_MAX)},
        {"text length one past the end", patched(firstQuestText, static_cast<int32_t>(valid.size() - firstQuestText - 4 + 1))},
        {"negative text length", patched(firstQuestText, -1)},
    };
    for (const Case& c : cases) {
        writeFile(doc("restore1.rd"), c.bytes);
        markState();
        gd->restoreState = RESTORE_STAGE_STARTED;
        EXPECT_FALSE(gd->Load_QuestData()) << c.name;
        EXPECT_FALSE(exists(doc("restore1.rd"))) << c.name;
        EXPECT_EQ(gd->Get_RestoreState(), RESTORE_NONE) << c.name;
        expectStateMarked();
    }
}

TEST_F(ResumeFiles, BytesAfterTheQuestRecordAreIgnored) {
    const std::string valid = validQuestFile();
    const QuestInfo_ saved = gd->questResume;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"one zero byte", valid + std::string(1, '\0')},
        {"a whole second record", valid + valid},
        {"a length that points past the end", valid + Bytes().i32(INT32_MAX).str()},
    };
    for (const Case& c : cases) {
        writeFile(doc("restore1.rd"), c.bytes);
        // A known state is stored in each round, so the checks at the end can show that an
        // accepted file does not reset it.
        ASSERT_TRUE(gd->Save_RestoreState(kOnMap));
        markState();
        EXPECT_TRUE(gd->Load_QuestData()) << c.name;
        // Compares all 50 cards although the file holds six. The rest are still in memory from
        // validQuestFile, so the load has to leave cards past the stored count as they are.
        expectSameQuest(saved, gd->questResume);
        EXPECT_STREQ(gd->questSelectText, "選擇關卡") << c.name;
        EXPECT_EQ(gd->pendingRewardId, 77) << c.name;
        EXPECT_TRUE(gd->resumeStored) << c.name;
        EXPECT_EQ(readFile(doc("restore1.rd")), c.bytes) << c.name << ": kept as it is";
        EXPECT_EQ(gd->Get_RestoreState(), kOnMap) << c.name;
        EXPECT_EQ(storedState(), kOnMap) << c.name;
    }
}

TEST_F(ResumeFiles, MissingQuestFileChangesNothing) {
    ASSERT_TRUE(gd->Save_RestoreState(RESTORE_STAGE_STARTED));
    markState();
    EXPECT_FALSE(gd->Load_QuestData());
    // Unlike a damaged file, a missing one leaves the restore state alone, both in memory and on
    // disk.
    EXPECT_EQ(gd->Get_RestoreState(), RESTORE_STAGE_STARTED);
    EXPECT_EQ(storedState(), RESTORE_STAGE_STARTED);
    expectStateMarked();
}

// ---- restore1.rd: failed writes and crashes -----------------------------------------

TEST_F(ResumeFiles, QuestFileThatCannotBeOpenedChangesNothing) {
    fillQuest(gd->questResume, 8);
    ASSERT_TRUE(gd->Save_QuestData(kOnMap));
    const std::string old = readFile(doc("restore1.rd"));
    ASSERT_EQ(mkdir(doc("restore1.rd.tmp").c_str(), 0755), 0);
    // Changed after the good save, so a file that was replaced despite the failure would differ
    // from old.
    gd->questResume.totalExp = 1;
    EXPECT_FALSE(gd->Save_QuestData(RESTORE_LEAVE_MAP_FOR_BATTLE));
    // A failed quest save keeps the previous state, whereas Save_RestoreState takes the new value
    // into the member even when its own write fails.
    EXPECT_EQ(gd->Get_RestoreState(), kOnMap);
    EXPECT_EQ(storedState(), kOnMap);
    EXPECT_EQ(readFile(doc("restore1.rd")), old);
}

TEST_F(ResumeFiles, QuestFileWriteFailingMidwayKeepsTheOldFile) {
    fillQuest(gd->questResume, 9);
    ASSERT_TRUE(gd->Save_QuestData(kOnMap));
    const std::string old = readFile(doc("restore1.rd"));
    // Without this the limit below might not interrupt the write, and the test would prove
    // nothing.
    ASSERT_GT(old.size(), 2048u);

    // In a child, files may grow to 2 KB only: "restore.rd" can be written,
    // "restore1.rd" cannot.
    pid_t pid = fork();
    // The limit is set in a child because it applies to the whole process and would hinder later
    // tests.
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        // Growing a file past the limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with an error that the code under test can handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 2048;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        gd->questResume.totalExp = 1;
        bool saved = gd->Save_QuestData(RESTORE_LEAVE_MAP_FOR_BATTLE);
        // Uses _exit so that the child leaves without running the parent's exit handlers or test
        // reporting. The exit code is its only way to report: 0 means that the save failed and the
        // state was still kOnMap.
        _exit(saved ? 1 : gd->Get_RestoreState() == kOnMap ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported success, 2: state changed, 3: no limit";

    // The old file is whole, and so is the state that names it: the failed
    // save drops nothing.
    EXPECT_EQ(readFile(doc("restore1.rd")), old);
    EXPECT_EQ(storedState(), kOnMap);
    // The failed write has to remove its own temporary too.
    EXPECT_FALSE(hasTemporary(docs));
    relaunch();
    ASSERT_TRUE(gd->Load_QuestData());
    // The value 1 was set in the child's memory alone, so it could get here only through the file.
    EXPECT_NE(gd->questResume.totalExp, 1);
}

TEST_F(ResumeFiles, CrashBeforeTheRenameLeavesTheOldFile) {
    fillQuest(gd->questResume, 10);
    ASSERT_TRUE(gd->Save_QuestData(kOnMap));
    const QuestInfo_ saved = gd->questResume;
    const std::string path = doc("restore1.rd");

    // A process that dies with its replacement written but not committed.
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        zephraBase::IO::AtomicFileStream* s = zephraBase::IO::File::openReplace(path.c_str());
        if (!s || s->write("half a record", 13) != 13) _exit(1);
        // Leaves without destructors or a commit, as a crash would, so the temporary stays behind.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Makes sure that the leftover is really there; otherwise the load below would not be tested
    // against it.
    ASSERT_TRUE(hasTemporary(docs));

    relaunch();
    ASSERT_TRUE(gd->Load_QuestData());
    // The load goes by the committed file and takes no notice of the temporary beside it.
    expectSameQuest(saved, gd->questResume, saved.cardCount);
    // The next save goes through, over the leftover temporary.
    ASSERT_TRUE(gd->Save_QuestData(RESTORE_LEAVE_MAP_FOR_BATTLE));
    EXPECT_FALSE(hasTemporary(docs));
    // A last load from disk shows that the file written over the leftover is complete.
    relaunch();
    ASSERT_TRUE(gd->Load_QuestData());
}

}  // namespace
