// The room's data field on the top screen against the local server: a
// finger on the hit zones (a tap takes one cell, a swipe each filled cell
// it crosses, locked and empty cells never), the counter and the running
// total, no collection while a report is out, the rank-ups and the cells
// they open, and the mini character's harvest reaction at most once a
// second.
#include <gtest/gtest.h>

#include "RoomKit.h"
#include "devserver/Routes.h"
#include "Scene/room/TakeData.h"
#include "Widgets/r4Counter.h"
#include "engine/Sprite.h"

using room_test::RoomTest;

namespace {

class RoomField : public RoomTest {
protected:
    static kite::Vec2 centre(int position) {
        const RoomGrid::Zone z = RoomGrid::hitZone(position);
        return {z.x + z.w / 2, z.y + z.h / 2};
    }
    // Collectable cells as the field keeps them.
    int collectable() const {
        int n = 0;
        for (int p = 0; p < RoomGrid::kCells; ++p) n += field()->getMono(p).collectable ? 1 : 0;
        return n;
    }
    kite::Node* figure() const {
        kite::Node* top = room->getMivettopLayer();
        return top ? top->getChildByTag(SceneMivvetRoom::kTagFigure) : nullptr;
    }
};

// Field positions of the world's entries (round_map): entry 0 the centre
// (1, 5), 5 -> 13 (7, 40), 6 -> 11 empty, 8 -> 8 locked (-3), 9 -> 7
// locked; the near row (positions 0, 5, ... 30) entries 24 to 30 hold 3,
// 4, 5, 3, 6, 4 and 10.
TEST_F(RoomField, ATapTakesOneCellAndASwipeEachFilledCellItCrossesOnce) {
    ASSERT_NE(enterTop(), nullptr);
    TakeData* f = field();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getDataCount(), 1200);
    EXPECT_EQ(f->getExp(), 95);
    EXPECT_EQ(collectable(), 14);
    EXPECT_EQ(f->getSumSegment(), 5 + 8 + 12 + 20 + 30 + 40 + 6 + 35);
    // The tiles show what the cells hold: grade 7 as the top grade, -3 locked, empty nothing.
    EXPECT_EQ(f->getMono(13).level, 5);
    EXPECT_EQ(f->getMono(8).level, -1);
    EXPECT_TRUE(f->getTile(8)->isVisible());
    EXPECT_FALSE(f->getTile(11)->isVisible());

    tapCell(17);
    EXPECT_FALSE(f->getMono(17).collectable);
    EXPECT_FALSE(f->getTile(17)->isVisible());
    landAll();
    EXPECT_EQ(f->getDataCount(), 1205);
    EXPECT_EQ(f->getExp(), 100);
    EXPECT_EQ(room->getGrid().current[17].amount, 0);
    EXPECT_EQ(collectable(), 13);

    // The near row, first zone to last: seven cells, each once.
    swipe(centre(0).x, centre(30).x, centre(0).y, 24);
    landAll();
    EXPECT_EQ(f->getDataCount(), 1205 + 35);
    EXPECT_EQ(f->getExp(), 135);
    for (int column = 0; column < 7; ++column) EXPECT_EQ(f->getMono(column * 5).level, 0) << column;
    EXPECT_EQ(collectable(), 6);
    swipe(centre(0).x, centre(30).x, centre(0).y, 24);
    landAll();
    EXPECT_EQ(f->getDataCount(), 1240);

    // Locked, empty or already taken: nothing.
    for (int p : {8, 7, 11, 17}) tapCell(p);
    landAll();
    EXPECT_EQ(f->getDataCount(), 1240);
    EXPECT_EQ(collectable(), 6);
}

TEST_F(RoomField, TheCounterStopsAt999999WhileTheTotalRunsOn) {
    withRoom([](devserver::World::RoomState& r) { r.segment = 999990; });
    ASSERT_NE(enterTop(), nullptr);
    TakeData* f = field();
    EXPECT_EQ(f->getDataCount(), 999990);
    // It rolls into place from one below.
    EXPECT_LE(f->getCounter()->currentValue, 999990);
    tapCell(17);  // 5
    tapCell(13);  // 40
    landAll();
    EXPECT_EQ(f->getDataCount(), 999999);
    EXPECT_EQ(f->getExp(), 95 + 45);
    for (int i = 0; i < 60; ++i) step();
    EXPECT_EQ(f->getCounter()->currentValue, 999999);
    EXPECT_EQ(std::string(f->getCounter()->getNumberText()), "999999");
}

TEST_F(RoomField, NothingIsTakenWhileAReportIsOutAndEverythingAgainOnceItIsAnswered) {
    ASSERT_NE(enterTop(), nullptr);
    tapCell(17);
    // A report from the top screen (as the jobs' way in sends one): the
    // field waits for its reply, which refills it.
    room->httpDataUpdate();
    EXPECT_TRUE(room->isReportPending());
    EXPECT_TRUE(field()->isReportPending());
    tapCell(13);
    EXPECT_TRUE(field()->getMono(13).collectable);
    ASSERT_TRUE(stepUntil([&] { return !room->isReportPending(); }));
    EXPECT_FALSE(field()->isReportPending());
    // The refill: the centre's entry got the world's first refill, (2, 9).
    EXPECT_EQ(field()->getCell(17).level, 2);
    EXPECT_EQ(field()->getCell(17).amount, 9);
    EXPECT_TRUE(field()->getMono(17).collectable);
    tapCell(13);
    EXPECT_FALSE(field()->getMono(13).collectable);
    const std::vector<picojson::object> sent = reports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(JSON::getInteger(sent[0], "segment"), 1205);
    EXPECT_EQ(devserver::Routes::integer(JSON::getArray(sent[0], "crop_data_fields")[0]), 5);
}

TEST_F(RoomField, EachRankUpOpensTheCellOfItsRankWhenItsBannerEndsAndNoneFollowsPastTheTop) {
    // The centre's 5 take the total to rank 2 (12 cells: round_map[11] =
    // 6), entry 1's 200 to rank 3 (16 cells: round_map[15] = 29), entry
    // 2's 400 past rank 3, the last.
    withRoom([](devserver::World::RoomState& r) {
        r.fields[1] = {5, 200};
        r.fields[2] = {5, 400};
    });
    ASSERT_NE(enterTop(), nullptr);
    EXPECT_EQ(room->getRank().rank, 1);
    struct Step {
        int cell, rank, opened;
    } steps[] = {{17, 2, 6}, {16, 3, 29}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.rank);
        tapCell(s.cell);
        landAll();
        ASSERT_TRUE(stepUntil([&] { return room->getRank().rank == s.rank; }));
        EXPECT_NE(room->getChildByTag(SceneMivvetRoom::kTagLevelUp), nullptr);
        EXPECT_TRUE(field()->getTile(s.opened)->isVisible());
        ASSERT_TRUE(stepUntil([&] { return room->getChildByTag(SceneMivvetRoom::kTagLevelUp) == nullptr; }));
        EXPECT_FALSE(field()->getTile(s.opened)->isVisible());
        EXPECT_NE(field()->getPlane()->getChildByTag(TakeData::kTagAnimationBase + s.opened), nullptr);
        EXPECT_EQ(field()->getMono(s.opened).level, -1);  // still locked until the server fills it
    }
    tapCell(18);  // entry 2: past the top rank
    landAll();
    for (int i = 0; i < 10; ++i) step();
    EXPECT_EQ(room->getRank().rank, 3);
    EXPECT_TRUE(room->getRank().top);
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagLevelUp), nullptr);
}

TEST_F(RoomField, ARankUpOverAFilledCellPlaysNoOpening) {
    withRoom([](devserver::World::RoomState& r) { r.fields[11] = {1, 2}; });  // rank 2's cell (position 6)
    ASSERT_NE(enterTop(), nullptr);
    tapCell(17);
    landAll();
    ASSERT_TRUE(stepUntil([&] { return room->getRank().rank == 2; }));
    ASSERT_TRUE(stepUntil([&] { return room->getChildByTag(SceneMivvetRoom::kTagLevelUp) == nullptr; }));
    EXPECT_TRUE(field()->getTile(6)->isVisible());
    EXPECT_EQ(field()->getPlane()->getChildByTag(TakeData::kTagAnimationBase + 6), nullptr);
    EXPECT_TRUE(field()->getMono(6).collectable);
}

TEST_F(RoomField, TheHarvestReactionComesAtMostOnceASecond) {
    ASSERT_NE(enterTop(), nullptr);
    int harvests = 0;
    // The figure last seen is held, so that a new figure made after it is
    // gone can never take its address and pass for it.
    kite::Node* seen = figure();
    if (seen) seen->retain();
    auto watch = [&] {
        kite::Node* now = figure();
        if (now == seen) return;
        if (room->getChibiKind() == RoomRules::kKindData) ++harvests;
        if (seen) seen->release();
        seen = now;
        if (seen) seen->retain();
    };
    // Cells taken one after another within the same clock second.
    for (int p : {17, 13, 18, 12}) {
        tapCell(p);
        for (int i = 0; i < 45; ++i) {
            step();
            watch();
        }
    }
    EXPECT_EQ(harvests, 1);
    advanceClock(2);
    tapCell(16);
    for (int i = 0; i < 45; ++i) {
        step();
        watch();
    }
    EXPECT_EQ(harvests, 2);
    if (seen) seen->release();
}

TEST_F(RoomField, AReportCountsACellTakenAnInstantBeforeIt) {
    ASSERT_NE(enterTop(), nullptr);
    tapCell(13);  // 40, its particle not yet landed
    room->httpDataUpdate();
    ASSERT_TRUE(stepUntil([&] { return reports().size() == 1 && !room->isReportPending(); }));
    const picojson::object body = reports()[0];
    EXPECT_EQ(JSON::getInteger(body, "segment"), 1240);
    EXPECT_EQ(devserver::Routes::integer(JSON::getArray(body, "crop_data_fields")[5]), 40);
    // Counted once: nothing lands later.
    for (int i = 0; i < 60; ++i) step();
    EXPECT_EQ(field()->getDataCount(), 1240);
    withRoom([](devserver::World::RoomState& r) { EXPECT_EQ(r.refused, 0); });
}

}  // namespace
