// The character room's smaller rules, apart from its presentation: the
// timer boards' texts, the settings screen's paged cells and arrows, and
// the mini character's walk, taps, idle reactions, behaviours and voices.
//
//   std::string board = RoomRules::boardText(61);          // "00:02": minutes rounded up
//   RoomRules::Cell at = RoomRules::cellOffset(6);   // (320, 0): page 2, top left
//   int e = RoomRules::walkOffset(lrand48() % 60, figureX);     // -50..49, inside 130..260
//   RoomRules::Behaviour b = RoomRules::behaviour(kind, e, c, annoyed);
//   RoomRules::TapCount taps;  bool angry = taps.tap(now);      // the 7th quick tap
//
// Times are the clock's whole seconds (UtilFunc::getCurrentTime). Draws
// are passed in as numbers (the callers draw with lrand48), so every rule
// is a pure function. Any thread.
#pragma once
#include <string>
#include <vector>

class RoomRules {
public:
    // ---- timer boards
    // "%02d:%02d" of (s + 59) / 3600 and ((s + 59) / 60) mod 60: hours and
    // minutes, rounded up to the minute; "" when s < 1 (the board hides).
    static std::string boardText(long seconds);
    // The bath dialog's label: the same, "00:00" when s < 1.
    static std::string countdownText(long seconds);

    // ---- settings screen: pages of 2 columns x 3 rows, 320 points a page
    static constexpr int kCellsPerPage = 6;
    struct Cell {
        float x = 0, y = 0;
    };
    // Cell k's offset: x = 146 (k mod 6 mod 2) + 320 floor(k / 6), y = -104 floor((k mod 6) / 2).
    static Cell cellOffset(int k);
    static int pageCount(int entries);  // ceil(entries / 6), at least 1
    struct Arrows {
        bool left = false, right = false;
    };
    // A content narrower than 321 points hides both; otherwise the left
    // shows unless the scroll fraction is 0, the right unless it is 1.
    static Arrows arrows(float contentWidth, float fraction);

    // ---- the mini character
    static constexpr float kWalkLeft = 130;
    static constexpr float kWalkRight = 260;
    static constexpr int kIdleSeconds = 30;
    static constexpr int kTapSeriesSeconds = 19;
    static constexpr int kAngryCount = 6;
    // Behaviour kinds the room asks for.
    static constexpr int kKindIdleReaction = 6;
    static constexpr int kKindTapped = 8;
    static constexpr int kKindData = 9;
    static constexpr int kKindRankUp = 10;
    static constexpr int kKindRoulette = 12;

    // The walk of a draw d (0 to 59) from x: d - 50 below 30, d - 10 above
    // it (d + 20 - 30), 0 at 30; then held so that x + e stays inside 130
    // to 260.
    static int walkOffset(int d, float x);

    struct Behaviour {
        int animation = 72;
        int loops = 1;
        int voiceCategory = 0;   // 0: no voice
        bool walk = false;       // moves by (e, 0) in 3.5 s
        bool roulette = false;   // ends with the bath roulette's end, not the next behaviour
    };
    // The behaviour of a kind with walk e, loop draw c (0 to 9) and the
    // tapped character's mood. A kind not in the table plays as kind 0.
    static Behaviour behaviour(int kind, int e, int c, bool annoyed);

    // Taps in a row: a tap more than 19 seconds after the last starts the
    // count at 0, else it counts one more; a count of 6 is the angry tap and
    // starts the count again. lastTouch is also the idle clock.
    struct TapCount {
        long lastTouch = 0;
        int count = 0;
        // Records a tap at now; true for the angry one.
        bool tap(long now);
        // The idle reaction is due: a tap has been seen and more than 30
        // seconds lie between the clock and now. Moves the clock to now + 30.
        bool idleDue(long now);
    };

    // Entry r mod n of a voice list; "" for an empty list.
    static std::string pickVoice(const std::vector<std::string>& list, long r);
};
