// Quest select's area map and links popup, decided apart from their nodes:
// where the path lines between stage markers lie, which offset the map
// takes for a selection, the colour of a stage marker, the gauge's fill,
// what the end of a layout plays first, where the links popup puts its
// banners and buttons, and the address a link opens.
//
//   for (const QuestSelectMapRules::Line& l : QuestSelectMapRules::pathLines(list)) addLine(l.x, l.y, l.width);
//   float x;
//   if (QuestSelectMapRules::layoutOffset(list, selected, x)) mapView->setContentOffset({x, 0});
//   switch (QuestSelectMapRules::afterLayout(list.rewardPending, gd->storyCompletePending, list.prologue, list.epilogue)) ...
//   QuestSelectMapRules::LinksLayout at = QuestSelectMapRules::layoutLinks(boxes);   // 3 links: 302 high
//   std::string url;
//   if (!QuestSelectMapRules::linkUrl(base, link "url", url)) ... refused (too long)
//
// Map coordinates are the map holder's (320 x 190, one area picture every
// 320 points); popup coordinates the popup frame's (283 wide, origin at
// its lower left). Pure functions; any thread.
#pragma once
#include <string>
#include <vector>

struct AreaList;
struct AreaCell;

namespace QuestSelectMapRules {

constexpr float kLineY = 47;
constexpr float kLineMinWidth = 1, kLineMaxWidth = 320;
constexpr float kStagePitch = 80;        // points between two stages' lines
constexpr int kMaxStageMarkersStill = 4; // up to this many pieces the map never scrolls
constexpr size_t kMaxUrl = 255;          // longest address a link may open

// One path line: its lower left corner and its width (24 points high).
struct Line {
    float x, y, width;
};
// The lines of a stage list (none for an area list or a first boss row):
// the first from the stage of (40, 47), one more for each 4 stages of the
// whole list, each width held to 1 ... 320.
std::vector<Line> pathLines(const AreaList& list);
std::vector<Line> pathLines(int activeCount, int totalCount);

// The map's offset x for the selected row at a layout; false when the map
// stays at 0 (a boss row, four pieces or fewer, an empty list).
bool layoutOffset(const AreaList& list, int selectedIndex, float& x);
// ... and when the centre moves to row index: an area list scrolls to it,
// a stage list of more than four pieces to its place; false otherwise.
bool followOffset(const AreaList& list, int index, float& x);

enum class StageColour { Green, Pink, Blue };
// Complete green, active pink, the rest blue.
StageColour stageColour(const AreaCell& stage);
const char* baseCell(StageColour c);    // "qst_select_base_<colour>"
const char* shadowCell(StageColour c);  // "qst_select_shadow_<colour>"
// The radial gauge's percentage for a completion of 0 ... 100.
float gaugePercent(int completion);

// What the end of a layout plays, the first that is due.
enum class AfterLayout { Nothing, AreaReward, StoryComplete, Prologue, Epilogue };
AfterLayout afterLayout(bool rewardPending, bool storyComplete, bool prologue, bool epilogue);

// The links popup: per link its banner's height, its buttons' heights
// (more than two: none shown) and whether it is a pickup.
struct LinkBox {
    float bannerHeight = 0;
    std::vector<float> buttonHeights;
    bool pickup = false;
};
struct LinkPlace {
    float bannerY = 0;              // the banner's top middle at (141.5, bannerY)
    std::vector<float> buttonX;     // the buttons' top middles at (buttonX[b], buttonY)
    float buttonY = 0;
};
struct LinksLayout {
    float frameHeight = 0;          // 85 x links + 47
    float frameY = 0;               // relative to half the window's height
    std::vector<LinkPlace> places;
};
constexpr float kPopupHalfWidth = 141.5f;
LinksLayout layoutLinks(const std::vector<LinkBox>& links);
// How many of a link's buttons are shown and answered.
int shownButtons(int buttons);

// The page of a link: the game server's base URL followed by the link's
// "url"; false (nothing to open) when the result passes kMaxUrl
// characters or the link names none.
bool linkUrl(const std::string& base, const std::string& path, std::string& url);

}  // namespace QuestSelectMapRules
