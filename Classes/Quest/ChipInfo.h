// What the server decided for one square of the quest map: one entry of the
// stage data's "results" list, found by position or by id
// (QuestStageData::chipAt, chipById).
//
//   ChipInfo chip = stage.chipAt(4, 7);
//   if (chip.found && chip.check != 0) ...          // visited on an earlier run
//   if (chip.dropKind == ChipInfo::DROP_CARD) ...   // a "Fairy"
//
// Numbers arrive as texts: read like atoi, the ids and sequences like
// strtoul in base 10 (kept to 32 bits). Plain value; any thread.
#pragma once
#include <cstdint>
#include <string>

struct ChipInfo {
    enum EventKind {
        EVENT_NONE = 0,
        EVENT_GREETING = 2,       // "free_square" 2
        EVENT_RANDOM = 3,         // "free_square" 1, only with a drop
        EVENT_GREAT_SUCCESS = 4,  // "success" 1
        EVENT_NPC_BATTLE = 6,     // "free_square" 3
        EVENT_RAID = 7,           // "free_square" 4
    };
    enum DropKind {
        DROP_NONE = 0,      // drop id 0
        DROP_CARD = 1,      // "Fairy"
        DROP_OVAL = 2,      // "Oval"
        DROP_ITEM = 3,      // any other type
        DROP_AP_ITEM = 5,   // id 90006 or "ContentItem::RaidApRecover"
    };
    static constexpr int kApItemId = 90006;

    // A drop: "other"."drop" of a chip, "drop" of a symbol.
    struct Drop {
        uint32_t sequence = 0;
        int32_t id = 0;
        std::string type;
        int32_t rarity = 0;
        int32_t exp = 0;
        std::string name;
        std::string hash;
        int32_t quantity = 0;
    };
    // Another player: "other"."user" (a greeting) or "other"."npc_user"
    // (an NPC battle, whose "name" is the nickname here).
    struct User {
        int32_t id = 0;
        std::string idText;  // "id" as sent, every digit kept
        std::string nickname;
        int32_t level = 0;
        int32_t fellowCount = 0;
        int32_t leaderFairyId = 0;
        int32_t limitBreakCount = 0;
        std::string phrase;
    };

    bool found = false;  // an entry of "results" was there
    uint32_t id = 0;     // the chip id the route records
    int32_t x = 0, y = 0;
    int32_t exp = 0, point = 0;
    int32_t check = 0;   // non-zero: visited already
    int32_t eventKind = EVENT_NONE;
    Drop drop;
    int32_t dropKind = DROP_NONE;
    User user;           // the greeting's player (eventKind 2)
    User npcUser;        // the NPC (eventKind 6)
};
