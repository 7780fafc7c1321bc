// The message table over the master database: built-in texts before it
// exists (and no file made), the table's texts once it does, reloads.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Manager/r4MessageManager.h"
#include "support/TestSupport.h"
#include "zephra/base/database/ZPDatabase.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

const std::string kFixture = std::string(MIVET_FIXTURES_DIR) + "/masterdb/chibichara_mot_smile_gf_anim.ssd";

// Opening creates the file when it is absent and otherwise keeps its content, so a second call can
// update rows made by the first. A failed assertion here leaves only this helper; the calling test
// goes on.
void makeMaster(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// The message table is static and outlives a test, so each test gets its own directory and the
// set-up reloads the table against it.
class MessageTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory must be set first, because the master path is built from it. If this
        // fails, gtest skips the test body.
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        master = AppDatabase::Get_MasterDBPath();
        cache = dir.path() + "/Cache";
        // Closing the log lets the next message open it under the new directory, where a test
        // below reads it.
        PrintMsg::closeLogFile();
        r4MessageManager::Load_DB();  // forget the previous test's table
    }
    testing_support::TempDir dir;
    std::string master, cache;
};

TEST_F(MessageTable, WithoutMasterDatabaseBuiltInTextsAndNoFileAppears) {
    EXPECT_EQ(master, cache + "/chibichara_mot_smile_gf_anim.ssd");
    // With no file to read the load reports 0 and the built-in texts answer. An id without one,
    // such as 13 or 999, gives an empty text and never null.
    EXPECT_EQ(r4MessageManager::Load_DB(), 0);
    EXPECT_STREQ(r4MessageManager::Get_Message(4), "再試一次");
    EXPECT_STREQ(r4MessageManager::Get_Message(2), "如狀況沒有改善，煩請\n回去標題畫面一次，再繼續遊戲。");
    EXPECT_STREQ(r4MessageManager::Get_Message(22), "完了");
    EXPECT_STREQ(r4MessageManager::Get_Message(13), "");
    EXPECT_STREQ(r4MessageManager::Get_Message(999), "");
    EXPECT_STREQ(r4MessageManager::Get_Message(23), "更新");
    EXPECT_STREQ(r4MessageManager::Get_Message(24), "程式需要更新\n將移動往下載頁面");
    EXPECT_EQ(r4MessageManager::Count(), 0);
    // Opening a missing SQLite file for writing could create it, so the empty listing shows that
    // neither the load nor the look-ups did so.
    EXPECT_TRUE(testing_support::listDir(cache).empty());
}

TEST_F(MessageTable, LoadedTableAnswersAndAppearsOnceTheFileIsThere) {
    EXPECT_STREQ(r4MessageManager::Get_Message(13), "");
    // The file arrives after a look-up has already failed to find it, so an earlier miss must not
    // be remembered as final.
    testing_support::writeFile(master, testing_support::readFile(kFixture));
    ASSERT_GT(testing_support::fileSize(master), 0);
    long size = testing_support::fileSize(master);
    // The next look-up loads the table on its own.
    EXPECT_STREQ(r4MessageManager::Get_Message(13), "確定");
    EXPECT_GT(r4MessageManager::Count(), 20);
    // The stored text comes back with a real line break between its two lines.
    EXPECT_STREQ(r4MessageManager::Get_Message(100), "第一行\n第二行");
    EXPECT_STREQ(r4MessageManager::Get_Message(101), "");  // a NULL text: no entry
    EXPECT_STREQ(r4MessageManager::Get_Message(1204), "入手順（新）");
    EXPECT_STREQ(r4MessageManager::Get_Message(23), "更新");
    EXPECT_STREQ(r4MessageManager::Get_Message(24), "程式需要更新\n將移動往下載頁面");
    EXPECT_STREQ(r4MessageManager::Get_Message(999), "");
    // Read only: the file is untouched and no journal appears beside it.
    EXPECT_EQ(testing_support::fileSize(master), size);
    // Comparing the whole listing, and not just looking for the database, also catches a leftover
    // journal or temporary file.
    EXPECT_EQ(testing_support::listDir(cache), std::vector<std::string>{"chibichara_mot_smile_gf_anim.ssd"});
}

TEST_F(MessageTable, TableWithoutARowGivesEmptyEvenWithAFallbackAndReloadsReplaceIt) {
    // After C++ unescaping, row 5 holds a, backslash, n, b, two backslashes, n, c. These are plain
    // characters, since SQLite does not read backslash escapes in a quoted text.
    makeMaster(master, "CREATE TABLE messages (id integer primary key, zh text);"
                       "INSERT INTO messages VALUES (3, '回標題'), (5, 'a\\nb\\\\nc'), (6, NULL);");
    ASSERT_EQ(r4MessageManager::Load_DB(), 1);
    // Id 4 has a built-in text, but once a table with rows is loaded a missing row means empty and
    // the built-in is not consulted.
    EXPECT_STREQ(r4MessageManager::Get_Message(4), "");
    EXPECT_STREQ(r4MessageManager::Get_Message(3), "回標題");
    // Each backslash followed by n becomes a line break, even after another backslash: of the two
    // backslashes before the second n, the first stays and the second is used up.
    EXPECT_STREQ(r4MessageManager::Get_Message(5), "a\nb\\\nc");
    EXPECT_STREQ(r4MessageManager::Get_Message(6), "");

    // This changes the same file in place. The explicit load must then replace the text already
    // held for id 3.
    makeMaster(master, "UPDATE messages SET zh = '回到標題' WHERE id = 3;");
    ASSERT_EQ(r4MessageManager::Load_DB(), 1);
    EXPECT_STREQ(r4MessageManager::Get_Message(3), "回到標題");
}

TEST_F(MessageTable, BrokenOrEmptyMasterFileFallsBackToBuiltIns) {
    // These bytes carry no SQLite header, so the load fails as it would on a damaged download and
    // must leave the file as it is.
    testing_support::writeFile(master, std::string(2048, 'z'));
    EXPECT_EQ(r4MessageManager::Load_DB(), 0);
    EXPECT_STREQ(r4MessageManager::Get_Message(3), "往標題畫面");
    EXPECT_STREQ(r4MessageManager::Get_Message(4), "再試一次");
    EXPECT_EQ(testing_support::readFile(master), std::string(2048, 'z'));
    // The same broken file is reported once, not on every look-up.
    std::string log = testing_support::readFile(dir.path() + "/Documents/DebugLog.txt");
    std::size_t first = log.find("Load message db error");
    // The test has to stop here when nothing is found: npos + 1 wraps to 0, and the second search
    // would begin at the start again.
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Load message db error", first + 1), std::string::npos) << log;

    // The broken file has to go first, as SQLite would open it and then fail on the CREATE
    // statement.
    unlink(master.c_str());
    makeMaster(master, "CREATE TABLE messages (id integer primary key, zh text);");
    EXPECT_EQ(r4MessageManager::Load_DB(), 1);  // the query ran, over no rows
    // A table without any rows still uses the built-in texts, unlike one that has rows but lacks
    // this id.
    EXPECT_STREQ(r4MessageManager::Get_Message(4), "再試一次");
}

// The generated master database holds every master table with the columns
// the game reads, and opens under the master database's hardened flags.
TEST(MasterFixture, EveryTableHasTheColumnsTheGameReads) {
    using zephraBase::Database::ZPDatabase;
    using zephraBase::Database::ZPDatabaseError;
    using zephraBase::Database::ZPRecordReader;
    ZPDatabase db(kFixture, AppDatabase::kMasterDBFlags);
    ASSERT_TRUE(db.open()) << kFixture;
    const char* queries[] = {
        "SELECT value FROM data_version",
        "SELECT id, name, sub_name, description, lb_description, trademark_id, sale_price, hp, attack, cost, rarity, "
        "unique_skill_id, leader_skill_id, free_skill_id, slot, mivet_id, voiceable, enhancement FROM fairies",
        "SELECT id, name, description FROM mivets",
        "SELECT fairy_id, after_fairy_id, evolution_element_id, evolution_text FROM evolution_maps",
        "SELECT id, rank, name, description FROM skills",
        "SELECT id, name, description FROM items",
        "SELECT id, level, min_exp, max_exp, max_line_cost, max_stamina, max_fellow FROM levels ORDER BY id",
        "SELECT id, rank, min_total_segment, max_total_segment, data_field_grid FROM room_ranks ORDER BY id",
        "SELECT file_name , character_id , category_id , character_type FROM voices WHERE category_id < 2000",
        "SELECT kind, message FROM mivet_messages",
        "SELECT id, mivet_id ,name FROM mini_mivets",
        "SELECT message, display, category FROM one_point_messages",
        "SELECT id, zh FROM messages",
    };
    // Each query is passed as the format itself, so one added to the list must not contain a stray
    // percent sign.
    for (const char* sql : queries) {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        ASSERT_TRUE(db.executeFormattedQueryForRead(error, rows, sql)) << sql << ": " << db.lastErrorMessage();
        // One row is required from each table, so an empty table fails as well as a missing
        // column. The failed() check tells a read error from a plain end of rows.
        EXPECT_TRUE(rows->next()) << sql;
        EXPECT_FALSE(rows->failed()) << sql;
        // The reader belongs to the caller and is freed before the next query sets the pointer
        // again.
        delete rows;
    }
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    ASSERT_TRUE(db.executeFormattedQueryForRead(error, rows, "SELECT name, sub_name FROM fairies WHERE id = %d", 102));
    ASSERT_TRUE(rows->next());
    EXPECT_STREQ(rows->textValue("name"), "火焰舞姬");
    // A NULL column is told apart from an empty text through isNull, so a caller need not guess
    // from the value.
    EXPECT_TRUE(rows->isNull("sub_name"));
    delete rows;
    EXPECT_TRUE(db.close());
}

}  // namespace
