// The card record of the whole game: a master card from the "fairies" table,
// overlaid with the owned card's values from the server.
//
//   FairyCardInfo card;                              // texts empty, numbers 0, flags false
//   FixedText::copy(card.name, "月光精靈");
//   card.element = Element_FromTrademark(2);          // technique
//   FairyCardInfo copy = card;                        // shares no storage with card
//
// A master record carries its master id in both fairyId and userFairyId and
// the owned-card members at 0. An owned record is a copy of its master
// record with the owned members overwritten. Plain value; any thread.
#pragma once
#include <cstdint>
#include <string>

#include "Common/Element.h"
#include "Common/FixedText.h"

class FairyCardInfo {
public:
    char name[81] = {};
    char subName[81] = {};          // master "sub_name"; empty when null
    char description[256] = {};
    char lbDescription[256] = {};   // shown once the limit breaks are complete
    bool hasLeaderSkill = false;
    bool hasUniqueSkill = false;
    bool hasFreeSkill = false;
    int32_t rarity = 0;             // RarityType 0 to 10
    int32_t maxLevel = 0;
    int32_t level = 0;
    int32_t exp = 0;
    int32_t levelupExp = 0;
    int32_t percentExp = 0;
    int32_t limitBreakCount = 0;
    int32_t maxLimitBreakCount = 0;
    int32_t hp = 0;
    int32_t attack = 0;
    int32_t cost = 0;               // the line cost the card uses
    int32_t slot = 0;
    int32_t leaderSkillId = 0;
    int32_t uniqueSkillId = 0;
    int32_t freeSkillId = 0;
    int32_t freeSkillLevel = 0;
    int32_t salePrice = 0;
    int32_t fairyId = 0;            // master card id
    int32_t userFairyId = 0;        // owned card id (a master record: its master id)
    int32_t element = 0;            // Element: "trademark_id" - 1
    int32_t ovalIds[4] = {};        // rows of the built-in oval table; negative: none
    int32_t bathedAt = 0;
    int32_t mivetId = 0;            // the character the card shows
    int32_t friendshipPoint = 0;
    bool sozaiCard = false;         // material card
    std::string freeSkillName;
    std::string leaderSkillName;
    std::string uniqueSkillName;
    std::string freeSkillDescription;
    std::string leaderSkillDescription;
    std::string uniqueSkillDescription;
    bool voiceable = false;         // the card has voices

    // The master data's flag texts ("enhancement", "voiceable") are true
    // when they hold the letter t.
    static bool flagText(const char* text);
};
