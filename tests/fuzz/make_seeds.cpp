// Writes the seeds that no fixture generator makes, each with the game's own
// writer: the resume files, a battle snapshot's log, a reply envelope, a
// packed layout table and a master database with small pages.
//
//   mivet_fuzz_seeds OUT_DIR FIXTURES_DIR     // OUT_DIR/<target>/<name>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Battle/BattleSaveCodec.h"
#include "Battle/r4BattleLog.h"
#include "Common/JSON.h"
#include "Common/gameData.h"
#include "FuzzTarget.h"
#include "Http/HttpConnection.h"
#include "zephra/base/io/ZPDirectory.h"

namespace fs = std::filesystem;

namespace {

// Set by main before the first seed is written; seed() and masterSeed() build their paths from it.
std::string g_out;

// A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the target's folder when it is not there and replaces a seed of the same name, so the tool
// can run again into the same OUT_DIR. Binary mode keeps the bytes unchanged.
void seed(const char* target, const std::string& name, const std::string& bytes) {
    fs::create_directories(fs::path(g_out) / target);
    std::ofstream(fs::path(g_out) / target / name, std::ios::binary) << bytes;
}

void resumeSeeds() {
    gameData* gd = gameData::getInstance();
    const std::string docs = zephraBase::IO::Directory::getDocumentsDirectory();
    gd->tutorialInProgress = true;
    gd->Save_RestoreState(3);
    // The save above leaves its file in the documents folder, and it is read back from there. The
    // leading byte tells the two resume files apart: 0 here, 1 for the quest data. It is built
    // with a count because a plain "\0" literal would add nothing.
    seed("resume", "restore_state", std::string(1, '\0') + readAll(docs + "/" + gameData::kRestoreStateFile));
    gd->questResume.cardCount = 2;
    gd->questResume.routeCount = 3;
    gd->questResume.battleCount = 1;
    gd->Save_QuestData(2);
    seed("resume", "quest_data", std::string(1, '\1') + readAll(docs + "/" + gameData::kQuestDataFile));
}

void battleLogSeed() {
    PLAYER_INFO player, enemy;
    player.line = 1;
    enemy.line = 2;
    r4BattleLog log;
    log.Set_PlayerInfo(&player, &enemy);
    const float effects[9] = {0.3f, 0, 0, 0, 0.3f, 0, 0, 0, 0.25f};
    log.Log_Attack(&player, &enemy, 1234);
    log.Log_Heal(&enemy, &player, 50);
    log.Log_Damage(&player, &enemy, 900);
    log.Log_Stun(&player, &enemy, {0, 2, 4}, 2);
    log.Log_StatusChange(&enemy, &player, effects);
    log.Log_Support(77);
    picojson::object snapshot;
    // The log goes under the key "log", the same shape the battle_log target builds before it
    // restores a second time.
    JSON::setObject(snapshot, "log", log.Get_LogJson());
    seed("battle_log", "snapshot.json", JSON::serialize(snapshot));
}

void envelopeSeeds() {
    // One reply goes through the client's encoder with non-ASCII text inside; the other says it is
    // not encoded and carries its data as it stands.
    seed("envelope", "encoded.json", HttpConnection::jsonEncode("{\"user\":{\"level\":3,\"name\":\"月光\"}}"));
    seed("envelope", "plain.json", "{\"data\":\"abc\",\"encoded\":\"false\"}");
}

void layoutSeed() {
    std::string out;
    // Appends the low 16 bits, low byte first: 100 becomes the bytes 64 00 in hex.
    auto put = [&out](int v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    };
    put(1);
    for (int v : {7, 1, 5, 2}) put(v);
    const std::string name = "cmm_btn.png";
    // The length counts bytes, two for each character: the 11 characters of the name give 22.
    put(static_cast<int>(name.size() * 2));
    // Each character becomes one 16-bit value with 0x3000 set, so 'c' (0x63) is stored as 63 30.
    // The cast keeps a negative char from spreading its sign into the high byte.
    for (char c : name) put(static_cast<unsigned char>(c) | 0x3000);
    for (int v : {10, 20, 100, 40, 1}) put(v);
    seed("layout", "packed.bin", out);
}

// The fixture's master database again with 512-byte pages, so that the
// checked-in copy stays small.
void masterSeed(const std::string& fixtures) {
    const std::string from = fixtures + "/masterdb/chibichara_mot_smile_gf_anim.ssd";
    const fs::path to = fs::path(g_out) / "masterdb" / "master.sqlite";
    fs::create_directories(to.parent_path());
    std::error_code ignored;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ignored);
    sqlite3* db = nullptr;
    // The page size of an existing database changes only when VACUUM rebuilds it, and not while it
    // is in WAL mode, so the order of the three statements matters.
    if (sqlite3_open(to.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA page_size=512; VACUUM;", nullptr, nullptr, nullptr);
    // Runs after a failed open too: SQLite normally hands back a handle even then, and closing
    // null does nothing.
    sqlite3_close(db);
}

// A small saved battle (two cards a side) and the battle server's replies.
void battleSeeds() {
    PLAYER_INFO player, enemy;
    for (int place : {1, 4}) {
        SB_CARD_INFO c;
        c.fairyId = 101;
        c.place = place;
        c.index = place / 4;
        c.line = place / 3;
        c.lineloc = place % 3;
        c.leader = true;
        c.hp = c.baseHp = 1500;
        c.atk = c.baseAtk = 900;
        c.uniqueSkill.type = 301;
        c.uniqueSkill.params = JSON::JSONParse("{\"wait_turn\":3}");
        player.cards.push_back(c);
        enemy.cards.push_back(c);
    }
    player.lineHp[0] = player.lineMaxHp[0] = 1500;
    // The sum of the enemy's two cards at 1500 each.
    enemy.hp = enemy.maxHp = 3000;
    BattleSaveData d;
    d.player = BattleSaveCodec::storeSide(player);
    d.enemy = BattleSaveCodec::storeSide(enemy);
    d.url = "http://127.0.0.1:8080/battles/1/finish";
    d.other.phase = 2;
    d.other.lineUsed[1] = true;
    r4BattleLog log;
    log.Set_PlayerInfo(&player, &enemy);
    log.Log_Attack(&player, &enemy, 1234);
    d.log = log.Get_LogJson();
    seed("battle_save", "small.rd", BattleSaveCodec::encode(d));
    // The battle_replies target takes the first byte modulo 4 to pick its case, so the four seeds
    // below start with 0 to 3 and reach one case each.
    seed("battle_replies", "pre_battle", std::string(1, '\0') +
         "{\"kind\":1,\"change_count\":2,\"current_rank\":{\"id\":3,\"name\":\"白銀\",\"last_rank\":false},"
         "\"target_user\":{\"defense_user_id\":7001,\"npc\":false,\"level\":33,\"line1_trademark\":2}}");
    seed("battle_replies", "start", std::string(1, '\1') +
         "{\"attack_deck\":[{\"position\":1,\"fairy_id\":101,\"hp\":1500,\"attack\":950,\"trademark_id\":1,"
         "\"leader_skill\":{\"type\":103,\"params\":{\"effect\":0.1}},\"unique_skill\":{\"type\":301,\"name\":\"a\"}}],"
         "\"defense_deck\":[{\"position\":4,\"fairy_id\":106,\"hp\":3000}],\"url\":\"http://h/battles/1/finish\","
         "\"skill_effects\":{\"to_attack_user\":[{\"type\":206,\"from\":1,\"effects\":[{\"position\":1,\"hp_diff\":150}]}]},"
         "\"support_master\":{\"fairy_id\":103,\"leader_skill\":{\"type\":106}},\"advantage_ratio\":2.0}");
    seed("battle_replies", "finish", std::string(1, '\2') +
         "{\"result\":1,\"rank_up\":true,\"rank_up_rewards\":[{\"content_id\":2,\"quantity\":1}],"
         "\"levels\":[{\"max_exp\":100},{\"min_exp\":100,\"max_exp\":250}]}");
    // What follows the byte is the bare name, not JSON. Its quotes and backslash have to be
    // escaped in the start body for the target to read the same name back.
    seed("battle_replies", "npc_name", std::string(1, '\3') + "訓練師\"阿凱\"\\");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR FIXTURES_DIR\n", argv[0]);
        return 2;
    }
    g_out = argv[1];
    // Called for its effect: the first call sets up the documents folder that resumeSeeds() reads
    // its files from, so it has to come before it.
    fuzzing::scratchDir();
    resumeSeeds();
    battleLogSeed();
    envelopeSeeds();
    battleSeeds();
    layoutSeed();
    masterSeed(argv[2]);
    return 0;
}
