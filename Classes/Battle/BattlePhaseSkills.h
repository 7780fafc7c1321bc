// When skills happen in a battle, as numbers: the order in which the two
// sides play their startup skills and what one startup skill gives its
// cards, the quest supporter's strike at the start of a phase, and which
// enemy card uses its unique skill after an exchange. The battle scene
// plays the cut-ins and icons around them; the whole-battle simulation
// calls them directly.
//
//   std::vector<STARTUP_INFO_LIST> order = BattlePhaseSkills::Startup_Order(&player, &enemy);  // one draw each
//   for (const STARTUP_INFO_LIST& turn : order)
//       if (const STARTUP_SKILL* s = BattlePhaseSkills::Next_StartupSkill(turn.side))
//           BattlePhaseSkills::Apply_StartupSkill(turn.side, *s, increase, nullptr);
//   BattlePhaseSkills::SupportStrike strike = BattlePhaseSkills::Support_Strike(support, masterAttack);
//   int index = BattlePhaseSkills::Find_EnemyUniqueSkill(cal, &enemy, &player);   // -1: none
//
// Random draws come from r4BattleRandom. The sides belong to the caller.
// Game thread only.
#pragma once
#include <functional>
#include <vector>

#include "Battle/BATTLE_SUPPORT_DATA.h"
#include "Battle/PLAYER_INFO.h"

class r4BattleCal;

// One entry of the startup-skill play order.
struct STARTUP_INFO_LIST {
    PLAYER_INFO* side = nullptr;
    int key = 0;    // lrand48() % 1000
    int entry = 0;  // index in the side's startupSkills
};

class BattlePhaseSkills {
public:
    static constexpr int kLeaderSupportTwice = 106;
    static constexpr int kLeaderSupportRegen = 105;

    // ---- startup skills
    // One entry per filled skill (from 0 or more), the player's first, each
    // with one draw; sorted by key, ties kept in that order. The entries
    // only say which side takes the next turn.
    static std::vector<STARTUP_INFO_LIST> Startup_Order(PLAYER_INFO* player, PLAYER_INFO* enemy);
    // The side's next skill in its own stored order (startupIndex + 1);
    // null when the side has none left or the skill's card is not the
    // side's.
    static const STARTUP_SKILL* Next_StartupSkill(PLAYER_INFO* side);
    // The card at a place of the side, or null.
    static SB_CARD_INFO* Card_AtPlace(PLAYER_INFO* side, int place);
    // What the skill gives each of its effect cards: the attack and HP
    // differences (the line's HP through increase, which shows it) and for
    // the damage-cut types the combined cut; perCard is told of each card
    // first (the icons). Either callback may be empty.
    using IncreaseHp = std::function<void(PLAYER_INFO* side, int amount, int line)>;
    static void Apply_StartupSkill(PLAYER_INFO* side, const STARTUP_SKILL& skill, const IncreaseHp& increase,
                                   const std::function<void(SB_CARD_INFO&)>& perCard);
    // The HP arithmetic of r4BattleHPBar::Increase_HP: maxHp and hp grow,
    // and for the player the line's HP and maximum (false for a bad line).
    static bool Increase_HPValues(PLAYER_INFO* side, bool playerSide, int amount, int line);
    // Every startup skill's remaining phases lowered by phase, 0..10.
    static void Refresh_StartupSkillPhase(PLAYER_INFO* side, int phase);

    // ---- the quest supporter
    struct SupportStrike {
        int first = 0;        // the supporter card's master attack
        int second = -1;      // leader skill 106: attack x "effect"; -1 none
        bool regen = false;   // leader skill 105: the regeneration below heals the player
        STATUS_INFO_SUB regenStatus;
    };
    static SupportStrike Support_Strike(const BATTLE_SUPPORT_DATA& support, int masterAttack);

    // ---- the enemy's unique skills
    // Heals (304, 305) only at half the enemy's pool or less; shield-down
    // (308) only while a player card has a live damage-cut status or a cut
    // above 0; any other skill always.
    static bool Get_EnemyUseSkill(const PLAYER_INFO* enemy, const PLAYER_INFO* player, int index);
    // The first enemy card in list order on the enemy's current line whose
    // unique skill is ready and wanted; -1 when none.
    static int Find_EnemyUniqueSkill(const r4BattleCal& cal, const PLAYER_INFO* enemy, const PLAYER_INFO* player);
};
