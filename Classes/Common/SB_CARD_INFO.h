// A card in battle: the card record (the master card, overlaid by the
// battle start reply) followed by its battle values.
//
//   SB_CARD_INFO card;
//   static_cast<FairyCardInfo&>(card) = master;   // the card part
//   card.hp = 5200;                               // the battle HP; card.card().hp stays the master HP
//
// fairyId, element and hp repeat names of the card record: on an
// SB_CARD_INFO they mean the battle members, and card() reaches the card
// record's own. The engine node and the animation players are references
// to the battle screen's objects: a copy shares them, nothing owns them.
// Plain value; game thread in practice.
#pragma once
#include <cstdint>

#include "Common/BATTLE_LEADER_SKILL.h"
#include "Common/BATTLE_UNIQUE_SKILL.h"
#include "Common/FairyCardInfo.h"
#include "Common/MivetMessage.h"
#include "Common/STATUS_INFO_SUB.h"

struct SB_CARD_INFO : public FairyCardInfo {
    // The five status groups, in this order.
    enum StatusGroup { STATUS_HPUP = 0, STATUS_STUN, STATUS_POWER, STATUS_DAMAGE_DOWN, STATUS_SHIELD_DOWN, STATUS_COUNT };

    int32_t fairyId = 0;        // "fairy_id"
    int32_t place = 0;          // slot 0 to 8: "position"
    int32_t index = 0;          // index in its side's card list
    int32_t baseHp = 0;
    int32_t ovalHp = 0;
    int32_t hp = 0;
    int32_t baseAtk = 0;
    int32_t ovalAtk = 0;
    int32_t atk = 0;
    int32_t element = 0;        // "trademark_id" 1, 2, 3 give 0, 1, 2
    int32_t limitBreakCnt = 0;
    int32_t attacked = 0;       // a flag kept in 32 bits
    int32_t line = 0;           // place / 3
    int32_t lineloc = 0;        // place % 3
    bool leader = false;        // lineloc is 1
    bool tuigeki = false;       // follow-up attack
    float damageDown = 0.0f;
    bool startupAtk = false;
    bool startupHp = false;
    bool startupShield = false;
    STATUS_INFO_SUB statusInfo[STATUS_COUNT];
    kite::Node* cardNode = nullptr;
    BATTLE_LEADER_SKILL leaderSkill;
    BATTLE_UNIQUE_SKILL uniqueSkill;
    SSPlayer* players[3] = {nullptr, nullptr, nullptr};
    MivetMessage mivetMessage;

    FairyCardInfo& card() { return *this; }
    const FairyCardInfo& card() const { return *this; }
};
