// The quest map's reading of the stage data (the stage start reply): the
// three map arrays, the squares' "results", the "symbols", the event item,
// the boss and the mini characters, read once through the JSON readers
// and kept indexed.
//
//   QuestStageData stage(gameData::getInstance()->questJson[0]);
//   ChipInfo here = stage.chipAt(4, 7);            // by position, the first entry there
//   ChipInfo same = stage.chipById(here.id);       // by id: no event read
//   SymbolInfo s = stage.symbolCheck(3);           // "seq_number" 3
//   if (stage.bossActive(record.leaveReason)) ...
//
// Reading never fails: an absent or mistyped key reads as the JSON
// readers' empty value, an absent entry as a record with found false.
// Plain value; game thread (as the stage data it is made from).
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/JSON.h"
#include "Quest/ChipInfo.h"
#include "Quest/RivalInfo.h"
#include "Quest/SymbolInfo.h"

class QuestStageData {
public:
    // One entry of "mini_mivets".
    struct MiniMivet {
        int32_t id = 0;
        int32_t x = 0, y = 0;
    };

    QuestStageData() = default;
    explicit QuestStageData(const picojson::object& stage);

    // ---- squares ("results")
    ChipInfo chipAt(int x, int y) const;
    // The same entry in place; null when there is none.
    const ChipInfo* chipRecordAt(int x, int y) const;
    // The entry with that id, its event not read (eventKind 0).
    ChipInfo chipById(uint32_t id) const;
    std::size_t chipCount() const { return chips_.size(); }

    // ---- symbols ("symbols")
    SymbolInfo symbolCheck(int seqNumber) const;

    // ---- rivals ("rivals"): entry `index`, read anew each time
    RivalInfo rivalAt(int index) const;
    // ---- the stage
    int eventId() const { return eventId_; }                 // "event_id"
    int challengeCount() const { return challengeCount_; }   // "challenge_count"
    int badge() const { return badge_; }                     // "badge"
    int eventItemId() const { return eventItemId_; }         // "event"."item_id"
    int eventItemQuantity() const { return eventItemQuantity_; }  // "event"."item_quantity"
    const std::string& eventItemBg() const { return eventItemBg_; }  // "event"."item_bg"
    bool hasBoss() const { return hasBoss_; }                // "boss" is not empty
    // The stage boss still waits: "boss" not empty and the record's leave
    // reason not 6 (the boss battle).
    bool bossActive(int leaveReason) const;
    const std::vector<MiniMivet>& miniMivets() const { return miniMivets_; }

    // ---- the reading rules, for the other records of the stage data
    static uint32_t unsignedOf(const picojson::object& o, const char* key);  // strtoul, base 10
    static ChipInfo::Drop dropOf(const picojson::object& drop);
    static ChipInfo::User userOf(const picojson::object& user);
    static int dropKindOf(const ChipInfo::Drop& drop);

private:
    static int64_t key(int x, int y) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(y); }

    std::vector<ChipInfo> chips_;
    std::unordered_map<int64_t, std::size_t> byPosition_;  // the first entry of each square
    std::unordered_map<uint32_t, std::size_t> byId_;       // the first entry of each id
    std::vector<SymbolInfo> symbols_;
    std::vector<MiniMivet> miniMivets_;
    int eventId_ = 0, challengeCount_ = 0, badge_ = 0;
    int eventItemId_ = 0, eventItemQuantity_ = 0;
    std::string eventItemBg_;
    bool hasBoss_ = false;
    picojson::array rivals_;
};
