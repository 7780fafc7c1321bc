// The info window's content: which lines, headers, texts and thumbnails a
// finish reply gives, where they stand, the content height, and the reward
// and story facts handed to quest select; with the master database's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Quest/QuestResultInfoRules.h"
#include "devserver/World.h"
#include "devserver/routes/QuestResult.h"
#include "master/MasterTestKit.h"

namespace {

namespace rules = QuestResultInfoRules;
using rules::PieceKind;

class InfoRules : public mastertest::MasterTest {
protected:
    void SetUp() override {
        MasterTest::SetUp();
        installMaster();
    }
    // A named reply of the fixture world, as the server lays it over its own keys.
    static picojson::object worldReply(const char* name) {
        static const devserver::World world(MIVET_FIXTURES_DIR);
        devserver::FinishKeys k = devserver::namedFinishKeys(world.section("quest_finish"), name, {}, "127.0.0.1:1");
        EXPECT_TRUE(k.found) << name;
        return k.keys;
    }
    static picojson::object parse(const char* text) { return JSON::JSONParse(text); }
    static rules::Content lay(const picojson::object& reply, int stage = 100103, bool made = true) {
        return rules::layout(reply, stage, rules::readEventRewards(reply), [made](const rules::Piece&) { return made; });
    }
    static std::vector<rules::Piece> of(const rules::Content& c, PieceKind kind) {
        std::vector<rules::Piece> out;
        for (const rules::Piece& p : c.pieces)
            if (p.kind == kind) out.push_back(p);
        return out;
    }
    static std::string text(int id) { return r4MessageManager::Get_Message(id); }
};

// The running y through the reply's kinds: each row a reply, its height and
// where its last header (or its only line) stands.
TEST_F(InfoRules, WhereEachKindMovesTheContent) {
    const struct {
        const char* name;
        const char* reply;
        float height;      // 480 - (last y - 45)
        float lastHeader;  // the last header's y
    } cases[] = {
        // Nothing but the "no level-up" header: 460 - 20 - 5 = 435.
        {"empty", "{}", 90, 460},
        {"AP of 0", "{\"ap_recover\":\"0\"}", 90, 460},
        {"AP", "{\"ap_recover\":\"10\"}", 115, 435},
        {"AP and raid AP", "{\"ap_recover\":\"10\",\"raid_ap_recover\":\"5\"}", 140, 410},
        // Seven icons: rows of five and two, y down by 1 x 45 + 50 (after the 10 of the rewards).
        {"seven icons", "{\"event_rewards\":[{\"type\":2,\"image_icons\":[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\"]}]}",
         195, 355},
        // A text of three lines: 16 x 2 + 20.
        {"two breaks", "{\"event_rewards\":[{\"type\":1,\"message\":\"a\\nb\\nc\"}]}", 152, 398},
        {"an empty type 1 text", "{\"event_rewards\":[{\"type\":1,\"message\":\"\"}]}", 100, 450},
        {"type 4 shows nothing", "{\"event_rewards\":[{\"type\":4,\"message\":\"x\",\"image_icons\":[\"a\"]}]}", 100, 450},
        // Level-up ids without names: the "no level-up" header, y by 20 and 5 only.
        {"ids without names", "{\"level_up_user_fairy_ids\":[5001,5002,5004]}", 90, 460},
        // With names: 40, then one row of 45 per five ids (none still takes a row), then 5.
        {"names, no ids", "{\"level_up_fairy_names\":[\"a\"]}", 155, 460},
        {"names, six ids", "{\"level_up_fairy_names\":[\"a\"],\"level_up_user_fairy_ids\":[1,2,3,4,5,6]}", 200, 460},
        {"friendship", "{\"friendship_reward_mivet_names\":[\"露露\"]}", 110, 440},
        {"friendship of empty names", "{\"friendship_reward_mivet_names\":[\"\"]}", 90, 460},
        {"squares changed", "{\"before_square_complete\":\"60\",\"after_square_complete\":\"80\"}", 110, 435},
        {"squares unchanged", "{\"before_square_complete\":\"80\",\"after_square_complete\":\"80\"}", 90, 460},
        {"mini character", "{\"mini_mivet\":{\"name\":\"小露露\",\"fairy\":{\"name\":\"月光精靈\"}}}", 135, 410},
    };
    for (const auto& c : cases) {
        const rules::Content content = lay(parse(c.reply));
        EXPECT_FLOAT_EQ(content.height, c.height) << c.name;
        const std::vector<rules::Piece> headers = of(content, PieceKind::Header);
        ASSERT_FALSE(headers.empty()) << c.name;
        EXPECT_FLOAT_EQ(headers.back().y, c.lastHeader) << c.name;
    }
}

TEST_F(InfoRules, TheLinesAndTheirTexts) {
    // The AP line at the top, the raid line under it, colours and places as drawn.
    rules::Content c = lay(parse("{\"ap_recover\":\"10\",\"raid_ap_recover\":\"5\"}"));
    std::vector<rules::Piece> decos = of(c, PieceKind::Decoration), labels = of(c, PieceKind::LineLabel);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(decos[0].text, "newstageline_p.png");
    EXPECT_FLOAT_EQ(decos[0].x, 135);
    EXPECT_FLOAT_EQ(decos[0].y, 447);
    EXPECT_FLOAT_EQ(labels[0].x, 175);
    EXPECT_FLOAT_EQ(labels[0].y, 450);
    EXPECT_EQ(labels[0].text, "AP回復了10");
    EXPECT_EQ(labels[1].text, "突襲AP回復了5");
    EXPECT_FLOAT_EQ(labels[1].y, 425);
    EXPECT_EQ(labels[0].r, 255);
    EXPECT_EQ(labels[0].g, 148);
    EXPECT_EQ(labels[0].b, 230);

    // Raid AP alone starts at the top.
    c = lay(parse("{\"raid_ap_recover\":\"8\"}"));
    EXPECT_FLOAT_EQ(of(c, PieceKind::LineLabel)[0].y, 450);

    // The extra stage wins over a new area; the area alone shows its line; neither, none.
    c = lay(parse("{\"next_stage\":{\"extra_stage\":true},\"next_small_area\":{\"name\":\"第二章\"}}"));
    ASSERT_EQ(of(c, PieceKind::LineLabel).size(), 1u);
    EXPECT_EQ(of(c, PieceKind::LineLabel)[0].text, text(1048));
    EXPECT_EQ(of(c, PieceKind::Decoration)[0].text, "newstageline.png");
    c = lay(parse("{\"next_stage\":{\"extra_stage\":false},\"next_small_area\":{\"name\":\"第二章\"}}"));
    EXPECT_EQ(of(c, PieceKind::LineLabel)[0].text, text(1047));
    EXPECT_TRUE(of(lay(parse("{\"next_small_area\":{\"name\":\"\"}}")), PieceKind::LineLabel).empty());

    // The mini character: its card's line, its name's header.
    c = lay(parse("{\"mini_mivet\":{\"name\":\"小露露\",\"fairy\":{\"name\":\"月光精靈\"}}}"));
    EXPECT_EQ(of(c, PieceKind::LineLabel)[0].text, "獲得了「月光精靈」！");
    EXPECT_EQ(of(c, PieceKind::Decoration)[0].text, "rewardline.png");
    EXPECT_EQ(of(c, PieceKind::Header).back().text, "迷你角色「小露露」加入了房間");

    // Headers as written, 1050 and 1056 included.
    c = lay(parse("{\"friendship_reward_mivet_names\":[\"露露\"],\"level_up_fairy_names\":[\"a\"],"
                  "\"before_square_complete\":\"60\",\"after_square_complete\":\"80\"}"));
    const std::vector<rules::Piece> headers = of(c, PieceKind::Header);
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[0].text, text(1050));
    EXPECT_FLOAT_EQ(headers[0].boxHeight, 40);
    EXPECT_EQ(headers[1].text, text(1051));
    EXPECT_EQ(headers[2].text, "格子完成度 60% → 80%");
    EXPECT_FLOAT_EQ(headers[2].x, 155);
}

TEST_F(InfoRules, IconsAndThumbnailsInRowsOfFive) {
    rules::Content c = lay(worldReply("whole"));
    // The seven icons of the second reward, five then two, 45 apart.
    const std::vector<rules::Piece> icons = of(c, PieceKind::EventIcon);
    ASSERT_EQ(icons.size(), 8u);  // seven, and one of the third reward (its empty icon takes none)
    EXPECT_FLOAT_EQ(icons[0].x, 55);
    EXPECT_FLOAT_EQ(icons[4].x, 235);
    EXPECT_FLOAT_EQ(icons[5].x, 55);
    EXPECT_FLOAT_EQ(icons[5].y, icons[0].y - 45);
    EXPECT_EQ(icons[6].text, "gift/reward_icon_6.png");
    // The third reward's text after its one icon.
    const std::vector<rules::Piece> texts = of(c, PieceKind::ColorText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_FLOAT_EQ(texts[0].x, 15);
    EXPECT_FLOAT_EQ(texts[1].x, 1 * 45 + 35);
    EXPECT_FLOAT_EQ(texts[1].y, icons[7].y - 12);
    // The level-up cards, under their header.
    const std::vector<rules::Piece> thumbs = of(c, PieceKind::CardThumb);
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_EQ(thumbs[0].userCardId, 5001);
    EXPECT_FLOAT_EQ(thumbs[1].x, 100);

    // An icon that could not be placed takes no grid place, and without one
    // the reward moves nothing.
    int calls = 0;
    const picojson::object reply =
        parse("{\"event_rewards\":[{\"type\":3,\"message\":\"m\",\"image_icons\":[\"broken\",\"ok\"]}]}");
    c = rules::layout(reply, 100103, rules::readEventRewards(reply), [&calls](const rules::Piece& p) {
        ++calls;
        return p.text != "broken";
    });
    EXPECT_FLOAT_EQ(of(c, PieceKind::EventIcon)[1].x, 55);
    EXPECT_FLOAT_EQ(of(c, PieceKind::ColorText)[0].x, 45 + 35);
    EXPECT_FLOAT_EQ(c.height, 90 + 10 + 50);
}

TEST_F(InfoRules, LinesMoveEvenUnmadeLaterPiecesOnlyWhenMade) {
    // Nothing could be made: the AP line still took its 25, the level-up
    // header nothing (and without a header or ids no 5 either).
    const rules::Content c = lay(parse("{\"ap_recover\":\"3\",\"level_up_fairy_names\":[\"a\"]}"), 100103, false);
    EXPECT_FLOAT_EQ(c.height, 480 - (435 - 45));
}

TEST_F(InfoRules, AreaRewardsAndTheFirstStory) {
    // The last area reward object wins; each shows a header.
    rules::Content c = lay(worldReply("area_rewards"));
    EXPECT_TRUE(c.areaRewardPresent);
    EXPECT_EQ(c.areaRewardObjects, 2);
    EXPECT_EQ(c.areaRewardId, 101);
    EXPECT_EQ(c.areaRewardName, "月光精靈");
    EXPECT_EQ(c.areaRewardType, "Fairy");
    std::vector<rules::Piece> headers = of(c, PieceKind::Header);
    EXPECT_EQ(headers[1].text, "區域完成獎勵：AP回復藥");
    EXPECT_EQ(headers[2].text, "區域完成獎勵：月光精靈");
    EXPECT_EQ(headers[3].text, "關卡完成獎勵：碧綠草原 1-2 完成獎勵");
    // Empty objects set only the flag.
    c = lay(parse("{\"small_area_complete_rewards\":[{}]}"));
    EXPECT_TRUE(c.areaRewardPresent);
    EXPECT_EQ(c.areaRewardObjects, 0);
    EXPECT_FALSE(lay(parse("{\"small_area_complete_rewards\":[]}")).areaRewardPresent);

    // The story completes only for the first stage reaching 100 from below.
    const struct {
        int stage;
        const char* reply;
        bool complete;
    } stories[] = {
        {100101, "{\"before_square_complete\":\"80\",\"after_square_complete\":\"100\"}", true},
        {100101, "{\"before_square_complete\":\"100\",\"after_square_complete\":\"100\"}", false},
        {100101, "{\"before_square_complete\":\"60\",\"after_square_complete\":\"80\"}", false},
        {100102, "{\"before_square_complete\":\"80\",\"after_square_complete\":\"100\"}", false},
    };
    for (const auto& s : stories)
        EXPECT_EQ(lay(parse(s.reply), s.stage).storyComplete, s.complete) << s.stage << " " << s.reply;
    EXPECT_TRUE(lay(worldReply("story_complete"), 100101).storyComplete);
    EXPECT_FALSE(lay(worldReply("story_done_before"), 100101).storyComplete);
}

TEST_F(InfoRules, ListsAndTextsAreBounded) {
    // Twelve stage rewards: ten headers. A name of 200 characters: the
    // header cut to 255 bytes on a character, the reward's name too.
    std::string rewards;
    for (int i = 0; i < 12; ++i) rewards += std::string(i ? "," : "") + "{\"name\":\"r" + std::to_string(i) + "\"}";
    rules::Content c = lay(parse(("{\"stage_complete_rewards\":[" + rewards + "]}").c_str()));
    EXPECT_EQ(of(c, PieceKind::Header).size(), 1u + 10u);
    std::string longName;
    for (int i = 0; i < 200; ++i) longName += "森";
    c = lay(parse(("{\"small_area_complete_rewards\":[{\"name\":\"" + longName + "\",\"type\":\"Item\",\"id\":\"3\"}]}").c_str()));
    const std::string header = of(c, PieceKind::Header).back().text;
    EXPECT_LE(header.size(), 255u);
    EXPECT_EQ((header.size() - std::string("區域完成獎勵：").size()) % 3, 0u);  // whole characters only
    EXPECT_EQ(c.areaRewardName.size(), 255u);  // 85 characters of 3 bytes
}

}  // namespace
