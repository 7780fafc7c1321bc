/*
 * Fills the game state from two sources: the master database, read by SQL, and JSON replies that
 * carry the player's cards and decks. DB_Init asks the server for the database file's modification
 * time and removes an outdated local file; Set_MasterTable saves that time and loads the tables
 * into gameData, while the voice, message and hint getters query on demand. The queries share one
 * handle through counted Connection objects, and the last of these to go closes it. The reply
 * setters start each owned card as a copy of its master card and fill deck slots from the owned
 * cards, so the order of calls matters: master tables, then cards, then decks.
 */
#include "Common/MasterData.h"

#include "Common/ReplyReader.h"

#include <simdjson.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <unordered_map>

#include "Common/AppDatabase.h"
#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpRequestHeaders.h"
#include "Manager/r4MessageManager.h"
#include "engine/MessageBox.h"
#include "zephra/base/database/ZPDatabase.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPWebRequest.h"

using zephraBase::Database::ZPDatabase;
using zephraBase::Database::ZPDatabaseError;
using zephraBase::Database::ZPRecordReader;
using zephraBase::Net::WebRequest;

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Common/AppDatabase");

// The one shared handle, owned here: DB_Open creates it, closeNow deletes it, and null means
// closed.
ZPDatabase* g_db = nullptr;
int g_users = 0;  // queries and Connections using g_db
// The file's modification time as decimal text in seconds. DB_Init replaces this starting value
// with the stored time, then with the one Decide_Freshness picks.
std::string g_saveTime = "1";

// Closes without looking at g_users, so callers must first see that the count is 0; otherwise a
// live Connection would keep a dangling pointer.
void closeNow() {
    if (!g_db) return;
    g_db->close();
    delete g_db;
    g_db = nullptr;
}

// Runs the reader to its end, calling row for each row, and deletes it.
// True when the rows ended without a read error.
template <typename Row>
bool eachRow(ZPRecordReader* rows, Row&& row) {
    while (rows->next()) row(*rows);
    // The error state belongs to the reader, so it has to be taken before the delete. Rows handed
    // to the callback before an error stay handed over, which is why callers collect into a
    // separate object and keep it only on true.
    bool ok = !rows->failed();
    delete rows;
    return ok;
}

// Turns a null column into the fallback, because building a std::string from a null pointer is
// undefined.
const char* textOr(const ZPRecordReader& r, const char* column, const char* fallback = "") {
    const char* text = r.textValue(column);
    return text ? text : fallback;
}

std::string m4a(const char* name) {
    return std::string(name ? name : "") + ".m4a";
}

// ---- the "user_cards" reading rules -------------------------------------
// A number reads truncated toward zero and held in the int32 range; any
// other kind, and an absent key, reads 0. Texts read only from strings. A
// flag is false only for the boolean false: absent or any other kind is true.

using replyread::flagOf;
using replyread::intOf;
using replyread::numberOf;
using replyread::textOf;
using replyread::toInt32;

// The reply's top-level object; false when the text is not one.
bool parseReply(simdjson::dom::parser& parser, const std::string& reply, simdjson::dom::object& out) {
    // A parse error passes through get_object into get, so a single comparison covers both
    // malformed text and a top level of another kind. The object refers to memory held by the
    // parser and stays valid only until that parser's next parse.
    return parser.parse(reply).get_object().get(out) == simdjson::SUCCESS;
}

// Header names compare without regard to case, as HTTP requires. The first match wins, and a
// missing header or collection gives an empty text, which Parse_LastModified turns into 0.
std::string headerValue(zephraBase::Net::WebHeaderCollection* headers, const char* name) {
    if (!headers) return "";
    for (auto it = headers->elementsBegin(); it != headers->elementsEnd(); ++it)
        if (strcasecmp(it->first.c_str(), name) == 0) return it->second;
    return "";
}

}  // namespace

// ---- connection ------------------------------------------------------------

bool MasterData::DB_Open() {
    // Opening does not count as use: a handle opened here without a Connection stays until
    // DB_Close, or until the last Connection made later goes away. A failed open resets the handle
    // to null, so the next call tries again.
    if (g_db) return true;
    std::string path = AppDatabase::Get_MasterDBPath();
    if (path.empty()) return false;
    g_db = new ZPDatabase(path, AppDatabase::kMasterDBFlags);
    if (!g_db->open()) {
        delete g_db;
        g_db = nullptr;
        return false;
    }
    return true;
}

// Does nothing while a Connection is alive; the destructor of the last one then does the closing.
void MasterData::DB_Close() {
    if (g_users == 0) closeNow();
}

bool MasterData::DB_IsOpen() {
    return g_db != nullptr;
}

// Only a successful open is counted. On failure db_ stays null, which callers must check before
// querying and which tells the destructor that there is nothing to give back.
MasterData::Connection::Connection() : db_(nullptr) {
    if (DB_Open()) {
        ++g_users;
        db_ = g_db;
    }
}

// Connections may nest: with one held by Set_MasterTable, the one in Get_SystemVoiceInfo raises
// the count from 1 to 2 and lowers it to 1 again, so the outer handle stays open.
MasterData::Connection::~Connection() {
    if (!db_) return;
    if (--g_users == 0) closeNow();
}

// ---- freshness ---------------------------------------------------------------

const char* MasterData::Get_DBSaveTime() {
    // The pointer leads into g_saveTime and is good only until that text is next changed, by
    // Set_DBSaveTime or DB_Init.
    return g_saveTime.c_str();
}

// Null is stored as an empty text, since assigning a null pointer to a std::string is undefined.
void MasterData::Set_DBSaveTime(const char* time) {
    g_saveTime = time ? time : "";
}

// The host text is joined without a separator, so it has to end in its own slash.
std::string MasterData::Get_MasterDBUrl() {
    return gameData::Get_HostResUrl() + "resources/db/" + AppDatabase::kMasterDBName;
}

// Decides whether the local file goes and which time is kept. Stored "1000" with status 200 and
// modified 2000 gives delete and "2000"; stored "2000" with the same reply keeps the file and
// "2000". An empty stored time counts as 0 and leads to deletion in either case, since without a
// time nothing shows how old the file is.
MasterData::Freshness MasterData::Decide_Freshness(const std::string& storedTime, int status, long modified) {
    // An error reply says nothing about the file, so its time is dropped to 0. Stored "1000" with
    // status 500 compares 1000 < 0, and the file stays.
    if (status != 200) modified = 0;
    long long stored = std::strtoll(storedTime.c_str(), nullptr, 10);
    if (stored < modified) return Freshness{true, std::to_string(modified)};
    if (!storedTime.empty()) return Freshness{false, storedTime};
    return Freshness{true, storedTime};
}

// Gives 0 for null, empty or unreadable text and for a time mktime cannot represent.
// Decide_Freshness never takes 0 as newer than a stored time of 0 or more, so a bad header alone
// does not remove a file whose time is known.
long MasterData::Parse_LastModified(const char* text) {
    if (!text || !*text) return 0;
    struct tm t;
    // strptime sets only the fields its format names, so the rest must start at zero before mktime
    // reads them.
    std::memset(&t, 0, sizeof t);
    if (!strptime(text, "%a, %d %b %Y %H:%M:%S %Z", &t)) return 0;
    time_t seconds = std::mktime(&t);
    return seconds == static_cast<time_t>(-1) ? 0 : static_cast<long>(seconds);
}

// Sends one request and waits for its response. Each out parameter may be null; those given are
// preset first, so they hold status -1, length 0 and time 0 even when no response arrives. The
// returned text is empty unless copy is set.
std::string MasterData::_Get_HttpDBData(unsigned method, const char* url, const char* body, int* length,
                                        int* status, long* modified, bool copy) {
    if (length) *length = 0;
    if (status) *status = -1;
    if (modified) *modified = 0;
    WebRequest* request = WebRequest::create(url, static_cast<WebRequest::tagMETHOD>(method));
    request->setRequestHeader("Content-Type", "application/json");
    request->setRequestHeader("Accept", "application/json");
    HttpRequestHeaders::applySession(request, url);
    // The method is tested as a bit mask: a body goes out only for methods that share a bit with
    // kMethodWithBody, and is ignored for the others.
    if ((method & WebRequest::kMethodWithBody) && body) request->setRequestBody(body);

    std::string out;
    zephraBase::IO::BinaryStream* reply = request->getResponse();
    // Without a response there is no code to show, so this path only logs and, unlike a status
    // other than 200, opens no message box.
    if (!reply) {
        Print_Msg(2, kSource, __LINE__, "beginGetResponse error");
        delete request;
        return out;
    }
    int code = request->getResponseCode();
    if (status) *status = code;
    if (copy) {
        // A single read of at most 16 bytes: a longer body is cut there, and length reports the
        // bytes kept, not the size of the body.
        char bytes[16];
        int64_t n = reply->read(bytes, 1, sizeof bytes);
        if (n > 0) out.assign(bytes, static_cast<std::size_t>(n));
    }
    if (length) *length = static_cast<int>(out.size());
    // The headers come from the request, so they must be read before it is deleted below. The
    // temporary text from headerValue lives until the whole statement ends, which keeps its c_str
    // valid during the parse.
    if (modified) *modified = Parse_LastModified(headerValue(request->getResponseHeaders(), "Last-Modified").c_str());
    delete reply;
    delete request;
    if (code != 200) {
        std::string text = std::string(r4MessageManager::Get_Message(18)) + ":" + std::to_string(code);
        kite::MessageBox(text.c_str(), "");
    }
    return out;
}

// Only judges and removes the local file; nothing is downloaded here. The result is 1 whatever the
// request gave.
int MasterData::DB_Init() {
    g_saveTime = AppDatabase::DB_GetData("master_db", "time");
    int status = -1;
    long modified = 0;
    std::string url = Get_MasterDBUrl();
    // Only the status and the modification time matter here, so copy is false and the body is not
    // read.
    _Get_HttpDBData(WebRequest::kGET, url.c_str(), nullptr, nullptr, &status, &modified, false);
    Freshness decision = Decide_Freshness(g_saveTime, status, modified);
    // Held in memory only at this point. The stored time changes when Set_MasterTable saves it, so
    // if the program ends in between, the next DB_Init compares against the old time again.
    g_saveTime = decision.saveTime;
    if (decision.deleteFile) {
        std::string path = AppDatabase::Get_MasterDBPath();
        if (!path.empty() && zephraBase::IO::Directory::exists(path.c_str()))
            zephraBase::IO::Directory::remove(path.c_str());
    }
    return 1;
}

// ---- master tables -------------------------------------------------------------

int MasterData::Set_MasterTable() {
    AppDatabase::DB_SaveData(g_saveTime, "master_db", "time");
    gameData* gd = gameData::getInstance();
    // Held for the whole method, so that all the queries below, and the nested Connection of
    // Get_SystemVoiceInfo, use one open handle instead of reopening the file each time.
    Connection c;
    ZPDatabase* db = c.db();
    bool all = true;
    // Each list is built aside and replaces the game state's list as a
    // whole: a query that fails leaves its list empty, never half filled.
    auto run = [&](auto& list, auto fresh, auto&& fill) {
        // fresh is kept unchanged beside the working copy so that it can be put back after a
        // failure. For the levels and room ranks it holds one placeholder entry, so those lists
        // never drop below size 1.
        auto built = fresh;
        // The test of db comes first, so the fill functions can use the pointer without checking
        // it. They run even when an earlier table failed: one bad table does not keep the others
        // from loading.
        bool ok = db && fill(built);
        if (!ok) built = fresh;
        list.swap(built);
        all = all && ok;
    };

    {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        // The reader is handed to eachRow, which deletes it, only when the query succeeded. The
        // other queries follow the same pattern.
        bool ok = db && db->executeFormattedQueryForRead(error, rows, "SELECT value FROM data_version") &&
                  eachRow(rows, [](ZPRecordReader& r) { UtilFunc::Set_DBVersion(textOr(r, "value")); });
        all = all && ok;
    }

    run(gd->masterCards, std::vector<FairyCardInfo>(), [&](std::vector<FairyCardInfo>& cards) {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        return db->executeFormattedQueryForRead(error, rows, "SELECT * FROM fairies") &&
               eachRow(rows, [&](ZPRecordReader& r) {
                   FairyCardInfo card;
                   FixedText::copy(card.name, r.textValue("name"));
                   // A null column leaves the member as FairyCardInfo initialises it.
                   if (!r.isNull("sub_name")) FixedText::copy(card.subName, r.textValue("sub_name"));
                   FixedText::copy(card.description, r.textValue("description"));
                   if (!r.isNull("lb_description")) FixedText::copy(card.lbDescription, r.textValue("lb_description"));
                   card.fairyId = r.intValue("id");
                   // A master card has no owner, so its own id stands in both places;
                   // applyOwnedCards overwrites userFairyId with the id of the player's copy.
                   card.userFairyId = card.fairyId;
                   // The column counts from 1 and element from 0: trademark_id 1 becomes element
                   // 0, and 3 becomes 2.
                   card.element = r.intValue("trademark_id") - 1;
                   card.salePrice = r.intValue("sale_price");
                   card.hp = r.intValue("hp");
                   card.attack = r.intValue("attack");
                   card.cost = r.intValue("cost");
                   card.rarity = r.intValue("rarity");
                   card.uniqueSkillId = r.intValue("unique_skill_id");
                   card.leaderSkillId = r.intValue("leader_skill_id");
                   // The table has no flag of its own here: a leader_skill_id of 0 means the card
                   // has none.
                   card.hasLeaderSkill = card.leaderSkillId != 0;
                   card.freeSkillId = r.intValue("free_skill_id");
                   card.slot = r.intValue("slot");
                   card.mivetId = r.intValue("mivet_id");
                   card.voiceable = FairyCardInfo::flagText(r.textValue("voiceable"));
                   card.sozaiCard = FairyCardInfo::flagText(r.textValue("enhancement"));
                   cards.push_back(card);
               });
    });

    run(gd->mivets, std::vector<MivetInfo>(), [&](std::vector<MivetInfo>& mivets) {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        return db->executeFormattedQueryForRead(error, rows, "SELECT * FROM mivets") &&
               eachRow(rows, [&](ZPRecordReader& r) {
                   MivetInfo m;
                   // Goes through a double and toInt32, the same narrowing that numbers in the
                   // replies get.
                   m.id = toInt32(r.doubleValue("id"));
                   m.name = textOr(r, "name");
                   m.description = textOr(r, "description");
                   mivets.push_back(std::move(m));
               });
    });

    run(gd->evolutions, std::vector<EvolveInfo>(), [&](std::vector<EvolveInfo>& evolutions) {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        return db->executeFormattedQueryForRead(error, rows, "SELECT * FROM evolution_maps") &&
               eachRow(rows, [&](ZPRecordReader& r) {
                   EvolveInfo e;
                   e.fairyId = r.intValue("fairy_id");
                   e.afterFairyId = r.intValue("after_fairy_id");
                   evolutions.push_back(e);
               });
    });

    run(gd->skills, std::vector<SkillInfo>(), [&](std::vector<SkillInfo>& skills) {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        return db->executeFormattedQueryForRead(error, rows, "SELECT * FROM skills") &&
               eachRow(rows, [&](ZPRecordReader& r) {
                   SkillInfo s;
                   s.id = r.intValue("id");
                   s.rank = r.intValue("rank");
                   s.name = textOr(r, "name");
                   s.description = textOr(r, "description");
                   skills.push_back(std::move(s));
               });
    });

    run(gd->items, std::vector<ItemInfo>(), [&](std::vector<ItemInfo>& items) {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        return db->executeFormattedQueryForRead(error, rows, "SELECT * FROM items") &&
               eachRow(rows, [&](ZPRecordReader& r) {
                   items.push_back(ItemInfo::make(r.intValue("id"), textOr(r, "name"), textOr(r, "description")));
               });
    });

    // Rows in id order, so that with ids numbered by level the row of level
    // n sits at index n behind the placeholder.
    run(gd->levels, std::vector<UserLevelInfo>(1), [&](std::vector<UserLevelInfo>& levels) {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        return db->executeFormattedQueryForRead(error, rows, "SELECT * FROM levels ORDER BY id") &&
               eachRow(rows, [&](ZPRecordReader& r) {
                   levels.push_back(UserLevelInfo::fromRow(r.intValue("id"), r.intValue("level"),
                                                           r.intValue("min_exp"), r.intValue("max_exp"),
                                                           r.intValue("max_line_cost"), r.intValue("max_stamina"),
                                                           r.intValue("max_fellow")));
               });
    });

    // Starts with one placeholder like the levels, so the first row lands at index 1. The index
    // matches the id only while ids run from 1 without gaps.
    run(gd->roomRanks, std::vector<RoomRankInfo>(1), [&](std::vector<RoomRankInfo>& ranks) {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        return db->executeFormattedQueryForRead(error, rows, "SELECT * FROM room_ranks ORDER BY id") &&
               eachRow(rows, [&](ZPRecordReader& r) {
                   RoomRankInfo rank;
                   rank.id = r.intValue("id");
                   rank.rank = r.intValue("rank");
                   rank.minTotalSegment = r.intValue("min_total_segment");
                   rank.maxTotalSegment = r.intValue("max_total_segment");
                   rank.dataFieldGrid = r.intValue("data_field_grid");
                   ranks.push_back(rank);
               });
    });

    // The voices do not count towards the result: a failed voice query leaves them empty, yet the
    // method can still return 1. That value means that the version query and the seven lists all
    // succeeded.
    gd->systemVoices = Get_SystemVoiceInfo();
    return all ? 1 : 0;
}

// Returns an empty set when the database is closed, the query fails or reading breaks off. The
// limit on category_id keeps out, among others, the category 2400 that Get_GachaVoiceList reads.
SystemVoiceInfo MasterData::Get_SystemVoiceInfo() {
    SystemVoiceInfo voices;
    Connection c;
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    if (c.db() &&
        c.db()->executeFormattedQueryForRead(
            error, rows,
            "SELECT file_name , character_id , category_id , character_type FROM voices WHERE category_id < 2000")) {
        // Rows collect here and are copied to the result only after a complete read, so a caller
        // cannot get half a list.
        SystemVoiceInfo built;
        if (eachRow(rows, [&](ZPRecordReader& r) {
                if (r.isNull("file_name")) return;
                built.addMasterRow(r.textValue("file_name"), r.intValue("character_id"), r.intValue("category_id"));
            }))
            voices = built;
    }
    return voices;
}

// Collects the voices of a card together with those of its mivet. The result carries fairyId in
// every case; without a master card, or with one that is not voiceable, it returns before touching
// the database.
VoiceCardInfo MasterData::Get_VoiceCardInfo(int fairyId) {
    VoiceCardInfo voices;
    voices.fairyId = fairyId;
    const FairyCardInfo* master = nullptr;
    const std::vector<FairyCardInfo>& cards = gameData::getInstance()->masterCards;
    // Walks backwards so that the last row of a repeated id wins, the same choice applyOwnedCards
    // makes with its map.
    for (auto it = cards.rbegin(); it != cards.rend() && !master; ++it)
        if (it->fairyId == fairyId) master = &*it;
    if (!master || !master->voiceable) return voices;
    int mivetId = master->mivetId;

    Connection c;
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    // AND binds tighter than OR in SQL, so this reads as two pairs: a Fairy row with the card's
    // id, or a Mivet row with mivetId. The arguments must stay in that order.
    if (!c.db() || !c.db()->executeFormattedQueryForRead(
                       error, rows,
                       "SELECT file_name , character_id , category_id FROM voices  where character_type = 'Fairy' AND "
                       "character_id = %d or character_type = 'Mivet' AND character_id = %d",
                       fairyId, mivetId))
        return voices;
    VoiceCardInfo built = voices;
    if (eachRow(rows, [&](ZPRecordReader& r) {
            // Set for each matching row, also for one whose file_name is null, so hasVoice can be
            // 1 without any file having been added.
            built.hasVoice = 1;
            if (!r.isNull("file_name")) built.addMasterFile(r.intValue("category_id"), r.textValue("file_name"));
        }))
        voices = built;
    return voices;
}

// Takes only the Mivet rows of one id. On failure the result still carries mivetId, but no files.
VoiceMivetInfo MasterData::Get_VoiceMivetInfo(int mivetId) {
    VoiceMivetInfo voices;
    voices.mivetId = mivetId;
    Connection c;
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    if (!c.db() ||
        !c.db()->executeFormattedQueryForRead(
            error, rows, "SELECT file_name , character_id , category_id FROM voices WHERE character_type = 'Mivet' AND character_id = %d",
            mivetId))
        return voices;
    VoiceMivetInfo built = voices;
    if (eachRow(rows, [&](ZPRecordReader& r) {
            if (!r.isNull("file_name")) built.addMasterFile(r.intValue("category_id"), r.textValue("file_name"));
        }))
        voices = built;
    return voices;
}

// Gathers the messages by kind, with line breaks replaced as they are read. An id without rows
// gives a result in which only mivetId was set.
MivetMessage MasterData::Get_MivetMessage(int mivetId) {
    MivetMessage lines;
    lines.mivetId = mivetId;
    Connection c;
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    if (!c.db() || !c.db()->executeFormattedQueryForRead(
                       error, rows, "SELECT kind, message FROM mivet_messages WHERE mivet_id = %d", mivetId))
        return lines;
    MivetMessage built = lines;
    if (eachRow(rows, [&](ZPRecordReader& r) {
            built.add(r.intValue("kind"), UtilFunc::Replace_LineBreak(r.textValue("message")));
        }))
        lines = built;
    return lines;
}

// An unknown id and a failed read look the same to the caller: only id is set. If several rows
// matched, the last one would count.
MasterData::MiniMivetInfo MasterData::Get_MiniMivetInfo(int id) {
    MiniMivetInfo info;
    info.id = id;
    Connection c;
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    if (!c.db() ||
        !c.db()->executeFormattedQueryForRead(error, rows, "SELECT mivet_id ,name FROM mini_mivets WHERE id = %d", id))
        return info;
    MiniMivetInfo found = info;
    bool any = false;
    if (eachRow(rows, [&](ZPRecordReader& r) {
            any = true;
            found.mivetId = r.intValue("mivet_id");
            found.name = textOr(r, "name");
        }) &&
        any)
        info = found;
    return info;
}

// Returns file names with the .m4a extension already added, so callers must not append it again.
// The query names no order, so none should be relied on.
std::vector<std::string> MasterData::Get_GachaVoiceList() {
    std::vector<std::string> files;
    Connection c;
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    if (!c.db() ||
        !c.db()->executeFormattedQueryForRead(error, rows, "SELECT file_name FROM voices where category_id = 2400"))
        return files;
    std::vector<std::string> built;
    if (eachRow(rows, [&](ZPRecordReader& r) {
            if (!r.isNull("file_name")) built.push_back(m4a(r.textValue("file_name")));
        }))
        files.swap(built);
    return files;
}

std::vector<std::string> MasterData::Get_HintMessage(int category) {
    std::vector<std::string> texts;
    Connection c;
    ZPDatabaseError* error = nullptr;
    ZPRecordReader* rows = nullptr;
    if (!c.db() || !c.db()->executeFormattedQueryForRead(
                       error, rows, "SELECT message, display FROM one_point_messages where category=%d", category))
        return texts;
    std::vector<std::string> built;
    if (eachRow(rows, [&](ZPRecordReader& r) {
            // Hidden messages are dropped here rather than in the SQL, because display is a text
            // that flagText has to interpret.
            if (FairyCardInfo::flagText(r.textValue("display"))) built.push_back(textOr(r, "message"));
        }))
        texts.swap(built);
    return texts;
}

// ---- owned cards and decks ---------------------------------------------------------

namespace {

// One parser for all replies, so its buffers are reused. Each parse overwrites the document before
// it: elements from an earlier reply must no longer be in use, and calls must not overlap.
simdjson::dom::parser& replyParser() {
    static simdjson::dom::parser parser;
    return parser;
}

// get_double also accepts whole numbers, and a double holds each int32 value exactly, so one path
// serves both kinds. Strings, booleans and null read 0.
int32_t intOfElement(const simdjson::dom::element& value) {
    double number = 0;
    if (!value.is_number() || value.get_double().get(number) != simdjson::SUCCESS) return 0;
    return toInt32(number);
}

// False needs both a successful read and the value false. Thus false gives false, while 0, null
// and "false" in quotes all give true.
bool flagOfElement(const simdjson::dom::element& value) {
    bool flag = true;
    return value.get_bool().get(flag) != simdjson::SUCCESS || flag;
}

// The members of one "user_fairies" entry, gathered in one walk over its
// fields (as a look-up would, the first of a repeated key counts).
enum CardField {
    // The order must match kCardKeys below, since the position links the two. A new field goes
    // before kCardFieldCount, which sizes the arrays, and its key goes to the same place in the
    // table.
    kId, kFairyId, kMivetId, kLevel, kMaxLevel, kTrademark, kRarity, kExp, kPercentExp, kLevelupExp, kHp,
    kAttack, kLimitBreak, kMaxLimitBreak, kFriendship, kBathedAt, kHasFree, kHasLeader, kHasUnique, kFreeSkill,
    kCardFieldCount
};

// Indexed by CardField: a key out of place would fill another member without a compile error.
const std::string_view kCardKeys[kCardFieldCount] = {
    "id", "fairy_id", "mivet_id", "level", "max_level", "trademark_id", "rarity", "exp", "percent_exp",
    "levelup_exp", "hp", "attack", "limit_break_count", "max_limit_break_count", "friendship_point", "bathed_at",
    "has_free_skill?", "has_leader_skill?", "has_unique_skill?", "free_skill",
};

struct CardFields {
    // An element that was never assigned belongs to no document and must not be read, so check
    // present first, as number and flag do.
    simdjson::dom::element value[kCardFieldCount];
    bool present[kCardFieldCount] = {};

    explicit CardFields(const simdjson::dom::object& o) {
        for (simdjson::dom::key_value_pair field : o) {
            for (int i = 0; i < kCardFieldCount; ++i) {
                // Comparing lengths first rejects most keys without looking at their characters.
                if (field.key.size() != kCardKeys[i].size() || field.key != kCardKeys[i]) continue;
                if (!present[i]) {
                    present[i] = true;
                    value[i] = field.value;
                }
                // The key has been matched, also when it was a repeat that is ignored, so the
                // remaining names need no check.
                break;
            }
        }
    }
    // The two readers treat absence differently: a missing number is 0, a missing flag is true.
    int32_t number(CardField f) const { return present[f] ? intOfElement(value[f]) : 0; }
    bool flag(CardField f) const { return !present[f] || flagOfElement(value[f]); }
};

// "user_fairies" of a parsed reply into the owned cards.
void applyOwnedCards(const simdjson::dom::object& top) {
    // Builds the new list aside and swaps it in at the end. If "user_fairies" is missing or not a
    // list, the new list is empty and so the owned cards are emptied; callers that want to prevent
    // this must check beforehand.
    gameData* gd = gameData::getInstance();
    std::vector<FairyCardInfo> cards;
    simdjson::dom::array entries;
    if (top.at_key("user_fairies").get_array().get(entries) == simdjson::SUCCESS) {
        cards.reserve(entries.size());
        // The last master row of each id, found once per card rather than by
        // a walk over the master list per card.
        std::unordered_map<int32_t, const FairyCardInfo*> masters;
        masters.reserve(gd->masterCards.size());
        // Assignment through the index lets a later row replace an earlier one with the same id.
        // The pointers lead into masterCards, which must not change while this map is in use.
        for (const FairyCardInfo& m : gd->masterCards) masters[m.fairyId] = &m;
        for (simdjson::dom::element entry : entries) {
            simdjson::dom::object o;
            if (entry.get_object().get(o) != simdjson::SUCCESS) continue;
            CardFields f(o);
            int32_t fairyId = f.number(kFairyId);
            auto master = masters.find(fairyId);
            // Copies the master card, so that what the reply does not carry, such as name,
            // description and cost, comes from it and the master list itself stays untouched. An
            // id missing from the list goes to Get_MasterFairy, whose result is dereferenced and
            // so must not be null.
            cards.push_back(master != masters.end() ? *master->second : *UtilFunc::Get_MasterFairy(fairyId));
            FairyCardInfo& card = cards.back();
            // Set again because the fallback card may carry a different id from the one in the
            // reply.
            card.fairyId = fairyId;
            card.userFairyId = f.number(kId);
            card.mivetId = f.number(kMivetId);
            card.level = f.number(kLevel);
            card.maxLevel = f.number(kMaxLevel);
            // An element outside the three keeps the master's: the battle
            // and the deck views index by it.
            int32_t trademark = f.number(kTrademark);
            // With 3 in the reply the element becomes 2; with 0, which is also what a missing key
            // reads, the master's element stays.
            if (trademark >= 1 && trademark <= 3) card.element = trademark - 1;
            card.rarity = f.number(kRarity);
            card.exp = f.number(kExp);
            card.percentExp = f.number(kPercentExp);
            card.levelupExp = f.number(kLevelupExp);
            card.hp = f.number(kHp);
            card.attack = f.number(kAttack);
            card.limitBreakCount = f.number(kLimitBreak);
            card.maxLimitBreakCount = f.number(kMaxLimitBreak);
            card.friendshipPoint = f.number(kFriendship);
            card.bathedAt = f.number(kBathedAt);
            card.hasFreeSkill = f.flag(kHasFree);
            card.hasLeaderSkill = f.flag(kHasLeader);
            card.hasUniqueSkill = f.flag(kHasUnique);
            if (card.hasFreeSkill) {
                simdjson::dom::object skill;
                // A missing "has_free_skill?" reads true, so the skill object itself may be
                // absent. In that case the members below are reset instead of keeping the master's
                // skill id.
                bool present = f.present[kFreeSkill] && f.value[kFreeSkill].get_object().get(skill) == simdjson::SUCCESS;
                card.freeSkillId = present ? intOf(skill, "id") : 0;
                card.freeSkillName = present ? std::string(textOf(skill, "name")) : std::string();
                card.freeSkillDescription = present ? std::string(textOf(skill, "description")) : std::string();
                card.freeSkillLevel = present ? intOf(skill, "level") : 0;
            }
            // The reply's entry is not read for leader or unique skill texts, so the copied ones
            // are cleared; the skill ids taken from the master card remain.
            if (card.hasLeaderSkill) {
                card.leaderSkillName.clear();
                card.leaderSkillDescription.clear();
            }
            if (card.hasUniqueSkill) {
                card.uniqueSkillName.clear();
                card.uniqueSkillDescription.clear();
            }
        }
    }
    gd->ownedCards.swap(cards);
}

// "decks" of a parsed reply into the stored deck set: the stored set with
// every slot's fairyId, element and userFairyId and the three indexes at 0
// (level and ovals of an empty slot stay), then per entry its "sort_order"
// as the deck (0 to 4), "main", "offensive" and "defensive" marking it
// unless the boolean false (the last such deck wins), and each
// "deck_user_fairies" entry putting "user_fairy_id" in slot "position" (0 to
// 8) with that owned card's fairyId, element and level. Entries outside
// those ranges are skipped.
void applyDecks(const simdjson::dom::object& top) {
    gameData* gd = gameData::getInstance();
    // Works on a copy and stores it once at the end, so the game state does not hold a half-filled
    // deck set in between.
    UserDeck decks = *gd->getUserDeck();
    for (int d = 0; d < UserDeck::kDecks; ++d)
        for (int s = 0; s < UserDeck::kSlots; ++s) {
            UserDeckSub& slot = decks.slot(d, s);
            slot.fairyId = 0;
            slot.element = 0;
            slot.userFairyId = 0;
        }
    decks.mainDeckIndex = decks.offensiveDeckIndex = decks.defensiveDeckIndex = 0;

    // The first owned card of each id, as getFairyParam finds it.
    std::unordered_map<int32_t, const FairyCardInfo*> owned;
    owned.reserve(gd->ownedCards.size());
    // emplace leaves an existing entry alone, so the first card of an id wins, unlike the master
    // map above, where the last one does.
    for (const FairyCardInfo& c : gd->ownedCards) owned.emplace(c.userFairyId, &c);
    simdjson::dom::array entries;
    if (top.at_key("decks").get_array().get(entries) == simdjson::SUCCESS) {
        for (simdjson::dom::element entry : entries) {
            simdjson::dom::object o;
            if (entry.get_object().get(o) != simdjson::SUCCESS) continue;
            // A missing "sort_order" reads 0, which is a valid deck, so such an entry goes to deck
            // 0 instead of being skipped.
            int32_t deck = intOf(o, "sort_order");
            if (!UserDeck::validDeck(deck)) continue;
            // An absent flag counts as true. With decks 0 and 2 both marked, in that order, the
            // index ends at 2; with none marked it stays at the 0 set above.
            if (flagOf(o, "main")) decks.mainDeckIndex = deck;
            if (flagOf(o, "offensive")) decks.offensiveDeckIndex = deck;
            if (flagOf(o, "defensive")) decks.defensiveDeckIndex = deck;
            simdjson::dom::array cards;
            // The three marks are already set at this point, so a deck without a card list still
            // counts as main, offensive or defensive.
            if (o.at_key("deck_user_fairies").get_array().get(cards) != simdjson::SUCCESS) continue;
            for (simdjson::dom::element c : cards) {
                simdjson::dom::object card;
                if (c.get_object().get(card) != simdjson::SUCCESS) continue;
                int32_t position = intOf(card, "position");
                if (!UserDeck::validSlot(position)) continue;
                UserDeckSub& slot = decks.slot(deck, position);
                slot.userFairyId = intOf(card, "user_fairy_id");
                auto found = owned.find(slot.userFairyId);
                // An id that is not among the owned cards goes to getFairyParam, whose result is
                // read without a null check.
                const FairyCardInfo* from =
                    found != owned.end() ? found->second : UtilFunc::getFairyParam(slot.userFairyId);
                // These are copies: a later change to the owned card does not reach the slot until
                // the decks are applied again.
                slot.fairyId = from->fairyId;
                slot.element = from->element;
                slot.level = from->level;
            }
        }
    }
    gd->updateUserDeck(decks);
}

}  // namespace

// Replaces only the owned cards. Deck slots keep the fairyId, element and level they copied
// earlier, until a deck reply is applied.
bool MasterData::Set_UserFairyData(const std::string& reply) {
    simdjson::dom::object top;
    if (!parseReply(replyParser(), reply, top)) {
        Print_Msg(3, kSource, __LINE__, "Set_UserFairyData: the reply is not a JSON object; owned cards kept");
        return false;
    }
    applyOwnedCards(top);
    return true;
}

// Looks the cards up in the owned list as it stands, so the matching card reply has to be applied
// first.
bool MasterData::Set_UserDeckData(const std::string& reply) {
    simdjson::dom::object top;
    if (!parseReply(replyParser(), reply, top)) {
        Print_Msg(3, kSource, __LINE__, "Set_UserDeckData: the reply is not a JSON object; decks kept");
        return false;
    }
    applyDecks(top);
    return true;
}

// Makes all its checks before the first change, so a rejected reply leaves both cards and decks as
// they were.
bool MasterData::Set_UserCardsData(const std::string& reply) {
    simdjson::dom::object top;
    if (!parseReply(replyParser(), reply, top)) {
        Print_Msg(3, kSource, __LINE__, "user_cards: the reply is not a JSON object; owned cards and decks kept");
        return false;
    }
    // Lists of another kind are no reply either: they must not empty the
    // player's cards or decks.
    for (const char* key : {"user_fairies", "decks"}) {
        simdjson::dom::element v;
        // Only a key that is present with another kind is refused. A missing key passes: without
        // "user_fairies" the owned cards become empty, and without "decks" the slots and the three
        // indexes are reset.
        if (top.at_key(key).get(v) == simdjson::SUCCESS && !v.is_array()) {
            Print_Msg(3, kSource, __LINE__, "user_cards: \"%s\" is not a list; owned cards and decks kept", key);
            return false;
        }
    }
    // Cards go first, because applyDecks takes fairyId, element and level from the list this call
    // has just replaced.
    applyOwnedCards(top);
    applyDecks(top);
    return true;
}

// Builds one card from a single JSON object without changing the game state. Here the owned id
// comes from "user_fairy_id", not from "id" as in the "user_fairies" entries, and element, rarity
// and mivetId stay those of the master card.
FairyCardInfo MasterData::Get_FairyInfoFromJson(const picojson::object& json, int& kind) {
    FairyCardInfo card = *UtilFunc::Get_MasterFairy(JSON::getInteger(json, "fairy_id"));
    card.userFairyId = JSON::getInteger(json, "user_fairy_id");
    card.level = JSON::getInteger(json, "level");
    card.maxLevel = JSON::getInteger(json, "max_level");
    card.exp = JSON::getInteger(json, "exp");
    card.percentExp = JSON::getInteger(json, "percent_exp");
    card.levelupExp = JSON::getInteger(json, "levelup_exp");
    card.hp = JSON::getInteger(json, "hp");
    card.attack = JSON::getInteger(json, "attack");
    card.limitBreakCount = JSON::getInteger(json, "limit_break_count");
    card.maxLimitBreakCount = JSON::getInteger(json, "max_limit_break_count");
    card.friendshipPoint = JSON::getInteger(json, "friendship_point");
    card.bathedAt = JSON::getInteger(json, "bathed_at");
    card.hasFreeSkill = JSON::getBool(json, "has_free_skill?");
    // Without a free skill the id copied from the master card stays, so hasFreeSkill has to be
    // checked before freeSkillId is used.
    if (card.hasFreeSkill) {
        picojson::object skill = JSON::getObject(json, "free_skill");
        card.freeSkillId = JSON::getInteger(skill, "id");
        card.freeSkillLevel = JSON::getInteger(skill, "level");
    }
    card.hasLeaderSkill = JSON::getBool(json, "has_leader_skill?");
    card.hasUniqueSkill = JSON::getBool(json, "has_unique_skill?");
    // The conditional applies to the whole or-expression: kind is 2 for a "book_card" or for a
    // card whose master row marks it as sozaiCard, and 1 otherwise.
    kind = JSON::getString(json, "card_detail_type") == "book_card" || card.sozaiCard ? 2 : 1;
    return card;
}
