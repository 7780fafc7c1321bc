// A card's leader skill in battle, as the battle start reply gives it.
#pragma once
#include <cstdint>
#include <string>

#include "Common/JSON.h"

struct BATTLE_LEADER_SKILL {
    int32_t type = -1;        // -1: the card has none
    picojson::object params;
    std::string description;
};
