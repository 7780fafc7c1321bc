// The quest supporter of a battle: the card that strikes at the start of
// every phase and whose leader skill helps the player's side.
//
//   BATTLE_SUPPORT_DATA support;              // fairyId 0: no supporter
//   support.fairyId = 1203;
//   support.type = 103;                       // its leader skill
//   support.params = JSON::getObject(leader, "params");
//
// Plain value; game thread.
#pragma once
#include <cstdint>
#include <string>

#include "Common/JSON.h"

struct BATTLE_SUPPORT_DATA {
    int32_t fairyId = 0;          // "fairy_id"; 0 when there is no supporter
    int32_t type = 0;             // the leader skill's "type"
    int32_t limitBreakCount = 0;  // "limit_break_count"
    picojson::object params;      // the leader skill's "params"
    std::string name;             // the leader skill's "name"
    std::string description;      // the leader skill's "description"
    std::string message;          // the supporter's "message"
};
