// The whole battle on the rules, as the regression test of the battle's
// rules: three battles of the fixture world with fixed seeds and line
// scripts, each compared with its checked-in report (verdict, final HP and
// the battle log). A difference means a rule changed: regenerate the report
// with battle-sim only when the change is meant, and say why in the commit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Battle/BattleRouting.h"
#include "sim/BattleSimulation.h"
#include "sim/SimFixtures.h"

namespace {

std::string expectedReport(const std::string& name) {
    std::ifstream in(std::string(MIVET_SOURCE_DIR) + "/fixtures/battle/sim/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(BattleSimulation, TheFixtureBattlesReproduceTheirCheckedInReports) {
    const devserver::World world(MIVET_FIXTURES_DIR);
    struct Case {
        const char* name;
        bool won;
        int endKind;
        int phase;
    };
    const Case cases[] = {
        {"quick_win", true, END_WIN_EXCHANGE, 0},
        {"loss", false, END_LOSE_EXCHANGE, 0},
        {"phase_ten", true, END_NONE, 10},
    };
    for (const Case& c : cases) {
        const SimFixture* fixture = SimFixture::find(c.name);
        ASSERT_NE(fixture, nullptr) << c.name;
        BattleSimulation sim(fixture->setup(world));
        const BattleSimulation::Outcome out = sim.Run();
        EXPECT_EQ(out.won, c.won) << c.name;
        EXPECT_EQ(out.endKind, c.endKind) << c.name;
        EXPECT_EQ(out.phase, c.phase) << c.name;
        const std::string expected = expectedReport(c.name);
        ASSERT_FALSE(expected.empty()) << c.name;
        EXPECT_EQ(sim.Report(), expected) << c.name;
    }
}

TEST(BattleSimulation, APhaseTenVerdictComparesThePoolWithTheLineSum) {
    const devserver::World world(MIVET_FIXTURES_DIR);
    BattleSimulation sim(SimFixture::find("phase_ten")->setup(world));
    const BattleSimulation::Outcome out = sim.Run();
    EXPECT_EQ(out.exchanges, 30) << "ten phases of three lines";
    const float sum = out.playerHp[0] + out.playerHp[1] + out.playerHp[2];
    EXPECT_GT(out.enemyHp, 0.0f);
    EXPECT_LE(out.enemyHp, sum);
}

TEST(BattleSimulation, TheSupporterStrikesFirstInEveryPhase) {
    // Leader skill 106: the master attack, then a second blow of its effect.
    const devserver::World world(MIVET_FIXTURES_DIR);
    BattleSimulation sim(SimFixture::find("quick_win")->setup(world));
    sim.Run();
    const std::vector<BATTLE_LOG_INFO>& log = sim.Get_Log().Get_LogList();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].log_type, BATTLE_LOG_INFO::LOG_SUPPORT);
    EXPECT_EQ(log[0].damage, SimFixture::kSupporterAttack);
    EXPECT_EQ(log[1].log_type, BATTLE_LOG_INFO::LOG_SUPPORT);
    EXPECT_EQ(log[1].damage, SimFixture::kSupporterAttack * 5 / 100);
    EXPECT_EQ(log[2].log_type, BATTLE_LOG_INFO::LOG_ATTACK);
}

TEST(BattleSimulation, ASupporterWhoDefeatsTheEnemyEndsTheBattleBeforeAnyExchange) {
    // One enemy card of 1020 HP: the supporter's 1000 and its second blow of 50.
    const devserver::World world(MIVET_FIXTURES_DIR);
    BattleSimulation::Setup setup = SimFixture::find("quick_win")->setup(world);
    picojson::array deck = JSON::getArray(setup.reply, "defense_deck");
    ASSERT_FALSE(deck.empty());
    picojson::object only = deck[0].get<picojson::object>();
    only["hp"] = picojson::value(static_cast<int64_t>(1020));
    setup.reply["defense_deck"] = picojson::value(picojson::array{picojson::value(only)});
    setup.reply["skill_effects"] = picojson::value(picojson::object());
    BattleSimulation sim(setup);
    const BattleSimulation::Outcome out = sim.Run();
    EXPECT_TRUE(out.won);
    EXPECT_EQ(out.endKind, END_WIN_SUPPORT);
    EXPECT_EQ(out.exchanges, 0);
    const std::vector<BATTLE_LOG_INFO>& log = sim.Get_Log().Get_LogList();
    ASSERT_EQ(log.size(), 2u);
    for (const BATTLE_LOG_INFO& e : log) EXPECT_EQ(e.log_type, BATTLE_LOG_INFO::LOG_SUPPORT);
}
