// The whole progress of a running quest. The quest map owns one; the game
// state keeps a second as the resume copy (gameData::questResume), which
// "restore1.rd" persists.
//
//   QuestInfo_ quest;                           // every number 0, every text empty
//   quest.setBattleDropName(0, "月光精靈");
//   const char* drop = quest.battleDropName(0); // null when none was set
//
// Copied by value: a copy holds its own texts. Fields described only as
// "a value of the quest map" belong to the quest map; this record carries
// them. Plain value; game thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Common/MasuEffect.h"

// Why the quest map was left, stored in QuestInfo_::leaveReason.
enum QuestLeaveReason {
    QUEST_LEAVE_NONE = 0,
    QUEST_LEAVE_ON_MAP = 1,        // set when the map starts or is resumed
    QUEST_LEAVE_BATTLE = 2,
    QUEST_LEAVE_KAGAMI_BATTLE = 3,
    QUEST_LEAVE_MIKO_SHOP = 4,
    QUEST_LEAVE_RAID_BOSS = 5,
    QUEST_LEAVE_STAGE_BOSS = 6,    // the battle that follows a story script
    QUEST_LEAVE_STAGE_CLEARED = 7,
};

class QuestInfo_ {
public:
    static constexpr int kMaxCards = 50;
    static constexpr int kMaxBadges = 3;
    static constexpr int kMaxRoutes = 200;
    static constexpr int kMaxBattleDrops = 5;
    static constexpr int kTexts = 7;
    static constexpr int kObjects = 32;

    // One card or item collected on the quest.
    struct Card {
        int32_t entryId = 0;
        int32_t entryValue1 = 0;
        std::string entryKind;      // "Fairy" or "Oval" for a card, anything else an item
        int32_t rarity = 0;         // below 3 normal, above 2 rare
        std::string entryName;
        std::string entryText;
        int32_t entryValue2 = 0;
        int32_t entryValue3 = 0;
        std::string entryImage;
        bool entryFlag1 = false;
        bool entryFlag2 = false;
    };

    int32_t questHeader[3] = {};
    // 0 a label text of the map, 1 the background image, 2 the music file,
    // 3 and 4 further stage texts, 5 and 6 map images.
    std::string questTexts[kTexts];
    int32_t badgesWon = 0;
    Card cards[kMaxCards];
    int32_t cardCount = 0;
    std::string badges[kMaxBadges];
    int32_t badgeCount = 0;
    int32_t questValue1 = 0;
    int32_t totalExp = 0;
    int32_t totalPoint = 0;
    int32_t expGainA = 0;
    int32_t expGainB = 0;
    int32_t questValue2 = 0;
    int32_t levelKey = 0;
    int32_t routeA[kMaxRoutes] = {};
    int32_t routeB[kMaxRoutes] = {};
    int32_t routeC[kMaxRoutes] = {};
    int32_t routeCount = 0;
    int32_t battleCounter = 0;
    int32_t moveCounter = 0;
    int32_t leaveReason = 0;        // QuestLeaveReason
    int32_t objectTableA[kObjects] = {};
    int32_t objectTableB[kObjects] = {};
    int32_t objectTableC[kObjects] = {};
    uint8_t objectStates[kObjects] = {};
    bool popupFlags[4] = {};
    int32_t textIndex = 0;
    int32_t levelUpData[20] = {};
    bool badgeChance = false;
    int32_t diceLeft = 0;
    int32_t masuEffects[4] = {};    // MasuEffect per slot
    int32_t stageId = 0;
    int32_t questValue3 = 0;
    int32_t deckIndex = 0;
    int32_t supporterUserId = 0;
    int32_t bossId = 0;
    int32_t encounterLevel = 0;
    int32_t symbolId = 0;
    int32_t battleCount = 0;        // drops the coming battle can give, at most 5
    int32_t battleValues[kMaxBattleDrops] = {};

    // Index 0 to 4; any other index is ignored. Null stores none.
    void setBattleContentType(int index, const char* text);
    void setBattleDropName(int index, const char* text);
    // The stored text, or null when none is held (or the index is out of range).
    const char* battleContentType(int index) const;
    const char* battleDropName(int index) const;

private:
    std::optional<std::string> battleContentTypes_[kMaxBattleDrops];
    std::optional<std::string> battleDropNames_[kMaxBattleDrops];
};
