/*
 * Keeps the reinforce scene's card data and turns it into lists, slots and a price. Replies fill
 * the candidates and composition records; the filters and sort order then turn candidates into the
 * shown list, together with an index from user card id to shown positions. Taps, select all and
 * clear all change the material slots and end in calcCoin, whose sum checkConfirm later compares
 * with the money. Code that changes the base, the slots or the compose costs directly must call
 * calcCoin itself before relying on the cost.
 */
#include "Scene/ReinforceModel.h"

#include <algorithm>
#include <utility>

#include "Common/UtilFunc.h"

namespace mivet {

// ---------------------------------------------------------------- replies

void ReinforceModel::applyTop(const ReinforceCodec::Top& top, int32_t& reinforceCardId) {
    base = top.base;
    // With nothing listed, the candidates and records of an earlier reply stay in use.
    if (top.listed > 0) {
        baseCandidates.clear();
        materialCandidates.clear();
        std::vector<CompositionCardInfo> records;
        records.reserve(top.candidates.size());
        baseCandidates.reserve(top.candidates.size());
        for (const ReinforceCodec::Candidate& c : top.candidates) {
            baseCandidates.push_back(c.card);
            records.push_back(c.record);
        }
        // Until applyCosts narrows it, the material list offers the same cards as the base list.
        materialCandidates = baseCandidates;
        setRecords(std::move(records));
    }
    // This runs after the lists are replaced, so the id is looked up among the new candidates. If
    // it matches none, the base stays the one the reply gave.
    if (reinforceCardId > 0) {
        for (const FairyCardInfo& c : baseCandidates) {
            if (c.userFairyId != reinforceCardId) continue;
            base = c;
            break;
        }
        reinforceCardId = 0;
    }
    buttons = top.buttons;
    rewardsPending = false;
    for (const ReinforceEventReward& r : top.rewards) rewards.push_back(r);
    // Only this reply's rewards decide the flag; entries still in the list from an earlier reply
    // don't raise it.
    rewardsPending = !top.rewards.empty();
}

// Works on the candidates and records applyTop stored, so it has to come after it. The slots' cost
// is not summed again here; it follows the new costs at the next calcCoin.
void ReinforceModel::applyCosts(const ReinforceCodec::Costs& costs) {
    if (costs.listed == 0) return;
    std::unordered_map<int32_t, size_t> candidateOf;
    // emplace keeps the first position when a user card id occurs twice, which matches the record
    // index built in setRecords.
    for (size_t i = 0; i < baseCandidates.size(); ++i) candidateOf.emplace(baseCandidates[i].userFairyId, i);
    materialCandidates.clear();
    for (const ReinforceCodec::Cost& c : costs.costs) {
        auto it = candidateOf.find(c.userFairyId);
        if (it == candidateOf.end()) continue;
        setComposeList(c.userFairyId, c.composeCost);
        materialCandidates.push_back(baseCandidates[it->second]);
    }
}

// ---------------------------------------------------------------- records

void ReinforceModel::setRecords(std::vector<CompositionCardInfo> records) {
    records_ = std::move(records);
    recordIndex_.clear();
    for (size_t i = 0; i < records_.size(); ++i) recordIndex_.emplace(records_[i].userFairyId, i);
}

// The pointer goes into records_, so it must not be kept across a call of setRecords.
const CompositionCardInfo* ReinforceModel::getComposeInfo(const FairyCardInfo& card) const {
    auto it = recordIndex_.find(card.userFairyId);
    return it == recordIndex_.end() ? nullptr : &records_[it->second];
}

void ReinforceModel::setComposeList(int32_t userFairyId, int32_t composeCost) {
    auto it = recordIndex_.find(userFairyId);
    if (it != recordIndex_.end()) records_[it->second].composeCost = composeCost;
}

bool ReinforceModel::isLeaderCard(const FairyCardInfo& card) const {
    const CompositionCardInfo* r = getComposeInfo(card);
    return r && r->leader;
}

bool ReinforceModel::isDeckCard(const FairyCardInfo& card) const {
    const CompositionCardInfo* r = getComposeInfo(card);
    return r && r->inDeck;
}

// ---------------------------------------------------------------- cost and readiness

void ReinforceModel::calcCoin() {
    cost = 0;
    materialCount = 0;
    for (FairyCardInfo& slot : materials) {
        // A card can't be its own material. If slot 4 holds user card 11 and 11 becomes the base,
        // slot 4 is emptied here and adds neither to the count nor to the cost.
        if (base.userFairyId > 0 && base.userFairyId == slot.userFairyId) slot = FairyCardInfo();
        if (!isFilled(slot)) continue;
        ++materialCount;
        if (const CompositionCardInfo* r = getComposeInfo(slot)) cost += r->composeCost;
    }
}

int ReinforceModel::checkConfirm() const {
    if (base.userFairyId <= 0) return NOT_READY;
    bool any = false, warn = false;
    for (const FairyCardInfo& slot : materials) {
        if (!isFilled(slot)) continue;
        any = true;
        warn = warn || slot.rarity > kWarnAboveRarity;
    }
    // Money equal to the cost is enough: 500 against 500 passes, 499 does not. Money is widened so
    // that the comparison is made in 64 bits.
    if (!any || static_cast<int64_t>(money) < cost) return NOT_READY;
    return warn ? WARN : READY;
}

// ---------------------------------------------------------------- material slots

int ReinforceModel::getSozaiSelectIndex() const {
    for (int i = 0; i < kSlots; ++i)
        if (!isFilled(materials[static_cast<size_t>(i)])) return i;
    return -1;
}

int ReinforceModel::checkSozaiSetIndex(int32_t userFairyId) const {
    // Empty slots carry an id of 0 or less too, so without this test such an id could match an
    // empty slot as if it held the card.
    if (userFairyId <= 0) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (materials[static_cast<size_t>(i)].userFairyId == userFairyId) return i;
    return -1;
}

// Works as a toggle. With slots 0 to 4 filled, setting the card of slot 2 again empties that slot,
// and the next new card goes into slot 2, not 5.
bool ReinforceModel::setSozai(const FairyCardInfo& card) {
    bool placed = false;
    const int at = checkSozaiSetIndex(card.userFairyId);
    if (at >= 0) {
        materials[static_cast<size_t>(at)] = FairyCardInfo();
    } else if (card.userFairyId > 0) {
        const int free = getSozaiSelectIndex();
        if (free >= 0) {
            materials[static_cast<size_t>(free)] = card;
            placed = true;
        }
    }
    calcCoin();
    return placed;
}

// selected is a copy that doesn't follow the slots; it has to be rebuilt after they change.
void ReinforceModel::rebuildSelected() {
    selected.clear();
    for (const FairyCardInfo& slot : materials)
        if (isFilled(slot)) selected.push_back(slot);
}

std::vector<int32_t> ReinforceModel::executeIds() const {
    std::vector<int32_t> ids;
    for (const FairyCardInfo& slot : materials)
        if (isFilled(slot)) ids.push_back(slot.userFairyId);
    return ids;
}

std::vector<int> ReinforceModel::selectFrom(int start) {
    std::vector<int> placed;
    const int n = static_cast<int>(shown.size());
    for (int i = std::max(0, start); i < n; ++i) {
        if (getSozaiSelectIndex() < 0) break;
        // Without this skip setSozai would take a card that is already a material out again. It
        // also passes over the second entry of a card shown twice. With 18 slots filled, start 5
        // and entry 5 already a material, entries 6 and 7 are placed and the loop ends at 8.
        if (checkSozaiSetIndex(shown[static_cast<size_t>(i)].userFairyId) >= 0) continue;
        if (setSozai(shown[static_cast<size_t>(i)])) placed.push_back(i);
    }
    calcCoin();
    return placed;
}

std::vector<int> ReinforceModel::clearAll() {
    std::vector<int> unmarked;
    for (FairyCardInfo& slot : materials) {
        if (!isFilled(slot)) continue;
        // The positions must be read before the slot is emptied, as the id is lost with it. They
        // come out in slot order, not in list order.
        for (int i : shownIndexesOf(slot.userFairyId)) unmarked.push_back(i);
        slot = FairyCardInfo();
    }
    calcCoin();
    return unmarked;
}

// ---------------------------------------------------------------- predicates

bool ReinforceModel::passesElementAndRarity(const FairyCardInfo& card) const {
    if (filter.element != FilterState::kElementAll && card.element != filter.element) return false;
    const int32_t ceiling = FilterState::rarityCeiling(filter.rarityChoice);
    // A negative ceiling means no rarity limit.
    return ceiling < 0 || card.rarity <= ceiling;
}

bool ReinforceModel::checkFilterSettingMoto(const FairyCardInfo& card) const {
    if (filter.hideMaxLevel && card.level == card.maxLevel) return false;
    if (card.sozaiCard) return false;
    return passesElementAndRarity(card);
}

// The map has an entry for each master card among the base candidates, and the bool tells whether
// it has twins, so finding a key is not enough. If user cards 11, 11 and 12 share master card 7,
// the repeated 11 leaves the flag false and 12 sets it.
std::unordered_map<int32_t, bool> ReinforceModel::twinMasters() const {
    // One pass: the first owner of each master card, and whether another card holds it too.
    std::unordered_map<int32_t, std::pair<int32_t, bool>> owners;
    owners.reserve(baseCandidates.size());
    for (const FairyCardInfo& c : baseCandidates) {
        auto it = owners.emplace(c.fairyId, std::make_pair(c.userFairyId, false)).first;
        if (it->second.first != c.userFairyId) it->second.second = true;
    }
    std::unordered_map<int32_t, bool> twins;
    twins.reserve(owners.size());
    for (const auto& o : owners) twins.emplace(o.first, o.second.second);
    return twins;
}

// Scans the base candidates on each call, where passesMaterial gets the same answer from the
// prepared map.
bool ReinforceModel::checkFilterSozaiLimitbreak(const FairyCardInfo& card) const {
    if (card.sozaiCard || card.rarity <= kWarnAboveRarity) return false;
    for (const FairyCardInfo& c : baseCandidates)
        if (c.fairyId == card.fairyId && c.userFairyId != card.userFairyId) return true;
    return false;
}

bool ReinforceModel::passesMaterial(const FairyCardInfo& card, const std::unordered_map<int32_t, bool>& twins) const {
    if (isLeaderCard(card)) return false;
    if (filter.hideDeckCards && isDeckCard(card)) return false;
    if (filter.materialOnly && !card.sozaiCard) return false;
    if (filter.levelOneOnly && card.level > 1) return false;
    if (filter.hideTwins && !card.sozaiCard && card.rarity > kWarnAboveRarity) {
        // Material candidates are base candidates: two holders of the
        // master card mean another card than this one holds it.
        auto it = twins.find(card.fairyId);
        if (it != twins.end() && it->second) return false;
    }
    if (filter.hideFreeSkill && card.freeSkillId > 0) return false;
    if (!passesElementAndRarity(card)) return false;
    return card.userFairyId != base.userFairyId;
}

// Builds the twin map for a single card; for a whole list updateSozaiList builds it once and
// shares it.
bool ReinforceModel::checkFilterSettingSozai(const FairyCardInfo& card) const {
    return passesMaterial(card, filter.hideTwins ? twinMasters() : std::unordered_map<int32_t, bool>());
}

// ---------------------------------------------------------------- the shown list

void ReinforceModel::showSorted(std::vector<const FairyCardInfo*>& passed) {
    // Pointers are sorted, not the records: a card is a few hundred bytes.
    // std::sort is not stable, as the lists have always been.
    const UtilFunc::CompFairyFunc compare = UtilFunc::getWebCompFairyFunc(filter.sortOrder);
    std::sort(passed.begin(), passed.end(),
              [compare](const FairyCardInfo* a, const FairyCardInfo* b) { return compare(*a, *b); });
    // The pointers lead into a candidate list and must never lead into shown, whose cards are
    // destroyed here before the copying starts.
    shown.clear();
    shown.reserve(passed.size());
    shownIndex_.clear();
    shownIndex_.reserve(passed.size());
    for (const FairyCardInfo* c : passed) {
        // The size before push_back is the position the card is about to take, so the index entry
        // has to be made first.
        shownIndex_.emplace(c->userFairyId, static_cast<int>(shown.size()));
        shown.push_back(*c);
    }
}

void ReinforceModel::updateKyokaList() {
    std::vector<const FairyCardInfo*> passed;
    passed.reserve(baseCandidates.size());
    for (const FairyCardInfo& c : baseCandidates)
        if (checkFilterSettingMoto(c)) passed.push_back(&c);
    showSorted(passed);
}

void ReinforceModel::updateSozaiList() {
    std::vector<const FairyCardInfo*> passed;
    passed.reserve(materialCandidates.size());
    const std::unordered_map<int32_t, bool> twins = filter.hideTwins ? twinMasters() : std::unordered_map<int32_t, bool>();
    for (const FairyCardInfo& c : materialCandidates)
        if (passesMaterial(c, twins)) passed.push_back(&c);
    showSorted(passed);
}

std::vector<int> ReinforceModel::shownIndexesOf(int32_t userFairyId) const {
    std::vector<int> out;
    auto range = shownIndex_.equal_range(userFairyId);
    for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
    // The multimap promises no order among entries of the same id, so sorting gives the positions
    // from the top of the list down.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace mivet
