// One entry of the battle log: an attack, a skill's heal, damage, stun or
// status change, or the supporter's strike.
//
//   BATTLE_LOG_INFO entry;                    // every number 0, lists empty
//   entry.log_type = BATTLE_LOG_INFO::LOG_ATTACK;
//   entry.side = "user";
//
// Plain value; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct BATTLE_LOG_INFO {
    enum LogType {
        LOG_ATTACK = 0,
        LOG_HEAL = 1,
        LOG_SKILL_DAMAGE = 2,
        LOG_STUN = 3,
        LOG_STATUS_CHANGE = 4,
        LOG_SUPPORT = 5,
    };

    std::string side;             // "user" when the acting side is the player, else "enemy"
    int32_t attacker = 0;         // the acting side's line
    int32_t line = 0;             // the defending side's line
    int32_t damage = 0;
    int32_t position = 0;         // the skill card's place
    int32_t skill_type = 0;       // the skill card's unique skill type
    int32_t recover = 0;
    std::vector<int32_t> target;  // list indexes of stunned cards
    std::vector<float> effects;   // nine values by place 0..8
    int32_t log_type = 0;
};
