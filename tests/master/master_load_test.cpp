// The master database into the game state: every list from the fixture
// database, levels and ranks in id order, failing tables, the queries on
// demand and the shared connection under nested queries.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "Common/MasterData.h"
#include "Common/UtilFunc.h"
#include "MasterTestKit.h"
#include "zephra/base/database/ZPDatabase.h"

using zephraBase::Database::ZPDatabaseError;
using zephraBase::Database::ZPRecordReader;

namespace {

void makeDatabase(const std::string& path, const char* sql) {
    // An old file would still hold its tables, and CREATE TABLE would fail on them. sqlite3_open
    // creates the file anew.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

class MasterLoad : public mastertest::MasterTest {
protected:
    gameData* gd() { return gameData::getInstance(); }
    // Returns a pointer into masterCards, so it is good just until the next load refills that
    // vector. An id that is not in the list gives null.
    const FairyCardInfo* master(int id) {
        for (const FairyCardInfo& c : gd()->masterCards)
            if (c.fairyId == id) return &c;
        return nullptr;
    }
};

TEST_F(MasterLoad, EveryMasterListFilledFromTheFixture) {
    installMaster();
    // Set before the load because Set_MasterTable writes the held time to the save; the check on
    // DB_GetData below reads it back from there.
    MasterData::Set_DBSaveTime("1700000000");
    ASSERT_EQ(MasterData::Set_MasterTable(), 1);
    EXPECT_FALSE(MasterData::DB_IsOpen());
    EXPECT_EQ(AppDatabase::DB_GetData("master_db", "time"), "1700000000");
    EXPECT_STREQ(UtilFunc::Get_DBVersion(), "20240301");
    EXPECT_NE(std::string(UtilFunc::Get_UserAgent()).find("; DB20240301)"), std::string::npos);

    // master.sql's seven cards, then the rows the screens' own files add.
    ASSERT_GE(gd()->masterCards.size(), 7u);
    // Kept for the second load at the end, since the exact number depends on the rows other files
    // add.
    const size_t cards = gd()->masterCards.size();
    const FairyCardInfo* moon = master(101);
    ASSERT_TRUE(moon);
    EXPECT_STREQ(moon->name, "月光精靈");
    EXPECT_STREQ(moon->subName, "夜之守護者");
    EXPECT_STREQ(moon->lbDescription, "突破極限後，月光化為盾牌。");
    // A master row belongs to no player, so its userFairyId repeats the card's own id and its
    // level is 0.
    EXPECT_EQ(moon->userFairyId, 101);
    EXPECT_EQ(moon->element, 0);
    EXPECT_EQ(moon->salePrice, 300);
    EXPECT_EQ(moon->hp, 1200);
    EXPECT_EQ(moon->attack, 800);
    EXPECT_EQ(moon->cost, 4);
    EXPECT_EQ(moon->rarity, 3);
    EXPECT_EQ(moon->uniqueSkillId, 301);
    EXPECT_EQ(moon->leaderSkillId, 101);
    EXPECT_TRUE(moon->hasLeaderSkill);
    EXPECT_EQ(moon->slot, 1);
    EXPECT_EQ(moon->mivetId, 1);
    EXPECT_TRUE(moon->voiceable);
    EXPECT_FALSE(moon->sozaiCard);
    EXPECT_EQ(moon->level, 0);
    const FairyCardInfo* dancer = master(102);
    EXPECT_STREQ(dancer->subName, "");        // NULL
    EXPECT_STREQ(dancer->lbDescription, "");  // NULL
    EXPECT_FALSE(dancer->hasLeaderSkill);
    EXPECT_EQ(dancer->element, 1);
    EXPECT_TRUE(master(105)->sozaiCard);
    EXPECT_EQ(master(106)->freeSkillId, 201);
    EXPECT_EQ(master(106)->element, 1);
    // The full name is 29 characters of three bytes, 87 in all. After 26 characters 78 bytes are
    // used, and one more would need 81, so the cut falls between characters and not at byte 80.
    EXPECT_EQ(std::string(master(107)->name).size(), 78u);  // 26 of 29 characters fit 80 bytes
    EXPECT_EQ(std::string(master(107)->name), std::string("星之海的彼方傳來的古老歌聲喚醒了沉睡千年的守護精靈與騎士們").substr(0, 78));

    ASSERT_EQ(gd()->mivets.size(), 8u);
    // The fraction is dropped, not rounded, so 7.9 becomes 7 and not 8.
    EXPECT_EQ(gd()->mivets[6].id, 7);  // 7.9
    EXPECT_EQ(gd()->mivets[6].name, "小雪");
    EXPECT_STREQ(UtilFunc::Get_MivetName(3), "瑪奈・覺醒");
    ASSERT_EQ(gd()->evolutions.size(), 2u);
    EXPECT_EQ(gd()->evolutions[0].fairyId, 104);
    EXPECT_EQ(gd()->evolutions[0].afterFairyId, 101);
    ASSERT_EQ(gd()->skills.size(), 8u);
    EXPECT_STREQ(UtilFunc::Get_SkillName(304), "絕對零度");
    EXPECT_EQ(gd()->skills[2].rank, 3);
    ASSERT_EQ(gd()->items.size(), 3u);
    EXPECT_EQ(gd()->items[2].name, "強化石");
    EXPECT_EQ(gd()->items[2].thumbImage, "item_00003_t1.jpg");

    // Five rows plus a zeroed placeholder at index 0, which makes levels[n] the entry for level n.
    ASSERT_EQ(gd()->levels.size(), 6u);
    EXPECT_EQ(gd()->levels[0].level, 0);
    EXPECT_EQ(gd()->levels[0].fixedValue1, 0);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(gd()->levels[n].level, n);
    const UserLevelInfo& l3 = gd()->levels[3];
    // The span is the difference of the two bounds, 450 - 250 = 200. The levels table built in the
    // next test has no column for it or for the three fixed values, and its rows load all the
    // same.
    EXPECT_EQ(l3.expSpan, 200);
    EXPECT_EQ(l3.minExp, 250);
    EXPECT_EQ(l3.maxExp, 450);
    EXPECT_EQ(l3.maxLineCost, 32);
    EXPECT_EQ(l3.maxStamina, 22);
    EXPECT_EQ(l3.maxFellow, 12);
    EXPECT_EQ(l3.fixedValue1, 100);
    EXPECT_EQ(l3.fixedValue2, 10);
    EXPECT_EQ(l3.fixedValue3, 10);
    // Room ranks follow the same scheme, with a placeholder in front so that the index equals the
    // rank.
    ASSERT_EQ(gd()->roomRanks.size(), 4u);
    EXPECT_EQ(gd()->roomRanks[2].rank, 2);
    EXPECT_EQ(gd()->roomRanks[2].minTotalSegment, 100);
    EXPECT_EQ(gd()->roomRanks[2].maxTotalSegment, 299);
    EXPECT_EQ(gd()->roomRanks[2].dataFieldGrid, 12);

    const SystemVoiceInfo& sv = gd()->systemVoices;
    EXPECT_EQ(sv.lists[0], (std::vector<std::string>{"voice_system_0100_01.m4a"}));
    EXPECT_EQ(sv.lists[25], (std::vector<std::string>{"voice_system_0400_01.m4a"}));
    EXPECT_EQ(sv.lists[31], (std::vector<std::string>{"voice_system_1100_01.m4a"}));
    EXPECT_EQ(sv.lists[33], (std::vector<std::string>{"voice_system_1300_01.m4a"}));
    // The list order does not follow the file suffixes: list 34 holds the _03 voice and list 35
    // the _02 one.
    EXPECT_EQ(sv.lists[34], (std::vector<std::string>{"voice_system_1300_03.m4a"}));
    // master.sql's row first, then those the screens' own files add.
    ASSERT_GE(sv.lists[35].size(), 1u);
    EXPECT_EQ(sv.lists[35][0], "voice_system_1300_02.m4a");
    EXPECT_EQ(sv.lists[1].size(), 12u);  // built in

    // A second load leaves the rows of one load.
    ASSERT_EQ(MasterData::Set_MasterTable(), 1);
    // The lists must be emptied before they are filled. Otherwise the cards would double, and the
    // built-in list of 12 voices would grow to 24.
    EXPECT_EQ(gd()->masterCards.size(), cards);
    EXPECT_EQ(gd()->mivets.size(), 8u);
    EXPECT_EQ(gd()->levels.size(), 6u);
    EXPECT_EQ(gd()->roomRanks.size(), 4u);
    EXPECT_EQ(gd()->systemVoices.lists[0].size(), 1u);
    EXPECT_EQ(gd()->systemVoices.lists[1].size(), 12u);
}

TEST_F(MasterLoad, LevelsAndRanksAreReadInIdOrder) {
    // The rows are inserted as 3, 1, 4, 2, so reading them in table order would put level 3 at
    // index 1. Code that uses the level as an index relies on the order by id.
    makeDatabase(AppDatabase::Get_MasterDBPath(),
                 "CREATE TABLE levels (id integer, level integer, min_exp integer, max_exp integer,"
                 " max_line_cost integer, max_stamina integer, max_fellow integer);"
                 "INSERT INTO levels VALUES (3,3,0,0,0,0,0),(1,1,0,0,0,0,0),(4,4,0,0,0,0,0),(2,2,0,0,0,0,0);"
                 "CREATE TABLE room_ranks (id integer, rank integer, min_total_segment integer,"
                 " max_total_segment integer, data_field_grid integer);"
                 "INSERT INTO room_ranks VALUES (2,2,0,0,0),(1,1,0,0,0);");
    EXPECT_EQ(MasterData::Set_MasterTable(), 0);  // the other tables are missing
    // The result was 0, yet the two tables that could be read are filled: four levels and two
    // ranks, each with the placeholder added.
    ASSERT_EQ(gd()->levels.size(), 5u);
    for (int n = 0; n <= 4; ++n) EXPECT_EQ(gd()->levels[n].level, n);
    ASSERT_EQ(gd()->roomRanks.size(), 3u);
    for (int n = 0; n <= 2; ++n) EXPECT_EQ(gd()->roomRanks[n].rank, n);
    // Failing tables give empty lists, not the previous load's rows.
    EXPECT_TRUE(gd()->masterCards.empty());
    EXPECT_TRUE(gd()->skills.empty());
    // List 0 gets its voice from the database and is empty here, while list 1 is built in and
    // keeps its 12.
    EXPECT_EQ(gd()->systemVoices.lists[0].size(), 0u);
    EXPECT_EQ(gd()->systemVoices.lists[1].size(), 12u);
}

TEST_F(MasterLoad, WithoutTheFileEveryListIsEmptyAndNoFileAppears) {
    // Filled by hand so that the checks below can tell a list that was emptied from one that was
    // never touched.
    gd()->masterCards.resize(3);
    gd()->items.resize(2);
    EXPECT_EQ(MasterData::Set_MasterTable(), 0);
    EXPECT_TRUE(gd()->masterCards.empty());
    EXPECT_TRUE(gd()->items.empty());
    EXPECT_EQ(gd()->levels.size(), 1u);  // the placeholder
    // SQLite by default creates a missing file when it opens it. An empty file left that way would
    // pass for an installed database, so its absence is checked after the load and again after the
    // queries on demand.
    EXPECT_FALSE(AppDatabase::MasterDBExists());
    EXPECT_EQ(MasterData::Get_VoiceMivetInfo(1).lists[4].size(), 0u);
    EXPECT_TRUE(MasterData::Get_GachaVoiceList().empty());
    EXPECT_EQ(MasterData::Get_MiniMivetInfo(1).mivetId, 1);
    EXPECT_FALSE(AppDatabase::MasterDBExists());
}

TEST_F(MasterLoad, QueriesOnDemand) {
    installMaster();
    ASSERT_EQ(MasterData::Set_MasterTable(), 1);

    VoiceCardInfo moon = MasterData::Get_VoiceCardInfo(101);  // the card's rows and its character's
    EXPECT_EQ(moon.fairyId, 101);
    EXPECT_EQ(moon.hasVoice, 1);
    // Returns a copy of the list, so it can also be used on the temporary that a query returns, as
    // done for card 102 below.
    auto list = [](const VoiceCardInfo& v, int category) { return v.lists[VoiceCardInfo::listOfCategory(category)]; };
    EXPECT_EQ(list(moon, 2000), (std::vector<std::string>{"voice_fairy101_2000_01.m4a"}));
    EXPECT_EQ(list(moon, 2400), (std::vector<std::string>{"voice_fairy101_2400_01.m4a"}));
    EXPECT_EQ(list(moon, 2500), (std::vector<std::string>{"voice_fairy101_2500_01.m4a"}));
    // The card's own voices carry fairy101 in their names, whereas category 1000 comes from its
    // character, found through mivetId 1. Card 103 gets another character's voice in the same way.
    EXPECT_EQ(list(moon, 1000), (std::vector<std::string>{"voice_rarud_1000_01.m4a"}));
    VoiceCardInfo swordsman = MasterData::Get_VoiceCardInfo(103);
    EXPECT_EQ(list(swordsman, 1000), (std::vector<std::string>{"voice_manai_1000_01.m4a"}));
    EXPECT_EQ(MasterData::Get_VoiceCardInfo(102).hasVoice, 0);  // not voiceable, though rows exist
    EXPECT_EQ(list(MasterData::Get_VoiceCardInfo(102), 2400).size(), 0u);
    EXPECT_EQ(MasterData::Get_VoiceCardInfo(999).hasVoice, 0);
    EXPECT_TRUE(log().empty());  // a card without a master row is no error here

    VoiceMivetInfo rarud = MasterData::Get_VoiceMivetInfo(1);
    EXPECT_EQ(rarud.mivetId, 1);
    EXPECT_EQ(rarud.lists[VoiceMivetInfo::listOfCategory(903)], (std::vector<std::string>{"voice_rarud_0903_01.m4a"}));
    EXPECT_EQ(rarud.lists[VoiceMivetInfo::listOfCategory(1000)], (std::vector<std::string>{"voice_rarud_1000_01.m4a"}));

    MivetMessage lines = MasterData::Get_MivetMessage(1);
    EXPECT_EQ(lines.lists[MivetMessage::listOfKind(2)], (std::vector<std::string>{"今天也一起加油吧！"}));
    EXPECT_EQ(lines.lists[MivetMessage::listOfKind(13)], (std::vector<std::string>{"月光會守護你的。\n不要害怕。"}));
    EXPECT_EQ(lines.lists[MivetMessage::listOfKind(9)], (std::vector<std::string>{"下次見囉。"}));
    EXPECT_TRUE(MasterData::Get_MivetMessage(99).lists[0].empty());

    MasterData::MiniMivetInfo mini = MasterData::Get_MiniMivetInfo(2);
    EXPECT_EQ(mini.id, 2);
    EXPECT_EQ(mini.mivetId, 2);
    EXPECT_EQ(mini.name, "迷你米可");
    // An unknown id still gives a usable record: the character falls back to 1 and the name stays
    // empty.
    MasterData::MiniMivetInfo none = MasterData::Get_MiniMivetInfo(99);
    EXPECT_EQ(none.mivetId, 1);
    EXPECT_EQ(none.name, "");

    // The order is part of the check, and it is not the order of the ids. Card 102 is listed
    // although Get_VoiceCardInfo reports no voice for it, so this list does not go by the
    // voiceable mark.
    EXPECT_EQ(MasterData::Get_GachaVoiceList(),
              (std::vector<std::string>{"voice_fairy101_2400_01.m4a", "voice_fairy103_2400_01.m4a",
                                        "voice_fairy102_2400_01.m4a"}));
    EXPECT_EQ(MasterData::Get_HintMessage(2), (std::vector<std::string>{"擲骰子前進地圖吧。"}));
    EXPECT_EQ(MasterData::Get_HintMessage(1), (std::vector<std::string>{"強化卡片可以提升能力。"}));
    EXPECT_TRUE(MasterData::Get_HintMessage(9).empty());
    EXPECT_FALSE(MasterData::DB_IsOpen());
}

TEST_F(MasterLoad, NestedQueriesKeepTheConnectionUnderTheOpenReader) {
    installMaster();
    ASSERT_EQ(MasterData::Set_MasterTable(), 1);
    int rows = 0, voiced = 0;
    {
        // The inner block sets how long this user holds the connection. Its end is what closes the
        // database, which the DB_IsOpen check after the block relies on.
        MasterData::Connection c;
        ASSERT_TRUE(c.db());
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* reader = nullptr;
        ASSERT_TRUE(c.db()->executeFormattedQueryForRead(error, reader, "SELECT id FROM fairies ORDER BY id"));
        while (reader->next()) {
            ++rows;
            // Each call opens and releases its own use of the shared connection while the outer
            // reader is halfway through its rows. If the inner release really closed the database,
            // the loop would break off early and the row count below would be short.
            voiced += MasterData::Get_VoiceCardInfo(reader->intValue("id")).hasVoice;
            MasterData::DB_Close();  // in use: left to the outermost user
            EXPECT_TRUE(MasterData::DB_IsOpen());
        }
        // The loop ends when next() gives false, which alone does not tell the last row from an
        // error.
        EXPECT_FALSE(reader->failed());
        // The reader is the caller's to delete, and it has to go before the connection it reads
        // from.
        delete reader;
    }
    EXPECT_EQ(rows, static_cast<int>(gd()->masterCards.size()));  // every row, the nested queries between
    EXPECT_EQ(voiced, 3);  // 101, 103, 106
    EXPECT_FALSE(MasterData::DB_IsOpen());

    // An explicit open is closed by the next query's end, as before.
    EXPECT_TRUE(MasterData::DB_Open());
    // A second open succeeds but does not count as a second user: the end of the one query below
    // is enough to close the database.
    EXPECT_TRUE(MasterData::DB_Open());
    EXPECT_TRUE(MasterData::DB_IsOpen());
    MasterData::Get_GachaVoiceList();
    EXPECT_FALSE(MasterData::DB_IsOpen());
    EXPECT_TRUE(MasterData::DB_Open());
    // With no query running, DB_Close takes effect at once, unlike the call inside the loop above.
    MasterData::DB_Close();
    EXPECT_FALSE(MasterData::DB_IsOpen());
}

}  // namespace
