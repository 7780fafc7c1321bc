/*
 * Pure calculations for the quest map: experience and header positions, map geometry, picture
 * choice by type, and drop counts. The geometry functions share one set of constants, so
 * tilePosition, contentHeight and the background functions agree only while they are changed
 * together. The picture lookups return pointers to string literals, or null when there is nothing
 * to draw. The drop counters run over the filled part of the quest's card array and share isCard
 * to split it. Nothing here keeps state, so calls may come in any order.
 */
#include "Quest/QuestMapRules.h"

#include <cmath>

namespace QuestMapRules {

// Each axis is compared by itself, not the distance: a move of (10, 10) covers about 14 points yet
// still counts as a tap, while (10.5, 0) does not.
bool movedBeyondTap(const kite::Vec2& start, const kite::Vec2& end) {
    return std::fabs(end.x - start.x) > kTapMove || std::fabs(end.y - start.y) > kTapMove;
}

// The level test comes first, so the experience limits do not matter at the top level. The span is
// taken in long long, so the subtraction cannot overflow int, and a span below 1 returns before
// the division. exp is used as it stands, without taking minExp off: with minExp 100, maxExp 300
// and exp 50 the span is 200 and the result is 25.
float expBarPercent(const UserProfile& p) {
    if (p.level >= kTopLevel) return 100.0f;
    const long long span = static_cast<long long>(p.maxExp) - p.minExp;
    if (span < 1) return 0.0f;
    return static_cast<float>(p.exp) * 100.0f / static_cast<float>(span);
}

// Slots are one badge width plus 4 apart. With a badge 40 wide and a title 200 wide, slot 0 is at
// 200 - 20 - 150 = 30 and slot 1 at 74.
float badgeSlotX(int i, float badgeWidth, float titleWidth) {
    return (badgeWidth + 4) * static_cast<float>(i) + titleWidth - badgeWidth / 2 - 150;
}

// Rows count from the top while y grows upwards, hence rows - 1 - row. In a map of 5 rows, column
// 2 of row 0 lands at (25, 67.5), and the bottom row, 4, at y 31.5.
kite::Vec2 tilePosition(int column, int row, int rows) {
    return kite::Vec2(static_cast<float>(column) * kCellWidth + kCellWidth / 2,
                      static_cast<float>(rows - 1 - row) * kCellHeight + kGridBottom);
}

// The foot margin is scaled along with the rows: 20 rows give (180 + 31.5) x 2.2 = 465.3.
float contentHeight(int rows) { return (static_cast<float>(rows) * kCellHeight + kGridBottom) * kMapScale; }

// The negated test also turns away NaN, so the division always has a positive divisor. The 1 is
// added before truncating: 20 rows are 180 high, a tile of 100 scales to 45.5, and 180 / 45.5 + 1
// = 4.96 gives 4 tiles.
int backgroundTileCount(int rows, float tileHeight) {
    const float scaled = tileHeight * kBackgroundScale;
    if (!(scaled > 0)) return 0;
    return static_cast<int>(static_cast<float>(rows) * kCellHeight / scaled + 1);
}

// The step between tiles is cut to a whole number, so it is never longer than the scaled tile and
// opens no gap. With a tile of 100 and a bottom of 60, tile 0 is at 72.8 and tile 1 at 117.8, a
// step of 45 rather than 45.5.
float backgroundTileY(int i, float tileHeight, float bottomHeight) {
    return (tileHeight + bottomHeight) * kBackgroundScale +
           static_cast<float>(i) * static_cast<float>(static_cast<int>(tileHeight * kBackgroundScale));
}

// For a sprite at 100 with scale 2.2, content 465.3 and view 240, the offset is -220 + 120 = -100,
// inside -225.3 to 0. The clamp to 0 must come last: when the content is shorter than the view,
// lowest is positive, and this order still ends at 0.
float scrollOffsetFor(float spriteY, float spriteScaleY, float content, float view) {
    float y = -(spriteY * spriteScaleY) + view / 2;
    const float lowest = -(content - view);
    if (y < lowest) y = lowest;
    if (y > 0) y = 0;
    return y;
}

// Indexed directly by type, so the entries must stay in type order and the bounds in the return
// must follow the array's size. Slot 0 is only a filler.
const char* squareTile(int type) {
    static const char* const kTiles[18] = {nullptr,
                                           "grid_blue.png",           // 1 start
                                           "grid_of.png",             // 2 event
                                           "grid_of.png",             // 3 plain
                                           "grid_yellow.png",         // 4
                                           "grid_yellow.png",         // 5
                                           "grid_cyan.png",           // 6
                                           "grid_cyan.png",           // 7
                                           "grid_green.png",          // 8
                                           "grid_green.png",          // 9 die
                                           "grid_pink.png",           // 10
                                           "grid_purple.png",         // 11
                                           "grid_of.png",             // 12 hidden switch
                                           "grid_on.png",             // 13 lit
                                           "grid_way1up_off.png",     // 14 one-way up
                                           "grid_way1left_off.png",   // 15 one-way left
                                           "grid_way1right_off.png",  // 16 one-way right
                                           "grid_blue.png"};          // 17 goal
    return type >= 1 && type <= 17 ? kTiles[type] : nullptr;
}

// bossActive matters for type 17 alone.
const char* squareIcon(int type, bool bossActive) {
    switch (type) {
        case 1: return "point_start.png";
        case 4: case 5: return "point_yellow.png";
        case 6: case 7: return "point_cyan.png";
        case 8: return "point_green.png";
        case 9: return "point_dice.png";
        case 10: return "point_pink.png";
        case 11: return "point_purple.png";
        case 17: return bossActive ? "point_enemy3.png" : "point_goal.png";
        default: return nullptr;
    }
}

// The choice goes by type, not by the picture shown: 2 and 3 share a tile in squareTile, but only
// 2 changes when visited.
const char* visitedTile(int type) {
    switch (type) {
        case 2: case 11: case 12: case 13: return "grid_on.png";
        case 14: return "grid_way1up_on.png";
        case 15: return "grid_way1left_on.png";
        case 16: return "grid_way1right_on.png";
        default: return nullptr;
    }
}

namespace {
struct PiecePictures {
    const char* tile;
    const char* trail;
};
// Entry 0 belongs to type 18. A new piece needs its row at the right index and a wider range in
// both pieceTile and pieceTrail. Types 20 to 22 share a tile and differ only in their trail.
const PiecePictures kPieces[13] = {
    {"line_horizon.png", "line_horizon2.png"},            // 18
    {"line_virtical.png", "line_virtical2.png"},          // 19
    {"line_cross.png", "quest_map_lbar2.png"},            // 20
    {"line_cross.png", "quest_map_rbar2.png"},            // 21
    {"line_cross.png", "line_cross2.png"},                // 22
    {"line_lefttop.png", "line_lefttop2.png"},            // 23
    {"line_righttop.png", "line_righttop2.png"},          // 24
    {"line_bottomright.png", "line_bottomright2.png"},    // 25
    {"line_bottomleft.png", "line_bottomleft2.png"},      // 26
    {"line_leftvirtical.png", "line_leftvirtical2.png"},  // 27
    {"linehorizontop.png", "linehorizontop2.png"},        // 28
    {"line_rightvirtical.png", "line_rightvirtical2.png"},  // 29
    {"line_bottomhorizon.png", "line_bottomhorizon2.png"},  // 30
};
}  // namespace

const char* pieceTile(int type) { return type >= 18 && type <= 30 ? kPieces[type - 18].tile : nullptr; }
const char* pieceTrail(int type) { return type >= 18 && type <= 30 ? kPieces[type - 18].trail : nullptr; }

// armed changes only type 3, and the armed state is the "_off" picture. Types 1 and 2 look alike
// here; turnArrowPicture tells the directions apart by value.
const char* gimmickPicture(int type, bool armed) {
    switch (type) {
        case 1: case 2: return "grid_trn2up_off.png";
        case 3: return armed ? "grid_warp2_off.png" : "grid_warp2_on.png";
        case 4: return "grid_of.png";
        default: return nullptr;
    }
}

// Values are matched whole, not as bits, so a sum such as 768 gives null.
const char* turnArrowPicture(int value, bool armed) {
    switch (value) {
        case 512: return armed ? "grid_trn2up_off.png" : "grid_trn2up_on.png";
        case 1024: return armed ? "grid_trn2right_off.png" : "grid_trn2right_on.png";
        case 256: return armed ? "grid_trn2left_off.png" : "grid_trn2left_on.png";
        default: return nullptr;
    }
}

bool isCard(const QuestInfo_::Card& c) { return c.entryKind == "Fairy" || c.entryKind == "Oval"; }

namespace {
template <class F>
int countDrops(const QuestInfo_& q, F keep) {
    // The stored count is held to 0 .. kMaxCards before it is used as a bound, so a negative or
    // oversized count cannot lead the loop outside cards.
    const int n = q.cardCount < 0 ? 0 : q.cardCount > QuestInfo_::kMaxCards ? QuestInfo_::kMaxCards : q.cardCount;
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (keep(q.cards[i])) ++count;
    return count;
}
}  // namespace

// Any kind that isCard does not know counts as an item, an empty kind included. Each counted drop
// therefore falls to exactly one of the item, normal and rare counters.
int getItemNum(const QuestInfo_& q) {
    return countDrops(q, [](const QuestInfo_::Card& c) { return !isCard(c); });
}

int getNormalCardNum(const QuestInfo_& q) {
    return countDrops(q, [](const QuestInfo_::Card& c) { return isCard(c) && c.rarity < 3; });
}

int getRareCardNum(const QuestInfo_& q) {
    return countDrops(q, [](const QuestInfo_::Card& c) { return isCard(c) && c.rarity > 2; });
}

// The sum is kept in long long and capped before it is narrowed, so large quantities cannot wrap.
// A stage quantity of 999,998 with a matching drop of 5 gives 999,999. Only the upper end is
// capped.
int getEventItemNum(const QuestInfo_& q, int itemId, int stageQuantity) {
    long long total = stageQuantity;
    const int n = q.cardCount < 0 ? 0 : q.cardCount > QuestInfo_::kMaxCards ? QuestInfo_::kMaxCards : q.cardCount;
    for (int i = 0; i < n; ++i)
        if (q.cards[i].entryKind == "Item" && q.cards[i].entryValue1 == itemId) total += q.cards[i].entryValue2;
    if (total > kMaxEventItems) total = kMaxEventItems;
    return static_cast<int>(total);
}

CounterPlaces counterPlaces(int normalCards) {
    if (normalCards > 9) return {34, 61, 93, 11, 39, 72};
    return {34, 61, 88, 11, 39, 67};
}

}  // namespace QuestMapRules
