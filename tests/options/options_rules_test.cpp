// The options scene's rules and server texts without a scene: the volume
// levels and the sliders' step rule, the name length, which tab pictures
// show, the account form's device checks, the question look-up, the error
// text's cut, and the replies and bodies of the options and account calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Scene/SceneOptionCodec.h"
#include "Scene/SceneOptionRules.h"

namespace Rules = SceneOptionRules;
namespace Codec = SceneOptionCodec;

// Ten levels, 0 to 9, lie 11 apart. A volume is rounded down to its level, so 60 gives 5 and 70
// gives 6, and anything outside the range ends at 0 or 9: -5 gives 0, 250 gives 9.
TEST(OptionsRules, VolumesAreLevelsOfElevenAndBack) {
    const struct {
        int volume, level;
    } cases[] = {{0, 0}, {10, 0}, {11, 1}, {60, 5}, {70, 6}, {99, 9}, {100, 9}, {-5, 0}, {250, 9}};
    for (const auto& c : cases) EXPECT_EQ(Rules::levelOfVolume(c.volume), c.level) << c.volume;
    // The way back is not exact: volume 70 is level 6, and level 6 is volume 66. A level above 9
    // is held at 9, so 12 gives 99.
    EXPECT_EQ(Rules::volumeOfLevel(6), 66);
    EXPECT_EQ(Rules::volumeOfLevel(9), 99);
    EXPECT_EQ(Rules::volumeOfLevel(12), 99);
}

// Each case is one call of slide() with the finger's last value and direction as memory. A move of
// a whole level or more takes the whole part of the new value; a smaller one steps by one, unless
// it turns back on the direction just taken.
TEST(OptionsRules, TheSliderStepsByWholeJumpsOrByOneUnlessTheFingerJustCameTheOtherWay) {
    struct Case {
        const char* what;
        float last;
        // -1 is down, 1 is up and 0 means no movement yet.
        int direction;
        float value;
        int level;
        int after;
        // The two differ when the finger turns back: the level stays, but snap is still true. In
        // this table snap is false exactly where the value already equals the resulting level.
        bool changed, snap;
        int directionAfter;
    };
    // The turning case in numbers: from 6 the finger goes to 5.6 and the level drops to 5. A drift
    // up to 5.9 would count as one up and bring 6 back at once; as the last direction was down,
    // the level stays 5 and only the direction becomes 1.
    const Case cases[] = {
        {"a jump down takes the whole part", 6, 0, 2.3f, 6, 2, true, true, -1},
        {"a jump up takes the whole part", 1, 0, 7.9f, 6, 7, true, true, 1},
        {"less than a step down: one down", 6, 0, 5.6f, 6, 5, true, true, -1},
        {"less than a step up: one up", 6, 0, 6.4f, 6, 7, true, true, 1},
        {"a small drag up right after a step down keeps the level", 5.6f, -1, 5.9f, 5, 5, false, true, 1},
        {"a small drag down right after a step up keeps the level", 7.2f, 1, 6.8f, 7, 7, false, true, -1},
        {"nothing below 0", 0.5f, 0, 0.0f, 0, 0, false, false, -1},
        {"nothing above 9", 8.5f, 1, 9.0f, 9, 9, false, false, 1},
        {"the value on the level changes nothing", 6, 0, 6.0f, 6, 6, false, false, 0},
    };
    for (const Case& c : cases) {
        // slide() writes to the memory it is given, so each case builds its own.
        Rules::SliderMemory memory{c.last, c.direction};
        const Rules::SliderStep s = Rules::slide(c.value, c.level, memory);
        EXPECT_EQ(s.level, c.after) << c.what;
        EXPECT_EQ(s.changed, c.changed) << c.what;
        EXPECT_EQ(s.snap, c.snap) << c.what;
        EXPECT_EQ(memory.direction, c.directionAfter) << c.what;
        // The value is remembered even when the level did not change, so the next call measures
        // from where the finger really was.
        EXPECT_FLOAT_EQ(memory.lastValue, c.value) << c.what;
    }
}

// The name's limit counts characters, not bytes: twelve CJK characters pass and thirteen don't. An
// empty name passes this rule too. Age groups 0 to 2 have the messages 1121 to 1123, and any other
// group tested gives 0.
TEST(OptionsRules, NamesAndAgeGroups) {
    EXPECT_TRUE(Rules::acceptsName("十二個字的名字十二個字的"));     // 12 characters, 36 bytes
    EXPECT_FALSE(Rules::acceptsName("十三個字的名字十三個字的名"));
    EXPECT_TRUE(Rules::acceptsName(""));
    EXPECT_EQ(Rules::ageMessage(0), 1121);
    EXPECT_EQ(Rules::ageMessage(2), 1123);
    EXPECT_EQ(Rules::ageMessage(3), 0);
    EXPECT_EQ(Rules::ageMessage(-1), 0);
}

// The last argument is true when the account is shown alone, and then no inactive picture appears;
// neither does one without an active tab. Otherwise each tab shows exactly one of its two
// pictures, here the active one for push and the inactive one for the rest.
TEST(OptionsRules, InactiveTabsShowForTheOtherTabsOfTheFullOptionsOnly) {
    for (int tab = 0; tab < Rules::kTabs; ++tab) {
        EXPECT_FALSE(Rules::inactiveTabShown(tab, Rules::kTabNone, false)) << tab;
        EXPECT_FALSE(Rules::inactiveTabShown(tab, Rules::kTabAccount, true)) << tab;
        EXPECT_EQ(Rules::inactiveTabShown(tab, Rules::kTabPush, false), tab != Rules::kTabPush) << tab;
        EXPECT_EQ(Rules::activeTabShown(tab, Rules::kTabPush), tab == Rules::kTabPush) << tab;
    }
}

// The messages follow the order of the entries, with 1129 for the current password right after the
// email's 1124, and only for a change. Comparing whole vectors checks the order as well as the
// content.
TEST(OptionsRules, TheAccountChecksInTheirOrder) {
    const Rules::AccountEntries empty;
    Rules::AccountEntries full{"a@b.example", "old", "new", "new", "台北"};
    Rules::AccountEntries noCurrent = full;
    noCurrent.currentPassword.clear();
    Rules::AccountEntries mismatch = full;
    mismatch.confirmation = "other";
    struct Case {
        const char* what;
        bool change;
        Rules::AccountEntries entries;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"registration, all empty: no mismatch of two empty passwords", false, empty, {1124, 1125, 1126, 1127}},
        {"change, all empty", true, empty, {1124, 1129, 1125, 1126, 1127}},
        {"change without the current password", true, noCurrent, {1129}},
        {"registration needs no current password", false, noCurrent, {}},
        {"the two passwords differ", false, mismatch, {1128}},
        {"all filled in", true, full, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Rules::accountChecks(c.change, c.entries), c.messages) << c.what;
}

// Each line gets a line break in front, so no lines give an empty text and not a lone break. The
// second form takes message ids and a function that turns them into texts.
TEST(OptionsRules, TheErrorTextPutsEachLineOnItsOwnAndIsCutOnACharacterBoundary) {
    EXPECT_EQ(Rules::errorText(std::vector<std::string>{"one", "two"}), "\none\ntwo");
    EXPECT_EQ(Rules::errorText(std::vector<std::string>{}), "");
    EXPECT_EQ(Rules::errorText({1124, 1128}, [](int id) { return "m" + std::to_string(id); }), "\nm1124\nm1128");
    // 1 + 3 * 400 bytes of three-byte characters: 1023 falls inside one.
    std::string cjk;
    for (int i = 0; i < 400; ++i) cjk += "錯";
    // The whole text would be 1201 bytes. After the line break, 340 characters end at byte 1021
    // and one more would end at 1024, past the limit of 1023, so it is dropped whole.
    const std::string cut = Rules::errorText(std::vector<std::string>{cjk});
    EXPECT_EQ(cut.size(), 1u + 340u * 3u);  // 1021 bytes: the next character would pass 1023
    EXPECT_EQ(cut.substr(1, 3), "錯");
    // Five bytes with a limit of 4: the cut would split the last character, so only the two
    // letters remain.
    EXPECT_EQ(Rules::cut("ab錯", 4), "ab");
}

// With 5 at index 1 and at index 3, the later one wins. An unknown id gives 0, the same as a match
// on the first entry, so the result alone does not tell whether the id was found. An empty list
// gives 0 as well.
TEST(OptionsRules, AQuestionIdFindsItsLastEntryAndAnUnknownOneTheFirst) {
    const int ids[] = {3, 5, 8, 5};
    EXPECT_EQ(Rules::questionIndex(ids, 4, 8), 2);
    EXPECT_EQ(Rules::questionIndex(ids, 4, 5), 3);
    EXPECT_EQ(Rules::questionIndex(ids, 4, 42), 0);
    EXPECT_EQ(Rules::questionIndex(ids, 3, 5), 1);  // only the list's count is looked at
    EXPECT_EQ(Rules::questionIndex(ids, 0, 3), 0);
}

// ---- server texts

TEST(OptionsCodec, PushListTakesEightEntriesWithIdsFromTexts) {
    // Nine entries go in and eight may come out; their ids are texts, which the reader has to turn
    // into numbers.
    picojson::array list;
    for (int i = 1; i <= 9; ++i) {
        picojson::object o;
        JSON::setObject(o, "id", std::to_string(i * 10));
        JSON::setObject(o, "name", "通知" + std::to_string(i));
        JSON::setObject(o, "permitted", i % 2 == 0);
        JSON::setArray(list, o);
    }
    // An element that is no object keeps its place as a blank entry, so the ones after it don't
    // move up: the eighth still has id 80.
    list[3] = picojson::value("not an entry");
    picojson::object reply;
    JSON::setObject(reply, "push_notifications", list);
    const std::vector<Codec::PushEntry> entries = Codec::readPush(JSON::serialize(reply).c_str());
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].id, 10);
    EXPECT_EQ(entries[0].name, "通知1");
    EXPECT_FALSE(entries[0].permitted);
    EXPECT_TRUE(entries[1].permitted);
    EXPECT_EQ(entries[3].id, 0);  // the element that is no object
    EXPECT_EQ(entries[3].name, "");
    EXPECT_EQ(entries[7].id, 80);
    EXPECT_TRUE(Codec::readPush("<html>").empty());
    // The update sends only id and permitted, with the id as a number now; the name is left out.
    EXPECT_EQ(Codec::pushUpdateBody(entries).substr(0, 60),
              "{\"push_notifications\":[{\"id\":10,\"permitted\":false},{\"id\":20,");
}

TEST(OptionsCodec, TheNameReplyAndTheNameUpdate) {
    const Codec::UserReply user = Codec::readUser("{\"name\":\"玩家\",\"generation\":\"2\"}");
    EXPECT_EQ(user.name, "玩家");
    EXPECT_EQ(user.generation, 2);
    // A quote, a backslash and CJK text arrive as typed.
    const std::string body = Codec::userUpdateBody("a\"b\\c名", 1);
    // Parsing the body back proves that the name survives, and the exact comparison below also
    // fixes the order of the keys and the generation as an integer.
    const picojson::object parsed = JSON::JSONParse(body.c_str());
    EXPECT_EQ(JSON::getString(parsed, "name"), "a\"b\\c名");
    EXPECT_EQ(body, "{\"generation\":1,\"name\":\"a\\\"b\\\\c名\"}");
    const struct {
        const char* reply;
        bool refused;
    } cases[] = {{"{\"valid\":false}", true}, {"{\"valid\":true}", false}, {"{}", false},
                 {"", false},                 {"<html>", false},         {"{\"valid\":0}", false}};
    // Only a valid key with the boolean false is a refusal. A missing key, the number 0 and a
    // reply that can't be read all count as not refused.
    for (const auto& c : cases) EXPECT_EQ(Codec::nameRefused(c.reply), c.refused) << c.reply;
}

TEST(OptionsCodec, TheAccountReplyTakesTenQuestionsAndTheRegisteredAccount) {
    picojson::array questions;
    for (int i = 1; i <= 12; ++i) {
        picojson::object q;
        JSON::setObject(q, "id", std::to_string(100 + i));
        JSON::setObject(q, "question", "問題" + std::to_string(i));
        JSON::setArray(questions, q);
    }
    picojson::object account;
    JSON::setObject(account, "email", "p@mivet.example");
    JSON::setObject(account, "secret_question", "105");
    picojson::object reply;
    JSON::setObject(reply, "secret_questions", questions);
    JSON::setObject(reply, "account", account);
    // The ids run from 101 to 112, so the last of the ten that are kept is 110. The account's
    // question also comes as a text and is read as a number.
    const Codec::AccountReply r = Codec::readAccount(JSON::serialize(reply).c_str());
    EXPECT_TRUE(r.parsed);
    ASSERT_EQ(r.questions.size(), 10u);
    EXPECT_EQ(r.questions[9].id, 110);
    EXPECT_EQ(r.questions[9].text, "問題10");
    EXPECT_TRUE(r.hasAccount);
    EXPECT_EQ(r.email, "p@mivet.example");
    EXPECT_EQ(r.secretQuestion, 105);

    EXPECT_FALSE(Codec::readAccount("<html>").parsed);
    // Being JSON is not enough for parsed: an object without the expected keys does not count.
    // With both keys present but empty it does, and then hasQuestions and hasAccount are what tell
    // that nothing was in them.
    EXPECT_FALSE(Codec::readAccount("{}").parsed);
    const Codec::AccountReply noAccount = Codec::readAccount("{\"secret_questions\":[],\"account\":{}}");
    EXPECT_TRUE(noAccount.parsed);
    EXPECT_FALSE(noAccount.hasQuestions);
    EXPECT_FALSE(noAccount.hasAccount);
}

TEST(OptionsCodec, TheAccountBodiesCarryTheirKeysAndTheTextsAsTyped) {
    Codec::AccountForm form{"p@mivet.example", "舊\"密", "pa\"ss\\密碼", "pa\"ss\\密碼", "台北\\", 5};
    // A registration has no current password, so its key is left out altogether and not sent
    // empty: five keys against six for a change.
    const picojson::object registration = JSON::getObject(JSON::JSONParse(Codec::accountBody(form, false).c_str()),
                                                          "account");
    EXPECT_EQ(registration.size(), 5u);
    EXPECT_EQ(registration.count("current_password"), 0u);
    EXPECT_EQ(JSON::getString(registration, "password"), "pa\"ss\\密碼");
    EXPECT_EQ(JSON::getString(registration, "password_confirmation"), "pa\"ss\\密碼");
    EXPECT_EQ(JSON::getString(registration, "secret_question_answer"), "台北\\");
    // An integer, as the server reads it (never "5.000000" or "\"5\"").
    EXPECT_NE(Codec::accountBody(form, false).find("\"secret_question\":5,"), std::string::npos);
    const picojson::object change = JSON::getObject(JSON::JSONParse(Codec::accountBody(form, true).c_str()), "account");
    EXPECT_EQ(change.size(), 6u);
    EXPECT_EQ(JSON::getString(change, "current_password"), "舊\"密");
}

// Any object without errors is Done, even an empty one. Whatever is no object is Unreadable,
// including valid JSON such as [1,2], so a gateway's page can't pass for success. In an error list
// only the texts are kept, so the 3 is skipped.
TEST(OptionsCodec, AnAccountReplyIsDoneRefusedOrUnreadable) {
    using K = Codec::UpdateResult;
    const struct {
        const char* reply;
        K::Kind kind;
        std::vector<std::string> errors;
    } cases[] = {
        {"{}", K::Done, {}},
        {"{\"error\":[]}", K::Done, {}},
        {"{\"error\":[\"地址不正確\",\"密碼不正確\"]}", K::Refused, {"地址不正確", "密碼不正確"}},
        {"{\"error\":[\"一\",3]}", K::Refused, {"一"}},
        {"<html><body>502</body></html>", K::Unreadable, {}},
        {"", K::Unreadable, {}},
        {"[1,2]", K::Unreadable, {}},
    };
    for (const auto& c : cases) {
        const K r = Codec::readAccountUpdate(c.reply);
        EXPECT_EQ(r.kind, c.kind) << c.reply;
        EXPECT_EQ(r.errors, c.errors) << c.reply;
    }
    // A null reply is handled like an empty one.
    EXPECT_EQ(Codec::readAccountUpdate(nullptr).kind, K::Unreadable);
}
