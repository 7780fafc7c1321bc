// The line choice's numbers without a screen: a drag's height, direction
// and thresholds, a launched line's flight, the enemy's display order, the
// arrows, gauges and cells of the line-select screen, the enemy's attack
// animation, the tutorial's lessons and the timeline slot windows.
#include <gtest/gtest.h>

#include <string>

#include "Battle/BattleLineChoice.h"
#include "Battle/r4BattleCal.h"

using namespace BattleLineChoice;

TEST(LineChoiceRules, ADragMovesTheLineByTheFingerWithinItsRangeAndChoosesFromThirtyPoints) {
    struct Case {
        float moved;  // current.y - begin.y
        float y;
        bool defending, cancelsTap, chooses;
    } cases[] = {
        {0, 150, true, false, false},     // at rest: not above it, so a defence
        {9, 159, false, false, false},    // still a tap
        {10, 160, false, true, false},    // no longer a tap
        {29, 179, false, true, false},    // not yet chosen
        {30, 180, false, true, true},     // chosen, attacking
        {-30, 120, true, true, true},     // chosen, defending
        {-29, 121, true, true, false},
        {400, 325, false, true, true},    // held at the top
        {-400, 40, true, true, true},     // held at the bottom
    };
    for (const Case& c : cases) {
        const Drag d = Drag_Line(200.0f, 200.0f + c.moved);
        EXPECT_FLOAT_EQ(d.y, c.y) << c.moved;
        EXPECT_EQ(d.defending, c.defending) << c.moved;
        EXPECT_EQ(d.cancelsTap, c.cancelsTap) << c.moved;
        EXPECT_EQ(d.chooses, c.chooses) << c.moved;
        EXPECT_FLOAT_EQ(d.distance, c.y > 150 ? c.y - 150 : 150 - c.y) << c.moved;
    }
}

TEST(LineChoiceRules, AnUpwardLineRisesTwentyAFrameToItsAttackAndADownwardOneAttacksAtOnce) {
    struct Case {
        float from, to;
        bool attacks;
    } cases[] = {
        {180, 200, false}, {300, 320, false}, {310, 325, true},  // clamped to the top, and attacks there
        {120, 120, true},  {140, 140, true},                      // at or below 140: at once
        {145, 145, false}, {150, 150, false},                     // neither rising nor low enough
    };
    for (const Case& c : cases) {
        const Flight f = Fly_Line(c.from);
        EXPECT_FLOAT_EQ(f.y, c.to) << c.from;
        EXPECT_EQ(f.attacks, c.attacks) << c.from;
    }
    // Released at 180: 200, 220, ... 320, then 325 attacks on the eighth frame.
    float y = 180;
    int frames = 0;
    for (Flight f; !f.attacks && frames < 50; ++frames) y = (f = Fly_Line(y)).y;
    EXPECT_EQ(frames, 8);
    EXPECT_FLOAT_EQ(y, 325);
}

TEST(LineChoiceRules, TheEnemysCurrentLineStandsInTheCentreColumn) {
    // Column-major: positions 0-2 the left column, 3-5 the centre, 6-8 the right.
    struct Case {
        int line;
        int left, centre, right;  // the enemy line each column shows
    } cases[] = {{0, 1, 0, 2}, {1, 2, 1, 0}, {2, 0, 2, 1}, {-1, 1, 0, 2}, {7, 0, 2, 1}};
    for (const Case& c : cases) {
        const int lines[3] = {c.left, c.centre, c.right};
        for (int p = 0; p < 9; ++p) {
            const int place = Enemy_DisplayPlace(c.line, p);
            EXPECT_EQ(place / 3, lines[p / 3]) << c.line << " " << p;
            EXPECT_EQ(place % 3, p % 3) << c.line << " " << p;
            EXPECT_EQ(Enemy_DisplayPosition(c.line, place), p);
        }
    }
    EXPECT_EQ(Enemy_DisplayPlace(0, 9), -1);
    EXPECT_EQ(Enemy_DisplayPosition(0, 9), -1);
}

TEST(LineChoiceRules, ArrowsGaugesCellsAndTheEnemysAttackAnimation) {
    // Arrows: the player line's leader against the enemy's current-line leader.
    for (int enemy = 0; enemy < 3; ++enemy)
        for (int player = 0; player < 3; ++player) {
            const std::string want = enemy == player                                     ? "m"
                                     : r4BattleCal::Is_ElementStronger(player, enemy) ? "l"
                                                                                       : "s";
            EXPECT_EQ(Arrow_Size(enemy, player), want) << enemy << " " << player;
        }
    EXPECT_STREQ(Arrow_Size(ELEMENT_TECHNIQUE, ELEMENT_POWER), "l");  // power beats technique
    EXPECT_STREQ(Arrow_Size(ELEMENT_POWER, ELEMENT_TECHNIQUE), "s");

    struct Gauge {
        int waited, wait, frame;
    } gauges[] = {{2, 4, 50}, {0, 4, 0}, {4, 4, 100}, {9, 4, 100}, {1, 3, 33}, {-1, 4, 0}, {2, 0, -1}, {2, -3, -1}};
    for (const Gauge& g : gauges) EXPECT_EQ(Gauge_Frame(g.waited, g.wait), g.frame) << g.waited << "/" << g.wait;

    EXPECT_EQ(Line_Cell(0, 0), "ui_line1_pow");
    EXPECT_EQ(Line_Cell(1, 2), "ui_line2_spd");
    EXPECT_EQ(Line_Cell(2, 1), "ui_line3_tec");
    EXPECT_EQ(Line_Cell(2, 7), "ui_line3_pow");

    struct Attack {
        bool stunned, critical;
        int enemy, player, animation;
    } attacks[] = {
        {true, true, 0, 1, 160},                                  // a stunned card shows its stun
        {false, true, 0, 0, 164},                                 // then a critical attack
        {false, false, 2, 2, 162},                                // equal elements
        {false, false, ELEMENT_POWER, ELEMENT_TECHNIQUE, 163},    // the enemy's beats the player's
        {false, false, ELEMENT_TECHNIQUE, ELEMENT_POWER, 161},
    };
    for (const Attack& a : attacks)
        EXPECT_EQ(Enemy_AttackAnimation(a.stunned, a.critical, a.enemy, a.player), a.animation);
}

TEST(LineChoiceRules, TheLessonsLockTheirLinesAndQueueTheirTexts) {
    struct Case {
        int lesson;
        bool left, centre, right;
        int first, last, count;
    } cases[] = {{0, true, false, true, 22, 27, 6},
                 {1, true, true, false, 28, 32, 5},
                 {2, false, true, true, 33, 34, 2},
                 {3, true, false, true, 35, 38, 4},
                 {4, true, true, true, 39, 41, 3}};
    for (const Case& c : cases) {
        const Lesson* l = Get_Lesson(c.lesson);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->locks[0], c.left) << c.lesson;
        EXPECT_EQ(l->locks[1], c.centre) << c.lesson;
        EXPECT_EQ(l->locks[2], c.right) << c.lesson;
        ASSERT_EQ(l->count, c.count);
        EXPECT_EQ(l->texts[0].text, c.first);
        EXPECT_EQ(l->texts[c.count - 1].text, c.last);
        for (int i = 1; i < c.count; ++i) EXPECT_EQ(l->texts[i].text, l->texts[i - 1].text + 1);
    }
    EXPECT_EQ(Get_Lesson(5), nullptr);
    EXPECT_EQ(Get_Lesson(-1), nullptr);
    // Lesson 3 starts and ends with the highlight taken away; lesson 4 points
    // at the leader of the left line.
    EXPECT_EQ(Get_Lesson(3)->texts[0].highlight, kClearHighlight);
    EXPECT_EQ(Get_Lesson(3)->texts[3].highlight, kClearHighlight);
    float r[4];
    ASSERT_TRUE(Lesson_Rect(Get_Lesson(4)->texts[0].highlight, r));
    EXPECT_FLOAT_EQ(r[0], 5);
    EXPECT_FLOAT_EQ(r[1], 110);
    EXPECT_FLOAT_EQ(r[2], 100);
    EXPECT_FLOAT_EQ(r[3], 125);
    EXPECT_FALSE(Lesson_Rect(8, r));
}

TEST(LineChoiceRules, ATimelineMustEndBeforeTheNextTimelinesSlots) {
    struct Case {
        int index, records;
        bool fits;
    } cases[] = {
        {3, 40, true},  {3, 41, false},    // the line-select screen: 295 up to 335
        {4, 50, true},  {4, 51, false},    // the return: up to 385
        {6, 50, true},  {6, 51, false},
        {8, 439, true}, {8, 440, false},   // the last one: up to the table's 1024 slots
        {9, 1, false},  {-1, 1, false},    {3, -1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Timeline_Fits(c.index, c.records), c.fits) << c.index << " " << c.records;
    EXPECT_EQ(Timeline_SlotEnd(3), Timeline_Base(4));
    EXPECT_EQ(Timeline_SlotEnd(8), 1024);
}

TEST(LineChoiceRules, ATimelineIsKeptOutOfTheSlotsOfTheTimelinesLoadedNow) {
    // base + records of each loaded timeline, -1 when not loaded
    const int none[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int opening[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    opening[0] = 235 + 46;  // the opening reaches past both startup effects' bases
    int screens[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    screens[3] = 295 + 35;
    screens[4] = 335 + 22;
    struct Case {
        int index;
        const int* loaded;
        int end;
    } cases[] = {
        {0, none, 1024},     {0, screens, 295},  // the opening ends where the line-select screen's slots begin
        {1, opening, -1},    {2, opening, -1},   // a startup effect would take over the opening's players
        {1, none, 1024},     {5, screens, 1024},
        {3, screens, 335},   {4, screens, 1024},  // its own entry does not count
        {9, none, -1},       {-1, none, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Timeline_WindowEnd(c.index, c.loaded), c.end) << c.index;
}
