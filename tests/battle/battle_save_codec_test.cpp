// "restore2.rd" as text: the members and number forms the file holds, the
// same bytes after a read and a write, what a stored card keeps and drops,
// and the damaged files that are refused whole.
#include <gtest/gtest.h>

#include <string>

#include "Battle/BattleSaveCodec.h"
#include "Battle/r4BattleLog.h"

namespace {

SB_CARD_INFO card(int place, int index) {
    SB_CARD_INFO c;
    c.fairyId = 100 + place;
    c.place = place;
    c.index = index;
    c.line = place / 3;
    c.lineloc = place % 3;
    c.leader = c.lineloc == 1;
    c.hp = c.baseHp = 1000 + place;
    c.ovalHp = 30;
    c.atk = c.baseAtk = 700 + place;
    c.ovalAtk = 15;
    c.element = place % 3;
    c.limitBreakCnt = place % 2;
    c.attacked = 1;
    c.tuigeki = place == 4;
    // This has more digits than the six decimals the file writes, so the first write rounds it.
    // The rounded value has to give the same digits when it is written again.
    c.damageDown = 0.123456789f;
    c.startupHp = true;
    c.statusInfo[SB_CARD_INFO::STATUS_HPUP].turn[0] = 3;   // never stored
    c.statusInfo[SB_CARD_INFO::STATUS_HPUP].value[0] = 0.5f;
    c.statusInfo[SB_CARD_INFO::STATUS_STUN].turn[2] = 2;
    c.statusInfo[SB_CARD_INFO::STATUS_POWER].value[5] = 1.1f;
    c.statusInfo[SB_CARD_INFO::STATUS_POWER].target[5] = 3;
    c.leaderSkill.type = c.leader ? 104 : -1;
    c.leaderSkill.params = JSON::JSONParse("{\"effect\":0.2,\"target\":\"self_line\"}");
    // Quotes inside text that is not ASCII: both have to come through the escaping and back
    // unchanged.
    c.leaderSkill.description = "同列的卡片 \"攻擊\" 提升";
    c.uniqueSkill.type = 300 + place;
    c.uniqueSkill.turn = place;
    c.uniqueSkill.done = place == 2;
    c.uniqueSkill.name = "月之矢";
    c.uniqueSkill.params = JSON::JSONParse("{\"wait_turn\":4}");
    // JSONParse returns an object, so the message list is wrapped in a member and taken out again.
    c.uniqueSkill.messages = JSON::getArray(JSON::JSONParse("{\"m\":[\"出擊\",\"再見\"]}"), "m");
    return c;
}

BattleSaveData richBattle() {
    PLAYER_INFO player, enemy;
    for (int i = 0; i < 9; ++i) player.cards.push_back(card(i, i));
    // The enemy's places run backwards, 8, 7, 6, 5, 4 for index 0 to 4. A reader that mixed up
    // place and index would pass on the player's side but not here.
    for (int i = 0; i < 5; ++i) enemy.cards.push_back(card(8 - i, i));
    player.lineHp[0] = 1234.567f;
    player.lineHp[1] = 0.1f;
    player.lineMaxHp[0] = player.lineMaxHp[1] = player.lineMaxHp[2] = 5000.0f;
    player.hp = player.maxHp = 15000.0f;
    enemy.hp = 3e7f;
    enemy.maxHp = 4e7f;
    player.skbGauge = 33.3f;
    player.pinchRatio = enemy.pinchRatio = 0.3f;
    player.revived = true;
    player.regen.turn[0] = 999;
    player.regen.value[0] = 0.05f;
    player.regen.target[0] = 3;
    player.line = 1;
    enemy.line = 2;
    player.work.place = 4;

    BattleSaveData d;
    r4BattleLog log;
    log.Set_PlayerInfo(&player, &enemy);
    // Three kinds of entry, one each, with whole numbers, fractions and a list of cards among
    // their values. The read-back below counts on these three.
    log.Log_Attack(&player, &enemy, 4321);
    const float effects[9] = {0.25f, 0, 0, 0, 0.3f, 0, 0, 0, 0.1f};
    log.Log_StatusChange(&player, &enemy, effects);
    log.Log_Stun(&enemy, &player, {1, 2}, 2);
    d.log = log.Get_LogJson();
    d.other.isQuest = true;
    d.other.enemyLevel = 42;
    d.other.phase = 3;
    d.other.lineUsed[1] = true;
    d.other.elementRollFrame = 21;
    d.other.enemySelectLineNo = 2;
    d.other.userDeckNo = 4;
    d.url = "http://127.0.0.1:8080/battles/7/finish";
    d.continueUrl = "http://127.0.0.1:8080/battles/7/continue";
    d.bgmName = "BGM_Event01.m4a";
    d.tuning.advantageRatio = 2.5f;
    // The sides go in as stored copies, without the values a stored card drops. Encoding therefore
    // starts from the same form that decoding returns.
    d.player = BattleSaveCodec::storeSide(player);
    d.enemy = BattleSaveCodec::storeSide(enemy);
    // The level is given as 2.0 on purpose, to show that a reply's number keeps its decimal form
    // in the file.
    d.startupSkill = JSON::JSONParse("{\"to_attack_user\":[{\"type\":200,\"from\":4,\"level\":2.0}]}");
    // The result and the continue reply are kept as text, not as objects. They go into the file as
    // strings and have to come back character for character.
    d.result = "{\"result\":1,\"add_exp\":120}";
    d.support = JSON::JSONParse("{\"fairy_id\":103,\"leader_skill\":{\"type\":106}}");
    d.continueReply = "{\"items\":[]}";
    return d;
}

// As the scene does it: the log goes back through the battle log, which
// writes its values as integers again.
std::string reencode(const std::string& text) {
    BattleSaveData back;
    std::string why;
    EXPECT_TRUE(BattleSaveCodec::decode(text.data(), text.size(), back, why)) << why;
    picojson::object snapshot;
    // Restore_Log takes an object and finds the entries under "log", so the array is wrapped
    // first.
    JSON::setObject(snapshot, "log", back.log);
    r4BattleLog log;
    log.Restore_Log(snapshot);
    back.log = log.Get_LogJson();
    return BattleSaveCodec::encode(back);
}

TEST(BattleSaveFile, MembersInKeyOrderAndTheNumberForms) {
    const std::string text = BattleSaveCodec::encode(richBattle());
    // rfind with position 0 looks at the start only, so this asks whether the text begins with
    // these members. The object is a sorted map, which is why the order is by key and not the
    // order of assignment.
    EXPECT_EQ(text.rfind("{\"advantage_ratio\":2.500000,\"bgm_name\":\"BGM_Event01.m4a\",\"continue\":", 0), 0u)
        << text.substr(0, 120);
    // Whole numbers are written without decimals, while ratios and HP get six. Capitals sort
    // before small letters, so "enemyLevel" comes before "enemySelectLineNo".
    EXPECT_NE(text.find("\"other\":{\"element_roll_frame\":21,\"enemyLevel\":42,\"enemySelectLineNo\":2,"
                        "\"isQuest\":true,\"phase\":3,\"player_line_used_0\":false,\"player_line_used_1\":true,"
                        "\"player_line_used_2\":false,\"userDeckNo\":4}"),
              std::string::npos);
    // The nearest float to 1234.567 is slightly larger and shows as 1234.567017. HP lines are
    // numbered from 1 in the file, so lineHp[0] is "line1_hp", while the used-line flags count
    // from 0.
    EXPECT_NE(text.find("\"line1_hp\":1234.567017,"), std::string::npos);
    EXPECT_NE(text.find("\"total_hp\":30000000.000000"), std::string::npos);
    EXPECT_NE(text.find("\"pinch\":{\"threshold\":0.300000}"), std::string::npos);
    EXPECT_NE(text.find("\"regene\":{\"target\":[3,0,0,0,0,0,0,0,0],\"turn\":[999,"), std::string::npos);
    // A card keeps no attacked flag and no hpup status.
    EXPECT_EQ(text.find("\"attacked\":true"), std::string::npos);
    // The dropped status is still written, as a full group of nine zeros, so a card has the same
    // members whatever it holds.
    EXPECT_NE(text.find("\"hpup\":{\"target\":[0,0,0,0,0,0,0,0,0],\"turn\":[0,0,0,0,0,0,0,0,0],\"value\":[0.000000,"),
              std::string::npos);
    EXPECT_NE(text.find("\"level\":2.000000"), std::string::npos);  // a reply member written back as it was read
}

TEST(BattleSaveFile, ReadingAndWritingAgainGivesTheSameBytes) {
    const std::string first = BattleSaveCodec::encode(richBattle());
    const std::string second = reencode(first);
    EXPECT_EQ(second, first);
    // A second round catches a value that settles only after one rewrite or drifts a little each
    // time.
    EXPECT_EQ(reencode(second), first);

    BattleSaveData back;
    std::string why;
    ASSERT_TRUE(BattleSaveCodec::decode(first.data(), first.size(), back, why));
    ASSERT_EQ(back.player.cardInfoList.size(), 9u);
    ASSERT_EQ(back.enemy.cardInfoList.size(), 5u);
    // Index 1 holds place 8 - 1 = 7, so the list order survives apart from the places.
    EXPECT_EQ(back.enemy.cardInfoList[1].place, 7);
    EXPECT_EQ(back.player.cardInfoList[2].uniqueSkill.done, 1);
    EXPECT_EQ(back.player.cardInfoList[4].leaderSkill.description, "同列的卡片 \"攻擊\" 提升");
    EXPECT_EQ(back.log.size(), 3u);
    EXPECT_EQ(back.result, "{\"result\":1,\"add_exp\":120}");
    EXPECT_TRUE(back.other.lineUsed[1]);
}

TEST(BattleSaveFile, AStoredSideComesBackIntoCards) {
    const SB_CARD_INFO original = card(4, 2);
    const BATTLE_STORE_CARD_INFO stored = BattleSaveCodec::storeCard(original);
    EXPECT_FALSE(stored.attacked);
    EXPECT_EQ(stored.statusInfo.groups[SB_CARD_INFO::STATUS_HPUP].turn[0], 0);
    EXPECT_EQ(stored.statusInfo.groups[SB_CARD_INFO::STATUS_STUN].turn[2], 2);
    EXPECT_EQ(stored.statusInfo.groups[SB_CARD_INFO::STATUS_POWER].target[5], 3);

    // storeCard has emptied this status, so a value is put in by hand. Otherwise the two restores
    // below could not differ.
    BATTLE_STORE_CARD_INFO withHpUp = stored;
    withHpUp.statusInfo.groups[SB_CARD_INFO::STATUS_HPUP].turn[1] = 5;
    SB_CARD_INFO fromFile, fromState;
    // The flag decides whether the HP-up status is taken over: true, for a file, keeps the 5
    // turns, and false leaves them out. The other statuses come back either way.
    BattleSaveCodec::restoreCard(withHpUp, true, fromFile);
    BattleSaveCodec::restoreCard(withHpUp, false, fromState);
    EXPECT_EQ(fromFile.statusInfo[SB_CARD_INFO::STATUS_HPUP].turn[1], 5);
    EXPECT_EQ(fromState.statusInfo[SB_CARD_INFO::STATUS_HPUP].turn[1], 0);
    // An exact comparison works here because the value goes from struct to struct and is not
    // rounded by the text form.
    EXPECT_EQ(fromState.statusInfo[SB_CARD_INFO::STATUS_POWER].value[5], 1.1f);
    EXPECT_EQ(fromState.place, 4);
    EXPECT_EQ(fromState.uniqueSkill.type, 304);
    // card() does not set these two flags, yet a restored card needs both.
    EXPECT_TRUE(fromState.hasUniqueSkill);
    EXPECT_TRUE(fromState.hasFreeSkill);

    PLAYER_INFO side;
    side.lineHp[2] = 7.5f;
    side.regen.value[0] = 0.25f;
    side.revived = true;
    PLAYER_INFO back;
    // Carries the line HP, the regeneration and the revived flag over to a second side. There is
    // no text in between, so the floats match exactly.
    BattleSaveCodec::restoreSideValues(BattleSaveCodec::storeSide(side), back);
    EXPECT_EQ(back.lineHp[2], 7.5f);
    EXPECT_EQ(back.regen.value[0], 0.25f);
    EXPECT_TRUE(back.revived);
}

TEST(BattleSaveFile, ADamagedFileIsRefusedWhole) {
    const std::string good = BattleSaveCodec::encode(richBattle());
    std::string tenCards = good;
    {
        // A tenth player card.
        const std::string list = "\"player\":{\"cardInfoList\":[";
        const size_t at = tenCards.find(list) + list.size();
        // "},{" first occurs where one card ends and the next begins. Adding 1 keeps the closing
        // brace, so the copy is one whole card, put in front of the list with a comma.
        const size_t end = tenCards.find("},{", at) + 1;
        tenCards.insert(at, tenCards.substr(at, end - at) + ",");
    }
    struct Row {
        const char* name;
        std::string text;
        const char* reason;
    } rows[] = {
        {"not JSON", "restore", "no JSON object"},
        {"an array", "[1,2]", "no JSON object"},
        {"ten cards", tenCards, "holds 10 cards"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BattleSaveData out;
        std::string why;
        EXPECT_FALSE(BattleSaveCodec::decode(r.text.data(), r.text.size(), out, why));
        EXPECT_NE(why.find(r.reason), std::string::npos) << why;
    }

    struct Edit {
        const char* from;
        const char* to;
        const char* reason;
    } edits[] = {
        {"\"place\":4,", "\"place\":9,", "card place 9"},
        {"\"place\":4,", "\"place\":-1,", "card place -1"},
        {"\"line\":1,\"lineloc\":1,", "\"line\":2,\"lineloc\":1,", "line 2"},
        {"\"line\":1,\"lineloc\":1,", "\"line\":1,\"lineloc\":0,", "column 0"},
        {"\"index\":4,", "\"index\":9,", "card index 9"},
        {"\"phase\":3,", "\"phase\":11,", "phase 11"},
        {"\"enemySelectLineNo\":2,", "\"enemySelectLineNo\":3,", "enemy line 3"},
        {"\"userDeckNo\":4", "\"userDeckNo\":5", "deck 5"},
        {"\"element_roll_frame\":21,", "\"element_roll_frame\":-4,", "roll frame -4"},
        {"\"line1_hp\":1234.567017,", "\"line1_hp\":1e39,", "beyond the float range"},
        {"0.300000,0.000000,0.000000,0.000000,0.100000]", "0.3,0,0,0,1e300]", "beyond the float range"},
        {"\"turn\":[999,", "\"turn\":[1,2,3,4,5,6,7,8,9,999,", "more than nine"},
        {"\"player\":{", "\"playerX\":{", "no \"player\" object"},
        {"\"other\":{", "\"other\":7,\"x\":{", "no \"other\" object"},
        {"\"cardInfoList\":[{", "\"cardInfoList\":[3,{", "no object"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.from);
        std::string text = good;
        const size_t at = text.find(e.from);
        // This stops at an edit whose text is no longer in the file. Going on would call replace
        // with npos, which throws.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(e.from).size(), e.to);
        BattleSaveData out;
        std::string why;
        EXPECT_FALSE(BattleSaveCodec::decode(text.data(), text.size(), out, why));
        EXPECT_NE(why.find(e.reason), std::string::npos) << why;
    }

    // Cut anywhere, the file is no longer one object.
    for (size_t cut : {size_t(0), size_t(1), good.size() / 3, good.size() / 2, good.size() - 1}) {
        BattleSaveData out;
        std::string why;
        EXPECT_FALSE(BattleSaveCodec::decode(good.data(), cut, out, why)) << cut;
    }
    std::string longFile(static_cast<size_t>(BattleSaveCodec::kMaxFileBytes) + 1, ' ');
    BattleSaveData out;
    std::string why;
    EXPECT_FALSE(BattleSaveCodec::decode(longFile.data(), longFile.size(), out, why));
    // Spaces alone would be refused as no JSON object too. The reason shows that the length is
    // looked at before any parsing.
    EXPECT_NE(why.find("longer than"), std::string::npos);
}

}  // namespace
