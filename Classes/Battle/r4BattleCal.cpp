/*
 * Turns the state of the two battle sides into the numbers of one exchange. Read_Tuning copies a
 * reply's ratios into the tuning record and its pinch ratio and gauges into the sides, so it has
 * to run before the Check_ rolls that read them. The rolls leave their outcome in the sides'
 * shield and critical flags, while the remaining helpers derive multipliers, cuts and sums without
 * changing a side. Which HP fields count depends on comparing a side's pointer with the one stored
 * by Set_PlayerInfo, so that call comes first.
 */
#include "Battle/r4BattleCal.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "Battle/r4BattleHost.h"
#include "Battle/r4BattleRandom.h"
#include "Common/PrintMsg.h"

namespace {

const char* const kPath = PRINT_MSG_SOURCE("Battle/r4BattleCal.cpp");

// hp / max for the rolls; a side without a maximum counts as full.
float hpFraction(float hp, float max) {
    // Tested before the maximum, so a side with neither HP nor a maximum counts as empty, not
    // full.
    if (hp <= 0.0f) return 0.0f;
    if (max <= 0.0f) return 1.0f;
    return hp / max;
}

// The critical chance of a side at HP fraction h, as a percentage, and its
// one draw. A pinch ratio of 1 leaves no range to grow over: no chance.
bool rollCritical(float h, float pinchRatio, float skbGauge) {
    // x reduces to (1 - h) / d: 0 at full HP and 1 when h equals the pinch ratio. The chance thus
    // climbs from 30% to 80% of the gauge share. With ratio 0.5, h 0.75 and a full gauge, x is 0.5
    // and p is (0.3 + 0.25 x 0.5) x 100 = 42.5. Below the pinch ratio x passes 1 and p may exceed
    // 100, which simply means certain.
    const float d = 1.0f - pinchRatio;
    const float c = skbGauge > 0.0f ? skbGauge / 100.0f : 0.0f;
    float p = 0.0f;
    if (d != 0.0f) {
        const float x = (d - h * d) / d / d;
        p = (0.3f * c + x * x * (0.8f * c - 0.3f * c)) * 100.0f;
    }
    // Drawn even when p is 0, so the outcome of the formula does not change how many random
    // numbers are used up. The comparison includes equality: a chance of 42.5 accepts remainders 0
    // to 42, and any chance above 0 accepts 0.
    const long r = r4BattleRandom::Draw() % 100;
    return p > 0.0f && static_cast<float>(r) <= p;
}

// A reply's number as a float: one beyond the float range has no float to
// become (converting it is undefined), so it is held to the largest one.
float paramFloat(const picojson::object& o, const char* key) {
    // NaN is dealt with before the clamp, whose ordering tests mean nothing for it.
    const double d = JSON::getDouble(o, key);
    if (std::isnan(d)) return 0.0f;
    return static_cast<float>(std::clamp(d, static_cast<double>(-FLT_MAX), static_cast<double>(FLT_MAX)));
}

}  // namespace

r4BattleCal::r4BattleCal() = default;

// Keeps the pointers only, so both records must outlive their use here. The HP getters and
// Has_UniqueSkill recognise the player by this address; a copy of the player's record would be
// treated as an enemy.
void r4BattleCal::Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy) {
    player_ = player;
    enemy_ = enemy;
}

// The bound is 2 to the power 31 because INT_MAX itself has no exact float. Anything below it
// converts without overflow, the nearest smaller float being 2147483520.
int r4BattleCal::Trunc(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

// Without a scene the battle counts as a normal one and the rolls run.
bool r4BattleCal::tutorial() const { return scene_ && scene_->Is_Tutorial(); }

// The sign is tested before the cast, since a negative index would become a huge size_t. The
// result points into the side's own card list and is good only while that list is unchanged.
const SB_CARD_INFO* r4BattleCal::cardAt(const PLAYER_INFO* side, int index) const {
    if (!side || index < 0 || static_cast<size_t>(index) >= side->cards.size()) return nullptr;
    return &side->cards[static_cast<size_t>(index)];
}

// ---- HP

int r4BattleCal::Get_CurHP(PLAYER_INFO* side) const {
    if (!side) return 0;
    // The lines are added before truncating: three lines of 10.6 give 31, not 30.
    if (side == player_) return Trunc(side->lineHp[0] + side->lineHp[1] + side->lineHp[2]);
    return Trunc(side->hp);
}

int r4BattleCal::Get_MaxHP(PLAYER_INFO* side) const {
    if (!side) return 0;
    if (side == player_) return Trunc(side->lineMaxHp[0] + side->lineMaxHp[1] + side->lineMaxHp[2]);
    return Trunc(side->maxHp);
}

int r4BattleCal::Get_MaxHP(int line) const {
    if (!PLAYER_INFO::validLine(line)) {
        Print_Msg(2, kPath, __LINE__, "Get_MaxHP iLine = %d error", line);
        return 0;
    }
    if (!player_) {
        Print_Msg(2, kPath, __LINE__, "Get_MaxHP _playerInfo = null");
        return 0;
    }
    // Truncated per line, so the three results can add up to less than the player's total from the
    // other overload.
    return Trunc(player_->lineMaxHp[line]);
}

bool r4BattleCal::Get_EnemyPinch() const {
    if (!enemy_ || enemy_->maxHp <= 0.0f) return false;
    // A ratio of 0 switches pinch off; without that test a side at 0 HP would satisfy 0 >= 0. The
    // limit itself counts: 250 of 1000 is a pinch at ratio 0.25.
    return enemy_->pinchRatio > 0.0f && enemy_->pinchRatio >= enemy_->hp / enemy_->maxHp;
}

bool r4BattleCal::Get_UserPinch(int line) const {
    if (!player_ || !PLAYER_INFO::validLine(line)) return false;
    // The whole-number maximum is used, so a line whose maximum is below 1 is treated as having
    // none.
    const int max = Get_MaxHP(line);
    if (max <= 0) return false;
    return player_->pinchRatio > 0.0f && player_->pinchRatio >= player_->lineHp[line] / static_cast<float>(max);
}

// ---- attack and damage cut

int r4BattleCal::Get_AtkAdjustUnique(const SB_CARD_INFO* card) {
    if (!card) return 0;
    // Each active slot adds a share of the base attack, not of the running sum, and the sum is
    // truncated after every slot. Base 15 with two slots of 0.1 goes 1.5 to 1, then 2.5 to 2,
    // where adding first would give 3. Merging the steps changes results.
    const STATUS_INFO_SUB& power = card->statusInfo[SB_CARD_INFO::STATUS_POWER];
    int s = 0;
    for (int i = 0; i < 9; ++i) {
        if (power.turn[i] > 0) s = Trunc(static_cast<float>(s) + static_cast<float>(card->baseAtk) * power.value[i]);
    }
    return s;
}

int r4BattleCal::Get_AtkAdjust(const SB_CARD_INFO* card) {
    if (!card) return 0;
    // The first term is negative when atk has fallen below baseAtk. With atk 130, base 100 and one
    // power slot of 0.25 the result is 30 + 25 = 55.
    return (card->atk - card->baseAtk) + Get_AtkAdjustUnique(card);
}

float r4BattleCal::Get_DamagePercent(const SB_CARD_INFO* card) {
    if (!card) return 0.0f;
    const STATUS_INFO_SUB& down = card->statusInfo[SB_CARD_INFO::STATUS_DAMAGE_DOWN];
    const STATUS_INFO_SUB& shieldDown = card->statusInfo[SB_CARD_INFO::STATUS_SHIELD_DOWN];
    // a is the damage still let through, so several active slots multiply instead of adding up:
    // two of 0.5 leave 25, not 0.
    float a = 100.0f;
    for (int i = 0; i < 9; ++i) {
        if (down.turn[i] > 0) a = a * (1.0f - down.value[i]);
    }
    // Here the meaning flips from damage let through to damage cut. With a at 25 and damageDown
    // 0.2, 20 gets through and b is 80; a shield-down slot of 0.5 then halves the cut to 40.
    // Shield-down weakens the cut, so it must be applied after the flip.
    float b = 100.0f - a * (1.0f - card->damageDown);
    for (int i = 0; i < 9; ++i) {
        if (shieldDown.turn[i] > 0) b = b * (1.0f - shieldDown.value[i]);
    }
    if (b >= 100.0f) return 100.0f;
    if (b < 0.0f) return 0.0f;
    return b;
}

// Equal elements and codes outside 0..2 give false, so false does not mean the defender is
// stronger.
bool r4BattleCal::Is_ElementStronger(int attacker, int defender) {
    switch (attacker) {
        case 0: return defender == 1;  // power beats technique
        case 1: return defender == 2;  // technique beats speed
        case 2: return defender == 0;  // speed beats power
        default: return false;
    }
}

// ---- rolls

void r4BattleCal::Check_CriticalShield(PLAYER_INFO* side) {
    if (tutorial() || !side) return;
    const float c = side->skbGauge > 0.0f ? side->skbGauge / 100.0f : 0.0f;
    // The chance grows with the square of the gauge: 100 gives 30, 50 gives 7.5. In the tutorial
    // the shield flag keeps its earlier value.
    const float p = c * c * 0.3f * 100.0f;
    const long r = r4BattleRandom::Draw() % 100;
    side->shield = p > 0.0f && p >= static_cast<float>(r);
}

void r4BattleCal::Check_EnemyCriticalAttack() {
    if (tutorial() || !enemy_) return;
    // An enemy in pinch is critical for certain and uses no random number, unlike the other path.
    if (Get_EnemyPinch()) {
        enemy_->critical = true;
        return;
    }
    enemy_->critical = rollCritical(hpFraction(enemy_->hp, enemy_->maxHp), enemy_->pinchRatio, enemy_->skbGauge);
}

void r4BattleCal::Check_PlayerCriticalAttack() {
    if (tutorial() || !player_ || !PLAYER_INFO::validLine(player_->line)) return;
    const int line = player_->line;
    // Only the current line's HP counts. There is no pinch shortcut as for the enemy: the chance
    // scales with the gauge, so an empty gauge means no critical even at very low HP.
    const float h = hpFraction(player_->lineHp[line], static_cast<float>(Get_MaxHP(line)));
    player_->critical = rollCritical(h, player_->pinchRatio, player_->skbGauge);
}

// ---- lines and unique skills

int r4BattleCal::Get_LeaderElement(const PLAYER_INFO* side, int line) const {
    // The first matching leader in list order wins. A null side falls through to the log line, and
    // its 0 cannot be told from a real element 0.
    if (side) {
        for (const SB_CARD_INFO& card : side->cards) {
            if (card.leader && card.line == line) return card.element;
        }
    }
    // Enemy decks may leave a line without a leader: a plain log line, not an
    // error box and server post in the middle of an exchange.
    Print_Msg(4, kPath, __LINE__, "Get_LeaderElement line = %d error", line);
    return 0;
}

int r4BattleCal::Get_WaitUniqueTurn(const PLAYER_INFO* side, int index) const {
    const SB_CARD_INFO* card = cardAt(side, index);
    return card ? JSON::getInteger(card->uniqueSkill.params, "wait_turn") : 0;
}

bool r4BattleCal::Has_UniqueSkill(const PLAYER_INFO* side, int index) const {
    const SB_CARD_INFO* card = cardAt(side, index);
    if (!card) return false;
    if (card->uniqueSkill.type < 1 || !card->hasUniqueSkill || card->uniqueSkill.done) return false;
    // Only the player's cards depend on a living line; other sides' cards skip this test.
    if (side == player_) {
        // A player card off the three lines stands on no live line.
        if (!PLAYER_INFO::validLine(card->line) || side->lineHp[card->line] <= 0.0f) return false;
    }
    return true;
}

bool r4BattleCal::Is_UniqueSkill(const PLAYER_INFO* side, int index) const {
    if (index >= 9) {
        Print_Msg(2, kPath, __LINE__, "id =%d error", index);
        return false;
    }
    // Also rejects a negative or missing index, which makes the card pointer below non-null. Only
    // slot 0 of the stun status is looked at.
    if (!Has_UniqueSkill(side, index)) return false;
    const SB_CARD_INFO* card = cardAt(side, index);
    return card->statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] <= 0 &&
           card->uniqueSkill.turn >= Get_WaitUniqueTurn(side, index) && !card->uniqueSkill.done;
}

int r4BattleCal::Get_RemainUniqueTurn(const PLAYER_INFO* side, int index) const {
    const SB_CARD_INFO* card = cardAt(side, index);
    if (!card) return 0;
    const int remain = Get_WaitUniqueTurn(side, index) - card->uniqueSkill.turn;
    if (remain < 0) return 0;
    // 99 is still returned as it is, while 100 and anything above become 100. A stunned card can
    // show 0 turns left and still fail Is_UniqueSkill.
    if (remain > 99) return 100;
    return remain;
}

namespace {

// Dereferences side unchecked, so each caller tests for null first. The line is only compared,
// never used as an index; one without cards sums to 0.
template <class Member>
int lineSum(const PLAYER_INFO* side, int line, Member member) {
    int sum = 0;
    for (const SB_CARD_INFO& card : side->cards) {
        if (card.line == line) sum += card.*member;
    }
    return sum;
}

}  // namespace

int r4BattleCal::Get_OvalAtk(const PLAYER_INFO* side, int line) const {
    if (!side) {
        Print_Msg(2, kPath, __LINE__, "Get_OvalAtk info = null");
        return 0;
    }
    return lineSum(side, line, &SB_CARD_INFO::ovalAtk);
}

int r4BattleCal::Get_MaxAtk(const PLAYER_INFO* side, int line) const {
    if (!side) {
        Print_Msg(2, kPath, __LINE__, "Get_MaxAtk info = null");
        return 0;
    }
    return lineSum(side, line, &SB_CARD_INFO::baseAtk);
}

int r4BattleCal::Get_Atk(const PLAYER_INFO* side, int line) const {
    if (!side) {
        Print_Msg(2, kPath, __LINE__, "Get_Atk info = null");
        return 0;
    }
    // Adds atk as stored; the power-status bonus of Get_AtkAdjustUnique is not included.
    return lineSum(side, line, &SB_CARD_INFO::atk);
}

int r4BattleCal::Get_OvalHP(const PLAYER_INFO* side, int line) const {
    if (!side) {
        Print_Msg(2, kPath, __LINE__, "Get_OvalHP info = null");
        return 0;
    }
    return lineSum(side, line, &SB_CARD_INFO::ovalHp);
}

// ---- the exchange's tuning

void r4BattleCal::Read_Tuning(const picojson::object& reply, BATTLE_TUNING& tuning, PLAYER_INFO* player,
                              PLAYER_INFO* enemy) {
    tuning.advantageRatio = paramFloat(reply, "advantage_ratio");
    tuning.disadvantageRatio = paramFloat(reply, "disadvantage_ratio");
    tuning.damageLowerOffset = paramFloat(reply, "damage_lower_offset");
    tuning.damageUpperOffset = paramFloat(reply, "damage_upper_offset");
    // A missing or tiny factor leaves the tuning's earlier value in place, so a reply without it
    // does not wipe out critical hits.
    const float criticalAttack = paramFloat(reply, "critical_attack_ratio");
    if (criticalAttack > 0.1f) tuning.criticalAttackRatio = criticalAttack;
    const float criticalDefence = paramFloat(reply, "critical_defence_raito");
    if (criticalDefence > 0.1f) tuning.criticalDefenceRatio = criticalDefence;
    const float pinch = paramFloat(reply, "critical_mode_hp_ratio");
    if (player) {
        player->pinchRatio = pinch;
        player->skbGauge = paramFloat(reply, "attack_skb_gauge");
        player->revived = false;
    }
    if (enemy) {
        enemy->pinchRatio = pinch;
        enemy->skbGauge = paramFloat(reply, "defense_skb_gauge");
        enemy->revived = false;
    }
}

float r4BattleCal::Get_AttackRatio(bool critical, int a, int e, const BATTLE_TUNING& tuning) {
    // A critical replaces the element multiplier and does not stack with it.
    if (critical) return tuning.criticalAttackRatio;
    if (Is_ElementStronger(a, e)) return tuning.advantageRatio;
    if (a == e) return 1.0f;
    return tuning.disadvantageRatio;
}

int r4BattleCal::Get_DamageSpread(int damage, const BATTLE_TUNING& tuning) {
    // The upper end is not reached: offsets -0.25 and 0.25 give range 50, draws 0 to 49 and
    // percentages 75 to 124, so 200 damage becomes 150 to 248.
    const int range = Trunc((tuning.damageUpperOffset - tuning.damageLowerOffset) * 100.0f);
    // Offsets less than 0.01 apart, or in the wrong order, leave no spread
    // to draw from (and no modulo by zero or by a negative range).
    const long draw = range > 0 ? r4BattleRandom::Draw() % range : 0;
    const float pct = tuning.damageLowerOffset * 100.0f + 100.0f + static_cast<float>(draw);
    return Trunc(static_cast<float>(damage) * pct / 100.0f);
}

float r4BattleCal::Get_LineDamageCut(const PLAYER_INFO* side) {
    if (!side || !PLAYER_INFO::validLine(side->line)) return 0.0f;
    float cut = 0.0f;
    for (const SB_CARD_INFO& card : side->cards) {
        // The divisor is fixed: one card cutting 60 on its own line contributes 20, and three such
        // cards reach 60.
        if (card.line == side->line) cut += Get_DamagePercent(&card) / 3.0f;
    }
    return cut;
}
