/*
 * Makes the start-up decisions that need no scene: it turns a session reply into a checked
 * SessionReply and a tutorial mode, names the files to install and download, tests the master
 * database file, and picks where a resumed player goes. The queue functions download nothing
 * themselves; they hand pairs of resource type and file name to the callback they are given. The
 * mode from tutorialModeOf selects the first batch in both firstBatchMode and queueFirstBatch,
 * which must agree. checkRestore and routeRestore split the same ranges of s, so a change to one
 * needs a look at the other. The review switch is the one value here that changes between calls.
 */
#include "Common/StartSceneRules.h"

#include <cstdio>
#include <cstring>

#include "Animation/SSController.h"
#include "Graphic/GlobalFotter.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "zephra/base/database/ZPDatabase.h"
#include "zephra/base/io/ZPPlainFileName.h"

namespace StartSceneRules {

// The size is the declared count, not the length of the list: a name too many does not compile,
// but a name too few leaves a null at the end, which queueLayouts would hand to its callback.
// Change kLayoutCount together with the list.
const char* const kLayoutFiles[kLayoutCount] = {
    "bath_main.ini", "bath_popup.ini", "bath_result_popup.ini", "bath_wait.ini", "bathroom.ini",
    "battle_arena_exchange_card.ini", "battle_arena_exchange_item.ini", "battle_arena_exchange_rslt.ini",
    "battle_arena_rankup.ini", "battle_arena_result_rankup.ini", "battle_arena_top.ini", "battle_card_info.ini",
    "battle_prepare.ini", "battle_result.ini", "btl_archive.ini", "btl_list_pos.ini", "btl_rankup_pop.ini",
    "cardequip.ini", "charaselect.ini", "data_excange_mivet_pos.ini", "data_excange_item_pos.ini",
    "data_excange_pos.ini", "data_exchange_mivet_pop.ini", "data_exchange_item_pop.ini", "data_exchange_pop.ini",
    "deck_organize_confirm.ini", "deck_organize_scroll.ini", "mivetroom.ini", "enargylost_pos.ini",
    "fairy_detail.ini", "fotter_mivet.ini", "fotter_menu.ini", "job_check.ini", "job_pop.ini", "job_select.ini",
    "job_top.ini", "job_wait.ini", "myp_deck_confirm.ini", "myp_news.ini", "mypage.ini", "ovalequip.ini",
    "result_kagami_card_win.ini", "result_kagami_item_win.ini", "result_lose.ini", "result_rival_card_win.ini",
    "result_rival_item_win.ini", "result_win.ini", "room_popup.ini", "roomselect.ini", "staminalost1_pos.ini",
    "staminalost2_pos.ini", "statusbar.ini", "statusbar_back.ini", "statusbar_menu.ini", "statusbar_regular.ini",
    "user_deck.ini", "vtip_checkmivet.ini", "vtip_checkitem.ini"};

const char* const kCharaTex[kCharaTexCount] = {
    "chibi_h_00000000_l.png", "chibi_h_00002001_l.png", "chibi_h_00004001_l.png", "chibi_d_00001001_l.png",
    "chibi_d_00002001_l.png", "chibi_d_00003001_l.png", "chibi_d_00004001_l.png", "chibi_d_00005001_l.png"};

const char* const kStartVoices[kStartVoiceCount] = {
    "voice_akari_0500_01.m4a",  "voice_Katia_0500_01.m4a",   "voice_madeleine_0500_01.m4a",
    "voice_sasara_0500_01.m4a", "voice_shimeji_0500_01.m4a", "voice_rarud_0500_01.m4a"};

const char* const kTitleCallVoices[kTitleCallVoiceCount] = {
    "voice_akari_0400_01.m4a",     "voice_kagami_0400_01.m4a",  "voice_Katia_0400_01.m4a",
    "voice_komachi_0400_01.m4a",   "voice_madeleine_0400_01.m4a", "voice_manai_0400_01.m4a",
    "voice_miko_0400_01.m4a",      "voice_zuzividor_0400_01.m4a", "voice_sasara_0400_01.m4a",
    "voice_shimeji_0400_01.m4a",   "voice_rarud_0400_01.m4a"};

// Built on the first call and shared from then on, so the reference stays good for later callers.
// The list holds 10 single names, 5 x 11 heroine lines and 11 more, 76 in all. It is not a set:
// voice_Katia_1006_01, for one, is in the first block and is made again by the loops.
const std::vector<std::string>& tutorialVoices() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v = {"voice_Katia_1006_01",      "voice_akari_2100_02",    "voice_kunoichi_2000_03",
                                      "voice_madeleine_1001_01",  "voice_mazoon_2000_01",   "voice_ofiria_2000_02",
                                      "voice_protozero_2000_033", "voice_relinsuper_2100_02", "voice_sasara_0908_01",
                                      "voice_shimeji_1000_01"};
        static const char* const kHeroines[] = {"Katia", "akari", "madeleine", "sasara", "shimeji"};
        static const char* const kHeroineLines[] = {"1000_01", "1000_02", "1001_01", "1001_02", "1002_01", "1002_02",
                                                    "1003_01", "1004_01", "1006_01", "1007_01", "1800_01"};
        for (const char* who : kHeroines)
            for (const char* line : kHeroineLines) v.push_back(std::string("voice_") + who + "_" + line);
        // Kept apart from kHeroineLines because the numbers differ: there is 1005_01 and 1100_01
        // here, but no 1006_01, 1007_01 or 1800_01.
        static const char* const kRarudLines[] = {"1000_01", "1000_02", "1001_01", "1001_02", "1002_01", "1002_02",
                                                  "1003_01", "1004_01", "1005_01", "1005_02", "1100_01"};
        for (const char* line : kRarudLines) v.push_back(std::string("voice_rarud_") + line);
        // The ending goes on last, in one pass, so names added above must come without it.
        for (std::string& name : v) name += ".m4a";
        return v;
    }();
    return names;
}

// ---- replies

namespace {

// Why a parsed reply is no session or registration reply; null when it is.
const char* sessionFault(const picojson::object& reply) {
    // The tests run from the outside in, and the first one that fails gives the reason. An object
    // without members gets the same reason as text that did not parse, since both arrive here
    // empty.
    auto id = reply.find("session_id");
    if (id == reply.end()) return reply.empty() ? "not a JSON object" : "no session_id";
    if (!id->second.is<std::string>() || id->second.get<std::string>().empty()) return "session_id is no text";
    auto user = reply.find("user");
    // A missing or null user is a valid reply: it stands for a player who has yet to register.
    if (user == reply.end() || user->second.is<picojson::null>()) return nullptr;
    if (!user->second.is<picojson::object>()) return "user is not an object";
    // Refused because readSessionReply takes an empty user object to mean no user; let through, a
    // broken reply would look like a new player.
    if (user->second.get<picojson::object>().empty()) return "user is an empty object";
    return nullptr;
}

}  // namespace

// A null text is read as an empty one. On a fault, only the reason is filled in and valid is not
// set, so callers must test valid before using the other fields.
SessionReply readSessionReply(const char* text) {
    SessionReply r;
    const picojson::object reply = JSON::JSONParse(text ? text : "");
    if (const char* fault = sessionFault(reply)) {
        r.fault = fault;
        return r;
    }
    r.valid = true;
    const picojson::object user = JSON::getObject(reply, "user");
    if (!user.empty()) r.userJson = JSON::serialize(user);
    r.key = JSON::getString(reply, "zp159_key");
    // Keeps at most 127 bytes; a shorter id is kept whole.
    r.sessionId = JSON::getString(reply, "session_id").substr(0, 127);
    r.resources = JSON::getArray(reply, "resources");
    r.tutee = JSON::getBool(user, "tutee?");
    return r;
}

// The user is tested first, so tutee counts only for a registered player.
int tutorialModeOf(const SessionReply& reply) {
    if (!reply.hasUser()) return kTutorialNewUser;
    return reply.tutee ? kTutorialRunning : kTutorialNone;
}

// ---- downloads

void queueInstalls(const Enqueue& install) {
    install(RESOURCE_TYPE_VOICE, "voice_rarud_0200_01.m4a");
    install(RESOURCE_TYPE_VOICE, "voice_rarud_0300_01.m4a");
    for (const char* n : {"BGM_Opening.m4a", "BGM_MainTheme.m4a", "QVSE04_TabChange.m4a"}) install(RESOURCE_TYPE_SOUND, n);
    for (const char* n : {"cmm_downloading_anim.ssd", "cmm_downloading_2_anim.ssd", "cmm_indicator_anim.ssd",
                          "cmm_nowloading_anim.ssd"})
        install(RESOURCE_TYPE_SSP_DATA, n);
    install(RESOURCE_TYPE_SSP_IMAGE, "cmm_nowloading_tex.png");
    install(RESOURCE_TYPE_SSP_DATA, "cmm_gauge_anim.ssd");
    install(RESOURCE_TYPE_SSP_DATA, "cmm_gauge_2_anim.ssd");
    install(RESOURCE_TYPE_SSP_IMAGE, "cmm_gauge_tex.png");
    install(RESOURCE_TYPE_SSP_IMAGE, "chibi_h_00000000_l.png");
    install(RESOURCE_TYPE_SOUND, "QVSE87_FootStep.m4a");
    install(RESOURCE_TYPE_SOUND, "QVSE162_FootStepR.m4a");
    install(RESOURCE_TYPE_DB, ResourceManager::kMasterDbName);
    for (const std::string& n : tutorialVoices()) install(RESOURCE_TYPE_VOICE, n.c_str());
    install(RESOURCE_TYPE_SSP_DATA, "title_logo_anim.ssd");
    for (const char* n : {"title_chara_tex.png", "title_logo_tex_chi.png", "title_ui_tex.png", "title_ui_tex.png",
                          "title_bg_tex.jpg"})
        install(RESOURCE_TYPE_SSP_IMAGE, n);
    for (const char* n : kTitleCallVoices) install(RESOURCE_TYPE_VOICE, n);
    for (const char* n : kStartVoices) install(RESOURCE_TYPE_VOICE, n);
}

// Splits on the same test as queueFirstBatch: a new player and a running tutorial both give 1, a
// finished one gives 3.
int firstBatchMode(int tutorialMode) { return tutorialMode != kTutorialNone ? 1 : 3; }

void queueTutorialSet(const Enqueue& queue) {
    for (const char* n : kCharaTex) queue(RESOURCE_TYPE_CHIBI, n);
    queue(RESOURCE_TYPE_SOUND, "QVSE02_ButtonTap.m4a");
    for (int id : {2, 13, 12}) {
        // A table entry may be null or empty; such an id is passed over and the others are still
        // queued.
        const char* name = AppSoundPlayer::BGM_TABLE[id];
        if (name && *name) queue(RESOURCE_TYPE_SOUND, name);
    }
    queue(RESOURCE_TYPE_SCRIPT, "area_st_3001.sc");
    queue(RESOURCE_TYPE_SCRIPT, "area_ed_3001.sc");
}

void queueFullSet(const Enqueue& queue) {
    for (const char* n : kCharaTex) queue(RESOURCE_TYPE_CHIBI, n);
    SSController::downloadSSD(queue);
}

void queueFooter(const Enqueue& queue) {
    for (const char* n : GlobalFotter::kImages) queue(GlobalFotter::kResourceType, n);
}

void queueLayouts(const Enqueue& queue) {
    for (const char* n : kLayoutFiles) queue(RESOURCE_TYPE_INI, n);
}

// An entry that is no text or no plain name is dropped by itself; the rest of the list still goes
// through.
void queueSessionResources(const picojson::array& resources, const Enqueue& queue) {
    for (const picojson::value& v : resources) {
        // The session names these files; only a plain name may become a cache path.
        if (!v.is<std::string>()) continue;
        const std::string& name = v.get<std::string>();
        if (zephraBase::IO::PlainFileName::isPlain(name.c_str())) queue(RESOURCE_TYPE_PATCH, name.c_str());
    }
}

void queueMasterDatabase(const Enqueue& queue) { queue(RESOURCE_TYPE_DB, ResourceManager::kMasterDbName); }

// Only the first set depends on the mode. The footer, layouts, session files and master database
// follow for every player, in this order.
void queueFirstBatch(int tutorialMode, const picojson::array& resources, const Enqueue& queue) {
    if (tutorialMode != kTutorialNone)
        queueTutorialSet(queue);
    else
        queueFullSet(queue);
    queueFooter(queue);
    queueLayouts(queue);
    queueSessionResources(resources, queue);
    queueMasterDatabase(queue);
}

void queueSecondBatch(const Enqueue& queue) {
    SSController::downloadIMG(queue);
    AppSoundPlayer::forEachTableFile([&queue](const char* file) { queue(RESOURCE_TYPE_SOUND, file); });
}

// A cheap first test that reads 16 bytes: 15 characters and the zero, which is why memcmp is used
// and not a string compare. A missing or shorter file fails. A file cut off or damaged after the
// header still passes, which is what masterDatabaseReadable is for.
bool masterDatabaseUsable(const std::string& path) {
    static const char kHeader[16] = "SQLite format 3";  // and its terminating zero
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[16] = {};
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0;
}

bool masterDatabaseReadable(const std::string& path) {
    // Files without the header are turned away before the database is opened at all.
    if (!masterDatabaseUsable(path)) return false;
    zephraBase::Database::ZPDatabase db(path, zephraBase::Database::ZPDatabase::kUntrustedReadOnly);
    if (!db.open()) return false;
    zephraBase::Database::ZPDatabaseError* error = nullptr;
    zephraBase::Database::ZPRecordReader* rows = nullptr;
    // Every table the game reads, each walked once: a missing table or a
    // damaged page fails the one statement.
    bool ok = db.executeFormattedQueryForRead(
        error, rows,
        "SELECT (SELECT count(*) FROM data_version) + (SELECT count(*) FROM fairies) + "
        "(SELECT count(*) FROM mivets) + (SELECT count(*) FROM evolution_maps) + (SELECT count(*) FROM skills) + "
        "(SELECT count(*) FROM items) + (SELECT count(*) FROM levels) + (SELECT count(*) FROM room_ranks) + "
        "(SELECT count(*) FROM voices) + (SELECT count(*) FROM mivet_messages) + "
        "(SELECT count(*) FROM mini_mivets) + (SELECT count(*) FROM one_point_messages) + "
        "(SELECT count(*) FROM messages) AS n");
    if (ok) {
        // A query that was accepted is not yet proof, as a read error can still show up when the
        // row is fetched. The sum itself is not looked at, so empty tables pass.
        ok = rows->next() && !rows->failed();
        // The reader belongs to this function once the query succeeds, and it goes before the
        // database is closed.
        delete rows;
    }
    delete error;
    db.close();
    return ok;
}

// ---- routing

RestoreCheck checkRestore(int s, bool t) {
    // The order matters, as the last line takes what is left: 1 to 7, 9 and 11. For s = 8 or from
    // 19 up, t plays no part. Example: s = 10 with t set gives {false, 2}, while s = 9 with t set
    // gives {false, 1}.
    if (s <= 0) return {false, 0};
    if (s >= 19 || s == 8) return {true, 1};
    if ((s >= 12 && s <= 18) || s == 10) return t ? RestoreCheck{false, 2} : RestoreCheck{true, 1};
    return {!t, 1};
}

// There is no default label, so a compiler can warn about a Route added without a name; the
// question mark is for a value outside the listed ones.
const char* routeName(Route route) {
    switch (route) {
        case Route::Stay: return "stay";
        case Route::CharacterRoom: return "character room";
        case Route::Battle: return "battle";
        case Route::QuestResult: return "quest result";
        case Route::MikoShop: return "miko shop page";
        case Route::QuestSelect: return "quest select";
        case Route::NoResume: return "no resume";
    }
    return "?";
}

// Walks the ranges of s from special to general; the first block that returns decides. When t is
// set, some blocks fall through to the last one, which loads again and leaves the route at its
// initial value. Example: s = 10 with t set and both loads good calls load twice, so loads is 2.
// For s of 0 or less nothing matches and nothing is loaded.
RouteResult routeRestore(int s, bool t, bool battleFromQuest, const std::function<bool()>& load) {
    RouteResult r;
    auto loaded = [&] {
        ++r.loads;
        return load();
    };
    // Replaces the route only; the count of loads made so far stays in the result.
    auto failed = [&r] {
        r.route = Route::NoResume;
        return r;
    };
    if (s >= 19) {
        r.route = Route::CharacterRoom;
        return r;
    }
    if (s >= 12 && s <= 18) {
        // The load is skipped when battleFromQuest is false, and then a battle is routed without
        // one.
        if (battleFromQuest && !loaded()) return failed();
        // Set before t is looked at, so s = 17 reports it even when no battle is routed.
        if (s == 17) r.setBattleFromQuest = true;
        if (!t) {
            r.route = Route::Battle;
            return r;
        }
    }
    if (s == 10) {
        if (!loaded()) return failed();
        if (!t) {
            r.route = Route::QuestResult;
            return r;
        }
    }
    if (s == 8) {
        if (!loaded()) return failed();
        r.route = Route::MikoShop;
        return r;
    }
    if (s == 11) {
        r.route = Route::QuestResult;
        return r;
    }
    if (s == 1) {
        if (!loaded()) return failed();
        if (!t) r.route = Route::QuestSelect;
        return r;
    }
    // Reached by 2 to 7 and 9, and by 10 and 12 to 18 when t is set.
    if (s >= 2) {
        if (!loaded()) return failed();
        if (!t) r.route = Route::QuestSelect;
    }
    return r;
}

// ---- loop guards

namespace {
// Belongs to the process and not to a scene, so a start scene entered again still finds it taken.
bool reviewSwitchTaken = false;
}

// True for the first caller only, until resetReviewSwitch. Asking takes the switch; use
// reviewSwitched to look without taking it.
bool takeReviewSwitch() {
    if (reviewSwitchTaken) return false;
    reviewSwitchTaken = true;
    return true;
}

bool reviewSwitched() { return reviewSwitchTaken; }
void resetReviewSwitch() { reviewSwitchTaken = false; }

// Doubles from half a second up to a ceiling of 8: attempts 0 to 4 give 0.5, 1, 2, 4 and 8, and
// later ones stay at 8. The test on d ends the loop after four doublings, however large attempt
// is; a negative attempt gives 0.5.
float registrationDelay(int attempt) {
    float d = 0.5f;
    for (int i = 0; i < attempt && d < 8.0f; ++i) d *= 2;
    return d < 8.0f ? d : 8.0f;
}

}  // namespace StartSceneRules
