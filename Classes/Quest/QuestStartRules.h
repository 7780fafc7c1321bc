// The stage start's decisions apart from its nodes: the stamina checks on a
// tapped stage, the numbers of the final check's stage line, the start
// call's path and body, and what counts as a start reply.
//
//   switch (QuestStartRules::staminaCheck(profile.stamina, profile.maxStamina, stage.cost)) ...
//   std::string path = QuestStartRules::startPath(stageId, eventId);   // "stages/100101/start.json?event_id=5"
//   std::string body = QuestStartRules::startBody(supporterId);        // { "supporter_user_id": 7 }
//   picojson::object stage;
//   if (!QuestStartRules::readStageData(text, stage)) refuse ...
//
// Pure functions; any thread.
#pragma once
#include <cstdint>
#include <string>

#include "Common/JSON.h"

namespace QuestStartRules {

constexpr int kTutorialArea = 3001;
constexpr int kTutorialStage = 300101;

enum class Stamina {
    Enough,       // the stage starts
    OverMaximum,  // the cost is above the maximum: the stamina error window
    Recover,      // short, within the maximum: the recovery-item dialog
};
Stamina staminaCheck(int stamina, int maxStamina, int cost);

// The stage line's "area-stage": (s / 100) mod 1000, or mod 100 in an
// event; the stage s mod 100.
int areaNumber(int stageId, bool event);
int stageNumber(int stageId);
// The shift of the first two texts: -12 for each number below 10.
float lineShift(int area, int stage);

// "stages/%d/start.json", with "?event_id=%d" while an event is chosen.
std::string startPath(int stageId, int eventId);
// Exactly { "supporter_user_id": %d }.
std::string startBody(int32_t supporterUserId);
// A start reply is a JSON object with "stage_id"; false for anything else
// (no text, not JSON, another kind, no "stage_id").
bool readStageData(const char* text, size_t length, picojson::object& stage);
// Whether stage data read back from a resume holds a stage.
bool isStageData(const picojson::object& stage);

}  // namespace QuestStartRules
