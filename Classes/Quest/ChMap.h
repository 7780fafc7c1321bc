// The quest map's grid: one object per cell of "stage_dat" (W, H, then W x H
// cell words row by row; row 0 the top), in cell order.
//
//   mivet::ChMap cells;
//   cells.createObject(mapWords);
//   mivet::MapObj* c = cells.cellAt(4, 2);   // the cell at column 4, row 2; null off the grid
//   if (c && c->type >= 1 && c->type <= 17) ...   // a square
//
// Each cell: type = low byte, the joint of bits 8-13, shown unless bit 14
// or 15 is set, both sprites cleared; x and y are set for every cell whose
// type is not 0 (empty cells keep 0, 0, as the map generator leaves them).
// Game thread.
#pragma once
#include "Quest/r4ChipBase.h"

namespace mivet {

class ChMap : public r4ChipBase<ChMap> {
public:
    // Cell types: squares, straight pieces, turning pieces.
    static constexpr int kFirstSquare = 1;
    static constexpr int kStart = 1;
    static constexpr int kGoal = 17;
    static constexpr int kLastSquare = 17;
    static constexpr int kLastStraight = 21;
    static constexpr int kLastPiece = 30;

    static bool isSquare(int type) { return type >= kFirstSquare && type <= kLastSquare; }
    static bool isPiece(int type) { return type > kLastSquare && type <= kLastPiece; }

    void initObject() override;
    // W x H (0 when either is below 1).
    int getRawDataLength() const override;
    RawWords getRawData() const override { return raw_.from(2); }

    int width() const { return raw_.at(0); }
    int height() const { return raw_.at(1); }
    bool onGrid(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
    MapObj* cellAt(int x, int y) const;
};

}  // namespace mivet
