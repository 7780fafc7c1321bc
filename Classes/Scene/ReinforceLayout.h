// Where the reinforce scene puts things, as rules tests can call without a
// screen: the two card grids (geometry, content height, which entries the
// lazy grid makes), select all's first entry, the level plate's text, the
// cost label's pulse, the reward popup's layout and the top screen's
// material thumbnails.
//
//   const ReinforceLayout::Grid& g = ReinforceLayout::materialGrid();
//   float h = ReinforceLayout::contentHeight(g, n);
//   int k = ReinforceLayout::lazyLast(n, list->getContentOffset().y, g);   // entries 0..k exist
//   ReinforceLayout::RewardLayout r = ReinforceLayout::layoutRewards(rewards, [](const std::string&) { return true; });
//
// Design points, origin at the bottom left, y up; a grid's content offset
// is the engine's (its y runs from the view height minus the content
// height, the top row in view, up to 0, the bottom row in view). Plain
// functions; any thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Scene/ReinforceEventReward.h"
#include "engine/Types.h"

namespace mivet {

class ReinforceLayout {
public:
    struct Grid {
        float viewW, viewH, viewY;  // the scroll view, at (0, viewY) in its list view
        int columns;
        float columnStep, rowHeight;
        float firstX, firstY;       // the first entry's centre: from the left, below the content's top
        float buttonW, buttonH;     // the invisible button of an entry
        int extraRows;              // rows made beyond those in view
    };
    static const Grid& baseGrid();      // 320 x 182 at y 102, 59 x 78, two rows more
    static const Grid& materialGrid();  // 320 x 200 at y 130, 60 x 60, one row more

    // ceil(n / columns) rows, at least the view's height.
    static float contentHeight(const Grid& grid, int n);
    // Entry i's centre in the grid's content.
    static kite::Vec2 entryCentre(const Grid& grid, int i, float contentHeight);
    // The last entry the grid has made at content offset y:
    // n - floor((floor(-y) / row height - extra rows) x 5), held to 0 .. n - 1
    // (at the bottom, offset 0, the formula alone gives n + 5 x extra rows);
    // -1 when n is 0.
    static int lazyLast(int n, float offsetY, const Grid& grid);
    // Select all starts at the first entry of the topmost row in view:
    // floor(floor(n / 5) x (1 - f)) x 5 with f = (200 - y) / content height
    // (0 for a content height of 0 or less), held to 0 .. n.
    static int selectAllStart(int n, float contentHeight, float offsetY);
    // "Lv.MAX" at the maximum level, else "Lv.<level>".
    static std::string levelText(const FairyCardInfo& card);
    // The cost label turns red and pulses: not ready (readiness 0) with a cost above 0.
    static bool costPulses(int readiness, int64_t cost) { return readiness == 0 && cost > 0; }

    // ---- the reward popup's content, top-down from a running y
    struct RewardItem {
        enum Kind { LABEL, ICON };
        Kind kind;
        float x, y;
        std::string text;  // the message, or the icon's resource path
    };
    struct RewardLayout {
        std::vector<RewardItem> items;
        float endY = 0;     // the running y after the last reward
        float height = 0;   // max(200, -endY)
    };
    static constexpr float kIconScale = 0.6f;  // icons: anchor (0.5, 1)
    // iconLoads tells whether an icon's picture can be shown; only those
    // take a place.
    static RewardLayout layoutRewards(const std::vector<ReinforceEventReward>& rewards,
                                      const std::function<bool(const std::string&)>& iconLoads);

    // ---- the top screen's material thumbnails (anchor (0, 0.5), 28 wide)
    static constexpr float kThumbWidth = 28;
    static kite::Vec2 thumbnailAt(int i);
};

}  // namespace mivet
