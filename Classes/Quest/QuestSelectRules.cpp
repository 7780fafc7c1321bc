/*
 * Maps list kinds to request paths, picks the entry's branch, and converts between scroll offsets
 * and rows for the list window. Row 0 is at the top of the content while y grows upwards, so the
 * row formulas subtract from the content's height. rowY and centringOffset expect the height
 * contentHeight gives for the same row count, which centredRow also assumes.
 */
#include "Quest/QuestSelectRules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Common/RestoreState.h"
#include "Quest/AreaList.h"

namespace QuestSelectRules {

namespace {

// Indexed by list kind, so the order must follow kEntryList to kEventStageList.
const char* const kPaths[] = {"stages", "middle_areas/1/small_areas", "small_areas/%d/stages",
                              "middle_areas/1/small_areas", "small_areas/%d/stages"};

}  // namespace

bool isAreaList(int kind) { return kind == kAreaList || kind == kEventAreaList; }
bool isStageList(int kind) { return kind == kStageList || kind == kEventStageList; }
// Relies on each stage list's number being one above its area list's.
int areaListOf(int kind) { return isStageList(kind) ? kind - 1 : kind; }

std::string listPath(int kind, int pathId, int eventId) {
    // Guards the table lookup below; kSupporters (-1) ends here too.
    if (kind < kEntryList || kind > kEventStageList) return std::string();
    char path[96];
    if (isAreaList(kind))
        std::snprintf(path, sizeof path, "%s", kPaths[kind]);
    else
        std::snprintf(path, sizeof path, kPaths[kind], pathId);
    std::string out = path;
    if (eventId != 0) {
        char query[32];
        std::snprintf(query, sizeof query, "?event_id=%d", eventId);
        out += query;
    }
    return out;
}

Entry entryBranch(bool resumeStored, int restoreState, bool tutorial, int maxCards, int cards) {
    if (resumeStored || restoreState == RESTORE_STAGE_STARTED) return Entry::Resume;
    if (tutorial) return Entry::Tutorial;
    // A full box still passes: 100 cards with a limit of 100 go on to the lists.
    if (maxCards < cards) return Entry::TooManyCards;
    return Entry::Lists;
}

bool inListWindow(float x, float y) {
    return x >= kWindowX && x <= kWindowX + kWindowW && y >= kWindowY && y <= kWindowY + kWindowH;
}

float contentHeight(int activeCount) { return kRowPitch * static_cast<float>(activeCount) + 130; }

int centredRow(int activeCount, float offsetY) {
    if (activeCount <= 0) return -1;
    // With 3 rows, the offset that centres row 1 is -55: (70 + 55) / 50 = 2.5, cut to 2, gives row
    // 1 again. Centring offsets fall on such halves, so a row stays chosen for about 25 points
    // either way. Scrolling past an end is held to the first or last row.
    int c = activeCount - static_cast<int>(std::trunc((70 - offsetY) / kRowPitch));
    if (c < 0) c = 0;
    if (c > activeCount - 1) c = activeCount - 1;
    return c;
}

float centringOffset(float contentHeight, int index) {
    return -(contentHeight - kRowPitch * static_cast<float>(index + 1) - 125);
}

// With 3 rows the content is 280 high: row 0 lies at 165, row 2 at 65.
float rowY(float contentHeight, int index) { return contentHeight - kRowPitch * static_cast<float>(index + 1) - 65; }

float rowStartX(float contentWidth, int index) { return 50 * static_cast<float>(index) + contentWidth; }

float rowSlideSeconds(int index) { return 0.2f + 0.02f * static_cast<float>(index); }

bool isTap(float beganX, float beganY, float endedX, float endedY) {
    // The axes are tested separately, so a move of 10 points along both still counts as a tap.
    return std::fabs(endedX - beganX) <= kTapLimit && std::fabs(endedY - beganY) <= kTapLimit;
}

bool hasSettled(float offsetY, float lastOffsetY) { return std::fabs(offsetY - lastOffsetY) < kSettle; }

int selectIndex(const AreaList& list, int id) {
    int found = 0;
    // Runs on after a match, so the last duplicate wins. A result of 0 can mean either the first
    // row or no match.
    for (int i = 0; i < list.activeCount && i < AreaList::kMaxRecords; ++i)
        if (list.records[i].id == id) found = i;
    return found;
}

std::string stageNumberText(const AreaCell& row, int index) {
    if (row.extraStage) return "extra stage";
    char text[24];
    std::snprintf(text, sizeof text, "stage%d", index + 1);
    return text;
}

std::string costText(int cost) {
    char text[24];
    std::snprintf(text, sizeof text, "\xE2\x88\x92%d", cost);
    return text;
}

// Integer division cuts downwards: 50 gives 34 points, 1 gives 0.
int gaugeWidth(int completion) { return completion * 68 / 100; }

// Moves the centre left by half the missing width, which keeps the left edge at 174: a full bar is
// centred at 208, a 34-point one at 191.
float gaugeX(int completion) { return 208 - static_cast<float>(68 - gaugeWidth(completion)) / 2; }

}  // namespace QuestSelectRules
