// The snapshot of a running battle kept in the game state
// (gameData::battleStore): both sides, the finish reply, the start reply's
// support and skill-effect objects, the tuning values and three texts.
//
// Copied and assigned deeply. gameData::Clear_BattleStoreInfo empties the
// two sides only. Plain value; game thread.
#pragma once
#include <string>

#include "Common/BATTLE_STORE_PLAYER_INFO.h"
#include "Common/HTTP_BATTLE_RESULT.h"
#include "Common/JSON.h"

struct BATTLE_STORE_INFO {
    BATTLE_STORE_PLAYER_INFO player;
    BATTLE_STORE_PLAYER_INFO enemy;
    HTTP_BATTLE_RESULT result;
    picojson::object support;            // "support_master"
    float advantageRatio = 2.0f;
    float disadvantageRatio = 0.5f;
    float damageLowerOffset = -0.1f;
    float damageUpperOffset = 0.1f;
    float criticalAttackRatio = 2.0f;
    float criticalDefenceRatio = 0.5f;
    std::string finishUrl;
    std::string continueUrl;
    std::string bgmName;
    picojson::object skillEffects;       // "skill_effects"
};
