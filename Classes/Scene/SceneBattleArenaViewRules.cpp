/*
 * Pure calculations for the arena hub: each function turns counts, times, sizes or ids into a
 * choice or a coordinate and keeps nothing between calls. Where the past matters, as in
 * balloonAfter, the caller passes the previous value in.
 */
#include "Scene/SceneBattleArenaViewRules.h"

#include <algorithm>

namespace mivet {
namespace ArenaViewRules {

Balloon balloonAfter(Balloon previous, int rankUpCount, int rankDownCount, bool lastRank) {
    const bool up = rankUpCount > 0 && !lastRank;
    const bool down = rankDownCount > 0;
    // Tested before the rank-up case, so the two balloons alternate when both apply; the other way
    // round, rank-up would win every turn.
    if (previous == Balloon::RankUp && down) return Balloon::RankDown;
    if (up) return Balloon::RankUp;
    // The last rank has no rank-up to count down to: only the rank-down
    // warning can show there, and nothing when it does not apply either.
    return down ? Balloon::RankDown : Balloon::None;
}

ComboDigits comboDigits(int combo, int64_t comboEndAt, int64_t now) {
    ComboDigits d;
    if (comboEndAt <= now || combo <= 1) return d;
    // A combo of 150 is cut to 99, giving tens 9 and units 9; a combo of 7 leaves tens at 0 and
    // units at 7.
    const int shown = std::min(combo, 99);
    d.shown = true;
    d.twoDigits = shown >= 10;
    d.tens = shown / 10;
    d.units = d.twoDigits ? shown % 10 : shown;
    return d;
}

int windowNodeTag(int type) {
    switch (type) {
        case 0: return 20140419;
        case 1: return 20140420;
        case 2: return 20140421;
        case 3: return 20140422;
        default: return 0;
    }
}

int openingRow(int type) {
    switch (type) {
        case 0: return 2;
        case 2: return 4;
        default: return 3;
    }
}

kite::Vec2 zoomStart(int type, const kite::Vec2& buttonPosition, const kite::Size& windowSize) {
    kite::Vec2 start(buttonPosition.x - windowSize.width / 2, buttonPosition.y - windowSize.height / 2);
    // With the button at (160, 115) and a 280 x 340 window, the start is (20, -55), or (-20, -55)
    // for type 2.
    if (type == 2) start.x -= 40;
    return start;
}

float rankWindowShrink(int rankCount) { return rankCount <= 6 ? 40.0f * rankCount - 280.0f : 0.0f; }

float listOffsetY(float base, float step, int id, float viewHeight, float contentHeight) {
    // With base 175, step 50, view 320 and content 1000, id 5 gives -75, id 1 is held at 0 and id
    // 30 at -680. Content shorter than the view also gives 0.
    return std::min(0.0f, std::max(base - step * static_cast<float>(id), viewHeight - contentHeight));
}

float historyContentHeight(int rows) { return std::max(80.0f * static_cast<float>(rows), 320.0f); }

bool historyHasScrollBar(int rows) { return 80 * rows >= 320; }

int layoutRowTag(const OrderTable& table, int row) {
    if (row < 0 || row >= table.NumData || row >= OrderTable::MAX_ORDER || table.Data[row].Type == 0) return kNoRow;
    return table.Data[row].Tag;
}

int rewardDetailTag(int tag, bool rankBonusEnabled, bool stayRewardEnabled) {
    if (tag == 5 && rankBonusEnabled) return 7;
    if (tag == 6 && stayRewardEnabled) return 8;
    return tag;
}

int rewardDetailRowOpacity(int rankId, int currentRankId, int maxRank) {
    if (rankId == currentRankId) return 255;
    return rankId <= maxRank ? 100 : 255;
}

}  // namespace ArenaViewRules
}  // namespace mivet
