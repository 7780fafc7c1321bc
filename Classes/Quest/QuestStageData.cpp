/*
 * Reads a stage reply once, in the constructor, into chips, symbols, mini mivets and a few
 * stage-wide values, then answers lookups from them. Chips sit in one vector, and two maps hold
 * indexes into it, by cell and by id. Rivals are kept as JSON and decoded when asked for. Objects
 * and arrays that are missing or of the wrong type read as empty, so a partial reply yields
 * default values instead of an error.
 */
#include "Quest/QuestStageData.h"

#include <cstdlib>

#include "Common/QuestInfo_.h"

namespace {

const picojson::object& objectIn(const picojson::value& v) {
    // Static because a reference is returned: the empty object has to outlive the call. Callers
    // can therefore chain nested reads without testing each level.
    static const picojson::object empty;
    return v.is<picojson::object>() ? v.get<picojson::object>() : empty;
}

const picojson::object& objectAt(const picojson::object& o, const char* key) {
    static const picojson::object empty;
    auto it = o.find(key);
    return it == o.end() ? empty : objectIn(it->second);
}

const picojson::array& arrayAt(const picojson::object& o, const char* key) {
    static const picojson::array empty;
    auto it = o.find(key);
    return it != o.end() && it->second.is<picojson::array>() ? it->second.get<picojson::array>() : empty;
}

// Needs chip.dropKind already set, since free_square 1 counts as a random event only when the chip
// has a drop. A success of 1 wins over whatever free_square says.
int eventKindOf(const picojson::object& entry, const ChipInfo& chip) {
    if (JSON::getInteger(entry, "success") == 1) return ChipInfo::EVENT_GREAT_SUCCESS;
    switch (JSON::getInteger(objectAt(entry, "other"), "free_square")) {
        case 1: return chip.dropKind == ChipInfo::DROP_NONE ? ChipInfo::EVENT_NONE : ChipInfo::EVENT_RANDOM;
        case 2: return ChipInfo::EVENT_GREETING;
        case 3: return ChipInfo::EVENT_NPC_BATTLE;
        case 4: return ChipInfo::EVENT_RAID;
        default: return ChipInfo::EVENT_NONE;
    }
}

}  // namespace

// Goes through text because an id such as 3000000000 does not fit a signed 32-bit integer. Text
// that does not start with a number gives 0.
uint32_t QuestStageData::unsignedOf(const picojson::object& o, const char* key) {
    const std::string text = JSON::getString(o, key);
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// An empty object gives a drop with id 0, which dropKindOf takes as no drop.
ChipInfo::Drop QuestStageData::dropOf(const picojson::object& o) {
    ChipInfo::Drop d;
    d.sequence = unsignedOf(o, "sequence");
    d.id = JSON::getInteger(o, "id");
    d.type = JSON::getString(o, "type");
    d.rarity = JSON::getInteger(o, "rarity");
    d.exp = JSON::getInteger(o, "exp");
    d.name = JSON::getString(o, "name");
    d.hash = JSON::getString(o, "hash");
    d.quantity = JSON::getInteger(o, "quantity");
    return d;
}

namespace {
// An id as the server sent it, every digit kept: a text of digits (with an
// optional leading minus) or an integer; empty for anything else.
std::string digitsOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return "";
    if (it->second.is<int64_t>()) return std::to_string(it->second.get<int64_t>());
    if (!it->second.is<std::string>()) return "";
    const std::string& t = it->second.get<std::string>();
    // Skipping the minus lets the size test below refuse a lone "-" as well as an empty text. The
    // limit of 40 characters includes the minus.
    const std::size_t from = !t.empty() && t[0] == '-' ? 1 : 0;
    if (t.size() == from || t.size() > 40) return "";
    for (std::size_t i = from; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return "";
    return t;
}
}  // namespace

// The id is kept twice: as a number, and as text that preserves the digits exactly, leading zeros
// included.
ChipInfo::User QuestStageData::userOf(const picojson::object& o) {
    ChipInfo::User u;
    u.id = JSON::getInteger(o, "id");
    u.idText = digitsOf(o, "id");
    u.nickname = JSON::getString(o, "nickname");
    u.level = JSON::getInteger(o, "level");
    u.fellowCount = JSON::getInteger(o, "fellow_count");
    u.leaderFairyId = JSON::getInteger(o, "leader_fairy_id");
    u.limitBreakCount = JSON::getInteger(o, "limit_break_count");
    u.phrase = JSON::getString(o, "phrase");
    return u;
}

// The order matters: id 0 means no drop whatever the type says, and the AP item is recognised by
// its id before its type is compared with the card kinds. Types not named here count as items.
int QuestStageData::dropKindOf(const ChipInfo::Drop& d) {
    if (d.id == 0) return ChipInfo::DROP_NONE;
    if (d.id == ChipInfo::kApItemId || d.type == "ContentItem::RaidApRecover") return ChipInfo::DROP_AP_ITEM;
    if (d.type == "Fairy") return ChipInfo::DROP_CARD;
    if (d.type == "Oval") return ChipInfo::DROP_OVAL;
    return ChipInfo::DROP_ITEM;
}

QuestStageData::QuestStageData(const picojson::object& stage) {
    const picojson::array& results = arrayAt(stage, "results");
    chips_.reserve(results.size());
    // An entry that is not an object still becomes a chip, with id 0 at (0, 0).
    for (const picojson::value& v : results) {
        const picojson::object& entry = objectIn(v);
        const picojson::object& other = objectAt(entry, "other");
        ChipInfo c;
        c.found = true;
        c.id = unsignedOf(entry, "id");
        c.x = JSON::getInteger(entry, "x");
        c.y = JSON::getInteger(entry, "y");
        c.exp = JSON::getInteger(entry, "exp");
        c.point = JSON::getInteger(entry, "point");
        c.check = JSON::getInteger(entry, "check");
        c.drop = dropOf(objectAt(other, "drop"));
        // Has to come before eventKindOf, which reads it.
        c.dropKind = dropKindOf(c.drop);
        c.user = userOf(objectAt(other, "user"));
        const picojson::object& npc = objectAt(other, "npc_user");
        c.npcUser.id = JSON::getInteger(npc, "id");
        c.npcUser.nickname = JSON::getString(npc, "name");
        c.npcUser.level = JSON::getInteger(npc, "level");
        c.eventKind = eventKindOf(entry, c);
        // Both indexes are taken before push_back, when size() is still the place this chip is
        // about to get. Pushing first would make them point one too far.
        byPosition_.emplace(key(c.x, c.y), chips_.size());
        byId_.emplace(c.id, chips_.size());
        chips_.push_back(std::move(c));
    }
    for (const picojson::value& v : arrayAt(stage, "symbols")) {
        const picojson::object& entry = objectIn(v);
        SymbolInfo s;
        s.found = true;
        s.id = unsignedOf(entry, "id");
        s.seqNumber = JSON::getInteger(entry, "seq_number");
        s.user = userOf(objectAt(entry, "user"));
        const picojson::object& npc = objectAt(entry, "npc_user");
        // An NPC replaces only the id, its text and the level; the nickname and the other fields
        // stay as "user" gave them.
        if (!npc.empty()) {
            s.user.id = JSON::getInteger(npc, "id");
            s.user.idText = digitsOf(npc, "id");
            s.user.level = JSON::getInteger(npc, "level");
        }
        s.drop = dropOf(objectAt(entry, "drop"));
        s.symbolId = JSON::getInteger(entry, "symbol_id");
        s.symbolFile = JSON::getString(entry, "symbol_file");
        const picojson::object& win = objectAt(entry, "win");
        s.winImage = JSON::getString(win, "image");
        s.winMessage = JSON::getString(win, "message");
        s.finishScript = JSON::getString(entry, "finish_script");
        symbols_.push_back(std::move(s));
    }
    for (const picojson::value& v : arrayAt(stage, "mini_mivets")) {
        const picojson::object& entry = objectIn(v);
        MiniMivet m;
        m.id = JSON::getInteger(entry, "id");
        m.x = JSON::getInteger(entry, "x");
        m.y = JSON::getInteger(entry, "y");
        miniMivets_.push_back(m);
    }
    eventId_ = JSON::getInteger(stage, "event_id");
    challengeCount_ = JSON::getInteger(stage, "challenge_count");
    badge_ = JSON::getInteger(stage, "badge");
    const picojson::object& event = objectAt(stage, "event");
    eventItemId_ = JSON::getInteger(event, "item_id");
    eventItemQuantity_ = JSON::getInteger(event, "item_quantity");
    eventItemBg_ = JSON::getString(event, "item_bg");
    // An empty "boss" object counts as no boss, just like a missing one.
    hasBoss_ = !objectAt(stage, "boss").empty();
    rivals_ = arrayAt(stage, "rivals");
}

// Decodes the rival afresh on each call. An index outside the list returns a default RivalInfo, on
// which found has not been set.
RivalInfo QuestStageData::rivalAt(int index) const {
    RivalInfo r;
    if (index < 0 || static_cast<std::size_t>(index) >= rivals_.size()) return r;
    const picojson::object& o = objectIn(rivals_[static_cast<std::size_t>(index)]);
    r.found = true;
    r.encounter = JSON::getInteger(o, "encounter");
    r.id = JSON::getInteger(o, "id");
    r.idText = JSON::getString(o, "id");
    r.name = JSON::getString(o, "name");
    r.level = JSON::getInteger(o, "level");
    r.phrase = JSON::getString(o, "phrase");
    r.startScript = JSON::getString(o, "start_script");
    r.finishScript = JSON::getString(o, "finish_script");
    r.ssd = JSON::getString(o, "rival_ssd");
    for (const picojson::value& f : arrayAt(o, "rival_file")) {
        if (r.files.size() >= static_cast<std::size_t>(RivalInfo::kMaxFiles)) break;
        // An entry that is not a string is kept as an empty one, so the files after it hold their
        // positions. The drops below differ: entries that are not objects are skipped, and later
        // ones move up.
        r.files.push_back(f.is<std::string>() ? f.get<std::string>() : std::string());
    }
    const picojson::object& badge = objectAt(o, "badge");
    // The badge is handed on as JSON text, and only when it has content; otherwise the field keeps
    // its default.
    if (!badge.empty()) r.badge = picojson::value(badge).serialize();
    for (const picojson::value& d : arrayAt(o, "drops")) {
        if (r.drops.size() >= static_cast<std::size_t>(RivalInfo::kMaxDrops)) break;
        if (d.is<picojson::object>()) r.drops.push_back(d.serialize());
    }
    return r;
}

ChipInfo QuestStageData::chipAt(int x, int y) const {
    auto it = byPosition_.find(key(x, y));
    return it == byPosition_.end() ? ChipInfo() : chips_[it->second];
}

// Points into chips_ instead of copying, so the result is usable only as long as this object keeps
// its chips; null when the cell has none.
const ChipInfo* QuestStageData::chipRecordAt(int x, int y) const {
    auto it = byPosition_.find(key(x, y));
    return it == byPosition_.end() ? nullptr : &chips_[it->second];
}

ChipInfo QuestStageData::chipById(uint32_t id) const {
    auto it = byId_.find(id);
    if (it == byId_.end()) return ChipInfo();
    ChipInfo c = chips_[it->second];
    // Cleared on the copy only: a chip looked up by id reports no event, while chipAt still gives
    // the event for the same chip.
    c.eventKind = ChipInfo::EVENT_NONE;
    return c;
}

// Scans in the reply's order and returns the first match, or a default SymbolInfo when there is
// none.
SymbolInfo QuestStageData::symbolCheck(int seqNumber) const {
    for (const SymbolInfo& s : symbols_)
        if (s.seqNumber == seqNumber) return s;
    return SymbolInfo();
}

bool QuestStageData::bossActive(int leaveReason) const {
    // A stage with a boss stops counting as active once the leave reason is the boss itself.
    return hasBoss_ && leaveReason != QUEST_LEAVE_STAGE_BOSS;
}
