/*
 * Computes positions for the reinforce scene from numbers alone: the two card grids, the range of
 * entries to load or select at a scroll offset, the reward popup and the small thumbnails. Heights
 * grow upwards, so rows are placed by subtracting from the top, and a scroll offset is negative
 * while content lies below the view. The height from contentHeight has to be handed to entryCentre
 * and selectAllStart for the same grid and count, or their results will not match the list on
 * screen.
 */
#include "Scene/ReinforceLayout.h"

#include <algorithm>
#include <cmath>

#include "Common/UtilFunc.h"

namespace mivet {

namespace {

constexpr float kSelectAllView = 200;
constexpr int kPerRow = 5;
constexpr int kRewardsPerRow = 5;
constexpr float kRewardStartY = -10;
constexpr float kRewardLabelX = 15;
constexpr float kLinePitch = 16, kLabelGap = 20;
constexpr float kIconPitch = 45, kIconFirstX = 55, kIconRowGap = 50;
constexpr float kIconLabelX = 35, kIconLabelDrop = 12;
constexpr float kPopupContent = 200;
constexpr float kThumbLeft = 15.5f, kThumbPitchX = 29, kThumbTop = 202, kThumbPitchY = 40;
constexpr int kThumbsPerRow = 10;

}  // namespace

const ReinforceLayout::Grid& ReinforceLayout::baseGrid() {
    // The values are matched to Grid's fields by position, so reordering that struct changes the
    // layout without a compile error.
    static const Grid g{320, 182, 102, 5, 59, 78, 40, 40, 55, 70, 2};
    return g;
}

const ReinforceLayout::Grid& ReinforceLayout::materialGrid() {
    static const Grid g{320, 200, 130, 5, 60, 60, 41, 30, 55, 55, 1};
    return g;
}

float ReinforceLayout::contentHeight(const Grid& grid, int n) {
    // Rounds up to whole rows: 11 entries in 5 columns give 15 / 5 = 3 rows.
    const int rows = n <= 0 ? 0 : (n + grid.columns - 1) / grid.columns;
    return std::max(grid.viewH, static_cast<float>(rows) * grid.rowHeight);
}

kite::Vec2 ReinforceLayout::entryCentre(const Grid& grid, int i, float contentHeight) {
    // Row 0 is the top one: with 5 columns, entry 7 is in column 2 of row 1.
    const int column = i % grid.columns, row = i / grid.columns;
    return kite::Vec2(grid.firstX + grid.columnStep * static_cast<float>(column),
                      contentHeight - grid.firstY - grid.rowHeight * static_cast<float>(row));
}

int ReinforceLayout::lazyLast(int n, float offsetY, const Grid& grid) {
    if (n <= 0) return -1;
    const double below = std::floor(-static_cast<double>(offsetY)) / grid.rowHeight;
    // Takes the entries hidden below the view off the count, less extraRows rows as a margin. With
    // 100 entries, a row height of 55, one extra row and offset -550, below is 10 and k is 100 -
    // 45 = 55.
    const double k = n - std::floor((below - grid.extraRows) * kPerRow);
    // Held to 0..n - 1 while still a double, because converting one too large for an int is
    // undefined.
    return static_cast<int>(std::max(0.0, std::min(static_cast<double>(n - 1), k)));
}

int ReinforceLayout::selectAllStart(int n, float contentHeight, float offsetY) {
    // f is the share of the content from its bottom up to the view's top edge. For 100 entries,
    // height 1100 and offset -350 it is 550 / 1100 = 0.5, so the start is floor(20 * 0.5) * 5 =
    // 50, the first entry of a row.
    const double f = contentHeight > 0 ? (kSelectAllView - offsetY) / contentHeight : 0;
    const double s = std::floor(std::floor(n / static_cast<double>(kPerRow)) * (1 - f)) * kPerRow;
    return static_cast<int>(std::max(0.0, std::min(static_cast<double>(n), s)));
}

std::string ReinforceLayout::levelText(const FairyCardInfo& card) {
    return card.level == card.maxLevel ? std::string("Lv.MAX") : "Lv." + std::to_string(card.level);
}

ReinforceLayout::RewardLayout ReinforceLayout::layoutRewards(const std::vector<ReinforceEventReward>& rewards,
                                                             const std::function<bool(const std::string&)>& iconLoads) {
    RewardLayout out;
    // y is the running top edge and falls below 0 as rewards are added; endY and height are taken
    // from it at the end.
    float y = rewards.empty() ? 0 : kRewardStartY;
    for (const ReinforceEventReward& r : rewards) {
        if (r.type == 1) {
            if (r.message.empty()) continue;
            out.items.push_back({RewardItem::LABEL, kRewardLabelX, y, r.message});
            std::string counted = r.message;  // CountString changes what it counts
            y -= kLinePitch * static_cast<float>(UtilFunc::CountString(counted, 0, "\n")) + kLabelGap;
            continue;
        }
        if (r.type != 2 && r.type != 3) continue;
        int placed = 0;
        for (const std::string& name : r.image_icons) {
            // placed counts only icons that load, so a missing picture leaves no gap in the row.
            if (name.empty() || !iconLoads(name)) continue;
            // The eighth icon (placed 7) goes to column 2 of the second row: x = 2 * 45 + 55 =
            // 145, 45 below the first row.
            out.items.push_back({RewardItem::ICON, static_cast<float>(placed % kRewardsPerRow) * kIconPitch + kIconFirstX,
                                 y - kIconPitch * static_cast<float>(placed / kRewardsPerRow), name});
            ++placed;
        }
        // The message stands right of the first row: after two icons x is 2 * 45 + 35 = 125, and
        // from five icons on it stays at 260.
        if (r.type == 3 && !r.message.empty())
            out.items.push_back({RewardItem::LABEL,
                                 static_cast<float>(std::min(placed, kRewardsPerRow)) * kIconPitch + kIconLabelX,
                                 y - kIconLabelDrop, r.message});
        if (placed > 0) y -= static_cast<float>(placed / kRewardsPerRow) * kIconPitch + kIconRowGap;
    }
    out.endY = y;
    out.height = std::max(kPopupContent, -y);
    return out;
}

kite::Vec2 ReinforceLayout::thumbnailAt(int i) {
    // Ten to a row: index 12 is column 2 of row 1, at x = 15.5 + 58 = 73.5 and y = 202 - 40 = 162.
    return kite::Vec2(kThumbLeft + kThumbPitchX * static_cast<float>(i % kThumbsPerRow),
                      kThumbTop - kThumbPitchY * static_cast<float>(i / kThumbsPerRow));
}

}  // namespace mivet
