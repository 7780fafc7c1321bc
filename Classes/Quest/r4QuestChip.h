// The quest map's model: the grid, the gimmicks and the symbols built from
// the stage's three arrays, the player's current point, and the walk from a
// square along the path pieces to the next square.
//
//   // the three arrays checked first (QuestMapCheck::check), then:
//   mivet::r4QuestChip chip(mapWords, gimmickWords, symbolWords);
//   chip.pieces.clear(); chip.stops.clear();
//   mivet::MapObj* next = chip.Get_ObjectFromAngle(chip.current.get(), 0x0400, true);
//   // next: the square reached going right, or null when the walk turned on
//   // the way; then chip.stops.back() is where it ended.
//   chip.Copy_ToCurrentPointData(chip.stops.back());
//
// The walk: from a cell, step in the first direction whose bit is set
// (left when none) until a cell of type 17 or below (a square; an empty
// cell also ends it); straight pieces (18 to 21) are passed and listed in
// pieces; a turning piece (22 and above) ends the step there and a new walk
// starts from it in the direction of its own joint bits, collecting. With
// collect set, stops lists every turning piece and the cell where the walk
// ended, in walking order. The caller clears both lists before a walk.
//
// A walk never leaves the grid nor runs past W x H cells: a map whose walks
// would is refused before it is played (QuestMapCheck::checkWalks); on such
// a map a walk stops there, reports it (walkStatus) and returns null.
//
// Owns its three tables and the current point; the lists and the objects'
// sprites are references. Game thread.
#pragma once
#include <memory>
#include <vector>

#include "Quest/ChMap.h"
#include "Quest/Gimmick.h"
#include "Quest/MapObj.h"
#include "Quest/RawWords.h"
#include "Quest/Symbol.h"

namespace mivet {

class r4QuestChip {
public:
    // How a walk ended.
    enum WalkStatus {
        WALK_SQUARE = 0,    // on a square (types 1 to 17)
        WALK_EMPTY = 1,     // on an empty cell (type 0)
        WALK_OFF_GRID = 2,  // it would leave the grid
        WALK_TOO_LONG = 3,  // it passed W x H cells (pieces turning in a ring)
        WALK_NO_START = 4,  // it started from nothing
    };
    struct Walk {
        MapObj* end = nullptr;  // the cell it ended on (square or empty), null when it failed
        bool turned = false;    // it met a turning piece on the way
        WalkStatus status = WALK_NO_START;
        int cells = 0;          // cells stepped onto
    };

    r4QuestChip(const RawWords& mapRaw, const RawWords& gimmickRaw, const RawWords& symbolRaw);
    ~r4QuestChip();
    r4QuestChip(const r4QuestChip&) = delete;
    r4QuestChip& operator=(const r4QuestChip&) = delete;

    // A menu or dialog of the map is open (the map scene sets and clears it).
    int32_t menuOpen = 0;
    std::unique_ptr<ChMap> map;
    std::unique_ptr<Gimmick> gimmick;
    std::unique_ptr<Symbol> symbol;
    // The player's point: a copy of the current square's type, joint,
    // visible, x and y; its sprite is the player's piece.
    std::unique_ptr<MapObj> current;
    std::vector<MapObj*> pieces;  // the path pieces the last walk passed
    std::vector<MapObj*> stops;   // its turning pieces and last cell; the last entry is the destination

    // Type, joint, visible, x and y of obj into current (not its id or sprites).
    void Copy_ToCurrentPointData(const MapObj* obj);
    // The walk (above): the square reached straight, or null when the walk
    // turned (or failed).
    MapObj* Get_ObjectFromAngle(const MapObj* from, int direction, bool collect);
    // The same walk from a column and row, without touching the two lists:
    // where it ends and how (the map's check and the gimmicks' aim use it).
    Walk probe(int x, int y, int direction) const;
    // How the last Get_ObjectFromAngle ended.
    WalkStatus walkStatus() const { return lastStatus_; }

private:
    Walk walk(int x, int y, int direction, bool collect, bool record, int budget);

    WalkStatus lastStatus_ = WALK_SQUARE;
};

}  // namespace mivet
