/*
 * Turns a supporters reply into the fixed-size list and takes the supporter screen's choices from
 * it. The tab becomes a mask, fill picks the reply's arrays by that mask, and each entry goes
 * through append and readCell, where an unusable id drops it. sort then reorders whole records in
 * place. The id check done on reading is repeated by userIdOf, so the text kept in a record and
 * the number made from it follow the same rule.
 */
#include "Quest/HelperListRules.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Common/FixedText.h"

namespace HelperListRules {

namespace {

// Takes an optional minus followed by digits only, since strtoll alone would also accept leading
// spaces, a plus sign or trailing text. Eleven characters are enough for -2147483648. The range
// test still matters: 2147483648 has only ten digits but is refused. out is written only on
// success.
bool decimal32(const std::string& text, int32_t& out) {
    if (text.empty() || text.size() > 11) return false;
    const size_t digits = text[0] == '-' ? 1 : 0;
    if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos) return false;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// The record just past the last one serves as the work area. It is reset first because readCell
// leaves the card fields alone for a supporter without a leader card. The count moves only after a
// successful read, so the slot of a refused supporter is used again by the next one.
void append(HelperList& list, const picojson::value& v, bool withConnectedAt, int32_t flags) {
    if (list.count >= HelperList::kMaxRecords || !v.is<picojson::object>()) return;
    const picojson::object& user = v.get<picojson::object>();
    if (user.empty()) return;
    HelperCell& cell = list.records[list.count];
    cell = HelperCell();
    if (!readCell(user, withConnectedAt, cell)) return;
    cell.relation = flags;
    ++list.count;
}

template <typename Key>
bool ascending(const HelperCell& a, const HelperCell& b, Key key) {
    return key(a) < key(b);
}

}  // namespace

int maskOfTab(int tab) {
    switch (tab) {
        case kTabOthers: return kMaskOthers;
        case kTabFriends: return kMaskFriends;
        case kTabMembers: return kMaskMembers;
        default: return -1;
    }
}

// The "id" as its decimal text: a text as it stands, a whole number written out.
static std::string idText(const picojson::object& user) {
    auto it = user.find("id");
    if (it == user.end()) return std::string();
    if (it->second.is<std::string>()) return it->second.get<std::string>();
    if (it->second.is<double>()) {
        const double v = it->second.get<double>();
        // The range is tested before the cast, because casting a double too large for long long is
        // undefined. 12.0 becomes "12", while 12.5 differs from its whole part and yields an empty
        // text, which readCell refuses.
        if (v >= INT32_MIN && v <= INT32_MAX && v == static_cast<double>(static_cast<long long>(v)))
            return std::to_string(static_cast<long long>(v));
    }
    return std::string();
}

bool readCell(const picojson::object& user, bool withConnectedAt, HelperCell& cell) {
    const std::string id = idText(user);
    int32_t number = 0;
    // This check comes before the first write to the cell, which is what leaves the record
    // untouched on failure.
    if (!decimal32(id, number)) return false;
    FixedText::copy(cell.userId, id);
    FixedText::copy(cell.userName, JSON::getString(user, "name"));
    cell.userLevel = JSON::getInteger(user, "level");
    cell.points = JSON::getInteger(user, "gacha_point");
    cell.hoursSinceLogin = JSON::getInteger(user, "before_hour");
    cell.connectedAt = withConnectedAt ? JSON::getInteger(user, "connected_at") : 0;
    cell.arenaRank = JSON::getInteger(user, "battle_arena_rank_id");
    const picojson::object card = JSON::getObject(user, "leader_user_fairy");
    // No leader card is still a valid supporter; the card fields keep the values the caller's
    // record came with.
    if (card.empty()) return true;
    cell.leaderCardId = JSON::getInteger(card, "fairy_id");
    cell.limitBreaks = JSON::getInteger(card, "limit_break_count");
    cell.maxLimitBreaks = JSON::getInteger(card, "max_limit_break_count");
    cell.restLimitBreaks = JSON::getInteger(card, "rest_limit_break_count");
    FixedText::copy(cell.cardName, JSON::getString(card, "name"));
    FixedText::copy(cell.cardSubName, JSON::getString(card, "sub_name"));
    cell.cardLevel = JSON::getInteger(card, "level");
    cell.cardMaxLevel = JSON::getInteger(card, "max_level");
    cell.rarity = JSON::getInteger(card, "rarity");
    cell.element = JSON::getInteger(card, "trademark_id");
    cell.hp = JSON::getInteger(card, "hp");
    cell.attack = JSON::getInteger(card, "attack");
    const picojson::object leader = JSON::getObject(card, "leader_skill");
    FixedText::copy(cell.leaderSkillName, JSON::getString(leader, "name"));
    FixedText::copy(cell.leaderSkillDescription, JSON::getString(leader, "description"));
    const picojson::object free = JSON::getObject(card, "free_skill");
    FixedText::copy(cell.freeSkillName, JSON::getString(free, "name"));
    FixedText::copy(cell.freeSkillDescription, JSON::getString(free, "description"));
    cell.freeSkillLevel = JSON::getInteger(free, "level");
    const picojson::object unique = JSON::getObject(card, "unique_skill");
    FixedText::copy(cell.uniqueSkillName, JSON::getString(unique, "name"));
    FixedText::copy(cell.uniqueSkillDescription, JSON::getString(unique, "description"));
    return true;
}

void fill(HelperList& list, const picojson::object& reply, int mask, int32_t& friends, int32_t& members) {
    list.clear();
    const picojson::array fellows = JSON::getArray(reply, "fellow_users");
    // Both sizes are taken whatever the mask, and before filtering, so they can exceed the number
    // of rows listed.
    friends = static_cast<int32_t>(fellows.size());
    // The sign test is needed because -1 has every bit set and would otherwise match both groups.
    if (mask >= 0 && (mask & kMaskFriends))
        for (const picojson::value& v : fellows) append(list, v, true, HelperCell::kFriend);
    const picojson::array guild = JSON::getArray(reply, "guild_users");
    members = static_cast<int32_t>(guild.size());
    if (mask >= 0 && (mask & kMaskMembers))
        for (const picojson::value& v : guild) {
            if (!v.is<picojson::object>()) continue;
            const picojson::object& user = v.get<picojson::object>();
            // A member who is also a friend gets 2 | 1 = 3; one with neither flag is still listed,
            // with relation 0.
            const int32_t flags = (JSON::getBool(user, "fellow?") ? HelperCell::kFriend : 0) |
                                  (JSON::getBool(user, "guild?") ? HelperCell::kMember : 0);
            append(list, v, true, flags);
        }
    // The others' mask is 0 and has no bit to test, so it is compared whole.
    if (mask == kMaskOthers)
        for (const picojson::value& v : JSON::getArray(reply, "other_users")) append(list, v, false, 0);
}

// Three rows give 66 * 3 + 29 = 227.
float contentHeight(int count) { return 66.0f * count + 29; }

// Hours since login and element run from low to high, the other keys from high to low. Equal keys
// answer false both ways, which keeps sort from exchanging ties.
bool comesBefore(const HelperCell& a, const HelperCell& b, int order) {
    switch (order) {
        case 0: return a.hoursSinceLogin < b.hoursSinceLogin;
        case 1: return a.connectedAt > b.connectedAt;
        case 2: return a.element < b.element;
        case 3: return a.userLevel > b.userLevel;
        case 4: return a.attack > b.attack;
        case 5: return a.hp > b.hp;
        case 6: return a.points > b.points;
        default: return false;
    }
}

// By points, 5, 9, 7 becomes 9, 5, 7 in the first pass and 9, 7, 5 in the second. Records with
// equal keys can still change their relative order when an exchange carries one past the other.
// pressedIndex and selectedIndex are not adjusted, so they keep naming a row, not a supporter.
void sort(HelperList& list, int order) {
    if (order < 0 || order >= kOrderCount) return;
    for (int i = 0; i + 1 < list.count; ++i)
        for (int j = i; j < list.count; ++j)
            if (comesBefore(list.records[j], list.records[i], order)) std::swap(list.records[i], list.records[j]);
}

// The sum is built in 64 bits and clamped to the 32-bit range at the end, so a large group cannot
// wrap round. count includes entries that are not objects, though they add no points.
int32_t groupPoints(const picojson::object& reply, const char* group, int32_t& count) {
    const picojson::array users = JSON::getArray(reply, group);
    count = static_cast<int32_t>(users.size());
    long long sum = 0;
    for (const picojson::value& v : users)
        if (v.is<picojson::object>()) sum += JSON::getInteger(v.get<picojson::object>(), "gacha_point");
    return static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
}

// Three friends with 0 points and two members with 50 open the members tab; if both point totals
// are 0, the others tab opens.
int initialTab(int32_t friends, int32_t members, int32_t friendPoints, int32_t memberPoints) {
    if (friends + members != 0 && static_cast<long long>(friendPoints) + memberPoints != 0)
        return friends != 0 && friendPoints != 0 ? kTabFriends : kTabMembers;
    return kTabOthers;
}

// "3" gives 3, while "7" and the two-character "03" give the default.
int storedOrder(const std::string& text) {
    if (text.size() != 1 || text[0] < '0' || text[0] >= '0' + kOrderCount) return kDefaultOrder;
    return text[0] - '0';
}

const char* elementIcon(int element) {
    static const char* const kIcons[] = {"cmm_mkl_pw.png", "cmm_mkl_pw.png", "cmm_mkl_tk.png", "cmm_mkl_sp.png"};
    return element >= 0 && element <= 3 ? kIcons[element] : nullptr;
}

// Three is the ceiling, so 1500 also gives 3; 0 and negative points give 1.
int pointDigits(int32_t points) { return points < 10 ? 1 : points < 100 ? 2 : 3; }

// The card's values move from their nested object to the top level under new keys: the card's
// "name" becomes "fairy_name" and its "level" becomes "fairy_level", because "name" and "level"
// here belong to the supporter. readCell therefore cannot read this record back in full.
picojson::object supportData(const HelperCell& c) {
    picojson::object o;
    JSON::setObject(o, "id", c.userId);
    JSON::setObject(o, "name", c.userName);
    JSON::setObject(o, "level", static_cast<int>(c.userLevel));
    JSON::setObject(o, "fairy_id", static_cast<int>(c.leaderCardId));
    JSON::setObject(o, "fairy_name", c.cardName);
    JSON::setObject(o, "fairy_subname", c.cardSubName);
    JSON::setObject(o, "fairy_level", static_cast<int>(c.cardLevel));
    JSON::setObject(o, "max_level", static_cast<int>(c.cardMaxLevel));
    JSON::setObject(o, "hp", static_cast<int>(c.hp));
    JSON::setObject(o, "attack", static_cast<int>(c.attack));
    JSON::setObject(o, "card_rarity", static_cast<int>(c.rarity));
    JSON::setObject(o, "trademark_id", static_cast<int>(c.element));
    JSON::setObject(o, "limit_break_count", static_cast<int>(c.limitBreaks));
    JSON::setObject(o, "rest_limit_break_count", static_cast<int>(c.restLimitBreaks));
    JSON::setObject(o, "max_limit_break_count", static_cast<int>(c.maxLimitBreaks));
    picojson::object leader, free, unique;
    JSON::setObject(leader, "name", c.leaderSkillName);
    JSON::setObject(leader, "description", c.leaderSkillDescription);
    JSON::setObject(free, "name", c.freeSkillName);
    JSON::setObject(free, "description", c.freeSkillDescription);
    JSON::setObject(free, "level", static_cast<int>(c.freeSkillLevel));
    JSON::setObject(unique, "name", c.uniqueSkillName);
    JSON::setObject(unique, "description", c.uniqueSkillDescription);
    JSON::setObject(o, "leader_skill", leader);
    JSON::setObject(o, "free_skill", free);
    JSON::setObject(o, "unique_skill", unique);
    return o;
}

// A blank record has an empty id text and so gives 0, the same answer as an id of "0".
int32_t userIdOf(const HelperCell& cell) {
    int32_t id = 0;
    return decimal32(cell.userId, id) ? id : 0;
}

}  // namespace HelperListRules
