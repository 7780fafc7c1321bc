// Quest select's decisions apart from its nodes: which way the entry goes,
// the list requests' paths, the list window's geometry (which row is
// centred, where a row sits, the offset that centres it), what still
// counts as a tap, and the cut of a completion gauge.
//
//   std::string path = QuestSelectRules::listPath(kind, pathId, eventId);  // "small_areas/1001/stages?event_id=5"
//   int c = QuestSelectRules::centredRow(list.activeCount, offset.y);    // -1: an empty list has no centre
//   view->setContentOffset({0, QuestSelectRules::centringOffset(height, c)});
//   if (QuestSelectRules::isTap(began, ended)) ...
//
// The list window is the rectangle from (0, 100), 320 x 170, of the design
// frame; rows are 40 points high, 50 apart, the content 50 x rows + 130
// high. With n active rows and the content's vertical offset y, the
// centred row is n - trunc((70 - y) / 50), held to 0 ... n - 1 (none for
// n = 0); centringOffset is its inverse. Pure functions; any thread.
#pragma once
#include <string>

struct AreaList;
struct AreaCell;

namespace QuestSelectRules {

// QuestListKind: the list shown, which picks the request path and the layout.
constexpr int kSupporters = -1;      // no list: the supporter screen
constexpr int kEntryList = 0;        // the server decides: "stages"
constexpr int kAreaList = 1;         // "middle_areas/1/small_areas"
constexpr int kStageList = 2;        // "small_areas/%d/stages"
constexpr int kEventAreaList = 3;
constexpr int kEventStageList = 4;

bool isAreaList(int kind);   // 1, 3
bool isStageList(int kind);  // 2, 4
// The area list a stage list goes back to (2 -> 1, 4 -> 3); other kinds unchanged.
int areaListOf(int kind);

// The request path of a list kind: kinds 1 and 3 take no id, the others
// the path id; "?event_id=%d" follows while an event is chosen. "" for a
// kind outside 0 ... 4.
std::string listPath(int kind, int pathId, int eventId);

// ---- the entry
enum class Entry {
    Resume,        // a stage was under way: straight back to it
    Tutorial,      // the tutorial's first stage
    TooManyCards,  // more cards than the limit: only the popup
    Lists,         // the normal flow
};
// Resume wins over the tutorial; the card limit is checked only outside both.
Entry entryBranch(bool resumeStored, int restoreState, bool tutorial, int maxCards, int cards);

// ---- the list window (design points)
constexpr float kWindowX = 0, kWindowY = 100, kWindowW = 320, kWindowH = 170;
constexpr float kRowPitch = 50, kRowWidth = 320, kRowHeight = 40;
constexpr float kSelectedScale = 1.14f, kPressedScale = 1.1f;
constexpr float kScaleSeconds = 0.03f, kSnapSeconds = 0.2f;
constexpr float kSettle = 1.5f;      // offset change per call below which scrolling has settled
constexpr float kTapLimit = 10.0f;   // points a tap may travel along x or along y

bool inListWindow(float x, float y);
float contentHeight(int activeCount);
// -1 when there is no row (activeCount 0).
int centredRow(int activeCount, float offsetY);
// The vertical offset that centres row index.
float centringOffset(float contentHeight, int index);
// A row's final place in the content (its lower left corner).
float rowY(float contentHeight, int index);
// Where a row starts its slide-in (content width W): 50 x index + W, and how long it takes.
float rowStartX(float contentWidth, int index);
float rowSlideSeconds(int index);
bool isTap(float beganX, float beganY, float endedX, float endedY);
bool hasSettled(float offsetY, float lastOffsetY);

// The index of the last of the first active-count records with the id; 0 when none.
int selectIndex(const AreaList& list, int id);

// ---- row contents
// The stage row's number: "extra stage", or "stage%d" with index + 1.
std::string stageNumberText(const AreaCell& row, int index);
// The cost as the row shows it: a minus sign (U+2212) and the number.
std::string costText(int cost);
// The completion gauge: its width of the 68-point bar and its centre's x.
int gaugeWidth(int completion);
float gaugeX(int completion);

}  // namespace QuestSelectRules
