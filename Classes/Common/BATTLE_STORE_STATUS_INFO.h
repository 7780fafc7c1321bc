// One stored card's five status groups (hpup, stun, power, damageDown,
// shieldDown), each slot's turn, value and target. Plain value.
#pragma once
#include <cstdint>

struct BATTLE_STORE_STATUS_GROUP {
    int32_t turn[9] = {};
    float value[9] = {};
    int32_t target[9] = {};
};

struct BATTLE_STORE_STATUS_INFO {
    BATTLE_STORE_STATUS_GROUP groups[5];
};
