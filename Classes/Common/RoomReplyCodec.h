// The character room's replies as records: the room ("user_room.json"), the
// owned room themes and mini characters ("user_room_themes.json",
// "user_mini_mivets.json"), the bath's status and stamina calls, and the
// local "new" record of the newest themes and mini characters the player
// has seen.
//
//   RoomReplyCodec::Room room = RoomReplyCodec::parseRoom(text);   // never fails
//   if (room.parsed) grid.setUpSegmentData(room.userRoom);
//   std::vector<ROOM_DATA> themes = RoomReplyCodec::parseThemes(text);   // at least one entry
//   RoomReplyCodec::Bath bath = RoomReplyCodec::parseBath(text);
//   RoomReplyCodec::NewRecord seen = RoomReplyCodec::readNewRecord(AppDatabase::DB_GetJson(t, c));
//
// The room and bath replies are read with the JSON layer (a text that is
// not a JSON object reads as the empty object: every cell locked, every
// number 0); the two lists with the large-reply reader (ReplyReader.h): a
// list that is missing, empty or unreadable becomes the one entry
// {ids 0, "NONE"}, which the settings screen shows but never sends. Names
// keep at most 63 bytes, cut on a character boundary.
//
// Pure; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/RoomGrid.h"

// An owned room theme.
struct ROOM_DATA {
    int32_t user_room_theme_id = 0;
    int32_t room_theme_id = 0;
    char name[64] = {};
};

// An owned mini character.
struct CHIBI_DATA {
    int32_t user_mini_mivet_id = 0;
    int32_t mini_mivet_id = 0;
    int32_t mini_mivet_id2 = 0;  // "mini_mivet_id" read a second time
    char name[64] = {};
};

// The room reply's "room_rank". The room takes its rank from the master
// list instead; the record is read and kept only.
struct RoomRank {
    int32_t rank = 0;
    int32_t limit_segment = 0;
    int32_t buffer_segment = 0;
    int32_t min_total_segment = 0;
    int32_t max_total_segment = 0;
};

class RoomReplyCodec {
public:
    static constexpr const char* kNoneName = "NONE";

    struct Room {
        bool parsed = false;         // the text was a JSON object
        double restBathTime = 0;     // "user"."rest_bath_time", seconds
        UserRoom userRoom;           // "user_room"
        int32_t segment = 0;         // "user_room"."segment" held to 0 to 999999
        int32_t totalSegment = 0;    // "user_room"."total_segment"
        RoomRank roomRank;           // "room_rank"
        int32_t roomThemeId = 0;     // "room_theme_id"
        int32_t miniMivetId = 0;     // "mini_mivet_id"
    };
    static Room parseRoom(const char* text);

    static std::vector<ROOM_DATA> parseThemes(const char* text);   // "room_themes"
    static std::vector<CHIBI_DATA> parseMinis(const char* text);   // "user_mini_mivets"
    // The one entry of an empty list.
    static bool isNone(const ROOM_DATA& theme) { return theme.user_room_theme_id <= 0; }
    static bool isNone(const CHIBI_DATA& mini) { return mini.user_mini_mivet_id <= 0; }

    // "baths/status" and "baths/use_stamina".
    struct Bath {
        bool inTime = false;       // "in_time": the bath is open
        int32_t needStamina = 0;   // "need_stamina"
        std::string message;       // "message"
        double restTime = 0;       // "rest_time", seconds
        bool hasStamina = false;   // the reply names "stamina"
        int32_t stamina = 0;       // "stamina"
        int32_t payStamina = 0;    // "pay_stamina"
        bool enoughStamina = false;  // stamina >= pay stamina
    };
    static Bath parseBath(const char* text);

    // {"user_room_id": newest seen user theme id, "user_mini_id": newest seen user mini id}.
    struct NewRecord {
        int32_t roomId = 0;
        int32_t miniId = 0;
    };
    static NewRecord readNewRecord(const picojson::object& saved);
    static picojson::object newRecordValue(const NewRecord& record);
};
