// One side of a running battle: the player's deck or the enemy's.
//
//   PLAYER_INFO player;                       // line 0, startupIndex 0, no cards
//   player.line = -1;                         // the battle scene: no line chosen yet
//   player.cards.push_back(card);             // in the start reply's order
//   player.lineHp[0] = player.lineMaxHp[0] = 5200.0f;
//
// The player keeps its HP per line (lineHp / lineMaxHp; a line is dead when
// its HP is not above 0); the enemy keeps one pool (hp / maxHp). On the
// player side hp and maxHp only add up what was given at the start.
// The counters and the announcement are the battle screen's objects: the
// side refers to them and never owns them, and a copy shares them.
// Plain value; game thread.
#pragma once
#include <cstdint>
#include <vector>

#include "Common/SB_CARD_INFO.h"
#include "Common/STARTUP_SKILL.h"
#include "Common/STATUS_INFO_SUB.h"

class SSPlayer;
class r4Counter;
class r4DamageCounter;

struct PLAYER_INFO {
    static constexpr int kLines = 3;
    static constexpr int kStartupSkills = 9;
    static constexpr int kCounters = 10;

    // The current line 0..2. The player's is -1 while no line is chosen; the
    // enemy's advances by one (2 wraps to 0) after every exchange.
    int32_t line = 0;
    // The card whose unique skill is used or shown: its index in cards and its
    // place; -1 when none.
    int32_t uniqueIndex = -1;
    int32_t uniquePlace = -1;
    // The enemy card chosen for its unique skill, or the player card shown in
    // the skill window.
    SB_CARD_INFO work;
    std::vector<SB_CARD_INFO> cards;
    float hp = 0.0f;
    float maxHp = 0.0f;
    float pinchRatio = 0.0f;         // "critical_mode_hp_ratio"
    float lineHp[kLines] = {};
    float lineMaxHp[kLines] = {};
    bool lineUsed[kLines] = {};      // used in this phase
    bool followUpDone = false;       // the follow-up attack was given in this exchange
    // Head-up counters: row 0 level; rows 1, 4, 7 line HP; 2, 5, 8 their
    // maxima; 3, 6, 9 the "/" (the enemy uses rows 0 to 3).
    r4Counter* counters[kCounters] = {};
    r4DamageCounter* healCounter = nullptr;
    r4DamageCounter* damageCounter = nullptr;
    r4DamageCounter* criticalCounter = nullptr;
    int32_t startupIndex = 0;        // the startup skill being played; -1 before the first
    SSPlayer* startupAnnounce = nullptr;
    STATUS_INFO_SUB regen;           // leader skill 105; slot 0 is used
    STARTUP_SKILL startupSkills[kStartupSkills];
    float skbGauge = 0.0f;
    bool shield = false;             // the last shield roll
    bool critical = false;           // the last critical roll
    float leaderDamageDown = 0.0f;
    float leaderDamageDownHp = 0.0f;
    float leaderAttackUp = 0.0f;
    float leaderAttackUpHp = 0.0f;
    float leaderAttackHiUp = 0.0f;
    float leaderAttackAllUp = 0.0f;
    bool revived = false;
    float leaderRevival = 0.0f;

    static bool validLine(int l) { return l >= 0 && l < kLines; }
};
