// The battle calculations: element advantage, HP sums and pinch, attack
// bonuses and damage cuts, the three rolls on scripted draws (their order
// included), line leaders, unique-skill readiness, and the exchange tuning:
// reading the reply, the multipliers and the damage spread.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "Battle/r4BattleCal.h"
#include "BattleTestKit.h"

using namespace battle_test;

namespace {

// Every roll test shares this setup: two sides, a recording host and a calculator joined to all
// three. Expected chances rest on draws scripted beforehand. A draw past the script answers 0, the
// luckiest value, so tests that expect no draw check the taken count as well.
class BattleCal : public ::testing::Test {
protected:
    void SetUp() override {
        // The script and its counters are static, so they outlive a test. Installing without
        // values empties them and puts the scripted source in place before anything can roll.
        Draws::install();
        // The calculator gets the addresses of the fixture's own sides, so a test can change
        // player or enemy between two calls and the next call sees it.
        cal.Set_PlayerInfo(&player, &enemy);
        cal.Set_Scene(&host);
    }
    // The source is static too, so it is taken out here and later tests do not go on drawing from
    // this script.
    void TearDown() override { Draws::remove(); }

    PLAYER_INFO player;
    PLAYER_INFO enemy;
    FakeHost host;
    r4BattleCal cal;
};

// The relation is a ring: 0 beats 1, 1 beats 2 and 2 beats 0. It has a direction, so the swapped
// pair is listed as false. The values 3 and -1 stand outside the ring and neither beat nor lose to
// the elements paired with them here.
TEST(BattleCalElements, AdvantageMatrix) {
    struct Row {
        int attacker, defender;
        bool stronger;
    };
    const Row rows[] = {
        {0, 0, false}, {0, 1, true},  {0, 2, false},  // power beats technique
        {1, 0, false}, {1, 1, false}, {1, 2, true},   // technique beats speed
        {2, 0, true},  {2, 1, false}, {2, 2, false},  // speed beats power
        {3, 0, false}, {3, 1, false}, {-1, 0, false}, {-1, 2, false},
        {0, 3, false}, {2, -1, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r4BattleCal::Is_ElementStronger(r.attacker, r.defender), r.stronger) << r.attacker << " vs " << r.defender;
}

TEST(BattleCalElements, AttackRatioPicksCriticalThenElement) {
    // The three ratios differ from each other and from the neutral 1.0, so each result shows which
    // branch was taken. They are exact in binary, which makes the plain equality checks sound.
    BATTLE_TUNING t;
    t.advantageRatio = 2.5f;
    t.disadvantageRatio = 0.25f;
    t.criticalAttackRatio = 3.0f;
    EXPECT_EQ(r4BattleCal::Get_AttackRatio(false, 0, 1, t), 2.5f);
    EXPECT_EQ(r4BattleCal::Get_AttackRatio(false, 1, 1, t), 1.0f);
    // Attacker 1 against defender 0 is the matrix's 0-beats-1 pair seen from the losing side, so
    // the disadvantage ratio applies.
    EXPECT_EQ(r4BattleCal::Get_AttackRatio(false, 1, 0, t), 0.25f);
    EXPECT_EQ(r4BattleCal::Get_AttackRatio(true, 1, 0, t), 3.0f);  // replaces the element multiplier
    EXPECT_EQ(r4BattleCal::Get_AttackRatio(true, 1, 1, t), 3.0f);
}

TEST(BattleCalElements, TruncTowardZeroAndSafeEnds) {
    EXPECT_EQ(r4BattleCal::Trunc(2.9f), 2);
    EXPECT_EQ(r4BattleCal::Trunc(-2.9f), -2);
    // In C++ a plain cast of NaN or of a float beyond the int range is undefined, so Trunc has to
    // settle these inputs itself: 0 for NaN, the nearest int limit for the rest.
    EXPECT_EQ(r4BattleCal::Trunc(NAN), 0);
    EXPECT_EQ(r4BattleCal::Trunc(INFINITY), INT_MAX);
    EXPECT_EQ(r4BattleCal::Trunc(-1e20f), INT_MIN);
}

TEST_F(BattleCal, HpSumsTruncateTheFloatSum) {
    // Three times 0.6 is 1.8, which truncates to 1. Truncating line by line would give 0 and make
    // a side with HP left look dead.
    player.lineHp[0] = 0.6f;
    player.lineHp[1] = 0.6f;
    player.lineHp[2] = 0.6f;
    // The maximums add up to 601.25, so 601 is expected; truncating each line first would lose one
    // point and give 600.
    player.lineMaxHp[0] = 100.5f;
    player.lineMaxHp[1] = 200.25f;
    player.lineMaxHp[2] = 300.5f;
    player.hp = 999.0f;  // not read for the player
    enemy.hp = 1234.9f;
    enemy.maxHp = 5000.7f;
    EXPECT_EQ(cal.Get_CurHP(&player), static_cast<int>(0.6f + 0.6f + 0.6f));
    EXPECT_EQ(cal.Get_MaxHP(&player), static_cast<int>(100.5f + 200.25f + 300.5f));
    EXPECT_EQ(cal.Get_CurHP(&enemy), 1234);
    EXPECT_EQ(cal.Get_MaxHP(&enemy), 5000);
    EXPECT_EQ(cal.Get_CurHP(nullptr), 0);
    // The overload that takes an int answers for a single player line: 200.25 becomes 200.
    EXPECT_EQ(cal.Get_MaxHP(1), 200);
}

TEST_F(BattleCal, MaxHpOfBadLineOrNoPlayerIsZeroWithDiagnostic) {
    // The capture has to exist before the first bad call, because its constructor switches posting
    // on and takes over the sender.
    Diagnostics diag;
    EXPECT_EQ(cal.Get_MaxHP(3), 0);
    EXPECT_EQ(cal.Get_MaxHP(-1), 0);
    EXPECT_TRUE(diag.any("Get_MaxHP iLine = 3 error"));
    EXPECT_TRUE(diag.any("Get_MaxHP iLine = -1 error"));
    // The match stops before the line number, so edits that move code inside r4BattleCal.cpp do
    // not break it.
    EXPECT_TRUE(diag.any("[ERROR] [jni/../../Classes/Battle/r4BattleCal.cpp line "));
    r4BattleCal lone;
    EXPECT_EQ(lone.Get_MaxHP(0), 0);
    EXPECT_TRUE(diag.any("Get_MaxHP _playerInfo = null"));
}

TEST_F(BattleCal, PinchTests) {
    struct Row {
        float ratio, hp, max;
        bool pinch;
    };
    // The comparison includes the ratio itself: 300 of 1000 pinches at 0.3, 301 does not. The row
    // with a maximum of 0 would divide 0 by 0.
    const Row rows[] = {
        {0.0f, 0.0f, 1000.0f, false},   // a ratio of 0 never pinches
        {0.3f, 300.0f, 1000.0f, true},  // at the ratio
        {0.3f, 301.0f, 1000.0f, false},
        {0.3f, 0.0f, 1000.0f, true},
        {0.3f, 0.0f, 0.0f, false},  // no maximum: no pinch, not a NaN fraction
        {1.0f, 1000.0f, 1000.0f, true},
    };
    for (const Row& r : rows) {
        enemy.pinchRatio = player.pinchRatio = r.ratio;
        enemy.hp = player.lineHp[2] = r.hp;
        enemy.maxHp = player.lineMaxHp[2] = r.max;
        EXPECT_EQ(cal.Get_EnemyPinch(), r.pinch) << r.ratio << " " << r.hp << "/" << r.max;
        EXPECT_EQ(cal.Get_UserPinch(2), r.pinch) << r.ratio << " " << r.hp << "/" << r.max;
    }
    // No line chosen (-1) or beyond the lines: no, and nothing read.
    player.pinchRatio = 0.5f;
    // The ratio is above 0 at this point, so the refusal comes from the line number and not from
    // the zero-ratio rule.
    EXPECT_FALSE(cal.Get_UserPinch(-1));
    EXPECT_FALSE(cal.Get_UserPinch(3));
    r4BattleCal lone;
    EXPECT_FALSE(lone.Get_EnemyPinch());
    EXPECT_FALSE(lone.Get_UserPinch(0));
}

TEST(BattleCalCards, AtkAdjustTruncatesAfterEverySlot) {
    // The base attack of 333 is what the slots multiply; the current attack of 400 set next must
    // not leak into their share.
    SB_CARD_INFO c = makeCard(0, 0, 333);
    c.atk = 400;
    STATUS_INFO_SUB& power = c.statusInfo[SB_CARD_INFO::STATUS_POWER];
    power.turn[0] = 2;
    power.value[0] = 0.1f;
    power.turn[4] = 1;
    power.value[4] = 0.1f;
    // With no turns left the slot is skipped. Were it counted, it would add 333 x 5 = 1665.
    power.turn[5] = 0;  // spent
    power.value[5] = 5.0f;
    // The expected value repeats the float steps: 33.3 becomes 33, then 33 + 33.3 = 66.3 becomes
    // 66. A single sum of 66.6 would also give 66, so only the 0.15 case further down tells the
    // two ways apart.
    int expected = static_cast<int>(0.0f + 333.0f * 0.1f);
    expected = static_cast<int>(static_cast<float>(expected) + 333.0f * 0.1f);
    EXPECT_EQ(expected, 66);
    EXPECT_EQ(r4BattleCal::Get_AtkAdjustUnique(&c), expected);
    // The 67 is the card's own gain, 400 - 333, so the full adjustment is 67 + 66 = 133.
    EXPECT_EQ(r4BattleCal::Get_AtkAdjust(&c), 67 + expected);

    power.value[0] = power.value[4] = 0.15f;  // 49.95 twice: steps give 49 + 49, one sum 99
    EXPECT_EQ(r4BattleCal::Get_AtkAdjustUnique(&c), 98);
    EXPECT_EQ(r4BattleCal::Get_AtkAdjustUnique(nullptr), 0);
    EXPECT_EQ(r4BattleCal::Get_AtkAdjust(nullptr), 0);
}

// The result is the percentage cut off. Each cut shrinks what is left of 100, the card's own cut
// comes last, and shield-down slots then shrink the cut itself. With 0.2 and 0.1 what is left goes
// 80, 72, so the cut is 28; a shield-down of 0.5 halves it to 14.
TEST(BattleCalCards, DamagePercentSlotsAndClamps) {
    struct Row {
        const char* name;
        std::vector<float> downs;    // active damageDown slots
        float cardDown;
        std::vector<float> shields;  // active shieldDown slots
        float expected;
    };
    // These are built in the same order of float operations as the expected results, because the
    // rows are compared for exact equality.
    const float a1 = 100.0f * (1.0f - 0.2f);
    const float a2 = (100.0f * (1.0f - 0.2f)) * (1.0f - 0.5f);
    const Row rows[] = {
        {"none", {}, 0.0f, {}, 100.0f - 100.0f * (1.0f - 0.0f)},
        {"card cut only", {}, 0.25f, {}, 100.0f - 100.0f * (1.0f - 0.25f)},
        {"slot and card", {0.2f}, 0.1f, {}, 100.0f - a1 * (1.0f - 0.1f)},  // 28
        {"with shield down", {0.2f}, 0.1f, {0.5f}, (100.0f - a1 * (1.0f - 0.1f)) * (1.0f - 0.5f)},  // 14
        {"two slots combine", {0.2f, 0.5f}, 0.0f, {}, 100.0f - a2},
        {"full cut clamps to 100", {}, 1.0f, {}, 100.0f},
        {"over-full cut clamps to 100", {}, 1.5f, {}, 100.0f},
        {"negative clamps to 0", {}, 0.5f, {1.5f}, 0.0f},
    };
    for (const Row& r : rows) {
        SB_CARD_INFO c = makeCard(4, 1);
        c.damageDown = r.cardDown;
        for (size_t i = 0; i < r.downs.size(); ++i) {
            // Down slots go to 0 and 2, shield slots count back from 8. The gaps make sure that
            // reading does not stop at the first empty slot.
            c.statusInfo[SB_CARD_INFO::STATUS_DAMAGE_DOWN].turn[i * 2] = 1;  // any slot counts
            c.statusInfo[SB_CARD_INFO::STATUS_DAMAGE_DOWN].value[i * 2] = r.downs[i];
        }
        for (size_t i = 0; i < r.shields.size(); ++i) {
            c.statusInfo[SB_CARD_INFO::STATUS_SHIELD_DOWN].turn[8 - i] = 3;
            c.statusInfo[SB_CARD_INFO::STATUS_SHIELD_DOWN].value[8 - i] = r.shields[i];
        }
        // Spent slots change nothing.
        c.statusInfo[SB_CARD_INFO::STATUS_DAMAGE_DOWN].value[7] = 0.9f;
        // Slot 0 of the shields and slot 7 of the downs are used by none of the rows, so their 0.9
        // stands there without turns and has to be ignored.
        c.statusInfo[SB_CARD_INFO::STATUS_SHIELD_DOWN].value[0] = 0.9f;
        EXPECT_EQ(r4BattleCal::Get_DamagePercent(&c), r.expected) << r.name;
    }
    // The rows compare one formula with another; this line ties them to a plain number, so a slip
    // shared by both would show.
    EXPECT_NEAR(100.0f - a1 * (1.0f - 0.1f), 28.0f, 1e-4f);
    EXPECT_EQ(r4BattleCal::Get_DamagePercent(nullptr), 0.0f);
}

TEST(BattleCalCards, LineCutAlwaysDividesByThree) {
    PLAYER_INFO side;
    side.cards.push_back(makeCard(4, 0));
    side.cards.back().damageDown = 0.3f;
    side.cards.push_back(makeCard(0, 0));  // another line
    side.cards.back().damageDown = 0.9f;
    side.line = 1;
    const float one = 100.0f - 100.0f * (1.0f - 0.3f);
    EXPECT_EQ(r4BattleCal::Get_LineDamageCut(&side), 0.0f + one / 3.0f);
    side.line = -1;
    EXPECT_EQ(r4BattleCal::Get_LineDamageCut(&side), 0.0f);
}

// ---- rolls

TEST_F(BattleCal, ShieldRollOneDrawModulo100) {
    struct Row {
        float gauge;
        long draw;
        bool shield;
    };
    // A draw wins when its remainder by 100 is at most the chance, so at full gauge 0 to 30 win
    // and 130 counts as 30. Gauges of 0 and below need a rule of their own: a draw of 0 would pass
    // a chance of 0, and squaring -20 % would give 1.2.
    const Row rows[] = {
        {100.0f, 30, true},  {100.0f, 31, false}, {100.0f, 130, true}, {100.0f, 0, true},
        {50.0f, 7, true},    {50.0f, 8, false},   // 0.5 x 0.5 x 0.3 x 100 = 7.5
        {0.0f, 0, false},    {-20.0f, 0, false},  // no gauge, no shield
    };
    for (const Row& r : rows) {
        player.skbGauge = r.gauge;
        Draws::install({r.draw});
        cal.Check_CriticalShield(&player);
        EXPECT_EQ(player.shield, r.shield) << r.gauge << " " << r.draw;
        // The draw is used up even when the gauge rules the shield out, which keeps the later
        // draws of an exchange in step.
        EXPECT_EQ(Draws::taken, 1);
    }
    Draws::install();
    cal.Check_CriticalShield(nullptr);
    EXPECT_EQ(Draws::taken, 0);
}

TEST_F(BattleCal, EnemyCriticalRoll) {
    enemy.maxHp = 1000.0f;
    enemy.pinchRatio = 0.2f;
    enemy.skbGauge = 100.0f;

    // Full HP: 30, given for r = 0 to 30.
    enemy.hp = 1000.0f;
    for (long r : {0L, 30L, 31L, 99L}) {
        Draws::install({r});
        cal.Check_EnemyCriticalAttack();
        EXPECT_EQ(enemy.critical, r <= 30) << r;
        EXPECT_EQ(Draws::taken, 1);
    }

    // Half HP: the chance grows with the missing share. h = 0.5, d = 0.8,
    // x = 0.4 / 0.64 = 0.625, c = 1: p = (0.3 + 0.390625 x 0.5) x 100 = 49.53.
    enemy.hp = 500.0f;
    // Two rolls share one script: 49 is within 49.53, 50 is not. The second roll also has to clear
    // the flag the first one set.
    Draws::install({49, 50});
    cal.Check_EnemyCriticalAttack();
    EXPECT_TRUE(enemy.critical);
    cal.Check_EnemyCriticalAttack();
    EXPECT_FALSE(enemy.critical);

    // At the pinch ratio: critical every exchange, without a draw.
    enemy.hp = 200.0f;
    // The script is empty here, and a stray draw would answer 0 and win, so the untouched counter
    // is the real proof of the shortcut.
    Draws::install();
    cal.Check_EnemyCriticalAttack();
    EXPECT_TRUE(enemy.critical);
    EXPECT_EQ(Draws::taken, 0);

    // No gauge: never, whatever the HP.
    enemy.skbGauge = 0.0f;
    // 201 of 1000 lies just above the 0.2 pinch ratio, so the normal roll is used. Even the lowest
    // draw loses, yet it is still taken.
    enemy.hp = 201.0f;
    Draws::install({0});
    cal.Check_EnemyCriticalAttack();
    EXPECT_FALSE(enemy.critical);
    EXPECT_EQ(Draws::taken, 1);
}

TEST_F(BattleCal, PlayerCriticalRollUsesTheCurrentLine) {
    player.pinchRatio = 0.25f;
    player.skbGauge = 80.0f;
    player.lineMaxHp[1] = 3000.0f;
    player.lineHp[1] = 1200.0f;
    player.line = 1;
    // h = 0.4, d = 0.75, x = 0.45 / 0.5625 = 0.8, c = 0.8:
    // p = (0.24 + 0.64 x 0.4) x 100 = 49.6.
    Draws::install({49, 50});
    // In the worked figure 0.24 is the 0.3 base times c, and 0.4 is half of c. The chance of 49.6
    // admits 49 and refuses 50.
    cal.Check_PlayerCriticalAttack();
    EXPECT_TRUE(player.critical);
    cal.Check_PlayerCriticalAttack();
    EXPECT_FALSE(player.critical);

    // A dead line rolls as h = 0: x = 1 / 0.75, past the 0.8c of the pinch:
    // p = (0.24 + 1.7778 x 0.4) x 100 = 95.11.
    player.lineHp[1] = 0.0f;
    Draws::install({95, 96});
    cal.Check_PlayerCriticalAttack();
    EXPECT_TRUE(player.critical);
    cal.Check_PlayerCriticalAttack();
    EXPECT_FALSE(player.critical);

    // No pinch shortcut for the player, and a pinch ratio of 1 gives none.
    player.pinchRatio = 1.0f;
    // With a pinch ratio of 1, d is 0 and the share x has no finite value. The answer is no
    // critical even for a draw of 0, but the draw is spent.
    Draws::install({0});
    cal.Check_PlayerCriticalAttack();
    EXPECT_FALSE(player.critical);
    EXPECT_EQ(Draws::taken, 1);

    // No line chosen: nothing drawn, the last result stays.
    player.critical = true;
    // The flag is set to true first, so that a result left alone can be told from one written as
    // false.
    player.line = -1;
    Draws::install();
    cal.Check_PlayerCriticalAttack();
    EXPECT_TRUE(player.critical);
    EXPECT_EQ(Draws::taken, 0);
}

TEST_F(BattleCal, ExchangeRollsTakeOneDrawEachInOrder) {
    // Player critical, enemy critical, player shield, enemy shield: each
    // result must come from its own draw.
    player.line = 0;
    player.lineHp[0] = player.lineMaxHp[0] = 1000.0f;
    player.skbGauge = enemy.skbGauge = 100.0f;
    enemy.hp = enemy.maxHp = 1000.0f;
    // At full HP and full gauge each chance is 30, so the four draws read yes, no, no, yes. Adding
    // or moving a roll shifts the later draws to other owners.
    Draws::install({10, 90, 95, 20});
    cal.Check_PlayerCriticalAttack();
    cal.Check_EnemyCriticalAttack();
    cal.Check_CriticalShield(&player);
    cal.Check_CriticalShield(&enemy);
    EXPECT_TRUE(player.critical);
    EXPECT_FALSE(enemy.critical);
    EXPECT_FALSE(player.shield);
    EXPECT_TRUE(enemy.shield);
    EXPECT_EQ(Draws::taken, 4);
    EXPECT_EQ(Draws::overdrawn, 0);
}

TEST_F(BattleCal, TutorialStopsEveryRoll) {
    host.tutorial = true;
    player.line = 0;
    player.lineHp[0] = player.lineMaxHp[0] = 1000.0f;
    player.skbGauge = enemy.skbGauge = 100.0f;
    enemy.hp = 1.0f;
    enemy.maxHp = 1000.0f;
    enemy.pinchRatio = 0.5f;  // would be the pinch shortcut
    // All four draws are zeros, which would win at full gauge, and the enemy's 1 of 1000 HP lies
    // far below its pinch ratio. Only the tutorial flag can explain four refusals.
    Draws::install({0, 0, 0, 0});
    cal.Check_PlayerCriticalAttack();
    cal.Check_EnemyCriticalAttack();
    cal.Check_CriticalShield(&player);
    cal.Check_CriticalShield(&enemy);
    EXPECT_FALSE(player.critical || enemy.critical || player.shield || enemy.shield);
    EXPECT_EQ(Draws::taken, 0);
}

// ---- lines and unique skills

TEST_F(BattleCal, LeaderElementOrPowerWithAPlainLogLine) {
    fillSide(enemy, {0, 2, 0, 1, 1, 1});
    enemy.cards.erase(enemy.cards.begin() + 4);  // line 1 loses its leader
    Diagnostics diag;
    EXPECT_EQ(cal.Get_LeaderElement(&enemy, 0), 2);
    EXPECT_TRUE(diag.lines().empty());
    EXPECT_EQ(cal.Get_LeaderElement(&enemy, 1), 0);
    EXPECT_EQ(cal.Get_LeaderElement(nullptr, 2), 0);
    EXPECT_TRUE(diag.any("[LOG] Get_LeaderElement line = 1 error"));
    EXPECT_EQ(diag.boxes(), 0u);  // no message box in the middle of an exchange
}

TEST_F(BattleCal, UniqueSkillReadiness) {
    fillSide(player, {0, 1, 2, 0, 1, 2});
    player.lineHp[0] = player.lineHp[1] = 100.0f;
    for (SB_CARD_INFO& c : player.cards) {
        c.hasUniqueSkill = true;
        c.uniqueSkill.type = 300;
        c.uniqueSkill.params = params(R"({"wait_turn":3})");
        c.uniqueSkill.turn = 3;
    }
    EXPECT_EQ(cal.Get_WaitUniqueTurn(&player, 0), 3);
    // Having a skill asks for a skill with a type, not yet done, on a living line. Being ready
    // also asks that the counter has reached wait_turn and that the card is not stunned.
    EXPECT_TRUE(cal.Has_UniqueSkill(&player, 0));
    EXPECT_TRUE(cal.Is_UniqueSkill(&player, 0));

    player.cards[1].uniqueSkill.turn = 2;  // still waiting
    EXPECT_TRUE(cal.Has_UniqueSkill(&player, 1));
    EXPECT_FALSE(cal.Is_UniqueSkill(&player, 1));
    player.cards[2].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 1;  // stunned
    EXPECT_FALSE(cal.Is_UniqueSkill(&player, 2));
    player.cards[3].uniqueSkill.done = 1;
    EXPECT_FALSE(cal.Has_UniqueSkill(&player, 3));
    player.cards[4].hasUniqueSkill = false;
    EXPECT_FALSE(cal.Has_UniqueSkill(&player, 4));
    player.cards[5].uniqueSkill.type = 0;
    EXPECT_FALSE(cal.Has_UniqueSkill(&player, 5));

    // A dead line takes the player's skills, not the enemy's.
    player.lineHp[0] = 0.0f;
    EXPECT_FALSE(cal.Has_UniqueSkill(&player, 0));
    // The cards are copied with card 0 still fully charged, and the enemy's line HP was never set,
    // so its skill is ready without any line HP.
    enemy.cards = player.cards;
    EXPECT_TRUE(cal.Is_UniqueSkill(&enemy, 0));

    Diagnostics diag;
    EXPECT_FALSE(cal.Is_UniqueSkill(&player, 9));
    EXPECT_TRUE(diag.any("id =9 error"));
    EXPECT_FALSE(cal.Is_UniqueSkill(&player, -1));
    EXPECT_FALSE(cal.Has_UniqueSkill(&player, 6));
    EXPECT_FALSE(cal.Has_UniqueSkill(nullptr, 0));
    EXPECT_EQ(cal.Get_WaitUniqueTurn(&player, -1), 0);
}

TEST_F(BattleCal, RemainingUniqueTurnsClamp) {
    struct Row {
        const char* params;
        int counter, remain;
    };
    // The remainder is wait_turn minus the counter, held between 0 and 100: 102 - 3 stays 99, 250
    // - 3 = 247 becomes 100, 2 - 7 becomes 0. A missing wait_turn counts as 0.
    const Row rows[] = {
        {R"({"wait_turn":5})", 2, 3},  {R"({"wait_turn":250})", 3, 100}, {R"({"wait_turn":102})", 3, 99},
        {R"({"wait_turn":103})", 3, 100}, {R"({"wait_turn":2})", 7, 0}, {R"({})", 0, 0},
    };
    player.cards.push_back(makeCard(1, 0));
    for (const Row& r : rows) {
        player.cards[0].uniqueSkill.params = params(r.params);
        player.cards[0].uniqueSkill.turn = r.counter;
        EXPECT_EQ(cal.Get_RemainUniqueTurn(&player, 0), r.remain) << r.params << " " << r.counter;
    }
    // The id is the position in the list. The only card has place 1 but index 0, so asking for 1
    // runs past the end and gives 0.
    EXPECT_EQ(cal.Get_RemainUniqueTurn(&player, 1), 0);
}

TEST_F(BattleCal, LineSums) {
    fillSide(enemy, {0, 0, 0, 1, 1, 1});
    for (SB_CARD_INFO& c : enemy.cards) {
        c.ovalAtk = 10 + c.place;
        c.ovalHp = 100 + c.place;
        c.atk = c.baseAtk + 5;
    }
    EXPECT_EQ(cal.Get_OvalAtk(&enemy, 1), 13 + 14 + 15);
    EXPECT_EQ(cal.Get_OvalHP(&enemy, 0), 100 + 101 + 102);
    // The maximum sums the base attack, 3 x 1000, while Get_Atk sums the current attack, 3 x 1005.
    EXPECT_EQ(cal.Get_MaxAtk(&enemy, 1), 3000);
    EXPECT_EQ(cal.Get_Atk(&enemy, 1), 3015);
    EXPECT_EQ(cal.Get_Atk(&enemy, 2), 0);
    Diagnostics diag;
    // C++ leaves the order of the four calls in a sum open, so the loop below looks for each
    // message without regard to order.
    EXPECT_EQ(cal.Get_OvalAtk(nullptr, 0) + cal.Get_MaxAtk(nullptr, 0) + cal.Get_Atk(nullptr, 0) + cal.Get_OvalHP(nullptr, 0), 0);
    for (const char* m : {"Get_OvalAtk info = null", "Get_MaxAtk info = null", "Get_Atk info = null", "Get_OvalHP info = null"})
        EXPECT_TRUE(diag.any(m)) << m;
}

// ---- tuning

TEST_F(BattleCal, ReadTuningFromTheStartReply) {
    BATTLE_TUNING t;
    // Both flags start as true to show that reading the reply clears them.
    player.revived = enemy.revived = true;
    r4BattleCal::Read_Tuning(params(R"({"disadvantage_ratio":0.4,"damage_lower_offset":-0.2,
        "damage_upper_offset":0.15,"critical_attack_ratio":0.05,"critical_defence_raito":0.3,
        "critical_mode_hp_ratio":0.25,"attack_skb_gauge":60,"defense_skb_gauge":"45"})"),
                             t, &player, &enemy);
    EXPECT_EQ(t.advantageRatio, 0.0f);  // missing: 0, no advantage at all
    EXPECT_EQ(t.disadvantageRatio, 0.4f);
    EXPECT_EQ(t.damageLowerOffset, -0.2f);
    EXPECT_EQ(t.damageUpperOffset, 0.15f);
    EXPECT_EQ(t.criticalAttackRatio, 2.0f);  // 0.05 is not above 0.1: kept
    // The reply key is spelled raito, and the value is found under exactly that spelling.
    EXPECT_EQ(t.criticalDefenceRatio, 0.3f);
    EXPECT_EQ(player.pinchRatio, 0.25f);
    EXPECT_EQ(enemy.pinchRatio, 0.25f);
    EXPECT_EQ(player.skbGauge, 60.0f);
    EXPECT_EQ(enemy.skbGauge, 0.0f);  // a text is not a number
    EXPECT_FALSE(player.revived || enemy.revived);

    BATTLE_TUNING d;
    EXPECT_EQ(d.criticalDefenceRatio, 0.5f);
    // Both sides may be null, in which case only the tuning is filled. The limit of 0.1 is
    // exclusive: 0.11 is taken, while 0.1 leaves the default of 0.5.
    r4BattleCal::Read_Tuning(params(R"({"critical_attack_ratio":0.11,"critical_defence_raito":0.1})"), d, nullptr, nullptr);
    EXPECT_EQ(d.criticalAttackRatio, 0.11f);
    EXPECT_EQ(d.criticalDefenceRatio, 0.5f);
}

TEST_F(BattleCal, TuningNumbersBeyondTheFloatRangeAreHeldToIt) {
    BATTLE_TUNING t;
    // Each number fits a double but not a float, whose limit is about 3.4e38, and converting such
    // a value directly is undefined in C++. The sign has to survive the clamp.
    r4BattleCal::Read_Tuning(params(R"({"advantage_ratio":1e39,"disadvantage_ratio":-1e39,
        "damage_lower_offset":-1e300,"damage_upper_offset":1e300,"critical_attack_ratio":3.5e38,
        "critical_defence_raito":1e39,"critical_mode_hp_ratio":-1e39,"attack_skb_gauge":1e308,
        "defense_skb_gauge":-1e308})"),
                             t, &player, &enemy);
    EXPECT_EQ(t.advantageRatio, FLT_MAX);
    EXPECT_EQ(t.disadvantageRatio, -FLT_MAX);
    EXPECT_EQ(t.damageLowerOffset, -FLT_MAX);
    EXPECT_EQ(t.damageUpperOffset, FLT_MAX);
    EXPECT_EQ(t.criticalAttackRatio, FLT_MAX);
    EXPECT_EQ(t.criticalDefenceRatio, FLT_MAX);
    EXPECT_EQ(player.pinchRatio, -FLT_MAX);
    EXPECT_EQ(enemy.pinchRatio, -FLT_MAX);
    EXPECT_EQ(player.skbGauge, FLT_MAX);
    EXPECT_EQ(enemy.skbGauge, -FLT_MAX);
}

TEST(BattleCalSpread, SpreadDrawsModuloTheRange) {
    BATTLE_TUNING t;  // -0.1 .. 0.1: 90 % to 109 %
    struct Row {
        int damage;
        long draw;
        int expected;
    };
    const float low = -0.1f * 100.0f + 100.0f;
    // Offsets of -0.1 and 0.1 span 20 whole percents, so the remainder runs from 0 to 19 and 110 %
    // is never reached. For 777 with a draw of 7 the share is 97 %, and 753.69 becomes 753.
    const Row rows[] = {
        {1000, 0, static_cast<int>(1000.0f * low / 100.0f)},                   // 900
        {1000, 19, static_cast<int>(1000.0f * (low + 19.0f) / 100.0f)},        // 1090
        {1000, 20, static_cast<int>(1000.0f * low / 100.0f)},                  // wraps
        {777, 7, static_cast<int>(777.0f * (low + 7.0f) / 100.0f)},
    };
    for (const Row& r : rows) {
        Draws::install({r.draw});
        EXPECT_EQ(r4BattleCal::Get_DamageSpread(r.damage, t), r.expected) << r.damage << " " << r.draw;
        EXPECT_EQ(Draws::taken, 1);
    }
    // The table is computed in floats, so the two ends are pinned to plain numbers as well.
    EXPECT_EQ(rows[0].expected, 900);
    EXPECT_EQ(rows[1].expected, 1090);

    // Offsets less than 0.01 apart: no draw, the lower end.
    t.damageLowerOffset = 0.05f;
    t.damageUpperOffset = 0.055f;
    Draws::install({5});
    EXPECT_EQ(r4BattleCal::Get_DamageSpread(1000, t), static_cast<int>(1000.0f * (0.05f * 100.0f + 100.0f) / 100.0f));
    EXPECT_EQ(Draws::taken, 0);
    // This test does not use the fixture, so it has to take the scripted source out itself.
    Draws::remove();
}

}  // namespace
