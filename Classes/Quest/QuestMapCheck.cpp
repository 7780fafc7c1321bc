/*
 * Validates quest map data and reports the first problem as text, an empty string meaning none was
 * found. check() works on the raw words: the grid's size, a start square, then gimmicks and
 * symbols, whose positions are tested against the grid. records() first confirms that the
 * length-prefixed records fit their array, and the checks of each kind rely on that while stepping
 * through it. checkWalks() needs a chip already built and probes where its walks end.
 */
#include "Quest/QuestMapCheck.h"

#include <cstdio>

#include "Quest/ChMap.h"
#include "Quest/Gimmick.h"
#include "Quest/JointDirection.h"
#include "Quest/Symbol.h"
#include "Quest/r4QuestChip.h"

namespace QuestMapCheck {

namespace {

using mivet::ChMap;
using mivet::Gimmick;
using mivet::Symbol;

template <class... A>
std::string say(const char* format, A... args) {
    // Longer messages are cut to 159 characters. The arguments go straight to snprintf, so pass
    // only numbers and C strings that match the format.
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

struct Grid {
    int w = 0, h = 0;
    const RawWords* cells = nullptr;
    bool on(long long x, long long y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Two size words come before the cells, which are stored row by row: in a grid 5 wide, cell
    // 3,2 is word 2 + 2 * 5 + 3 = 15. The coordinates are not checked here, so test them with on()
    // first.
    int type(int x, int y) const { return static_cast<uint16_t>(cells->at(2 + static_cast<std::size_t>(y) * w + x)) & kCellTypeMask; }
};

// The records of one array: count and each record's extent, checked
// against the array's length.
std::string records(const RawWords& a, const char* what, int& n) {
    n = 0;
    if (a.empty()) return "";
    n = a.at(0);
    if (n < 0 || n > kMaxRecords) return say("%s: %d records", what, n);
    std::size_t at = 1;
    for (int k = 0; k < n; ++k) {
        if (!a.has(at)) return say("%s: record %d past the end", what, k);
        const int len = a.at(at);
        // A length of 0 would leave the cursor on the same record, and a negative one would move
        // it back.
        if (len < 1) return say("%s: record %d of length %d", what, k, len);
        if (at + static_cast<std::size_t>(len) > a.size()) return say("%s: record %d past the end", what, k);
        // Each length counts its own word: with lengths 5 and 7 the records start at 1 and 6 and
        // end at 13.
        at += static_cast<std::size_t>(len);
    }
    return "";
}

std::string gimmicks(const RawWords& a, const Grid& g) {
    int n = 0;
    std::string why = records(a, "gimmicks", n);
    if (!why.empty()) return why;
    std::size_t at = 1;
    for (int k = 0; k < n; ++k) {
        const int len = a.at(at);
        const int type = static_cast<uint16_t>(a.at(at + 1)) & kCellTypeMask;
        const int x = a.at(at + 2), y = a.at(at + 3), max = a.at(at + 4);
        // The values must fit inside the record itself, since the reads below go by max; words
        // left over after them are accepted.
        if (len < Gimmick::kHeaderWords || max < 1 || len < Gimmick::kHeaderWords + max)
            return say("gimmick %d without its values (length %d, max %d)", k, len, max);
        if (!g.on(x, y)) return say("gimmick %d off the grid at %d,%d", k, x, y);
        const std::size_t v = at + Gimmick::kHeaderWords;
        if (type == Gimmick::kWarp) {
            // With a single value the row becomes -1, which on() rejects. on() also has to come
            // before type() in the test below.
            const int tx = a.at(v), ty = max >= 2 ? a.at(v + 1) : -1;
            if (!g.on(tx, ty) || !ChMap::isSquare(g.type(tx, ty)))
                return say("warp %d aimed at %d,%d, no square", k, tx, ty);
        } else if (type == Gimmick::kSwitch) {
            // Values are taken as column and row pairs; an odd last one is ignored, so max 5 gives
            // 2 pairs.
            const int pairs = max / 2;
            if (pairs > kMaxSwitchPairs) return say("switch %d with %d pairs", k, pairs);
            for (int p = 0; p < pairs; ++p) {
                const int tx = a.at(v + 2 * p), ty = a.at(v + 2 * p + 1);
                if (!g.on(tx, ty)) return say("switch %d target %d off the grid at %d,%d", k, p, tx, ty);
            }
        }
        at += static_cast<std::size_t>(len);
    }
    return "";
}

std::string symbols(const RawWords& a, const Grid& g) {
    int n = 0;
    std::string why = records(a, "symbols", n);
    if (!why.empty()) return why;
    std::size_t at = 1;
    for (int k = 0; k < n; ++k) {
        const int len = a.at(at);
        const int max = a.at(at + 3);
        // 2LL makes the sum 64-bit, so a huge max cannot overflow and pass the test.
        if (len < Symbol::kHeaderWords || max < 1 || len < Symbol::kHeaderWords + 2LL * max)
            return say("symbol %d without its path (length %d, max %d)", k, len, max);
        for (int p = 0; p < max; ++p) {
            const int x = a.at(at + Symbol::kHeaderWords + 2 * p), y = a.at(at + Symbol::kHeaderWords + 2 * p + 1);
            if (!g.on(x, y)) return say("symbol %d position %d off the grid at %d,%d", k, p, x, y);
        }
        at += static_cast<std::size_t>(len);
    }
    return "";
}

const char* endOf(mivet::r4QuestChip::WalkStatus s) {
    switch (s) {
        case mivet::r4QuestChip::WALK_EMPTY: return "ends on an empty cell";
        case mivet::r4QuestChip::WALK_OFF_GRID: return "leaves the grid";
        case mivet::r4QuestChip::WALK_TOO_LONG: return "never ends";
        default: return "fails";
    }
}

}  // namespace

std::string check(const RawWords& map, const RawWords& gimmickWords, const RawWords& symbolWords) {
    Grid g;
    g.w = map.at(0);
    g.h = map.at(1);
    g.cells = &map;
    if (map.size() < 2 || g.w < 1 || g.h < 1) return say("map of %d x %d", g.w, g.h);
    // Multiplied as 64-bit, because 70000 x 70000 is 4900000000, beyond a 32-bit int. This has to
    // pass before type() reads any cell.
    if (2 + static_cast<long long>(g.w) * g.h > static_cast<long long>(map.size()))
        return say("map of %d x %d in %zu words", g.w, g.h, map.size());
    bool start = false;
    for (int y = 0; y < g.h && !start; ++y)
        for (int x = 0; x < g.w && !start; ++x) start = g.type(x, y) == ChMap::kStart;
    if (!start) return "no start square";
    std::string why = gimmicks(gimmickWords, g);
    if (why.empty()) why = symbols(symbolWords, g);
    return why;
}

std::string checkWalks(const mivet::r4QuestChip& chip) {
    const ChMap& cells = *chip.map;
    for (const std::unique_ptr<mivet::MapObj>& c : cells.objects()) {
        if (!ChMap::isSquare(c->type)) continue;
        for (int i = 0; i < kJointCount; ++i) {
            if (!(c->joint.jointBits & kJointBits[i])) continue;
            // One joint is probed at a time, so a square with three joints is walked three times.
            // The direction in the message is the bit's index from 0, one less than the number in
            // joint.dir.
            const mivet::r4QuestChip::Walk w = chip.probe(c->x, c->y, kJointBits[i]);
            if (w.status != mivet::r4QuestChip::WALK_SQUARE)
                return say("the walk from %d,%d in direction %d %s", c->x, c->y, i, endOf(w.status));
        }
    }
    for (const std::unique_ptr<mivet::MapObj>& g : chip.gimmick->objects()) {
        // The values of these two kinds go to probe() as directions, just like the joint bits
        // above; a warp's values, by contrast, are a target position.
        if (g->type != Gimmick::kPointer && g->type != Gimmick::kTurnArrow) continue;
        for (int32_t value : g->path) {
            const mivet::r4QuestChip::Walk w = chip.probe(g->x, g->y, value);
            if (w.status != mivet::r4QuestChip::WALK_SQUARE)
                return say("the gimmick at %d,%d: value %d %s", g->x, g->y, value, endOf(w.status));
        }
    }
    return "";
}

}  // namespace QuestMapCheck
