/*
 * Stores the program's settings and the device key in a small SQLite file, one table per setting.
 * A call looks its table and column up in a fixed list, opens a connection, checks that the table
 * exists, runs a prepared text from the list and closes again. The device key uses the list's last
 * entry and goes through the same helpers, but it is also held in memory, so Get_UniqueID needs no
 * database access once DB_SaveData() without arguments has run.
 */
#include "Common/AppDatabase.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "Common/PrintMsg.h"
#include "zephra/base/data/ZPUUID.h"
#include "zephra/base/database/ZPDatabase.h"
#include "zephra/base/io/ZPDirectory.h"

using zephraBase::Database::ZPDatabase;
using zephraBase::Database::ZPDatabaseError;
using zephraBase::Database::ZPRecordReader;

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Common/AppDatabase");

// Every statement of a setting, spelled out from its two names at compile
// time: no statement text is ever assembled at run time.
struct SettingSql {
    AppDatabase::Setting setting;
    const char* select;
    const char* create;
    // Gives no id, so the first insert into a newly created table gets id 1, the row that update
    // addresses.
    const char* insert;
    const char* update;
    const char* insertRow1;
};

// Joins adjacent string literals, so the arguments must be literals and not variables. For
// "bgm_volume" and "vol" the select text becomes "SELECT vol FROM bgm_volume"; the %s stays in the
// text for the value.
#define MIVET_SETTING(TABLE, COLUMN, DEFAULT)                                              \
    {                                                                                      \
        {TABLE, COLUMN, DEFAULT}, "SELECT " COLUMN " FROM " TABLE,                         \
            "CREATE TABLE " TABLE " (id integer primary key autoincrement, " COLUMN " text)", \
            "INSERT INTO " TABLE " (" COLUMN ") VALUES (%s)",                              \
            "UPDATE " TABLE " SET " COLUMN " = %s WHERE id = 1",                           \
            "INSERT INTO " TABLE " (id, " COLUMN ") VALUES (1, %s)"                        \
    }

// The "user_info" entry must stay last, because userInfoSql takes the last element as the device
// key's setting. Add new settings above it.
const SettingSql kSettings[] = {
    MIVET_SETTING("master_db", "time", "1"),
    MIVET_SETTING("app_version", "version", "none"),
    MIVET_SETTING("resourse_checks", "time_json", ""),
    MIVET_SETTING("sound_flag", "vol", "1"),
    MIVET_SETTING("bgm_volume", "vol", "70"),
    MIVET_SETTING("se_volume", "vol", "60"),
    MIVET_SETTING("voice_volume", "vol", "100"),
    MIVET_SETTING("supporter", "sort", "6"),
    MIVET_SETTING("save_battle_arena", "last_history_id", ""),
    MIVET_SETTING("save_mivetroom", "new_flag", ""),
    MIVET_SETTING("user_info", "unique_key", ""),
};

#undef MIVET_SETTING

// A plain array of the settings alone, which settings() can hand out without exposing the
// statements. It copies from kSettings, so it must stay below it, and a new setting needs a line
// in both.
const AppDatabase::Setting g_settingList[] = {
    kSettings[0].setting, kSettings[1].setting, kSettings[2].setting, kSettings[3].setting,
    kSettings[4].setting, kSettings[5].setting, kSettings[6].setting, kSettings[7].setting,
    kSettings[8].setting, kSettings[9].setting, kSettings[10].setting,
};
constexpr std::size_t kSettingCount = sizeof kSettings / sizeof kSettings[0];
// Compares the counts only; a repeated or swapped index above would still compile.
static_assert(sizeof g_settingList / sizeof g_settingList[0] == kSettingCount, "one entry per setting");

const SettingSql* findSql(const std::string& table, const std::string& column) {
    for (const SettingSql& s : kSettings)
        if (table == s.setting.table && column == s.setting.column) return &s;
    return nullptr;
}

const SettingSql& userInfoSql() {
    return kSettings[kSettingCount - 1];
}

constexpr std::size_t kMaxKeyLength = 255;

// Get_UniqueID returns a pointer into this string, so that pointer must not be kept across another
// DB_SaveData() without arguments.
std::string g_uniqueKey;
unsigned g_opens = 0;
int g_keyRetriesLeft = 3;

// Opens the save database; false (one line) when the storage directories
// are not set up or the file cannot be opened.
bool openSave(ZPDatabase*& db) {
    db = nullptr;
    std::string path = AppDatabase::Get_SaveDBPath();
    if (path.empty()) {
        Print_Msg(3, kSource, __LINE__, "the save database has no documents directory yet");
        return false;
    }
    // On success the caller owns the connection and must pass it to closeSave; on failure db is
    // null again.
    db = new ZPDatabase(path);
    if (!db->open()) {
        Print_Msg(3, kSource, __LINE__, "cannot open the save database: %s", db->lastErrorMessage());
        delete db;
        db = nullptr;
        return false;
    }
    return true;
}

void closeSave(ZPDatabase* db) {
    if (!db) return;
    db->close();
    delete db;
}

// 1 when the table exists, 0 when it does not, -1 on a read error.
int tableExists(ZPDatabase& db, const char* table) {
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    if (!db.executeFormattedQueryForRead(error, rows, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = %s",
                                         table))
        return -1;
    bool found = rows->next();
    // next() answers false both at the end of the rows and on an error, so failed() has to be
    // asked before the reader is deleted.
    bool failed = rows->failed();
    delete rows;
    if (failed) return -1;
    return found ? 1 : 0;
}

// Runs one of the setting statements; its only placeholder is the value.
bool runWithValue(ZPDatabase& db, const char* statement, const char* value) {
    ZPDatabaseError* error = nullptr;
    return db.executeFormattedQuery(error, statement, value);
}

bool runPlain(ZPDatabase& db, const char* statement) {
    ZPDatabaseError* error = nullptr;
    return db.executeFormattedQuery(error, statement);
}

// Reads every row's value column; false on a read error.
bool readAll(ZPDatabase& db, const SettingSql& sql, std::vector<std::string>& values) {
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    if (!db.executeFormattedQueryForRead(error, rows, sql.select)) return false;
    while (rows->next()) {
        // A NULL becomes an empty string, which keeps one entry per row.
        const char* text = rows->textValue(sql.setting.column);
        values.emplace_back(text ? text : "");
    }
    bool ok = !rows->failed();
    delete rows;
    return ok;
}

// One pass of the device key procedure; true when a key is held after it.
bool deviceKeyPass() {
    ZPDatabase* db = nullptr;
    if (!openSave(db)) return false;
    const SettingSql& sql = userInfoSql();
    bool ok = true;
    int exists = tableExists(*db, sql.setting.table);
    if (exists < 0) ok = false;
    // An existing table is left as it is; if it holds only empty rows, the new key is added as a
    // further row.
    if (ok && exists == 0 && !runPlain(*db, sql.create)) {
        Print_Msg(3, kSource, __LINE__, "cannot create the device key table: %s", db->lastErrorMessage());
        ok = false;
    }
    std::vector<std::string> keys;
    if (ok && !readAll(*db, sql, keys)) ok = false;
    bool haveKey = false;
    for (const std::string& k : keys) haveKey = haveKey || !k.empty();
    if (ok && !haveKey) {
        zephraBase::Data::tagUUID128 id;
        std::string text;
        if (!zephraBase::Data::ZP_UUID::generateSecure(&id)) {
            Print_Msg(3, kSource, __LINE__, "no entropy for a device key");
            ok = false;
        } else if (!runWithValue(*db, sql.insert, zephraBase::Data::ZP_UUID::uuid128ToString(text, &id).c_str())) {
            Print_Msg(3, kSource, __LINE__, "cannot store the device key: %s", db->lastErrorMessage());
            ok = false;
        }
        id.first = id.second = 0;
    }
    // The key is read back from the file instead of being taken from the generated text, so the
    // key held is one the database really returned. Rows "A", "", "B", "" give "B".
    if (ok) {
        keys.clear();
        if (readAll(*db, sql, keys)) {
            // The last row's key; a later empty row never hides a key.
            for (const std::string& k : keys)
                if (!k.empty()) g_uniqueKey = k.substr(0, kMaxKeyLength);
        }
        if (!g_uniqueKey.empty()) PrintMsg::setSecret("uuid", g_uniqueKey.c_str());
    }
    closeSave(db);
    // Tests the key in memory, not ok. That works because DB_SaveData() empties it before the
    // first pass, so a key from an earlier call cannot count as success.
    return !g_uniqueKey.empty();
}

}  // namespace

const char* const AppDatabase::kSaveDBName = "save.sqlite3";
const char* const AppDatabase::kMasterDBName = "chibichara_mot_smile_gf_anim.ssd";
const int AppDatabase::kMasterDBFlags = ZPDatabase::kUntrustedReadOnly;

const AppDatabase::Setting* AppDatabase::settings(std::size_t& count) {
    count = kSettingCount;
    return g_settingList;
}

const AppDatabase::Setting* AppDatabase::findSetting(const std::string& table, const std::string& column) {
    const SettingSql* sql = findSql(table, column);
    return sql ? &sql->setting : nullptr;
}

std::string AppDatabase::Get_SaveDBPath() {
    // openSave relies on this empty result to refuse work before the directories are set up.
    if (zephraBase::IO::Directory::getApplicationDirectory().empty()) return "";
    return zephraBase::IO::Directory::getDocumentsDirectory() + "/" + kSaveDBName;
}

std::string AppDatabase::Get_MasterDBPath() {
    if (zephraBase::IO::Directory::getApplicationDirectory().empty()) return "";
    return zephraBase::IO::Directory::getCacheDirectory() + "/" + kMasterDBName;
}

bool AppDatabase::MasterDBExists() {
    std::string path = Get_MasterDBPath();
    struct stat st;
    // A directory of that name does not count, while an empty regular file does; the content is
    // not looked at.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool AppDatabase::DB_SaveData(const std::string& value, const std::string& table, const std::string& column) {
    const SettingSql* sql = findSql(table, column);
    if (!sql) {
        Print_Msg(3, kSource, __LINE__, "no setting %s / %s", table.c_str(), column.c_str());
        return false;
    }
    ZPDatabase* db = nullptr;
    if (!openSave(db)) return false;
    bool ok = false;
    int exists = tableExists(*db, sql->setting.table);
    // A read error (-1) enters neither branch, so ok stays false and nothing is written.
    if (exists == 0) {
        ok = runPlain(*db, sql->create) && runWithValue(*db, sql->insert, value.c_str());
    } else if (exists == 1) {
        ok = runWithValue(*db, sql->update, value.c_str());
        // A table that lost its row 1 gets it back rather than dropping the value.
        if (ok && db->changes() == 0) ok = runWithValue(*db, sql->insertRow1, value.c_str());
    }
    // The message belongs to the connection, so it must be read before closeSave deletes it.
    if (!ok) Print_Msg(3, kSource, __LINE__, "cannot save %s: %s", sql->setting.table, db->lastErrorMessage());
    closeSave(db);
    return ok;
}

bool AppDatabase::DB_GetData(const std::string& table, const std::string& column, std::string& out) {
    out.clear();
    const SettingSql* sql = findSql(table, column);
    if (!sql) {
        Print_Msg(3, kSource, __LINE__, "no setting %s / %s", table.c_str(), column.c_str());
        return false;
    }
    ZPDatabase* db = nullptr;
    if (!openSave(db)) return false;
    int exists = tableExists(*db, sql->setting.table);
    // A missing table counts as a successful read of nothing; only -1 is a failure here.
    bool ok = exists >= 0;
    std::vector<std::string> values;
    if (exists == 1) ok = readAll(*db, *sql, values);
    if (ok) {
        // Rows are joined without a separator: "7" and "0" would read as "70". DB_SaveData with a
        // value writes row 1 only, so its tables normally hold a single row.
        for (const std::string& v : values) out += v;
    } else {
        Print_Msg(3, kSource, __LINE__, "cannot read %s: %s", sql->setting.table, db->lastErrorMessage());
    }
    closeSave(db);
    return ok;
}

std::string AppDatabase::DB_GetData(const std::string& table, const std::string& column) {
    std::string out;
    if (!DB_GetData(table, column, out)) out.clear();
    return out;
}

// An empty saved text and a read error also lead to the default, so "bgm_volume" / "vol" gives
// "70" in those cases too. A setting outside the list gives "".
std::string AppDatabase::DB_GetDataOrDefault(const std::string& table, const std::string& column) {
    std::string value = DB_GetData(table, column);
    if (!value.empty()) return value;
    const Setting* setting = findSetting(table, column);
    return setting ? setting->defaultValue : "";
}

bool AppDatabase::DB_SaveJson(const picojson::object& value, const std::string& table, const std::string& column) {
    return DB_SaveData(JSON::serialize(value), table, column);
}

picojson::object AppDatabase::DB_GetJson(const std::string& table, const std::string& column) {
    std::string text = DB_GetData(table, column);
    return JSON::JSONParse(text.c_str());
}

bool AppDatabase::DB_SaveData() {
    ++g_opens;
    g_uniqueKey.clear();
    if (deviceKeyPass()) return true;
    // The retry budget belongs to the process and is not refilled. If every pass fails, the first
    // call makes four passes and later calls make one each.
    while (g_keyRetriesLeft > 0) {
        --g_keyRetriesLeft;
        if (deviceKeyPass()) return true;
    }
    Print_Msg(2, kSource, __LINE__, "no device key");
    return false;
}

const char* AppDatabase::Get_UniqueID() {
    return g_uniqueKey.c_str();
}

unsigned AppDatabase::openCount() {
    return g_opens;
}
