// The part-time jobs' records and rules, apart from the screens: the job
// offers, a running or finished job with its drops, the room's job state,
// the readers of the four job replies, the drop counts, the box pictures
// by group, the job board's and the running-job dialog's texts and the
// return's card places.
//
//   std::vector<ARBEIT_DATA> offers = ArbeitRules::parseOffers(listReply);
//   ArbeitRules::JobState state = ArbeitRules::parseJobState(stateReply);
//   if (state.known) ... state.job, state.lock, state.unlockData, state.members, state.endTime
//   ARBEIT_RESULT_DATA result;
//   ArbeitRules::parseFinish(finishReply, result);       // the job, the refilled room, the drop counts
//   std::string board = ArbeitRules::boardText(end, now); // "" hides the board
//
// Texts are cut on a character boundary; names from the master database
// and the message table are filled through MessageFormat, never used as
// formats. Pure but for the drop names (the master cards and the message
// table). Game thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/RoomGrid.h"

// A job offer.
struct ARBEIT_DATA {
    int32_t id = 0;
    char name[128] = {};
    int32_t exec_time = 0;  // hours
    int32_t parttime_group_id = 0;
    int32_t hourly_point = 0;
    int32_t base_point = 0;
    int32_t hourly_base = 0;  // hourly point x base point (the list reply only)
    char parttime_group_name[128] = {};
};

// One drop of a job.
struct ARBEIT_DROP {
    std::string content_type;  // "Fairy", "Item", "Oval", "EXP", "Point"
    int32_t content_id = 0;
    std::string name;
    std::string description;
};

// A running or finished job.
struct UserParttime {
    int32_t id = 0;
    int32_t parttime_id = 0;
    int32_t segment = 0;
    int32_t exp = 0;
    int32_t point = 0;
    int64_t end_parttime_at = 0;  // clock seconds
    std::vector<ARBEIT_DROP> drops;
};

// The room's job state.
struct ARBEIT_RESULT_DATA {
    int32_t items = 0, exps = 0, cards = 0, ovals = 0, points = 0;
    int32_t total = 0;  // cards + items + ovals
    UserParttime part;
    UserRoom room;
    int32_t unlock_data = 0;
    bool lock = false;
    bool known = false;
};

class ArbeitRules {
public:
    static constexpr int kMembers = 3;
    static constexpr int kMessageItem = 1174;
    static constexpr int kMessageOval = 1177;
    static constexpr size_t kDropNameBytes = 63;

    // The job boxes by group: the list takes ((g mod 6) + 6) mod 6, the
    // deck and the dialogs clamp(g, 0, 5).
    static const char* const job_image[7];
    static const char* listImage(int group);
    static const char* dialogImage(int group);

    // {"parttimes": [...]}; an unreadable reply gives no offers.
    static std::vector<ARBEIT_DATA> parseOffers(const char* text);
    static void setParttime(ARBEIT_DATA& job, const char* objectText);

    struct JobState {
        bool known = false;   // the reply named a job
        ARBEIT_DATA job;
        bool lock = false;
        int32_t unlockData = 0;
        int32_t members[kMembers] = {0, 0, 0};
        int64_t endTime = 0;
        UserParttime part;    // read when the job's id is above 0
    };
    // "user_parttimes.json": a reply of at most 2 characters, or one
    // without a "user_parttime" object, names no job.
    static JobState parseJobState(const char* text);
    // The finish's "user_parttime" and "user_room" into result, the drops
    // named and counted. False (result untouched) for an unreadable reply.
    static bool parseFinish(const char* text, ARBEIT_RESULT_DATA& result);
    static void countDrops(ARBEIT_RESULT_DATA& result);
    // The drop's name and description (a card's from its master record,
    // an item's and an oval's from messages 1174 and 1177).
    static void nameDrop(ARBEIT_DROP& drop);

    // The job board: "%02d:%02d" of the hours and minutes left, rounded up
    // to the minute; "" (hidden) unless at least a second is left of a set end.
    static std::string boardText(int64_t end, int64_t now);
    // The running-job dialog: "%02d:%02d" of the time left, minutes rounded down.
    static std::string dialogText(int64_t end, int64_t now);

    // The return's members: the ids above 0 in slot order, count returned.
    static int returnMembers(const int32_t members[kMembers], int32_t out[kMembers]);
    // Card k of count: its member slot and x.
    struct CardPlace {
        int slot;
        float x;
    };
    static CardPlace cardPlace(int count, int k);
    // The start's body {"user_fairy_ids": [filled slots in slot order]}.
    static std::string startBody(const int32_t members[kMembers]);
};
