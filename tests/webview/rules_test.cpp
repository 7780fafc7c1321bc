// The web page scene's decisions without the scene: what a native call and
// a command entry mean, the hand-off ring, the page rectangles and the load
// failures that count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scene/SceneWebViewRules.h"

using rules = SceneWebViewRules;
using Act = SceneWebViewRules::Act;

namespace {

// What an entry does, as the scene's dispatcher walks it: every group of
// every command in order, until a group leaves the scene.
struct EntryRun {
    std::vector<rules::Action> actions;
    bool wholeEntry = true;  // false: a command left the scene
};

EntryRun run(const std::string& entry) {
    EntryRun r;
    for (const rules::Command& c : rules::splitEntry(entry)) {
        for (int g = 1; g <= rules::kGroups; ++g) {
            const rules::Group plan = rules::group(g, c);
            r.actions.insert(r.actions.end(), plan.actions.begin(), plan.actions.end());
            if (plan.endsEntry) {
                r.wholeEntry = false;
                return r;
            }
        }
    }
    return r;
}

std::vector<Act> acts(const EntryRun& r) {
    std::vector<Act> out;
    for (const rules::Action& a : r.actions) out.push_back(a.act);
    return out;
}

// The scenes an entry opens, in order (there is at most one).
std::vector<SceneId> scenes(const EntryRun& r) {
    std::vector<SceneId> out;
    for (const rules::Action& a : r.actions)
        if (a.act == Act::Scene) out.push_back(a.scene);
    return out;
}

// The first action of that kind (a copy: runs are temporaries), or none.
struct Found {
    bool found = false;
    rules::Action action;
    const rules::Action* operator->() const { return &action; }
};
Found find(const EntryRun& r, Act act) {
    Found f;
    for (const rules::Action& a : r.actions)
        if (a.act == act) {
            f.found = true;
            f.action = a;
            break;
        }
    return f;
}

}  // namespace

TEST(WebViewRules, TheNativeCallNameAndTheSoundCallsArgument) {
    EXPECT_EQ(rules::nativeCallName("webview://stages;mypage"), "webview");
    EXPECT_EQ(rules::nativeCallName("sound:play_bgm"), "sound");
    EXPECT_EQ(rules::nativeCallName("http://host/page"), "http");
    EXPECT_EQ(rules::nativeCallName("://"), "");
    EXPECT_EQ(rules::nativeCallName(nullptr), "");

    struct Case {
        const char* argument;
        const char* se;
        int bgm;
        bool stop;
        const char* voice;
    } cases[] = {
        {"play_se?filename=QVSE04_TabChange", "QVSE04_TabChange.m4a", 0, false, ""},
        {"play_bgm?bgm_id=3", "", 3, false, ""},
        {"play_bgm?bgm_id=0", "", 0, false, ""},
        {"stop_bgm", "", 0, true, ""},
        {"play_voice?filename=voice_rarud_0200_01", "", 0, false, "voice_rarud_0200_01.m4a"},
        // A word without its key, or with an empty value, plays nothing.
        {"play_se?", "", 0, false, ""},
        {"play_se?filename=", "", 0, false, ""},
        {"play_voice?name=x", "", 0, false, ""},
        {"play_bgm?", "", 0, false, ""},
        // The words are tested each on its own.
        {"stop_bgm&play_bgm?bgm_id=4", "", 4, true, ""},
    };
    for (const Case& c : cases) {
        const rules::SoundCall s = rules::soundCall(c.argument);
        EXPECT_EQ(s.seFile, c.se) << c.argument;
        EXPECT_EQ(s.bgmId, c.bgm) << c.argument;
        EXPECT_EQ(s.stopBgm, c.stop) << c.argument;
        EXPECT_EQ(s.voiceFile, c.voice) << c.argument;
    }
}

TEST(WebViewRules, TheRingKeepsNineUnreadEntriesInOrderAndRefusesATenth) {
    rules::CommandRing ring;
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(ring.push("e" + std::to_string(i)));
    EXPECT_FALSE(ring.push("e9"));  // a wrap would empty the ring
    EXPECT_EQ(ring.waiting(), 9);
    std::string e;
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(ring.pop(&e));
        EXPECT_EQ(e, "e" + std::to_string(i));
    }
    EXPECT_FALSE(ring.pop(&e));
    // Round the end of the slots: still in order.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(ring.push("a"));
        EXPECT_TRUE(ring.push("b"));
        ASSERT_TRUE(ring.pop(&e));
        EXPECT_EQ(e, "a");
        ASSERT_TRUE(ring.pop(&e));
        EXPECT_EQ(e, "b");
    }
}

TEST(WebViewRules, ThePagesRectangleByMenuTypeAndTheEdgeRectangle) {
    struct Case {
        int menuType;
        rules::ViewRect r;
    } cases[] = {
        {0, {0, 0, 320, 480}},
        {3, {0, 43, 320, 437}},   // header only: starts at 43, 43 shorter
        {5, {0, 43, 320, 390}},   // header and footer
        {12, {0, 0, 320, 433}},   // footer only: starts at 0, 47 shorter
        {10, {0, 43, 320, 390}},
    };
    for (const Case& c : cases) EXPECT_EQ(rules::normalRect(c.menuType, 320, 480), c.r) << c.menuType;
    EXPECT_EQ(rules::edgeRect(720), (rules::ViewRect{0, -99, 720, 1278}));
    EXPECT_EQ(rules::edgeRect(640), (rules::ViewRect{0, -88, 640, 1136}));
}

TEST(WebViewRules, OnlyThePagesOwnFailuresCount) {
    std::string url;
    EXPECT_TRUE(rules::countedFailure(R"({"ErrorDescription":"HTTP 500","FailingURL":"http://h/news"})", &url));
    EXPECT_EQ(url, "http://h/news");
    for (const char* ignored : {R"({"ErrorDescription":"x","FailingURL":"http://h/banner.png"})",
                                R"({"ErrorDescription":"x","FailingURL":"http://h/card.jpg?v=2"})",
                                R"({"ErrorDescription":"x","FailingURL":"webview://stages"})", "not json", "[1]", "",
                                R"({"ErrorDescription":"x"})"})
        EXPECT_FALSE(rules::countedFailure(ignored, &url)) << ignored;
    EXPECT_FALSE(rules::countedFailure(nullptr, &url));
}

TEST(WebViewRules, APageIsTheGameServersByItsOrigin) {
    const std::string game = "http://127.0.0.1:8080";
    EXPECT_TRUE(rules::isGamePage("http://127.0.0.1:8080/gachas?_masquerade_session=s", game));
    EXPECT_TRUE(rules::isGamePage("HTTP://127.0.0.1:8080/x", game));
    for (const char* other : {"http://localhost:8080/x", "http://127.0.0.1:8081/x", "https://127.0.0.1:8080/x",
                              "http://127.0.0.1:8080@evil.example/x", "webview://x", ""})
        EXPECT_FALSE(rules::isGamePage(other, game)) << other;
    EXPECT_FALSE(rules::isGamePage("http://127.0.0.1:8080/x", ""));
    EXPECT_EQ(rules::withoutQuery("http://h/p?_masquerade_session=secret#top"), "http://h/p");
}

TEST(WebViewRules, TheCommandNameEndsAtItsFirstAmpersandOrQuestionMark) {
    EXPECT_EQ(rules::nameOf("show_list?json={}"), "show_list?");
    EXPECT_EQ(rules::nameOf("clip_board&text=a?b"), "clip_board");
    EXPECT_EQ(rules::nameOf("mypage"), "mypage");
    const std::vector<rules::Command> cs = rules::splitEntry("stages;;mypage;");
    ASSERT_EQ(cs.size(), 4u);  // an empty piece is a command that matches nothing
    EXPECT_EQ(cs[0].text, "stages");
    EXPECT_EQ(cs[1].text, "");
    EXPECT_EQ(cs[2].text, "mypage");
    EXPECT_EQ(cs[3].text, "");
}

// Scene changes: the first command that leaves ends the entry.
TEST(WebViewRules, WhichSceneAnEntryOpens) {
    struct Case {
        const char* entry;
        std::vector<SceneId> opens;
    } cases[] = {
        {"mypage;stages", {SceneId::Mypage}},
        {"stages;mypage", {SceneId::Quest}},
        {"areas;mypage", {SceneId::QuestSelect}},
        {"event_area?event_id=7", {SceneId::QuestSelect}},
        {"quest_result", {SceneId::QuestResult}},
        {"battles?battle_id=kagami_3", {SceneId::Battle}},
        {"battles?battle_id=5&continue=1", {SceneId::Battle}},
        {"battles?battle_id=5", {SceneId::BattleArena}},
        {"battles?", {SceneId::BattleArena}},  // no battle_id: the arena
        {"battle_arena", {SceneId::BattleArena}},
        {"battle_vchip", {SceneId::Exchange}},
        {"my_deck_edit", {SceneId::DeckOrganize}},  // contains
        {"myroom_mypage", {SceneId::Mypage}},       // "mypage" before "room"
        {"room", {SceneId::MivvetRoom}},
        {"title_back?maintenance=true", {SceneId::Start}},
        {"composition", {SceneId::Reinforce}},
        {"composition2", {}},     // equals
        {"xcomposition", {}},
        // A word inside a parameter acts nowhere.
        {"show_list?json={\"listname\":[\"deck\",\"mypage\"]}", {}},
        {"play_se?json={\"filename\":[\"se_room\"],\"option\":0}", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(scenes(run(c.entry)), c.opens) << c.entry;

    const EntryRun event = run("event_area?event_id=7");
    ASSERT_EQ(event.actions.size(), 2u);
    EXPECT_EQ(event.actions[0].act, Act::Tap);
    EXPECT_EQ(event.actions[1].number, 7);
    EXPECT_EQ(run("areas").actions[1].number, -1);  // the event stays as it is
    EXPECT_TRUE(run("deck").actions[1].flag);      // back to my page
    EXPECT_FALSE(run("mypage;stages").wholeEntry);
    EXPECT_TRUE(run("show_list?json={}").wholeEntry);
}

TEST(WebViewRules, TheTitleCommandSetsOrClearsMaintenance) {
    struct Case {
        const char* entry;
        int maintenance;  // -1: left as it is
    } cases[] = {{"title_back?maintenance=true", 1}, {"title_back?maintenance=false", 0},
                 {"title_back", -1}, {"title_back?maintenance=", -1}};
    for (const Case& c : cases) {
        const EntryRun r = run(c.entry);
        const Found m = find(r, Act::Maintenance);
        EXPECT_EQ(m.found ? (m->flag ? 1 : 0) : -1, c.maintenance) << c.entry;
        EXPECT_EQ(scenes(r), std::vector<SceneId>{SceneId::Start}) << c.entry;
        EXPECT_FALSE(r.wholeEntry);
    }
}

TEST(WebViewRules, CommandsThatStayOnThePage) {
    struct Case {
        const char* entry;
        std::vector<Act> acts;
    } cases[] = {
        {"showloading;touchdisable", {Act::ShowLoading, Act::TouchDisable}},
        {"hideloading;touchenable;fotter_enable;fotter_disable", {Act::HideLoading, Act::TouchEnable, Act::FooterEnable, Act::FooterDisable}},
        {"tutorial_end", {Act::TutorialEnd}},
        {"tutorial_quest;mypage", {Act::Tap, Act::TutorialQuest}},
        {"historyback?enable=true", {Act::RebuildHeader}},
        {"historyback?enable=false", {Act::RebuildHeader}},
        {"historyback?enable=", {}},  // an empty value rebuilds nothing
        {"historyback?", {}},
        {"edgeready;edgefinish", {Act::EdgeReady, Act::EdgeFinish}},
        {"stop_bgm", {Act::StopBgm}},
        {"download_resources", {Act::DownloadResources}},
        {"initial", {Act::Initial}},
        {"status_update", {Act::StatusUpdate}},
        {"review?return_url=shops", {Act::Tap, Act::Review}},
        {"xreview", {}},  // starts with
        {"browser?url=https%3A%2F%2Fexample.com%2F", {Act::Browser}},
        {"xbrowser?url=https%3A%2F%2Fexample.com%2F", {}},
        {"browser?", {}},
        {"clip_board&text=ABC", {Act::Tap, Act::ClipBoard}},
        {"clip_board&text=", {Act::Tap}},  // nothing copied, no popup
        {"clip_board&text=%0A", {Act::Tap, Act::ClipBoard}},
        {"card_detail?json=%7B%7D", {Act::Tap, Act::CardDetail}},
        {"header_notice?json=%7B%22type%22%3A%22friendship%22%7D", {Act::HeaderNotice}},
        {"header_notice?json=%7B%22type%22%3A%22other%22%7D", {}},
        {"header_notice?", {}},
        {"play_voice?json=%7B%22filename%22%3A%22v1%22%2C%22mode%22%3A%22play%22%7D", {Act::PlayVoice}},
        {"play_voice?json=%7B%22filename%22%3A%22v1%22%2C%22mode%22%3A%22stop%22%7D", {}},
        {"play_voice?filename=v1", {}},
        {"unknown_word", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(acts(run(c.entry)), c.acts) << c.entry;
    // Only without the dark mask: the card detail with its tap, touch on, footer on.
    for (const char* masked : {"card_detail?json=%7B%7D", "touchenable", "fotter_enable"})
        for (const rules::Action& a : run(masked).actions) EXPECT_TRUE(a.unlessMasked) << masked;
    for (const char* open : {"touchdisable", "fotter_disable", "show_list?json=%7B%7D", "clip_board&text=a"})
        for (const rules::Action& a : run(open).actions) EXPECT_FALSE(a.unlessMasked) << open;
}

TEST(WebViewRules, SoundCommands) {
    // bgm_id= is present and below 1: bgm_name= is not consulted.
    EXPECT_TRUE(run("play_bgm?bgm_id=0&bgm_name=BGM_gacha").actions.empty());
    const EntryRun byName = run("play_bgm?bgm_name=BGM_gacha");
    ASSERT_EQ(byName.actions.size(), 1u);
    EXPECT_EQ(byName.actions[0].act, Act::PlayBgmFile);
    EXPECT_EQ(byName.actions[0].text, "BGM_gacha.m4a");
    EXPECT_EQ(run("play_bgm?bgm_id=12").actions[0].number, 12);
    EXPECT_TRUE(run("play_bgm?bgm_name=").actions.empty());

    // Raw JSON, read from the first "json=", its first value only.
    const EntryRun chain = run(R"(play_se?json={"filename":["a","b","c"],"option":2}trailing)");
    ASSERT_EQ(chain.actions.size(), 1u);
    EXPECT_EQ(chain.actions[0].act, Act::PlaySeList);
    EXPECT_EQ(chain.actions[0].list, (std::vector<std::string>{"a.m4a", "b.m4a", "c.m4a"}));
    EXPECT_EQ(chain.actions[0].number, 2);
    EXPECT_TRUE(run(R"(play_se?json={"filename":[],"option":2})").actions[0].list.empty());
    EXPECT_EQ(run(R"(play_se?x=1&json={"filename":["a"],"option":1})").actions[0].list,
              std::vector<std::string>{"a.m4a"});
    const EntryRun file = run("play_se?filename=QVSE04_TabChange");
    ASSERT_EQ(file.actions.size(), 1u);
    EXPECT_EQ(file.actions[0].text, "QVSE04_TabChange.m4a");
    EXPECT_TRUE(run("play_se?filename=").actions.empty());
    EXPECT_TRUE(run("play_se?").actions.empty());
}

TEST(WebViewRules, ParametersAndJson) {
    // The check's next page and the story's, decoded; a value runs to the end.
    const EntryRun check = run("resource_check&next_url=http%3A%2F%2Fh%2Fnext%3Fa%3D1");
    ASSERT_EQ(check.actions.size(), 1u);
    EXPECT_TRUE(check.actions[0].flag);
    EXPECT_EQ(check.actions[0].text, "http://h/next?a=1");
    EXPECT_FALSE(run("resource_check").actions[0].flag);
    const EntryRun story = run("script_story?filename=story_opening.sc&next_url=webview%2Fafter");
    ASSERT_EQ(story.actions.size(), 1u);
    EXPECT_EQ(story.actions[0].text, "story_opening.sc");
    EXPECT_EQ(story.actions[0].text2, "webview/after");
    EXPECT_EQ(run("script_story?filename=s.sc").actions[0].text2, "");
    EXPECT_TRUE(run("script_story?filename=&next_url=x").actions.empty());
    EXPECT_TRUE(run("script_story").actions.empty());

    // Clipboard: to the next "&", line breaks decoded.
    EXPECT_EQ(find(run("clip_board&text=A%0D%0AB&x=1"), Act::ClipBoard)->text, "A\nB");

    // The header notice's fields.
    const Found notice = find(
        run("header_notice?json=%7B%22type%22%3A%22friendship_up%22%2C%22message%22%3A%22%E7%B5%86%22%2C%22delay%22%3A0.5%2C%22disp%22%3A2%7D"),
        Act::HeaderNotice);
    ASSERT_TRUE(notice.found);
    EXPECT_EQ(notice->text2, "絆");
    EXPECT_DOUBLE_EQ(notice->delay, 0.5);
    EXPECT_DOUBLE_EQ(notice->hold, 2);

    // Card detail: with and without JSON; JSON starts after the first "json=".
    const Found card = find(run("card_detail?a=1&json=%7B%22fairy_id%22%3A101%7D"), Act::CardDetail);
    ASSERT_TRUE(card.found);
    EXPECT_TRUE(card->flag);
    EXPECT_EQ(JSON::getInteger(card->json, "fairy_id"), 101);
    EXPECT_FALSE(find(run("card_detail?fairy_id=101"), Act::CardDetail)->flag);
    EXPECT_TRUE(find(run("card_detail?json=%7Bbroken"), Act::CardDetail)->json.empty());
}

TEST(WebViewRules, TheListKeepsAHundredRowsOf255BytesCutOnACharacter) {
    picojson::array names;
    for (int i = 0; i < 120; ++i) names.push_back(picojson::value("row" + std::to_string(i)));
    std::string longRow = "a";
    for (int i = 0; i < 100; ++i) longRow += "絆";  // 3 bytes each: byte 255 falls inside one
    names[1] = picojson::value(longRow);
    names[2] = picojson::value(3.0);  // not a text: an empty row keeps the indexes
    picojson::object json;
    json["listname"] = picojson::value(names);
    const std::vector<std::string> rows = rules::listTexts(json);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[0], "row0");
    EXPECT_EQ(rows[1].size(), 253u);  // "a" and 84 whole characters
    EXPECT_EQ(rows[1].substr(rows[1].size() - 3), "絆");
    EXPECT_EQ(rows[2], "");
    EXPECT_EQ(rows[99], "row99");
    EXPECT_TRUE(rules::listTexts(picojson::object()).empty());
    EXPECT_EQ(rules::cutUtf8("abc", 255), "abc");
}

TEST(WebViewRules, TheTutorialVoiceListIsTheFirstHoldingTheFile) {
    std::vector<std::string> lists[3] = {{"a.m4a"}, {"b.m4a", "c.m4a"}, {"c.m4a"}};
    EXPECT_EQ(rules::listHolding(lists, 3, "c.m4a"), 1);
    EXPECT_EQ(rules::listHolding(lists, 3, "d.m4a"), -1);
}
