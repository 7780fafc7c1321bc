// The supporter screen's decisions apart from its nodes: which supporters
// of the stage's supporters reply a tab lists, their seven orders, the tab
// the screen opens on, the stored order, and the record a quest keeps of a
// supporter who is not a friend.
//
//   HelperListRules::fill(list, reply, HelperListRules::maskOfTab(1), friends, members);
//   HelperListRules::sort(list, order);                  // 0 ... 6; another order leaves it as it is
//   int tab = HelperListRules::initialTab(friends, members, friendPoints, memberPoints);
//   int order = HelperListRules::storedOrder(AppDatabase::DB_GetData("supporter", "sort"));
//   gd->Set_QuestJson(1, HelperListRules::supportData(list.records[list.selectedIndex]));
//
// The reply holds three arrays of supporter objects: "fellow_users"
// (friends), "guild_users" (members, with "fellow?" and "guild?") and
// "other_users". Numbers are read through their text form
// (JSON::getInteger). A supporter whose "id" is no decimal that fits 32
// bits is left out: the start call and the resume record carry it as one.
// Pure functions; any thread.
#pragma once
#include <cstdint>
#include <string>

#include "Common/JSON.h"
#include "Quest/HelperList.h"

namespace HelperListRules {

// Group masks: 0 others, bit 2 friends, bit 1 members.
constexpr int kMaskOthers = 0;
constexpr int kMaskFriends = HelperCell::kFriend;
constexpr int kMaskMembers = HelperCell::kMember;
constexpr int kTabOthers = 0, kTabFriends = 1, kTabMembers = 2, kTabNone = -1;
constexpr int kOrderCount = 7;
constexpr int kDefaultOrder = 6;   // points, most first
constexpr int kFirstOrderMessage = 1060;

// The tab's mask; -1 for a tab outside 0 ... 2 (it lists nothing).
int maskOfTab(int tab);

// One supporter object into a record; false (the record left as it was)
// when its "id" is no 32-bit decimal. connectedAt is read only when asked.
bool readCell(const picojson::object& user, bool withConnectedAt, HelperCell& cell);
// Clears the list, counts "fellow_users" and "guild_users" into friends and
// members, then appends the mask's group: friends (flags 2), members (2
// when "fellow?", 1 when "guild?"), or with mask 0 the others (no flags, no
// "connected_at"). Empty objects are skipped; at most kMaxRecords.
void fill(HelperList& list, const picojson::object& reply, int mask, int32_t& friends, int32_t& members);
// The content height of the supporter view for count rows: 66 x count + 29.
float contentHeight(int count);

// True when a comes before b in the order (a strict key comparison).
bool comesBefore(const HelperCell& a, const HelperCell& b, int order);
// Selection sort over whole records: for i < j, i and j exchange when j
// comes before i; ties never exchange. An order outside 0 ... 6 sorts nothing.
void sort(HelperList& list, int order);

// The points of a group ("fellow_users" or "guild_users"), its size into count.
int32_t groupPoints(const picojson::object& reply, const char* group, int32_t& count);
// The tab the screen opens on: friends when friends and their points are
// not 0, else members, when friends and members together bring points; else others.
int initialTab(int32_t friends, int32_t members, int32_t friendPoints, int32_t memberPoints);
// The stored order text: a whole number 0 ... 6 is kept, anything else
// (empty, junk, out of range) reads as 6.
int storedOrder(const std::string& text);

// The element's icon, null outside 0 ... 3.
const char* elementIcon(int element);
// The digits the points' label counts for the "pt" mark after it: 1 for 1-9, 2 for 10-99, 3 from 100.
int pointDigits(int32_t points);

// The record a quest keeps of a supporter who is not a friend (the quest
// result reads it): "id", "name", "level", "fairy_id", ... "unique_skill".
picojson::object supportData(const HelperCell& cell);
// The supporter's id as the number the start call sends; 0 when it is none.
int32_t userIdOf(const HelperCell& cell);

}  // namespace HelperListRules
