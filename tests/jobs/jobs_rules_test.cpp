// The part-time jobs' rules apart from the screens: the job-state reply
// in its forms, the finish's drops counted and named, the board's and the
// dialog's texts, the box pictures by group, the return's members and
// card places, the start's body.
#include <gtest/gtest.h>

#include "Common/MasterData.h"
#include "Scene/room/ArbeitRules.h"
#include "kit/KitTestBase.h"

namespace {

// Feeds literal replies, times and member arrays straight to the ArbeitRules functions and
// compares what comes back, with no screen or running job involved. Replies go through the parse
// functions into plain structs, while the text, picture and placement rules are checked from
// tables of cases. The fixture adds nothing to its base, and the tests share no data of their own,
// so they can run in any order; the finish test loads the master tables itself.
class JobRules : public kit_test::KitTest {};

// When no job is known, the other members must stay at their defaults: the third case sends a true
// "lock?" and still expects false. An empty array in place of the "user_parttime" object counts as
// no job too.
TEST_F(JobRules, TheJobStateReplyNamesAJobOnlyWithAJobRecord) {
    struct Case {
        const char* reply;
        bool known;
        bool lock;
        int members[3];
        long long end;
    } cases[] = {
        {"{}", false, false, {0, 0, 0}, 0},
        {"", false, false, {0, 0, 0}, 0},
        // A reply without "user_parttime" is no job, not job 0 finished.
        {R"({"parttime": {"id": 3}, "lock?": true})", false, false, {0, 0, 0}, 0},
        {R"({"user_parttime": [], "parttime": {"id": 3}})", false, false, {0, 0, 0}, 0},
        {R"({"user_parttime": {"id": 9, "end_parttime_at": 1800000000, "user_fairy_ids": [6001]},
             "parttime": {"id": 3, "name": "J", "exec_time": 3}, "lock?": true, "unlock_data": 200})",
         true, true, {6001, 0, 0}, 1800000000},
        {R"({"user_parttime": {"id": 9, "end_parttime_at": 1800000000, "user_fairy_ids": [6001, 6002, 6003, 6004]},
             "parttime": {"id": 3}, "lock?": false, "unlock_data": 200})",
         true, false, {6001, 6002, 6003}, 1800000000},
    };
    for (const Case& c : cases) {
        const ArbeitRules::JobState s = ArbeitRules::parseJobState(c.reply);
        EXPECT_EQ(s.known, c.known) << c.reply;
        EXPECT_EQ(s.lock, c.lock) << c.reply;
        // Three slots are compared in every case: a single id leaves the other two at 0, and a
        // fourth id in the reply is dropped.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.members[i], c.members[i]) << c.reply;
        EXPECT_EQ(s.endTime, c.end) << c.reply;
    }
    const ArbeitRules::JobState s = ArbeitRules::parseJobState(
        R"({"user_parttime": {"id": 9, "parttime_id": 3, "exp": 40, "segment": 12, "end_parttime_at": 5},
            "parttime": {"id": 3, "name": "J", "exec_time": 3, "parttime_group_id": 7}, "lock?": false, "unlock_data": 7})");
    EXPECT_EQ(s.unlockData, 7);
    EXPECT_EQ(s.job.exec_time, 3);
    EXPECT_STREQ(s.job.name, "J");
    EXPECT_EQ(s.part.exp, 40);
    EXPECT_EQ(s.part.segment, 12);
}

// The total leaves out EXP and Point drops: 2 cards (Fairy and SuperFairy) + 1 item + 1 oval = 4,
// although all six entries stay in the drops list.
TEST_F(JobRules, TheFinishCountsItsDropsByKindAndNamesThem) {
    ASSERT_GT(MasterData::Set_MasterTable(), 0);
    ARBEIT_RESULT_DATA r;
    ASSERT_TRUE(ArbeitRules::parseFinish(
        R"({"user_parttime": {"id": 9, "segment": 300, "exp": 150, "point": 240, "drops": [
              {"content_type": "Fairy", "content_id": 101}, {"content_type": "Item", "content_id": 3},
              {"content_type": "Oval", "content_id": 2}, {"content_type": "EXP", "content_id": 0},
              {"content_type": "Point", "content_id": 0}, {"content_type": "SuperFairy", "content_id": 102}]},
            "user_room": {"segment": 10, "total_segment": 20, "data_fields": [[2, 9]]}})",
        r));
    EXPECT_EQ(r.cards, 2);
    EXPECT_EQ(r.items, 1);
    EXPECT_EQ(r.ovals, 1);
    EXPECT_EQ(r.exps, 1);
    EXPECT_EQ(r.points, 1);
    EXPECT_EQ(r.total, 4);
    EXPECT_EQ(r.part.point, 240);
    EXPECT_EQ(r.room.data_fields[0][1], 9);
    // Fatal on a mismatch, because the lines below index into the vector.
    ASSERT_EQ(r.part.drops.size(), 6u);
    EXPECT_FALSE(r.part.drops[0].name.empty());
    EXPECT_EQ(r.part.drops[1].name, "道具（3）");
    EXPECT_EQ(r.part.drops[2].name, "寶珠（2）");
    // An unreadable or refused finish leaves the result as it was.
    ARBEIT_RESULT_DATA before;
    // A non-default value, so that a result reset to zero by a failed parse would be noticed.
    before.part.point = 5;
    EXPECT_FALSE(ArbeitRules::parseFinish("{ error: code=500}", before));
    EXPECT_FALSE(ArbeitRules::parseFinish(R"({"user_room": {}})", before));
    EXPECT_EQ(before.part.point, 5);
}

// At t + 61 there are 10739 seconds left, which is 178 full minutes and 59 seconds: the board
// gives 179 minutes (02:59), the dialog 178 (02:58). From the end on, the board is empty while the
// dialog stays at 00:00.
TEST_F(JobRules, TheBoardRoundsUpToTheMinuteAndTheDialogDown) {
    const long long t = 1800000000;
    const long long end = t + 3 * 3600;  // a 3-hour job started at t
    EXPECT_EQ(end, t + 10800);
    struct Case {
        long long now;
        const char* board;
        const char* dialog;
    } cases[] = {
        {t, "03:00", "03:00"},
        {t + 1, "03:00", "02:59"},
        {t + 61, "02:59", "02:58"},
        {end - 1, "00:01", "00:00"},
        {end, "", "00:00"},
        {end + 5, "", "00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArbeitRules::boardText(end, c.now), c.board) << c.now - t;
        EXPECT_EQ(ArbeitRules::dialogText(end, c.now), c.dialog) << c.now - t;
    }
    // The difference here is +100 seconds, so testing only the time left would show a running job;
    // an end of 0 has to be recognised by itself.
    EXPECT_EQ(ArbeitRules::boardText(0, -100), "");  // no job: hidden whatever the clock
}

// The two functions agree on groups 0, 1, 2 and 5 but part on the rest: 6 is blue in the list and
// red in the dialog, -1 the other way round. Neither can stand in for the other.
TEST_F(JobRules, BoxPicturesByGroupInTheListAndInTheDialogs) {
    struct Case {
        int group;
        const char* list;
        const char* dialog;
    } cases[] = {
        {0, "job_boxblue.png", "job_boxblue.png"},   {1, "job_boxblue.png", "job_boxblue.png"},
        {2, "job_boxgray.png", "job_boxgray.png"},   {5, "job_boxred.png", "job_boxred.png"},
        {6, "job_boxblue.png", "job_boxred.png"},    {7, "job_boxblue.png", "job_boxred.png"},
        {-1, "job_boxred.png", "job_boxblue.png"},   {-7, "job_boxred.png", "job_boxblue.png"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ArbeitRules::listImage(c.group), c.list) << c.group;
        EXPECT_STREQ(ArbeitRules::dialogImage(c.group), c.dialog) << c.group;
    }
}

TEST_F(JobRules, TheReturnTakesTheFilledSlotsInOrderAndPlacesTheirCards) {
    const int32_t gap[3] = {0, 0, 6003};
    // Left uninitialised on purpose of the contract: only entries below the returned count are
    // read.
    int32_t out[3];
    EXPECT_EQ(ArbeitRules::returnMembers(gap, out), 1);
    EXPECT_EQ(out[0], 6003);
    const int32_t two[3] = {6002, 0, 6001};
    EXPECT_EQ(ArbeitRules::returnMembers(two, out), 2);
    EXPECT_EQ(out[0], 6002);
    EXPECT_EQ(out[1], 6001);
    // Places run from left to right with k. With three cards, slot 0 stands in the middle at 160,
    // slot 2 on the left at 60 and slot 1 on the right at 260.
    struct Case {
        int count, k, slot;
        float x;
    } cases[] = {{1, 0, 0, 160}, {2, 0, 0, 100}, {2, 1, 1, 220}, {3, 0, 2, 60}, {3, 1, 0, 160}, {3, 2, 1, 260}};
    for (const Case& c : cases) {
        const ArbeitRules::CardPlace p = ArbeitRules::cardPlace(c.count, c.k);
        EXPECT_EQ(p.slot, c.slot) << c.count << "/" << c.k;
        EXPECT_FLOAT_EQ(p.x, c.x) << c.count << "/" << c.k;
    }
    // The body skips the empty middle slot as well, so no 0 is sent as a card id.
    EXPECT_EQ(ArbeitRules::startBody(two), R"({"user_fairy_ids":[6002,6001]})");
}

TEST_F(JobRules, OffersAreReadFromTheListAndTheirNamesCutOnACharacter) {
    std::string longName;
    for (int i = 0; i < 60; ++i) longName += "咖";  // 180 bytes
    const std::string reply = R"({"parttimes": [{"id": 1, "name": ")" + longName +
                              R"(", "exec_time": 2, "parttime_group_id": 7, "hourly_point": 120, "base_point": 3,
                                 "parttime_group_name": "餐飲"}, 5, {"id": "x"}]})";
    const std::vector<ARBEIT_DATA> offers = ArbeitRules::parseOffers(reply.c_str());
    // The bare 5 is skipped because it is not an object, while the object with an unreadable id is
    // kept as an offer.
    ASSERT_EQ(offers.size(), 2u);
    // Hourly points times base points, 120 * 3; the exec_time of 2 plays no part.
    EXPECT_EQ(offers[0].hourly_base, 360);
    // The 43rd character would end at byte 129, so it is dropped whole; a cut inside it would
    // leave broken UTF-8 for the label.
    EXPECT_EQ(std::string(offers[0].name).size(), 126u);  // 42 whole characters of 3 bytes
    EXPECT_STREQ(offers[0].parttime_group_name, "餐飲");
    EXPECT_EQ(offers[1].id, 0);
    EXPECT_TRUE(ArbeitRules::parseOffers("[]").empty());
    EXPECT_TRUE(ArbeitRules::parseOffers(nullptr).empty());
}

}  // namespace
