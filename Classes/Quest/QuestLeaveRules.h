// What leaving the quest map for a battle or an encounter page does, by
// the record's leave reason: the suspend call's body, the resume state its
// reply saves, whether the battle is told it comes from the quest, and
// where the home refresh hands off. Decisions as tables, driven by the
// tests without the engine.
//
//   QuestLeaveRules::SuspendIn in;  // the stage data's numbers and the record's
//   std::string body = QuestLeaveRules::suspendBody(in);
//   int state = QuestLeaveRules::suspendSaveState(reason, tutorial, current);  // -1: save nothing
//   switch (QuestLeaveRules::handoff(reason)) { case QuestLeaveRules::TO_BATTLE: ... }
//
// Plain functions; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class QuestInfo_;

namespace QuestLeaveRules {

enum Handoff {
    TO_NOWHERE = 0,
    TO_BATTLE = 1,       // reasons 2, 5, 6
    TO_KAGAMI_PAGE = 2,  // reason 3
    TO_MIKO_PAGE = 3,    // reason 4
};

// The resume state the suspend reply saves the quest with; -1 when it
// saves nothing (the battles and the kagami page in the tutorial).
// `current` is the resume state standing (kept for any other reason).
int suspendSaveState(int leaveReason, bool tutorial, int current);
// The battle scene is told it comes from the quest (every departure but
// the miko shop's).
bool questBattleFlag(int leaveReason);
Handoff handoff(int leaveReason);

struct SuspendIn {
    std::string userId;          // the stage data's "user_id", every digit kept
    int32_t stageId = 0;
    int32_t supporterUserId = 0;
    int32_t deckIndex = 0;       // 0 to 4; sent as deckIndex + 1
    int32_t challengeCount = 0;
    int32_t totalExp = 0;
    int32_t totalPoint = 0;
    std::vector<uint32_t> checkIds;  // the route's chip ids in order
};
// The body of POST "stages/<id>/suspend.json", whole (never cut): the user
// id as an integer of all its digits (0 when it is no number), the chip ids
// as unsigned decimal texts.
std::string suspendBody(const SuspendIn& in);
// The suspend call's path for a stage.
std::string suspendPath(int32_t stageId);

// The body of POST "stages/<id>/finish.json", whole (never cut): the
// suspend body's keys, but "deck_sort_order" the deck index itself, then
// "status" (1 cleared, 2 retired) and "drops": every drop of the record
// in order ({"sequence" as text, "id", "type", "hash", "name", "rarity",
// "quantity"}), then every earned badge's JSON parsed ({"sequence" as
// text, "id", "type", "hash", "name", "quantity"}; a badge that is no JSON
// object is left out).
std::string finishBody(const SuspendIn& in, int status, const QuestInfo_& record);
std::string finishPath(int32_t stageId);

// The encounter pages, on the game server's base URL (never cut).
std::string kagamiPageUrl(const std::string& base, int level, int stageId, int symbolId);
std::string mikoPageUrl(const std::string& base, int stageId);

// What follows an encounter's finish script back on the map, by the leave
// reason the map was left with: after a battle (2, and 5 read like it) the
// badge when one was in play, else the battle's drops; after the kagami
// page the bond-up; anything else nothing.
enum Reward {
    REWARD_NONE = 0,
    REWARD_BADGE = 1,
    REWARD_BATTLE_DROPS = 2,
    REWARD_KIZUNA = 3,
};
Reward afterFinishScript(int leaveReason, bool badgePending);

}  // namespace QuestLeaveRules
