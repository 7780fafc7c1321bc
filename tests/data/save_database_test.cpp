// The save database: every setting's table, defaults, bound values, the
// device key, restarts, write failures and the saved app version.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

// Raw access to the file, to check what the game wrote and to prepare
// damaged files.
std::vector<std::string> rows(const std::string& path, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    // Without the create flag, a file that does not exist fails here instead of being made. A
    // failed open or prepare gives an empty list.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const unsigned char* t = sqlite3_column_text(st, i);
                    // Columns are joined by "|" and SQL NULL reads as "NULL", so id 1 with the
                    // text 70 gives "1|70" and with an empty text "1|".
                    row += (i ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
                }
                out.push_back(row);
            }
        }
        // The statement goes before the connection, since sqlite3_close refuses while one is
        // unfinalized.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Makes the file when there is none, so a test can lay down a table before AppDatabase first
// touches it. One string may hold several statements. A failed ASSERT returns from this helper,
// but the calling test runs on.
void exec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

bool isDeviceKey(const std::string& key) {
    return key.size() == 32 && key.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class SaveDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        save = AppDatabase::Get_SaveDBPath();
        ASSERT_EQ(save, dir.path() + "/Documents/save.sqlite3");
        // The log check reads DebugLog.txt under this test's directory, so a log file opened for
        // an earlier test must not stay in use.
        PrintMsg::closeLogFile();
    }
    testing_support::TempDir dir;
    std::string save;
};

TEST_F(SaveDatabase, EverySettingIsStoredInRowOneOfItsTable) {
    std::size_t count = 0;
    const AppDatabase::Setting* settings = AppDatabase::settings(count);
    ASSERT_EQ(count, 11u);
    for (std::size_t i = 0; i < count; ++i) {
        const AppDatabase::Setting& s = settings[i];
        EXPECT_EQ(AppDatabase::DB_GetData(s.table, s.column), "") << s.table;
        EXPECT_EQ(AppDatabase::DB_GetDataOrDefault(s.table, s.column), s.defaultValue) << s.table;
        // Two saves in a row show that the second replaces the first. Had it added a row, the
        // query below would return "1|first" and a second line.
        ASSERT_TRUE(AppDatabase::DB_SaveData("first", s.table, s.column)) << s.table;
        // Quotes and %s in the value would break the statement if it were pasted into SQL or used
        // as a format; as a bound value it comes back unchanged.
        std::string value = std::string("it's \"%s\" ") + s.table;
        ASSERT_TRUE(AppDatabase::DB_SaveData(value, s.table, s.column)) << s.table;
        EXPECT_EQ(AppDatabase::DB_GetData(s.table, s.column), value) << s.table;
        EXPECT_EQ(rows(save, std::string("SELECT id, ") + s.column + " FROM " + s.table),
                  std::vector<std::string>{"1|" + value})
            << s.table;
    }
    // sqlite_master holds the text of the creating statement, so spacing and letter case count
    // here.
    EXPECT_EQ(rows(save, "SELECT sql FROM sqlite_master WHERE name = 'sound_flag'"),
              std::vector<std::string>{"CREATE TABLE sound_flag (id integer primary key autoincrement, vol text)"});
    EXPECT_EQ(AppDatabase::DB_GetDataOrDefault("bgm_volume", "vol"), "it's \"%s\" bgm_volume");

    // Names outside the list are refused and reach no statement.
    EXPECT_FALSE(AppDatabase::DB_SaveData("x", "sound_flag; DROP TABLE se_volume", "vol"));
    EXPECT_FALSE(AppDatabase::DB_SaveData("x", "sound_flag", "time"));
    std::string out = "stale";
    EXPECT_FALSE(AppDatabase::DB_GetData("nope", "vol", out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(AppDatabase::DB_GetData("se_volume", "vol"), "it's \"%s\" se_volume");
}

TEST_F(SaveDatabase, StructuredSettingsAreCompactJson) {
    picojson::object flags;
    JSON::setObject(flags, "user_room_id", 3);
    JSON::setObject(flags, "user_mini_id", 1);
    // picojson's object is a sorted map, so user_mini_id is written first although user_room_id
    // was set first.
    ASSERT_TRUE(AppDatabase::DB_SaveJson(flags, "save_mivetroom", "new_flag"));
    EXPECT_EQ(AppDatabase::DB_GetData("save_mivetroom", "new_flag"), R"({"user_mini_id":1,"user_room_id":3})");
    picojson::object back = AppDatabase::DB_GetJson("save_mivetroom", "new_flag");
    EXPECT_EQ(JSON::getInteger(back, "user_room_id"), 3);
    EXPECT_TRUE(AppDatabase::DB_GetJson("save_battle_arena", "last_history_id").empty());
}

// The first launch runs in a forked child, so what it keeps in memory ends with it and the parent
// can learn the settings and the key only from files.
TEST_F(SaveDatabase, SettingsAndTheKeySurviveARestart) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The earlier launch, in a process of its own.
        bool ok = AppDatabase::DB_SaveData() && AppDatabase::DB_SaveData("40", "se_volume", "vol") &&
                  AppDatabase::DB_SaveData("0", "sound_flag", "vol") && gameData::Save_AppVersion();
        testing_support::writeFile(dir.file("key"), AppDatabase::Get_UniqueID());
        // _exit ends the child at once: returning would run the rest of this test and the later
        // ones a second time, and exit would run handlers inherited from the parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string earlierKey = testing_support::readFile(dir.file("key"));
    ASSERT_TRUE(isDeviceKey(earlierKey)) << earlierKey;

    // The child's key lived in its own memory; the parent has none until DB_SaveData() reads the
    // file.
    EXPECT_STREQ(AppDatabase::Get_UniqueID(), "");
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    EXPECT_EQ(AppDatabase::Get_UniqueID(), earlierKey);
    EXPECT_EQ(AppDatabase::DB_GetData("se_volume", "vol"), "40");
    EXPECT_EQ(AppDatabase::DB_GetData("sound_flag", "vol"), "0");
    EXPECT_EQ(AppDatabase::DB_GetData("app_version", "version"), "1.0.4");
    EXPECT_EQ(rows(save, "SELECT count(*) FROM user_info"), std::vector<std::string>{"1"});
}

TEST_F(SaveDatabase, DeviceKeyIsMadeOnceAndRenewedWithTheFile) {
    unsigned opens = AppDatabase::openCount();
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    std::string key = AppDatabase::Get_UniqueID();
    EXPECT_TRUE(isDeviceKey(key)) << key;
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    EXPECT_EQ(AppDatabase::Get_UniqueID(), key);
    // The two DB_SaveData() calls account for both opens, so reading the key with Get_UniqueID
    // opens nothing.
    EXPECT_EQ(AppDatabase::openCount(), opens + 2);
    EXPECT_EQ(rows(save, "SELECT id, unique_key FROM user_info"), std::vector<std::string>{"1|" + key});
    EXPECT_EQ(UtilFunc::Get_UUID(), key);
    // The key is the player's credential: the diagnostic log never holds it.
    Print_Msg(4, __FILE__, __LINE__, "uuid=%s", AppDatabase::Get_UniqueID());
    std::string log = testing_support::readFile(dir.path() + "/Documents/DebugLog.txt");
    // Without this check the next one would pass on an empty log as well.
    EXPECT_NE(log.find("uuid=***"), std::string::npos) << log;
    EXPECT_EQ(log.find(key), std::string::npos) << log;

    // With the file gone, the key still in memory must not be written back: the new file gets a
    // new key.
    ASSERT_EQ(unlink(save.c_str()), 0);
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    EXPECT_TRUE(isDeviceKey(AppDatabase::Get_UniqueID()));
    EXPECT_NE(AppDatabase::Get_UniqueID(), key);
}

TEST_F(SaveDatabase, EmptyStoredKeyGetsAFreshRow) {
    // The row exists but its key is empty, so finding a row is not enough to accept it. Row 1
    // stays as it was and the new key goes into row 2.
    exec(save, "CREATE TABLE user_info (id integer primary key autoincrement, unique_key text);"
               "INSERT INTO user_info (unique_key) VALUES ('');");
    ASSERT_TRUE(AppDatabase::DB_SaveData());
    std::string key = AppDatabase::Get_UniqueID();
    EXPECT_TRUE(isDeviceKey(key));
    EXPECT_EQ(rows(save, "SELECT id, unique_key FROM user_info ORDER BY id"),
              (std::vector<std::string>{"1|", "2|" + key}));
}

TEST_F(SaveDatabase, WriteAndReadFailuresAreReported) {
    // A table whose constraint refuses the value: the write is a failure
    // and the stored value stays.
    exec(save, "CREATE TABLE bgm_volume (id integer primary key autoincrement, vol text CHECK (length(vol) <= 3));"
               "INSERT INTO bgm_volume (vol) VALUES ('70');");
    // "1000" has four characters and breaks the CHECK, "100" has three and passes.
    EXPECT_FALSE(AppDatabase::DB_SaveData("1000", "bgm_volume", "vol"));
    EXPECT_EQ(AppDatabase::DB_GetData("bgm_volume", "vol"), "70");
    EXPECT_TRUE(AppDatabase::DB_SaveData("100", "bgm_volume", "vol"));

    // A table that lost its row 1 keeps the value all the same.
    exec(save, "DELETE FROM bgm_volume");
    // With autoincrement an id is not reused, so a plain insert here would get 2. An update of row
    // 1 would match nothing and still succeed in SQLite, so the value is read back.
    EXPECT_TRUE(AppDatabase::DB_SaveData("55", "bgm_volume", "vol"));
    EXPECT_EQ(AppDatabase::DB_GetData("bgm_volume", "vol"), "55");

    // A read-only database (a file write version above 2 makes SQLite open
    // it read-only whoever runs the test): the write fails, the read works.
    {
        std::string bytes = testing_support::readFile(save);
        // SQLite's header fills the first 100 bytes, with the write version at offset 18. The read
        // version at 19 is left as it was, which is why reads go on working.
        ASSERT_GT(bytes.size(), 100u);
        bytes[18] = 3;
        testing_support::writeFile(save, bytes);
    }
    EXPECT_FALSE(AppDatabase::DB_SaveData("20", "bgm_volume", "vol"));
    EXPECT_FALSE(AppDatabase::DB_SaveData("1", "se_volume", "vol"));
    EXPECT_EQ(AppDatabase::DB_GetData("bgm_volume", "vol"), "55");

    // A file that is not a database: nothing saves, and the read says so.
    testing_support::writeFile(save, std::string(4096, 'x'));
    EXPECT_FALSE(AppDatabase::DB_SaveData("1", "sound_flag", "vol"));
    std::string out;
    EXPECT_FALSE(AppDatabase::DB_GetData("sound_flag", "vol", out));
    EXPECT_FALSE(AppDatabase::DB_SaveData());
    EXPECT_STREQ(AppDatabase::Get_UniqueID(), "");
}

TEST_F(SaveDatabase, AppVersionReadsNoneUntilSavedAndTheCacheFollowsTheSave) {
    // Reading before the save brings "none" into use first; a cache that the save did not renew
    // would still give it below.
    EXPECT_EQ(gameData::Get_AppVersion(), "none");
    EXPECT_FALSE(gameData::Check_AppVersion("1.0.4"));
    ASSERT_TRUE(gameData::Save_AppVersion());
    EXPECT_EQ(gameData::Get_AppVersion(), "1.0.4");
    EXPECT_TRUE(gameData::Check_AppVersion("1.0.4"));
    EXPECT_TRUE(gameData::Check_AppVersion("1.0"));
    EXPECT_FALSE(gameData::Check_AppVersion("1.0.5"));
    EXPECT_EQ(AppDatabase::DB_GetData(gameData::version_table, gameData::version_key), "1.0.4");
}

}  // namespace
