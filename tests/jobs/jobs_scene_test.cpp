// The room's part-time jobs against the local server: the way from the
// jobs button to the list, the deck and a start with a dragged card; the
// board and the poll past the end with its notice; the finish with the
// return, the result popup and the grid's refill; a refused finish; the
// collect-first alert; a later visit that learns of the job only from the
// jobs button.
#include <gtest/gtest.h>

#include "JobsKit.h"
#include "Scene/room/CardDragMenu.h"
#include "Scene/room/TakeData.h"
#include "devserver/routes/Jobs.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"

namespace {

class JobScene : public jobs_test::JobsTest {
protected:
    kite::Node* ui() const {
        kite::Node* top = room->getMivettopLayer();
        return top ? top->getChildByTag(SceneMivvetRoom::kTagInterface) : nullptr;
    }
    std::string board() const {
        kite::Node* b = ui() ? ui()->getChildByTag(SceneMivvetRoom::kRowJobBoard) : nullptr;
        if (!b || !b->isVisible()) return "<hidden>";
        auto* label = dynamic_cast<kite::LabelTTF*>(b->getChildByTag(SceneMivvetRoom::kTagBoardLabel));
        return label ? label->getString() : "<no label>";
    }
    devserver::JobsRecord record() {
        std::lock_guard<std::mutex> hold(world->lock());
        return devserver::jobsRecord(*world);
    }
    // A job of that offer started from the top screen with the first shown card.
    int startWithFirstCard(int jobId) {
        mivetRoom::ArbeitDeck* d = openDeck(jobId);
        if (!d || d->getShownCards().empty()) {
            ADD_FAILURE() << "no deck";
            return 0;
        }
        const int id = d->getShownCards()[0].userFairyId;
        dragToSlot(0, 0);
        EXPECT_EQ(d->getDeck(0), id);
        startJob();
        EXPECT_TRUE(settle(running()));
        until([&] { return record().starts > 0; });
        return id;
    }
    // The return's taps until the result popup, then its OK.
    void playReturn() {
        ASSERT_TRUE(until([&] { return room->getJobResultStep() == 2; }))
            << room->getJobResultStep() << " wait " << room->getJobWait();

        for (int i = 0; i < 4 && room->getJobResultStep() != 9; ++i) {
            tap({160, 240});
            step();
        }
        EXPECT_EQ(room->getJobResultStep(), 9);

        ASSERT_TRUE(until([&] {
            kite::Node* l = room->getChildByTag(SceneMivvetRoom::kTagJobReturn);
            return l && l->getChildByTag(SceneMivvetRoom::kTagJobPopup);
        }));
    }
};

TEST_F(JobScene, ADraggedCardGoesOnTheChosenJobAndTheBoardCountsItsHour) {
    ASSERT_NE(enterTop(), nullptr);
    EXPECT_EQ(board(), "<hidden>");
    const int id = startWithFirstCard(1);
    ASSERT_GT(id, 0);
    // The job list came from the offers; the start named the dragged card only.
    EXPECT_EQ(requestsFor("/parttimes.json"), 1u);
    const std::vector<std::string> starts = posts("/parttimes/1/user_parttimes.json");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], "/parttimes/1/user_parttimes.json {\"user_fairy_ids\":[" + std::to_string(id) + "]}");
    const devserver::JobsRecord r = record();
    EXPECT_TRUE(r.running);
    EXPECT_EQ(r.members, std::vector<long long>{id});
    // The room's own end time: now + 1 h, the board rounded up to the minute.
    const long now = UtilFunc::getCurrentTime(false);
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomJobEnd), now + 3600);
    step();
    EXPECT_EQ(board(), "01:00");
    advanceClock(61);
    step();
    EXPECT_EQ(board(), "00:59");
    // The jobs button during the job opens the running-job dialog; its close gives the touch back.
    pressButton(SceneMivvetRoom::kButtonJobs);
    step();
    kite::Node* dialog = room->getChildByTag(SceneMivvetRoom::kTagJobDialog);
    ASSERT_NE(dialog, nullptr);
    auto* time = dynamic_cast<kite::LabelTTF*>(
        dialog->getChildByTag(SceneMivvetRoom::kTagJobDialogContent)->getChildByTag(SceneMivvetRoom::kTagJobDialogTime));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->getString(), "00:58");  // minutes rounded down
    EXPECT_EQ(requestsFor("/user_parttimes.json"), 1u);  // the first press only
    room->onCloseArbeitDialog(nullptr);
    ASSERT_TRUE(until([&] { return !room->getChildByTag(SceneMivvetRoom::kTagJobDialog); }));
    EXPECT_TRUE(room->isTouchOpen());
}

TEST_F(JobScene, AZeroHourJobEndsWithTheNoticeOnceAndReturnsWithResultAndRefill) {
    ASSERT_NE(enterTop(), nullptr);
    const int id = startWithFirstCard(2);
    ASSERT_GT(id, 0);
    EXPECT_EQ(board(), "<hidden>");
    EXPECT_EQ(room->getJobPoll(), SceneMivvetRoom::kJobPollIdle);
    advanceClock(2);
    // 0 -> 1 -> 2: one state asked, then the notice.
    ASSERT_TRUE(until([&] { return ui()->getChildByTag(SceneMivvetRoom::kTagJobNotice) != nullptr; }));
    EXPECT_EQ(record().stateAsks, 1);
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomJobEnd), 0);
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(record().stateAsks, 1);  // no second poll
    EXPECT_EQ(record().finishes, 0);
    // The jobs button: the state, then the finish, then the return.
    const long long segmentBefore = room->getRoomValue(SceneMivvetRoom::kRoomSegment);
    (void)segmentBefore;
    pressButton(SceneMivvetRoom::kButtonJobs);
    ASSERT_TRUE(until([&] { return room->getJobResultStep() != 0; }));
    EXPECT_EQ(record().finishes, 1);
    EXPECT_EQ(room->getJobPoll(), SceneMivvetRoom::kJobPollFinished);
    EXPECT_EQ(room->getJobMemberCount(), 1);
    EXPECT_EQ(ui()->getChildByTag(SceneMivvetRoom::kTagJobNotice), nullptr);
    EXPECT_FALSE(room->isTouchOpen());
    playReturn();
    const ARBEIT_RESULT_DATA& result = room->getJobResult();
    EXPECT_EQ(result.part.point, 80);
    EXPECT_EQ(result.items, 1);
    EXPECT_EQ(result.points, 1);
    EXPECT_EQ(result.total, 1);
    // The refill: the job's field went into the room's empty field (server entry 6).
    advanceClock(3);
    for (int i = 0; i < 200; ++i) step();
    EXPECT_EQ(room->getGrid().current[RoomGrid::getDataRoundIndex(6)].level, 2);
    // OK (a finger on it) closes the popup and gives the touch back.
    kite::Node* popup = room->getChildByTag(SceneMivvetRoom::kTagJobReturn)->getChildByTag(SceneMivvetRoom::kTagJobPopup);
    kite::Node* ok = nullptr;
    for (kite::Node* c : popup->getChildren())
        if (c && c->isMenu() && c->getChildByTag(11)) ok = c->getChildByTag(11);
    tapItem(ok);
    ASSERT_TRUE(until([&] { return !room->getChildByTag(SceneMivvetRoom::kTagJobReturn); }));
    EXPECT_TRUE(room->isTouchOpen());
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagJobCatcher), nullptr);
}

TEST_F(JobScene, ALaterVisitLearnsOfTheJobOnlyFromTheButtonAndAnEarlyFinishIsRefused) {
    ASSERT_NE(enterTop(), nullptr);
    ASSERT_GT(startWithFirstCard(1), 0);
    // A new visit: no board until the button asks.
    ASSERT_NE(enterTop(), nullptr);
    step();
    EXPECT_EQ(board(), "<hidden>");
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomJobEnd), 0);
    pressJobs();
    EXPECT_EQ(record().earlyFinishes, 1);
    EXPECT_EQ(record().finishes, 0);
    EXPECT_EQ(room->getJobResultStep(), 0);
    EXPECT_EQ(room->getChildByTag(SceneMivvetRoom::kTagJobReturn), nullptr);
    EXPECT_EQ(room->getJobPoll(), SceneMivvetRoom::kJobPollIdle);
    EXPECT_TRUE(room->isTouchOpen());
    step();
    // The board shows what the job state said is left (the server's clock).
    const std::string left = board();
    EXPECT_TRUE(left == "01:00" || left == "01:01") << left;  // the server clock runs a little ahead
    // Moved an hour back on the server, the next press finishes and plays the return.
    advanceJob(3600);
    ASSERT_NE(enterTop(), nullptr);
    pressButton(SceneMivvetRoom::kButtonJobs);
    ASSERT_TRUE(until([&] { return room->getJobResultStep() != 0; }));
    EXPECT_EQ(record().finishes, 1);
    playReturn();
    EXPECT_EQ(room->getJobResult().cards, 1);
    EXPECT_EQ(room->getRoomValue(SceneMivvetRoom::kRoomJobEnd), 0);
    EXPECT_EQ(board(), "<hidden>");
}

TEST_F(JobScene, AGridTooFullShowsTheAlertUntilItsDataFallsToTheUnlockMark) {
    withRoom([](devserver::World::RoomState& r) { r.fields[0] = {5, 300}; });
    ASSERT_NE(enterTop(), nullptr);
    ASSERT_GT(startWithFirstCard(2), 0);
    pressJobs();
    ASSERT_NE(room->getChildByTag(SceneMivvetRoom::kTagJobAlert), nullptr);
    EXPECT_EQ(record().finishes, 0);
    EXPECT_TRUE(posts("/parttimes/2/user_parttimes/finish.json").empty());
    // Collecting the big centre cell leaves 151, within the mark of 200.
    tapCell(17);
    landAll();
    ASSERT_TRUE(until([&] { return !room->getChildByTag(SceneMivvetRoom::kTagJobAlert); }));
    // The device's clock past the server's end (the state set it): the poll's notice, then the button.
    advanceClock(30);
    ASSERT_TRUE(until([&] { return room->getRoomValue(SceneMivvetRoom::kRoomJobEnd) == 0 && room->getJobWait() == 0; }));
    pressButton(SceneMivvetRoom::kButtonJobs);
    ASSERT_TRUE(until([&] { return room->getJobResultStep() != 0; }));
    EXPECT_EQ(record().finishes, 1);
}

}  // namespace
