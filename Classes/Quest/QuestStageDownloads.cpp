/*
 * Builds the ordered list of files a stage needs, each a resource type with a file name. The list
 * function reads the stage's JSON and the chosen deck and feeds one local Queue, whose card, user
 * and drop methods turn card ids and JSON records into calls of add. The order of those calls is
 * the order of the result, and a name asked for twice stays in twice. Only the voice step opens
 * the database here, and it closes it again before it queues a name.
 */
#include "Quest/QuestStageDownloads.h"

#include <cstdio>

#include "Common/AppDatabase.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"

namespace QuestStageDownloads {

namespace {

// Gives a reference to the value's own object, or to one shared empty object when the value is of
// another kind, so callers can look up keys without testing first. The reference is good only as
// long as the value is.
const picojson::object& objectIn(const picojson::value& v) {
    static const picojson::object empty;
    return v.is<picojson::object>() ? v.get<picojson::object>() : empty;
}

class Queue {
public:
    std::vector<File> files;

    // The one place where empty names are dropped: an absent key reads as an empty text, so the
    // callers below pass optional files without a test.
    void add(int type, const std::string& name) {
        if (!name.empty()) files.push_back({type, name});
    }
    // A card's eight pictures.
    void card(int fairyId, int limitBreaks) {
        for (int size = 0; size <= 7; ++size) add(RESOURCE_TYPE_CARD, UtilFunc::getMasterFairyFilename(fairyId, size, limitBreaks));
    }
    // A leader card of a player the stage shows.
    void user(const picojson::object& u) {
        // An absent player reads as an empty object; going on would queue eight pictures for a
        // card the stage never named.
        if (u.empty()) return;
        card(JSON::getInteger(u, "leader_fairy_id"), JSON::getInteger(u, "limit_break_count"));
    }
    // A drop: a card's pictures, nothing for an oval, an item's two.
    void drop(const picojson::object& d) {
        if (d.empty()) return;
        const int id = JSON::getInteger(d, "id");
        const std::string type = JSON::getString(d, "type");
        if (type == "Fairy") {
            card(id, 0);
        } else if (type != "Oval") {
            // Reached for every type text other than the two above, a missing one included, so a
            // new kind of drop is looked up as an item until it gets its own branch.
            const ItemInfo item = UtilFunc::getItemInfo(id);
            add(RESOURCE_TYPE_ITEM, item.thumbImage);
            add(RESOURCE_TYPE_ITEM, item.largeImage);
        }
    }
};

}  // namespace

std::vector<File> list(const picojson::object& stage, const UserDeck& decks, int deck, bool tutorial) {
    Queue q;
    // 1. Sounds.
    static const int kEffects[] = {44, 54, 65, 52, 50, 61, 59, 60, 47, 155, 81, 48, 53, 80};
    // The lookup may give null for an effect, which is skipped before a text is made from it.
    for (int id : kEffects)
        if (const char* name = AppSoundPlayer::getSeName(id)) q.add(RESOURCE_TYPE_SOUND, name);
    for (const char* name : {"JIN_MissionStart.m4a", "JIN_StageClear.m4a", "JIN_EVMissionStart.m4a",
                             "JIN_EVStageClear.m4a", "JIN_Level.m4a", "BGM_ThemeKagami.m4a", "BGM_ThemeMiko.m4a"})
        q.add(RESOURCE_TYPE_SOUND, name);
    // 2. The line leaders of the deck.
    const bool validDeck = UserDeck::validDeck(deck);
    for (int line = 0; validDeck && line < UserDeck::kLines; ++line) {
        const UserDeckSub& leader = decks.slot(deck, 3 * line + 1);
        if (!UtilFunc::isEnableDeckSub(leader)) continue;
        // Named from the player's own card id, unlike Queue::card, which takes a master card id
        // and a limit break count; the two ids must not be swapped.
        for (int size = 0; size <= 7; ++size) q.add(RESOURCE_TYPE_CARD, UtilFunc::getFairyFilename(leader.userFairyId, size));
    }
    // 3. The stage's own files.
    q.add(RESOURCE_TYPE_BG, JSON::getString(stage, "image"));
    q.add(RESOURCE_TYPE_SOUND, JSON::getString(stage, "bgm"));
    // The tutorial leaves out only this script; the boss, symbol and rival scripts below are
    // queued either way.
    if (!tutorial) q.add(RESOURCE_TYPE_SCRIPT, JSON::getString(stage, "start_script"));
    const picojson::object boss = JSON::getObject(stage, "boss");
    // The formatted names below are never empty, so add could not drop them for a stage without a
    // boss; this test has to.
    if (!boss.empty()) {
        q.add(RESOURCE_TYPE_SCRIPT, JSON::getString(boss, "boss_script"));
        q.add(RESOURCE_TYPE_BG, JSON::getString(boss, "image"));
        const int id = JSON::getInteger(boss, "id");
        char name[40];
        // Id 12 gives boss_00012_c.png. Even the longest int, 11 characters with its sign, makes
        // 22 characters, well within the 40 bytes.
        std::snprintf(name, sizeof name, "boss_%05d_c.png", id);
        q.add(RESOURCE_TYPE_BOSS, name);
        std::snprintf(name, sizeof name, "boss_%05d_n.png", id);
        q.add(RESOURCE_TYPE_BOSS, name);
    }
    const picojson::object event = JSON::getObject(stage, "event");
    if (!event.empty()) q.add(RESOURCE_TYPE_MAP, JSON::getString(event, "item_bg"));
    for (const picojson::value& v : JSON::getArray(stage, "mini_mivets")) {
        char name[40];
        std::snprintf(name, sizeof name, "chibi_d_%08d_l.png", JSON::getInteger(objectIn(v), "id"));
        q.add(RESOURCE_TYPE_CHIBI, name);
    }
    q.add(RESOURCE_TYPE_MAP, JSON::getString(stage, "map_bg_bottom"));
    q.add(RESOURCE_TYPE_MAP, JSON::getString(stage, "map_bg_tile"));
    // 4. Opponents and drops.
    for (const picojson::value& v : JSON::getArray(stage, "results")) {
        const picojson::object other = JSON::getObject(objectIn(v), "other");
        if (other.empty()) continue;
        q.user(JSON::getObject(other, "user"));
        q.drop(JSON::getObject(other, "drop"));
    }
    for (const picojson::value& v : JSON::getArray(stage, "symbols")) {
        const picojson::object& s = objectIn(v);
        q.user(JSON::getObject(s, "user"));
        q.drop(JSON::getObject(s, "drop"));
        q.add(RESOURCE_TYPE_CHIBI, JSON::getString(s, "symbol_file"));
        const picojson::object win = JSON::getObject(s, "win");
        if (!win.empty()) q.add(RESOURCE_TYPE_SSP_IMAGE, JSON::getString(win, "image"));
        q.add(RESOURCE_TYPE_SCRIPT, JSON::getString(s, "finish_script"));
    }
    for (const picojson::value& v : JSON::getArray(stage, "rivals")) {
        const picojson::object& r = objectIn(v);
        for (const picojson::value& d : JSON::getArray(r, "drops")) q.drop(objectIn(d));
        q.add(RESOURCE_TYPE_SCRIPT, JSON::getString(r, "start_script"));
        q.add(RESOURCE_TYPE_SCRIPT, JSON::getString(r, "finish_script"));
        q.add(RESOURCE_TYPE_SSP_DATA, JSON::getString(r, "rival_ssd"));
        // The kind is tested before the read, because picojson's get must not be asked for a text
        // the value does not hold.
        for (const picojson::value& f : JSON::getArray(r, "rival_file"))
            if (f.is<std::string>()) q.add(RESOURCE_TYPE_SSP_IMAGE, f.get<std::string>());
    }
    // 5. The deck's voices.
    if (validDeck && AppDatabase::DB_Open()) {
        // All lookups are gathered while the database is open. Nothing between the open and the
        // close may return early, or the database would stay open.
        std::vector<VoiceCardInfo> voices;
        for (int slot = 0; slot < UserDeck::kSlots; ++slot) {
            const UserDeckSub& s = decks.slot(deck, slot);
            if (!UtilFunc::isEnableDeckSub(s)) continue;
            const FairyCardInfo* card = UtilFunc::getFairyParam(s.userFairyId);
            if (card && card->voiceable) voices.push_back(AppDatabase::Get_VoiceCardInfo(card->fairyId));
        }
        AppDatabase::DB_Close();
        for (const VoiceCardInfo& v : voices)
            for (int category : {1000, 2000, 3000, 3001}) {
                // A negative index means the category has no list, and it must not reach the lists
                // below.
                const int list = VoiceCardInfo::listOfCategory(category);
                if (list < 0) continue;
                for (const std::string& file : v.lists[list]) q.add(RESOURCE_TYPE_VOICE, file);
            }
    }
    return q.files;
}

}  // namespace QuestStageDownloads
