// Shared by the resume tests: a fresh game state over a temporary documents
// directory, records filled with distinct values, field-by-field comparison,
// and an encoder of the file layout written from the layout tables (not from
// the game's code) for golden bytes and hand-made damaged files.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "Common/PrintMsg.h"
#include "Common/QuestInfo_.h"
#include "Common/gameData.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

namespace resume_test {

// Little-endian bytes as the layout tables describe them.
class Bytes {
public:
    // The value is shifted out as unsigned, lowest byte first, so the result doesn't depend on the
    // byte order of the machine: 0x0102 becomes 02 01 00 00, and -1 becomes four ff bytes.
    Bytes& i32(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) s_.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
        return *this;
    }
    // A flag takes four bytes like any other number, as 1 or 0.
    Bytes& flag(bool b) { return i32(b ? 1 : 0); }
    // Appends without a length in front. Embedded NULs survive because the string's own size is
    // used.
    Bytes& raw(const std::string& bytes) {
        s_ += bytes;
        return *this;
    }
    // The length counts bytes, not characters, and no terminator follows: "" is four zero bytes
    // and nothing more.
    Bytes& text(const std::string& t) { return i32(static_cast<int32_t>(t.size())).raw(t); }
    // No element count is written, so a reader has to know n from the layout.
    Bytes& ints(const int32_t* v, int n) {
        for (int i = 0; i < n; ++i) i32(v[i]);
        return *this;
    }
    // Refers into this object. A chain on a temporary Bytes must be copied within the same
    // expression, as the tests do by initialising a std::string from it.
    const std::string& str() const { return s_; }
    std::size_t size() const { return s_.size(); }

private:
    std::string s_;
};

// Fills every field of the record with values derived from seed; texts carry
// multi-byte characters and one embedded NUL.
inline void fillQuest(QuestInfo_& q, int seed, int cards = 4) {
    // Seed 3 yields 3001, 3002 and so on. One fill draws fewer than 1000 numbers, so two records
    // with different seeds share no drawn number and a field that was wrongly copied or wrongly
    // left shows up.
    int v = seed * 1000;
    auto next = [&v] { return ++v; };
    for (int32_t& x : q.questHeader) x = next();
    for (int i = 0; i < QuestInfo_::kTexts; ++i) q.questTexts[i] = "文字" + std::to_string(seed) + "-" + std::to_string(i);
    // The explicit length of 10 is needed: built from the literal alone, the string would end at
    // the NUL and hold just "nul".
    q.questTexts[3] = std::string("nul\0inside", 10);
    q.questTexts[4] = "";
    q.badgesWon = next();
    // All card slots are filled whatever the count says, so a test can also tell what happened to
    // the cards past it.
    for (int i = 0; i < QuestInfo_::kMaxCards; ++i) {
        QuestInfo_::Card& c = q.cards[i];
        c.entryId = next();
        // Negated, so that sign handling is exercised as well.
        c.entryValue1 = -next();
        c.entryKind = i % 2 ? "Fairy" : "Oval";
        c.rarity = i % 5;
        c.entryName = "月光精靈" + std::to_string(seed * 100 + i);
        c.entryText = "text" + std::to_string(i);
        c.entryValue2 = next();
        c.entryValue3 = next();
        c.entryImage = "card_" + std::to_string(i) + ".png";
        // Both flags depend on the seed too. Seeds 3 and 8 give opposite entryFlag1 values on each
        // card, which makes a copied flag visible.
        c.entryFlag1 = (i + seed) % 2 == 0;
        c.entryFlag2 = (i + seed) % 3 == 0;
    }
    // Stored as given, without a bound: tests pass 60, INT32_MAX or a negative number here to see
    // how the code under test holds it.
    q.cardCount = cards;
    for (int i = 0; i < QuestInfo_::kMaxBadges; ++i) q.badges[i] = "徽章" + std::to_string(seed + i);
    q.badgeCount = 2;
    q.questValue1 = next();
    q.totalExp = next();
    q.totalPoint = next();
    q.expGainA = next();
    q.expGainB = next();
    q.questValue2 = next();
    q.levelKey = next();
    for (int i = 0; i < QuestInfo_::kMaxRoutes; ++i) {
        q.routeA[i] = next();
        q.routeB[i] = -next();
        q.routeC[i] = next();
    }
    q.routeCount = 7;
    q.battleCounter = next();
    q.moveCounter = next();
    q.leaveReason = QUEST_LEAVE_BATTLE;
    for (int i = 0; i < QuestInfo_::kObjects; ++i) {
        q.objectTableA[i] = next();
        q.objectTableB[i] = next();
        q.objectTableC[i] = next();
        // The cast keeps the low eight bits: seed 5 and object 31 give 35 + 403 = 438, stored as
        // 182. Bytes above 127 therefore occur too.
        q.objectStates[i] = static_cast<uint8_t>(seed * 7 + i * 13);
    }
    for (int i = 0; i < 4; ++i) q.popupFlags[i] = (i + seed) % 2 == 1;
    q.textIndex = next();
    for (int32_t& x : q.levelUpData) x = next();
    q.badgeChance = seed % 2 == 1;
    q.diceLeft = next();
    for (int i = 0; i < 4; ++i) q.masuEffects[i] = (seed + i) % 9;
    q.stageId = next();
    q.questValue3 = next();
    q.deckIndex = seed % 5;
    q.supporterUserId = next();
    q.bossId = next();
    q.encounterLevel = next();
    q.symbolId = next();
    // Fewer than the five slots, which are filled below regardless, so slots past the count carry
    // data as well.
    q.battleCount = 3;
    for (int32_t& x : q.battleValues) x = next();
    for (int i = 0; i < QuestInfo_::kMaxBattleDrops; ++i) {
        q.setBattleContentType(i, i % 2 ? "Fairy" : "Item");
        q.setBattleDropName(i, ("掉落" + std::to_string(seed * 10 + i)).c_str());
    }
}

// Makes C strings comparable by content, since EXPECT_EQ on two char pointers compares addresses.
// A null pointer gets its own marker: it must not reach the std::string constructor, and it must
// stay distinct from an empty text.
inline std::string held(const char* s) { return s ? std::string(s) : std::string("<none>"); }

// Every field, the cards up to count (all 50 when count is -1).
inline void expectSameQuest(const QuestInfo_& a, const QuestInfo_& b, int cards = -1) {
    // The checks are EXPECT, not ASSERT, so one run reports each field that differs instead of
    // stopping at the first.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.questHeader[i], b.questHeader[i]) << "questHeader " << i;
    for (int i = 0; i < QuestInfo_::kTexts; ++i) EXPECT_EQ(a.questTexts[i], b.questTexts[i]) << "questTexts " << i;
    EXPECT_EQ(a.badgesWon, b.badgesWon);
    EXPECT_EQ(a.cardCount, b.cardCount);
    // The number of cards to compare comes from the caller, not from cardCount. After a load into
    // a new state, cards past the stored count were never in the file and have to be left out.
    int n = cards < 0 ? QuestInfo_::kMaxCards : cards;
    for (int i = 0; i < n; ++i) {
        const QuestInfo_::Card& x = a.cards[i];
        const QuestInfo_::Card& y = b.cards[i];
        EXPECT_EQ(x.entryId, y.entryId) << "card " << i;
        EXPECT_EQ(x.entryValue1, y.entryValue1) << "card " << i;
        EXPECT_EQ(x.entryKind, y.entryKind) << "card " << i;
        EXPECT_EQ(x.rarity, y.rarity) << "card " << i;
        EXPECT_EQ(x.entryName, y.entryName) << "card " << i;
        EXPECT_EQ(x.entryText, y.entryText) << "card " << i;
        EXPECT_EQ(x.entryValue2, y.entryValue2) << "card " << i;
        EXPECT_EQ(x.entryValue3, y.entryValue3) << "card " << i;
        EXPECT_EQ(x.entryImage, y.entryImage) << "card " << i;
        EXPECT_EQ(x.entryFlag1, y.entryFlag1) << "card " << i;
        EXPECT_EQ(x.entryFlag2, y.entryFlag2) << "card " << i;
    }
    for (int i = 0; i < QuestInfo_::kMaxBadges; ++i) EXPECT_EQ(a.badges[i], b.badges[i]) << "badge " << i;
    EXPECT_EQ(a.badgeCount, b.badgeCount);
    EXPECT_EQ(a.questValue1, b.questValue1);
    EXPECT_EQ(a.totalExp, b.totalExp);
    EXPECT_EQ(a.totalPoint, b.totalPoint);
    EXPECT_EQ(a.expGainA, b.expGainA);
    EXPECT_EQ(a.expGainB, b.expGainB);
    EXPECT_EQ(a.questValue2, b.questValue2);
    EXPECT_EQ(a.levelKey, b.levelKey);
    // Compares whole arrays, including rows past routeCount. A mismatch reports only which array
    // differs, not the row.
    EXPECT_EQ(0, std::memcmp(a.routeA, b.routeA, sizeof a.routeA));
    EXPECT_EQ(0, std::memcmp(a.routeB, b.routeB, sizeof a.routeB));
    EXPECT_EQ(0, std::memcmp(a.routeC, b.routeC, sizeof a.routeC));
    EXPECT_EQ(a.routeCount, b.routeCount);
    EXPECT_EQ(a.battleCounter, b.battleCounter);
    EXPECT_EQ(a.moveCounter, b.moveCounter);
    EXPECT_EQ(a.leaveReason, b.leaveReason);
    EXPECT_EQ(0, std::memcmp(a.objectTableA, b.objectTableA, sizeof a.objectTableA));
    EXPECT_EQ(0, std::memcmp(a.objectTableB, b.objectTableB, sizeof a.objectTableB));
    EXPECT_EQ(0, std::memcmp(a.objectTableC, b.objectTableC, sizeof a.objectTableC));
    EXPECT_EQ(0, std::memcmp(a.objectStates, b.objectStates, sizeof a.objectStates));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.popupFlags[i], b.popupFlags[i]) << "popupFlags " << i;
    EXPECT_EQ(a.textIndex, b.textIndex);
    EXPECT_EQ(0, std::memcmp(a.levelUpData, b.levelUpData, sizeof a.levelUpData));
    EXPECT_EQ(a.badgeChance, b.badgeChance);
    EXPECT_EQ(a.diceLeft, b.diceLeft);
    EXPECT_EQ(0, std::memcmp(a.masuEffects, b.masuEffects, sizeof a.masuEffects));
    EXPECT_EQ(a.stageId, b.stageId);
    EXPECT_EQ(a.questValue3, b.questValue3);
    EXPECT_EQ(a.deckIndex, b.deckIndex);
    EXPECT_EQ(a.supporterUserId, b.supporterUserId);
    EXPECT_EQ(a.bossId, b.bossId);
    EXPECT_EQ(a.encounterLevel, b.encounterLevel);
    EXPECT_EQ(a.symbolId, b.symbolId);
    EXPECT_EQ(a.battleCount, b.battleCount);
    EXPECT_EQ(0, std::memcmp(a.battleValues, b.battleValues, sizeof a.battleValues));
    for (int i = 0; i < QuestInfo_::kMaxBattleDrops; ++i) {
        EXPECT_EQ(held(a.battleContentType(i)), held(b.battleContentType(i))) << "content type " << i;
        EXPECT_EQ(held(a.battleDropName(i)), held(b.battleDropName(i))) << "drop name " << i;
    }
}

// Items 9 to 25 of "restore1.rd" for a record, straight from the table.
inline void encodeQuest(Bytes& b, const QuestInfo_& q) {
    // The order of the calls is the layout. Nothing separates or names the items, so moving,
    // adding or dropping one shifts everything behind it.
    b.ints(q.questHeader, 3);
    for (const std::string& t : q.questTexts) b.text(t);
    b.i32(q.badgesWon).i32(q.cardCount);
    // The count above goes out as it stands, but at most 50 cards follow it: a count of 60 is
    // written as 60 with 50 cards behind it, and a negative count is followed by none.
    for (int i = 0; i < std::min(q.cardCount, QuestInfo_::kMaxCards); ++i) {
        const QuestInfo_::Card& c = q.cards[i];
        // entryValue2 appears twice in each card, here before entryKind and again after entryText.
        // Both places belong to the layout that the golden comparison expects.
        b.i32(c.entryId).i32(c.entryValue1).i32(c.entryValue2).text(c.entryKind).i32(c.rarity);
        b.text(c.entryName).text(c.entryText).i32(c.entryValue2).i32(c.entryValue3).text(c.entryImage);
        b.flag(c.entryFlag1).flag(c.entryFlag2);
    }
    // Badges have a fixed number of entries whatever badgeCount says. Only the cards make the
    // number of items depend on a count.
    for (const std::string& t : q.badges) b.text(t);
    b.i32(q.badgeCount).i32(q.questValue1).i32(q.totalExp).i32(q.totalPoint);
    b.i32(q.expGainA).i32(q.expGainB).i32(q.questValue2).i32(q.levelKey);
    // Stored column by column, 200 rows each, even when routeCount is 7.
    b.ints(q.routeA, 200).ints(q.routeB, 200).ints(q.routeC, 200);
    b.i32(q.routeCount).i32(q.battleCounter).i32(q.moveCounter).i32(q.leaveReason);
    b.ints(q.objectTableA, 32).ints(q.objectTableB, 32).ints(q.objectTableC, 32);
    // One byte per object, unlike the flags and numbers around it, which take four.
    b.raw(std::string(reinterpret_cast<const char*>(q.objectStates), 32));
    for (bool f : q.popupFlags) b.flag(f);
    b.i32(q.textIndex).ints(q.levelUpData, 20);
    b.flag(q.badgeChance);
    b.i32(q.stageId).i32(q.questValue3).i32(q.deckIndex).i32(q.supporterUserId);
    b.i32(q.bossId).i32(q.encounterLevel).i32(q.symbolId);
    b.i32(q.battleCount).ints(q.battleValues, 5);
    // A missing text and an empty one both become length 0, so the file can't tell them apart.
    for (int i = 0; i < 5; ++i) b.text(q.battleContentType(i) ? q.battleContentType(i) : "");
    for (int i = 0; i < 5; ++i) b.text(q.battleDropName(i) ? q.battleDropName(i) : "");
    // These close the record. Tests check diceLeft after a load because it comes out right only if
    // the reader consumed each earlier item at its exact size.
    b.i32(q.diceLeft).ints(q.masuEffects, 4);
}

// A game state made fresh over a fresh documents directory for each test.
class ResumeTest : public ::testing::Test {
protected:
    // The directory is set before the instance is made, and an instance left by an earlier test is
    // dropped first. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        PrintMsg::closeLogFile();
        gameData::deleteInstance();
        gd = gameData::getInstance();
        docs = dir.path() + "/Documents";
    }
    // Runs before the members are destroyed, so the game state and the log are let go while dir
    // still exists.
    void TearDown() override {
        gameData::deleteInstance();
        PrintMsg::closeLogFile();
    }
    // Starts the process again: a new game state, the same files.
    void relaunch() {
        // Pointers and references into the old state end here. A test that compares across a
        // relaunch must take its QuestInfo_ copy by value beforehand.
        gameData::deleteInstance();
        gd = gameData::getInstance();
    }
    std::string doc(const char* name) const { return docs + "/" + name; }

    testing_support::TempDir dir;
    std::string docs;
    // Borrowed from gameData, which frees it through deleteInstance; the fixture must not delete
    // it.
    gameData* gd = nullptr;
};

}  // namespace resume_test
