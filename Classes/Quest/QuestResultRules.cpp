/*
 * Reads a finish reply for the result screen: which drops are new or composed, which are hidden,
 * how each is animated and placed, and where the player goes afterwards. markDrops is the one
 * function that changes the caller's data, writing flags into the quest's cards and adding to the
 * enhancement list. wantsMarker reads one of those flags, so markDrops has to run before it. The
 * others depend on their arguments alone.
 */
#include "Quest/QuestResultRules.h"

#include <algorithm>
#include <cstdlib>

#include "Common/UtilFunc.h"

namespace QuestResultRules {

namespace {

constexpr int32_t kAlwaysHiddenItem = 90006;

// "sequence" arrives as a text holding a number (a number is taken too).
bool sequenceOf(const picojson::object& o, uint32_t& out) {
    // out is written only on success, so a caller must not use it after false.
    auto it = o.find("sequence");
    if (it == o.end()) return false;
    if (it->second.is<double>() || it->second.is<int64_t>()) {
        out = static_cast<uint32_t>(JSON::getInteger(o, "sequence"));
        return true;
    }
    if (!it->second.is<std::string>()) return false;
    const std::string& text = it->second.get<std::string>();
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // The empty test is needed because an empty text also leaves end at the terminator. Trailing
    // characters as in "12a" are refused, and a number too long for strtoull comes back as its
    // maximum and fails the range test.
    if (text.empty() || *end || v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

bool isCard(const std::string& kind) { return kind == "Fairy" || kind == "Oval"; }

// Narrower than the item count in QuestMapRules, which takes in the two recovery kinds as well.
bool isItem(const std::string& kind) {
    return !isCard(kind) && kind != "ContentItem::ApRecover" && kind != "ContentItem::RaidApRecover";
}

// The fixed id is tested before the reply, so it stays hidden even when the list is absent. List
// entries that are no number are skipped.
bool isHiddenItem(const picojson::object& reply, int32_t id) {
    if (id == kAlwaysHiddenItem) return true;
    auto it = reply.find("hidden_item_ids");
    if (it == reply.end() || !it->second.is<picojson::array>()) return false;
    for (const picojson::value& v : it->second.get<picojson::array>()) {
        if (!v.is<double>() && !v.is<int64_t>()) continue;
        picojson::object one{{"id", v}};
        if (JSON::getInteger(one, "id") == id) return true;
    }
    return false;
}

void markDrops(QuestInfo_& quest, const picojson::object& reply, std::vector<Enhance>& entries) {
    const int rows = quest.cardCount < 0 ? 0 : std::min(quest.cardCount, QuestInfo_::kMaxCards);
    // Clears all the slots, not just the filled rows, so no flag from an earlier call survives.
    // This happens before any early return.
    for (int i = 0; i < QuestInfo_::kMaxCards; ++i) {
        quest.cards[i].entryFlag1 = false;
        quest.cards[i].entryFlag2 = false;
    }
    auto base = reply.find("base_user_fairy");
    const std::string message = JSON::getString(reply, "auto_composition_message");
    if (base != reply.end() && base->second.is<picojson::object>() && !base->second.get<picojson::object>().empty() &&
        !message.empty()) {
        const picojson::object& card = base->second.get<picojson::object>();
        Enhance e;
        e.fairyId = JSON::getInteger(card, "fairy_id");
        e.limitBreak = JSON::getInteger(card, "limit_break_count");
        e.success = JSON::getInteger(reply, "composition_success");
        e.message = message;
        bool known = false;
        // An enhancement is the same when both card id and limit break match; the entry already
        // held is kept. Once the list has kEnhanceRoom entries, new ones are dropped.
        for (const Enhance& have : entries) known = known || (have.fairyId == e.fairyId && have.limitBreak == e.limitBreak);
        if (!known && entries.size() < kEnhanceRoom) entries.push_back(e);
    }
    auto list = reply.find("drop_card_status");
    if (list == reply.end() || !list->second.is<picojson::array>()) return;
    for (const picojson::value& v : list->second.get<picojson::array>()) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& o = v.get<picojson::object>();
        uint32_t sequence = 0;
        if (!sequenceOf(o, sequence)) continue;
        const picojson::object status = JSON::getObject(o, "status");
        for (int i = 0; i < rows; ++i) {
            QuestInfo_::Card& row = quest.cards[i];
            // Compared as unsigned, so a sequence above 2147483647 still matches an id stored as a
            // negative int. The loop does not stop at a match: every row with that id gets the
            // flags, and a later entry for the same sequence overwrites them.
            if (static_cast<uint32_t>(row.entryId) != sequence) continue;
            row.entryFlag1 = JSON::getBool(status, "new?");
            row.entryFlag2 = JSON::getBool(status, "auto?");
        }
    }
}

// A rarity of 0 or below is not normal, so putAnimation and openAnimation treat it like a high
// one.
bool isNormal(int32_t rarity) { return rarity == 1 || rarity == 2; }

int putAnimation(int32_t rarity) { return isNormal(rarity) ? 53 : 54; }

int openAnimation(int32_t rarity, bool isNew) {
    if (isNew) return isNormal(rarity) ? 49 : 51;
    return isNormal(rarity) ? 47 : 50;
}

float middleWait(int32_t rarity) { return rarity > 2 ? 2.33f : 1.33f; }

// Five to a row: card 7 is column 2 of row 1, at (140, 97).
Place cardPlace(int n) { return Place{static_cast<float>((n % 5) * 55 + 30), static_cast<float>(170 - (n / 5) * 73)}; }

// Items stay in a single row however many there are; item 3 is at x 198.
Place itemPlace(int n) { return Place{static_cast<float>(n * 55 + 33), 17}; }

bool wantsMarker(const QuestInfo_::Card& row) { return isCard(row.entryKind) && row.rarity < 3 && row.entryFlag2; }

const char* successCell(int32_t level) {
    switch (level) {
        case 1: return "success_1";
        case 2: return "success_2";
        default: return "success_0";
    }
}

// Within the tutorial this and tutorialBackToQuestSelect exclude each other: a completed small
// area leads back to quest select, otherwise the story plays.
bool playsEndingStory(bool tutorial, const picojson::object& reply) {
    return tutorial && JSON::getArray(reply, "small_area_complete_rewards").empty();
}

// A page address wins over an event: event_id is read only when next_url is missing, empty or no
// text. An id that is not positive leaves eventId at its default, and page is set only together
// with the decoded url.
WayOut wayOut(const picojson::object& reply) {
    WayOut out;
    auto it = reply.find("next_url");
    const std::string next = it != reply.end() && it->second.is<std::string>() ? it->second.get<std::string>() : "";
    if (next.empty()) {
        const int32_t event = JSON::getInteger(reply, "event_id");
        if (event > 0) out.eventId = event;
        return out;
    }
    out.page = true;
    UtilFunc::url_decode(next.c_str(), out.url);
    return out;
}

bool tutorialBackToQuestSelect(const picojson::object& reply) {
    return !reply.empty() && !JSON::getArray(reply, "small_area_complete_rewards").empty();
}

}  // namespace QuestResultRules
