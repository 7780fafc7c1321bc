// The line choice and the line-select screen as numbers: how a drag moves a
// line and when it chooses it, how a launched line flies, which enemy card
// each place of the screen shows, the arrows, gauges and cells of the line
// animations, the tutorial's lessons, and where each battle timeline may
// put its animations. The battle scene draws and moves the nodes by these.
//
//   BattleLineChoice::Drag d = BattleLineChoice::Drag_Line(touch.begin.y, touch.current.y);
//   if (d.cancelsTap) ...                            // moved 10 points: no longer a tap
//   node->setPositionY(d.y);  line = d.chooses ? j : -1;  defending = d.defending;
//   BattleLineChoice::Flight f = BattleLineChoice::Fly_Line(node->getPositionY());
//   if (f.attacks) scene->_Slide_Attack();
//   int place = BattleLineChoice::Enemy_DisplayPlace(enemy.line, 4);   // the centre card
//   if (!BattleLineChoice::Timeline_Fits(TIMELINE_LINE_SELECT, records)) ...  // refused
//
// Heights are in the 320 x 480 design frame, y up. Plain functions; any
// thread.
#pragma once
#include <string>

namespace BattleLineChoice {

constexpr float kRestHeight = 150.0f;     // the three line nodes at rest
constexpr float kDragLow = 40.0f;         // a dragged line's range
constexpr float kDragHigh = 325.0f;
constexpr float kTapDistance = 10.0f;     // from here a touch is no longer a tap
constexpr float kChooseDistance = 30.0f;  // from here the dragged line is chosen
constexpr float kRise = 20.0f;            // per frame, a launched upward line
constexpr float kFlightLow = 0.0f;        // a launched line's range
constexpr float kFlightHigh = 325.0f;
constexpr float kAttackLow = 140.0f;      // a launched line attacks at or below this, or at kFlightHigh
constexpr int kIdleVoiceFrames = 30;      // of waiting before the idle voice

// A line node under a finger: where it goes and what it means.
struct Drag {
    float y = kRestHeight;   // the node's height, clamped to the drag range
    bool defending = true;   // not above the rest height
    float distance = 0.0f;   // |y - rest|
    bool cancelsTap = false; // distance >= kTapDistance
    bool chooses = false;    // distance >= kChooseDistance
};
Drag Drag_Line(float beginY, float currentY);

// One frame of a launched line from height y.
struct Flight {
    float y = kRestHeight;
    bool attacks = false;
};
Flight Fly_Line(float y);

// The enemy shows its current line (clamped to 0..2) in the centre column:
// the deck place shown at a display position (0..8, column-major), and the
// display position of a deck place (-1 when outside 0..8).
int Enemy_DisplayPlace(int currentLine, int position);
int Enemy_DisplayPosition(int currentLine, int place);

// The lines of the running phase already chosen, as the flags tell it when
// nothing else is known (a battle read back from its file): a dead line
// stays used from phase to phase, so only the used lines still alive count.
int Lines_ChosenInPhase(const bool lineUsed[3], const float lineHp[3]);

// "pow", "tec", "spd" for elements 0, 1, 2 (element 0 for any other).
const char* Element_Word(int element);
// "m" for equal elements, "l" when the player's beats the enemy's, else "s".
const char* Arrow_Size(int enemyElement, int playerElement);
// The unique-skill gauge's frame: clamp(int(waited / wait * 100), 0, 100);
// -1 (no gauge) when wait is not positive.
int Gauge_Frame(int waited, int wait);
// "ui_line%d_%s" of line + 1 and the element's word.
std::string Line_Cell(int line, int element);
// The enemy's attack animation on the line-select screen (mode 1): 160
// stunned, 164 a critical attack, else 162 equal, 163 stronger, 161 weaker.
int Enemy_AttackAnimation(bool stunned, bool critical, int enemyElement, int playerElement);

// ---- the tutorial's lessons
constexpr int kLessonCount = 5;
constexpr int kNoHighlight = -1;
constexpr int kClearHighlight = -2;
struct LessonText {
    int text;       // message group 0 index
    int highlight;  // a rectangle 0..7, kNoHighlight or kClearHighlight
};
struct Lesson {
    LessonText texts[6];
    int count;
    bool locks[3];  // left, centre, right
};
// Lesson 0..4; null for any other.
const Lesson* Get_Lesson(int lesson);
// The highlight rectangles 0..7 as x, y, width, height in the design frame;
// false for any other.
bool Lesson_Rect(int n, float out[4]);

// ---- timeline slots
// The animation-slot base of timeline 0..8 (-1 for any other) and the end
// of its window: the next timeline's base, the slot table's size for the
// last.
int Timeline_Base(int index);
int Timeline_SlotEnd(int index);
// A timeline of that many instantiated records stays inside its window.
bool Timeline_Fits(int index, int records);
// The end of timeline index's window given what is loaded now: the base of
// the nearest loaded timeline above it, else the slot table's size; -1 when
// its base lies inside the records of a loaded timeline below it. loadedEnd
// holds base + records of each loaded timeline, -1 for the others (its own
// entry is ignored). The opening's records reach past the startup effects'
// bases, so whichever of those comes second is refused instead of taking
// over the other's players.
int Timeline_WindowEnd(int index, const int loadedEnd[9]);

}  // namespace BattleLineChoice
