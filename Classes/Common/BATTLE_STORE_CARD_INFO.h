// One card of a stored battle side: the battle values of an SB_CARD_INFO
// without its card record, nodes or players. Plain value.
#pragma once
#include <cstdint>

#include "Common/BATTLE_LEADER_SKILL.h"
#include "Common/BATTLE_STORE_STATUS_INFO.h"
#include "Common/BATTLE_UNIQUE_SKILL.h"

struct BATTLE_STORE_CARD_INFO {
    int32_t fairyId = 0;
    int32_t place = 0;
    int32_t index = 0;
    int32_t baseHp = 0;
    int32_t ovalHp = 0;
    int32_t hp = 0;
    int32_t baseAtk = 0;
    int32_t ovalAtk = 0;
    int32_t atk = 0;
    int32_t element = 0;
    int32_t limitBreakCnt = 0;
    bool attacked = false;
    int32_t line = 0;
    int32_t lineloc = 0;
    bool leader = false;
    bool tuigeki = false;
    float damageDown = 0.0f;
    bool startupAtk = false;
    bool startupHp = false;
    bool startupShield = false;
    BATTLE_STORE_STATUS_INFO statusInfo;
    BATTLE_LEADER_SKILL leaderSkill;
    BATTLE_UNIQUE_SKILL uniqueSkill;
};
