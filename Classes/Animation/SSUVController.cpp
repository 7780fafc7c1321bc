/*
 * Rewrites the source rectangles stored in a loaded animation's frame states, so that its parts
 * draw other cells of a texture. One selected table is shared by all slots, so it has to be chosen
 * before an edit: with none selected, the edits return without a change. An edit picks its states
 * by part name, by the rectangle they hold now, or by texture, and walks the frames of the slot's
 * SSData.
 */
#include "Animation/SSUVController.h"

#include <cstring>

#include "Animation/SSController.h"
#include "Animation/SSData.h"

namespace {
int selected = 0;

// The packed image index of the texture in the slot, or -1.
int imageIndexOf(int slot, const char* texture) {
    if (!texture || !SSController::getSSBinary(slot)) return -1;
    const char* const* names = SSController::getPlayerSSimageND(slot);
    // The position in this null-ended list is what callers compare with a part's imageIndex.
    for (int i = 0; names && names[i]; ++i)
        if (std::strcmp(names[i], texture) == 0) return i;
    return -1;
}

void setRect(SSState& s, int x, int y, int w, int h) {
    s.srcX = static_cast<int16_t>(x);
    s.srcY = static_cast<int16_t>(y);
    s.srcW = static_cast<int16_t>(w);
    s.srcH = static_cast<int16_t>(h);
}
}  // namespace

// A number outside the range deselects: 13 gives 0, not table 12.
void SSUVController::Set_UVTable(int n) { selected = (n >= 1 && n <= kTableCount) ? n : 0; }

int SSUVController::Get_UVTable() { return selected; }

const SSUVController::UVRow* SSUVController::findRow(const char* cellName) {
    // kTables[0] is null, so the loop must not start without a selection.
    if (!selected || !cellName) return nullptr;
    for (const UVRow* r = kTables[selected]; r->name; ++r)
        if (std::strcmp(r->name, cellName) == 0) return r;
    return nullptr;
}

void SSUVController::Set_UVChangeEx(int slot, const char* partName, const char* cellName) {
    const UVRow* cell = findRow(cellName);
    SSData* d = SSController::getPlayerSSdata(slot);
    if (!cell || !d || !partName) return;
    int part = -1;
    for (int i = 0; i < d->partCount(); ++i)
        if (d->parts[static_cast<size_t>(i)].name == partName) {
            // Only the first part of that name is edited, but in all its states, whatever
            // rectangle they held.
            part = i;
            break;
        }
    if (part < 0) return;
    for (SSFrame& f : d->frames)
        for (SSState& s : f.states)
            if (s.part == part) setRect(s, cell->x, cell->y, cell->w, cell->h);
}

void SSUVController::Set_UVChange(int slot, const char* cellA, const char* cellB) {
    changeRows(slot, findRow(cellA), findRow(cellB));
}

void SSUVController::Set_UVChange(int slot, int rowA, int rowB) {
    if (!selected || rowA < 0 || rowB < 0) return;
    // The tables carry no length, so rows are counted up to the null name; with 5 rows, indices 0
    // to 4 pass.
    int count = 0;
    while (kTables[selected][count].name) ++count;
    if (rowA >= count || rowB >= count) return;
    changeRows(slot, &kTables[selected][rowA], &kTables[selected][rowB]);
}

void SSUVController::changeRows(int slot, const UVRow* a, const UVRow* b) {
    SSData* d = SSController::getPlayerSSdata(slot);
    if (!a || !b || !d) return;
    int image = imageIndexOf(slot, a->texture);
    if (image < 0) return;
    for (SSFrame& f : d->frames)
        for (SSState& s : f.states) {
            if (d->parts[static_cast<size_t>(s.part)].imageIndex != image) continue;
            // Only an exact match on all four values is swapped, and states already showing b stay
            // as they are.
            if (s.srcX == a->x && s.srcY == a->y && s.srcW == a->w && s.srcH == a->h) setRect(s, b->x, b->y, b->w, b->h);
        }
}

void SSUVController::Set_UVChange(int slot, const char* textureName, const kite::Rect& rect, int flags) {
    SSData* d = SSController::getPlayerSSdata(slot);
    if (!selected || !d) return;
    int image = imageIndexOf(slot, textureName);
    if (image < 0) return;
    for (SSFrame& f : d->frames)
        for (SSState& s : f.states) {
            if (d->parts[static_cast<size_t>(s.part)].imageIndex != image) continue;
            // Bit 1 sets the horizontal pair and bit 2 the vertical one, so 3 replaces the whole
            // rectangle and 0 changes nothing. Fractions are cut: 12.7 becomes 12.
            if (flags & 1) {
                s.srcX = static_cast<int16_t>(rect.origin.x);
                s.srcW = static_cast<int16_t>(rect.size.width);
            }
            if (flags & 2) {
                s.srcY = static_cast<int16_t>(rect.origin.y);
                s.srcH = static_cast<int16_t>(rect.size.height);
            }
        }
}
