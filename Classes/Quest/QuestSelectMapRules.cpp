/*
 * Works out positions, offsets, colours and addresses for the quest select map and its links popup
 * from the values passed in, and keeps no state between calls. The path lines and both offset
 * functions read the same AreaList; a stage selection goes through one shared formula, so it lands
 * at the same place whether the map is laid out or follows a move. Each offset function reports
 * through its result whether x was set, and leaves x untouched on false.
 */
#include "Quest/QuestSelectMapRules.h"

#include <algorithm>

#include "Quest/AreaList.h"
#include "Quest/QuestSelectRules.h"

namespace QuestSelectMapRules {

namespace {
float held(float w) { return std::min(std::max(w, kLineMinWidth), kLineMaxWidth); }

bool stageList(int kind) { return kind == QuestSelectRules::kStageList || kind == QuestSelectRules::kEventStageList; }

// The stage formula: the selection as near the middle as the last piece allows.
float stageOffset(const AreaList& list, int index) {
    // 160 is half the 320-point view. With the last piece at 600, a selection at 500 gives -340,
    // one at 100 gives 0 because the map does not move right of its start, and the last piece
    // itself gives -440.
    const float xSel = static_cast<float>(list.records[index].x);
    const float xLast = static_cast<float>(list.records[list.totalCount - 1].x);
    return -std::min(std::max(xSel - 160, 0.0f), xLast - 160);
}

// Tests the array's capacity as well as the count, so a count larger than the storage cannot lead
// to a read past the records.
bool inList(const AreaList& list, int index) { return index >= 0 && index < list.totalCount && index < AreaList::kMaxRecords; }
}  // namespace

std::vector<Line> pathLines(int activeCount, int totalCount) {
    std::vector<Line> lines;
    // Three active stages give 2 x 80 = 160 points; six would give 400 and are held to 320.
    lines.push_back({40, kLineY, held(static_cast<float>(activeCount - 1) * kStagePitch)});
    // A line is added for every k the whole list reaches, even where no stage is active yet: its
    // width then comes out negative and is held to 1. With 8 stages, 7 of them active, k = 4
    // starts at 344 and is 160 wide, k = 8 starts at 644 and is 1 wide.
    for (int k = 4; k <= 20; k += 4)
        if (totalCount >= k)
            lines.push_back({344 + 300.0f * static_cast<float>(k / 4 - 1), kLineY,
                             held(static_cast<float>(activeCount - k - 1) * kStagePitch)});
    return lines;
}

std::vector<Line> pathLines(const AreaList& list) {
    // The count is tested before records[0] is read, so an empty list ends here.
    if (!stageList(list.kind) || list.totalCount <= 0 || list.records[0].isBoss()) return {};
    return pathLines(list.activeCount, list.totalCount);
}

bool layoutOffset(const AreaList& list, int selectedIndex, float& x) {
    if (!inList(list, selectedIndex)) return false;
    const AreaCell& row = list.records[selectedIndex];
    switch (list.kind) {
        case QuestSelectRules::kAreaList:
            if (row.isBoss()) return false;
            x = 160 - static_cast<float>(row.x);
            return true;
        // The selected row only decides the boss case here; the map centres on the last active
        // record. With active records at 100 and 420 the offset is -260, whichever of them is
        // selected.
        case QuestSelectRules::kEventAreaList: {
            if (row.isBoss()) return false;
            int last = -1;
            for (int i = 0; i < list.totalCount; ++i)
                if (list.records[i].active) last = i;
            if (last < 0) return false;
            x = 160 - static_cast<float>(list.records[last].x);
            return true;
        }
        case QuestSelectRules::kStageList:
        case QuestSelectRules::kEventStageList:
            // Looks at the first row for a boss, not at the selected one.
            if (list.records[0].isBoss() || list.totalCount <= kMaxStageMarkersStill) return false;
            x = stageOffset(list, selectedIndex);
            return true;
        default:
            return false;
    }
}

// Unlike layoutOffset, this tests the row itself for a boss in stage lists too, and an event area
// list is never followed: it falls through to false.
bool followOffset(const AreaList& list, int index, float& x) {
    if (!inList(list, index)) return false;
    const AreaCell& row = list.records[index];
    if (row.isBoss()) return false;
    if (list.kind == QuestSelectRules::kAreaList) {
        x = 160 - static_cast<float>(row.x);
        return true;
    }
    if (stageList(list.kind) && list.totalCount > kMaxStageMarkersStill) {
        x = stageOffset(list, index);
        return true;
    }
    return false;
}

StageColour stageColour(const AreaCell& stage) {
    // Completion is tested first, so a stage that is both complete and active turns green.
    if (stage.completion == 100) return StageColour::Green;
    return stage.active ? StageColour::Pink : StageColour::Blue;
}

const char* baseCell(StageColour c) {
    switch (c) {
        case StageColour::Green: return "qst_select_base_green";
        case StageColour::Pink: return "qst_select_base_pink";
        default: return "qst_select_base_blue";
    }
}

const char* shadowCell(StageColour c) {
    switch (c) {
        case StageColour::Green: return "qst_select_shadow_green";
        case StageColour::Pink: return "qst_select_shadow_pink";
        default: return "qst_select_shadow_blue";
    }
}

// The fill starts at a quarter: 0 gives 25, 60 gives 70 and 100 gives 100.
float gaugePercent(int completion) { return 25 + static_cast<float>(completion) * 0.75f; }

AfterLayout afterLayout(bool rewardPending, bool storyComplete, bool prologue, bool epilogue) {
    // The order is the priority: when several are due, only the first is returned.
    if (rewardPending) return AfterLayout::AreaReward;
    if (storyComplete) return AfterLayout::StoryComplete;
    if (prologue) return AfterLayout::Prologue;
    if (epilogue) return AfterLayout::Epilogue;
    return AfterLayout::Nothing;
}

int shownButtons(int buttons) { return buttons > 2 ? 0 : std::max(buttons, 0); }

LinksLayout layoutLinks(const std::vector<LinkBox>& links) {
    LinksLayout out;
    const float n = static_cast<float>(links.size());
    // Each link has 85 points reserved. One link gives a frame 132 high at -60, with the first
    // banner's top at 100.
    out.frameHeight = 85 * n + 47;
    out.frameY = -(85 * n + 35) / 2;
    float y = 85 * n + 15;
    // y runs down from the frame's top. A plain link at 270 with a 60-point banner and one
    // 30-point button puts the button at 205 and the next link at 165; a pickup takes 10 more
    // points above and below.
    for (const LinkBox& link : links) {
        LinkPlace place;
        if (link.pickup) y -= 10;
        place.bannerY = y;
        y -= link.bannerHeight + 5;
        const int shown = shownButtons(static_cast<int>(link.buttonHeights.size()));
        if (shown == 1) place.buttonX = {kPopupHalfWidth};
        if (shown == 2) place.buttonX = {kPopupHalfWidth / 2, kPopupHalfWidth * 3 / 2};
        place.buttonY = y;
        // The last shown button's height sets the step for the row. With no button shown the index
        // would be -1, hence the test.
        if (shown > 0) y -= link.buttonHeights[static_cast<size_t>(shown - 1)] + 5;
        y -= 5;
        if (link.pickup) y -= 10;
        out.places.push_back(place);
    }
    return out;
}

bool linkUrl(const std::string& base, const std::string& path, std::string& url) {
    // Cleared first, so a refused link leaves an empty url rather than the previous one.
    url.clear();
    if (path.empty()) return false;
    std::string whole = base + path;
    // The limit covers base and path together: 255 characters pass, 256 do not.
    if (whole.size() > kMaxUrl) return false;
    url = std::move(whole);
    return true;
}

}  // namespace QuestSelectMapRules
