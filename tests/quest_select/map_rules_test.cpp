// The area map's and the links popup's rules without a scene: the path
// lines of a stage list, the map's offset for a selection, a stage
// marker's colour and gauge, what the end of a layout plays first, where
// the links popup puts its banners and buttons, and the address a link
// opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quest/AreaList.h"
#include "Quest/QuestSelectMapRules.h"
#include "Quest/QuestSelectRules.h"

namespace map = QuestSelectMapRules;
namespace rules = QuestSelectRules;

namespace {

AreaList& stageList(int count, int active, std::initializer_list<int> xs = {}) {
    static AreaList list;
    list.clear();
    list.kind = rules::kStageList;
    list.totalCount = count;
    list.activeCount = active;
    int i = 0;
    for (int x : xs) list.records[i++].x = x;
    for (; i < count; ++i) list.records[i].x = 80 * i + 40;
    for (int j = 0; j < count; ++j) {
        list.records[j].nextKind = AreaCell::kStageKind;
        list.records[j].active = j < active;
    }
    return list;
}

TEST(QuestSelectMapRules, PathLinesByActiveAndTotalCount) {
    const struct {
        int active, total;
        std::vector<float> xs, widths;
    } cases[] = {
        {1, 1, {40}, {1}},                    // one stage: a line of no length is held to 1 point
        {3, 3, {40}, {160}},
        {3, 4, {40, 344}, {160, 1}},          // four stages: a second line, held to 1
        {6, 7, {40, 344}, {320, 80}},         // the first line held to 320
        {25, 25, {40, 344, 644, 944, 1244, 1544}, {320, 320, 320, 320, 320, 320}},
        {12, 21, {40, 344, 644, 944, 1244, 1544}, {320, 320, 240, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.active) + "/" + std::to_string(c.total));
        const std::vector<map::Line> lines = map::pathLines(c.active, c.total);
        ASSERT_EQ(lines.size(), c.xs.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_FLOAT_EQ(lines[i].x, c.xs[i]);
            EXPECT_FLOAT_EQ(lines[i].y, 47);
            EXPECT_FLOAT_EQ(lines[i].width, c.widths[i]);
        }
    }
    // A stage list led by a boss row, and an area list, draw none.
    AreaList& boss = stageList(5, 5);
    EXPECT_EQ(map::pathLines(boss).size(), 2u);
    boss.records[0].enemyCharaId = 4001;
    EXPECT_TRUE(map::pathLines(boss).empty());
    AreaList& areas = stageList(5, 5);
    areas.kind = rules::kAreaList;
    EXPECT_TRUE(map::pathLines(areas).empty());
}

TEST(QuestSelectMapRules, MapOffsetsByKindAndPieces) {
    float x = 0;
    // Area lists: the selected area in the middle; an event's: its last active area.
    AreaList& areas = stageList(5, 4, {0, 320, 640, 960, 1280});
    areas.kind = rules::kAreaList;
    ASSERT_TRUE(map::layoutOffset(areas, 2, x));
    EXPECT_FLOAT_EQ(x, -480);
    ASSERT_TRUE(map::followOffset(areas, 1, x));
    EXPECT_FLOAT_EQ(x, -160);
    areas.kind = rules::kEventAreaList;
    ASSERT_TRUE(map::layoutOffset(areas, 0, x));
    EXPECT_FLOAT_EQ(x, 160 - 960);
    EXPECT_FALSE(map::followOffset(areas, 0, x));  // an event's map stays put
    areas.records[0].enemyCharaId = 7;
    EXPECT_FALSE(map::layoutOffset(areas, 0, x));  // never to a boss

    // Stage lists: four pieces or fewer never scroll; more keep the
    // selection in the middle as far as the last piece allows.
    EXPECT_FALSE(map::layoutOffset(stageList(4, 4, {40, 400, 700, 900}), 3, x));
    EXPECT_FALSE(map::followOffset(stageList(4, 4, {40, 400, 700, 900}), 3, x));
    const struct {
        int selected;
        float offset;
    } stages[] = {{0, 0}, {1, -40}, {3, -240}, {4, -440}};  // x 100, 200, 400, 600 (last)
    for (const auto& c : stages) {
        AreaList& list = stageList(5, 5, {100, 200, 300, 400, 600});
        SCOPED_TRACE(c.selected);
        ASSERT_TRUE(map::layoutOffset(list, c.selected, x));
        EXPECT_FLOAT_EQ(x + 0, c.offset);
        ASSERT_TRUE(map::followOffset(list, c.selected, x));
        EXPECT_FLOAT_EQ(x + 0, c.offset);
    }
    AreaList& bossFirst = stageList(6, 6);
    bossFirst.records[0].enemyCharaId = 1;
    EXPECT_FALSE(map::layoutOffset(bossFirst, 3, x));
    EXPECT_TRUE(map::followOffset(bossFirst, 3, x));
    EXPECT_FALSE(map::followOffset(bossFirst, 0, x));
}

TEST(QuestSelectMapRules, StageColourAndGauge) {
    AreaCell stage;
    stage.completion = 100;
    EXPECT_EQ(map::stageColour(stage), map::StageColour::Green);
    stage.active = true;
    EXPECT_EQ(map::stageColour(stage), map::StageColour::Green);
    stage.completion = 99;
    EXPECT_EQ(map::stageColour(stage), map::StageColour::Pink);
    stage.active = false;
    EXPECT_EQ(map::stageColour(stage), map::StageColour::Blue);
    EXPECT_STREQ(map::baseCell(map::StageColour::Blue), "qst_select_base_blue");
    EXPECT_STREQ(map::shadowCell(map::StageColour::Green), "qst_select_shadow_green");
    EXPECT_FLOAT_EQ(map::gaugePercent(0), 25);
    EXPECT_FLOAT_EQ(map::gaugePercent(40), 55);
    EXPECT_FLOAT_EQ(map::gaugePercent(100), 100);
}

TEST(QuestSelectMapRules, TheEndOfALayoutPlaysTheFirstThatIsDue) {
    using A = map::AfterLayout;
    const struct {
        bool reward, complete, prologue, epilogue;
        A first;
    } cases[] = {
        {true, true, true, true, A::AreaReward}, {false, true, true, true, A::StoryComplete},
        {false, false, true, true, A::Prologue}, {false, false, false, true, A::Epilogue},
        {false, false, false, false, A::Nothing},
    };
    for (const auto& c : cases) EXPECT_EQ(map::afterLayout(c.reward, c.complete, c.prologue, c.epilogue), c.first);
}

TEST(QuestSelectMapRules, LinksPopupLayout) {
    // Three links of 50-point banners: a pickup, one of three buttons, one of one.
    const map::LinksLayout at = map::layoutLinks({{50, {}, true}, {50, {24, 24, 24}, false}, {50, {24}, false}});
    EXPECT_FLOAT_EQ(at.frameHeight, 302);
    EXPECT_FLOAT_EQ(at.frameY, -145);
    ASSERT_EQ(at.places.size(), 3u);
    EXPECT_FLOAT_EQ(at.places[0].bannerY, 260);     // 270, 10 lower for a pickup
    EXPECT_TRUE(at.places[0].buttonX.empty());
    EXPECT_FLOAT_EQ(at.places[1].bannerY, 190);     // 260 - (50 + 5) - 5 - 10 (the pickup's below)
    EXPECT_TRUE(at.places[1].buttonX.empty());      // three buttons: none shown
    EXPECT_FLOAT_EQ(at.places[2].bannerY, 130);
    EXPECT_EQ(at.places[2].buttonX, std::vector<float>{141.5f});
    EXPECT_FLOAT_EQ(at.places[2].buttonY, 75);

    const map::LinksLayout two = map::layoutLinks({{40, {20, 30}, false}});
    EXPECT_FLOAT_EQ(two.frameHeight, 132);
    EXPECT_EQ(two.places[0].buttonX, (std::vector<float>{70.75f, 212.25f}));
    EXPECT_FLOAT_EQ(two.places[0].buttonY, 100 - 45);
    EXPECT_EQ(map::shownButtons(2), 2);
    EXPECT_EQ(map::shownButtons(3), 0);
}

TEST(QuestSelectMapRules, LinkAddressesUpTo255Characters) {
    const std::string base = "http://127.0.0.1:8080/";  // 22 characters
    std::string url;
    ASSERT_TRUE(map::linkUrl(base, "events/9/go", url));
    EXPECT_EQ(url, "http://127.0.0.1:8080/events/9/go");
    EXPECT_TRUE(map::linkUrl(base, std::string(233, 'a'), url));
    EXPECT_EQ(url.size(), 255u);
    EXPECT_FALSE(map::linkUrl(base, std::string(234, 'a'), url));  // 256: refused, not cut
    EXPECT_TRUE(url.empty());
    EXPECT_FALSE(map::linkUrl(base, "", url));
}

}  // namespace
