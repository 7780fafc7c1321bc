/*
 * Packs the maxima that changed into consecutive rows and hands their numbers over through the
 * static work data, so a later call overwrites what an earlier one set.
 */
#include "Animation/LevelUpRows.h"

#include <cstdio>

#include "Animation/SSUVController.h"
#include "Animation/SSUserDataManager.h"

namespace LevelUpRows {

namespace {
constexpr int kUVTable = 8;
}

int show(int slot, const Values& before, const Values& after) {
    SSUVController::Set_UVTable(kUVTable);
    const struct {
        int from, to;
        const char* cell;
    } rows[] = {{before.maxStamina, after.maxStamina, "param_stm"},
                {before.maxLineCost, after.maxLineCost, "param_cst"},
                {before.maxFellow, after.maxFellow, "param_frd"}};
    int shown = 0;
    for (const auto& r : rows) {
        if (r.from == r.to) continue;
        // With stamina 50 to 53, line cost 42 to 43 and fellows unchanged, texts 3 and 4 get 50
        // and 53, texts 5 and 6 get 42 and 43, and text 0 ends as 1.
        SSUserDataManager::setWorkData(3 + 2 * shown, r.from);
        SSUserDataManager::setWorkData(4 + 2 * shown, r.to);
        char cell[24];
        // Numbered by shown, not by the place in the table, so a skipped maximum leaves no gap.
        std::snprintf(cell, sizeof cell, "param_0%d", shown + 1);
        SSUVController::Set_UVChange(slot, cell, r.cell);
        ++shown;
    }
    SSUserDataManager::setWorkData(9, before.level);
    SSUserDataManager::setWorkData(10, after.level);
    SSUserDataManager::setWorkData(0, 3 - shown);
    return shown;
}

}  // namespace LevelUpRows
