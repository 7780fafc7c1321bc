/*
 * Pure arithmetic and table lookups: results depend on the arguments and constant tables alone, so
 * no call has to precede another. One path runs through the caller: the height Drag_Line gives for
 * a finger is where a launched line starts, and Fly_Line moves it one frame per call until it
 * attacks. The two enemy display functions read one table in opposite directions, and the timeline
 * functions rely on kBases ascending.
 */
#include <algorithm>
#include "Battle/BattleLineChoice.h"

#include <cmath>
#include <cstdio>

#include "Battle/r4BattleCal.h"

namespace BattleLineChoice {

namespace {

// Each row is a permutation of places 0..8, so a place can be traced back to one position.
// Positions 3..5 are the centre column and hold the current line's own places: row 1 has 3, 4, 5
// there.
const int kEnemyDisplay[3][9] = {{3, 4, 5, 0, 1, 2, 6, 7, 8}, {6, 7, 8, 3, 4, 5, 0, 1, 2}, {0, 1, 2, 6, 7, 8, 3, 4, 5}};

int clampLine(int line) { return line < 0 ? 0 : line > 2 ? 2 : line; }
float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// The slot table's size: the last timeline's window ends there.
constexpr int kSlotCount = 1024;
const int kBases[9] = {235, 255, 275, 295, 335, 385, 485, 535, 585};

// Entries past count are zeroed, and highlight 0 is a real rectangle, so a reader has to stop at
// count.
const Lesson kLessons[kLessonCount] = {
    {{{22, 0}, {23, kNoHighlight}, {24, kNoHighlight}, {25, kNoHighlight}, {26, 1}, {27, kNoHighlight}},
     6,
     {true, false, true}},
    {{{28, kNoHighlight}, {29, 2}, {30, 3}, {31, kNoHighlight}, {32, 4}}, 5, {true, true, false}},
    {{{33, 5}, {34, kNoHighlight}}, 2, {false, true, true}},
    {{{35, kClearHighlight}, {36, 6}, {37, kNoHighlight}, {38, kClearHighlight}}, 4, {true, false, true}},
    {{{39, 7}, {40, kNoHighlight}, {41, kNoHighlight}}, 3, {true, true, true}},
};

const float kRects[8][4] = {{0, 55, 320, 200},  {110, 55, 100, 180}, {40, 455, 230, 20}, {0, 10, 320, 24},
                            {215, 55, 100, 180}, {5, 55, 100, 180},   {155, 230, 45, 45}, {5, 110, 100, 125}};

}  // namespace

Drag Drag_Line(float beginY, float currentY) {
    Drag d;
    // The finger's travel counts, not where it touched: 200 to 235 gives 185, a distance of 35,
    // which chooses the line without defending. Distance is taken after the clamp, so it tops out
    // at 110 downward and 175 upward.
    d.y = clampf(currentY - beginY + kRestHeight, kDragLow, kDragHigh);
    d.defending = !(d.y > kRestHeight);
    d.distance = std::fabs(d.y - kRestHeight);
    d.cancelsTap = d.distance >= kTapDistance;
    d.chooses = d.distance >= kChooseDistance;
    return d;
}

Flight Fly_Line(float y) {
    Flight f;
    // From 185 the seventh call reaches 325 and attacks. At or below rest nothing moves, but a
    // line chosen downward is already at 120 or lower, so it attacks on its first frame.
    if (y > kRestHeight) y += kRise;
    f.y = clampf(y, kFlightLow, kFlightHigh);
    f.attacks = f.y >= kFlightHigh || f.y <= kAttackLow;
    return f;
}

int Enemy_DisplayPlace(int currentLine, int position) {
    if (position < 0 || position > 8) return -1;
    return kEnemyDisplay[clampLine(currentLine)][position];
}

int Enemy_DisplayPosition(int currentLine, int place) {
    for (int p = 0; p < 9; ++p)
        if (kEnemyDisplay[clampLine(currentLine)][p] == place) return p;
    return -1;
}

int Lines_ChosenInPhase(const bool lineUsed[3], const float lineHp[3]) {
    int n = 0;
    for (int l = 0; l < 3; ++l)
        if (lineUsed[l] && lineHp[l] > 0.0f) ++n;
    return n;
}

const char* Element_Word(int element) {
    static const char* const kWords[3] = {"pow", "tec", "spd"};
    return kWords[element >= 0 && element < 3 ? element : 0];
}

const char* Arrow_Size(int enemyElement, int playerElement) {
    if (enemyElement == playerElement) return "m";
    return r4BattleCal::Is_ElementStronger(playerElement, enemyElement) ? "l" : "s";
}

int Gauge_Frame(int waited, int wait) {
    if (wait <= 0) return -1;
    const int f = static_cast<int>(static_cast<double>(waited) / wait * 100.0);
    return f < 0 ? 0 : f > 100 ? 100 : f;
}

std::string Line_Cell(int line, int element) {
    char b[32];
    std::snprintf(b, sizeof b, "ui_line%d_%s", line + 1, Element_Word(element));
    return b;
}

int Enemy_AttackAnimation(bool stunned, bool critical, int enemyElement, int playerElement) {
    if (stunned) return 160;
    if (critical) return 164;
    if (enemyElement == playerElement) return 162;
    return r4BattleCal::Is_ElementStronger(enemyElement, playerElement) ? 163 : 161;
}

const Lesson* Get_Lesson(int lesson) { return lesson >= 0 && lesson < kLessonCount ? &kLessons[lesson] : nullptr; }

bool Lesson_Rect(int n, float out[4]) {
    if (n < 0 || n > 7) return false;
    for (int i = 0; i < 4; ++i) out[i] = kRects[n][i];
    return true;
}

int Timeline_Base(int index) { return index >= 0 && index < 9 ? kBases[index] : -1; }

int Timeline_SlotEnd(int index) {
    if (index < 0 || index > 8) return -1;
    return index == 8 ? kSlotCount : kBases[index + 1];
}

bool Timeline_Fits(int index, int records) {
    if (index < 0 || index > 8 || records < 0) return false;
    return kBases[index] + records <= Timeline_SlotEnd(index);
}

int Timeline_WindowEnd(int index, const int loadedEnd[9]) {
    if (index < 0 || index > 8) return -1;
    int end = kSlotCount;
    for (int j = 0; j < 9; ++j) {
        if (j == index || loadedEnd[j] < 0) continue;
        // Ends are exclusive: for index 2 (base 275), a loaded timeline 0 ending at 275 is
        // accepted and one ending at 276 refuses it, while a loaded timeline 3 caps the window at
        // 295.
        if (kBases[j] > kBases[index]) end = std::min(end, kBases[j]);
        else if (loadedEnd[j] > kBases[index]) return -1;
    }
    return end;
}

}  // namespace BattleLineChoice
