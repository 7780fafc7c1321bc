// One stored battle side: line HPs, totals, gauge, pinch threshold, the
// revival flag, its cards and its regeneration status. Plain value.
#pragma once
#include <vector>

#include "Common/BATTLE_STORE_CARD_INFO.h"
#include "Common/BATTLE_STORE_STATUS_INFO.h"

struct BATTLE_STORE_PLAYER_INFO {
    float line1_hp = 0.0f;
    float line2_hp = 0.0f;
    float line3_hp = 0.0f;
    float line1_maxhp = 0.0f;
    float line2_maxhp = 0.0f;
    float line3_maxhp = 0.0f;
    float total_hp = 0.0f;
    float total_max_hp = 0.0f;
    float skb_gauge = 0.0f;
    float threshold = 0.0f;    // the side's pinch ratio
    bool ls_revival = false;
    std::vector<BATTLE_STORE_CARD_INFO> cardInfoList;
    BATTLE_STORE_STATUS_GROUP regene;
};
