// What the battle sends the game server and how it reads the replies: the
// start bodies byte for byte, the finish body, the pre-battle, start and
// finish readers with missing, wrong-kind and out-of-range members, and the
// gate that refuses a start reply before any of it is used.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Battle/BattleServerCodec.h"
#include "Battle/r4BattleLog.h"

namespace {

// Text that is not JSON still gives an object here, one that readPreBattle and checkStartReply
// then refuse. The tests can pass broken text without a special case.
picojson::object parse(const std::string& text) { return JSON::JSONParse(text.c_str()); }

TEST(BattleStartBodies, QuestStartsPostTheServersTextByLeaveReason) {
    // Reason 6 is a boss battle and 3 a symbol battle. The remaining reasons, 0 included, share
    // the npc path, so an unset reason still gives a valid request.
    struct Row {
        int reason;
        const char* path;
        const char* key;
    } rows[] = {{6, "boss_battles", "boss_id"}, {3, "symbol_npc_battles", "npc_user_id"},
                {2, "npc_battles", "npc_user_id"}, {5, "npc_battles", "npc_user_id"}, {0, "npc_battles", "npc_user_id"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reason);
        // After the reason come the deck, the opponent, the supporter and the stage. The
        // opponent's number 30017 goes under the key that fits the reason, and the other members
        // are the same for each path.
        BattleServerCodec::Request rq = BattleServerCodec::questStart(r.reason, 2, 30017, 88, 100101);
        EXPECT_EQ(rq.path, r.path);
        // The spaces inside the braces belong to the expected text, since the body is compared
        // byte for byte.
        EXPECT_EQ(rq.body, std::string("{ \"kind\":0,\"attack_deck_sort_order\":2,\"") + r.key +
                               "\":30017,\"support_user_id\":88,\"stage_id\":100101 }");
    }
}

TEST(BattleStartBodies, ArenaStartsDependOnTheOpponentAndEscapeItsName) {
    HTTP_PRE_BATTLE pre;
    pre.kind = 3;
    pre.target_user.defense_user_id = 7001;
    // The npc flag picks both path and body. For a real player the id goes out as defense_user_id,
    // with supporter and stage fixed at 0.
    pre.target_user.npc = false;
    BattleServerCodec::Request player = BattleServerCodec::arenaStart(pre, 1);
    EXPECT_EQ(player.path, "battles");
    EXPECT_EQ(player.body,
              "{ \"kind\":3,\"attack_deck_sort_order\":1,\"defense_user_id\":7001,\"support_user_id\":0,\"stage_id\":0 }");

    // The same id 7001 is now sent as npc_user_id, and the name and the sample user are added. The
    // quotes in the name have to arrive escaped.
    pre.target_user.npc = true;
    pre.target_user.npc_sample_user_id = 55;
    pre.target_user.npc_name = "月光\"騎士\"";
    BattleServerCodec::Request npc = BattleServerCodec::arenaStart(pre, 4);
    EXPECT_EQ(npc.path, "npc_battles");
    EXPECT_EQ(npc.body,
              "{ \"npc_name\":\"月光\\\"騎士\\\"\",\"npc_sample_user_id\":55,\"kind\":3,\"attack_deck_sort_order\":4,"
              "\"npc_user_id\":7001,\"stage_id\":0,\"symbol_id\":0 }");
    // A name that would end the string early stays one member.
    pre.target_user.npc_name = "x\",\"kind\":99,\"a\":\"\\";
    // The body is read back instead of compared as text. Without the escaping the name would close
    // its own string and add a second "kind" of 99; with it the name returns whole and the kind
    // stays 3. The backslash at its end must not swallow the closing quote either.
    picojson::object body = parse(BattleServerCodec::arenaStart(pre, 0).body);
    EXPECT_EQ(JSON::getString(body, "npc_name"), pre.target_user.npc_name);
    EXPECT_EQ(JSON::getInteger(body, "kind"), 3);
    // A name longer than any fixed buffer is not cut.
    pre.target_user.npc_name = std::string(3000, 'n');
    EXPECT_EQ(JSON::getString(parse(BattleServerCodec::arenaStart(pre, 0).body), "npc_name").size(), 3000u);
}

TEST(BattleFinishBody, MembersInKeyOrderWithTheOutcome) {
    PLAYER_INFO player, enemy;
    // The line set here is the one that shows up as "line":0 in the log entry below.
    player.line = 0;
    r4BattleLog log;
    log.Set_PlayerInfo(&player, &enemy);
    log.Log_Attack(&player, &enemy, 321);
    // The battle counts phases from 0 and the server from 1, so phase 3 is sent as 4. The result
    // is 1 for a win and 2 for a loss, and giving up is a loss with its own flag. Phase 9 still
    // ends normally, while phase 10 sets force_finish, even for a win.
    struct Row {
        bool won, gaveUp;
        int phase;
        const char* head;
        const char* tail;
    } rows[] = {
        {true, false, 0, "{\"force_finish\":0,\"giveup\":0,", "\"phase\":1,\"result\":1}"},
        {false, true, 3, "{\"force_finish\":0,\"giveup\":1,", "\"phase\":4,\"result\":2}"},
        {false, false, 9, "{\"force_finish\":0,\"giveup\":0,", "\"phase\":10,\"result\":2}"},
        {true, false, 10, "{\"force_finish\":1,\"giveup\":0,", "\"phase\":11,\"result\":1}"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.phase);
        EXPECT_EQ(BattleServerCodec::finishBody(r.won, r.gaveUp, r.phase, log.Get_LogJson()),
                  std::string(r.head) +
                      "\"log\":[{\"attacker\":0,\"damage\":321,\"line\":0,\"log_type\":0,\"side\":\"user\"}]," +
                      r.tail);
    }
}

TEST(BattlePreBattleReply, EveryMemberWithTheOpponentRules) {
    HTTP_PRE_BATTLE pre;
    ASSERT_TRUE(BattleServerCodec::readPreBattle(
        parse("{\"kind\":2,\"change_count\":3,\"max_line_cst\":45,"
              "\"current_rank\":{\"id\":4,\"name\":\"白銀\",\"last_rank\":true},\"total_attack_count\":12,"
              "\"combo\":2,\"combo_end_at\":1700000123.9,\"win_count\":5,\"rank_up_count\":1,"
              "\"target_user\":{\"defense_user_id\":7001,\"name\":\"露露\",\"npc_name\":\"\",\"npc\":false,"
              "\"npc_sample_user_id\":0,\"level\":33,\"deck_cst\":40,\"deffense_win\":9,\"deffense_lose\":2,"
              "\"deck_leader_fairy_id\":106,\"limit_break_count\":4,\"phrase\":\"來吧\","
              "\"line1_trademark\":2,\"line2_trademark\":0,\"line3_trademark\":3}}"),
        pre));
    EXPECT_EQ(pre.kind, 2);
    EXPECT_EQ(pre.change_count, 3);
    EXPECT_EQ(pre.current_rank_name, "白銀");
    EXPECT_TRUE(pre.last_rank);
    // The reply's 1700000123.9 loses its fraction and is not rounded up to 124.
    EXPECT_EQ(pre.combo_end_at, 1700000123);
    EXPECT_EQ(pre.target_user.level, 33);
    EXPECT_FALSE(pre.target_user.npc);
    // The server counts trademarks from 1 and the game from 0, so 2 becomes 1 and 3 becomes 2.
    EXPECT_EQ(pre.target_user.line1_trademark, 1);
    EXPECT_EQ(pre.target_user.line2_trademark, 0);  // 0 leaves the field
    EXPECT_EQ(pre.target_user.line3_trademark, 2);

    // A missing flag makes the opponent an npc, and so does the number 0. The text "false" counts
    // as false, as does a plain false in the reply above.
    struct Npc {
        const char* member;
        bool npc;
    } npcs[] = {{"", true}, {",\"npc\":true", true}, {",\"npc\":\"false\"", false}, {",\"npc\":0", true}};
    for (const Npc& n : npcs) {
        SCOPED_TRACE(n.member);
        HTTP_PRE_BATTLE p;
        ASSERT_TRUE(BattleServerCodec::readPreBattle(
            parse(std::string("{\"target_user\":{\"defense_user_id\":1") + n.member + "}}"), p));
        EXPECT_EQ(p.target_user.npc, n.npc);
    }

    HTTP_PRE_BATTLE untouched;
    // A value no reply has set, so that a reader that cleared the struct before refusing would be
    // noticed.
    untouched.kind = 9;
    EXPECT_FALSE(BattleServerCodec::readPreBattle(parse("not json"), untouched));
    EXPECT_EQ(untouched.kind, 9);
}

// Numbers and objects of the wrong kind read as 0 and empty, numbers past
// the int32 range are held at its ends.
TEST(BattlePreBattleReply, WrongKindsAndOutOfRangeNumbers) {
    struct Row {
        const char* reply;
        // Each row has its own condition because one reply can touch several members. The reader
        // still returns true in these cases: a wrong kind costs the member its value but does not
        // refuse the reply.
        std::function<bool(const HTTP_PRE_BATTLE&)> holds;
    } rows[] = {
        {"{\"kind\":2,\"target_user\":5}", [](const HTTP_PRE_BATTLE& p) { return p.kind == 2 && p.target_user.level == 0; }},
        {"{\"kind\":2,\"current_rank\":[4]}",
         [](const HTTP_PRE_BATTLE& p) { return p.current_rank_id == 0 && p.current_rank_name.empty() && !p.last_rank; }},
        {"{\"kind\":{},\"change_count\":[1]}", [](const HTTP_PRE_BATTLE& p) { return p.kind == 0 && p.change_count == 0; }},
        {"{\"target_user\":{\"defense_user_id\":[1],\"level\":1e12,\"deck_cst\":-3e10}}",
         [](const HTTP_PRE_BATTLE& p) {
             // 1e12 and -3e10 do not fit an int32, and converting such a double directly is
             // undefined in C++. The number has to be limited before the conversion.
             return p.target_user.defense_user_id == 0 && p.target_user.level == INT32_MAX &&
                    p.target_user.deck_cst == INT32_MIN;
         }},
        {"{\"combo_end_at\":1e12,\"win_count\":-1e12}",
         [](const HTTP_PRE_BATTLE& p) { return p.combo_end_at == INT32_MAX && p.win_count == INT32_MIN; }},
        {"{\"combo_end_at\":-4e9}", [](const HTTP_PRE_BATTLE& p) { return p.combo_end_at == INT32_MIN; }},
        {"{\"target_user\":{\"line1_trademark\":-9,\"line2_trademark\":\"x\",\"line3_trademark\":1e12}}",
         [](const HTTP_PRE_BATTLE& p) {
             // The number is limited first and then lowered by one, which is why 1e12 ends at
             // INT32_MAX - 1. Zero, negative and wrong-kind values are not lowered, so -9 gives 0
             // and not -10.
             return p.target_user.line1_trademark == 0 && p.target_user.line2_trademark == 0 &&
                    p.target_user.line3_trademark == INT32_MAX - 1;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reply);
        HTTP_PRE_BATTLE pre;
        ASSERT_TRUE(BattleServerCodec::readPreBattle(parse(r.reply), pre));
        EXPECT_TRUE(r.holds(pre));
    }
}

// A small reply that the gate accepts, and the text the rows below damage one spot at a time. The
// attack card has no leader skill, so that member may be missing.
const char* const kGoodStart =
    "{\"attack_deck\":[{\"position\":1,\"fairy_id\":101,\"hp\":1500}],"
    "\"defense_deck\":[{\"position\":4,\"fairy_id\":106,\"hp\":3000,\"leader_skill\":{\"type\":103,\"params\":{}}}],"
    "\"url\":\"http://h/battles/1/finish\",\"skill_effects\":{\"to_attack_user\":[]},\"advantage_ratio\":2.5}";

TEST(BattleStartReply, TheGateRefusesWhatCannotBeReadSafely) {
    std::string why;
    EXPECT_TRUE(BattleServerCodec::checkStartReply(parse(kGoodStart), why)) << why;

    std::string nine = "[";
    // Writes ten cards, with a comma before each but the first. All ten are valid by themselves,
    // so the count is the one reason to refuse them.
    for (int i = 0; i < 10; ++i) nine += std::string(i ? "," : "") + "{\"position\":0,\"fairy_id\":101,\"hp\":1}";
    nine += "]";
    // The gate is stricter than the readers, which turn a wrong kind into 0. A position of "1" in
    // quotes would otherwise become place 0 without a word. Leader skill and params may be absent,
    // but when present they have to be objects, and the url has to be there as text.
    struct Row {
        const char* from;
        std::string to;
        const char* reason;
    } rows[] = {
        {"\"attack_deck\":[{\"position\":1,", "\"attack_deck\":[{\"position\":9,", "position 9"},
        {"\"attack_deck\":[{\"position\":1,", "\"attack_deck\":[{\"position\":-1,", "position -1"},
        {"\"attack_deck\":[{\"position\":1,", "\"attack_deck\":[{\"position\":\"1\",", "position is of the wrong kind"},
        {"\"attack_deck\":[{\"position\":1,", "\"attack_deck\":[{", "position is missing"},
        {"\"fairy_id\":101,\"hp\":1500}", "\"hp\":1500}", "fairy_id is missing"},
        {"\"hp\":3000,", "\"hp\":[3000],", "hp is of the wrong kind"},
        {"\"leader_skill\":{\"type\":103,\"params\":{}}", "\"leader_skill\":7", "leader_skill is not an object"},
        {"\"params\":{}", "\"params\":[]", "params is of the wrong kind"},
        {"\"defense_deck\":[{", "\"defense_deck\":[3,{", "defense_deck[0] is not an object"},
        {"\"url\":\"http://h/battles/1/finish\",", "", "url is missing"},
        {"\"url\":\"http://h/battles/1/finish\"", "\"url\":1", "url is of the wrong kind"},
        {"\"to_attack_user\":[]", "\"to_attack_user\":{}", "to_attack_user is of the wrong kind"},
        {"\"advantage_ratio\":2.5", "\"advantage_ratio\":\"2.5\"", "advantage_ratio is of the wrong kind"},
        {"\"attack_deck\":[{\"position\":1,\"fairy_id\":101,\"hp\":1500}]", "\"attack_deck\":" + nine, "holds 10 cards"},
        {"\"defense_deck\":[{\"position\":4,\"fairy_id\":106,\"hp\":3000,\"leader_skill\":{\"type\":103,\"params\":{}}}]",
         "\"defense_deck\":{}", "defense_deck is of the wrong kind"},
    };
    for (const Row& r : rows) {
        // Each row starts from a new copy, so the damage of one row does not reach the next.
        std::string text = kGoodStart;
        const size_t at = text.find(r.from);
        // A row whose text is not in the good reply would test nothing, and replace would throw on
        // npos.
        ASSERT_NE(at, std::string::npos) << r.from;
        text.replace(at, std::string(r.from).size(), r.to);
        SCOPED_TRACE(text);
        // Emptied so that the reason left by the row before cannot satisfy the search below.
        why.clear();
        EXPECT_FALSE(BattleServerCodec::checkStartReply(parse(text), why));
        EXPECT_NE(why.find(r.reason), std::string::npos) << why;
    }
    EXPECT_FALSE(BattleServerCodec::checkStartReply(parse("garbage"), why));
}

TEST(BattleStartReply, ACardTakesItsValuesAndTheSquareEffects) {
    const picojson::object e = parse(
        "{\"position\":1,\"fairy_id\":101,\"limit_break_count\":2,\"hp\":1500,\"base_hp\":1200,\"oval_hp\":300,"
        "\"base_attack\":800,\"oval_attack\":150,\"attack\":955,\"trademark_id\":2,"
        "\"leader_skill\":{\"type\":104,\"params\":{\"effect\":0.2},\"description\":\"同列\"},"
        "\"unique_skill\":{\"name\":\"月之矢\",\"type\":303,\"params\":{\"wait_turn\":4},\"description\":\"d\","
        "\"condition\":1,\"condition_param\":2,\"messages\":[\"a\"]}}");
    SB_CARD_INFO card;
    BattleServerCodec::CardRules rules;
    rules.playerSide = true;
    BattleServerCodec::readStartCard(e, 3, rules, card);
    EXPECT_EQ(card.place, 1);
    EXPECT_EQ(card.line, 0);
    EXPECT_EQ(card.lineloc, 1);
    EXPECT_TRUE(card.leader);
    EXPECT_EQ(card.index, 3);
    EXPECT_EQ(card.fairyId, 101);
    EXPECT_EQ(card.limitBreakCnt, 2);
    EXPECT_EQ(card.card().limitBreakCount, 2);
    // The attack is taken from the reply's own "attack" member. Base and oval together would make
    // 800 + 150 = 950.
    EXPECT_EQ(card.atk, 955);
    EXPECT_EQ(card.element, 1);  // trademark 2: technique
    EXPECT_EQ(card.leaderSkill.type, 104);
    EXPECT_EQ(card.uniqueSkill.type, 303);
    EXPECT_TRUE(card.hasUniqueSkill);
    EXPECT_TRUE(card.hasFreeSkill);
    EXPECT_EQ(card.uniqueSkill.messages.size(), 1u);

    // The rules stand for effects of the square the battle is on: one raises the attack by a
    // tenth, the other takes the unique skill away and puts a text in the place of its name.
    rules.attackUp = true;
    rules.noUniqueSkill = true;
    rules.noUniqueName = "封印中";
    SB_CARD_INFO masked;
    BattleServerCodec::readStartCard(e, 0, rules, masked);
    EXPECT_EQ(masked.atk, 1050);  // int(955 x 1.1)
    // A type of -1 stands for no skill. The name is replaced and not emptied, so there is still
    // something to show.
    EXPECT_EQ(masked.uniqueSkill.type, -1);
    EXPECT_EQ(masked.uniqueSkill.name, "封印中");

    BattleServerCodec::CardRules enemyRules = rules;  // the effects hold for the player only
    enemyRules.playerSide = false;
    SB_CARD_INFO enemy;
    BattleServerCodec::readStartCard(e, 0, enemyRules, enemy);
    EXPECT_EQ(enemy.atk, 955);
    EXPECT_EQ(enemy.uniqueSkill.type, 303);

    // Trademarks 1, 2 and 3 become elements 0, 1 and 2. The others tried, 0, 4 and -1, fall back
    // to element 0, so the result can serve as an index.
    struct Element {
        int trademark, element;
    } elements[] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}, {4, 0}, {-1, 0}};
    for (const Element& el : elements) {
        SB_CARD_INFO c;
        BattleServerCodec::readStartCard(
            parse("{\"position\":4,\"trademark_id\":" + std::to_string(el.trademark) + ",\"leader_skill\":{\"type\":9}}"),
            0, BattleServerCodec::CardRules(), c);
        EXPECT_EQ(c.element, el.element) << el.trademark;
        EXPECT_EQ(c.leaderSkill.type, -1);  // only the deck leader at place 1 reads one
    }

    EXPECT_EQ(BattleServerCodec::playerLineHp(1001, false, false, false), 1001);
    EXPECT_EQ(BattleServerCodec::playerLineHp(1001, true, false, false), 1101);
    // The fraction is dropped after each step: 1001 x 1.1 = 1101.1, 1101 x 0.9 = 990.9, 990 x 0.95
    // = 940.5. One multiplication by 0.9405 would give 941, so the steps cannot be merged.
    EXPECT_EQ(BattleServerCodec::playerLineHp(1001, true, true, true), 940);  // 1101 -> 990 -> 940
}

TEST(BattleStartReply, StartupSkillsAndTheSupporter) {
    // The first list has ten entries: a full skill, eight plain numbers and a skill of type 219. A
    // side has room for nine, so the tenth must not be written.
    const picojson::object effects = parse(
        "{\"to_attack_user\":[{\"type\":200,\"from\":4,\"level\":2,\"name\":\"n\",\"description\":\"d\","
        "\"effects\":[{\"position\":3,\"attack_diff\":50,\"hp_diff\":70,\"damage_ratio\":0.25},7]},"
        "1,2,3,4,5,6,7,8,{\"type\":219,\"from\":0}],"
        "\"to_defense_user\":[{\"type\":218,\"from\":1}]}");
    PLAYER_INFO player, enemy;
    // The flag picks the list: true reads to_attack_user for the player, false reads
    // to_defense_user for the enemy.
    BattleServerCodec::readStartupSkills(effects, true, player.startupSkills);
    BattleServerCodec::readStartupSkills(effects, false, enemy.startupSkills);
    EXPECT_EQ(player.startupSkills[0].type, 200);
    EXPECT_EQ(player.startupSkills[0].from, 4);
    // The reply carries no state. The reader sets two phases, which Refresh_StartupSkillPhase
    // lowers when a battle is resumed.
    EXPECT_EQ(player.startupSkills[0].state, 2);
    ASSERT_EQ(player.startupSkills[0].effects.size(), 1u);  // the entry that is no object is skipped
    EXPECT_FLOAT_EQ(player.startupSkills[0].effects[0].damage_ratio, 0.25f);
    EXPECT_EQ(player.startupSkills[1].type, 0);             // an entry that is no object reads as empty
    EXPECT_EQ(enemy.startupSkills[0].type, 218);
    // The two kinds of empty entry differ: one that was read without being an object has type 0,
    // one beyond the end of the list keeps its -1.
    EXPECT_EQ(enemy.startupSkills[1].type, -1);             // past the array: as it was

    BATTLE_SUPPORT_DATA s;
    BattleServerCodec::readSupport(
        parse("{\"fairy_id\":103,\"message\":\"加油\",\"limit_break_count\":1,"
              "\"leader_skill\":{\"name\":\"疾風\",\"type\":106,\"description\":\"d\",\"params\":{\"effect\":0.1}}}"),
        s);
    EXPECT_EQ(s.fairyId, 103);
    EXPECT_EQ(s.type, 106);
    EXPECT_EQ(s.name, "疾風");
    EXPECT_EQ(s.message, "加油");
    // Both sides come from the same decimal text 0.1, so the doubles are equal without a
    // tolerance.
    EXPECT_EQ(JSON::getDouble(s.params, "effect"), 0.1);
}

TEST(BattleFinishReply, FlagsRewardsAndLevels) {
    // True and any number other than zero set the flag. Text does not, not even "true", nor do
    // null and an object. A null pointer in the table stands for a reply without the member.
    struct Flag {
        const char* value;
        bool set;
    } flags[] = {{nullptr, false}, {"0", false}, {"false", false}, {"\"false\"", false}, {"\"true\"", false},
                 {"true", true},   {"1", true},  {"2.5", true},    {"null", false},     {"{}", false}};
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.value ? f.value : "(missing)");
        // Both flags get the same value, so one table covers rank_up and level_up.
        const std::string member = f.value ? std::string(",\"rank_up\":") + f.value + ",\"level_up\":" + f.value : "";
        HTTP_BATTLE_RESULT r;
        BattleServerCodec::readFinishReply(
            parse("{\"result\":1" + member + ",\"rank_up_rewards\":[{\"content_type\":\"Item\",\"content_id\":2,"
                                             "\"quantity\":3,\"name\":\"AP\"}],\"rank_bonus\":{\"attack_bonus\":0.5}}"),
            10, r);
        EXPECT_EQ(r.rank_up != 0, f.set);
        EXPECT_EQ(r.level_up != 0, f.set);
        // The reply brings a reward and a bonus each time. They are taken over when rank_up is set
        // and ignored otherwise, so an unset flag leaves the list empty and the bonus at 0.
        EXPECT_EQ(r.rank_up_rewards.size(), f.set ? 1u : 0u);
        EXPECT_EQ(r.attack_bonus, f.set ? 0.5f : 0.0f);
    }

    HTTP_BATTLE_RESULT r;
    r.rank_up_rewards.resize(1);  // appended to, not cleared
    BattleServerCodec::readFinishReply(
        parse("{\"result\":2,\"rank_up\":true,\"add_exp\":120,\"current_rank\":{\"id\":5,\"last_rank\":true},"
              "\"next_url\":\"battle_arena\",\"kizuna_message\":\"好感度上升\",\"rank_up_rewards\":[{\"quantity\":1},7],"
              "\"levels\":[{\"min_exp\":1,\"max_exp\":100,\"max_line_cost\":30,\"max_stamina\":20,\"max_fellow\":10},"
              "{},{\"min_exp\":250,\"max_exp\":450,\"max_line_cost\":32,\"max_stamina\":22,\"max_fellow\":12}]}"),
        10, r);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.add_exp, 120);
    EXPECT_EQ(r.current_rank_id, 5);
    EXPECT_TRUE(r.last_rank);
    // One entry was there before, one is read and the 7 is skipped as no object: 1 + 1 = 2.
    EXPECT_EQ(r.rank_up_rewards.size(), 2u);
    // The first element belongs to the level passed in, 10. The last one is the level reached, 10
    // plus its index 2 = 12, and the elements in between are not used.
    EXPECT_EQ(r.levelBefore.level, 10);
    EXPECT_EQ(r.levelBefore.minExp, 0);  // not read
    EXPECT_EQ(r.levelBefore.maxExp, 100);
    EXPECT_EQ(r.levelAfter.level, 12);
    EXPECT_EQ(r.levelAfter.minExp, 250);
    EXPECT_EQ(r.levelAfter.maxFellow, 12);
    EXPECT_EQ(r.kizuna_message, "好感度上升");

    // Wrong kinds in the finish reply cost the member its value and nothing more. Levels given as
    // an object are ignored, though it has two members. A list of two entries that are no objects
    // still gives level 10 + 1 = 11, with its limits at 0.
    struct Row {
        const char* reply;
        std::function<bool(const HTTP_BATTLE_RESULT&)> holds;
    } rows[] = {
        {"{\"rank_up\":true,\"rank_up_rewards\":7,\"rank_bonus\":[0.5]}",
         [](const HTTP_BATTLE_RESULT& x) { return x.rank_up && x.rank_up_rewards.empty() && x.attack_bonus == 0.0f; }},
        {"{\"levels\":{\"a\":{},\"b\":{}}}", [](const HTTP_BATTLE_RESULT& x) { return x.levelAfter.level == 0; }},
        {"{\"levels\":[7,\"x\"]}",
         [](const HTTP_BATTLE_RESULT& x) { return x.levelAfter.level == 11 && x.levelAfter.maxExp == 0; }},
        {"{\"current_rank\":3,\"result\":{},\"require_ap\":[5]}",
         [](const HTTP_BATTLE_RESULT& x) { return x.current_rank_id == 0 && x.result == 0 && x.require_ap == 0; }},
        {"{\"add_exp\":1e15,\"before_point\":-1e15,\"fight_money\":9223372036854775807}",
         [](const HTTP_BATTLE_RESULT& x) {
             // The largest 64-bit number has to be held at the int32 limit too. Cutting it to its
             // low 32 bits would give -1.
             return x.add_exp == INT32_MAX && x.before_point == INT32_MIN && x.fight_money == INT32_MAX;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        HTTP_BATTLE_RESULT x;
        BattleServerCodec::readFinishReply(parse(row.reply), 10, x);
        EXPECT_TRUE(row.holds(x));
    }

    HTTP_BATTLE_RESULT one;
    // A starting value other than 0 tells a field left alone from one that was reset. A single
    // element cannot hold both a before and an after, so neither of the two is read.
    one.levelAfter.level = 77;
    BattleServerCodec::readFinishReply(parse("{\"levels\":[{\"max_exp\":1}]}"), 10, one);
    EXPECT_EQ(one.levelAfter.level, 77);  // fewer than two elements: as it was
    EXPECT_EQ(one.levelBefore.maxExp, 0);
}

}  // namespace
