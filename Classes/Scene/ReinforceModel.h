// What the reinforce scene knows and decides, apart from what it shows: the
// base card, the 20 material slots and their backup, the candidates of the
// compositions reply with their composition records, the filtered and
// sorted list on show, the cost and readiness rules, and the list filters.
//
//   ReinforceModel m;
//   m.applyTop(ReinforceCodec::readTop(reply), gameData::getInstance()->reinforceCardId);
//   m.base = m.baseCandidates[0];
//   m.filter = filter_sozai;
//   m.updateSozaiList();                     // shown: the candidates that pass, sorted
//   bool placed = m.setSozai(m.shown[3]);    // a tap: in the first free slot, or out again
//   if (m.checkConfirm() == ReinforceModel::WARN) ...   // a material above rarity 2
//   std::string body = ReinforceCodec::executeBody(m.executeIds());
//
// Slots keep their places; a slot holds a card exactly when its user card
// id is above 0. The cost is the plain sum of the materials' compose costs,
// summed in 64 bits (the server's costs are 32-bit each: twenty of them
// could overflow 32 bits into a payable negative). A card without a
// composition record costs 0 and is neither a leader nor a deck card.
//
// Plain class; game thread only (the sort orders read the message table
// once, the twin test none).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Scene/CompositionCardInfo.h"
#include "Scene/EvButtonInfo.h"
#include "Scene/FilterState.h"
#include "Scene/ReinforceCodec.h"
#include "Scene/ReinforceEventReward.h"

namespace mivet {

class ReinforceModel {
public:
    static constexpr int kSlots = 20;
    static constexpr int32_t kWarnAboveRarity = 2;
    // checkConfirm's answers.
    enum Readiness { NOT_READY = 0, READY = 1, WARN = 2 };

    // ---- the data (read and written by the scene)
    FairyCardInfo base;           // "no base": user card id 0 or less
    FairyCardInfo chosenBase;     // highlighted in the base list
    FairyCardInfo shownMaterial;  // the material list's info panel
    std::array<FairyCardInfo, kSlots> materials{};
    std::array<FairyCardInfo, kSlots> backup{};
    std::vector<FairyCardInfo> baseCandidates;      // every card of the compositions reply, in reply order
    std::vector<FairyCardInfo> materialCandidates;  // what may be offered as materials for the base
    std::vector<FairyCardInfo> shown;               // the open list, filtered and sorted
    std::vector<FairyCardInfo> selected;            // filled slots in slot order (rebuildSelected)
    int32_t materialCount = 0;
    int64_t cost = 0;
    int32_t money = 0;
    FilterState filter;
    std::array<EvButtonInfo, 3> buttons{};
    std::vector<ReinforceEventReward> rewards;
    bool rewardsPending = false;
    std::string returnUrl;

    // ---- replies
    // The compositions reply: the base (then reinforceCardId's card when it
    // is a candidate; the id is 0 afterwards either way), the candidates and
    // records only when "elements" listed any, the buttons, the rewards
    // appended (pending when there are any).
    void applyTop(const ReinforceCodec::Top& top, int32_t& reinforceCardId);
    // The element costs: only when "elements" listed any, the material
    // candidates become the base candidates the reply names, in reply
    // order, each with its new cost; ids of no candidate are skipped.
    void applyCosts(const ReinforceCodec::Costs& costs);

    // ---- composition records
    void setRecords(std::vector<CompositionCardInfo> records);
    const std::vector<CompositionCardInfo>& getRecords() const { return records_; }
    // The first record of the card's user card id; null when none.
    const CompositionCardInfo* getComposeInfo(const FairyCardInfo& card) const;
    // The first record of the id gets the cost; none: nothing.
    void setComposeList(int32_t userFairyId, int32_t composeCost);
    bool isLeaderCard(const FairyCardInfo& card) const;
    bool isDeckCard(const FairyCardInfo& card) const;

    // ---- cost and readiness
    static bool isFilled(const FairyCardInfo& slot) { return slot.userFairyId > 0; }
    // Count and cost of the filled slots; a slot holding the base is emptied first.
    void calcCoin();
    // 0 without base, without materials or short of money (against the last
    // calcCoin); 2 when a material's rarity is above 2; else 1.
    int checkConfirm() const;

    // ---- material slots
    // Out of its slot when it fills one (false), else into the first free
    // slot (true) or nowhere when all 20 are full (false); then calcCoin.
    bool setSozai(const FairyCardInfo& card);
    int getSozaiSelectIndex() const;                 // the first free slot, -1 when none
    int checkSozaiSetIndex(int32_t userFairyId) const;  // the slot holding it, -1 when none
    void rebuildSelected();
    std::vector<int32_t> executeIds() const;  // filled slots' user card ids, in slot order
    // Select all from shown entry `start` on: every card not yet a
    // material goes in, until no slot is free. The shown indexes placed.
    std::vector<int> selectFrom(int start);
    // Clear all: the shown indexes of the cards that were materials (each
    // entry showing one), then every slot emptied; calcCoin.
    std::vector<int> clearAll();

    // ---- list predicates over `filter` and `base`
    bool checkFilterSettingMoto(const FairyCardInfo& card) const;
    bool checkFilterSettingSozai(const FairyCardInfo& card) const;
    // A card of rarity 3 or more, not a material card, of which another base
    // candidate (another user card id) has the same master card.
    bool checkFilterSozaiLimitbreak(const FairyCardInfo& card) const;
    bool cmpFilter(const FilterState& other) const { return FilterState::sameChoice(other, filter); }

    // ---- the shown list
    void updateKyokaList();   // from the base candidates
    void updateSozaiList();   // from the material candidates
    // The shown entries holding that card (a candidate listed twice shows twice).
    std::vector<int> shownIndexesOf(int32_t userFairyId) const;

private:
    // Master card ids held by two or more different cards of the base candidates.
    std::unordered_map<int32_t, bool> twinMasters() const;
    bool passesElementAndRarity(const FairyCardInfo& card) const;
    bool passesMaterial(const FairyCardInfo& card, const std::unordered_map<int32_t, bool>& twins) const;
    void showSorted(std::vector<const FairyCardInfo*>& passed);

    std::vector<CompositionCardInfo> records_;
    std::unordered_map<int32_t, size_t> recordIndex_;  // user card id -> first record
    std::unordered_multimap<int32_t, int> shownIndex_;   // user card id -> shown entries
};

}  // namespace mivet
