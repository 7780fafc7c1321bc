// What the reinforce scene's two card lists show: the element, a rarity
// ceiling, one of the 16 card sort orders (UtilFunc::WebCompFairyType) and
// six switches. The base list and the material list each keep one for the
// life of the process (filter_base, filter_sozai); a list copies its
// stored filter when it opens and the filter window writes it back.
//
//   mivet::FilterState f = mivet::filter_sozai;
//   f.rarityChoice = 2;                    // rarities up to 3
//   bool same = mivet::FilterState::sameChoice(f, mivet::filter_sozai);
//
// Stored values at start (resetStoredFilters puts them back): form 0, page
// 0, page count 1, element 3 (all), rarity choice 1 (up to 2), sort order
// 13 (acquisition order, newest first), hide max level and hide deck cards
// on, the other four switches off; filter_init true until the first
// reinforce scene has applied its first-visit defaults.
//
// Game thread only (the stored filters are process-wide).
#pragma once
#include <cstdint>

namespace mivet {

struct FilterState {
    static constexpr int32_t kElementAll = 3;
    static constexpr int32_t kRarityAll = 0;
    static constexpr int32_t kSortAcquisition = 13;
    enum Form { FORM_BASE = 0, FORM_MATERIAL = 1 };

    int32_t form = FORM_BASE;
    int32_t page = 0;        // carried along; no control changes it
    int32_t pageCount = 1;   // carried along; no control changes it
    int32_t reserved = 0;
    int32_t element = kElementAll;  // 3 all, else the element that passes (0 power, 1 technique, 2 speed)
    int32_t rarityChoice = 1;       // 0 all; 1, 2, 3: rarity at most 2, 3, 4
    int32_t sortOrder = kSortAcquisition;
    bool hideMaxLevel = true;       // base list
    bool levelOneOnly = false;      // material list
    bool materialOnly = false;      // material list: material cards only
    bool hideDeckCards = true;      // material list
    bool hideFreeSkill = false;     // material list
    bool hideTwins = false;         // material list

    // The highest rarity the choice lets through; -1: every rarity.
    static int32_t rarityCeiling(int32_t choice) { return choice == kRarityAll ? -1 : choice + 1; }
    // Equal in what the lists show: element, rarity choice, sort order and
    // the six switches (form, page, page count and the reserved field aside).
    static bool sameChoice(const FilterState& a, const FilterState& b);
};

extern FilterState filter_base;
extern FilterState filter_sozai;
extern bool filter_init;

// The stored filters and filter_init as at process start (for tests).
void resetStoredFilters();

}  // namespace mivet
