// One row of the master "room_ranks" table. The list starts with an
// all-zero placeholder, so rank n sits at index n.
#pragma once
#include <cstdint>

struct RoomRankInfo {
    int32_t id = 0;
    int32_t rank = 0;
    int32_t maxTotalSegment = 0;
    int32_t minTotalSegment = 0;
    int32_t dataFieldGrid = 0;  // open cells of the room's data grid at this rank
};
