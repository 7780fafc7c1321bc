/*
 * Turns a room reply into a 7 by 5 field, tracks what is taken from it, and answers touch and rank
 * questions. Data runs from setResultRoom into a UserRoom, through setUpSegmentData into the two
 * grids, and out through reportBody in the server's order. collect changes only the current grid;
 * the received one keeps the earlier amounts until markSent, so a report has to be built before
 * that call.
 */
#include "Common/RoomGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

// A permutation of 0 to 34, so placing 35 entries fills each cell exactly once. 17 is column 3,
// row 2; the next eight complete the 3 x 3 block around it.
const int RoomGrid::round_map[RoomGrid::kCells] = {17, 16, 18, 12, 22, 13, 11, 21, 23, 8, 7, 6,
                                                   26, 27, 28, 29, 24, 19, 14, 9,  4,  3,  2,
                                                   1,  0,  5,  10, 15, 20, 25, 30, 31, 32, 33, 34};

namespace {

// A number of a reply as an int: truncated, held in the int range; false
// for any other kind.
bool wholeNumber(const picojson::value& v, int32_t& out) {
    double d = 0;
    if (v.is<int64_t>()) {
        const int64_t i = v.get<int64_t>();
        out = static_cast<int32_t>(std::max<int64_t>(std::numeric_limits<int32_t>::min(),
                                                     std::min<int64_t>(std::numeric_limits<int32_t>::max(), i)));
        return true;
    }
    if (!v.is<double>()) return false;
    d = std::trunc(v.get<double>());
    // NaN would fail both comparisons below and reach the cast, which is undefined for it;
    // infinities end at the int32 limits.
    if (std::isnan(d)) return false;
    if (d >= static_cast<double>(std::numeric_limits<int32_t>::max())) out = std::numeric_limits<int32_t>::max();
    else if (d <= static_cast<double>(std::numeric_limits<int32_t>::min())) out = std::numeric_limits<int32_t>::min();
    else out = static_cast<int32_t>(d);
    return true;
}

}  // namespace

int RoomGrid::getDataRoundIndex(int i) { return i >= 0 && i < kCells ? round_map[i] : -1; }

// ---------------------------------------------------------------- reading

void RoomGrid::setResultRoom(UserRoom& room, const picojson::object& userRoom) {
    room = UserRoom();
    room.segment = JSON::getInteger(userRoom, "segment");
    room.total_segment = JSON::getInteger(userRoom, "total_segment");
    auto it = userRoom.find("data_fields");
    if (it == userRoom.end() || !it->second.is<picojson::array>()) return;
    const picojson::array& fields = it->second.get<picojson::array>();
    const size_t n = std::min<size_t>(fields.size(), UserRoom::kFields);
    for (size_t i = 0; i < n; ++i) {
        if (!fields[i].is<picojson::array>()) continue;
        const picojson::array& pair = fields[i].get<picojson::array>();
        // Both numbers land in locals first, so a pair with one bad half leaves the field at (-1,
        // -1), not half filled.
        int32_t level = 0, amount = 0;
        if (pair.size() != 2 || !wholeNumber(pair[0], level) || !wholeNumber(pair[1], amount)) continue;
        room.data_fields[i][0] = level;
        room.data_fields[i][1] = amount;
    }
}

int32_t RoomGrid::clampSegment(int64_t segment) {
    return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(kMaxSegment, segment)));
}

// ---------------------------------------------------------------- the grids

void RoomGrid::setUpSegmentData(const UserRoom& room) {
    for (int i = 0; i < kCells; ++i) {
        current[i].level = room.data_fields[i][0];
        current[i].amount = room.data_fields[i][1];
    }
    // Placement comes before markSent because collected() reads the server positions from the
    // received grid.
    setDataRound(current);
    markSent();
}

void RoomGrid::setDataRound(GRID_DATA grid[kCells]) {
    // The copy is needed because writes run ahead of reads: entry 0 goes to cell 17 while entry 17
    // has yet to move to cell 19.
    GRID_DATA copy[kCells];
    std::copy(grid, grid + kCells, copy);
    for (int i = 0; i < kCells; ++i) {
        GRID_DATA& cell = grid[round_map[i]];
        cell.level = copy[i].level;
        cell.amount = copy[i].amount;
        cell.position = i;
    }
}

void RoomGrid::collect(int position) {
    if (position < 0 || position >= kCells) return;
    current[position].level = 0;
    current[position].amount = 0;
}

std::array<int32_t, RoomGrid::kCells> RoomGrid::collected() const {
    std::array<int32_t, kCells> out{};
    for (int p = 0; p < kCells; ++p) {
        const int server = received[p].position;
        if (server < 0 || server >= kCells) continue;
        // The full received amount goes out, not a difference: with 40 from entry 0 on cell 17,
        // collect(17) makes out[0] 40. A cell whose received amount was already 0 reports nothing.
        if (received[p].amount != current[p].amount) out[static_cast<size_t>(server)] = received[p].amount;
    }
    return out;
}

picojson::object RoomGrid::reportBody(int32_t segment) const {
    picojson::object body;
    JSON::setObject(body, "segment", static_cast<int>(segment));
    picojson::array fields;
    for (int32_t amount : collected()) JSON::setArray(fields, static_cast<int>(amount));
    JSON::setObject(body, "crop_data_fields", fields);
    return body;
}

void RoomGrid::markSent() { std::copy(current, current + kCells, received); }

bool RoomGrid::hasPending() const {
    for (int p = 0; p < kCells; ++p)
        if (received[p].amount != current[p].amount) return true;
    return false;
}

// ---------------------------------------------------------------- cells

int32_t RoomGrid::clampLevel(int32_t level) { return std::max(-1, std::min(kTopGrade, level)); }

const char* RoomGrid::tilePicture(int32_t level) {
    static const char* const kGrades[] = {"dh_grid_1.png", "dh_grid_2.png", "dh_grid_3.png", "dh_grid_4.png"};
    if (level < 0) return "dh_grid_blank.png";
    if (level == 0) return nullptr;
    if (level >= kTopGrade) return "dh_grid_red.png";
    return kGrades[level - 1];
}

// ---------------------------------------------------------------- hit zones

float RoomGrid::changePostionX2(float y, int column) {
    // At y 80 the factor is 1 and columns start 45 apart; at y 130 it is about 0.906, so column 3
    // starts near 137.4 instead of 135. Offsets shrink toward x 160.
    return ((480.0f - (y - 80.0f)) / 480.0f * 290.0f + 30.0f) * (45.0f * static_cast<float>(column) - 160.0f) / 320.0f +
           160.0f;
}

RoomGrid::Zone RoomGrid::hitZone(int position) {
    Zone z;
    if (position < 0 || position >= kCells) return z;
    const int column = position / kRows;
    const int row = position % kRows;
    float bottom = 130;
    // Rows are 28, 26, 24, 22 and 20 points high from the front, so row 2 starts at 130 + 28 + 26
    // = 184. The zone height below is one less, leaving a gap between rows.
    for (int r = 0; r < row; ++r) bottom += static_cast<float>(2 * (14 - r));
    z.y = bottom;
    z.h = static_cast<float>(2 * (14 - row) - 1);
    // The width stays 45 while the columns draw together, so neighbouring zones in a row overlap
    // and touchedCells has to rank them.
    z.w = kZoneWidth;
    z.x = changePostionX2(bottom, column);
    return z;
}

std::vector<int> RoomGrid::touchedCells(const bool collectable[kCells], float x, float y, bool moving) {
    const float points[5][2] = {{x - 10, y + 10}, {x + 10, y + 10}, {x - 10, y - 10}, {x + 10, y - 10}, {x, y}};
    std::vector<int> out;
    int best = 0;
    int remembered = -1;
    for (int p = 0; p < kCells; ++p) {
        if (!collectable[p]) continue;
        const Zone zone = hitZone(p);
        int hits = 0;
        for (const auto& pt : points)
            if (zone.contains(pt[0], pt[1])) ++hits;
        // A tie keeps the earlier cell, and best starting at 0 shuts out cells without a hit.
        // Scores 2, 2, 4, 3 make a moving touch collect the first and third cell, a began touch
        // the third.
        if (hits <= best) continue;
        best = hits;
        if (moving) out.push_back(p);
        else remembered = p;
    }
    if (!moving && remembered >= 0) out.push_back(remembered);
    return out;
}

// ---------------------------------------------------------------- rank

RoomRankState RoomGrid::setRoomLvTable(const std::vector<RoomRankInfo>& ranks, int64_t total) {
    RoomRankState state;
    const RoomRankInfo* highest = nullptr;
    for (size_t i = 1; i < ranks.size(); ++i) {
        const RoomRankInfo& r = ranks[i];
        if (r.maxTotalSegment <= 0) continue;
        if (!highest || r.maxTotalSegment > highest->maxTotalSegment) highest = &r;
        // The first match in list order wins, so the maxima have to ascend. With 100 and 300, a
        // total of 100 gives the first rank, 101 the second and 301 the top.
        if (r.maxTotalSegment >= total) {
            state.rank = r.rank;
            state.maxTotal = r.maxTotalSegment;
            state.minTotal = r.minTotalSegment;
            return state;
        }
    }
    state.top = true;
    if (highest) {
        state.rank = highest->rank;
        state.maxTotal = highest->maxTotalSegment;
        state.minTotal = highest->minTotalSegment;
    }
    return state;
}

float RoomGrid::gaugePercent(const RoomRankState& rank, int64_t total) {
    if (rank.top) return 100.0f;
    double a = static_cast<double>(total) - rank.minTotal;
    double b = static_cast<double>(rank.maxTotal) - rank.minTotal;
    // With bounds 100 and 300, a total of 150 gives 25 percent, and 90 gives 0.5 because its
    // numerator becomes 1.
    if (a < 0) a = 1;
    if (b <= 0) b = 1;
    return static_cast<float>(std::max(0.0, std::min(100.0, a * 100.0 / b)));
}

bool RoomGrid::rankRises(const std::vector<RoomRankInfo>& ranks, const RoomRankState& rank, int64_t total) {
    // Past the last rank the lookup returns the highest one, so a room already at that rank does
    // not rise and rankTop answers true instead.
    return !rank.top && total > rank.maxTotal && setRoomLvTable(ranks, total).rank > rank.rank;
}

bool RoomGrid::rankTop(const std::vector<RoomRankInfo>& ranks, const RoomRankState& rank, int64_t total) {
    return !rank.top && total > rank.maxTotal && !rankRises(ranks, rank, total);
}

int RoomGrid::unlockPosition(const std::vector<RoomRankInfo>& ranks, int rank) {
    if (rank < 0 || static_cast<size_t>(rank) >= ranks.size()) return -1;
    const int n = ranks[static_cast<size_t>(rank)].dataFieldGrid;
    if (n < 1 || n > kCells) return -1;
    return round_map[n - 1];
}

int RoomGrid::scaledRandom(long r, int a, int b) {
    // The + 1 makes b reachable: for 1 to 6 the largest draw gives 1 + 5 = 6.
    const int64_t span = static_cast<int64_t>(b) - a + 1;
    return static_cast<int>(a + ((static_cast<int64_t>(r) * span) >> 31));
}
