// The rules of one exchange and of the turn that follows it: the rolls, the
// attack of one side on the other's current line, the arithmetic of damage
// and heals, regeneration, the conditional revival, the win and lose tests
// and the end-of-exchange bookkeeping. The battle scene drives them from
// its exchange timeline and shows what they change; the whole-battle
// simulation drives them without an engine.
//
//   BattleExchange ex;
//   ex.Set_PlayerInfo(&player, &enemy);
//   ex.Set_Cal(&cal);  ex.Set_Tuning(&tuning);  ex.Set_Scene(host);
//   ex.Roll();                                    // once per exchange, four draws
//   ex._Attack(&player, &enemy, defending);       // through host->Damage_HP, logged
//   BattleExchange::HpChange c = ex.Apply_Damage(&enemy, 900, 0);   // the host's arithmetic
//   int next = ex.End_Turn(phase, &skill);        // MODE_SELECT_LINE, MODE_SUPPORT or MODE_RESULT
//
// All arithmetic is single-precision float truncated toward zero at each
// step (r4BattleCal::Trunc); every random number comes from r4BattleRandom,
// in the order the operations name. The sides, the calculator, the tuning
// and the host belong to the caller and outlive the object. Null sides
// change nothing. Game thread only.
#pragma once
#include <functional>
#include <string>

#include "Battle/BATTLE_LOG_INFO.h"
#include "Battle/BATTLE_TUNING.h"
#include "Battle/PLAYER_INFO.h"

class r4BattleCal;
class r4BattleHost;
class r4BattleSkill;

class BattleExchange {
public:
    // What one damage or heal did to a side: the line it reached (-1 for the
    // enemy's pool), the amount after the leader's cut, the HP percentages
    // before and after (0..100) for the bars. applied is false when nothing
    // changed because the player had no line to take it.
    struct HpChange {
        bool applied = false;
        int line = -1;
        int amount = 0;
        float before = 0.0f;
        float after = 0.0f;
    };

    // The debug lines of the rules ("Leader AttackUp 100 -> 120"); none
    // without a sink.
    using DebugSink = std::function<void(const std::string&)>;

    void Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy);
    void Set_Cal(r4BattleCal* cal) { cal_ = cal; }
    void Set_Tuning(const BATTLE_TUNING* tuning) { tuning_ = tuning; }
    // Damage, heals and the log go through the host; without one the
    // attack only computes.
    void Set_Scene(r4BattleHost* host) { host_ = host; }
    void Set_Debug(DebugSink sink) { debug_ = std::move(sink); }

    // ---- the exchange
    // The player's critical, the enemy's critical, the player's shield, the
    // enemy's shield, in that order.
    void Roll();
    // The damage attacker deals to defender's current line (draws: the
    // spread, then the defence when the player defends and is hit).
    int Attack_Damage(PLAYER_INFO* attacker, PLAYER_INFO* defender, bool playerDefends);
    // Attack_Damage applied with host->Damage_HP(defender, M, true, -1, 0) and
    // logged; the log's entry (an empty one without a host log).
    BATTLE_LOG_INFO _Attack(PLAYER_INFO* attacker, PLAYER_INFO* defender, bool playerDefends);
    // The follow-up: when the side has not had it in this exchange and an
    // unstunned card with the follow-up flag stands on its current line,
    // marks it given and answers true (the timeline jumps back).
    static bool Take_FollowUp(PLAYER_INFO* side);
    static bool Is_Stunned(const SB_CARD_INFO& card);

    // ---- damage and heals (the arithmetic of Damage_HP and Heal_HP)
    // The line is the side's current one, or line when it has none (-1).
    HpChange Apply_Damage(PLAYER_INFO* side, int damage, int line);
    HpChange Apply_Heal(PLAYER_INFO* side, int amount, int line);
    // A card a heal reaches: on the side's current line (or any line with
    // allLines) and of the filter's element (slot 0 live), or every card
    // when the filter targets 3 or there is no filter.
    static bool Heal_Qualifies(const PLAYER_INFO* side, const SB_CARD_INFO& card, const STATUS_INFO_SUB* filter,
                               bool allLines);
    // The share of percent of the summed card HP of an element (3: all).
    static int Heal_PerAmount(const PLAYER_INFO* side, float percent, int element);

    // ---- regeneration (host->Heal_HP)
    // The heal a regeneration status gives the side: the summed baseHp of
    // the cards of its element (3: all) times its value; -1 when slot 0
    // has no turn left.
    static int Regen_Amount(const PLAYER_INFO* side, const STATUS_INFO_SUB& regen);
    bool _Check_RegeneSub(PLAYER_INFO* side, STATUS_INFO_SUB* regen, int timelineSlot, bool allLines);
    // Only while the side's current line is 0.
    bool _Check_RegeneSub(PLAYER_INFO* side);
    // The player, then the enemy; true when either healed.
    bool _Check_Regene();

    // ---- the conditional revival
    // The first player line below 1 HP when the revival is still to come
    // and the leader carries it; -1 otherwise.
    int Revival_Line() const;
    // Spends the revival on that line: Heal_HP(player, 1, none, 5, true,
    // line), the point reaching that line whatever the player's current
    // line is. False when there was none to spend.
    bool Revive();

    // ---- the verdict
    // Phases 0..9: the enemy's pool is empty / the player's line HP sum S
    // is 0. From phase 10: the enemy's pool is at most S / above S.
    static bool Is_Win(int phase, const PLAYER_INFO& player, const PLAYER_INFO& enemy);
    static bool Is_Lose(int phase, const PLAYER_INFO& player, const PLAYER_INFO& enemy);

    // ---- the end of an exchange
    // The enemy's line advances, follow-ups clear, unique-skill counters
    // grow, statuses lose a turn; when every line was used, startup skills
    // lose a phase, live lines are free again and the phase advances. The
    // player's line becomes -1 and both sides' damage cuts are recomputed
    // (skill may be null). Answers the next mode: MODE_SELECT_LINE,
    // MODE_SUPPORT, or MODE_RESULT once phase is above 9.
    int End_Turn(int& phase, r4BattleSkill* skill);

    // ---- the enemy's display
    // The enemy's current line is drawn in the centre lane: the place shown
    // at display slot 0..8 for an enemy line; -1 outside.
    static int Enemy_PlaceAt(int enemyLine, int slot);
    // The display slot of a place in a row of that table; -1 when none.
    static int Enemy_DisplaySlot(int row, int place);

private:
    // Adds delta to the side's HP (the enemy's one pool, or the player's
    // line as Apply_Damage says), clamped to 0..max, with the bar
    // percentages before and after.
    HpChange applyHpDelta(PLAYER_INFO* side, int amount, float delta, int line);
    void debug(const char* format, int a, int b) const;

    PLAYER_INFO* player_ = nullptr;
    PLAYER_INFO* enemy_ = nullptr;
    r4BattleCal* cal_ = nullptr;
    const BATTLE_TUNING* tuning_ = nullptr;
    r4BattleHost* host_ = nullptr;
    DebugSink debug_;
};
