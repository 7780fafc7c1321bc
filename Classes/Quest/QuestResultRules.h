// The quest result's decisions apart from its nodes: which drops a finish
// reply marks new or used up, where each pass places its animations and
// which one it plays, and where the scene goes afterwards.
//
//   std::vector<QuestResultRules::Enhance> entries;
//   QuestResultRules::markDrops(quest, reply, entries);
//   const QuestResultRules::Place at = QuestResultRules::cardPlace(placed);
//   const int anim = QuestResultRules::openAnimation(card.rarity, card.entryFlag1);
//   const QuestResultRules::WayOut out = QuestResultRules::wayOut(reply);
//
// A drop row is QuestInfo_::Card: entryId its sequence number, entryValue1
// its card, oval or item id, entryKind its type, entryFlag1 the new flag and
// entryFlag2 the auto flag. Replies read through JSON's readers: a missing
// key reads as empty, 0 or false. Pure; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/QuestInfo_.h"

namespace QuestResultRules {

// A card the server enhanced with dropped cards ("base_user_fairy").
struct Enhance {
    int32_t fairyId = 0;
    int32_t limitBreak = 0;
    int32_t success = 0;  // "composition_success": 0, 1 or 2
    std::string message;  // "auto_composition_message"
};
constexpr size_t kEnhanceRoom = 10;

struct Place {
    float x = 0, y = 0;
};

// "Fairy" and "Oval" are shown as cards.
bool isCard(const std::string& kind);
// Neither a card nor an AP recovery: shown as an item.
bool isItem(const std::string& kind);
// In "hidden_item_ids", or item 90006, whose put is never shown.
bool isHiddenItem(const picojson::object& reply, int32_t id);

// Clears every row's new and auto flags, then sets them from
// "drop_card_status" (by "sequence"); adds the enhanced card to entries
// (at most kEnhanceRoom, never twice the same card and limit-break count)
// when "base_user_fairy" is an object with a card and the message is not
// empty.
void markDrops(QuestInfo_& quest, const picojson::object& reply, std::vector<Enhance>& entries);

// Rarity 1 and 2 are normal; every other (0 too) rare.
bool isNormal(int32_t rarity);
int putAnimation(int32_t rarity);                 // 53 normal, 54 rare
int openAnimation(int32_t rarity, bool isNew);    // 47/50 known, 49/51 new
// Seconds a new card waits in the middle of the panel.
float middleWait(int32_t rarity);
// The n-th card of a pass, five a row from the top; the n-th item along the bottom.
Place cardPlace(int n);
Place itemPlace(int n);
constexpr int kMaxItems = 5;
constexpr Place kMiddle{133, 154};
constexpr Place kEnhancedPlace{133, 204};
// A card the enhancement used up carries the marker while it waits (rare
// cards never do).
bool wantsMarker(const QuestInfo_::Card& row);
// The UV cell "success_base" becomes for a success level.
const char* successCell(int32_t level);

// The tutorial's ending story plays before the drops when the reply names
// no completed small area.
bool playsEndingStory(bool tutorial, const picojson::object& reply);

// Where quest select or a page follows the result.
struct WayOut {
    bool page = false;      // open url in the web page scene
    std::string url;        // "next_url", decoded
    int32_t eventId = 0;    // > 0: quest select opens this event's areas
};
WayOut wayOut(const picojson::object& reply);
// The tutorial's way back: true to quest select (a small area was
// completed), false to the "tutorials/finish" page.
bool tutorialBackToQuestSelect(const picojson::object& reply);

}  // namespace QuestResultRules
