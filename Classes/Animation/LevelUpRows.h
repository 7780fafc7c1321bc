// The level-up animation's texts and rows: the maxima that changed, in
// order (stamina, line cost, fellows), take its rows "param_01" to
// "param_03" (cells of UV table 8), each with its value before and after
// as texts 3 + 2r and 4 + 2r; texts 9 and 10 are the levels, text 0 the
// number of rows left empty.
//
//   SSController::load(slot, 24, images);
//   LevelUpRows::show(slot, {50, 42, 21, 12}, {53, 43, 21, 13});   // two rows
//
// Static animation state (SSUVController, SSUserDataManager): game thread only.
#pragma once

namespace LevelUpRows {

struct Values {
    int maxStamina = 0, maxLineCost = 0, maxFellow = 0, level = 0;
};

// Fills the animation loaded in `slot`; gives the number of rows shown.
int show(int slot, const Values& before, const Values& after);

}  // namespace LevelUpRows
