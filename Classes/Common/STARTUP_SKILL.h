// One startup skill of a battle side (at most nine per side) and its
// effects on single cards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct STARTUP_SKILL_EFFECT {
    int32_t position = 0;
    int32_t attack_diff = 0;
    int32_t hp_diff = 0;
    float damage_ratio = 0.0f;
};

struct STARTUP_SKILL {
    int32_t type = -1;     // -1: empty
    int32_t from = -1;     // the deck position of the card that owns it; -1 empty
    std::vector<STARTUP_SKILL_EFFECT> effects;
    int32_t level = 0;
    std::string name;
    std::string description;
    int32_t state = 0;     // 2 once read from the reply
    int32_t extra = 0;
};
