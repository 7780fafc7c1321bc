// Swaps texture cells inside an animation loaded in a slot, using the 12
// built-in cell tables (a die face, a square's colour, a result badge).
//
//   SSController::load(slot, 215, nullptr);
//   SSUVController::Set_UVTable(11);
//   SSUVController::Set_UVChangeEx(slot, "dice", "dice4");
//
// Changes edit the slot's SSData, so they show from the next drawn frame
// and last until the slot is loaded again. Each does nothing without a
// selected table, a known cell or a loaded slot. Static state, game thread
// only.
#pragma once
#include "engine/Types.h"

class SSUVController {
public:
    struct UVRow {
        const char* name;
        const char* group;  // not used
        const char* texture;
        int x, y, w, h;
    };
    static constexpr int kTableCount = 12;
    // Index 0 is null; each table ends with a row whose name is null.
    static const UVRow* const kTables[kTableCount + 1];

    static void Set_UVTable(int n);
    static int Get_UVTable();
    // The row of the selected table with that name, or null.
    static const UVRow* findRow(const char* cellName);

    static void Set_UVChangeEx(int slot, const char* partName, const char* cellName);
    static void Set_UVChange(int slot, const char* cellA, const char* cellB);
    static void Set_UVChange(int slot, int rowA, int rowB);
    static void Set_UVChange(int slot, const char* textureName, const kite::Rect& rect, int flags);

private:
    static void changeRows(int slot, const UVRow* a, const UVRow* b);
};
