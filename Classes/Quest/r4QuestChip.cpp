/*
 * Builds the three map tables and walks along path pieces to the next stop. Get_ObjectFromAngle
 * and probe share walk: the first records the cells and keeps the status, the second leaves the
 * object unchanged. A walk is a chain of straight legs, each begun by a turning piece, under one
 * step budget.
 */
#include "Quest/r4QuestChip.h"

#include "Common/PrintMsg.h"

namespace mivet {

namespace {
const char* const kSource = PRINT_MSG_SOURCE("Quest/r4QuestChip");
}

r4QuestChip::r4QuestChip(const RawWords& mapRaw, const RawWords& gimmickRaw, const RawWords& symbolRaw)
    : map(std::make_unique<ChMap>()),
      gimmick(std::make_unique<Gimmick>()),
      symbol(std::make_unique<Symbol>()),
      current(std::make_unique<MapObj>()) {
    map->createObject(mapRaw);
    gimmick->createObject(gimmickRaw);
    symbol->createObject(symbolRaw);
}

r4QuestChip::~r4QuestChip() = default;

void r4QuestChip::Copy_ToCurrentPointData(const MapObj* obj) {
    if (!obj) return;
    current->type = obj->type;
    current->joint = obj->joint;
    current->visible = obj->visible;
    current->x = obj->x;
    current->y = obj->y;
}

MapObj* r4QuestChip::Get_ObjectFromAngle(const MapObj* from, int direction, bool collect) {
    if (!from) {
        lastStatus_ = WALK_NO_START;
        return nullptr;
    }
    const Walk w = walk(from->x, from->y, direction, collect, true, map->getRawDataLength());
    lastStatus_ = w.status;
    if (w.status != WALK_SQUARE && w.status != WALK_EMPTY) {
        Print_Msg(2, kSource, __LINE__, "walk from %d,%d dir %d stopped (%d)", from->x, from->y, direction, w.status);
        return nullptr;
    }
    // A walk that turned gives null although it succeeded; walkStatus tells this null from a
    // failed walk.
    return w.turned ? nullptr : w.end;
}

r4QuestChip::Walk r4QuestChip::probe(int x, int y, int direction) const {
    // The cast is sound because walk writes to members only when record is true.
    return const_cast<r4QuestChip*>(this)->walk(x, y, direction, false, false, map->getRawDataLength());
}

// budget: cells that may be stepped onto before the walk counts as endless.
// A turning piece starts the next leg from itself in its own direction.
r4QuestChip::Walk r4QuestChip::walk(int x, int y, int direction, bool collect, bool record, int budget) {
    Walk out;
    for (;;) {
        const JointStep step = kJointSteps[jointIndexOf(direction)];
        MapObj* turn = nullptr;
        for (int j = 1; !turn; ++j) {
            // j starts at 1, so the starting cell is not examined. The 64-bit sum cannot overflow
            // before the bounds test.
            const long long cx = x + static_cast<long long>(j) * step.dx;
            const long long cy = y + static_cast<long long>(j) * step.dy;
            if (cx < 0 || cy < 0 || cx >= map->width() || cy >= map->height()) {
                out.end = nullptr;
                out.status = WALK_OFF_GRID;
                return out;
            }
            // The count runs on across legs, so pieces that turn into each other cannot loop for
            // ever: with a budget of 9, the tenth step is refused.
            if (out.cells >= budget) {
                out.end = nullptr;
                out.status = WALK_TOO_LONG;
                return out;
            }
            ++out.cells;
            MapObj* cell = map->cellAt(static_cast<int>(cx), static_cast<int>(cy));
            if (cell->type <= ChMap::kLastSquare) {
                if (collect && record) stops.push_back(cell);
                out.end = cell;
                out.status = cell->type == 0 ? WALK_EMPTY : WALK_SQUARE;
                return out;
            }
            if (cell->type <= ChMap::kLastStraight) {
                if (record) pieces.push_back(cell);
                continue;
            }
            // When the caller passed collect as false, the first turning piece goes into neither
            // list.
            if (collect && record) {
                stops.push_back(cell);
                pieces.push_back(cell);
            }
            turn = cell;
            x = static_cast<int>(cx);
            y = static_cast<int>(cy);
        }
        out.turned = true;
        // From the first turn on, stops is filled whatever the caller passed, so a recorded walk
        // that turned and ended on a cell has that cell last in stops.
        collect = true;
        direction = turn->joint.jointBits;
    }
}

}  // namespace mivet
