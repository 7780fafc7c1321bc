/*
 * Holds the small rules of starting a stage: the stamina verdict, the numbers shown for a stage
 * id, the request's path and body, and the test of a reply. No function keeps state.
 */
#include "Quest/QuestStartRules.h"

#include <cstdio>

namespace QuestStartRules {

Stamina staminaCheck(int stamina, int maxStamina, int cost) {
    // Tested first, so stamina above the maximum still counts: 50 of 20 pays a cost of 30.
    if (stamina >= cost) return Stamina::Enough;
    if (maxStamina < cost) return Stamina::OverMaximum;
    return Stamina::Recover;
}

// Stage 312305 gives area 123, or 23 in an event.
int areaNumber(int stageId, bool event) { return (stageId / 100) % (event ? 100 : 1000); }
int stageNumber(int stageId) { return stageId % 100; }
float lineShift(int area, int stage) { return (area < 10 ? -12.0f : 0.0f) + (stage < 10 ? -12.0f : 0.0f); }

std::string startPath(int stageId, int eventId) {
    char path[96];
    if (eventId != 0)
        std::snprintf(path, sizeof path, "stages/%d/start.json?event_id=%d", stageId, eventId);
    else
        std::snprintf(path, sizeof path, "stages/%d/start.json", stageId);
    return path;
}

std::string startBody(int32_t supporterUserId) {
    char body[64];
    std::snprintf(body, sizeof body, "{ \"supporter_user_id\": %d }", static_cast<int>(supporterUserId));
    return body;
}

bool readStageData(const char* text, size_t length, picojson::object& stage) {
    if (!text || length == 0) return false;
    picojson::object o = JSON::JSONParse(text, length);
    if (!isStageData(o)) return false;
    // Swapped in only after the check, so a refused reply leaves the caller's object untouched.
    stage.swap(o);
    return true;
}

bool isStageData(const picojson::object& stage) { return stage.find("stage_id") != stage.end(); }

}  // namespace QuestStartRules
