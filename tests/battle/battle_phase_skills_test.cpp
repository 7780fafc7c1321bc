// Skills in battle as numbers: the order the sides take their startup
// skills in, what a startup skill gives its cards, the supporter's strike
// and which enemy card uses its unique skill.
#include <gtest/gtest.h>

#include "BattleTestKit.h"
#include "Battle/BattlePhaseSkills.h"
#include "Battle/r4BattleCal.h"

using namespace battle_test;

namespace {

// The state of 2 counts the phases the skill still has to run. It is the same value
// readStartupSkills stores for a skill from a start reply, so these tests begin as a fresh battle
// does.
STARTUP_SKILL startup(int type, int from, std::vector<STARTUP_SKILL_EFFECT> effects) {
    STARTUP_SKILL s;
    s.type = type;
    s.from = from;
    s.effects = std::move(effects);
    s.state = 2;
    return s;
}

}  // namespace

TEST(PhaseSkills, TheDrawsDecideWhoseTurnItIsAndEachSidePlaysInItsOwnOrder) {
    PLAYER_INFO player, enemy;
    fillSide(player, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    fillSide(enemy, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    player.startupSkills[0] = startup(206, 1, {});
    player.startupSkills[2] = startup(207, 3, {});
    enemy.startupSkills[0] = startup(218, 4, {});
    // One number is drawn for each stored skill, the player's first, and the lowest plays first.
    // Player entry 0 gets 500, player entry 2 gets 100 and enemy entry 0 gets 300, so the order is
    // 100 (player), 300 (enemy), 500 (player).
    Draws::install({500, 100, 300});
    const std::vector<STARTUP_INFO_LIST> order = BattlePhaseSkills::Startup_Order(&player, &enemy);
    Draws::remove();
    ASSERT_EQ(order.size(), 3u);
    // The count can still be read after remove(). Three draws for eighteen entries show that an
    // empty entry takes no number, which keeps the later numbers with their skills.
    EXPECT_EQ(Draws::taken, 3);
    EXPECT_EQ(order[0].side, &player);
    EXPECT_EQ(order[0].entry, 2);
    EXPECT_EQ(order[1].side, &enemy);
    EXPECT_EQ(order[2].side, &player);
    // The player's first turn plays its first stored skill, not entry 2.
    EXPECT_EQ(BattlePhaseSkills::Next_StartupSkill(&player)->type, 206);
    EXPECT_EQ(BattlePhaseSkills::Next_StartupSkill(&enemy)->type, 218);
    EXPECT_EQ(BattlePhaseSkills::Next_StartupSkill(&player), nullptr) << "entry 1 is empty";
    EXPECT_EQ(BattlePhaseSkills::Next_StartupSkill(&player)->type, 207);
    // An empty entry still uses up a turn. Three calls have covered entries 0 to 2 and these six
    // cover 3 to 8, so the call after the loop is the player's tenth.
    for (int i = 3; i < 9; ++i) EXPECT_EQ(BattlePhaseSkills::Next_StartupSkill(&player), nullptr);
    EXPECT_EQ(BattlePhaseSkills::Next_StartupSkill(&player), nullptr) << "past the ninth";

    // A side without skills adds none; equal keys keep the player first.
    PLAYER_INFO none;
    Draws::install({7, 7});
    std::vector<STARTUP_INFO_LIST> ties = BattlePhaseSkills::Startup_Order(&none, &enemy);
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_EQ(ties[0].side, &enemy);
    // Three equal numbers for two player skills and one enemy skill: the sort has to keep the
    // order the entries were added in, or the enemy could come between the player's two.
    Draws::install({7, 7, 7});
    ties = BattlePhaseSkills::Startup_Order(&player, &enemy);
    Draws::remove();
    ASSERT_EQ(ties.size(), 3u);
    EXPECT_EQ(ties[0].side, &player);
    EXPECT_EQ(ties[1].side, &player);
    EXPECT_EQ(ties[2].side, &enemy);
}

TEST(PhaseSkills, AStartupSkillWhoseCardIsMissingIsSkipped) {
    PLAYER_INFO side;
    fillSide(side, {0, 0});
    side.startupSkills[0] = startup(206, 5, {});
    // The cursor stands before entry 0, so the next call looks at the skill whose source is 5. The
    // side has two cards and none answers to 5, so the caller gets null instead of a skill without
    // a card.
    side.startupIndex = -1;
    EXPECT_EQ(BattlePhaseSkills::Next_StartupSkill(&side), nullptr);
}

TEST(PhaseSkills, AStartupSkillGivesItsCardsAttackHpAndDamageCuts) {
    PLAYER_INFO side;
    fillSide(side, {0, 1, 2, 0, 1, 2});
    side.cards[4].damageDown = 0.2f;
    std::vector<std::string> calls;
    auto increase = [&](PLAYER_INFO*, int amount, int line) {
        calls.push_back("hp " + std::to_string(amount) + " line " + std::to_string(line));
    };
    auto perCard = [&](SB_CARD_INFO& c) { calls.push_back("icons p" + std::to_string(c.place)); };
    // Each effect lists position, attack, HP and damage ratio. The kit's cards start at 1000
    // attack and 2000 HP, so card 0 ends at 1100 and 2150. Position 8 has no card on a side of six
    // and leaves no trace in the calls.
    BattlePhaseSkills::Apply_StartupSkill(&side, startup(212, 0, {{0, 100, 150, 0}, {4, 50, 0, 0.5f}, {8, 9, 9, 0}}),
                                          increase, perCard);
    EXPECT_EQ(side.cards[0].atk, 1100);
    EXPECT_EQ(side.cards[0].hp, 2150);
    EXPECT_EQ(side.cards[4].atk, 1050);
    EXPECT_FLOAT_EQ(side.cards[4].damageDown, 0.2f) << "not a damage-cut type";
    // For each card the icons come before the HP. The HP call is made even for an amount of 0, and
    // its line is the position divided by three: 4 / 3 = 1.
    EXPECT_EQ(calls, (std::vector<std::string>{"icons p0", "hp 150 line 0", "icons p4", "hp 0 line 1"}));

    // Both callbacks may be null, so the values can be applied without any display.
    BattlePhaseSkills::Apply_StartupSkill(&side, startup(218, 0, {{4, 0, 0, 0.5f}}), nullptr, nullptr);
    // Cuts combine by multiplying what still gets through, not by adding: 0.8 of the damage times
    // 0.5 leaves 0.4, a cut of 0.6. A plain sum would give 0.7 and could pass 1 with more skills.
    EXPECT_FLOAT_EQ(side.cards[4].damageDown, 1.0f - 0.8f * 0.5f);

    // The line HP arithmetic behind the HP bars' increase.
    PLAYER_INFO p;
    EXPECT_TRUE(BattlePhaseSkills::Increase_HPValues(&p, true, 150, 2));
    EXPECT_FLOAT_EQ(p.lineHp[2], 150.0f);
    EXPECT_FLOAT_EQ(p.lineMaxHp[2], 150.0f);
    EXPECT_FLOAT_EQ(p.maxHp, 150.0f);
    // Lines run from 0 to 2. A false result does not mean that nothing changed: the side's total
    // has already gone from 150 to 160.
    EXPECT_FALSE(BattlePhaseSkills::Increase_HPValues(&p, true, 10, 3));
    EXPECT_FLOAT_EQ(p.hp, 160.0f) << "the totals grow before the line is checked";
}

TEST(PhaseSkills, ResumingLowersTheRemainingPhasesByThePhase) {
    PLAYER_INFO side;
    side.startupSkills[0].state = 2;
    side.startupSkills[1].state = 2;
    BattlePhaseSkills::Refresh_StartupSkillPhase(&side, 1);
    EXPECT_EQ(side.startupSkills[0].state, 1);
    // Five is more than any entry has left, so the state stops at 0 instead of going negative.
    BattlePhaseSkills::Refresh_StartupSkillPhase(&side, 5);
    EXPECT_EQ(side.startupSkills[1].state, 0);
}

TEST(PhaseSkills, TheSupporterStrikesWithItsAttackAndItsLeaderSkill) {
    // The first strike is the plain attack whatever the skill type. Type 106 adds a second strike
    // of attack times effect, 1000 x 0.05 = 50, and does so without a target too. For the other
    // types -1 means no second strike.
    struct Case {
        int type;
        const char* params;
        int second;
        bool regen;
    };
    const Case cases[] = {
        {106, R"({"effect":0.05,"target":"all"})", 50, false},
        {106, R"({"effect":1.55})", 1550, false},
        {105, R"({"effect":0.1,"target":"speed"})", -1, true},
        {103, R"({"effect":0.1,"target":"power"})", -1, false},
    };
    for (const Case& c : cases) {
        BATTLE_SUPPORT_DATA support;
        support.type = c.type;
        support.params = params(c.params);
        const BattlePhaseSkills::SupportStrike s = BattlePhaseSkills::Support_Strike(support, 1000);
        EXPECT_EQ(s.first, 1000) << c.type;
        EXPECT_EQ(s.second, c.second) << c.params;
        EXPECT_EQ(s.regen, c.regen) << c.type;
        if (c.regen) {
            // Type 105 strikes once and hands back a regeneration in slot 0, with the target name
            // "speed" turned into the number 2.
            EXPECT_EQ(s.regenStatus.target[0], 2);
            EXPECT_FLOAT_EQ(s.regenStatus.value[0], 0.1f);
            EXPECT_EQ(s.regenStatus.turn[0], 99999);
        }
    }
}

TEST(PhaseSkills, TheEnemyUsesTheFirstReadyWantedSkillOfItsCurrentLine) {
    PLAYER_INFO player, enemy;
    fillSide(player, {0, 0, 0});
    fillSide(enemy, {0, 0, 0, 0, 0, 0});
    enemy.hp = enemy.maxHp = 10000.0f;
    r4BattleCal cal;
    cal.Set_PlayerInfo(&player, &enemy);
    auto give = [&](int index, int type) {
        SB_CARD_INFO& c = enemy.cards[static_cast<size_t>(index)];
        c.uniqueSkill.type = type;
        c.hasUniqueSkill = true;
        // A skill is ready once its turn count reaches wait_turn, so 1 of 1 is charged.
        c.uniqueSkill.params = params(R"({"wait_turn":1})");
        c.uniqueSkill.turn = 1;
    };
    give(3, 305);  // a heal on line 1
    give(4, 308);  // shield-down on line 1
    give(5, 300);  // damage on line 1
    give(0, 300);  // line 0
    enemy.line = 1;
    EXPECT_EQ(BattlePhaseSkills::Find_EnemyUniqueSkill(cal, &enemy, &player), 5)
        << "the heal waits above half, the shield-down without a player cut";
    // Exactly half, 5000 of 10000, already lets the heal through, and it wins because card 3 comes
    // before card 5.
    enemy.hp = 5000.0f;
    EXPECT_EQ(BattlePhaseSkills::Find_EnemyUniqueSkill(cal, &enemy, &player), 3);
    enemy.hp = 9000.0f;
    // A cut in slot 4 is enough, so the search covers more than the first slot of the status. At
    // 9000 HP the heal is passed over again.
    player.cards[2].statusInfo[SB_CARD_INFO::STATUS_DAMAGE_DOWN].turn[4] = 1;
    EXPECT_EQ(BattlePhaseSkills::Find_EnemyUniqueSkill(cal, &enemy, &player), 4);
    player.cards[2].statusInfo[SB_CARD_INFO::STATUS_DAMAGE_DOWN].turn[4] = 0;
    // The card's own damageDown counts as a cut too, even with no turns running in the status.
    player.cards[0].damageDown = 0.1f;
    EXPECT_EQ(BattlePhaseSkills::Find_EnemyUniqueSkill(cal, &enemy, &player), 4);
    enemy.cards[4].uniqueSkill.done = 1;
    enemy.cards[5].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 1;
    EXPECT_EQ(BattlePhaseSkills::Find_EnemyUniqueSkill(cal, &enemy, &player), -1) << "used, stunned";
    enemy.line = 0;
    EXPECT_EQ(BattlePhaseSkills::Find_EnemyUniqueSkill(cal, &enemy, &player), 0);
    enemy.cards[0].uniqueSkill.turn = 0;
    EXPECT_EQ(BattlePhaseSkills::Find_EnemyUniqueSkill(cal, &enemy, &player), -1) << "not yet charged";
}
