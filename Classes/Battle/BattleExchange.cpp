/*
 * Works out one exchange between the player's side and the enemy's, from the rolls through damage,
 * heals, regeneration and revival to the verdict and the step to the next exchange. Set_PlayerInfo
 * must come first: several methods tell the sides apart by comparing pointers with the stored
 * ones. The player has hit points per line, the enemy one pool. Attack_Damage only computes;
 * _Attack hands the result to the host, while Apply_Damage and Apply_Heal change the hit points.
 * End_Turn closes the exchange and resets what the earlier steps left on both sides.
 */
#include "Battle/BattleExchange.h"

#include <cstdio>

#include "Battle/BattleRouting.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHost.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattleRandom.h"
#include "Battle/r4BattleSkill.h"
#include "Common/UtilFunc.h"

namespace {

// Display slot i of the enemy shows the card of this place, by enemy line.
const int kEnemyDisplay[3][9] = {{3, 4, 5, 0, 1, 2, 6, 7, 8}, {6, 7, 8, 3, 4, 5, 0, 1, 2}, {0, 1, 2, 6, 7, 8, 3, 4, 5}};

float percentOf(float hp, float max) {
    // A side without maximum hit points reads 0 percent instead of dividing by zero.
    if (max <= 0.0f) return 0.0f;
    float p = hp / max * 100.0f;
    UtilFunc::limitCheck(&p, 100.0f, 0.0f);
    return p;
}

// Both values become float before the division; as ints, 1 / 2 would give 0 and every threshold
// test would pass.
float ratio(int a, int b) { return static_cast<float>(a) / static_cast<float>(b); }

}  // namespace

void BattleExchange::Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy) {
    player_ = player;
    enemy_ = enemy;
}

void BattleExchange::debug(const char* format, int a, int b) const {
    if (!debug_) return;
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    debug_(text);
}

// ---- the exchange

void BattleExchange::Roll() {
    if (!cal_) return;
    cal_->Check_PlayerCriticalAttack();
    cal_->Check_EnemyCriticalAttack();
    cal_->Check_CriticalShield(player_);
    cal_->Check_CriticalShield(enemy_);
}

bool BattleExchange::Is_Stunned(const SB_CARD_INFO& card) {
    // Only the first turn slot counts; it falls by one in each End_Turn, so a stun of 2 lasts
    // until the second call.
    return card.statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] > 0;
}

// Sums the attacking cards, applies the attacker's leader bonuses, then the spread, the defender's
// line cut, the shield and the player's defence. Every stage converts back to int before the next,
// so changing the order can change the result. No hit points are touched.
int BattleExchange::Attack_Damage(PLAYER_INFO* attacker, PLAYER_INFO* defender, bool playerDefends) {
    if (!attacker || !defender || !cal_) return 0;
    static const BATTLE_TUNING kDefaults;
    const BATTLE_TUNING& tuning = tuning_ ? *tuning_ : kDefaults;
    const int a = cal_->Get_LeaderElement(attacker, attacker->line);
    const int e = cal_->Get_LeaderElement(defender, defender->line);

    int d = 0;
    for (const SB_CARD_INFO& card : attacker->cards) {
        if (Is_Stunned(card)) continue;
        float f = 1.0f;
        // In a follow-up, tuigeki cards of every line strike, each scaled by its own leader
        // skill's "effect". Otherwise only the cards on the current line do, at full strength.
        if (attacker->followUpDone) {
            if (!card.tuigeki) continue;
            f = static_cast<float>(JSON::getDouble(card.leaderSkill.params, "effect"));
        } else if (card.line != attacker->line) {
            continue;
        }
        const float g = r4BattleCal::Get_AttackRatio(attacker->critical, a, e, tuning);
        // The running sum becomes an int after each card, so fractions do not build up across
        // cards. The unique adjustment is added afterwards and is scaled by neither g nor f.
        d = r4BattleCal::Trunc(static_cast<float>(d) + static_cast<float>(card.atk) * g * f) +
            r4BattleCal::Get_AtkAdjustUnique(&card);
    }

    const float df = static_cast<float>(d);
    // Applies strictly below the threshold: at a leaderAttackUpHp of 0.5, a side with exactly half
    // its hit points gets nothing. The bonus is a share on top, so 0.5 turns 1000 into 1500.
    if (attacker->leaderAttackUp > 0.0f &&
        ratio(cal_->Get_CurHP(attacker), cal_->Get_MaxHP(attacker)) < attacker->leaderAttackUpHp) {
        const int before = d;
        d = r4BattleCal::Trunc(df + df * attacker->leaderAttackUp);
        debug("Leader AttackUp %d -> %d", before, d);
    }
    if (attacker == player_) {
        int live = 0;
        for (float hp : attacker->lineHp)
            if (hp > 0.0f) ++live;
        // This value is a plain factor for the last living line: 1.5 turns 1000 into 1500.
        // leaderAttackAllUp below is an added share instead, so there 0.5 does the same.
        if (attacker->leaderAttackHiUp > 0.0f && live == 1) {
            const int before = d;
            d = r4BattleCal::Trunc(static_cast<float>(d) * attacker->leaderAttackHiUp);
            debug("Leader AttackHiUp %d -> %d", before, d);
        }
        if (attacker->leaderAttackAllUp > 0.0f && live == PLAYER_INFO::kLines) {
            const int before = d;
            d = r4BattleCal::Trunc(static_cast<float>(d) + static_cast<float>(d) * attacker->leaderAttackAllUp);
            debug("Leader AttackAllUp %d -> %d", before, d);
        }
    }

    int m = r4BattleCal::Get_DamageSpread(d, tuning);
    const float cut = r4BattleCal::Get_LineDamageCut(defender);
    // The cut is in percent and the shield is a factor on what remains: 500 with a cut of 20
    // becomes 400, then 200 at a ratio of 0.5.
    m = m - r4BattleCal::Trunc(static_cast<float>(m) * cut / 100.0f);
    if (defender->shield) m = r4BattleCal::Trunc(static_cast<float>(m) * tuning.criticalDefenceRatio);
    if (playerDefends && defender == player_) {
        const int before = m;
        // A non-negative draw gives 40 to 59, the percentage that still gets through. A draw of 27
        // gives 47, so 200 becomes 94.
        const long share = r4BattleRandom::Draw() % 20 + 40;
        m = r4BattleCal::Trunc(static_cast<float>(m) * static_cast<float>(share) / 100.0f);
        debug("Defend attack %d -> %d", before, m);
    }
    return m;
}

BATTLE_LOG_INFO BattleExchange::_Attack(PLAYER_INFO* attacker, PLAYER_INFO* defender, bool playerDefends) {
    if (!attacker || !defender) return BATTLE_LOG_INFO();
    const int m = Attack_Damage(attacker, defender, playerDefends);
    if (!host_) return BATTLE_LOG_INFO();
    host_->Damage_HP(defender, m, true, -1, 0);
    // The log gets the damage as computed here, whatever the host makes of it.
    r4BattleLog* log = host_->Get_BattleLog();
    return log ? log->Log_Attack(attacker, defender, m) : BATTLE_LOG_INFO();
}

// Succeeds at most once per side until End_Turn clears the flag. It takes an unstunned tuigeki
// card on the current line to start one, but the flag then switches Attack_Damage to the tuigeki
// cards of all lines. The normal attack must therefore be computed before this call.
bool BattleExchange::Take_FollowUp(PLAYER_INFO* side) {
    if (!side || side->followUpDone) return false;
    for (const SB_CARD_INFO& card : side->cards) {
        if (Is_Stunned(card) || !card.tuigeki || card.line != side->line) continue;
        side->followUpDone = true;
        return true;
    }
    return false;
}

// ---- damage and heals

BattleExchange::HpChange BattleExchange::Apply_Damage(PLAYER_INFO* side, int damage, int line) {
    HpChange c;
    if (!side || !cal_) return c;
    // A share taken off below the hit point threshold: 0.25 turns 400 into 300, and the reduced
    // figure is the one reported.
    if (side->leaderDamageDown > 0.0f &&
        ratio(cal_->Get_CurHP(side), cal_->Get_MaxHP(side)) < side->leaderDamageDownHp) {
        const int before = damage;
        damage = r4BattleCal::Trunc(static_cast<float>(damage) - static_cast<float>(damage) * side->leaderDamageDown);
        debug("Leader DamageDown %d -> %d", before, damage);
    }
    return applyHpDelta(side, damage, -static_cast<float>(damage), line);
}

BattleExchange::HpChange BattleExchange::Apply_Heal(PLAYER_INFO* side, int amount, int line) {
    if (!side || !cal_) return HpChange();
    return applyHpDelta(side, amount, static_cast<float>(amount), line);
}

// Shared by damage and heals; delta carries the sign and amount the figure to report. A player
// line with 50 of 200 hit by 80 goes from 25 to 0 percent, yet amount stays 80. The side's current
// line wins over the argument, which counts only while that line is -1. An invalid line changes
// nothing and leaves applied false.
BattleExchange::HpChange BattleExchange::applyHpDelta(PLAYER_INFO* side, int amount, float delta, int line) {
    HpChange c;
    c.amount = amount;
    if (side != player_) {
        c.before = percentOf(side->hp, side->maxHp);
        side->hp += delta;
        UtilFunc::limitCheck(&side->hp, side->maxHp, 0.0f);
        c.after = percentOf(side->hp, side->maxHp);
        c.applied = true;
        return c;
    }
    const int l = side->line == -1 ? line : side->line;
    if (!PLAYER_INFO::validLine(l)) return c;
    const float max = static_cast<float>(cal_->Get_MaxHP(l));
    c.line = l;
    c.before = percentOf(side->lineHp[l], max);
    side->lineHp[l] += delta;
    UtilFunc::limitCheck(&side->lineHp[l], max, 0.0f);
    c.after = percentOf(side->lineHp[l], max);
    c.applied = true;
    return c;
}

bool BattleExchange::Heal_Qualifies(const PLAYER_INFO* side, const SB_CARD_INFO& card, const STATUS_INFO_SUB* filter,
                                    bool allLines) {
    if (!side) return false;
    if (!allLines && card.line != side->line) return false;
    if (!filter) return true;
    // Target 3 stands for every element and passes whatever the turn count; a single element also
    // needs turns left.
    return (filter->turn[0] > 0 && filter->target[0] == card.element) || filter->target[0] == 3;
}

// Takes a percentage of the summed card hp over all lines, stunned cards included: 300 and 500 at
// 10 percent give 80.
int BattleExchange::Heal_PerAmount(const PLAYER_INFO* side, float percent, int element) {
    if (!side) return 0;
    int sum = 0;
    for (const SB_CARD_INFO& card : side->cards)
        if (element == 3 || card.element == element) sum += card.hp;
    return r4BattleCal::Trunc(static_cast<float>(sum) * percent / 100.0f);
}

// ---- regeneration

int BattleExchange::Regen_Amount(const PLAYER_INFO* side, const STATUS_INFO_SUB& regen) {
    // -1 means no regeneration is running, as distinct from an amount of 0. Here value is a
    // fraction of baseHp, not a percentage of hp: 0.5 of 1000 gives 500.
    if (!side || regen.turn[0] < 1) return -1;
    int sum = 0;
    for (const SB_CARD_INFO& card : side->cards)
        if (regen.target[0] == 3 || card.element == regen.target[0]) sum += card.baseHp;
    return r4BattleCal::Trunc(static_cast<float>(sum) * regen.value[0]);
}

bool BattleExchange::_Check_RegeneSub(PLAYER_INFO* side, STATUS_INFO_SUB* regen, int timelineSlot, bool allLines) {
    if (!side || !regen || !host_) return false;
    const int amount = Regen_Amount(side, *regen);
    if (amount < 0) return false;
    return host_->Heal_HP(side, amount, regen, timelineSlot, allLines, 0);
}

// Must run before End_Turn, which sets the player's line to -1 and moves the enemy's on.
bool BattleExchange::_Check_RegeneSub(PLAYER_INFO* side) {
    // Only on line 0: the enemy's current line turns every exchange, so it
    // regenerates every third one.
    if (!side || side->line != 0) return false;
    return _Check_RegeneSub(side, &side->regen, TIMELINE_EXCHANGE, false);
}

bool BattleExchange::_Check_Regene() {
    // Both sides are called before the results are combined; inside the || a success of the player
    // would skip the enemy.
    const bool player = _Check_RegeneSub(player_);
    const bool enemy = _Check_RegeneSub(enemy_);
    return player || enemy;
}

// ---- the conditional revival

int BattleExchange::Revival_Line() const {
    if (!player_ || player_->revived || !(player_->leaderRevival > 0.0f)) return -1;
    // The lowest such line wins, and less than one hit point already counts as dead.
    for (int l = 0; l < PLAYER_INFO::kLines; ++l)
        if (player_->lineHp[l] < 1.0f) return l;
    return -1;
}

bool BattleExchange::Revive() {
    const int line = Revival_Line();
    if (line < 0 || !host_) return false;
    // Set before the heal and not cleared here, so a second call finds no line to revive.
    player_->revived = true;
    if (debug_) debug_("LeaderSkill::ConditionalRevival");
    // Heal_HP takes its line argument only while the side has no current
    // line; at the end of an exchange the current line is the one that just
    // fought, which need not be the dead one. The heal goes to the line the
    // revival names, with every card of the side qualifying either way.
    const int current = player_->line;
    player_->line = -1;
    host_->Heal_HP(player_, 1, nullptr, TIMELINE_EXCHANGE, true, line);
    player_->line = current;
    return true;
}

// ---- the verdict

namespace {
int lineSum(const PLAYER_INFO& player) {
    // The fractions are added before the conversion: lines at 0.6, 0.6 and 0 count as 1.
    return r4BattleCal::Trunc(player.lineHp[0] + player.lineHp[1] + player.lineHp[2]);
}
}  // namespace

// Up to phase 9 the enemy must be down. After that the totals are compared and a tie goes to the
// player: 500 against 500 wins. Is_Lose is the exact opposite there, while up to phase 9 both can
// be false and the battle goes on.
bool BattleExchange::Is_Win(int phase, const PLAYER_INFO& player, const PLAYER_INFO& enemy) {
    if (phase <= 9) return enemy.hp <= 0.0f;
    return enemy.hp <= static_cast<float>(lineSum(player));
}

bool BattleExchange::Is_Lose(int phase, const PLAYER_INFO& player, const PLAYER_INFO& enemy) {
    if (phase <= 9) return lineSum(player) <= 0;
    return enemy.hp > static_cast<float>(lineSum(player));
}

// ---- the end of an exchange

int BattleExchange::End_Turn(int& phase, r4BattleSkill* skill) {
    if (!player_ || !enemy_) return MODE_SELECT_LINE;
    // Read before the flags are cleared below. A phase ends once all three lines are used.
    const bool allUsed = player_->lineUsed[0] && player_->lineUsed[1] && player_->lineUsed[2];
    enemy_->line = (enemy_->line + 1) % 3;
    player_->followUpDone = false;
    enemy_->followUpDone = false;
    for (PLAYER_INFO* side : {player_, enemy_}) {
        for (SB_CARD_INFO& card : side->cards) {
            // Runs every exchange: a skill's counter rises until the skill is done, while status
            // turns fall and stop at 0.
            if (!card.uniqueSkill.done) ++card.uniqueSkill.turn;
            for (STATUS_INFO_SUB& group : card.statusInfo)
                for (int32_t& turn : group.turn) {
                    --turn;
                    UtilFunc::limitCheck(&turn, 999, 0);
                }
        }
    }
    int next = MODE_SELECT_LINE;
    if (allUsed) {
        for (PLAYER_INFO* side : {player_, enemy_})
            for (STARTUP_SKILL& s : side->startupSkills) {
                // Startup skills count down once per phase, not per exchange.
                --s.state;
                UtilFunc::limitCheck(&s.state, 10, 0);
            }
        for (int l = 0; l < PLAYER_INFO::kLines; ++l)
            if (player_->lineHp[l] > 0.0f) player_->lineUsed[l] = false;
        // phase is the caller's own variable. Going from 9 to 10 ends the battle and makes Is_Win
        // and Is_Lose compare totals. Lines without hit points keep their used mark, so with one
        // dead line the next phase takes two exchanges.
        ++phase;
        next = phase > 9 ? MODE_RESULT : MODE_SUPPORT;
    }
    player_->line = -1;
    if (skill) {
        // Comes after the turn counters have dropped and the player's line is cleared, so it works
        // on the state of the next exchange.
        skill->Recal_DamageDown(player_);
        skill->Recal_DamageDown(enemy_);
    }
    return next;
}

// ---- the enemy's display

int BattleExchange::Enemy_PlaceAt(int enemyLine, int slot) {
    if (!PLAYER_INFO::validLine(enemyLine) || slot < 0 || slot > 8) return -1;
    return kEnemyDisplay[enemyLine][slot];
}

int BattleExchange::Enemy_DisplaySlot(int row, int place) {
    // Each row of the table holds every place once, so the search finds a single slot; a place
    // outside 0 to 8 gives -1.
    if (!PLAYER_INFO::validLine(row)) return -1;
    for (int s = 0; s < 9; ++s)
        if (kEnemyDisplay[row][s] == place) return s;
    return -1;
}
