// The save store "save.sqlite3" in the documents directory (the player's
// settings and the device key) and where the master database lives.
//
//   AppDatabase::DB_SaveData();                                   // launch: the device key exists
//   AppDatabase::DB_SaveData("70", "bgm_volume", "vol");          // one setting
//   std::string v = AppDatabase::DB_GetData("bgm_volume", "vol"); // "" when never written
//   picojson::object seen = AppDatabase::DB_GetJson("save_battle_arena", "last_history_id");
//
// One table per setting, named after it, with "id" (integer primary key
// autoincrement) and one text column; the value is in row 1. The settings
// are a fixed list of the program (settings()); a table or column outside
// it is refused, so every statement is a constant and every value a bound
// parameter. Each call opens and closes its own connection.
//
// Failures are results plus one log line: a write that does not reach the
// file (constraint, read-only file, full disk) returns false, and a read
// error is told apart from a missing value by the three-argument
// DB_GetData. Game thread only.
#pragma once
#include <cstddef>
#include <string>

#include "Common/JSON.h"
#include "Common/MasterData.h"
#include "engine/Node.h"

class AppDatabase {
public:
    // One setting: its table, its value column and the value its readers
    // use when none is saved ("" when the reader builds its own).
    struct Setting {
        const char* table;
        const char* column;
        const char* defaultValue;
    };
    static const Setting* settings(std::size_t& count);
    static const Setting* findSetting(const std::string& table, const std::string& column);

    static const char* const kSaveDBName;    // "save.sqlite3"
    static const char* const kMasterDBName;  // "chibichara_mot_smile_gf_anim.ssd"
    // "save.sqlite3" in the documents directory ("" before start-up).
    static std::string Get_SaveDBPath();
    // The master database in the cache directory ("" before start-up). It
    // comes from the resource server: open it only with kMasterDBFlags
    // (read-only, never created, hardened).
    static std::string Get_MasterDBPath();
    static const int kMasterDBFlags;
    // The master database file is present in the cache directory (a
    // packaged copy does not count).
    static bool MasterDBExists();

    // ---- settings
    // Stores the value in row 1 of the setting's table, creating the table
    // on the first write. True when the value is in the file.
    static bool DB_SaveData(const std::string& value, const std::string& table, const std::string& column);
    // The texts of all rows joined (a NULL adds nothing); "" when the table
    // does not exist, is empty, or cannot be read.
    static std::string DB_GetData(const std::string& table, const std::string& column);
    // The same; false only on a read error or a setting outside the list.
    static bool DB_GetData(const std::string& table, const std::string& column, std::string& out);
    // The saved value, or the setting's default when none is saved.
    static std::string DB_GetDataOrDefault(const std::string& table, const std::string& column);
    // Structured settings as compact JSON text.
    static bool DB_SaveJson(const picojson::object& value, const std::string& table, const std::string& column);
    // The saved object; an empty object when none is saved or it does not parse.
    static picojson::object DB_GetJson(const std::string& table, const std::string& column);

    // ---- device key
    // Opens the save database and makes sure the device key exists (made
    // once per installation from the system's entropy source). A pass that
    // ends without a key is tried again, at most three more times in the
    // life of the process. True when a key is held.
    static bool DB_SaveData();
    // The device key held in memory; empty before DB_SaveData() found one.
    static const char* Get_UniqueID();
    // How many times DB_SaveData() ran.
    static unsigned openCount();

    // ---- the master database and the owned cards (kept in MasterData)
    static bool DB_Open() { return MasterData::DB_Open(); }
    static void DB_Close() { MasterData::DB_Close(); }
    static int DB_Init() { return MasterData::DB_Init(); }
    static int Set_MasterTable() { return MasterData::Set_MasterTable(); }
    static SystemVoiceInfo Get_SystemVoiceInfo() { return MasterData::Get_SystemVoiceInfo(); }
    static VoiceCardInfo Get_VoiceCardInfo(int fairyId) { return MasterData::Get_VoiceCardInfo(fairyId); }
    static VoiceMivetInfo Get_VoiceMivetInfo(int mivetId) { return MasterData::Get_VoiceMivetInfo(mivetId); }
    static MivetMessage Get_MivetMessage(int mivetId) { return MasterData::Get_MivetMessage(mivetId); }
    static MasterData::MiniMivetInfo Get_MiniMivetInfo(int id) { return MasterData::Get_MiniMivetInfo(id); }
    static std::vector<std::string> Get_GachaVoiceList() { return MasterData::Get_GachaVoiceList(); }
    static std::vector<std::string> Get_HintMessage(int category) { return MasterData::Get_HintMessage(category); }
    static bool Set_UserFairyData(const std::string& reply) { return MasterData::Set_UserFairyData(reply); }
    static bool Set_UserDeckData(const std::string& reply) { return MasterData::Set_UserDeckData(reply); }
    static FairyCardInfo Get_FairyInfoFromJson(const picojson::object& card, int& kind) {
        return MasterData::Get_FairyInfoFromJson(card, kind);
    }
    // GET "user_cards" through the game-server client; on the reply the
    // owned cards and decks are refilled, then owner->callback() runs. A
    // second call before the reply replaces the owner and callback. The
    // owner is retained while it waits. False when the request was not sent.
    static bool Get_HttpCardData(kite::Node* owner, kite::SEL_CallFunc callback);
};
