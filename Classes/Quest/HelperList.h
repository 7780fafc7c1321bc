// The supporter list of quest select: the candidates of one tab of the
// stage's supporters reply, one record each.
//
//   HelperList& list = ...;                          // the scene holds one, inside itself
//   list.clear();
//   HelperCell& c = list.records[list.count++];      // while count < kMaxRecords
//   FixedText::copy(c.userName, JSON::getString(user, "name"));
//
// Fixed-size records: texts are NUL-terminated and cut on a character
// boundary (FixedText); a list holds at most kMaxRecords supporters, the
// further ones of a reply are not read. Plain values; any thread.
#pragma once
#include <cstdint>

struct HelperCell {
    static constexpr int kFriend = 2;  // relation flag bits
    static constexpr int kMember = 1;

    char userId[128] = {};         // "id", kept as its text
    char userName[128] = {};
    int32_t relation = 0;          // kFriend | kMember
    int32_t userLevel = 0;
    int32_t points = 0;            // "gacha_point"
    int32_t hoursSinceLogin = 0;   // "before_hour"
    int32_t connectedAt = 0;       // friends and members only
    int32_t arenaRank = 0;         // "battle_arena_rank_id", 0 none
    // "leader_user_fairy": 0 or empty when the supporter shows none.
    int32_t leaderCardId = 0;
    int32_t limitBreaks = 0;
    int32_t maxLimitBreaks = 0;
    int32_t restLimitBreaks = 0;
    char cardName[128] = {};
    char cardSubName[128] = {};
    int32_t cardLevel = 0;
    int32_t cardMaxLevel = 0;
    int32_t rarity = 0;
    int32_t element = 0;           // 0 or 1 power, 2 technique, 3 speed
    int32_t hp = 0;
    int32_t attack = 0;
    char leaderSkillName[256] = {};
    char leaderSkillDescription[256] = {};
    char freeSkillName[256] = {};
    char freeSkillDescription[256] = {};
    int32_t freeSkillLevel = 0;
    char uniqueSkillName[256] = {};
    char uniqueSkillDescription[256] = {};
};

struct HelperList {
    static constexpr int kMaxRecords = 200;

    int32_t pressedIndex = 0;      // the row under the finger when the touch began
    int32_t selectedIndex = 0;     // the row tapped last: the supporter to be used
    HelperCell records[kMaxRecords];
    int32_t count = 0;

    void clear() {
        static const HelperList empty;  // not a temporary: the list is large
        *this = empty;
    }
};
