// The battle's calculation rules: HP totals and pinch tests, element
// advantage, attack bonuses from power statuses, damage cuts, the per-
// exchange shield and critical rolls, line leaders, unique-skill readiness,
// and the damage spread and multipliers of the exchange.
//
//   r4BattleCal cal;
//   cal.Set_PlayerInfo(&player, &enemy);
//   cal.Set_Scene(scene);                      // its tutorial flag stops the rolls
//   cal.Check_PlayerCriticalAttack();          // one draw
//   bool win = r4BattleCal::Is_ElementStronger(ELEMENT_POWER, ELEMENT_TECHNIQUE);
//
// All arithmetic is single-precision float, truncated toward zero (Trunc)
// wherever a value becomes an integer, step by step; random numbers come
// from r4BattleRandom, one draw per roll. The calculator owns no battle
// state: it reads the two sides (and the rolls write their shield and
// critical flags); the sides and the scene belong to the battle scene.
// Null sides and out-of-range lines or indexes give 0 or false, with the
// diagnostics the operations name. Game thread only.
#pragma once

#include "Battle/BATTLE_TUNING.h"
#include "Battle/PLAYER_INFO.h"
#include "Common/JSON.h"

class r4BattleHost;

class r4BattleCal {
public:
    r4BattleCal();
    // First the player, then the enemy.
    void Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy);
    void Set_Scene(r4BattleHost* scene) { scene_ = scene; }

    // ---- HP
    // The player: the sum of its line HPs; any other side: its pool.
    int Get_CurHP(PLAYER_INFO* side) const;
    int Get_MaxHP(PLAYER_INFO* side) const;
    // The player's maximum of one line (0 with a diagnostic for a bad line).
    int Get_MaxHP(int line) const;
    // A maximum of 0 and a line outside 0..2 are never a pinch.
    bool Get_EnemyPinch() const;
    bool Get_UserPinch(int line) const;

    // ---- attack and damage cut (of one card; 0 for none)
    static int Get_AtkAdjustUnique(const SB_CARD_INFO* card);
    static int Get_AtkAdjust(const SB_CARD_INFO* card);
    // The share of incoming damage the card cuts, 0..100.
    static float Get_DamagePercent(const SB_CARD_INFO* card);
    // Power beats technique, technique beats speed, speed beats power.
    static bool Is_ElementStronger(int attacker, int defender);

    // ---- rolls (nothing in the tutorial; results stay until the next roll)
    void Check_CriticalShield(PLAYER_INFO* side);
    void Check_EnemyCriticalAttack();
    // Nothing while the player has no current line.
    void Check_PlayerCriticalAttack();

    // ---- lines and unique skills
    // Power (0) with a level-4 diagnostic when the line has no leader.
    int Get_LeaderElement(const PLAYER_INFO* side, int line) const;
    int Get_WaitUniqueTurn(const PLAYER_INFO* side, int index) const;
    bool Has_UniqueSkill(const PLAYER_INFO* side, int index) const;
    bool Is_UniqueSkill(const PLAYER_INFO* side, int index) const;
    // 0..100.
    int Get_RemainUniqueTurn(const PLAYER_INFO* side, int index) const;
    // Sums over the side's cards on a line.
    int Get_OvalAtk(const PLAYER_INFO* side, int line) const;
    int Get_MaxAtk(const PLAYER_INFO* side, int line) const;
    int Get_Atk(const PLAYER_INFO* side, int line) const;
    int Get_OvalHP(const PLAYER_INFO* side, int line) const;

    // ---- the exchange's tuning
    // Reads the tuning keys of a start reply: the four ratios and offsets
    // always (a missing key reads 0), the two critical factors only when
    // above 0.1; the pinch ratio of both sides, the player's and the enemy's
    // gauges; clears both sides' revived flags. Null sides are skipped.
    static void Read_Tuning(const picojson::object& reply, BATTLE_TUNING& tuning, PLAYER_INFO* player,
                            PLAYER_INFO* enemy);
    // The attack multiplier of a card whose line leader has element a against
    // a defending leader of element e: the critical ratio on a critical, else
    // the advantage ratio when a beats e, 1 for equal elements, else the
    // disadvantage ratio.
    static float Get_AttackRatio(bool critical, int a, int e, const BATTLE_TUNING& tuning);
    // The damage spread: damage x (lower x 100 + 100 + draw % range) / 100
    // with range = (upper - lower) x 100; one draw. A range of 0 takes no
    // draw and gives the lower end; so does a negative range.
    static int Get_DamageSpread(int damage, const BATTLE_TUNING& tuning);
    // The damage cut of a side's current line: the sum of its cards'
    // Get_DamagePercent / 3 (also for fewer than three cards); 0 when the
    // side has no current line.
    static float Get_LineDamageCut(const PLAYER_INFO* side);

    // Truncation toward zero of the battle arithmetic; NaN gives 0 and
    // values beyond the int range give its ends.
    static int Trunc(float value);

private:
    bool tutorial() const;
    const SB_CARD_INFO* cardAt(const PLAYER_INFO* side, int index) const;

    PLAYER_INFO* enemy_ = nullptr;
    PLAYER_INFO* player_ = nullptr;
    r4BattleHost* scene_ = nullptr;
};
