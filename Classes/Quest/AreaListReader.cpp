/*
 * Turns a list reply into an AreaList and gathers, along the way, the files its screen needs. read
 * empties its outputs, settles the list kind from whichever row array is filled, then reads the
 * owner and the rows; readStage and readArea both go through readShared and readEnemy. The active
 * count and default selection come after the rows because they depend on the rows' flags. File
 * names kept in the list pass through copyFileName before they are queued, so a name that did not
 * fit is not queued either.
 */
#include "Quest/AreaListReader.h"

#include <algorithm>

#include "Common/FixedText.h"
#include "Common/ItemInfo.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Quest/QuestSelectRules.h"
#include "Resources/ResourceManager.h"

namespace AreaListReader {

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Quest/AreaListReader");

int clampTo(int value, int low, int high) { return std::min(std::max(value, low), high); }

// A number as JSON::getInteger reads one: truncated toward zero, held in the int range.
int intOf(const picojson::value& v) {
    // JSON::getInteger looks a number up by key, so the bare value is wrapped in a one-key object
    // to get the same conversion.
    picojson::object holder;
    holder.emplace("n", v);
    return JSON::getInteger(holder, "n");
}

// Anything that is not an object reads as one without keys. The fallback is static because a
// reference to it is returned.
const picojson::object& asObject(const picojson::value& v) {
    static const picojson::object empty;
    return v.is<picojson::object>() ? v.get<picojson::object>() : empty;
}

// Null and empty names are dropped here, so callers pass optional names unchecked. Repeats are
// kept: two rows sharing a picture queue it twice.
void queue(std::vector<Download>& files, int type, const char* name) {
    if (name && name[0]) files.push_back({type, name});
}

// The "enemy" fields shared by areas and stages; its picture is queued.
void readEnemy(const picojson::object& row, AreaCell& cell, std::vector<Download>& files) {
    const picojson::object enemy = JSON::getObject(row, "enemy");
    // Without an enemy the cell keeps its cleared values, and character id 0 makes isBoss() false.
    if (enemy.empty()) return;
    cell.enemyCharaId = JSON::getInteger(enemy, "chara_id");
    FixedText::copy(cell.enemyName, JSON::getString(enemy, "name"));
    FixedText::copy(cell.enemySubName, JSON::getString(enemy, "sub_name"));
    copyFileName(cell.enemyImage, JSON::getString(enemy, "chara_file"), "chara_file");
    cell.enemyLevel = JSON::getInteger(enemy, "level");
    FixedText::copy(cell.enemyPhrase, JSON::getString(enemy, "phrase"));
    const picojson::array decks = JSON::getArray(enemy, "decks");
    int k = 0;
    for (const picojson::value& d : decks) {
        if (k == 3) break;
        // k counts the numbers taken, not the positions seen: ["a", 2, null, 3, 1] fills 2, 3, 1.
        // With fewer than three numbers the remaining entries stay 0.
        if (d.is<int64_t>() || d.is<double>()) cell.enemyDeck[k++] = intOf(d);  // the first three numbers
    }
    queue(files, RESOURCE_TYPE_BOSS, cell.enemyImage);
}

// The fields areas and stages share; completion is under its own key in each.
void readShared(const picojson::object& row, const char* completionKey, AreaCell& cell, std::vector<Download>& files) {
    cell.useBadge = JSON::getBool(row, "use_badge");
    cell.useSquareComplete = JSON::getBool(row, "use_square_complete");
    // Held to a percentage whatever the reply says: 130 becomes 100 and -5 becomes 0.
    cell.completion = clampTo(JSON::getInteger(row, completionKey), 0, 100);
    cell.cleared = JSON::getInteger(row, "is_clear");
    cell.active = JSON::getBool(row, "active");
    cell.enable = JSON::getBool(row, "enable");
    readEnemy(row, cell, files);
}

void readStage(const picojson::object& row, int eventId, AreaCell& cell, std::vector<Download>& files) {
    cell.id = JSON::getInteger(row, "id");
    cell.nextKind = eventId != 0 ? AreaCell::kEventStageKind : AreaCell::kStageKind;
    FixedText::copy(cell.name, JSON::getString(row, "name"));
    // Stage rows share one constant picture, and unlike the area pictures it is not queued for
    // fetching.
    copyFileName(cell.selectedMapImage, kStageMapImage, "map_select");
    cell.x = JSON::getInteger(row, "x_position");
    cell.y = JSON::getInteger(row, "y_position");
    readShared(row, "square_complete", cell, files);
    cell.cost = JSON::getInteger(row, "cost");
    cell.challengeCount = JSON::getInteger(row, "challenge_count");
    cell.badge = clampTo(JSON::getInteger(row, "badge"), 0, 3);
    // Derived from the count read above, so it must stay after that line.
    cell.isNew = cell.challengeCount == 0;
    cell.extraStage = JSON::getBool(row, "extra_stage");
}

void readArea(const picojson::object& row, int index, int eventId, AreaCell& cell, std::vector<Download>& files) {
    cell.id = JSON::getInteger(row, "id");
    cell.nextKind = eventId != 0 ? QuestSelectRules::kEventStageList : QuestSelectRules::kStageList;
    FixedText::copy(cell.name, JSON::getString(row, "list_name"));
    copyFileName(cell.selectedMapImage, JSON::getString(row, "map_select"), "map_select");
    copyFileName(cell.unselectedMapImage, JSON::getString(row, "map_deselect"), "map_deselect");
    // Areas are laid out by their place in the reply, 320 apart: row 0 at 0, row 3 at 960.
    // Inactive rows take up a place too.
    cell.x = 320 * index;
    cell.y = 0;
    readShared(row, "complete_percent", cell, files);
    cell.isNew = JSON::getBool(row, "new_flag");
    queue(files, RESOURCE_TYPE_EPISODE, cell.selectedMapImage);
    queue(files, RESOURCE_TYPE_BG, cell.unselectedMapImage);
}

void readOwner(const picojson::object& owner, AreaList& list) {
    list.id = JSON::getInteger(owner, "id");
    list.completePercent = JSON::getInteger(owner, "complete_percent");
    FixedText::copy(list.name, JSON::getString(owner, "name"));
}

}  // namespace

// Stores a file name whole or not at all, because a cut name would point at a different file. With
// the terminator taking one of the 32 bytes, a name of 31 bytes fits and one of 32 is stored as
// empty.
void copyFileName(char (&field)[32], const std::string& name, const char* key) {
    if (name.size() < sizeof field) {
        FixedText::copy(field, name);
        return;
    }
    Print_Msg(3, kSource, __LINE__, "\"%s\" of %zu bytes does not fit its field: read as none", key, name.size());
    FixedText::copy(field, "");
}

Result read(const char* text, int eventId, int kind, const Reward& reward, AreaList& list,
            std::vector<Download>& files, picojson::array& links) {
    const picojson::object reply = JSON::JSONParse(text);
    // The list may still hold an earlier reply, and the row readers leave some fields untouched,
    // such as the enemy of a row without one, so everything is emptied first.
    list.clear();
    files.clear();
    links.clear();

    if (reward.present) {
        list.rewardPending = true;
        // These two kinds have one card picture, while other kinds are looked up as items and
        // bring a thumbnail and a large picture. Being queued first, the reward's files lead the
        // list.
        if (reward.kind == "Fairy" || reward.kind == "Oval") {
            queue(files, RESOURCE_TYPE_CARD, UtilFunc::getMasterFairyFilename(reward.id, 0, 0));
        } else {
            const ItemInfo item = UtilFunc::getItemInfo(reward.id);
            queue(files, RESOURCE_TYPE_ITEM, item.thumbImage.c_str());
            queue(files, RESOURCE_TYPE_ITEM, item.largeImage.c_str());
        }
    }

    // "%s.m4a": a name that leaves no room for its extension is none.
    copyFileName(list.music, JSON::getString(reply, "bgm") + ".m4a", "bgm");
    // An empty "bgm" leaves just ".m4a", four characters that name no track, so only longer names
    // are queued. The longest "bgm" that fits is 27 bytes, 31 with the extension.
    if (std::char_traits<char>::length(list.music) > 4) queue(files, RESOURCE_TYPE_SOUND, list.music);

    // The first filled array wins, in the order middle areas, small areas, stages. When all three
    // are empty the caller's kind stands, so an empty list still gets its owner read in the right
    // form.
    picojson::array rows = JSON::getArray(reply, "middle_areas");
    int listKind = kind;
    if (!rows.empty()) {
        listKind = QuestSelectRules::kAreaList;
    } else if (!(rows = JSON::getArray(reply, "small_areas")).empty()) {
        listKind = QuestSelectRules::kAreaList;
    } else if (!(rows = JSON::getArray(reply, "stages")).empty()) {
        listKind = QuestSelectRules::kStageList;
    }
    // The test lets a caller's kind that is already an event kind, 3 or 4, through without a
    // second shift.
    if (eventId != 0 && (listKind == QuestSelectRules::kAreaList || listKind == QuestSelectRules::kStageList))
        listKind += 2;  // 1 -> 3, 2 -> 4
    list.kind = listKind;

    list.hideEpisodeBack = JSON::getBool(reply, "hide_episode_back");
    // Rows past the 200 that records can hold are dropped. The minimum is taken before the cast,
    // so a huge size cannot overflow the int.
    const int count = static_cast<int>(std::min<size_t>(rows.size(), AreaList::kMaxRecords));
    list.totalCount = count;

    if (QuestSelectRules::isStageList(listKind)) {
        const picojson::object owner = JSON::getObject(reply, "small_area");
        readOwner(owner, list);
        copyFileName(list.image, JSON::getString(owner, "image"), "image");
        copyFileName(list.prologueFile, JSON::getString(owner, "prologue_file"), "prologue_file");
        copyFileName(list.epilogueFile, JSON::getString(owner, "epilogue_file"), "epilogue_file");
        const picojson::object story = JSON::getObject(reply, "story");
        list.prologue = JSON::getBool(story, "prologue");
        list.epilogue = JSON::getBool(story, "epilogue");
        list.prologueRecollection = JSON::getBool(story, "prologue_recollection");
        list.epilogueRecollection = JSON::getBool(story, "epilogue_recollection");
        // The scripts are queued whenever they are named, whatever the prologue and epilogue flags
        // say.
        queue(files, RESOURCE_TYPE_SCRIPT, list.prologueFile);
        queue(files, RESOURCE_TYPE_SCRIPT, list.epilogueFile);
        queue(files, RESOURCE_TYPE_BG, list.image);
        for (int i = 0; i < count; ++i) readStage(asObject(rows[static_cast<size_t>(i)]), eventId, list.records[i], files);
    } else if (QuestSelectRules::isAreaList(listKind)) {
        readOwner(JSON::getObject(reply, "middle_area"), list);
        for (int i = 0; i < count; ++i)
            readArea(asObject(rows[static_cast<size_t>(i)]), i, eventId, list.records[i], files);
    }

    // The counting walk, as the map expects it: an inactive extra stage
    // shortens the total while the walk is still going.
    int lastActive = 0;
    for (int i = 0; i < list.totalCount; ++i) {
        if (list.records[i].active) {
            ++list.activeCount;
            lastActive = i;
        } else if (list.records[i].extraStage) {
            --list.totalCount;
        }
    }
    // The last active row the walk met becomes the default: with rows 0 and 1 active out of three,
    // it is row 1. With none active, index 0 gives the first row's id, or 0 from the cleared
    // record when there are no rows.
    list.lastActiveId = list.records[lastActive].id;
    list.selectedId = list.lastActiveId;

    // The links go to the caller as raw JSON; here only their own pictures and those of their
    // buttons are picked out for fetching.
    links = JSON::getArray(reply, "links");
    list.linksPresent = !links.empty();
    for (const picojson::value& l : links) {
        const picojson::object& link = asObject(l);
        queue(files, RESOURCE_TYPE_BANNER, JSON::getString(link, "image").c_str());
        for (const picojson::value& b : JSON::getArray(link, "buttons"))
            queue(files, RESOURCE_TYPE_BANNER, JSON::getString(asObject(b), "image").c_str());
    }
    // Queued for area lists and stage lists alike.
    queue(files, RESOURCE_TYPE_SCRIPT, kStoryCompleteScript);

    Result result;
    result.kind = listKind;
    result.selectedId = list.selectedId;
    return result;
}

}  // namespace AreaListReader
