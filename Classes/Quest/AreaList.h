// The list quest select shows: the areas of the game or of an event, or the
// stages of one area, as the last list reply gave them (AreaListReader).
//
//   AreaList& list = ...;                       // the scene holds one, inside itself
//   AreaListReader::read(replyText, eventId, kind, reward, list, &queue, &links);
//   for (int i = 0; i < list.activeCount; ++i) { const AreaCell& row = list.records[i]; ... }
//
// Fixed-size records: texts are NUL-terminated and cut on a character
// boundary (FixedText); a list holds at most kMaxRecords rows. activeCount
// rows are shown in the list window; totalCount pieces on the area map.
// Plain values; any thread.
#pragma once
#include <cstdint>

// One row: an area of an area list, or a stage of a stage list.
struct AreaCell {
    static constexpr int kStageKind = 5;       // next kind of a stage row
    static constexpr int kEventStageKind = 6;  // ... of a stage row in an event

    int32_t id = 0;
    // The list a tap opens (2, or 4 in an event) for an area; 5, or 6 in an
    // event, marks a stage.
    int32_t nextKind = 0;
    char name[256] = {};           // "list_name" (areas), "name" (stages)
    char selectedMapImage[32] = {};    // "map_select"; "own.png" for stages
    char unselectedMapImage[32] = {};  // "map_deselect"; empty for stages
    int32_t x = 0;                 // 320 x row index (areas), "x_position" (stages)
    int32_t y = 0;                 // 0 (areas), "y_position" (stages)
    bool useBadge = false;
    bool useSquareComplete = false;
    int32_t completion = 0;        // 0 to 100: "complete_percent" (areas), "square_complete" (stages)
    int32_t cost = 0;              // stamina
    int32_t cleared = 0;           // "is_clear"
    int32_t challengeCount = 0;
    int32_t badge = 0;             // 0 to 3
    bool active = false;
    bool isNew = false;            // "new_flag" (areas), no challenge yet (stages)
    bool extraStage = false;
    bool enable = false;
    // "enemy": a row whose character id is not 0 is a boss row.
    int32_t enemyCharaId = 0;
    char enemyName[128] = {};
    char enemySubName[128] = {};
    char enemyImage[32] = {};      // "chara_file"
    int32_t enemyLevel = 0;
    int32_t enemyDeck[3] = {};     // 0 none, 1 power, 2 technique, 3 speed (other values: no icon)
    char enemyPhrase[256] = {};

    bool isStage() const { return nextKind == kStageKind || nextKind == kEventStageKind; }
    bool isBoss() const { return enemyCharaId != 0; }
};

struct AreaList {
    static constexpr int kMaxRecords = 200;

    int32_t id = 0;                // the owner: middle area (areas) or small area (stages)
    int32_t kind = 0;              // QuestListKind of the list
    char name[256] = {};           // the owner's "name"
    char image[32] = {};           // the small area's map background (stage lists)
    char music[32] = {};           // "bgm" + ".m4a"
    int32_t completePercent = 0;   // the owner's
    int32_t lastActiveId = 0;      // the default selection
    int32_t reserved = 0;
    bool linksPresent = false;
    bool rewardPending = false;    // the area reward is to be shown after the layout
    int32_t selectedId = 0;        // the centred row
    int32_t tappedId = 0;          // the row acted on: the next list's path id
    bool prologue = false;
    bool prologueRecollection = false;
    char prologueFile[32] = {};
    bool epilogue = false;
    bool epilogueRecollection = false;
    char epilogueFile[32] = {};
    bool hideEpisodeBack = false;
    AreaCell records[kMaxRecords];
    int32_t activeCount = 0;
    int32_t totalCount = 0;

    // Every field and record back to its empty value.
    void clear() {
        static const AreaList empty;  // not a temporary: the list is large
        *this = empty;
    }
};
