// The battle's damage tuning values: the defaults of a new battle, replaced
// from the start reply's top-level keys (r4BattleCal::Read_Tuning) or from a
// saved battle.
//
//   BATTLE_TUNING tuning;                     // 2.0, 0.5, -0.1, 0.1, 2.0, 0.5
//   r4BattleCal::Read_Tuning(reply, tuning, &player, &enemy);
//
// Plain value; any thread.
#pragma once

struct BATTLE_TUNING {
    float advantageRatio = 2.0f;          // "advantage_ratio"
    float disadvantageRatio = 0.5f;       // "disadvantage_ratio"
    float damageLowerOffset = -0.1f;      // "damage_lower_offset"
    float damageUpperOffset = 0.1f;       // "damage_upper_offset"
    float criticalAttackRatio = 2.0f;     // "critical_attack_ratio"
    float criticalDefenceRatio = 0.5f;    // "critical_defence_raito"
};
