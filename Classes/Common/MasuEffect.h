// The square-effect numbers the quest map sets in its record's four
// masuEffects slots and the battle reads.
#pragma once

enum MasuEffect {
    MASU_EFFECT_NONE = 0,
    MASU_EFFECT_ATTACK_UP = 1,        // player card attack x 1.1
    MASU_EFFECT_HP_UP = 2,            // HP the player's cards give their lines x 1.1
    MASU_EFFECT_NO_LEADER_SKILL = 3,
    MASU_EFFECT_NO_UNIQUE_SKILL = 4,
    MASU_EFFECT_NO_STARTUP_SKILL = 5,
    MASU_EFFECT_HP_DOWN = 6,          // x 0.9
    MASU_EFFECT_HP_DOWN_LIGHT = 7,    // x 0.95
    MASU_EFFECT_CLEAR = 8,            // clears the slots
};
