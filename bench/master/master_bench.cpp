// The owned cards and the master database into the game state:
// - a "user_cards" reply of 3,000 owned cards and 5 decks, from text to
//   filled records, read as the game reads it (simdjson) and, for
//   comparison, by the same rules over picojson; BM_UserCards_Ratio times
//   both on the same reply in one run and reports picojson / simdjson;
// - the load of a master database of 3,000 cards (Set_MasterTable).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <unordered_map>

#include "Common/AppDatabase.h"
#include "Common/FixedText.h"
#include "Common/JSON.h"
#include "Common/MasterData.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

// Master ids run from 1000 to 3999. An owned card takes its master as 1000 + (i * 7) %
// kMasterCards, and 7 shares no factor with 3000, so the 3,000 owned cards use each master once
// and the lookups are spread over the whole table.
constexpr int kMasterCards = 3000;
constexpr int kOwnedCards = 3000;

// ---- the world ---------------------------------------------------------------

// A fresh application directory, removed when the program ends.
struct AppDir {
    // Set once by the constructor. The destructor deletes this whole tree, so nothing that must
    // outlive the run belongs under it.
    std::string path;
    AppDir() {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the six X in
        // place and returns the same buffer. The path is copied out before the array goes away.
        char pattern[] = "/tmp/mivet-bench-master-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        path = made;
    }
    ~AppDir() {
        // The error_code overload keeps remove_all from throwing out of a destructor. A directory
        // that can't be fully removed is left behind silently.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The directory is made on the first call and removed during static destruction at exit, so
// callers may keep the returned reference for the whole run.
const std::string& appDir() {
    static AppDir dir;
    return dir.path;
}

// Runs one or more statements and ends the program on the first failure, so no benchmark can
// measure a half-filled database.
void exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", message ? message : "sqlite error");
        std::abort();
    }
}

// A master database of kMasterCards cards and the other tables at a size the
// game's data has, in the cache directory.
void makeMasterDatabase() {
    std::string path = AppDatabase::Get_MasterDBPath();
    // A file left at this path would make the CREATE TABLE statements fail on tables that exist
    // already. A missing file is fine, as the result is ignored.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    // One transaction around everything: without it each INSERT would commit on its own, and the
    // thousands of rows would take far longer to write.
    exec(db, "BEGIN");
    exec(db,
         "CREATE TABLE data_version (id integer primary key, value text);"
         "INSERT INTO data_version (value) VALUES ('20240301');"
         "CREATE TABLE fairies (id integer primary key, name text, sub_name text, description text,"
         " lb_description text, trademark_id integer, sale_price integer, hp integer, attack integer,"
         " cost integer, rarity integer, unique_skill_id integer, leader_skill_id integer,"
         " free_skill_id integer, slot integer, mivet_id integer, voiceable text, enhancement text);"
         "CREATE TABLE mivets (id real, name text, description text);"
         "CREATE TABLE evolution_maps (id integer primary key, fairy_id integer, after_fairy_id integer,"
         " evolution_element_id integer, evolution_text text);"
         "CREATE TABLE skills (id integer primary key, rank integer, name text, description text);"
         "CREATE TABLE items (id integer primary key, name text, description text);"
         "CREATE TABLE levels (id integer primary key, level integer, min_exp integer, max_exp integer,"
         " max_line_cost integer, max_stamina integer, max_fellow integer);"
         "CREATE TABLE room_ranks (id integer primary key, rank integer, min_total_segment integer,"
         " max_total_segment integer, data_field_grid integer);"
         "CREATE TABLE voices (id integer primary key, file_name text, character_id integer,"
         " category_id integer, character_type text);");
    // The remainders vary the rows without randomness, so each run loads the same data. For i = 5:
    // id 1005, sub_name NULL, trademark 3, hp 805, attack 505, cost 8, rarity 6, no leader skill,
    // mivet 6, voiceable 't', enhancement 'f'. Skill ids 301 and 101 lie within the 400 skills
    // written below, and mivet ids stay within 1 to 60.
    for (int i = 0; i < kMasterCards; ++i) {
        int id = 1000 + i;
        exec(db, "INSERT INTO fairies VALUES (" + std::to_string(id) + ", '精靈" + std::to_string(id) +
                     "號', " + (i % 3 ? "NULL" : "'副名'") +
                     ", '在森林裡守護泉水的精靈，喜歡甜點。', '突破極限後的精靈。', " + std::to_string(1 + i % 3) +
                     ", 300, " + std::to_string(800 + i % 900) + ", " + std::to_string(500 + i % 700) + ", " +
                     std::to_string(3 + i % 20) + ", " + std::to_string(1 + i % 10) + ", 301, " +
                     (i % 4 ? "0" : "101") + ", 0, 1, " + std::to_string(1 + i % 60) + ", '" + (i % 2 ? "t" : "f") +
                     "', '" + (i % 50 ? "f" : "t") + "')");
        // Each even card evolves into the odd one after it: 1000 into 1001, and at the end 3998
        // into 3999, so the target row exists for each of the 1,500 entries.
        if (i % 2 == 0)
            exec(db, "INSERT INTO evolution_maps VALUES (" + std::to_string(i + 1) + ", " + std::to_string(id) + ", " +
                         std::to_string(id + 1) + ", 1, '進化')");
    }
    // The ids are written as 1.0, 2.0 and so on to suit the column, which is declared real here
    // while fairies.mivet_id is an integer.
    for (int i = 1; i <= 60; ++i)
        exec(db, "INSERT INTO mivets VALUES (" + std::to_string(i) + ".0, '角色" + std::to_string(i) + "', '說明')");
    for (int i = 1; i <= 400; ++i)
        exec(db, "INSERT INTO skills VALUES (" + std::to_string(i) + ", 1, '技能" + std::to_string(i) + "', '技能說明')");
    for (int i = 1; i <= 100; ++i)
        exec(db, "INSERT INTO items VALUES (" + std::to_string(i) + ", '道具" + std::to_string(i) + "', '道具說明')");
    // The ranges join without gap or overlap: level 3 covers 300 to 399 and level 4 starts at 400.
    for (int i = 1; i <= 200; ++i)
        exec(db, "INSERT INTO levels VALUES (" + std::to_string(i) + ", " + std::to_string(i) + ", " +
                     std::to_string(i * 100) + ", " + std::to_string(i * 100 + 99) + ", 30, 20, 10)");
    for (int i = 1; i <= 30; ++i)
        exec(db, "INSERT INTO room_ranks VALUES (" + std::to_string(i) + ", " + std::to_string(i) + ", 0, 99, 8)");
    // Character ids cycle through 0 to 6 and categories through 100 to 1300 in hundreds. Row 1
    // gets character 1 and category 200, row 13 gets character 6 and category 100.
    for (int i = 1; i <= 500; ++i)
        exec(db, "INSERT INTO voices VALUES (" + std::to_string(i) + ", 'voice_sys_" + std::to_string(i) + "', " +
                     std::to_string(i % 7) + ", " + std::to_string((i % 13 + 1) * 100) + ", 'Mivet')");
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// Every benchmark calls this first, and the static initializer makes the work happen once per
// process. The order matters: the directory must be set before the database path is asked for, the
// file must exist before it is loaded, and the card readers need the loaded master cards.
void setUpWorld() {
    static bool done = [] {
        zephraBase::IO::Directory::IMP::initialize(appDir().c_str());
        makeMasterDatabase();
        if (!MasterData::Set_MasterTable()) std::abort();
        return true;
    }();
    (void)done;
}

// Built on the first call and then shared, so both readers parse the very same bytes and building
// the text costs no measured time.
const std::string& userCardsReply() {
    static const std::string text = [] {
        std::string s = "{\"user_fairies\":[";
        for (int i = 0; i < kOwnedCards; ++i) {
            if (i) s += ',';
            // For i = 500 this is 1000 + 3500 % 3000 = 1500, a master that exists, so the picojson
            // reader takes its map lookup and not the fallback.
            int master = 1000 + (i * 7) % kMasterCards;
            s += "{\"id\":" + std::to_string(500000 + i) + ",\"fairy_id\":" + std::to_string(master) +
                 ",\"mivet_id\":" + std::to_string(1 + i % 60) + ",\"level\":" + std::to_string(1 + i % 80) +
                 ",\"max_level\":80,\"trademark_id\":" + std::to_string(1 + i % 3) +
                 ",\"rarity\":" + std::to_string(1 + i % 10) + ",\"exp\":" + std::to_string(i * 37 % 99999) +
                 ",\"percent_exp\":" + std::to_string(i % 100) + ",\"levelup_exp\":" + std::to_string(i % 500) +
                 ",\"hp\":" + std::to_string(800 + i % 900) + ",\"attack\":" + std::to_string(500 + i % 700) +
                 ",\"limit_break_count\":" + std::to_string(i % 5) + ",\"max_limit_break_count\":4" +
                 ",\"friendship_point\":" + std::to_string(i % 101) + ",\"bathed_at\":1700000000" +
                 ",\"has_free_skill?\":" + (i % 3 ? "false" : "true") + ",\"has_leader_skill?\":" +
                 (i % 4 ? "false" : "true") + ",\"has_unique_skill?\":true";
            // The object is written for the same entries whose "has_free_skill?" is true, every
            // third one, so both the path with a skill and the path without are read.
            if (i % 3 == 0)
                s += ",\"free_skill\":{\"id\":" + std::to_string(1 + i % 400) +
                     ",\"name\":\"治癒之光\",\"description\":\"回復同一列的體力。\",\"level\":" + std::to_string(1 + i % 10) +
                     "}";
            s += "}";
        }
        s += "],\"decks\":[";
        // Deck 0 is the main one, deck 1 the offensive and deck 2 the defensive. The false flags
        // are written out because pFlag takes a missing flag as true, which would let a later deck
        // take over the role.
        for (int d = 0; d < 5; ++d) {
            if (d) s += ',';
            s += "{\"sort_order\":" + std::to_string(d) + ",\"main\":" + (d == 0 ? "true" : "false") +
                 ",\"offensive\":" + (d == 1 ? "true" : "false") + ",\"defensive\":" + (d == 2 ? "true" : "false") +
                 ",\"deck_user_fairies\":[";
            // The largest index is 44 * 61 = 2684, below 3000, so the 45 slots name 45 different
            // owned cards. Deck 4, position 8 holds 502684, the slot that checkFilled looks at.
            for (int p = 0; p < 9; ++p)
                s += std::string(p ? "," : "") + "{\"position\":" + std::to_string(p) +
                     ",\"user_fairy_id\":" + std::to_string(500000 + (d * 9 + p) * 61 % kOwnedCards) + "}";
            s += "]}";
        }
        s += "]}";
        return s;
    }();
    return text;
}

// ---- the same reading rules over picojson ----------------------------------------

int32_t pInt(const picojson::object& o, const char* key) {
    // A missing key or a value that is not a number reads as 0. Others are cut toward zero and
    // held to the int32 range: -2.9 gives -2 and 3000000000 gives 2147483647.
    auto it = o.find(key);
    if (it == o.end()) return 0;
    double v;
    if (it->second.is<double>()) v = it->second.get<double>();
    else if (it->second.is<int64_t>()) v = static_cast<double>(it->second.get<int64_t>());
    else return 0;
    // NaN has to be caught here: both range comparisons below are false for it, and it would reach
    // the cast, which is undefined for a value int32_t can't hold.
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Only an explicit false gives false. A missing key and a value of another type both count as
// true.
bool pFlag(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() || !it->second.is<bool>() || it->second.get<bool>();
}

// A missing key or a value that is not a string reads as empty text, so callers can't tell it from
// an empty string in the reply.
std::string pText(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : std::string();
}

// Parses the reply, rebuilds the owned cards, then rebuilds the decks from them. The cards come
// first because a deck slot copies its master id, element and level from the owned card it names.
// Setting whole lists instead of adding to them lets the benchmark repeat it on the same state.
bool readWithPicojson(const std::string& reply) {
    picojson::value top;
    std::string error;
    picojson::parse(top, reply.begin(), reply.end(), &error);
    // Leaves before the game state is touched, so a reply that doesn't parse, or whose top is not
    // an object, changes nothing.
    if (!error.empty() || !top.is<picojson::object>()) return false;
    const picojson::object& o = top.get<picojson::object>();
    gameData* gd = gameData::getInstance();

    // An index by master id, so that 3,000 cards don't each search the list. It holds pointers
    // into masterCards, which must not grow or be replaced while this map is in use. For a
    // repeated id the last entry wins.
    std::unordered_map<int32_t, const FairyCardInfo*> masters;
    for (const FairyCardInfo& m : gd->masterCards) masters[m.fairyId] = &m;
    std::vector<FairyCardInfo> cards;
    auto fairies = o.find("user_fairies");
    // Without a "user_fairies" array, cards stays empty and the swap below empties the owned list.
    if (fairies != o.end() && fairies->second.is<picojson::array>()) {
        const picojson::array& entries = fairies->second.get<picojson::array>();
        cards.reserve(entries.size());
        for (const picojson::value& e : entries) {
            if (!e.is<picojson::object>()) continue;
            const picojson::object& c = e.get<picojson::object>();
            int32_t fairyId = pInt(c, "fairy_id");
            auto m = masters.find(fairyId);
            // The card starts as a copy of its master, so fields the reply doesn't carry keep the
            // master's values. The fallback's result is dereferenced at once and therefore must
            // not be null.
            FairyCardInfo card = m != masters.end() ? *m->second : *UtilFunc::Get_MasterFairy(fairyId);
            card.fairyId = fairyId;
            card.userFairyId = pInt(c, "id");
            card.mivetId = pInt(c, "mivet_id");
            card.level = pInt(c, "level");
            card.maxLevel = pInt(c, "max_level");
            int32_t trademark = pInt(c, "trademark_id");
            // The reply counts trademarks from 1 and the record counts elements from 0, so 3
            // becomes 2. Outside 1 to 3 the master's element stays.
            if (trademark >= 1 && trademark <= 3) card.element = trademark - 1;
            card.rarity = pInt(c, "rarity");
            card.exp = pInt(c, "exp");
            card.percentExp = pInt(c, "percent_exp");
            card.levelupExp = pInt(c, "levelup_exp");
            card.hp = pInt(c, "hp");
            card.attack = pInt(c, "attack");
            card.limitBreakCount = pInt(c, "limit_break_count");
            card.maxLimitBreakCount = pInt(c, "max_limit_break_count");
            card.friendshipPoint = pInt(c, "friendship_point");
            card.bathedAt = pInt(c, "bathed_at");
            card.hasFreeSkill = pFlag(c, "has_free_skill?");
            card.hasLeaderSkill = pFlag(c, "has_leader_skill?");
            card.hasUniqueSkill = pFlag(c, "has_unique_skill?");
            if (card.hasFreeSkill) {
                auto s = c.find("free_skill");
                bool present = s != c.end() && s->second.is<picojson::object>();
                picojson::object none;
                const picojson::object& skill = present ? s->second.get<picojson::object>() : none;
                card.freeSkillId = pInt(skill, "id");
                card.freeSkillName = pText(skill, "name");
                card.freeSkillDescription = pText(skill, "description");
                card.freeSkillLevel = pInt(skill, "level");
            }
            // Only the texts are emptied, and only when the flag is set; a card whose flag is
            // false keeps those copied from its master.
            if (card.hasLeaderSkill) card.leaderSkillName.clear(), card.leaderSkillDescription.clear();
            if (card.hasUniqueSkill) card.uniqueSkillName.clear(), card.uniqueSkillDescription.clear();
            cards.push_back(std::move(card));
        }
    }
    // The new list goes in whole and the old one is freed when cards leaves scope. The owned index
    // further down is built after this, as it points into gd->ownedCards.
    gd->ownedCards.swap(cards);

    // The decks are edited in a copy and handed over at the end by updateUserDeck. Clearing the
    // slots first keeps a card from the previous decks from surviving in a slot the reply doesn't
    // name.
    UserDeck decks = *gd->getUserDeck();
    for (int d = 0; d < UserDeck::kDecks; ++d)
        for (int s = 0; s < UserDeck::kSlots; ++s) {
            UserDeckSub& slot = decks.slot(d, s);
            slot.fairyId = slot.element = slot.userFairyId = 0;
        }
    // If no deck claims a role, that role falls to deck 0.
    decks.mainDeckIndex = decks.offensiveDeckIndex = decks.defensiveDeckIndex = 0;
    std::unordered_map<int32_t, const FairyCardInfo*> owned;
    // emplace keeps the first card for a repeated id, unlike the master index above, where the
    // last one wins.
    for (const FairyCardInfo& c : gd->ownedCards) owned.emplace(c.userFairyId, &c);
    auto list = o.find("decks");
    if (list != o.end() && list->second.is<picojson::array>()) {
        for (const picojson::value& e : list->second.get<picojson::array>()) {
            if (!e.is<picojson::object>()) continue;
            const picojson::object& d = e.get<picojson::object>();
            int32_t deck = pInt(d, "sort_order");
            // The number is used as an index into the decks, so a refused one skips the whole
            // entry, its role flags included.
            if (!UserDeck::validDeck(deck)) continue;
            // When several decks claim the same role, the last one in the reply takes it.
            if (pFlag(d, "main")) decks.mainDeckIndex = deck;
            if (pFlag(d, "offensive")) decks.offensiveDeckIndex = deck;
            if (pFlag(d, "defensive")) decks.defensiveDeckIndex = deck;
            auto members = d.find("deck_user_fairies");
            if (members == d.end() || !members->second.is<picojson::array>()) continue;
            for (const picojson::value& m : members->second.get<picojson::array>()) {
                if (!m.is<picojson::object>()) continue;
                const picojson::object& c = m.get<picojson::object>();
                int32_t position = pInt(c, "position");
                // Checked before slot() is called with it. Only this member is dropped; the rest
                // of the deck is still read.
                if (!UserDeck::validSlot(position)) continue;
                UserDeckSub& slot = decks.slot(deck, position);
                slot.userFairyId = pInt(c, "user_fairy_id");
                auto f = owned.find(slot.userFairyId);
                // A slot may name a card that is not in the owned list. It then takes its values
                // from getFairyParam, whose result is read without a null check.
                const FairyCardInfo* card = f != owned.end() ? f->second : UtilFunc::getFairyParam(slot.userFairyId);
                slot.fairyId = card->fairyId;
                slot.element = card->element;
                slot.level = card->level;
            }
        }
    }
    gd->updateUserDeck(decks);
    return true;
}

// Gives the game's own reader the same shape as readWithPicojson, so the benchmarks call both
// alike.
bool readWithSimdjson(const std::string& reply) {
    return MasterData::Set_UserCardsData(reply);
}

// Runs after the timed loop and turns a reader that silently filled nothing into an error. Slot
// (4, 8) is the last one in the reply, so a positive id there means the decks were read to their
// end. The values of the fields are not compared.
void checkFilled(benchmark::State& state) {
    gameData* gd = gameData::getInstance();
    if (gd->ownedCards.size() != static_cast<size_t>(kOwnedCards) || gd->userDeck.slot(4, 8).userFairyId <= 0)
        state.SkipWithError("records not filled");
}

// ---- benchmarks ----------------------------------------------------------------------

void BM_UserCards_Simdjson(benchmark::State& state) {
    // The set-up and the reply are made before the loop, so their cost stays out of the time.
    setUpWorld();
    const std::string& reply = userCardsReply();
    for (auto _ : state) benchmark::DoNotOptimize(readWithSimdjson(reply));
    checkFilled(state);
    // The reply's size times the passes lets the report show bytes per second, which stays
    // comparable if the number of cards changes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_UserCards_Simdjson)->Unit(benchmark::kMillisecond);

// The same frame as the simdjson benchmark, with only the reader changed, so the difference
// between the two comes from the reading.
void BM_UserCards_Picojson(benchmark::State& state) {
    setUpWorld();
    const std::string& reply = userCardsReply();
    for (auto _ : state) benchmark::DoNotOptimize(readWithPicojson(reply));
    checkFilled(state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_UserCards_Picojson)->Unit(benchmark::kMillisecond);

// Both readers on the same reply, alternating, in one run.
void BM_UserCards_Ratio(benchmark::State& state) {
    setUpWorld();
    const std::string& reply = userCardsReply();
    double simd = 0, pico = 0;
    for (auto _ : state) {
        // Three clock readings bound two spans, t1 ending the first and starting the second.
        // Taking turns within each pass spreads a slow spell of the machine over both sums, which
        // two separate benchmarks can't do.
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readWithSimdjson(reply));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readWithPicojson(reply));
        auto t2 = std::chrono::steady_clock::now();
        simd += std::chrono::duration<double, std::milli>(t1 - t0).count();
        pico += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    checkFilled(state);
    double n = static_cast<double>(state.iterations());
    state.counters["simdjson_ms"] = simd / n;
    state.counters["picojson_ms"] = pico / n;
    // Above 1 means simdjson was faster: 30 ms against 6 ms reports 5. The test avoids a division
    // by zero. The benchmark's own time covers both readers together.
    state.counters["picojson/simdjson"] = simd > 0 ? pico / simd : 0;
    state.counters["reply_kB"] = static_cast<double>(reply.size()) / 1024.0;
}
BENCHMARK(BM_UserCards_Ratio)->Unit(benchmark::kMillisecond);

// setUpWorld has loaded the table once already, so each timed pass is a reload over filled
// records.
void BM_MasterTableLoad(benchmark::State& state) {
    setUpWorld();
    for (auto _ : state) benchmark::DoNotOptimize(MasterData::Set_MasterTable());
    // An exact count also shows that repeated loads replace the cards and don't append them.
    if (gameData::getInstance()->masterCards.size() != static_cast<size_t>(kMasterCards))
        state.SkipWithError("master cards not loaded");
}
BENCHMARK(BM_MasterTableLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
