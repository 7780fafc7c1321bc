// Quest select's rules without a scene: the list paths, the entry's way,
// the list window's geometry, what counts as a tap, a row's texts, and the
// list reply read into the AreaList with the files it queues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/gameData.h"
#include "Quest/AreaListReader.h"
#include "Quest/QuestSelectRules.h"

namespace rules = QuestSelectRules;
using AreaListReader::Download;

namespace {

// The kind picks the path and a non-zero event id adds the query, whatever the kind: kind 2 with
// event -3 still gets "?event_id=-3". Kind 0 leaves the id out of its path, and a kind outside 0
// to 4 gives an empty path, so a caller must check for one before it sends a request.
TEST(QuestSelectRules, ListPathsByKindIdAndEvent) {
    const struct {
        int kind, id, event;
        const char* path;
    } cases[] = {
        {0, 1, 0, "stages"},
        {0, 1, 5, "stages?event_id=5"},
        {1, 1001, 0, "middle_areas/1/small_areas"},
        {3, 1001, 5, "middle_areas/1/small_areas?event_id=5"},
        {2, 1001, 0, "small_areas/1001/stages"},
        {2, 1001, -3, "small_areas/1001/stages?event_id=-3"},
        {4, 5001, 5, "small_areas/5001/stages?event_id=5"},
        {-1, 1001, 0, ""},  // the supporter screen asks for no list
        {5, 1001, 0, ""},
    };
    // All cases run through one line, so the streamed values are what tells a failing case from
    // the others.
    for (const auto& c : cases)
        EXPECT_EQ(rules::listPath(c.kind, c.id, c.event), c.path) << c.kind << " " << c.id << " " << c.event;
    // A stage list kind maps to the area list it was opened from, 2 to 1 and 4 to 3, which keeps
    // an event's lists apart from the game's. An area list kind maps to itself.
    EXPECT_EQ(rules::areaListOf(2), 1);
    EXPECT_EQ(rules::areaListOf(4), 3);
    EXPECT_EQ(rules::areaListOf(1), 1);
}

// The checks run in a fixed order and the first that holds decides. The first case meets all three
// conditions at once (resume set, tutorial running, 20 cards against a limit of 10) and must still
// resume. States 10 and 11 do not count as a resume; state 1 does, even with the flag off.
TEST(QuestSelectRules, TheEntryResumesFirstThenTheTutorialThenTheCardLimit) {
    using rules::Entry;
    const struct {
        bool resume;
        int state;
        bool tutorial;
        int maxCards, cards;
        Entry way;
    } cases[] = {
        {true, 0, true, 10, 20, Entry::Resume},   // resume wins over the tutorial and the limit
        {false, 1, true, 10, 20, Entry::Resume},  // the state alone
        {false, 10, true, 10, 20, Entry::Tutorial},
        {false, 0, false, 10, 11, Entry::TooManyCards},
        {false, 0, false, 10, 10, Entry::Lists},  // at the limit is allowed
        {false, 11, false, 100, 48, Entry::Lists},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules::entryBranch(c.resume, c.state, c.tutorial, c.maxCards, c.cards), c.way)
            << c.resume << " " << c.state << " " << c.tutorial << " " << c.cards;
}

// Each row owns a band of offsets 50 points deep, closed at the top and open at the bottom. With
// five rows, row 4 has its top at 70 - 50 = 20 and keeps every offset down to, but not including,
// -30, where row 3 begins. Row 0 starts at 70 - 250 = -180.
TEST(QuestSelectRules, TheCentredRowAtItsEdgesClampedAndNoneForAnEmptyList) {
    const int n = 5;  // content 380 high
    for (int i = 0; i < n; ++i) {
        const float top = 70 - 50.0f * static_cast<float>(n - i);  // the highest offset that centres row i
        EXPECT_EQ(rules::centredRow(n, top), i) << i;
        EXPECT_EQ(rules::centredRow(n, top - 49.9f), i) << i;
        // Exactly 50 below the top is already the next lower index. For row 0 that is -230, past
        // the last band, so the result is held at 0 instead of going negative.
        EXPECT_EQ(rules::centredRow(n, top - 50), i - 1 < 0 ? 0 : i - 1) << i;
    }
    EXPECT_EQ(rules::centredRow(n, 400), n - 1);    // pulled far down
    EXPECT_EQ(rules::centredRow(n, -2000), 0);      // pushed far up
    // An empty list answers -1 at whatever offset, so callers must test for it before they use the
    // result as an index into the records.
    EXPECT_EQ(rules::centredRow(0, 0), -1);
    EXPECT_EQ(rules::centredRow(0, -300), -1);
    EXPECT_EQ(rules::contentHeight(0), 130);
    EXPECT_EQ(rules::contentHeight(n), 380);
}

// The snap moves the list to centringOffset and the selection is then read back with centredRow.
// If the two disagreed for some row, a snapped list would select its neighbour. One works from the
// content height and the other from the row count, so both depend on contentHeight giving 50
// points a row plus 130.
TEST(QuestSelectRules, TheCentringOffsetIsTheCentredRowsInverse) {
    for (int n : {1, 2, 7, 200}) {
        const float h = rules::contentHeight(n);
        for (int i = 0; i < n; ++i) ASSERT_EQ(rules::centredRow(n, rules::centringOffset(h, i)), i) << n << " " << i;
        // Inside the scroll range: the top row and the bottom row both centre.
        EXPECT_LE(rules::centringOffset(h, n - 1), 0);
        // The lowest offset a scroll view can rest at is the window height less the content
        // height. A centring offset below it could not be reached, and the first row would never
        // come to the centre.
        EXPECT_GE(rules::centringOffset(h, 0), rules::kWindowH - h);
    }
    // Row 0 stands highest and the rows go down from it: 265 for row 0 and 65 for row 4 is 200
    // points over four steps, the same 50 a row that the bands use.
    EXPECT_EQ(rules::rowY(380, 0), 265);
    EXPECT_EQ(rules::rowY(380, 4), 65);
    EXPECT_EQ(rules::rowStartX(320, 3), 470);
    EXPECT_FLOAT_EQ(rules::rowSlideSeconds(5), 0.3f);
}

// The limit holds for each axis by itself and includes 10. A move of (10, -10) is a tap although
// it is about 14 points long, while (3, 10.5) is not, because one axis alone is over.
TEST(QuestSelectRules, ATouchThatMovesTenPointsIsATapElevenIsNot) {
    const struct {
        float dx, dy;
        bool tap;
    } cases[] = {
        {0, 0, true},    {10, 0, true},   {-10, 0, true}, {0, 10, true},  {0, -10, true}, {10, -10, true},
        {11, 0, false},  {-11, 0, false}, {0, 11, false}, {0, -11, false}, {11, 11, false}, {3, 10.5f, false},
    };
    for (const auto& c : cases) EXPECT_EQ(rules::isTap(100, 200, 100 + c.dx, 200 + c.dy), c.tap) << c.dx << " " << c.dy;
    // Settling is judged by the size of the last step: 1.4 points counts as at rest, 1.5 does not.
    EXPECT_TRUE(rules::hasSettled(10, 11.4f));
    EXPECT_FALSE(rules::hasSettled(10, 11.5f));
}

// The row index counts from 0 and the text from 1; an extra stage ignores its index. The gauge is
// 68 points wide when full and its width is cut to whole points: 99 percent gives 67.32, so 67.
// Its x is 174 plus half the width, here 207.5, so a bar placed by its middle keeps its left end
// at 174.
TEST(QuestSelectRules, RowTextsAndTheCompletionGauge) {
    AreaCell stage;
    EXPECT_EQ(rules::stageNumberText(stage, 0), "stage1");
    stage.extraStage = true;
    EXPECT_EQ(rules::stageNumberText(stage, 6), "extra stage");
    // The literal is split in two because a hex escape takes every hex digit that follows it:
    // written as one, the 5 would become part of the last escape.
    EXPECT_EQ(rules::costText(5), "\xE2\x88\x92" "5");  // U+2212, not a hyphen
    const struct {
        int completion, width;
        float x;
    } gauges[] = {{0, 0, 174}, {1, 0, 174}, {50, 34, 191}, {99, 67, 207.5f}, {100, 68, 208}};
    for (const auto& g : gauges) {
        EXPECT_EQ(rules::gaugeWidth(g.completion), g.width) << g.completion;
        EXPECT_FLOAT_EQ(rules::gaugeX(g.completion), g.x) << g.completion;
    }
}

// ---------------------------------------------------------------- the reply

picojson::value num(double v) { return picojson::value(v); }
picojson::value text(const std::string& s) { return picojson::value(s); }

// Builds one area row as the reply carries it. The image is a stem that becomes two file names,
// "_on.png" for the selected map picture and "_off.png" for the unselected one.
picojson::object area(int id, bool active, const std::string& image = "") {
    picojson::object o;
    o["id"] = text(std::to_string(id));  // numbers come as their text
    o["list_name"] = text("區域" + std::to_string(id));
    o["active"] = picojson::value(active);
    o["enable"] = picojson::value(true);
    o["use_badge"] = picojson::value(true);
    o["complete_percent"] = num(40);
    // Without a stem the two keys are absent, not empty.
    if (!image.empty()) {
        o["map_select"] = text(image + "_on.png");
        o["map_deselect"] = text(image + "_off.png");
    }
    return o;
}

// A stage row carries no map pictures and no completion. With "challenge_count" at 0 and no
// "is_clear" it reads as a new stage, so tests that need another state set those keys themselves.
picojson::object stage(int id, bool active, bool extra = false) {
    picojson::object o;
    o["id"] = text(std::to_string(id));
    o["name"] = text("關卡" + std::to_string(id));
    o["active"] = picojson::value(active);
    o["extra_stage"] = picojson::value(extra);
    o["enable"] = picojson::value(true);
    o["cost"] = text("5");
    o["challenge_count"] = text("0");
    return o;
}

// The extra object is taken by value, so the rows are added to a copy and the caller's object
// stays as it was. If it already holds the key, the rows replace that value.
std::string reply(const char* key, const std::vector<picojson::object>& rows, picojson::object extra = {}) {
    picojson::array a;
    for (const auto& r : rows) a.push_back(picojson::value(r));
    extra[key] = picojson::value(a);
    return picojson::value(extra).serialize();
}

// gameData is a singleton, so it is deleted on both sides of a test to keep one test's state out
// of the next. The list, files and links are new for each test but live on between read() calls
// inside it, which lets a test show that a second reply replaces what the first one left.
class ListReply : public ::testing::Test {
protected:
    void SetUp() override { gameData::deleteInstance(); }
    void TearDown() override { gameData::deleteInstance(); }
    AreaListReader::Result read(const std::string& body, int event = 0, int kind = 0,
                                const AreaListReader::Reward& reward = {}) {
        return AreaListReader::read(body.c_str(), event, kind, reward, list, files, links);
    }
    // Writes each queued file as "type:name" in queue order, so a single comparison checks the
    // types, the names, their order and that nothing else was queued.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Download& d : files) out.push_back(std::to_string(d.type) + ":" + d.name);
        return out;
    }
    AreaList list;
    std::vector<Download> files;
    picojson::array links;
};

TEST_F(ListReply, AnEmptyReplyOrAFailureTextIsAnEmptyListOfTheKindAsItWas) {
    for (const char* body : {"{}", "{ error: code=500}", "", "[1,2]"}) {
        // Planted before each body, since a reader that only wrote the rows it received would
        // leave these values standing.
        list.records[3].id = 99;  // left over from the last list
        list.activeCount = 4;
        AreaListReader::Result r = read(body, 0, rules::kStageList);
        EXPECT_EQ(r.kind, rules::kStageList) << body;
        EXPECT_EQ(list.kind, rules::kStageList);
        EXPECT_EQ(list.activeCount, 0);
        EXPECT_EQ(list.totalCount, 0);
        EXPECT_EQ(list.records[3].id, 0);
        EXPECT_EQ(r.selectedId, 0);
        EXPECT_FALSE(list.linksPresent);
        // The tutorial script is queued even when the reply brings nothing, and it comes last in
        // the queue. Finding it only once on each pass also shows that the queue is emptied at the
        // start of a read.
        EXPECT_EQ(names(), std::vector<std::string>{"5:tutorial_04.sc"}) << body;
    }
}

TEST_F(ListReply, AreasOrStagesPickTheKindAndAnEventMovesItOn) {
    const std::string areas = reply("small_areas", {area(1001, true), area(1002, true), area(1003, false)});
    const std::string stages = reply("stages", {stage(100101, true), stage(100102, false)});
    picojson::object both;
    // The middle area has id 7 and the small area 1001, so the selected id shows which of the two
    // lists was read.
    both["middle_areas"] = picojson::value(picojson::array{picojson::value(area(7, true))});
    const std::string middle = reply("small_areas", {area(1001, true)}, both);
    const struct {
        const std::string* body;
        int event, kind, active, total, selected, nextKind;
    } cases[] = {
        {&areas, 0, 1, 2, 3, 1002, 2},
        {&areas, 5, 3, 2, 3, 1002, 4},
        {&stages, 0, 2, 1, 2, 100101, 5},
        {&stages, 5, 4, 1, 2, 100101, 6},
        {&middle, 0, 1, 1, 1, 7, 2},  // "middle_areas" before "small_areas"
    };
    for (const auto& c : cases) {
        AreaListReader::Result r = read(*c.body, c.event, rules::kEntryList);
        EXPECT_EQ(r.kind, c.kind) << *c.body << " event " << c.event;
        EXPECT_EQ(list.activeCount, c.active);
        EXPECT_EQ(list.totalCount, c.total);
        EXPECT_EQ(r.selectedId, c.selected);
        EXPECT_EQ(list.selectedId, c.selected);
        EXPECT_EQ(list.lastActiveId, c.selected);
        EXPECT_EQ(list.records[0].nextKind, c.nextKind);
    }
    // Areas stand 320 points apart on the map; a stage keeps its own place.
    read(areas);
    // An area's x is its index times 320, so the third record stands at 2 * 320.
    EXPECT_EQ(list.records[2].x, 640);
    EXPECT_EQ(list.records[2].y, 0);
    EXPECT_STREQ(list.records[2].name, "區域1003");
    EXPECT_FALSE(list.records[2].active);
}

TEST_F(ListReply, TheCountingWalkDropsAnInactiveExtraStageOnlyAtTheEnd) {
    // An inactive normal stage stays a map piece but is no row.
    read(reply("stages", {stage(1, true), stage(2, true), stage(3, false)}));
    // activeCount is the number of rows the scene builds, taken from the front of the records;
    // totalCount also takes in the map pieces without a row.
    EXPECT_EQ(list.activeCount, 2);
    EXPECT_EQ(list.totalCount, 3);
    EXPECT_EQ(list.lastActiveId, 2);
    // A trailing inactive extra stage is neither.
    read(reply("stages", {stage(1, true), stage(2, true), stage(3, true), stage(4, false, true)}));
    EXPECT_EQ(list.activeCount, 3);
    EXPECT_EQ(list.totalCount, 3);
    EXPECT_EQ(list.lastActiveId, 3);
    // The dropped record is still filled in, beyond totalCount. Code that walks the records must
    // stop at the count and not look for an id of 0.
    EXPECT_TRUE(list.records[3].extraStage);
    // Kept as the map expects it: one in the middle shortens the walk, so
    // the last row is no longer counted.
    read(reply("stages", {stage(1, true), stage(2, false, true), stage(3, true)}));
    // Three records less the dropped one leaves a walk of two, indexes 0 and 1. Stage 3 stands at
    // index 2 and is never reached, though it is active, so stage 1 stays the last active one.
    EXPECT_EQ(list.activeCount, 1);
    EXPECT_EQ(list.totalCount, 2);
    EXPECT_EQ(list.lastActiveId, 1);
    // None active: the selection is row 0's id.
    read(reply("stages", {stage(8, false), stage(9, false)}));
    EXPECT_EQ(list.activeCount, 0);
    EXPECT_EQ(list.selectedId, 8);
}

// The ids run from 500000 to 500200. The last is active too, but falls outside the 200 records, so
// neither the counts nor the last active id may reflect it.
TEST_F(ListReply, TwoHundredRecordsAreReadAndTheRestIsNot) {
    std::vector<picojson::object> rows;
    for (int i = 0; i < 201; ++i) rows.push_back(stage(500000 + i, true));
    read(reply("stages", rows));
    EXPECT_EQ(list.totalCount, 200);
    EXPECT_EQ(list.activeCount, 200);
    EXPECT_EQ(list.records[199].id, 500199);
    EXPECT_EQ(list.lastActiveId, 500199);
}

// Values are held to their range whether they come as numbers or as text: a badge to 0 to 3 and a
// completion to 0 to 100. Positions may be negative, and a level with a fraction is cut, 30.9 to
// 30.
TEST_F(ListReply, NumbersTextsAndRangesAreHeld) {
    picojson::object s = stage(100101, true);
    s["badge"] = text("7");
    s["square_complete"] = num(250);
    s["x_position"] = text("48");
    s["y_position"] = text("-20");
    s["challenge_count"] = text("3");
    s["is_clear"] = picojson::value(true);
    picojson::object low = stage(100102, true);
    low["badge"] = num(-2);
    low["square_complete"] = text("-5");
    // A name of 300 bytes of three-byte characters: cut whole characters.
    std::string longName;
    for (int i = 0; i < 100; ++i) longName += "森";
    low["name"] = text(longName);
    picojson::object enemy;
    enemy["chara_id"] = num(12);
    enemy["name"] = text("森林之主");
    enemy["level"] = num(30.9);
    enemy["decks"] = picojson::value(picojson::array{num(1), text("x"), num(3), num(9), num(2)});
    enemy["chara_file"] = text("boss_forest.png");
    low["enemy"] = picojson::value(enemy);
    read(reply("stages", {s, low}));
    const AreaCell& a = list.records[0];
    EXPECT_EQ(a.badge, 3);
    EXPECT_EQ(a.completion, 100);
    EXPECT_EQ(a.x, 48);
    EXPECT_EQ(a.y, -20);
    EXPECT_EQ(a.cost, 5);
    EXPECT_EQ(a.cleared, 1);
    EXPECT_FALSE(a.isNew);
    EXPECT_STREQ(a.selectedMapImage, "own.png");
    const AreaCell& b = list.records[1];
    EXPECT_EQ(b.badge, 0);
    EXPECT_EQ(b.completion, 0);
    EXPECT_TRUE(b.isNew);
    // 255 divides by three, so the expected name is 255 bytes, which is 85 whole characters.
    EXPECT_EQ(std::string(b.name), longName.substr(0, 255 - 255 % 3));
    EXPECT_TRUE(b.isBoss());
    EXPECT_EQ(b.enemyLevel, 30);
    // The first three numbers; 9 stays as it came (it shows no icon).
    EXPECT_EQ(b.enemyDeck[0], 1);
    EXPECT_EQ(b.enemyDeck[1], 3);
    EXPECT_EQ(b.enemyDeck[2], 9);
}

// A name may take 31 bytes, counted after its ending is added. A longer one is dropped whole,
// because a shortened name would ask the server for a different file.
TEST_F(ListReply, AFileNameThatDoesNotFitIsNoneAndIsNotQueued) {
    const std::string fits(27, 'a');      // + "_on.png": 34 bytes, too long
    const std::string justFits(23, 'b');  // + "_off.png": 31 bytes
    picojson::object owner;
    owner["bgm"] = text(std::string(28, 'm'));  // + ".m4a": 32 bytes, no room
    read(reply("small_areas", {area(1, true, fits), area(2, true, justFits)}, owner));
    EXPECT_STREQ(list.records[0].selectedMapImage, "");
    EXPECT_STREQ(list.records[0].unselectedMapImage, "");
    EXPECT_EQ(std::string(list.records[1].selectedMapImage), justFits + "_on.png");
    EXPECT_STREQ(list.music, "");
    EXPECT_EQ(names(), (std::vector<std::string>{"11:" + justFits + "_on.png", "2:" + justFits + "_off.png",
                                                 "5:tutorial_04.sc"}));
}

TEST_F(ListReply, FilesAreQueuedInTheQueuesOrder) {
    picojson::object extra;
    extra["bgm"] = text("BGM_Quest01");
    picojson::object owner;
    owner["id"] = text("1001");
    owner["name"] = text("第一章");
    owner["image"] = text("qst_map_1001.jpg");
    owner["prologue_file"] = text("area_st_1001.sc");
    // An empty file name queues nothing: the only scripts expected below are the prologue and the
    // tutorial.
    owner["epilogue_file"] = text("");
    extra["small_area"] = picojson::value(owner);
    picojson::object story;
    story["prologue"] = picojson::value(true);
    story["epilogue_recollection"] = picojson::value(true);
    extra["story"] = picojson::value(story);
    extra["hide_episode_back"] = picojson::value(true);
    picojson::object button;
    button["image"] = text("bnr_btn_a.png");
    picojson::object link;
    link["image"] = text("bnr_event.png");
    link["buttons"] = picojson::value(picojson::array{picojson::value(button)});
    extra["links"] = picojson::value(picojson::array{picojson::value(link)});
    picojson::object boss = stage(100101, true);
    picojson::object enemy;
    enemy["chara_id"] = num(3);
    enemy["chara_file"] = text("boss_00003.png");
    boss["enemy"] = picojson::value(enemy);
    // The reward is handed in by the caller and is not part of the reply.
    AreaListReader::Reward reward;
    reward.present = true;
    reward.id = 102;
    reward.kind = "Fairy";
    read(reply("stages", {boss, stage(100102, true)}, extra), 0, 0, reward);
    // The reward's picture comes first, then music, script, map picture, boss and banners, with a
    // link's own picture ahead of its buttons'. The reader adds ".m4a" to the music name and
    // builds the reward's file name from its kind and id.
    EXPECT_EQ(names(), (std::vector<std::string>{"1:fairy_102_0_t1.jpg", "6:BGM_Quest01.m4a", "5:area_st_1001.sc",
                                                 "2:qst_map_1001.jpg", "12:boss_00003.png", "16:bnr_event.png",
                                                 "16:bnr_btn_a.png", "5:tutorial_04.sc"}));
    EXPECT_EQ(list.id, 1001);
    EXPECT_STREQ(list.name, "第一章");
    EXPECT_STREQ(list.music, "BGM_Quest01.m4a");
    EXPECT_TRUE(list.prologue);
    EXPECT_FALSE(list.epilogue);
    EXPECT_TRUE(list.epilogueRecollection);
    EXPECT_TRUE(list.hideEpisodeBack);
    EXPECT_TRUE(list.rewardPending);
    EXPECT_TRUE(list.linksPresent);
    // The list itself only notes that there are links; their content comes back in the separate
    // array.
    EXPECT_EQ(links.size(), 1u);

    // An item reward: its two pictures.
    reward.kind = "ContentItem::StaminaRecover";
    reward.id = 3;
    // The reward's pictures are queued although the reply is empty. An item's id is padded to five
    // digits, 3 to 00003, and none of the eight files of the read before remain.
    read("{}", 0, 0, reward);
    EXPECT_EQ(names(), (std::vector<std::string>{"9:item_00003_t1.jpg", "9:item_00003_l1.jpg", "5:tutorial_04.sc"}));
}

}  // namespace
