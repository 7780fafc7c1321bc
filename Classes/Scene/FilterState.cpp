/*
 * Defines the stored filters of the two card lists and puts them back to their starting values.
 */
#include "Scene/FilterState.h"

namespace mivet {

FilterState filter_base;
FilterState filter_sozai;
bool filter_init = true;

// Any new field that changes what a list shows has to be compared here too.
bool FilterState::sameChoice(const FilterState& a, const FilterState& b) {
    return a.element == b.element && a.rarityChoice == b.rarityChoice && a.sortOrder == b.sortOrder &&
           a.hideMaxLevel == b.hideMaxLevel && a.levelOneOnly == b.levelOneOnly && a.materialOnly == b.materialOnly &&
           a.hideDeckCards == b.hideDeckCards && a.hideFreeSkill == b.hideFreeSkill && a.hideTwins == b.hideTwins;
}

void resetStoredFilters() {
    filter_base = FilterState();
    filter_sozai = FilterState();
    filter_init = true;
}

}  // namespace mivet
