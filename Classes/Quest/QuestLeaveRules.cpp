/*
 * Turns a leave reason into the save state, destination and reward that follow it, and builds the
 * paths, bodies and page addresses for the server. The reason tables keep no state and answer
 * unlisted reasons with a neutral value. suspendBody and finishBody both start from commonKeys,
 * which leaves its JSON object open so that each can append its own ending. Texts go through
 * picojson for quoting and escaping, while numbers are written directly.
 */
#include "Quest/QuestLeaveRules.h"

#include <algorithm>
#include <cctype>

#include "Common/JSON.h"
#include "Common/QuestInfo_.h"

namespace QuestLeaveRules {

namespace {
bool isBattleOrPage(int reason) {
    return reason == QUEST_LEAVE_BATTLE || reason == QUEST_LEAVE_KAGAMI_BATTLE || reason == QUEST_LEAVE_RAID_BOSS ||
           reason == QUEST_LEAVE_STAGE_BOSS;
}

// A decimal integer text of any length as a JSON number token; "0" for
// anything that is not one.
std::string integerToken(const std::string& text) {
    // The text " -007x" skips the space, keeps the minus, drops two zeros, takes 7 and stops at x,
    // giving -7; "+5" gives 5.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::string out;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-') out += '-';
        ++i;
    }
    // The last zero stays when no digit follows it, so "000" still yields one digit; JSON does not
    // allow leading zeros in a number.
    while (i < text.size() && text[i] == '0' && i + 1 < text.size() &&
           std::isdigit(static_cast<unsigned char>(text[i + 1])))
        ++i;
    const std::size_t digitsFrom = out.size();
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) out += text[i++];
    // Either no digit was copied or the result is a negative zero; both become 0, so the key still
    // gets a valid number.
    if (out.size() == digitsFrom || out == "-0") return "0";
    return out;
}
}  // namespace

int suspendSaveState(int leaveReason, bool tutorial, int current) {
    if (isBattleOrPage(leaveReason)) return tutorial ? -1 : 17;
    if (leaveReason == QUEST_LEAVE_MIKO_SHOP) return 8;
    return current;
}

bool questBattleFlag(int leaveReason) { return isBattleOrPage(leaveReason); }

Handoff handoff(int leaveReason) {
    switch (leaveReason) {
        case QUEST_LEAVE_BATTLE:
        case QUEST_LEAVE_RAID_BOSS:
        case QUEST_LEAVE_STAGE_BOSS: return TO_BATTLE;
        case QUEST_LEAVE_KAGAMI_BATTLE: return TO_KAGAMI_PAGE;
        case QUEST_LEAVE_MIKO_SHOP: return TO_MIKO_PAGE;
        default: return TO_NOWHERE;
    }
}

Reward afterFinishScript(int leaveReason, bool badgePending) {
    switch (leaveReason) {
        case QUEST_LEAVE_BATTLE:
        case QUEST_LEAVE_RAID_BOSS: return badgePending ? REWARD_BADGE : REWARD_BATTLE_DROPS;
        case QUEST_LEAVE_KAGAMI_BATTLE: return REWARD_KIZUNA;
        // QUEST_LEAVE_STAGE_BOSS lands here too: it goes to the battle like the other two, but no
        // reward follows its finish script.
        default: return REWARD_NONE;
    }
}

namespace {

std::string commonKeys(const SuspendIn& in, int deckOrder) {
    std::string ids;
    for (uint32_t id : in.checkIds) {
        // Empty only before the first id, since each entry adds at least its quotes; ids 7 and 9
        // become "7","9".
        if (!ids.empty()) ids += ',';
        ids += picojson::value(std::to_string(id)).serialize();
    }
    return "{\"user_id\":" + integerToken(in.userId) + ",\"stage_id\":" + std::to_string(in.stageId) +
           ",\"supporter_user_id\":" + std::to_string(in.supporterUserId) +
           ",\"deck_sort_order\":" + std::to_string(deckOrder) +
           ",\"challenge_count\":" + std::to_string(in.challengeCount) +
           ",\"total_exp\":" + std::to_string(in.totalExp) + ",\"total_point\":" + std::to_string(in.totalPoint) +
           ",\"check_ids\":[" + ids + "]";
}

std::string text(const std::string& s) { return picojson::value(s).serialize(); }

// A badge's sequence as the decimal text of its number (or its text as it stands).
std::string sequenceText(const picojson::object& o) {
    auto it = o.find("sequence");
    // A missing sequence reads as 0, a text passes through unchanged and an integer is printed
    // from its 64-bit value; only other kinds of value reach getInteger.
    if (it == o.end()) return "0";
    if (it->second.is<std::string>()) return it->second.get<std::string>();
    if (it->second.is<int64_t>()) return std::to_string(it->second.get<int64_t>());
    return std::to_string(JSON::getInteger(o, "sequence"));
}

}  // namespace

std::string suspendBody(const SuspendIn& in) {
    // Written by hand: the user id may hold more digits than a number of
    // the JSON library keeps.
    return commonKeys(in, in.deckIndex + 1) + "}";
}


std::string finishBody(const SuspendIn& in, int status, const QuestInfo_& record) {
    std::string drops;
    // Cards and badges share one list, so the comma depends on what is already in drops: a badge
    // after three cards gets one, a first badge without cards does not.
    auto add = [&drops](const std::string& one) {
        if (!drops.empty()) drops += ',';
        drops += one;
    };
    // The count is limited to the array's size before it bounds the loop; a negative count gives
    // no cards.
    const int cards = record.cardCount < 0 ? 0 : std::min(record.cardCount, QuestInfo_::kMaxCards);
    for (int i = 0; i < cards; ++i) {
        const QuestInfo_::Card& c = record.cards[i];
        // The cast prints the id as unsigned, so an entryId of -1 is sent as 4294967295.
        add("{\"sequence\":" + text(std::to_string(static_cast<uint32_t>(c.entryId))) +
            ",\"id\":" + std::to_string(c.entryValue1) + ",\"type\":" + text(c.entryKind) +
            ",\"hash\":" + text(c.entryImage) + ",\"name\":" + text(c.entryName) +
            ",\"rarity\":" + std::to_string(c.rarity) + ",\"quantity\":" + std::to_string(c.entryValue2) + "}");
    }
    const int badges = record.badgeCount < 0 ? 0 : std::min(record.badgeCount, QuestInfo_::kMaxBadges);
    for (int i = 0; i < badges; ++i) {
        picojson::object b;
        // Skipped before add() runs, so a badge left out leaves no stray comma.
        if (!JSON::JSONParse(record.badges[i].c_str(), b)) continue;
        add("{\"sequence\":" + text(sequenceText(b)) + ",\"id\":" +
            std::to_string(JSON::getInteger(b, "id")) + ",\"type\":" + text(JSON::getString(b, "type")) +
            ",\"hash\":" + text(JSON::getString(b, "hash")) + ",\"name\":" + text(JSON::getString(b, "name")) +
            ",\"quantity\":" + std::to_string(JSON::getInteger(b, "quantity")) + "}");
    }
    return commonKeys(in, in.deckIndex) + ",\"status\":" + std::to_string(status) + ",\"drops\":[" + drops + "]}";
}

std::string finishPath(int32_t stageId) { return "stages/" + std::to_string(stageId) + "/finish.json"; }

std::string suspendPath(int32_t stageId) { return "stages/" + std::to_string(stageId) + "/suspend.json"; }

// The base is joined without a separator, so it has to bring its own trailing slash.
std::string kagamiPageUrl(const std::string& base, int level, int stageId, int symbolId) {
    return base + "effects/qst_encounter_kagami.html?level=" + std::to_string(level) +
           "&stage_id=" + std::to_string(stageId) + "&symbol_id=" + std::to_string(symbolId);
}

std::string mikoPageUrl(const std::string& base, int stageId) {
    return base + "effects/qst_encounter_mikoshop.html?stage_id=" + std::to_string(stageId);
}

}  // namespace QuestLeaveRules
