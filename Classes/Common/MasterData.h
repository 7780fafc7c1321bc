// The master database "chibichara_mot_smile_gf_anim.ssd" in the cache
// directory (cards, characters, evolutions, skills, items, levels, room
// ranks, voices, lines) and the player's owned cards and decks from the
// game server's "user_cards" reply.
//
//   MasterData::DB_Init();                 // start-up: drops a stale file (blocking request)
//   ...download the master database when it is missing...
//   MasterData::Set_MasterTable();         // every master list of gameData refilled
//   VoiceCardInfo voices = MasterData::Get_VoiceCardInfo(101);
//   MasterData::Set_UserFairyData(reply);  // gameData::ownedCards
//   MasterData::Set_UserDeckData(reply);   // gameData::userDeck
//
//   {   // several queries on one connection, even from inside a row loop
//       MasterData::Connection c;
//       for (...) MasterData::Get_VoiceMivetInfo(id);
//   }
//
// Guarantees:
// - The file comes from outside: it is only ever opened read-only and
//   hardened (never created), and every query is a constant with bound
//   parameters.
// - One shared connection. A query opens it when needed and the outermost
//   query (or Connection) closes it when it ends, so a query made inside
//   another query's row loop never closes the connection under the open
//   reader.
// - A failing query gives an empty result; nothing is reported.
// - A "user_cards" reply that is not a JSON object leaves the owned cards
//   and the decks as they were.
//
// Game thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Common/JSON.h"
#include "Common/MivetMessage.h"
#include "Common/SystemVoiceInfo.h"
#include "Common/VoiceCardInfo.h"
#include "Common/VoiceMivetInfo.h"

namespace zephraBase {
namespace Database {
class ZPDatabase;
}
}  // namespace zephraBase

class MasterData {
public:
    // ---- the shared connection
    // Holds the connection open for its lifetime; the outermost one closes it.
    class Connection {
    public:
        Connection();
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        // The open connection, or null when the file could not be opened.
        zephraBase::Database::ZPDatabase* db() const { return db_; }

    private:
        zephraBase::Database::ZPDatabase* db_;
    };
    // Opens the connection (nothing when open); false when the file cannot be opened.
    static bool DB_Open();
    // Closes it, unless a query or Connection is using it (the outermost
    // then closes it when it ends).
    static void DB_Close();
    static bool DB_IsOpen();

    // ---- freshness check against the resource server
    // The master database time held in memory (decimal seconds as text);
    // "1" until DB_Init reads the stored one.
    static const char* Get_DBSaveTime();
    static void Set_DBSaveTime(const char* time);
    // "<resource server>resources/db/chibichara_mot_smile_gf_anim.ssd".
    static std::string Get_MasterDBUrl();

    struct Freshness {
        bool deleteFile;       // the local file is stale or cannot be judged
        std::string saveTime;  // the time to hold (and store at the next load)
    };
    // The decision, from the stored time text, the reply's status and its
    // "Last-Modified" in seconds (0 when absent). A reply other than 200
    // gives no time: its header describes an error page, not the file.
    //   stored < modified      -> delete, hold the reply's time
    //   otherwise, stored set  -> keep, hold the stored time
    //   otherwise              -> delete (never saved)
    static Freshness Decide_Freshness(const std::string& storedTime, int status, long modified);
    // An HTTP date ("%a, %d %b %Y %H:%M:%S %Z") in seconds, converted as
    // local time from a cleared time record; 0 for null or a text that
    // does not parse.
    static long Parse_LastModified(const char* text);
    // Start-up: reads the stored time, asks the resource server for the
    // file's headers (blocking), and deletes the local file when the
    // decision says so. 1.
    static int DB_Init();
    // A blocking request with "Content-Type" and "Accept" both
    // "application/json" and, only when the URL is on the game server,
    // "X-Session". Gives at most the first 16 bytes of the body (none unless
    // copy), their count, the status (-1 without a reply) and the
    // "Last-Modified" time (0 when absent). A reply other than 200 shows
    // the native message box "<message 18>:<status>"; no reply writes
    // "beginGetResponse error".
    static std::string _Get_HttpDBData(unsigned method, const char* url, const char* body, int* length, int* status,
                                       long* modified, bool copy);

    // ---- master tables
    // Saves the held time as "master_db" / "time", sets the master data
    // version and refills every master list of the game state (levels and
    // room ranks in id order after their all-zero placeholder). 1 when
    // every query ran; a failing query leaves its list empty.
    static int Set_MasterTable();
    // The built-in system voices plus the master rows below category 2000.
    static SystemVoiceInfo Get_SystemVoiceInfo();
    // The voices of the card and of its character; empty unless the master
    // card is voiceable.
    static VoiceCardInfo Get_VoiceCardInfo(int fairyId);
    static VoiceMivetInfo Get_VoiceMivetInfo(int mivetId);
    // The character's lines, backslash-n turned into line breaks.
    static MivetMessage Get_MivetMessage(int mivetId);
    struct MiniMivetInfo {
        int32_t id = 0;
        std::string name;
        int32_t mivetId = 1;
    };
    // Without a row: mivet id 1, empty name.
    static MiniMivetInfo Get_MiniMivetInfo(int id);
    // The category-2400 voice files.
    static std::vector<std::string> Get_GachaVoiceList();
    // The hints of a category whose "display" holds the letter t.
    static std::vector<std::string> Get_HintMessage(int category);

    // ---- owned cards and decks
    // Refills gameData::ownedCards from "user_fairies" (emptied when the
    // array is missing or empty). False, nothing changed, for a reply that
    // is not a JSON object.
    static bool Set_UserFairyData(const std::string& reply);
    // Rebuilds gameData::userDeck from "decks" (see the implementation for
    // the rules; the owned cards must be in place). False, nothing changed,
    // for a reply that is not a JSON object.
    static bool Set_UserDeckData(const std::string& reply);
    // Both of the above on one parse of the reply: what the "user_cards"
    // reply's receiver runs. False, nothing changed, also when
    // "user_fairies" or "decks" is there but not a list.
    static bool Set_UserCardsData(const std::string& reply);
    // A card object of another reply (a web page, a reinforce reply) as a
    // card record. kind: the card detail panel's kind, 2 for a book card
    // or a material card, else 1.
    static FairyCardInfo Get_FairyInfoFromJson(const picojson::object& card, int& kind);
};
