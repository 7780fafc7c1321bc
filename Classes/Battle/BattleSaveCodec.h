// The saved battle: "restore2.rd", one JSON object of a running battle that
// survives the process, and the conversions between a battle side and its
// stored form (BATTLE_STORE_PLAYER_INFO, the game state's snapshot).
//
//   BattleSaveData data;
//   data.player = BattleSaveCodec::storeSide(player);     // cards, line HPs, gauge, regeneration
//   ...
//   std::string text = BattleSaveCodec::encode(data);     // members in key order, numbers "%f"
//   zephraBase::IO::File::replace(path, text.data(), text.size());
//   ...next launch:
//   BattleSaveData back;
//   std::string why;
//   if (!BattleSaveCodec::decode(bytes, size, back, why)) ... // damaged: nothing of it is used
//
// encode writes through the JSON layer's serializer, so the same battle
// always gives the same bytes, and decode followed by encode gives back the
// bytes encode wrote. decode keeps the JSON layer's reading rules for a
// missing key (0, false, empty) but refuses the whole file when it is no
// JSON object, lacks "other", "player" or "enemy", holds a number beyond
// the float range, a side with more than nine cards, a card whose place is
// outside 0..8 or whose line, column or index do not fit it, a status list
// longer than nine, or an "other" value out of its range (phase 0..10,
// enemy line 0..2, deck 0..4, roll frame 0..kMaxRollFrame).
//
// Pure functions over values; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "Battle/BATTLE_TUNING.h"
#include "Battle/PLAYER_INFO.h"
#include "Common/BATTLE_STORE_PLAYER_INFO.h"
#include "Common/JSON.h"
#include "Common/SB_CARD_INFO.h"

// The scene's position in the battle ("other").
struct BattleSaveOther {
    bool isQuest = false;
    int32_t enemyLevel = 0;         // the enemy level counter's value
    int32_t phase = 0;
    bool lineUsed[PLAYER_INFO::kLines] = {};
    int32_t elementRollFrame = 0;   // the element roll animation's frame
    int32_t enemySelectLineNo = 0;  // the enemy's current line
    int32_t userDeckNo = 0;
};

// Everything "restore2.rd" holds, member by member.
struct BattleSaveData {
    picojson::array log;            // "log": the battle log
    BattleSaveOther other;          // "other"
    std::string url;                // "url": the finish URL
    std::string continueUrl;        // "continueUrl"
    std::string bgmName;            // "bgm_name"
    BATTLE_TUNING tuning;           // the six tuning values
    BATTLE_STORE_PLAYER_INFO player;
    BATTLE_STORE_PLAYER_INFO enemy;
    picojson::object startupSkill;  // "startupSkill": the start reply's "skill_effects"
    std::string result;             // "result": the finish reply as received
    picojson::object support;       // "support": the start reply's "support_master"
    std::string continueReply;      // "continue": the continue-item reply as received
};

class BattleSaveCodec {
public:
    static constexpr const char* kBattleFile = "restore2.rd";
    static constexpr const char* kPreBattleFile = "restore3.rd";
    // The longest saved file read back; a longer one counts as damaged.
    static constexpr int64_t kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int32_t kMaxRollFrame = 100000;
    static constexpr int32_t kMaxPhase = 10;

    // ---- the file
    static picojson::object toObject(const BattleSaveData& data);
    static std::string encode(const BattleSaveData& data);
    // False (out unspecified) with the reason when the text is damaged.
    static bool decode(const char* text, size_t length, BattleSaveData& out, std::string& why);

    // ---- a side and its stored form
    // The card's battle values; attacked is not carried (false) and the
    // hpup group is stored as zeros.
    static BATTLE_STORE_CARD_INFO storeCard(const SB_CARD_INFO& card);
    // Every card in list order, line HPs and maxima, totals, gauge, pinch
    // ratio, revived flag and regeneration.
    static BATTLE_STORE_PLAYER_INFO storeSide(const PLAYER_INFO& side);
    // The stored values back into a card whose card part already holds its
    // master record; withHpUp also restores the hpup group (the file does,
    // the game state's snapshot does not). Sets the card part's
    // hasUniqueSkill when the unique skill's type is above 0, and
    // hasFreeSkill.
    static void restoreCard(const BATTLE_STORE_CARD_INFO& stored, bool withHpUp, SB_CARD_INFO& card);
    // The side's numbers (not its cards).
    static void restoreSideValues(const BATTLE_STORE_PLAYER_INFO& stored, PLAYER_INFO& side);
};
