// The skill rules: target codes and combined cuts, the leader-skill table
// (supporter exclusions, square effect 3), the damage-cut recomputation,
// every unique skill with its log and sound, status durations, the two stun
// placements on scripted draws, and the status and startup icons.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleSkill.h"
#include "BattleTestKit.h"

using namespace battle_test;

namespace {

// Elements of the nine cards (places 0..8) of both test decks.
const std::vector<int> kElements = {0, 1, 2, 1, 0, 2, 2, 2, 1};

// Both decks hold the same nine elements, so a list of places means the same cards on either side.
// Power is at 0 and 4, technique at 1, 3 and 8, speed at 2, 5, 6 and 7, and the line of a card is
// its place divided by three. The skill object gets pointers to the members below, and the host
// and the view record what it asks of them; the tests then read those records, the log and the
// cards.
class BattleSkill : public ::testing::Test {
protected:
    // Runs before each test, and once more for every row of the status durations test. It does not
    // empty the log or the recorded view calls, so a test that runs it again must clear those
    // itself.
    void SetUp() override {
        Draws::install();
        fillSide(player, kElements);
        fillSide(enemy, kElements);
        // No line is chosen at the start. Tests that depend on the current line set it themselves.
        player.line = -1;
        // The player has HP per line, while the enemy below has one pool. The stun and icon rules
        // differ between the sides for this reason.
        for (float& hp : player.lineHp) hp = 1000.0f;
        for (float& hp : player.lineMaxHp) hp = 1000.0f;
        enemy.hp = enemy.maxHp = 9000.0f;
        skill.Set_PlayerInfo(&player, &enemy);
        skill.Set_Scene(&host);
        skill.Set_View(&view);
        host.log.Set_PlayerInfo(&player, &enemy);
    }
    // The draws are static state that outlives the fixture, so a script left installed would reach
    // into the next test.
    void TearDown() override { Draws::remove(); }

    // Returns the cut of every card in place order. Comparing the whole list also proves that the
    // cards outside a target were left alone.
    std::vector<float> cuts(const PLAYER_INFO& side) const {
        std::vector<float> out;
        for (const SB_CARD_INFO& c : side.cards) out.push_back(c.damageDown);
        return out;
    }
    // Card at place p gets unique skill id with params; it becomes the caster's card.
    SB_CARD_INFO& arm(PLAYER_INFO& side, int place, int id, const std::string& json) {
        SB_CARD_INFO& c = side.cards[static_cast<size_t>(place)];
        c.hasUniqueSkill = true;
        c.uniqueSkill.type = id;
        c.uniqueSkill.params = params(json);
        // Any count other than zero would do. It lets a test see that using the skill sets it back
        // to 0.
        c.uniqueSkill.turn = 4;
        side.uniqueIndex = place;
        side.uniquePlace = place;
        // Must come last, so that the caster's card carries the skill set above. Changes made
        // later through the returned reference go to the card in the deck, and the skills are
        // expected to see them: the attack and HP tests alter the card after arming it.
        side.work = c;
        return c;
    }

    PLAYER_INFO player;
    PLAYER_INFO enemy;
    FakeHost host;
    FakeView view;
    r4BattleSkill skill;
};

// Two readings of the same text that must not be mixed up. As an element code, power is 0 and
// technique is 1; as a leader class they are swapped. The element code gives 3 for self,
// self_line, deck and unknown text alike, and only the leader class tells these apart.
TEST(BattleSkillCodes, TargetCodesAndClasses) {
    struct Row {
        const char* text;
        int element, leaderClass;
    };
    // The last three rows show that matching is exact: an empty text, a capital letter or a pair
    // in the other order counts as unknown. Unknown text shares leader class 0 with technique, so
    // only the element code separates the two.
    const Row rows[] = {
        {"power", 0, 1},           {"technique", 1, 0},     {"speed", 2, 2},
        {"power:technique", 10, 10}, {"power:speed", 11, 11}, {"technique:speed", 12, 12},
        {"self", 3, 3},            {"self_line", 3, 4},     {"deck", 3, 5},
        {"", 3, 0},                {"Power", 3, 0},         {"speed:power", 3, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r4BattleSkill::Get_TargetElement(r.text), r.element) << r.text;
        EXPECT_EQ(r4BattleSkill::_Get_Target(r.text), r.leaderClass) << r.text;
    }
    struct Pair {
        int element, code;
        bool match;
    };
    // Code 10 covers elements 0 and 1, code 11 covers 0 and 2, code 12 covers 1 and 2. The single
    // codes 0 and 3 match nothing here, not even element 0 with code 0, so callers have to compare
    // single elements separately.
    const Pair pairs[] = {{0, 10, true},  {1, 10, true},  {2, 10, false}, {0, 11, true}, {1, 11, false},
                          {2, 11, true},  {0, 12, false}, {1, 12, true},  {2, 12, true}, {0, 3, false},
                          {0, 0, false},  {-1, 10, false}};
    for (const Pair& p : pairs)
        EXPECT_EQ(r4BattleSkill::Check_ElementDouble(p.element, p.code), p.match) << p.element << " " << p.code;
}

// Cuts multiply what is left of the damage instead of adding up: 0.2 and 0.3 leave 0.8 * 0.7 =
// 0.56, a cut of 0.44. The result is held between 0 and 1. For 0.5 and 1.5 the formula gives 1.25,
// held to 1; for 0.5 and -2 it gives -0.5, held to 0.
TEST(BattleSkillCodes, CutsCombineAndStayInRange) {
    EXPECT_EQ(r4BattleSkill::Get_DamageDownFukuri(0.2f, 0.3f), 1.0f - (1.0f - 0.3f) * (1.0f - 0.2f));
    EXPECT_NEAR(r4BattleSkill::Get_DamageDownFukuri(0.2f, 0.3f), 0.44f, 1e-6f);
    EXPECT_EQ(r4BattleSkill::Get_DamageDownFukuri(0.0f, 0.3f), 0.3f);
    EXPECT_EQ(r4BattleSkill::Get_DamageDownFukuri(0.5f, 1.5f), 1.0f);
    EXPECT_EQ(r4BattleSkill::Get_DamageDownFukuri(0.0f, -0.2f), 0.0f);
    EXPECT_EQ(r4BattleSkill::Get_DamageDownFukuri(0.5f, -2.0f), 0.0f);
    // Both ends of each id range are checked from inside and outside: 300 to 302 are attacks, 218
    // and 219 are damage cuts.
    EXPECT_TRUE(r4BattleSkill::Get_AttackUniqueSkill(300) && r4BattleSkill::Get_AttackUniqueSkill(302));
    EXPECT_FALSE(r4BattleSkill::Get_AttackUniqueSkill(303) || r4BattleSkill::Get_AttackUniqueSkill(299));
    EXPECT_TRUE(r4BattleSkill::Get_StartupSkillDamageDown(218) && r4BattleSkill::Get_StartupSkillDamageDown(219));
    EXPECT_FALSE(r4BattleSkill::Get_StartupSkillDamageDown(217) || r4BattleSkill::Get_StartupSkillDamageDown(220));
}

TEST_F(BattleSkill, LeaderCutByTarget) {
    const float e = 0.2f;
    struct Row {
        const char* target;
        int cardPlace;  // -1: no card
        bool supporter;
        std::vector<int> places;  // the cards that get the cut
    };
    const Row rows[] = {
        {"power", 4, false, {0, 4}},
        {"technique", 4, false, {1, 3, 8}},
        {"speed", -1, true, {2, 5, 6, 7}},
        {"power:speed", 4, false, {0, 2, 4, 5, 6, 7}},
        {"technique:speed", 4, false, {1, 2, 3, 5, 6, 7, 8}},
        {"self", 4, false, {4}},
        {"self_line", 7, false, {6, 7, 8}},
        {"deck", -1, true, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"somewhere", 4, false, {}},   // class 0, code 3: no element matches a leader cut
        {"self", -1, true, {}},        // the supporter has no card of its own
        {"self_line", -1, true, {}},
    };
    for (const Row& r : rows) {
        // Cuts combine with what a card already has, so each row must start from zero or the
        // previous row would show in its result.
        for (SB_CARD_INFO& c : player.cards) c.damageDown = 0.0f;
        SB_CARD_INFO* card = r.cardPlace >= 0 ? &player.cards[static_cast<size_t>(r.cardPlace)] : nullptr;
        skill.Set_LeaderSkill(103, params(std::string(R"({"effect":0.2,"target":")") + r.target + "\"}"), &player, card,
                              r.supporter);
        std::vector<float> expected(9, 0.0f);
        for (int p : r.places) expected[static_cast<size_t>(p)] = e;
        EXPECT_EQ(cuts(player), expected) << r.target;
    }
    // A second cut combines with the first.
    for (SB_CARD_INFO& c : player.cards) c.damageDown = 0.3f;
    // The card holds 0.3 already, so the new 0.2 gives 1 - 0.7 * 0.8 = 0.44 and not 0.5.
    skill.Set_LeaderSkill(103, params(R"({"effect":0.2,"target":"self"})"), &player, &player.cards[1], false);
    EXPECT_EQ(player.cards[1].damageDown, r4BattleSkill::Get_DamageDownFukuri(0.3f, 0.2f));
}

TEST_F(BattleSkill, LeaderSideValuesAndSupporterExclusions) {
    const picojson::object p = params(R"({"effect":0.35,"hp_threshold":0.5,"target":"speed"})");
    SB_CARD_INFO* leader = &player.cards[4];
    // Six types run from one parameter object and fill the side's fields together. The checks
    // below show that every field is filled, not which type fills it.
    for (int type : {104, 107, 108, 109, 110, 111}) skill.Set_LeaderSkill(type, p, &player, leader, false);
    EXPECT_EQ(player.leaderDamageDown, 0.35f);
    EXPECT_EQ(player.leaderDamageDownHp, 0.5f);
    EXPECT_EQ(player.leaderAttackUp, 0.35f);
    EXPECT_EQ(player.leaderAttackUpHp, 0.5f);
    EXPECT_EQ(player.leaderAttackHiUp, 0.35f);
    EXPECT_EQ(player.leaderAttackAllUp, 0.35f);
    EXPECT_EQ(player.leaderRevival, 0.35f);

    // Regeneration and follow-up come from the side's own cards only.
    skill.Set_LeaderSkill(105, p, &player, nullptr, true);
    // Two refusals of type 106: first a supporter even though a card is passed, then a call
    // without a card even though it is no supporter. Both conditions must hold before a card gets
    // its follow-up.
    skill.Set_LeaderSkill(106, p, &player, leader, true);
    skill.Set_LeaderSkill(106, p, &player, nullptr, false);
    EXPECT_EQ(player.regen.turn[0], 0);
    for (const SB_CARD_INFO& c : player.cards) EXPECT_FALSE(c.tuigeki);

    skill.Set_LeaderSkill(105, p, &player, leader, false);
    EXPECT_EQ(player.regen.turn[0], 99999999);
    // The target is stored as the element code, and 2 is the code of speed.
    EXPECT_EQ(player.regen.target[0], 2);
    EXPECT_EQ(player.regen.value[0], 0.35f);
    skill.Set_LeaderSkill(106, p, &player, leader, false);
    EXPECT_TRUE(leader->tuigeki);
}

TEST_F(BattleSkill, SquareEffectThreeSilencesThePlayersLeaderSkillsOnly) {
    host.masu = {1, 3};
    const picojson::object deck = params(R"({"effect":0.2,"target":"deck"})");
    // Three calls separate the cases: a card cut and a side value for the player, both dropped,
    // and the same card cut for the enemy, which still lands on all nine cards.
    skill.Set_LeaderSkill(103, deck, &player, nullptr, false);
    skill.Set_LeaderSkill(107, params(R"({"effect":0.5})"), &player, nullptr, false);
    skill.Set_LeaderSkill(103, deck, &enemy, nullptr, false);
    EXPECT_EQ(cuts(player), std::vector<float>(9, 0.0f));
    EXPECT_EQ(player.leaderAttackUp, 0.0f);
    EXPECT_EQ(cuts(enemy), std::vector<float>(9, 0.2f));

    // Also after each exchange's recomputation, the supporter's included.
    player.cards[1].leaderSkill.type = 103;
    player.cards[1].leaderSkill.params = deck;
    // Both flags are needed before a supporter's cut counts at all. With either one off, the zeros
    // below would prove nothing about the square effect.
    host.quest = host.questSupporter = true;
    host.support.type = 103;
    host.support.params = deck;
    skill.Recal_DamageDown(&player);
    EXPECT_EQ(cuts(player), std::vector<float>(9, 0.0f));
}

// Every card begins with a wrong cut of 0.9, which must be gone afterwards. The recomputation has
// to start from zero because it runs repeatedly, and cuts piled on old ones would grow with each
// exchange.
TEST_F(BattleSkill, RecalDamageDownStartsAfresh) {
    for (SB_CARD_INFO& c : player.cards) c.damageDown = 0.9f;
    player.cards[1].leaderSkill.type = 103;  // the deck leader: place 1
    player.cards[1].leaderSkill.params = params(R"({"effect":0.1,"target":"deck"})");
    player.cards[4].leaderSkill.type = 103;  // another line's leader: not applied
    player.cards[4].leaderSkill.params = params(R"({"effect":0.7,"target":"deck"})");
    host.support.type = 103;
    host.support.params = params(R"({"effect":0.2,"target":"power"})");
    // In each effect the first number is the place and the last is the cut. This skill is the one
    // that counts, with a damage-cut type and a state other than 0. Its second effect names a
    // place outside the deck and must be skipped, not used as an index.
    STARTUP_SKILL live;
    live.type = 218;
    live.state = 2;
    live.effects = {{4, 0, 0, 0.3f}, {42, 0, 0, 0.5f}};  // no card at 42
    STARTUP_SKILL spent;
    spent.type = 219;
    spent.state = 0;
    spent.effects = {{0, 0, 0, 0.5f}};
    // Live, but type 200 is no damage cut, so its 0.5 must not reach place 0.
    STARTUP_SKILL attack;
    attack.type = 200;
    attack.state = 2;
    attack.effects = {{0, 10, 0, 0.5f}};
    player.startupSkills[0] = live;
    player.startupSkills[3] = spent;
    player.startupSkills[8] = attack;

    // The expected values go through the same function in the same order as the rule, so that
    // rounding cannot upset the exact comparison. The deck leader gives 0.1, and the supporter's
    // 0.2 on top gives 1 - 0.9 * 0.8 = 0.28.
    const float lead = r4BattleSkill::Get_DamageDownFukuri(0.0f, 0.1f);
    const float withSupport = r4BattleSkill::Get_DamageDownFukuri(lead, 0.2f);
    struct Row {
        bool quest, supporter;
        std::vector<float> expected;
    };
    // Place 4 also has the startup cut of 0.3. Without the supporter that makes 1 - 0.9 * 0.7 =
    // 0.37; with it, place 4 has element 0 and is a power card, so the result is 1 - 0.72 * 0.7 =
    // 0.496.
    std::vector<float> noSupport(9, lead);
    noSupport[4] = r4BattleSkill::Get_DamageDownFukuri(lead, 0.3f);
    std::vector<float> supported(9, lead);
    supported[0] = withSupport;
    supported[4] = r4BattleSkill::Get_DamageDownFukuri(withSupport, 0.3f);
    const Row rows[] = {
        {false, false, noSupport},
        {false, true, noSupport},  // an arena battle has no supporter
        {true, false, noSupport},
        {true, true, supported},
    };
    for (const Row& r : rows) {
        host.quest = r.quest;
        host.questSupporter = r.supporter;
        skill.Recal_DamageDown(&player);
        EXPECT_EQ(cuts(player), r.expected) << r.quest << r.supporter;
    }
    // The supporter helps the player only.
    enemy.cards = player.cards;
    // The enemy gets the same leaders and startup skills, and both host flags are still on from
    // the last row. The only difference left is the side, so the missing 0.2 comes from that
    // alone.
    for (size_t i = 0; i < 9; ++i) enemy.startupSkills[i] = player.startupSkills[i];
    skill.Recal_DamageDown(&enemy);
    EXPECT_EQ(cuts(enemy), noSupport);
    // A missing side has to be accepted without a crash; there is no result to compare.
    skill.Recal_DamageDown(nullptr);
}

// ---- unique skills

TEST_F(BattleSkill, DamageSkillsUseAttackWithBonuses) {
    // The attack is the base of 1000, plus 200 from the raised atk, plus 100 from the power
    // status, which is 10 percent of the base and not of 1200. That makes 1300, and the effect of
    // 1.5 turns it into 1950.
    SB_CARD_INFO& c = arm(player, 4, 300, R"({"effect":1.5})");
    c.atk = 1200;  // baseAtk 1000
    // The bonus sits in slot 2 with slots 0 and 1 empty, so a rule that looked only at the first
    // slot would miss it.
    c.statusInfo[SB_CARD_INFO::STATUS_POWER].turn[2] = 1;
    c.statusInfo[SB_CARD_INFO::STATUS_POWER].value[2] = 0.1f;
    const int adjust = 200 + static_cast<int>(1000.0f * 0.1f);
    const int damage = static_cast<int>(static_cast<float>(1000 + adjust) * 1.5f);
    skill.Cal_SkillUnique(&player, &enemy);
    ASSERT_EQ(host.damages.size(), 1u);
    EXPECT_EQ(host.damages[0].side, &enemy);
    EXPECT_EQ(host.damages[0].damage, damage);
    EXPECT_FALSE(host.damages[0].showCritical);
    // A value of -1 means that no separate number is shown. Only the tutorial case passes another
    // one.
    EXPECT_EQ(host.damages[0].shown, -1);
    ASSERT_EQ(host.log.Get_LogList().size(), 1u);
    const BATTLE_LOG_INFO& entry = host.log.Get_LogList()[0];
    EXPECT_EQ(entry.log_type, 2);
    EXPECT_EQ(entry.side, "user");
    EXPECT_EQ(entry.damage, damage);
    EXPECT_EQ(entry.position, 4);
    EXPECT_EQ(entry.skill_type, 300);
    EXPECT_EQ(view.sounds(), std::vector<std::string>{"sound 145"});
    EXPECT_EQ(c.uniqueSkill.done, 1);
    EXPECT_EQ(c.uniqueSkill.turn, 0);
}

TEST_F(BattleSkill, DrainHealsTheCasterFirst) {
    // The blow is 1000 * 0.75 = 750 and the heal is half of it, 375. The heal comes first in the
    // host calls and in the log, so swapping the two would change both records.
    arm(enemy, 2, 301, R"({"effect":0.75})");
    const int damage = static_cast<int>(1000.0f * 0.75f);
    const int heal = static_cast<int>(static_cast<float>(damage) * 0.5f);
    skill.Cal_SkillUnique(&enemy, &player);
    EXPECT_EQ(host.order, (std::vector<std::string>{"heal", "damage"}));
    EXPECT_EQ(host.heals[0].side, &enemy);
    EXPECT_EQ(host.heals[0].amount, heal);
    EXPECT_EQ(host.heals[0].filter, nullptr);
    EXPECT_EQ(host.heals[0].slot, 4);  // the enemy's timeline slot
    EXPECT_TRUE(host.heals[0].allLines);
    EXPECT_EQ(host.damages[0].side, &player);
    EXPECT_EQ(host.damages[0].damage, damage);
    const auto& log = host.log.Get_LogList();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].log_type, 1);
    EXPECT_EQ(log[0].recover, heal);
    EXPECT_EQ(log[0].side, "enemy");
    EXPECT_EQ(log[1].log_type, 2);
    EXPECT_EQ(log[1].damage, damage);

    // Emptied so that index 0 below is the player's heal and not the enemy's from before.
    host.heals.clear();
    arm(player, 0, 301, R"({"effect":0.75})");
    skill.Cal_SkillUnique(&player, &enemy);
    EXPECT_EQ(host.heals[0].slot, 3);
}

TEST_F(BattleSkill, FixedDamageAndTheTutorial) {
    // Fractions are cut off, not rounded: 1234.7 deals 1234.
    arm(player, 1, 302, R"({"effect":1234.7})");
    skill.Cal_SkillUnique(&player, &enemy);
    ASSERT_EQ(host.damages.size(), 1u);
    EXPECT_EQ(host.damages[0].damage, 1234);
    EXPECT_EQ(host.damages[0].shown, -1);

    // The tutorial's skill defeats the enemy at once and shows the fixed number.
    host.tutorial = true;
    // The damage comes from the enemy's full HP, cut to 48000, while the player sees 1234. The log
    // keeps the shown number, so here it does not agree with the HP actually taken.
    enemy.maxHp = 48000.9f;
    arm(player, 1, 302, R"({"effect":1234.7})");
    skill.Cal_SkillUnique(&player, &enemy);
    ASSERT_EQ(host.damages.size(), 2u);
    EXPECT_EQ(host.damages[1].damage, 48000);
    EXPECT_EQ(host.damages[1].shown, 1234);
    EXPECT_EQ(host.log.Get_LogList().back().damage, 1234);
}

// The parameters are read as double, and converting a double beyond the float range to float is
// undefined in C++. The value must therefore be limited before the conversion, at both ends: 1e39
// is above the largest float and -1e300 below the lowest.
TEST_F(BattleSkill, SkillNumbersBeyondTheFloatRangeAreHeldToIt) {
    const picojson::object leader = params(R"({"effect":1e39,"hp_threshold":-1e300})");
    skill.Set_LeaderSkill(104, leader, &player, &player.cards[4], false);
    EXPECT_EQ(player.leaderDamageDown, FLT_MAX);
    EXPECT_EQ(player.leaderDamageDownHp, -FLT_MAX);

    // A status of a huge effect is stored and logged as the largest float.
    arm(player, 5, 303, R"({"effect":1e39,"effective_turn":2,"target":"power"})");
    skill.Cal_SkillUnique(&player, &enemy);
    EXPECT_EQ(player.cards[0].statusInfo[SB_CARD_INFO::STATUS_DAMAGE_DOWN].value[0], FLT_MAX);
    ASSERT_FALSE(host.log.Get_LogList().empty());
    EXPECT_EQ(host.log.Get_LogList().back().effects[0], FLT_MAX);
}

// Skill 304 heals a share of the card's own HP, 2222 * 0.25 = 555.5 cut to 555. Skill 305 heals a
// fixed amount, 800.9 cut to 800.
TEST_F(BattleSkill, HealSkills) {
    SB_CARD_INFO& c = arm(player, 7, 304, R"({"effect":0.25})");
    c.hp = 2222;
    skill.Cal_SkillUnique(&player, &enemy);
    ASSERT_EQ(host.heals.size(), 1u);
    EXPECT_EQ(host.heals[0].amount, static_cast<int>(2222.0f * 0.25f));
    EXPECT_EQ(host.heals[0].slot, 3);
    EXPECT_EQ(host.heals[0].line, 2);  // the card's line
    EXPECT_EQ(host.log.Get_LogList().back().recover, static_cast<int>(2222.0f * 0.25f));

    arm(enemy, 7, 305, R"({"effect":800.9})");
    skill.Cal_SkillUnique(&enemy, &player);
    ASSERT_EQ(host.heals.size(), 2u);
    EXPECT_EQ(host.heals[1].side, &enemy);
    EXPECT_EQ(host.heals[1].amount, 800);
    EXPECT_EQ(host.heals[1].slot, 4);
    EXPECT_EQ(host.heals[1].line, 0);
    EXPECT_TRUE(view.sounds().empty());
}

// An enemy's status is stored one turn longer than its skill says, a player's exactly as given. A
// count of 0 stays 0 for the enemy too, though the value is still written and logged. Without a
// target the status goes to all nine cards, unlike a leader cut with an unknown target.
TEST_F(BattleSkill, StatusSkillsAndTheirDurations) {
    struct Row {
        int id;
        bool enemyCaster;
        const char* json;
        int group;
        bool onTarget;             // the status goes to the other side's cards
        std::vector<int> places;   // cards that receive it
        int turns;
    };
    const Row rows[] = {
        {303, false, R"({"effect":0.3,"effective_turn":2,"target":"power"})", SB_CARD_INFO::STATUS_DAMAGE_DOWN, false, {0, 4}, 2},
        {303, true, R"({"effect":0.3,"effective_turn":2,"target":"power"})", SB_CARD_INFO::STATUS_DAMAGE_DOWN, false, {0, 4}, 3},
        {307, false, R"({"effect":0.5,"effective_turn":1})", SB_CARD_INFO::STATUS_POWER, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1},
        {307, true, R"({"effect":0.5,"effective_turn":1,"target":"technique:speed"})", SB_CARD_INFO::STATUS_POWER, false, {1, 2, 3, 5, 6, 7, 8}, 2},
        {308, false, R"({"effect":0.4,"effective_turn":3,"target":"speed"})", SB_CARD_INFO::STATUS_SHIELD_DOWN, true, {2, 5, 6, 7}, 3},
        {308, true, R"({"effect":0.4,"effective_turn":3,"target":"speed"})", SB_CARD_INFO::STATUS_SHIELD_DOWN, true, {2, 5, 6, 7}, 4},
        {303, true, R"({"effect":0.3,"effective_turn":0})", SB_CARD_INFO::STATUS_DAMAGE_DOWN, false, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
    };
    for (const Row& r : rows) {
        // Renews both decks, because a status left by the row before would occupy slot 0 and push
        // the new one to slot 1.
        SetUp();
        host.log.Clear();
        view.calls.clear();
        PLAYER_INFO& caster = r.enemyCaster ? enemy : player;
        PLAYER_INFO& other = r.enemyCaster ? player : enemy;
        // Read as a double and narrowed once, like the stored value, so that the exact comparisons
        // below hold.
        const float e = static_cast<float>(JSON::getDouble(params(r.json), "effect"));
        arm(caster, 5, r.id, r.json);
        skill.Cal_SkillUnique(&caster, &other);
        PLAYER_INFO& holder = r.onTarget ? other : caster;
        std::vector<float> effects(9, 0.0f);
        for (int p : r.places) effects[static_cast<size_t>(p)] = e;
        for (int place = 0; place < 9; ++place) {
            const STATUS_INFO_SUB& s = holder.cards[static_cast<size_t>(place)].statusInfo[r.group];
            const bool got = effects[static_cast<size_t>(place)] != 0.0f;
            EXPECT_EQ(s.turn[0], got ? r.turns : 0) << r.id << " place " << place;
            EXPECT_EQ(s.value[0], got ? e : 0.0f) << r.id << " place " << place;
            EXPECT_EQ(s.restart, 0);  // the icon refresh restarted it
        }
        const BATTLE_LOG_INFO& entry = host.log.Get_LogList().back();
        EXPECT_EQ(entry.log_type, 4);
        // The log holds one value per place, with 0 for the cards that were not reached.
        EXPECT_EQ(entry.effects, effects) << r.id;
        EXPECT_EQ(view.sounds(), std::vector<std::string>{"sound 143"});
    }
}

TEST_F(BattleSkill, StatusGoesToTheFirstFreeSlotThenOverwritesSlotZero) {
    SB_CARD_INFO& c = player.cards[0];
    STATUS_INFO_SUB& power = c.statusInfo[SB_CARD_INFO::STATUS_POWER];
    // Slot 6 is the only free one, so the first cast must go there and leave the full list that
    // the second cast needs.
    for (int i = 0; i < 9; ++i) power.turn[i] = (i == 6) ? 0 : 5;
    arm(player, 0, 307, R"({"effect":0.2,"effective_turn":2,"target":"power"})");
    skill.Cal_SkillUnique(&player, &enemy);
    EXPECT_EQ(power.turn[6], 2);
    EXPECT_EQ(power.target[6], 0);

    // Created after the first cast, since only the cast that finds no free slot is expected to
    // report an error. That status is not dropped: it replaces slot 0, whatever turns were left
    // there.
    Diagnostics diag;
    arm(player, 0, 307, R"({"effect":0.7,"effective_turn":4,"target":"power"})");
    skill.Cal_SkillUnique(&player, &enemy);
    EXPECT_EQ(power.turn[0], 4);
    EXPECT_EQ(power.value[0], 0.7f);
    // The text stops before the line number, so edits to the skill source do not break this check.
    EXPECT_TRUE(diag.any("[ERROR] [jni/../../Classes/Battle/r4BattleSkill.cpp line "));
    EXPECT_TRUE(diag.any("]  error ["));
}

TEST_F(BattleSkill, StunSkillPicksTheSideByCaster) {
    enemy.line = 1;
    arm(player, 3, 306, R"({"effect":2.9,"effective_turn":1})");
    Draws::install(std::vector<long>(20, 0));  // ten swaps of column 0 with itself
    skill.Cal_SkillUnique(&player, &enemy);
    EXPECT_EQ(Draws::taken, 20);
    EXPECT_EQ(enemy.cards[3].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 1);
    EXPECT_EQ(enemy.cards[4].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 1);
    EXPECT_EQ(enemy.cards[5].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 0);
    const BATTLE_LOG_INFO& entry = host.log.Get_LogList().back();
    EXPECT_EQ(entry.log_type, 3);
    EXPECT_EQ(entry.target, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(view.sounds(), std::vector<std::string>{"sound 149"});

    // The enemy's stun lands on the player for one turn more.
    player.lineUsed[0] = true;
    arm(enemy, 3, 306, R"({"effect":1,"effective_turn":1})");
    Draws::install(std::vector<long>(60, 0));
    skill.Cal_SkillUnique(&enemy, &player);
    EXPECT_EQ(Draws::taken, 60);
    EXPECT_EQ(player.cards[3].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 2);  // first unused live line
}

TEST_F(BattleSkill, EnemyStunFollowsTheShuffledColumns) {
    enemy.line = 0;
    // Each draw is taken modulo 3, so 5 and 3 become columns 2 and 0. The nine pairs after it are
    // 1 and 4, both column 1. One swap and nine idle ones use up exactly 20 draws.
    std::vector<long> draws = {5, 3};  // swap 2 and 0: order 2, 1, 0
    for (int i = 0; i < 9; ++i) draws.insert(draws.end(), {1, 4});  // 1 and 1: no change
    Draws::install(draws);
    skill._Enemy_Stun(2, 3, &player, &enemy);
    EXPECT_EQ(Draws::taken, 20);
    EXPECT_EQ(Draws::overdrawn, 0);
    EXPECT_EQ(enemy.cards[2].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 3);
    EXPECT_EQ(enemy.cards[1].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 3);
    EXPECT_EQ(enemy.cards[0].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 0);
    EXPECT_EQ(host.log.Get_LogList().back().target, (std::vector<int32_t>{2, 1}));

    // Stunned cards are skipped; a pass with none free stuns nothing.
    host.log.Clear();
    Draws::install();
    // Places 1 and 2 are still stunned from the call above, so of three passes only one finds a
    // card. The order of the draws does not matter with a single card free, and the running stun
    // at place 1 keeps its 3 turns.
    skill._Enemy_Stun(3, 1, &player, &enemy);
    EXPECT_EQ(enemy.cards[0].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 1);
    EXPECT_EQ(enemy.cards[1].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 3);
    EXPECT_EQ(host.log.Get_LogList().back().target, (std::vector<int32_t>{0}));

    host.log.Clear();
    skill._Enemy_Stun(2, 1, &player, &enemy);
    EXPECT_TRUE(host.log.Get_LogList().empty());  // nothing stunned, nothing logged
}

TEST_F(BattleSkill, PlayerStunPrefersUnusedLiveLines) {
    std::vector<long> draws = {0, 8};  // swap places 0 and 8: order 8, 1, ..., 7, 0
    draws.resize(60, 0);
    player.lineUsed[2] = true;   // line 2 used
    player.lineHp[1] = 0.0f;     // line 1 dead
    Draws::install(draws);
    skill._Player_Stun(2, 1, &enemy, &player);
    EXPECT_EQ(Draws::taken, 60);
    // Both passes fall on place 1: stunned cards are not skipped.
    EXPECT_EQ(player.cards[1].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 2);
    EXPECT_EQ(player.cards[8].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 0);
    EXPECT_EQ(host.log.Get_LogList().back().target, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(host.log.Get_LogList().back().side, "enemy");

    // Only a used line alive: it is taken.
    player.lineHp[0] = 0.0f;
    // The script was used up by the call before, so it is installed again to get the same order.
    // Now place 8 at its head is taken, since its line is the only one alive.
    Draws::install(draws);
    skill._Player_Stun(1, 1, &enemy, &player);
    EXPECT_EQ(player.cards[8].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0], 1);

    // No live line: nothing.
    player.lineHp[2] = 0.0f;
    host.log.Clear();
    Draws::install(draws);
    skill._Player_Stun(1, 1, &enemy, &player);
    EXPECT_TRUE(host.log.Get_LogList().empty());
}

TEST_F(BattleSkill, UnknownIdOrNoCard) {
    // An unknown id deals, heals and logs nothing, yet the skill is marked as done.
    SB_CARD_INFO& c = arm(player, 2, 399, R"({"effect":5})");
    skill.Cal_SkillUnique(&player, &enemy);
    EXPECT_EQ(c.uniqueSkill.done, 1);  // still used up
    EXPECT_TRUE(host.damages.empty() && host.heals.empty() && host.log.Get_LogList().empty());

    // No card chosen (-1) or beyond the list: nothing at all.
    SB_CARD_INFO& d = arm(player, 3, 300, R"({"effect":5})");
    // One index below the deck and one just past its nine cards; neither may be used to reach a
    // card.
    for (int index : {-1, 9}) {
        player.uniqueIndex = index;
        skill.Cal_SkillUnique(&player, &enemy);
    }
    skill.Cal_SkillUnique(nullptr, &enemy);
    EXPECT_EQ(d.uniqueSkill.done, 0);
    EXPECT_TRUE(host.damages.empty());
    EXPECT_EQ(skill.Get_CriticalAttack(&player), false);
    player.critical = true;
    EXPECT_TRUE(skill.Get_CriticalAttack(&player));
    EXPECT_FALSE(skill.Get_CriticalAttack(nullptr));
}

// ---- icons

TEST_F(BattleSkill, StatusIconsFollowTheGroups) {
    SB_CARD_INFO& c = player.cards[4];
    c.statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 1;
    // Power counts from any slot, here slot 3, whereas the shield status in slot 1 below leaves
    // its icon off.
    c.statusInfo[SB_CARD_INFO::STATUS_POWER].turn[3] = 2;
    c.statusInfo[SB_CARD_INFO::STATUS_POWER].restart = 1;
    c.statusInfo[SB_CARD_INFO::STATUS_STUN].restart = 1;
    c.startupHp = true;
    c.startupShield = true;
    c.statusInfo[SB_CARD_INFO::STATUS_SHIELD_DOWN].turn[1] = 2;  // only slot 0 shows
    STARTUP_SKILL dd;
    dd.type = 219;
    dd.state = 1;
    // The effect names place 6, not the card at 4. The shield icon asks only whether the side has
    // a live damage-cut startup skill, and the card's own flag does the rest.
    dd.effects = {{6, 0, 0, 0.1f}};
    player.startupSkills[2] = dd;
    skill.Update_StartupStatus(&player, &c);
    EXPECT_EQ(view.about(4), (std::vector<std::string>{"icon p4 g0 on", "icon p4 g1 on", "icon p4 g2 on", "icon p4 g3 on",
                                                       "icon p4 g4 off", "restart p4 g1", "restart p4 g2"}));
    // The restart mark is cleared once it has been passed to the view, so the next refresh does
    // not start the icon again.
    EXPECT_EQ(c.statusInfo[SB_CARD_INFO::STATUS_POWER].restart, 0);

    // The startup shield shows only while a damage-cut startup skill lasts.
    view.calls.clear();
    player.startupSkills[2].state = 0;
    skill.Update_StartupStatus(&player, &c);
    EXPECT_EQ(view.about(4)[3], "icon p4 g3 off");
}

TEST_F(BattleSkill, SideRefreshClearsDeadLinesAndStunHidesOnTheCurrentLine) {
    player.lineHp[2] = 0.0f;
    player.cards[7].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 3;
    player.cards[1].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 3;
    skill.Update_StartupStatus(&player);
    EXPECT_EQ(view.about(7), (std::vector<std::string>{"icon p7 g0 off", "icon p7 g1 off", "icon p7 g2 off",
                                                       "icon p7 g3 off", "icon p7 g4 off"}));
    EXPECT_EQ(view.about(1)[1], "icon p1 g1 on");

    // The enemy keeps no line HPs: every card is refreshed.
    enemy.cards[7].statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] = 3;
    view.calls.clear();
    skill.Update_StartupStatus(&enemy);
    EXPECT_EQ(view.about(7)[1], "icon p7 g1 on");
    // Nine cards with five icons each, and no restart among them.
    EXPECT_EQ(view.calls.size(), 45u);

    view.calls.clear();
    player.line = 0;
    // Hides only the stun icon of the three cards in the player's current line. The enemy side and
    // a player without a chosen line make no calls at all.
    skill.Invisible_StunStatus(&player);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"icon p0 g1 off", "icon p1 g1 off", "icon p2 g1 off"}));
    view.calls.clear();
    skill.Invisible_StunStatus(&enemy);
    player.line = -1;
    skill.Invisible_StunStatus(&player);
    EXPECT_TRUE(view.calls.empty());
}

// The type decides the icons and the flags: 200 to 205 attack, 206 to 211 HP, 212 to 217 both, 218
// and 219 shield. Types on either side of these ranges show nothing and set nothing.
TEST_F(BattleSkill, StartupIconsByTypeAndSide) {
    struct Row {
        int type;
        std::vector<std::string> shows;
        bool atk, hp, shield;
    };
    const Row rows[] = {
        {200, {"show p3 0"}, true, false, false},
        {205, {"show p3 0"}, true, false, false},
        {206, {"show p3 1"}, false, true, false},
        {211, {"show p3 1"}, false, true, false},
        {212, {"show p3 0", "show p3 1"}, true, true, false},
        {217, {"show p3 0", "show p3 1"}, true, true, false},
        {218, {"show p3 2"}, false, false, true},
        {219, {"show p3 2"}, false, false, true},
        {220, {}, false, false, false},
        {-1, {}, false, false, false},
    };
    for (const Row& r : rows) {
        SB_CARD_INFO& c = player.cards[3];
        c.startupAtk = c.startupHp = c.startupShield = false;
        view.calls.clear();
        // The card already has its holder, so no creation call is mixed in with the shows.
        view.holders = {&c};
        player.startupIndex = 5;
        player.startupSkills[5].type = r.type;
        skill.Create_StartupEffect(false, &player, &c);
        EXPECT_EQ(view.calls, r.shows) << r.type;
        EXPECT_EQ(c.startupAtk, r.atk) << r.type;
        EXPECT_EQ(c.startupHp, r.hp) << r.type;
        EXPECT_EQ(c.startupShield, r.shield) << r.type;
    }
    // The holder is made once, with the side's and the leader's animations.
    view.calls.clear();
    view.holders.clear();
    // A type without icons, so that only the creation of holders is recorded. The repeated call
    // for place 4 adds nothing.
    player.startupSkills[5].type = 300;
    enemy.startupIndex = 5;
    skill.Create_StartupEffect(false, &player, &player.cards[3]);
    skill.Create_StartupEffect(false, &player, &player.cards[4]);
    skill.Create_StartupEffect(false, &player, &player.cards[4]);
    skill.Create_StartupEffect(true, &enemy, &enemy.cards[3]);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"create p3 185 189 187", "create p4 186 190 188", "create p3 186 190 188"}));

    // Without a chosen startup skill nothing may be set. Slot 0 holds a type that would raise the
    // attack flag, so reading the index -1 as the first slot would show up here.
    player.startupIndex = -1;
    player.startupSkills[0].type = 200;
    player.cards[0].startupAtk = false;
    skill._Set_StartupEffect(&player, &player.cards[0]);
    EXPECT_FALSE(player.cards[0].startupAtk);
}

}  // namespace
