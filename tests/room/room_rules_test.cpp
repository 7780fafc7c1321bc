// The character room's rules without the engine: the room part of the
// replies, the placement ring by ring, the report of what was collected,
// the hit zones and which cells a touch takes, the rank and its gauge, the
// file names, the boards, the settings pages, the mini character's walk,
// taps and behaviours, the lists and the bath replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/RoomFiles.h"
#include "Common/RoomGrid.h"
#include "Common/RoomReplyCodec.h"
#include "Common/RoomRules.h"

namespace {

// Text that is not JSON must come back as an empty object rather than throw: the "not json" case
// below relies on it, and ends with a room whose cells are locked and whose counts are 0.
picojson::object parse(const std::string& text) { return JSON::JSONParse(text.c_str()); }

// Runs one user_room object through the same entry the replies use. setResultRoom fills the record
// in place, so the tests that use roomOf also cover the defaults it writes for fields the text
// leaves out.
UserRoom roomOf(const std::string& userRoom) {
    UserRoom room;
    RoomGrid::setResultRoom(room, parse(userRoom));
    return room;
}

// ---------------------------------------------------------------- reading a room

TEST(RoomRecords, DataFieldsFillInServerOrderAndEverythingElseReadsLocked) {
    // Each case lists just the cells worth checking. Index 34 is the last cell, so a -1 there
    // shows that the lock reaches the end of a short list. In the malformed case a bad entry still
    // uses up its place: [3, 6] is the eighth entry and lands at index 7. An entry needs exactly
    // two numbers, so [1, 2, 3] locks its cell, while fractions are cut off and [2.9, 4.5] reads
    // as level 2, amount 4.
    struct Case {
        const char* name;
        std::string json;
        int segment, total;
        std::vector<std::pair<int, std::pair<int, int>>> fields;  // index -> (level, amount)
    } cases[] = {
        {"short", R"({"segment": 40, "total_segment": 95, "data_fields": [[1, 5], [7, 40], [-3, 0], [0, 0]]})", 40, 95,
         {{0, {1, 5}}, {1, {7, 40}}, {2, {-3, 0}}, {3, {0, 0}}, {4, {-1, -1}}, {34, {-1, -1}}}},
        {"missing", R"({"segment": 3})", 3, 0, {{0, {-1, -1}}, {34, {-1, -1}}}},
        {"not an object", R"(not json)", 0, 0, {{0, {-1, -1}}}},
        {"malformed entries lock only themselves",
         R"({"data_fields": [[2, 8], "x", [1], [1, "a"], [1, 2, 3], {"a": 1}, [2.9, 4.5], [3, 6]]})", 0, 0,
         {{0, {2, 8}}, {1, {-1, -1}}, {2, {-1, -1}}, {3, {-1, -1}}, {4, {-1, -1}}, {5, {-1, -1}}, {6, {2, 4}},
          {7, {3, 6}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UserRoom room = roomOf(c.json);
        EXPECT_EQ(room.segment, c.segment);
        EXPECT_EQ(room.total_segment, c.total);
        for (const auto& f : c.fields) {
            EXPECT_EQ(room.data_fields[f.first][0], f.second.first) << "field " << f.first;
            EXPECT_EQ(room.data_fields[f.first][1], f.second.second) << "field " << f.first;
        }
    }
}

// The room has 35 cells, so a longer list must stop there and not write past the array. The
// amounts run from 100 to 139; index 34 holds 134, and 135 to 139 are dropped.
TEST(RoomRecords, FortyEntriesTakeTheFirstThirtyFive) {
    std::string fields;
    for (int i = 0; i < 40; ++i) fields += (i ? "," : "") + std::string("[1,") + std::to_string(100 + i) + "]";
    const UserRoom room = roomOf(R"({"data_fields": [)" + fields + "]}");
    EXPECT_EQ(room.data_fields[0][1], 100);
    EXPECT_EQ(room.data_fields[34][1], 134);
}

// ---------------------------------------------------------------- placement and the report

TEST(RoomPlacement, ServerEntriesLieRingByRingFromTheCentre) {
    // Each amount equals its own index in the server's list, so the amount found in a cell tells
    // which entry was put there.
    std::string fields;
    for (int i = 0; i < 35; ++i) fields += (i ? "," : "") + std::string("[1,") + std::to_string(i) + "]";
    RoomGrid grid;
    grid.setUpSegmentData(roomOf(R"({"data_fields": [)" + fields + "]}"));
    // Server position by field row (4 at the top) and column, as the room shows them.
    const int seen[5][7] = {{24, 25, 26, 27, 28, 29, 30},
                            {23, 11, 6, 1, 7, 12, 31},
                            {22, 10, 3, 0, 4, 13, 32},
                            {21, 9, 5, 2, 8, 14, 33},
                            {20, 19, 18, 17, 16, 15, 34}};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 7; ++column) {
            // Cells are stored column by column, five to a column, with row 0 at the bottom. Row 2
            // of column 3 is 3 x 5 + 2 = 17, the centre, and it gets server entry 0; row 4 of
            // column 6 is 34.
            const GRID_DATA& cell = grid.current[column * 5 + row];
            EXPECT_EQ(cell.position, seen[row][column]) << "row " << row << " column " << column;
            EXPECT_EQ(cell.amount, seen[row][column]);
        }
    // This lookup goes from server position to cell index, the reverse of the position kept in
    // each cell. Past the last entry it gives -1, which must not be used as an index.
    EXPECT_EQ(RoomGrid::getDataRoundIndex(0), 17);
    EXPECT_EQ(RoomGrid::getDataRoundIndex(34), 34);
    EXPECT_EQ(RoomGrid::getDataRoundIndex(35), -1);
    // Loading a field is not collecting: amounts that came from the server must not be reported
    // back to it.
    EXPECT_FALSE(grid.hasPending());
}

TEST(RoomPlacement, AReportNamesEachTakenCellsAmountAtItsServerPositionOnce) {
    RoomGrid grid;
    // Only six entries are given, so the other cells are locked. Cell 17 gets the first one, with
    // amount 5, and cell 13 the sixth, with amount 30.
    grid.setUpSegmentData(roomOf(R"({"data_fields": [[1, 5], [2, 8], [3, 12], [0, 0], [-1, -1], [5, 30]]})"));
    grid.collect(17);  // server entry 0, the centre
    grid.collect(13);  // entry 5
    EXPECT_TRUE(grid.hasPending());
    // The list has 35 numbers in server order, not in cell order: the 30 taken from cell 13 stands
    // at index 5. Cells that were not taken send 0. The segment is the caller's number, written as
    // given. The keys come out in alphabetical order because picojson keeps an object in a sorted
    // map.
    EXPECT_EQ(JSON::serialize(grid.reportBody(1205)),
              R"({"crop_data_fields":[5,0,0,0,0,30,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],)"
              R"("segment":1205})");
    grid.markSent();
    // What went out counts as sent: the next report has nothing.
    EXPECT_FALSE(grid.hasPending());
    for (int32_t v : grid.collected()) EXPECT_EQ(v, 0);
    // Indexes just outside 0 to 34 are ignored, so a failed lookup that gave -1 can be passed on
    // without marking anything as taken.
    grid.collect(-1);
    grid.collect(35);
    EXPECT_FALSE(grid.hasPending());
}

TEST(RoomPlacement, LevelsClampToTheFieldsGradesAndPictures) {
    // Levels are held to -1 through 5. -1 is a locked cell, 0 an open one with nothing in it, and
    // from 1 up there is something to collect.
    EXPECT_EQ(RoomGrid::clampLevel(7), 5);
    EXPECT_EQ(RoomGrid::clampLevel(-3), -1);
    // tilePicture clamps the level itself, so 7 gets the picture of level 5 and -3 that of -1.
    // Level 0 has no picture and gives a null pointer, which a caller has to test for before
    // making a string of it.
    EXPECT_EQ(std::string(RoomGrid::tilePicture(7)), "dh_grid_red.png");
    EXPECT_EQ(std::string(RoomGrid::tilePicture(-3)), "dh_grid_blank.png");
    EXPECT_EQ(std::string(RoomGrid::tilePicture(4)), "dh_grid_4.png");
    EXPECT_EQ(RoomGrid::tilePicture(0), nullptr);
    EXPECT_FALSE(RoomGrid::isCollectable(0));
    EXPECT_FALSE(RoomGrid::isCollectable(-1));
    EXPECT_TRUE(RoomGrid::isCollectable(1));
}

// ---------------------------------------------------------------- hit zones and touches

TEST(RoomZones, ZonesNarrowTowardTheFarRows) {
    // Row 0 of column 0: bottom 130, 27 high; x = (430/480 x 290 + 30) x -160 / 320 + 160.
    const RoomGrid::Zone near = RoomGrid::hitZone(0);
    // The numbers of the x formula worked through: 430/480 x 290 + 30 is about 289.79, times
    // -160/320 is about -144.90, and plus 160 gives 15.104.
    EXPECT_FLOAT_EQ(near.y, 130);
    EXPECT_FLOAT_EQ(near.h, 27);
    EXPECT_FLOAT_EQ(near.w, 45);
    EXPECT_NEAR(near.x, 15.104f, 0.001f);
    // Row 4 of column 6: bottom 230 (130 + 28 + 26 + 24 + 22), 19 high.
    const RoomGrid::Zone far = RoomGrid::hitZone(34);
    EXPECT_FLOAT_EQ(far.y, 230);
    EXPECT_FLOAT_EQ(far.h, 19);
    // This zone lies 100 higher than row 0, and the 430 of the formula has dropped by the same 100
    // to 330. The scale falls from about 0.906 to 0.717, which draws the columns in toward x 160.
    // The 110 is column 6's offset: -160 + 6 x 45.
    EXPECT_NEAR(far.x, (330.0f / 480 * 290 + 30) * 110 / 320 + 160, 0.001f);
    // The centre column sits on x 160 - 25 x (scale) in every row.
    EXPECT_LT(RoomGrid::hitZone(15).x, 160);
    EXPECT_GT(RoomGrid::hitZone(20).x, 160);
}

TEST(RoomZones, ABeganTouchTakesAtMostOneCellAndASwipeEachFilledCellItCrosses) {
    // touchedCells takes one collectable flag per cell index, so the two arrays stand for a field
    // that is full and a field with nothing to take.
    bool all[35], none[35];
    for (int p = 0; p < 35; ++p) {
        all[p] = true;
        none[p] = false;
    }
    const RoomGrid::Zone z = RoomGrid::hitZone(17);  // column 3, row 2
    // At the middle of the zone the sample points around the finger stay within cell 17, so a
    // began touch and a moving touch must give the same answer.
    const float cx = z.x + z.w / 2, cy = z.y + z.h / 2;
    EXPECT_EQ(RoomGrid::touchedCells(all, cx, cy, false), std::vector<int>{17});
    EXPECT_EQ(RoomGrid::touchedCells(all, cx, cy, true), std::vector<int>{17});
    // Near its bottom edge the lower samples reach the row below (16):
    // two points there, three in 17. A began touch takes the best one, a
    // moving touch each cell that raised the best on the way.
    const float low = z.y + 2;
    EXPECT_EQ(RoomGrid::touchedCells(all, cx, low, false), std::vector<int>{17});
    // The order matters: cell 16 is looked at first and its two points beat 0, then 17 beats that
    // with three. Visited the other way round, 16 would not raise the best and would be missing
    // from the result.
    EXPECT_EQ(RoomGrid::touchedCells(all, cx, low, true), (std::vector<int>{16, 17}));
    // Locked, empty or taken cells (not collectable) are never taken.
    EXPECT_TRUE(RoomGrid::touchedCells(none, cx, low, true).empty());
    bool onlyNeighbour[35] = {};
    onlyNeighbour[16] = true;
    // Points over a cell that cannot be collected do not count. The three points in 17 drop out
    // and the two in 16 win, so a finger close to an emptied cell still takes its neighbour.
    EXPECT_EQ(RoomGrid::touchedCells(onlyNeighbour, cx, low, false), std::vector<int>{16});
    // Outside the field.
    EXPECT_TRUE(RoomGrid::touchedCells(all, 160, 400, false).empty());
}

// ---------------------------------------------------------------- rank and gauge

TEST(RoomRank, TheRankTableAndItsGauge) {
    // Entry 0 is a filler, so a rank number can be used directly as an index. In the entries
    // below, the third number is the rank's highest total, the fourth its lowest and the last the
    // number of cells open at that rank.
    std::vector<RoomRankInfo> ranks(1);
    ranks.push_back({1, 1, 99, 0, 8});
    ranks.push_back({2, 2, 299, 100, 12});
    ranks.push_back({3, 3, 599, 300, 16});
    // Both ends of a rank belong to it: 99 is still rank 1 and full, 100 is rank 2 and empty. In
    // between, the gauge is the way covered over the width of the rank, so a total of 50 gives (50
    // - 0) / (99 - 0) = 50.505 percent.
    struct Case {
        int64_t total;
        int rank, max, min;
        bool top;
        float percent;
    } cases[] = {
        {0, 1, 99, 0, false, 0},
        {50, 1, 99, 0, false, 50.505f},
        {99, 1, 99, 0, false, 100},
        {100, 2, 299, 100, false, 0},
        {1000, 3, 599, 300, true, 100},  // past the top: the highest rank, full, no rank-up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const RoomRankState s = RoomGrid::setRoomLvTable(ranks, c.total);
        EXPECT_EQ(s.rank, c.rank);
        EXPECT_EQ(s.maxTotal, c.max);
        EXPECT_EQ(s.minTotal, c.min);
        EXPECT_EQ(s.top, c.top);
        // A state asked about the same total it was made from never reports a rise, not even for
        // 1000, which lies past the last maximum of 599.
        EXPECT_FALSE(RoomGrid::rankRises(ranks, s, c.total));
        EXPECT_NEAR(RoomGrid::gaugePercent(s, c.total), c.percent, 0.01f);
    }
    // A total that rose past the maximum is a rank-up, from the rank it was in.
    const RoomRankState one = RoomGrid::setRoomLvTable(ranks, 95);
    // The state is kept from before the gain and compared with the new total: 95 put it in rank 1
    // with a maximum of 99, and 100 passes that. Since rank 2 exists, this is a rise and not the
    // top.
    EXPECT_TRUE(RoomGrid::rankRises(ranks, one, 100));
    EXPECT_FALSE(RoomGrid::rankTop(ranks, one, 100));
    // From the last rank past its maximum: no rank-up, only the top.
    const RoomRankState three = RoomGrid::setRoomLvTable(ranks, 400);
    EXPECT_FALSE(RoomGrid::rankRises(ranks, three, 700));
    EXPECT_TRUE(RoomGrid::rankTop(ranks, three, 700));
    // A negative distance counts 1, and so does a width of 0 (no division by zero).
    RoomRankState flat{5, 10, 10, false};
    EXPECT_NEAR(RoomGrid::gaugePercent(flat, 4), 100, 0.01f);
    RoomRankState wide{5, 110, 10, false};
    EXPECT_NEAR(RoomGrid::gaugePercent(wide, 4), 1, 0.01f);
    // No ranks at all: rank 0, full, no rank-up.
    const RoomRankState empty = RoomGrid::setRoomLvTable(std::vector<RoomRankInfo>(1), 40);
    EXPECT_EQ(empty.rank, 0);
    EXPECT_TRUE(empty.top);
    EXPECT_FALSE(RoomGrid::rankRises(std::vector<RoomRankInfo>(1), empty, 40));
}

TEST(RoomRank, ANewRankOpensTheCellOfItsOpenCount) {
    // The last number of each entry decides here. A count of 8 means the eighth cell in server
    // order is the newest one, so the lookup uses index 7 of round_map. The counts 36 and 0 would
    // give the indexes 35 and -1, both outside the map.
    std::vector<RoomRankInfo> ranks(1);
    ranks.push_back({1, 1, 99, 0, 8});
    ranks.push_back({2, 2, 299, 100, 12});
    ranks.push_back({3, 3, 599, 300, 36});
    ranks.push_back({4, 4, 999, 600, 0});
    EXPECT_EQ(RoomGrid::unlockPosition(ranks, 1), RoomGrid::round_map[7]);
    EXPECT_EQ(RoomGrid::unlockPosition(ranks, 2), 6);  // round_map[11]
    EXPECT_EQ(RoomGrid::unlockPosition(ranks, 3), -1);  // 36 cells: none
    EXPECT_EQ(RoomGrid::unlockPosition(ranks, 4), -1);  // 0 cells
    EXPECT_EQ(RoomGrid::unlockPosition(ranks, 5), -1);  // no entry
    EXPECT_EQ(RoomGrid::unlockPosition(ranks, -1), -1);
}

TEST(RoomRank, TheDrawScalesInSixtyFourBits) {
    // The draw is spread over the number of values from low to high. 1073741824 is half of 2 to
    // the 31st, so it takes half of the 100 values, 50, and the low bound 1 makes it 51. The
    // largest draw stays just short of 100, is cut to 99 and gives 100, never 101.
    EXPECT_EQ(RoomGrid::scaledRandom(0, 1, 100), 1);
    EXPECT_EQ(RoomGrid::scaledRandom(2147483647L, 1, 100), 100);
    EXPECT_EQ(RoomGrid::scaledRandom(1073741824L, 1, 100), 51);
    // 32-bit arithmetic would overflow here.
    EXPECT_EQ(RoomGrid::scaledRandom(2147483647L, 0, 999999), 999999);
}

// ---------------------------------------------------------------- names, boards, pages

TEST(RoomNames, PictureNamesOfThemesAndMiniCharacters) {
    // The results are kept as std::string so that each name is copied before the next call writes
    // over the shared buffer; with plain pointers the rows would all show the last name. Negative
    // ids count as 0, theme ids are padded to five digits and mini character ids to eight, and an
    // unknown kind gives the bare name without an ending.
    struct Case {
        std::string got, want;
    } cases[] = {
        {RoomFiles::getRoomFile(-5, 0), "room_00000_l.jpg"},
        {RoomFiles::getRoomFile(12, 7), "room_00012"},
        {RoomFiles::getRoomFile(3, ROOM_FILE_KIND_EXCHANGE), "room_00003_t1.jpg"},
        {RoomFiles::getRoomFile(3, ROOM_FILE_KIND_THUMBNAIL), "room_00003_w2.png"},
        {RoomFiles::getRoomFile(3, ROOM_FILE_KIND_PREVIEW), "room_00003_w1.jpg"},
        {RoomFiles::getMivetBaseFile(11, 0), "chibibg_d_00000011_w2.png"},
        {RoomFiles::getMivetBaseFile(11, 1), "chibibg_d_00000011_w1.jpg"},
        {RoomFiles::getMivetBaseFile(-2, 9), "chibibg_d_00000000"},
        {RoomFiles::getChibiMivetFilename(1), "chibi_d_00000001_l.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // One buffer for all three: a caller copies what it keeps.
    const char* first = RoomFiles::getRoomFile(1, 0);
    // The result is dropped on purpose. The call is made for what it does to the buffer that the
    // earlier pointer still looks at.
    RoomFiles::getChibiMivetFilename(2);
    EXPECT_EQ(std::string(first), "chibi_d_00000002_l.png");
}

TEST(RoomBoards, SecondsShowAsHoursAndMinutesRoundedUp) {
    // Rounding up keeps the board from reading 00:00 while time is left. 61 seconds become 2
    // minutes, and 3661 seconds are a little over 61 minutes, so 62, shown as 01:02.
    EXPECT_EQ(RoomRules::boardText(1), "00:01");
    EXPECT_EQ(RoomRules::boardText(60), "00:01");
    EXPECT_EQ(RoomRules::boardText(61), "00:02");
    EXPECT_EQ(RoomRules::boardText(3599), "01:00");
    EXPECT_EQ(RoomRules::boardText(3661), "01:02");
    // Zero and less give an empty text, by which a caller can tell that there is nothing to show.
    // countdownText below differs: it writes 00:00.
    EXPECT_EQ(RoomRules::boardText(0), "");
    EXPECT_EQ(RoomRules::boardText(-5), "");
    EXPECT_EQ(RoomRules::countdownText(0), "00:00");
    EXPECT_EQ(RoomRules::countdownText(1500), "00:25");
}

TEST(RoomSettingsPages, SevenThemesMakeTwoPagesWithTheSeventhTopLeftOnTheSecond) {
    // A page holds six themes and a started page counts as a whole one. An empty list still has
    // one page, so the page count can be relied on to be at least 1.
    EXPECT_EQ(RoomRules::pageCount(7), 2);
    EXPECT_EQ(RoomRules::pageCount(6), 1);
    EXPECT_EQ(RoomRules::pageCount(0), 1);
    const RoomRules::Cell sixth = RoomRules::cellOffset(5);
    EXPECT_FLOAT_EQ(sixth.x, 146);
    EXPECT_FLOAT_EQ(sixth.y, -208);
    // Offsets run down as negative y. Index 6 starts again at the top, one page width of 320 to
    // the right of index 0.
    const RoomRules::Cell seventh = RoomRules::cellOffset(6);
    EXPECT_FLOAT_EQ(seventh.x, 320);
    EXPECT_FLOAT_EQ(seventh.y, 0);
    // Arrows: one page none; at the start only the right, at the end only the left.
    EXPECT_FALSE(RoomRules::arrows(320, 0).left || RoomRules::arrows(320, 0).right);
    // The first number is the width of all pages together, 320 each, and the second how far the
    // list is scrolled. Two pages are at their end at 1, and three pages at 0.5 lie in between, so
    // both arrows show.
    EXPECT_TRUE(!RoomRules::arrows(640, 0).left && RoomRules::arrows(640, 0).right);
    EXPECT_TRUE(RoomRules::arrows(640, 1).left && !RoomRules::arrows(640, 1).right);
    EXPECT_TRUE(RoomRules::arrows(960, 0.5f).left && RoomRules::arrows(960, 0.5f).right);
}

// ---------------------------------------------------------------- the mini character

TEST(RoomChibiRules, WalksStayInsideTheFloorBand) {
    // A draw below 30 walks left by draw - 50, exactly 30 stands still, and above 30 it walks
    // right by draw - 10. A walk is therefore at least 21 long unless the band from 130 to 260
    // cuts it short, as with 250 + 49 = 299, which is held to 260 and leaves 10.
    EXPECT_EQ(RoomRules::walkOffset(10, 140), -10);  // -40 from 140 stops at 130
    EXPECT_EQ(RoomRules::walkOffset(0, 200), -50);
    EXPECT_EQ(RoomRules::walkOffset(29, 200), -21);
    EXPECT_EQ(RoomRules::walkOffset(30, 200), 0);
    EXPECT_EQ(RoomRules::walkOffset(31, 200), 21);
    EXPECT_EQ(RoomRules::walkOffset(59, 200), 49);
    EXPECT_EQ(RoomRules::walkOffset(59, 250), 10);  // stops at 260
}

TEST(RoomChibiRules, TheSeventhQuickTapIsAngryAndTheSeriesRestartsAfterTwentySeconds) {
    RoomRules::TapCount taps;
    long now = 1000;
    std::vector<bool> angry;
    // The first tap of a series leaves the count at 0, and the tap that brings it to 6 is the
    // angry one. That tap also sets the count back to 0 and so stands as the first of the next
    // series, which is why the second angry tap is the 13th and not the 14th.
    for (int i = 0; i < 13; ++i) {
        angry.push_back(taps.tap(now));
        now += 19;  // exactly 19 seconds still continues the series
    }
    EXPECT_EQ(angry, (std::vector<bool>{false, false, false, false, false, false, true, false, false, false, false,
                                        false, true}));
    // The loop left the clock 19 seconds after the last tap, so this one still belongs to the
    // series the 13th tap restarted and makes the count 1.
    taps.tap(now);
    EXPECT_EQ(taps.count, 1);
    taps.tap(now + 20);  // 20 seconds after the last: a new series
    EXPECT_EQ(taps.count, 0);
}

TEST(RoomChibiRules, IdleReactionsComeThirtySecondsAfterTheLastTapThenEverySixty) {
    RoomRules::TapCount taps;
    EXPECT_FALSE(taps.idleDue(5000));  // never before a first tap
    taps.tap(1000);
    EXPECT_FALSE(taps.idleDue(1030));
    // The wait has to be longer than 30 seconds, so 1030 is too early. A true answer also notes
    // the time, and the next 60 seconds run from there: 1090 is 59 after 1031 and 1092 is 61
    // after. Asking therefore changes the state, and it should be done once per check.
    EXPECT_TRUE(taps.idleDue(1031));
    EXPECT_FALSE(taps.idleDue(1090));
    EXPECT_TRUE(taps.idleDue(1092));
}

TEST(RoomChibiRules, EachBehavioursAnimationLoopsAndVoice) {
    // The two rows of kind 1 differ in the sign of the walk and get animation 75 or 74 for it.
    // Kinds 0 and 7 loop once more than the number given, 9 making 10 and 4 making 5. Kind 8 is
    // the one tried both ways for annoyed, which swaps its animation and its voice category.
    struct Case {
        int kind, e, c;
        bool annoyed;
        int animation, loops, voice;
        bool walk, roulette;
    } cases[] = {
        {0, 0, 9, false, 72, 10, 0, false, false},    {1, 21, 0, false, 75, 3, 0, true, false},
        {1, -21, 0, false, 74, 3, 0, true, false},    {2, 0, 0, false, 73, 2, 0, false, false},
        {3, 0, 0, false, 76, 2, 1006, false, false},  {4, 0, 0, false, 82, 1, 1007, false, false},
        {6, 0, 0, false, 78, 1, 1002, false, false},  {8, 0, 0, false, 77, 1, 1500, false, false},
        {8, 0, 0, true, 79, 1, 1001, false, false},   {9, 0, 0, false, 73, 1, 1000, false, false},
        {10, 0, 0, false, 77, 1, 1006, false, false}, {12, 0, 0, false, 83, 1, 0, false, true},
        {7, 0, 4, false, 72, 5, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const RoomRules::Behaviour b = RoomRules::behaviour(c.kind, c.e, c.c, c.annoyed);
        EXPECT_EQ(b.animation, c.animation);
        EXPECT_EQ(b.loops, c.loops);
        EXPECT_EQ(b.voiceCategory, c.voice);
        EXPECT_EQ(b.walk, c.walk);
        EXPECT_EQ(b.roulette, c.roulette);
    }
    // The draw is reduced to the length of the list, which has to be avoided for an empty one. In
    // C++ -3 % 2 is -1, so a negative draw needs turning into a valid index; here it picks the
    // second voice, as 3 does.
    EXPECT_EQ(RoomRules::pickVoice({}, 12345), "");
    EXPECT_EQ(RoomRules::pickVoice({"a.m4a", "b.m4a"}, 3), "b.m4a");
    EXPECT_EQ(RoomRules::pickVoice({"a.m4a", "b.m4a"}, -3), "b.m4a");
}

// ---------------------------------------------------------------- replies

TEST(RoomReplies, TheRoomReplyHoldsItsSegmentToTheCountersRange) {
    // The segment is kept as text because it is pasted into the JSON below. It is held to 0
    // through 999999, while the total beside it is passed on as it came.
    struct Case {
        const char* segment;
        int shown;
    } cases[] = {{"1200000", 999999}, {"-5", 0}, {"4321", 4321}};
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"user": {"rest_bath_time": 61}, "room_theme_id": 3, "mini_mivet_id": 11,)") +
                                 R"("room_rank": {"rank": 2, "max_total_segment": 299},)" +
                                 R"("user_room": {"segment": )" + c.segment + R"(, "total_segment": 95, "data_fields": [[1, 5]]}})";
        const RoomReplyCodec::Room room = RoomReplyCodec::parseRoom(text.c_str());
        EXPECT_TRUE(room.parsed);
        EXPECT_EQ(room.segment, c.shown) << c.segment;
        EXPECT_EQ(room.totalSegment, 95);
        EXPECT_EQ(room.roomThemeId, 3);
        EXPECT_EQ(room.miniMivetId, 11);
        EXPECT_DOUBLE_EQ(room.restBathTime, 61);
        EXPECT_EQ(room.roomRank.max_total_segment, 299);
        EXPECT_EQ(room.userRoom.data_fields[0][1], 5);
    }
    // Nothing at all: only the flag. A 200 reply without the room: every cell locked.
    EXPECT_FALSE(RoomReplyCodec::parseRoom("").parsed);
    const RoomReplyCodec::Room bare = RoomReplyCodec::parseRoom("{}");
    EXPECT_TRUE(bare.parsed);
    EXPECT_EQ(bare.userRoom.data_fields[0][0], -1);
    EXPECT_EQ(bare.segment, 0);
}

TEST(RoomReplies, ListsGetANoneEntryWhenEmptyAndNamesCutOnACharacterBoundary) {
    // The second name is 75 bytes long in UTF-8. 21 characters make 63 bytes and a 22nd would need
    // 66, so the copy stops there. The first name is short enough to stay whole.
    const std::vector<ROOM_DATA> themes = RoomReplyCodec::parseThemes(
        R"({"room_themes": [{"user_room_theme_id": 11, "room_theme_id": 1, "name": "月光小屋"},)"
        R"( {"user_room_theme_id": 12, "room_theme_id": 2, "name": "一二三四五六七八九十一二三四五六七八九十一二三四五"}]})");
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_EQ(themes[0].user_room_theme_id, 11);
    EXPECT_EQ(themes[0].room_theme_id, 1);
    EXPECT_EQ(std::string(themes[0].name), "月光小屋");
    // 25 characters of 3 bytes: 21 fit in 63 bytes.
    EXPECT_EQ(std::string(themes[1].name), "一二三四五六七八九十一二三四五六七八九十一");
    EXPECT_FALSE(RoomReplyCodec::isNone(themes[0]));

    // An empty list, a missing one, broken text and no text at all end the same way: with one
    // entry named NONE. The result is thus never empty, and its first element can be read without
    // a check, as is done for the mini characters further down.
    for (const char* empty : {R"({"room_themes": []})", "{}", "not json", ""}) {
        const std::vector<ROOM_DATA> none = RoomReplyCodec::parseThemes(empty);
        ASSERT_EQ(none.size(), 1u) << empty;
        EXPECT_EQ(none[0].room_theme_id, 0);
        EXPECT_EQ(std::string(none[0].name), "NONE");
        EXPECT_TRUE(RoomReplyCodec::isNone(none[0]));
    }
    const std::vector<CHIBI_DATA> minis = RoomReplyCodec::parseMinis(
        R"({"user_mini_mivets": [{"mini_mivet_id": 11, "user_mini_mivet_id": 23, "name": "迷你瑪奈"}]})");
    ASSERT_EQ(minis.size(), 1u);
    EXPECT_EQ(minis[0].user_mini_mivet_id, 23);
    EXPECT_EQ(minis[0].mini_mivet_id, 11);
    EXPECT_EQ(minis[0].mini_mivet_id2, 11);
    EXPECT_TRUE(RoomReplyCodec::isNone(RoomReplyCodec::parseMinis("{}")[0]));
}

TEST(RoomReplies, BathRepliesAndTheNewRecord) {
    // A stamina of 9 is below the 10 asked for, so enoughStamina is false while hasStamina is
    // true. The second flag only says that the reply carried the number, which lets a caller tell
    // a missing value from a real 0.
    const RoomReplyCodec::Bath closed = RoomReplyCodec::parseBath(
        R"({"in_time": false, "need_stamina": 10, "pay_stamina": 10, "stamina": 9, "rest_time": 1500, "message": "m"})");
    EXPECT_FALSE(closed.inTime);
    EXPECT_FALSE(closed.enoughStamina);
    EXPECT_TRUE(closed.hasStamina);
    EXPECT_DOUBLE_EQ(closed.restTime, 1500);
    EXPECT_EQ(closed.message, "m");
    const RoomReplyCodec::Bath open = RoomReplyCodec::parseBath(R"({"in_time": true, "stamina": 12, "pay_stamina": 10})");
    EXPECT_TRUE(open.inTime);
    EXPECT_TRUE(open.enoughStamina);
    EXPECT_FALSE(RoomReplyCodec::parseBath("{}").hasStamina);

    const RoomReplyCodec::NewRecord seen = RoomReplyCodec::readNewRecord(parse(R"({"user_room_id": 16, "user_mini_id": 22})"));
    EXPECT_EQ(seen.roomId, 16);
    EXPECT_EQ(seen.miniId, 22);
    // The struct takes the room first and the mini character second, but the text lists the mini
    // character first because the keys are sorted. The scene tests compare the saved record as
    // text and depend on this order.
    EXPECT_EQ(JSON::serialize(RoomReplyCodec::newRecordValue({17, 23})), R"({"user_mini_id":23,"user_room_id":17})");
}

}  // namespace
