// The numbers behind the arena hub's views that need no node: which rank
// balloon shows, how the combo is drawn, where a window zooms from, how the
// rank window shrinks for a short rank list, where the lists start, how a
// reward-detail row is dimmed and which reward-detail tab picture stands in
// for a locked tab.
//
//   using namespace mivet::ArenaViewRules;
//   Balloon b = balloonAfter(Balloon::None, upCount, downCount, lastRank);   // the first balloon
//   ComboDigits d = comboDigits(150, endAt, now);       // shown, 99: "9" and "9"
//   kite::Vec2 from = zoomStart(kWindowRank, buttonPos, windowSize);
//   float y = listOffsetY(175, 50, rankId, viewHeight, contentHeight);
//
// Pure; any thread.
#pragma once
#include <cstdint>

#include "Common/OrderTable.h"
#include "engine/Types.h"

namespace mivet {
namespace ArenaViewRules {

// ---- rank balloon
enum class Balloon { None, RankUp, RankDown };
// The balloon after `previous` (None: the top view was just built, or a
// rank-down balloon ended). The rank-up balloon applies with a rank-up
// count above 0 below the last rank, the rank-down balloon with a
// rank-down count above 0; after a rank-up balloon's pulses the rank-down
// one takes its turn when it applies. Neither applying hides the balloon.
Balloon balloonAfter(Balloon previous, int rankUpCount, int rankDownCount, bool lastRank);

// ---- combo
struct ComboDigits {
    bool shown = false;      // a running combo above 1
    bool twoDigits = false;  // 10 and more: two small digits
    int tens = 0, units = 0; // units alone below 10
};
// The combo runs while its end time is later than now; it is capped at 99.
ComboDigits comboDigits(int combo, int64_t comboEndAt, int64_t now);

// ---- windows
constexpr float kWindowX = 20, kWindowY = 70;  // where every zoomed window ends
constexpr float kZoomScale = 0.25f;
constexpr float kZoomSeconds = 0.2f;
// The node tag of a window type (0 history, 1 reward, 2 rank, 3 reward
// detail); 0 for any other type.
int windowNodeTag(int type);
// The top view's layout row a window opens from: 2, 3, 4 and 3.
int openingRow(int type);
// The zoom's far end: the button's position less half the window's size,
// 40 points further left for the rank window.
kite::Vec2 zoomStart(int type, const kite::Vec2& buttonPosition, const kite::Size& windowSize);

// The rank window's height change for n ranks: 40n - 280 up to 6 ranks
// (a shorter window), 0 from 7 on.
float rankWindowShrink(int rankCount);
// A vertical list's content offset that brings the row of `id` near the
// top of the view without scrolling past either end:
// min(0, max(base - step * id, view height - content height)).
float listOffsetY(float base, float step, int id, float viewHeight, float contentHeight);
// The history list's content height: 80 a row, at least the 320-point view.
float historyContentHeight(int rows);
// A history list gets a scroll bar once its rows fill the view.
bool historyHasScrollBar(int rows);

// The tag of a layout row's node, or kNoRow when the file has no such row
// (a short or missing file must not reach the nodes of tag 0).
constexpr int kNoRow = -2147483647;  // a tag no node carries
int layoutRowTag(const OrderTable& table, int row);

// ---- reward detail
// Tabs 1 (bonus) and 2 (stay) show their locked pictures (rows 5 and 6)
// unless the reply enabled them (rows 7 and 8); other tags pass unchanged.
int rewardDetailTag(int tag, bool rankBonusEnabled, bool stayRewardEnabled);
// A rank's row: ranks reached (id up to maxRank) are dim (100) except the
// current one; ranks not reached yet are bright (255).
int rewardDetailRowOpacity(int rankId, int currentRankId, int maxRank);

}  // namespace ArenaViewRules
}  // namespace mivet
