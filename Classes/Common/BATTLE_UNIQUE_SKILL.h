// A card's unique skill in battle, as the battle start reply gives it.
#pragma once
#include <cstdint>
#include <string>

#include "Common/JSON.h"

struct BATTLE_UNIQUE_SKILL {
    int32_t type = -1;            // -1: the card has none
    int32_t turn = 0;
    int32_t done = 0;             // a flag kept in 32 bits
    int32_t condition = -1;
    int32_t condition_param = -1;
    std::string name;
    std::string description;
    picojson::object params;
    picojson::array messages;
};
