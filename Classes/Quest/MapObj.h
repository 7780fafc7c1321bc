// One object of the quest map: a cell (square or path piece), a gimmick on
// a square, or a symbol wandering along its path.
//
//   mivet::MapObj* g = chip->gimmick->getObjectDataFromXY(4, 7);
//   int current = g->path[g->counters["count"]];   // a pointer's direction now
//   g->visible = 0;                                 // a gimmick fires once: disarmed
//
// visible means, by table: cells shown; gimmicks armed; symbols present
// (set when their sprite is made, cleared once met). x and y are the
// column and row (row 0 the top); a symbol's are where it starts. The two
// node references are the sprites on the map, not owned (the node tree
// owns them). Plain record; game thread.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Quest/JointInfo.h"

namespace kite {
class Node;
}

namespace mivet {

struct MapObj {
    uint8_t id = 0;       // symbols: the sequence number; 0 otherwise
    uint8_t type = 0;     // low byte of the type word
    uint8_t visible = 0;
    int32_t x = 0;
    int32_t y = 0;
    JointInfo joint;      // cells and gimmicks
    // Gimmicks: "max", "count", "reverse"; symbols: "max", "count"; cells: none.
    std::map<std::string, int32_t> counters;
    // Gimmicks: their values; symbols: x then y of each path position.
    std::vector<int32_t> path;
    kite::Node* sprite = nullptr;      // tile, gimmick picture, symbol holder, or the piece
    kite::Node* iconSprite = nullptr;  // squares: the holder of their icon

    // The counter, 0 when it is not there (never inserts it).
    int32_t counter(const char* name) const {
        auto it = counters.find(name);
        return it == counters.end() ? 0 : it->second;
    }
};

}  // namespace mivet
