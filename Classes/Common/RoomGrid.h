// The character room's data grid as plain records and rules: the room part
// of the server's replies (UserRoom), the 7 x 5 field of cells (GRID_DATA)
// with the placement of the server's entries ring by ring from the centre
// (round_map), the two grids whose difference is the collection to report,
// the screen-space hit zones of the tilted field, the room rank and its
// gauge. The room scene and its field layer (TakeData) show what these
// rules decide; tests drive them without the engine.
//
//   UserRoom room;
//   RoomGrid::setResultRoom(room, JSON::getObject(reply, "user_room"));
//   RoomGrid grid;
//   grid.setUpSegmentData(room);            // current grid placed, received grid = current
//   grid.collect(17);                       // the centre cell taken
//   picojson::object body = grid.reportBody(segment);   // {"crop_data_fields": [...], "segment": n}
//   grid.markSent();                        // what was reported counts as sent
//   for (int cell : RoomGrid::touchedCells(collectable, x, y, true)) ...   // a swipe's cells
//   RoomRankState rank = RoomGrid::setRoomLvTable(gameData::getInstance()->roomRanks, total);
//
// Field positions: column x 5 + row, 7 columns (0 left) and 5 rows (0
// nearest the player, at the bottom of the screen). A cell's level: any
// negative value locked, 0 empty, 1 to 5 data of that grade (a higher
// value is clamped to 5 where the field shows it); only 1 to 5 can be
// collected.
//
// Plain values; any thread.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "Common/JSON.h"
#include "Common/RoomRankInfo.h"

// One cell of the field.
struct GRID_DATA {
    int32_t level = -1;
    int32_t amount = -1;
    int32_t position = 0;  // the server entry (data field index) the cell shows
};

// The room part of a server reply ("user_room").
struct UserRoom {
    static constexpr int kFields = 35;
    int32_t segment = 0;
    int32_t total_segment = 0;
    // (level, amount) in the server's order; (-1, -1) is a locked field.
    int32_t data_fields[kFields][2];
    UserRoom() {
        for (auto& field : data_fields) field[0] = field[1] = -1;
    }
};

// What the field layer keeps of each cell.
struct MONO_TAKE_DATA {
    bool collectable = false;
    int32_t level = -1;
};

// The current room rank: its number and total-segment bounds. top: the
// total lies past every rank (or there is no rank): the gauge stays full
// and no rank-up follows.
struct RoomRankState {
    int32_t rank = 0;
    int32_t maxTotal = 0;
    int32_t minTotal = 0;
    bool top = false;
};

class RoomGrid {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 5;
    static constexpr int kCells = 35;
    static constexpr int kMaxSegment = 999999;
    static constexpr int kTopGrade = 5;

    // Server entry i shows on field position round_map[i].
    static const int round_map[kCells];
    // round_map[i]; -1 for an index outside 0 to 34.
    static int getDataRoundIndex(int i);

    // ---- reading a reply
    // Fills room from a "user_room" object: "segment", "total_segment"
    // (whole numbers, held in the int range) and "data_fields", an array of
    // [level, amount] pairs. Every field is first (-1, -1); entry i of the
    // array fills field i, at most 35 are taken; an entry that is not an
    // array of exactly two numbers stays locked. An empty object leaves all
    // 35 locked and both segments 0.
    static void setResultRoom(UserRoom& room, const picojson::object& userRoom);
    // A segment as the room shows it: held to 0 to 999999.
    static int32_t clampSegment(int64_t segment);

    // ---- the two grids
    // What the field shows (changed as cells are collected) and the copy
    // taken whenever server data was applied or a report went out.
    GRID_DATA current[kCells];
    GRID_DATA received[kCells];

    // Field i takes data field i, the entries are placed (setDataRound),
    // and the received grid becomes a copy of the current one.
    void setUpSegmentData(const UserRoom& room);
    // Reorders a grid holding data field i in cell i: cell round_map[i]
    // becomes (level i, amount i, server position i).
    static void setDataRound(GRID_DATA grid[kCells]);
    // A collected cell: level 0, amount 0 (positions outside the field: nothing).
    void collect(int position);
    // The amounts to report, in server order: element i is the received
    // amount of the cell showing server entry i when it differs from the
    // current amount, else 0.
    std::array<int32_t, kCells> collected() const;
    // {"segment": segment, "crop_data_fields": collected()}.
    picojson::object reportBody(int32_t segment) const;
    // The collection counts as reported: received grid = current grid.
    void markSent();
    // Some cell's amount differs between the two grids.
    bool hasPending() const;

    // ---- cells
    static int32_t clampLevel(int32_t level);  // into [-1, 5]
    static bool isCollectable(int32_t level) { return level >= 1; }
    // The tile picture of a level: "dh_grid_blank.png" locked,
    // "dh_grid_1.png" to "dh_grid_4.png", "dh_grid_red.png" from 5; null
    // for an empty cell.
    static const char* tilePicture(int32_t level);

    // ---- hit zones: screen rectangles of the tilted cells
    struct Zone {
        float x = 0, y = 0, w = 0, h = 0;  // lower left corner and size
        // Strictly inside.
        bool contains(float px, float py) const { return x < px && px < x + w && y < py && py < y + h; }
    };
    static constexpr float kZoneWidth = 45;
    // The left x of a zone of the column whose bottom is at y: the far
    // rows narrow toward the centre as the tilt does.
    static float changePostionX2(float y, int column);
    static Zone hitZone(int position);
    // The cells a touch at (x, y) collects, in the order it collects them:
    // each collectable cell scores the number of five sample points (the
    // point and the corners of a 20-point square around it) inside its
    // zone; scanning the cells in position order, a cell scoring above the
    // best so far raises it. A moving touch collects every such cell, a
    // began touch only the last one.
    static std::vector<int> touchedCells(const bool collectable[kCells], float x, float y, bool moving);

    // ---- rank
    // The first entry from 1 on whose maximum is above 0 and at least the
    // total. Past every such entry: the highest rank with its bounds,
    // marked top; without ranks: rank 0, bounds 0, top.
    static RoomRankState setRoomLvTable(const std::vector<RoomRankInfo>& ranks, int64_t total);
    // The gauge's percentage: (total - min) x 100 / (max - min) with a
    // negative numerator and a denominator of 0 or less counted as 1,
    // held to 0 to 100; 100 at the top.
    static float gaugePercent(const RoomRankState& rank, int64_t total);
    // The total has passed the rank's maximum into a higher rank (past the
    // top rank it only marks the rank as the top: rankTop).
    static bool rankRises(const std::vector<RoomRankInfo>& ranks, const RoomRankState& rank, int64_t total);
    static bool rankTop(const std::vector<RoomRankInfo>& ranks, const RoomRankState& rank, int64_t total);
    // The cell a new rank opens: round_map[n - 1] with n the open-cell
    // count of the list entry at that rank's position; -1 when there is no
    // such entry or n is outside 1 to 35.
    static int unlockPosition(const std::vector<RoomRankInfo>& ranks, int rank);

    // a + floor(r x (b - a + 1) / 2^31), in 64 bits: a draw r of lrand48
    // (0 to 2^31 - 1) as an integer in [a, b].
    static int scaledRandom(long r, int a, int b);
};
