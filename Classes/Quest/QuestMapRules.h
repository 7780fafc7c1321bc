// The quest map's decisions that need no screen: what counts as a tap on
// the map window, the experience bar's fill, where the grid's tiles and
// background go on the map sprite, how far the map scrolls, what the drop
// counters count and where they stand, and the header's limits.
//
//   if (QuestMapRules::hitMaskingInside(p) && !QuestMapRules::movedBeyondTap(start, p)) ...   // a tap
//   expBar->updateExpBar(QuestMapRules::expBarPercent(gd->userProfile));
//   kite::Vec2 at = QuestMapRules::tilePosition(column, row, height);   // on the map sprite
//   int n = QuestMapRules::normalCardNum(record);
//
// Map sprite units: a cell is 10 wide and 9 high; the sprite is drawn at
// scale 2.2, so the scroll content is 2.2 times the sprite's extent. Plain
// functions; any thread.
#pragma once
#include "Common/QuestInfo_.h"
#include "Common/UserProfile.h"
#include "engine/Types.h"

namespace QuestMapRules {

// ---- touches
constexpr float kTapMove = 10.0f;  // points along x or y; more is a drag
// The map window (also where the map frame and sprite stand).
constexpr kite::Rect kMaskingRect(0, 3, 320, 240);
inline kite::Rect getMaskingRect() { return kMaskingRect; }
// Edges included.
inline bool hitMaskingInside(const kite::Vec2& p) { return kMaskingRect.containsPoint(p); }
// The touch moved strictly more than 10 points along x or along y.
bool movedBeyondTap(const kite::Vec2& start, const kite::Vec2& end);

// ---- header
constexpr int kTopLevel = 999;
constexpr int kMaxShownMoney = 9999999;
// EXP x 100 / (max - min EXP) of the level; 0 when that span is below 1;
// 100 from level 999.
float expBarPercent(const UserProfile& profile);
// The x of badge slot i inside the title, for the badge's and the title's widths.
float badgeSlotX(int i, float badgeWidth, float titleWidth);

// ---- the map sprite
constexpr float kMapScale = 2.2f;          // the map sprite's scale
constexpr float kBackgroundScale = 0.455f;
constexpr float kCellWidth = 10.0f;
constexpr float kCellHeight = 9.0f;
constexpr float kGridBottom = 4.5f + 27.0f;  // the bottom row's centre above the sprite's foot
constexpr float kContentWidth = 704.0f;
constexpr float kSquareScale = 0.45f;
constexpr float kPieceScale = 0.3f;
// The centre of the cell's tile (row 0 the top row of a map of `rows` rows).
kite::Vec2 tilePosition(int column, int row, int rows);
// The scroll content's height for a map of `rows` rows: (rows x 9 + 31.5) x 2.2.
float contentHeight(int rows);
// Background tiles stacked over the first, for a tile `tileHeight` high
// (picture points); none when it has no height.
int backgroundTileCount(int rows, float tileHeight);
// The y of further background tile i.
float backgroundTileY(int i, float tileHeight, float bottomHeight);
// The map view's vertical offset that centres a point `y` high on the map
// sprite, held to -(content - view) .. 0.
float scrollOffsetFor(float spriteY, float spriteScaleY, float content, float view);

// ---- the grid's pictures (squares 1 to 17, pieces 18 to 30)
// The square's tile; null for any other type.
const char* squareTile(int type);
// Its icon; null for a square without one (2, 3, 12, 13, 14 to 16). The
// goal shows the boss while one waits.
const char* squareIcon(int type, bool bossActive);
// Whether the square's icon jumps and stands on a shadow: not the start's
// nor the goal's.
inline bool squareIconJumps(int type) { return type != 1 && type != 17; }
// A visited square's picture (lit, or its one-way arrow lit); null when a
// visit leaves the tile as it is.
const char* visitedTile(int type);
// Whether a visited square's icon stays (the die's and the goal's).
inline bool visitedKeepsIcon(int type) { return type == 9 || type == 17; }
// A path piece's tile and the trail mark it keeps once passed; null for
// any other type.
const char* pieceTile(int type);
const char* pieceTrail(int type);
// A gimmick's picture: pointers, turn arrows (before their value is
// shown) and switches as placed, warps armed or used; null for another type.
const char* gimmickPicture(int type, bool armed);
// A turn arrow's picture for its value (512 up, 1024 right, 256 left),
// "_on" once fired; null for another value.
const char* turnArrowPicture(int value, bool armed);

// ---- drops
bool isCard(const QuestInfo_::Card& c);        // "Fairy" or "Oval"
int getItemNum(const QuestInfo_& q);           // drops that are no card
int getNormalCardNum(const QuestInfo_& q);     // cards of rarity below 3
int getRareCardNum(const QuestInfo_& q);       // cards of rarity above 2
constexpr int kMaxEventItems = 999999;
// The stage's own quantity plus the quantities of the "Item" drops of that
// id (a drop's id is its entryValue1, its quantity its entryValue2), at most
// 999,999.
int getEventItemNum(const QuestInfo_& q, int itemId, int stageQuantity);
// The x of the drop counters (items, normal, rare) and their icons: the
// rare pair moves 5 points right once the normal count has two digits.
struct CounterPlaces {
    float itemLabel, normalLabel, rareLabel;
    float itemIcon, normalIcon, rareIcon;
};
CounterPlaces counterPlaces(int normalCards);

}  // namespace QuestMapRules
