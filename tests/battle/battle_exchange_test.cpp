// The exchange rules without a screen: the attack's arithmetic and its draws,
// damage and heals with their clamps and the leader's cut, regeneration, the
// revival, the verdict at phases 9 and 10, the end-of-exchange bookkeeping
// and the enemy's display table.
#include <gtest/gtest.h>

#include <functional>

#include "BattleTestKit.h"
#include "Battle/BattleExchange.h"
#include "Battle/BattleRouting.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleSkill.h"

using namespace battle_test;

namespace {

// Checks the combat arithmetic of BattleExchange against a fake host and scripted random draws.
// The fixture builds two equal sides and hands their addresses to the calculator, skills, log and
// exchange, so a test edits a PLAYER_INFO in place before its next call. Random numbers come from
// the list given to Draws::install, in order, which makes the number of draws part of the expected
// result. Tests of _Attack, _Check_Regene and Revive read the requests the host recorded, while
// those of Attack_Damage, Apply_Damage and Apply_Heal look at return values and the HP left
// behind.
constexpr int P = 0, T = 1, S = 2;  // power, technique, speed

class ExchangeTest : public ::testing::Test {
protected:
    // The table tests call this again before each case, so it has to undo what the last case
    // arranged: both sides and the tuning are replaced whole and refilled. They are assigned in
    // place, which keeps the registered pointers valid. The lists in host and debug are not
    // cleared here, so a test that repeats SetUp must not count their entries from zero.
    void SetUp() override {
        // Three cards of 1000 attack on each line; every line leader power.
        player = PLAYER_INFO();
        enemy = PLAYER_INFO();
        tuning = BATTLE_TUNING();
        fillSide(player, {P, P, P, P, P, P, P, P, P});
        fillSide(enemy, {P, P, P, P, P, P, P, P, P});
        for (int l = 0; l < 3; ++l) player.lineHp[l] = player.lineMaxHp[l] = 6000.0f;
        // The enemy has one pool of 18000, equal to the player's three lines of 6000 together. HP
        // shares and percentages below are taken from these maxima.
        enemy.hp = enemy.maxHp = 18000.0f;
        player.line = 0;
        enemy.line = 0;
        cal.Set_PlayerInfo(&player, &enemy);
        skill.Set_PlayerInfo(&player, &enemy);
        host.log.Set_PlayerInfo(&player, &enemy);
        ex.Set_PlayerInfo(&player, &enemy);
        ex.Set_Cal(&cal);
        ex.Set_Tuning(&tuning);
        ex.Set_Scene(&host);
        ex.Set_Debug([this](const std::string& line) { debug.push_back(line); });
    }
    // Draws is global state, so the scripted list has to go after each test or the next one would
    // inherit it.
    void TearDown() override { Draws::remove(); }

public:  // the case tables arrange the sides
    PLAYER_INFO player, enemy;
    BATTLE_TUNING tuning;
    r4BattleCal cal;
    r4BattleSkill skill;
    FakeHost host;
    BattleExchange ex;
    std::vector<std::string> debug;
};

}  // namespace

// One draw for the spread (10 of 0..19 is 100 %) and, for a defending
// player, one more for the share it takes.
TEST_F(ExchangeTest, AttackDamageFollowsTheRulesStepByStep) {
    // Each row changes a fresh fixture through arrange, then runs one attack. The draws list is
    // both the input and a check: its length must equal the number of draws the rules take, so an
    // added or dropped draw fails even when the damage happens to agree.
    struct Case {
        const char* what;
        std::function<void(ExchangeTest&)> arrange;
        bool playerAttacks;
        bool defends;
        std::vector<long> draws;
        int expected;
    };
    // The base is three cards of 1000, so 3000 when the element factor is 1.0 and the spread 100
    // %. The spread is 90 % plus the draw: 0 gives 2700 and 19 gives 3270. The expected values of
    // the other rows are this base times the factors they arrange.
    const Case cases[] = {
        {"equal leaders: 1.0", [](ExchangeTest&) {}, true, false, {10}, 3000},
        {"spread low end 90 %", [](ExchangeTest&) {}, true, false, {0}, 2700},
        {"spread high end 109 %", [](ExchangeTest&) {}, true, false, {19}, 3270},
        {"advantage: power beats technique", [](ExchangeTest& t) { t.enemy.cards[1].element = T; }, true, false, {10}, 6000},
        {"disadvantage: speed beats power", [](ExchangeTest& t) { t.enemy.cards[1].element = S; }, true, false, {10}, 1500},
        {"a critical replaces the element factor",
         [](ExchangeTest& t) {
             // Speed would halve the attack to 1500 here. The result of 6000 shows that the
             // critical's factor of 2 takes the place of that half; multiplying the two would give
             // 3000.
             t.enemy.cards[1].element = S;
             t.player.critical = true;
         },
         true, false, {10}, 6000},
        {"a stunned card adds nothing, its power status neither",
         [](ExchangeTest& t) {
             SB_CARD_INFO& c = t.player.cards[2];
             // The stun must be tested before the power status: the two other cards give 2000, and
             // the 0.5 of the stunned card may not add another 500.
             c.statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 1;
             c.statusInfo[SB_CARD_INFO::STATUS_POWER].turn[0] = 1;
             c.statusInfo[SB_CARD_INFO::STATUS_POWER].value[0] = 0.5f;
         },
         true, false, {10}, 2000},
        {"a power status adds per attacking card",
         [](ExchangeTest& t) {
             // The raise belongs to the one card that carries it: 1000 + 1000 + 1500 is 3500,
             // where a raise of the whole line would give 4500.
             SB_CARD_INFO& c = t.player.cards[2];
             c.statusInfo[SB_CARD_INFO::STATUS_POWER].turn[0] = 1;
             c.statusInfo[SB_CARD_INFO::STATUS_POWER].value[0] = 0.5f;
         },
         true, false, {10}, 3500},
        {"one card's 30 % cut counts a third, on a line of one card too",
         [](ExchangeTest& t) {
             t.enemy.cards.erase(t.enemy.cards.begin(), t.enemy.cards.begin() + 1);
             t.enemy.cards.erase(t.enemy.cards.begin() + 1, t.enemy.cards.begin() + 2);
             t.enemy.cards[0].damageDown = 0.3f;  // the leader, alone on line 0
         },
         true, false, {10}, 2700},
        {"the shield halves", [](ExchangeTest& t) { t.enemy.shield = true; }, true, false, {10}, 1500},
        {"the defending player takes 40 % + draw", [](ExchangeTest&) {}, false, true, {10, 0}, 1200},
        {"the defending player takes at most 59 %", [](ExchangeTest&) {}, false, true, {10, 19}, 1770},
        {"defence after cut and shield",
         [](ExchangeTest& t) {
             // The steps multiply: 3000 x 0.9 for a third of the 30 % cut is 2700, the shield
             // makes it 1350, and the second draw of 10 lets 40 % + 10 % through, which is 675.
             t.player.shield = true;
             t.player.cards[1].damageDown = 0.3f;
         },
         false, true, {10, 10}, 675},
        {"leader AttackUp below its HP share",
         [](ExchangeTest& t) {
             // With two lines dead the player holds 6000 of 18000 HP, a share of 0.33 and so below
             // 0.5. The raise is added to one, 3000 x 1.5. In the next row the share is 1.0 and
             // the same raise stays out.
             t.player.leaderAttackUp = 0.5f;
             t.player.leaderAttackUpHp = 0.5f;
             t.player.lineHp[1] = t.player.lineHp[2] = 0.0f;
         },
         true, false, {10}, 4500},
        {"leader AttackUp above its HP share does nothing",
         [](ExchangeTest& t) {
             t.player.leaderAttackUp = 0.5f;
             t.player.leaderAttackUpHp = 0.5f;
         },
         true, false, {10}, 3000},
        {"leader AttackHiUp with one live line",
         [](ExchangeTest& t) {
             // Unlike leaderAttackUp this value is the whole factor, not an addition: 1.5 gives
             // 4500, where adding it to one would give 7500.
             t.player.leaderAttackHiUp = 1.5f;
             t.player.lineHp[1] = t.player.lineHp[2] = 0.0f;
         },
         true, false, {10}, 4500},
        {"leader AttackAllUp with three live lines", [](ExchangeTest& t) { t.player.leaderAttackAllUp = 0.2f; }, true,
         false, {10}, 3600},
        {"the enemy gets no line raises", [](ExchangeTest& t) { t.enemy.leaderAttackAllUp = 0.2f; }, false, false,
         {10}, 3000},
        {"a follow-up: only the flagged card, by its leader effect",
         [](ExchangeTest& t) {
             // Once followUpDone is set the line no longer attacks as a whole. Only the card
             // flagged tuigeki counts, and its 1000 is scaled by the leader skill's effect of 0.5.
             t.player.followUpDone = true;
             t.player.cards[1].tuigeki = true;
             t.player.cards[1].leaderSkill.params = params(R"({"effect":0.5})");
         },
         true, false, {10}, 500},
    };
    for (const Case& c : cases) {
        SetUp();
        c.arrange(*this);
        Draws::install(c.draws);
        PLAYER_INFO* attacker = c.playerAttacks ? &player : &enemy;
        PLAYER_INFO* defender = c.playerAttacks ? &enemy : &player;
        EXPECT_EQ(ex.Attack_Damage(attacker, defender, c.defends), c.expected) << c.what;
        // Both checks are needed: taken finds a draw that was skipped, overdrawn one asked for
        // after the list ran out.
        EXPECT_EQ(Draws::taken, static_cast<int>(c.draws.size())) << c.what;
        EXPECT_EQ(Draws::overdrawn, 0) << c.what;
    }
}

// With the lower offset at -0.1 the two upper offsets make a range of zero and one below zero.
// Either way the damage stays at the low end, 3000 x 0.9, and the random source must not be
// touched, since there is nothing to choose from.
TEST_F(ExchangeTest, ASpreadRangeOfZeroOrBelowTakesNoDraw) {
    for (float upper : {-0.1f, -0.2f}) {
        tuning.damageLowerOffset = -0.1f;
        tuning.damageUpperOffset = upper;
        Draws::install({});
        EXPECT_EQ(ex.Attack_Damage(&player, &enemy, false), 2700) << upper;
        EXPECT_EQ(Draws::taken, 0) << upper;
    }
}

TEST_F(ExchangeTest, AttackAppliesThroughTheHostAndLogsTheDamage) {
    Draws::install({10});
    // _Attack hands the damage to the host and returns the entry it also appended to the log. The
    // test therefore reads the request the host recorded, not the enemy's HP.
    const BATTLE_LOG_INFO entry = ex._Attack(&player, &enemy, false);
    ASSERT_EQ(host.damages.size(), 1u);
    EXPECT_EQ(host.damages[0].side, &enemy);
    EXPECT_EQ(host.damages[0].damage, 3000);
    EXPECT_TRUE(host.damages[0].showCritical);
    EXPECT_EQ(host.damages[0].shown, -1);
    EXPECT_EQ(entry.damage, 3000);
    EXPECT_EQ(entry.log_type, BATTLE_LOG_INFO::LOG_ATTACK);
    ASSERT_EQ(host.log.Get_LogList().size(), 1u);
    EXPECT_EQ(host.log.Get_LogList()[0].side, "user");
}

TEST_F(ExchangeTest, RollsTheCriticalsThenTheShieldsPlayerFirst) {
    // Full gauges: a shield chance of 30 %, a critical chance above it.
    player.skbGauge = enemy.skbGauge = 100.0f;
    // The order of the four values is the rule under test: player critical, enemy critical, player
    // shield, enemy shield. A low draw succeeds and 99 fails, so swapping any two neighbours would
    // turn at least one flag in the first or last pair around, or hand a success to the wrong
    // roll.
    Draws::install({0, 99, 99, 0});
    ex.Roll();
    EXPECT_EQ(Draws::taken, 4);
    EXPECT_TRUE(player.critical);
    EXPECT_FALSE(enemy.critical);
    EXPECT_FALSE(player.shield);
    EXPECT_TRUE(enemy.shield);
}

// The two refused calls come first on purpose: a refusal must leave followUpDone unset, otherwise
// the valid call after them would fail as well.
TEST_F(ExchangeTest, AFollowUpIsTakenOncePerExchangeByAnUnstunnedFlaggedCardOnTheLine) {
    player.cards[1].tuigeki = true;
    player.line = 1;
    EXPECT_FALSE(BattleExchange::Take_FollowUp(&player)) << "the flagged card is not on the line";
    player.line = 0;
    player.cards[1].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 2;
    EXPECT_FALSE(BattleExchange::Take_FollowUp(&player)) << "stunned";
    player.cards[1].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 0;
    EXPECT_TRUE(BattleExchange::Take_FollowUp(&player));
    EXPECT_TRUE(player.followUpDone);
    EXPECT_FALSE(BattleExchange::Take_FollowUp(&player)) << "once";
}

TEST_F(ExchangeTest, DamageAndHealsClampToTheLineAndThePool) {
    struct Case {
        bool enemySide;
        bool heal;
        int sideLine;  // the side's current line (player)
        int argLine;
        float hp;
        int amount;
        int line;
        float after;
        float pctBefore, pctAfter;
    };
    const Case cases[] = {
        {false, false, 1, 2, 6000, 1500, 1, 4500, 100, 75},  // the current line, not the argument
        {false, false, -1, 2, 6000, 1500, 2, 4500, 100, 75},  // no current line: the argument
        {false, false, 0, 0, 1000, 5000, 0, 0, 1000.0f / 60.0f, 0},
        {false, true, 0, 0, 5900, 500, 0, 6000, 5900.0f / 60.0f, 100},
        {true, false, 0, 0, 18000, 20000, -1, 0, 100, 0},
        {true, true, 0, 0, 17000, 5000, -1, 18000, 17000.0f / 180.0f, 100},
    };
    for (const Case& c : cases) {
        SetUp();
        player.line = c.sideLine;
        PLAYER_INFO* side = c.enemySide ? &enemy : &player;
        // Only the chosen branch is evaluated, so the -1 of the enemy rows never indexes lineHp.
        // The reference is taken after SetUp and used again after the call to read the new HP.
        float& hp = c.enemySide ? enemy.hp : player.lineHp[c.line];
        hp = c.hp;
        const BattleExchange::HpChange ch =
            c.heal ? ex.Apply_Heal(side, c.amount, c.argLine) : ex.Apply_Damage(side, c.amount, c.argLine);
        EXPECT_TRUE(ch.applied);
        EXPECT_EQ(ch.line, c.line);
        EXPECT_FLOAT_EQ(hp, c.after);
        EXPECT_NEAR(ch.before, c.pctBefore, 1e-3);
        EXPECT_NEAR(ch.after, c.pctAfter, 1e-3);
    }
    player.line = -1;
    EXPECT_FALSE(ex.Apply_Damage(&player, 10, -1).applied) << "no line at all";
}

TEST_F(ExchangeTest, TheLeaderCutsDamageBelowItsHpShare) {
    player.leaderDamageDown = 0.2f;
    player.leaderDamageDownHp = 0.5f;
    EXPECT_EQ(ex.Apply_Damage(&player, 1000, 0).amount, 1000) << "at full HP";
    player.lineHp[1] = player.lineHp[2] = 0.0f;  // 6000 of 18000
    EXPECT_EQ(ex.Apply_Damage(&player, 1000, 0).amount, 800);
    EXPECT_FLOAT_EQ(player.lineHp[0], 4200.0f);
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug.back(), "Leader DamageDown 1000 -> 800");
}

TEST_F(ExchangeTest, HealsReachTheCardsOfTheLineAndTheFilteredElement) {
    player.cards[1].element = T;
    // A filter lets a card through by element while its turn count lasts. Target 3 stands for all
    // elements and is accepted before the turn is looked at, as the spent filter below shows.
    STATUS_INFO_SUB filter;
    filter.turn[0] = 1;
    filter.target[0] = T;
    EXPECT_TRUE(BattleExchange::Heal_Qualifies(&player, player.cards[1], &filter, false));
    EXPECT_FALSE(BattleExchange::Heal_Qualifies(&player, player.cards[0], &filter, false)) << "other element";
    EXPECT_FALSE(BattleExchange::Heal_Qualifies(&player, player.cards[4], nullptr, false)) << "other line";
    EXPECT_TRUE(BattleExchange::Heal_Qualifies(&player, player.cards[4], nullptr, true));
    filter.turn[0] = 0;
    EXPECT_FALSE(BattleExchange::Heal_Qualifies(&player, player.cards[1], &filter, false)) << "spent";
    filter.target[0] = 3;
    EXPECT_TRUE(BattleExchange::Heal_Qualifies(&player, player.cards[0], &filter, false)) << "all, even spent";
    // The per-cent heal over the cards of an element.
    EXPECT_EQ(BattleExchange::Heal_PerAmount(&player, 10.0f, T), 200);
    EXPECT_EQ(BattleExchange::Heal_PerAmount(&player, 10.0f, 3), 1800);
}

TEST_F(ExchangeTest, RegenerationHealsOnlyWhileTheSideStandsOnLineZero) {
    player.regen.turn[0] = 99999;
    player.regen.target[0] = 3;
    player.regen.value[0] = 0.05f;  // of 9 x 2000 base HP
    EXPECT_EQ(BattleExchange::Regen_Amount(&player, player.regen), 900);
    player.line = 1;
    enemy.line = 2;
    EXPECT_FALSE(ex._Check_Regene());
    EXPECT_TRUE(host.heals.empty());
    player.line = 0;
    EXPECT_TRUE(ex._Check_Regene());
    ASSERT_EQ(host.heals.size(), 1u);
    EXPECT_EQ(host.heals[0].side, &player);
    EXPECT_EQ(host.heals[0].amount, 900);
    EXPECT_EQ(host.heals[0].filter, &player.regen);
    EXPECT_EQ(host.heals[0].slot, TIMELINE_EXCHANGE);
    EXPECT_FALSE(host.heals[0].allLines);
    // An element filter sums only its cards' base HP; a spent one heals nothing.
    player.cards[0].element = S;
    player.regen.target[0] = S;
    EXPECT_EQ(BattleExchange::Regen_Amount(&player, player.regen), 100);
    player.regen.turn[0] = 0;
    EXPECT_EQ(BattleExchange::Regen_Amount(&player, player.regen), -1);
}

TEST_F(ExchangeTest, TheRevivalHealsTheFirstDeadLineOncePerBattle) {
    // Linking the exchange to the host lets a requested heal reach the line HP, which the checks
    // on lineHp below depend on.
    host.applying = &ex;
    EXPECT_EQ(ex.Revival_Line(), -1) << "no leader revival";
    player.leaderRevival = 1.0f;
    EXPECT_EQ(ex.Revival_Line(), -1) << "no dead line";
    // Line 2 has just fought and died; line 1 died earlier (an enemy skill
    // on the way back to the line choice).
    player.lineHp[2] = 0.0f;
    player.lineHp[1] = 0.5f;
    player.line = 2;
    EXPECT_EQ(ex.Revival_Line(), 1);
    EXPECT_TRUE(ex.Revive());
    ASSERT_EQ(host.heals.size(), 1u);
    EXPECT_EQ(host.heals[0].amount, 1);
    EXPECT_EQ(host.heals[0].filter, nullptr);
    EXPECT_EQ(host.heals[0].slot, TIMELINE_EXCHANGE);
    EXPECT_TRUE(host.heals[0].allLines);
    EXPECT_FLOAT_EQ(player.lineHp[1], 1.5f) << "the line the revival names gets the point";
    EXPECT_FLOAT_EQ(player.lineHp[2], 0.0f) << "the line that fought stays dead";
    EXPECT_FLOAT_EQ(player.lineHp[0], 6000.0f);
    EXPECT_EQ(player.line, 2) << "the exchange's line is kept for the turn check";
    EXPECT_TRUE(player.revived);
    EXPECT_FALSE(ex.Revive()) << "spent";
    EXPECT_EQ(host.heals.size(), 1u);
}

TEST(ExchangeVerdict, PhasesBeforeTenNeedAnEmptySideFromTenTheHpDecides) {
    struct Case {
        int phase;
        float lines[3];
        float enemy;
        bool win, lose;
    };
    // At phase 10 the player's lines are summed and compared with the enemy's HP, and a tie is a
    // win: 100 against 100 wins, against 101 loses. The fractions count in the sum: 0.9 + 0.9 is
    // 1.8 and beats 1, while cutting each line to a whole number first would give 0 and a loss.
    const Case cases[] = {
        {9, {100, 0, 0}, 1, false, false}, {9, {0, 0, 0}, 1, false, true}, {9, {100, 0, 0}, 0, true, false},
        {10, {100, 0, 0}, 100, true, false}, {10, {100, 0, 0}, 101, false, true}, {10, {0.9f, 0.9f, 0}, 1, true, false},
        {10, {0, 0, 0}, 0, true, false},
    };
    for (const Case& c : cases) {
        PLAYER_INFO player, enemy;
        for (int l = 0; l < 3; ++l) player.lineHp[l] = c.lines[l];
        enemy.hp = c.enemy;
        EXPECT_EQ(BattleExchange::Is_Win(c.phase, player, enemy), c.win) << c.phase << " " << c.enemy;
        EXPECT_EQ(BattleExchange::Is_Lose(c.phase, player, enemy), c.lose) << c.phase << " " << c.enemy;
    }
}

TEST_F(ExchangeTest, TheTurnEndAdvancesTheEnemyLineTheCountersAndThePhase) {
    player.lineUsed[0] = true;
    player.lineUsed[2] = true;
    player.followUpDone = enemy.followUpDone = true;
    player.cards[0].uniqueSkill.turn = 2;
    player.cards[1].uniqueSkill.turn = 2;
    player.cards[1].uniqueSkill.done = 1;
    // Card 4 is not on the enemy's current line, so its falling count shows that statuses run down
    // on the whole side. Slot 8 of the power status checks that an expired count does not go below
    // zero.
    enemy.cards[4].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 2;
    enemy.cards[4].statusInfo[SB_CARD_INFO::STATUS_POWER].turn[8] = 0;
    player.startupSkills[0].from = 1;
    player.startupSkills[0].state = 2;
    enemy.line = 2;
    int phase = 3;

    EXPECT_EQ(ex.End_Turn(phase, &skill), MODE_SELECT_LINE);
    EXPECT_EQ(phase, 3);
    EXPECT_EQ(enemy.line, 0) << "2 wraps to 0";
    EXPECT_EQ(player.line, -1);
    EXPECT_FALSE(player.followUpDone);
    EXPECT_FALSE(enemy.followUpDone);
    EXPECT_EQ(player.cards[0].uniqueSkill.turn, 3);
    EXPECT_EQ(player.cards[1].uniqueSkill.turn, 2) << "a used skill keeps its count";
    EXPECT_EQ(enemy.cards[4].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 1);
    EXPECT_EQ(enemy.cards[4].statusInfo[SB_CARD_INFO::STATUS_POWER].turn[8], 0) << "clamped at 0";
    EXPECT_EQ(player.startupSkills[0].state, 2) << "a phase not yet over";

    // The last line of the phase, with line 2 dead: it stays used.
    player.lineUsed[1] = true;
    // Closing the phase frees the lines for the next one, but a dead line has to stay marked as
    // used or it could be chosen again.
    player.lineHp[2] = 0.0f;
    EXPECT_EQ(ex.End_Turn(phase, &skill), MODE_SUPPORT);
    EXPECT_EQ(phase, 4);
    EXPECT_FALSE(player.lineUsed[0]);
    EXPECT_FALSE(player.lineUsed[1]);
    EXPECT_TRUE(player.lineUsed[2]);
    EXPECT_EQ(player.startupSkills[0].state, 1);

    // The tenth phase over: the result.
    phase = 9;
    for (bool& u : player.lineUsed) u = true;
    EXPECT_EQ(ex.End_Turn(phase, &skill), MODE_RESULT);
    EXPECT_EQ(phase, 10);
}

TEST(ExchangeDisplay, TheEnemyCurrentLineIsDrawnInTheCentreLane) {
    for (int line = 0; line < 3; ++line) {
        for (int column = 0; column < 3; ++column) {
            // The centre lane holds the current line's cards, in column order.
            EXPECT_EQ(BattleExchange::Enemy_PlaceAt(line, 3 + column), line * 3 + column);
            // The two functions must be inverses for each current line: the place found for a slot
            // has to lead back to that slot.
            for (int slot = 0; slot < 9; ++slot) {
                const int place = BattleExchange::Enemy_PlaceAt(line, slot);
                EXPECT_EQ(BattleExchange::Enemy_DisplaySlot(line, place), slot);
                EXPECT_EQ(place % 3, slot % 3) << "columns stay";
            }
        }
    }
    // The left lane shows the line after the current one, wrapping from 2 to 0, and a line begins
    // at place line x 3. A line or place out of range gives -1.
    const int left[3] = {3, 6, 0};  // slot 0 by enemy line
    for (int line = 0; line < 3; ++line) EXPECT_EQ(BattleExchange::Enemy_PlaceAt(line, 0), left[line]);
    EXPECT_EQ(BattleExchange::Enemy_PlaceAt(3, 0), -1);
    EXPECT_EQ(BattleExchange::Enemy_DisplaySlot(0, 9), -1);
}
