// The battle log: what each writer records, the per-type key sets of
// Get_LogJson byte for byte, and a write / restore / write round trip.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "Battle/r4BattleLog.h"
#include "BattleTestKit.h"

using namespace battle_test;

namespace {

// Checks that r4BattleLog turns battle events into JSON and reads them back without loss. The
// fixture gives the two sides different lines, places and skill types, so a value taken from the
// wrong side shows up in the text. Tests add entries through the Log_ methods, compare the
// serialized result or the entry list, and pass parsed text to Restore_Log, which replaces the
// entries held before. Set_PlayerInfo comes first because the side name depends on which
// registered player acts.
class BattleLog : public ::testing::Test {
protected:
    void SetUp() override {
        player.line = 1;
        enemy.line = 2;
        player.work.place = 4;
        player.work.uniqueSkill.type = 303;
        enemy.work.place = 7;
        enemy.work.uniqueSkill.type = 306;
        log.Set_PlayerInfo(&player, &enemy);
    }
    // Wraps the entries under the key "log", the same shape Restore_Log reads, so the result can
    // be parsed and restored directly.
    std::string text(const r4BattleLog& l) const {
        picojson::object o;
        JSON::setObject(o, "log", l.Get_LogJson());
        return JSON::serialize(o);
    }

    PLAYER_INFO player;
    PLAYER_INFO enemy;
    r4BattleLog log;
};

TEST_F(BattleLog, EachTypeWritesItsKeys) {
    const float effects[9] = {0.3f, 0.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f, 0.0f, 0.25f};
    // The attacker field holds the attacker's line and the line field the defender's: 1 and 2
    // here, and 2 and 1 for the enemy's attack at the end.
    const BATTLE_LOG_INFO attack = log.Log_Attack(&player, &enemy, 1234);
    log.Log_Heal(&enemy, &player, 500);
    log.Log_Damage(&player, &enemy, 999);
    // The count limits the list: of three indexes only the first two are written.
    log.Log_Stun(&enemy, &player, {3, 4, 5}, 2);
    log.Log_StatusChange(&player, &enemy, effects);
    log.Log_Support(2000);
    log.Log_Attack(&enemy, &player, 77);

    EXPECT_EQ(attack.log_type, 0);
    EXPECT_EQ(attack.attacker, 1);
    EXPECT_EQ(attack.line, 2);
    EXPECT_EQ(attack.damage, 1234);
    EXPECT_EQ(text(log),
              "{\"log\":["
              "{\"attacker\":1,\"damage\":1234,\"line\":2,\"log_type\":0,\"side\":\"user\"},"
              "{\"log_type\":1,\"position\":7,\"recover\":500,\"side\":\"enemy\",\"skill_type\":306},"
              "{\"damage\":999,\"log_type\":2,\"position\":4,\"side\":\"user\",\"skill_type\":303},"
              "{\"log_type\":3,\"position\":7,\"side\":\"enemy\",\"skill_type\":306,\"target\":[3,4]},"
              "{\"effects\":[0.300000,0.000000,0.000000,0.000000,0.300000,0.000000,0.000000,0.000000,0.250000],"
              "\"log_type\":4,\"position\":4,\"side\":\"user\",\"skill_type\":303},"
              "{\"attacker\":-1,\"damage\":2000,\"line\":-1,\"log_type\":5,\"side\":\"user\"},"
              "{\"attacker\":2,\"damage\":77,\"line\":1,\"log_type\":0,\"side\":\"enemy\"}"
              "]}");
}

TEST_F(BattleLog, WriteRestoreWriteKeepsEveryEntry) {
    const float effects[9] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    log.Log_Support(1500);
    log.Log_Support(300);
    log.Log_Attack(&player, &enemy, 4321);
    log.Log_StatusChange(&enemy, &player, effects);
    // Here the count of 5 exceeds the two indexes given; only those two may be stored, without
    // reading past the end.
    log.Log_Stun(&player, &enemy, {0, 8}, 5);  // fewer indexes than the count
    log.Log_Heal(&player, &enemy, 12);
    const std::string first = text(log);

    r4BattleLog restored;
    restored.Log_Damage(&player, &enemy, 1);  // emptied by the restore
    restored.Restore_Log(JSON::JSONParse(first.c_str()));
    EXPECT_EQ(text(restored), first);
    ASSERT_EQ(restored.Get_LogList().size(), 6u);
    // Exact comparison works because these one-decimal values survive the six decimals of the text
    // and round back to the same floats.
    EXPECT_EQ(restored.Get_LogList()[3].effects, std::vector<float>(effects, effects + 9));
    EXPECT_EQ(restored.Get_LogList()[4].target, (std::vector<int32_t>{0, 8}));
    EXPECT_EQ(restored.Get_LogList()[5].side, "user");
}

TEST_F(BattleLog, RestoreReadsMissingKeysAsZero) {
    log.Log_Attack(&player, &enemy, 1);
    log.Restore_Log(JSON::JSONParse(R"({"log":[
        {"log_type":3,"target":[2.7,"5",true]},
        7,
        {"log_type":4,"side":"enemy","effects":[1,0.5,"x"]},
        {"side":"user","damage":12.9}]})"));
    const auto& list = log.Get_LogList();
    ASSERT_EQ(list.size(), 3u);  // the bare number is no entry
    EXPECT_EQ(list[0].side, "");
    EXPECT_EQ(list[0].log_type, 3);
    // Numbers are cut towards zero, numeric strings are parsed and true counts as one. In the
    // effects list below, the unreadable "x" becomes 0 but keeps its position.
    EXPECT_EQ(list[0].target, (std::vector<int32_t>{2, 5, 1}));
    EXPECT_EQ(list[0].attacker + list[0].line + list[0].damage + list[0].position + list[0].skill_type + list[0].recover, 0);
    EXPECT_EQ(list[1].effects, (std::vector<float>{1.0f, 0.5f, 0.0f}));
    // A missing log_type reads as 0, which is also the type of an attack entry.
    EXPECT_EQ(list[2].log_type, 0);
    EXPECT_EQ(list[2].damage, 12);

    // An object without the "log" key still empties the list, so no entries of an earlier battle
    // remain.
    log.Restore_Log(picojson::object());
    EXPECT_TRUE(log.Get_LogList().empty());
    EXPECT_EQ(text(log), "{\"log\":[]}");
    log.Print_BattleLog();
}

// A saved number beyond the float range would restore as an infinity, and
// writing that log again (the finish call, the next battle save) must not
// throw out of the JSON value model.
TEST_F(BattleLog, EffectsBeyondTheFloatRangeRestoreClampedAndWriteAgain) {
    log.Restore_Log(JSON::JSONParse(R"({"log":[{"log_type":4,"effects":[1e39,-1e39,1e300,0.5]}]})"));
    ASSERT_EQ(log.Get_LogList().size(), 1u);
    // FLT_MAX is about 3.4e38, so 1e39 and 1e300 both end there and -1e39 at the negative limit;
    // 0.5 passes unchanged.
    EXPECT_EQ(log.Get_LogList()[0].effects, (std::vector<float>{FLT_MAX, -FLT_MAX, FLT_MAX, 0.5f}));
    const std::string written = text(log);
    r4BattleLog again;
    again.Restore_Log(JSON::JSONParse(written.c_str()));
    ASSERT_EQ(again.Get_LogList().size(), 1u);
    // The clamped values must be stable: a second write and restore may not change them again.
    EXPECT_EQ(again.Get_LogList()[0].effects, log.Get_LogList()[0].effects);

    // A value that is no number at all has no JSON form: it is written as null.
    const float odd[9] = {INFINITY, NAN, 1.0f, 0, 0, 0, 0, 0, 0};
    r4BattleLog fresh;
    fresh.Log_StatusChange(nullptr, nullptr, odd);
    EXPECT_NE(text(fresh).find("\"effects\":[null,null,1.000000,"), std::string::npos) << text(fresh);
}

TEST_F(BattleLog, StunCountAndUnsetSides) {
    // A negative count gives an empty target list, although three indexes were passed.
    log.Log_Stun(&player, &enemy, {1, 2, 3}, -1);
    EXPECT_TRUE(log.Get_LogList().back().target.empty());
    r4BattleLog bare;  // no sides yet: the supporter is still the player's
    bare.Log_Support(10);
    bare.Log_Attack(nullptr, nullptr, 5);
    EXPECT_EQ(bare.Get_LogList()[0].side, "user");
    // Without registered sides both the attacker and the stored player are null. That match must
    // not count as the player, so the entry says "enemy", while a support entry is "user"
    // regardless.
    EXPECT_EQ(bare.Get_LogList()[1].side, "enemy");
}

}  // namespace
