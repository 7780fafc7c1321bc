// My page's touch rules, apart from the screen: where a finger is, when a
// drag counts as a move, which release is a flick and which way, the taps
// on the side cards and the leader that open the deck panel, the places of
// the three lines and of the carousel's sprites and dots, and when the
// carousel turns by itself.
//
//   MypageGesture g;
//   g.began({150, 300}); g.moved({40, 300}); g.ended({40, 300});   // the scene's touch callbacks
//   if (g.checkFlick() == MypageGesture::kFlickForward) ...;       // the next line
//   g.checkTouch(cards, cardAt, line, tint);                        // once an idle frame
//   if (g.tapEvent == MypageGesture::kEventDeckPanel) open(g.tapSlot);
//   kite::Vec2 at = MypageGesture::bannerBasePos(j, ring.current, ring.count);
//
// Points are design points (origin bottom left, y up). The finger record
// is what the scene's touch callbacks left; the scene clears it
// (resetPoints) at the end of a frame without a finger down. A drag is a
// move once the last point lies 10 points or more left or right of the
// begin point. Flick thresholds keep the game's: a drag of less than -100
// or of 100 and more, unless the last move went fast the other way; a
// fast last move (over 7 points a frame) within at most 5 moves.
//
// Plain value; game thread (the scene's).
#pragma once
#include <functional>
#include <vector>

#include "engine/Types.h"

struct MypageGesture {
    // ---- where a touch began (touchPlace)
    enum Area { kAreaNone = 0, kAreaLines = 1, kAreaBanners = 2 };
    static int touchPlace(float y);
    static const kite::Rect kLeaderRect;   // the centre card of the current line
    static const kite::Rect kLeftArrow;    // the carousel's two arrow areas
    static const kite::Rect kRightArrow;
    static constexpr float kMoveDistance = 10;
    static bool inside(const kite::Rect& r, const kite::Vec2& p);

    // ---- the finger
    kite::Vec2 begin, last, end;
    float lastMoveX = 0;  // x distance of the last move event
    int moves = 0;        // move events since the touch began
    bool down = false;

    void began(const kite::Vec2& at);
    void moved(const kite::Vec2& at);
    void ended(const kite::Vec2& at);
    // The points, the last move and the count back to 0 (not the finger).
    void resetPoints();
    // Began in the lines or the banner strip and travelled 10 points or more along x.
    bool isMoveTouch() const;
    float drag() const { return last.x - begin.x; }
    // A touch that began and ended inside r, the finger up.
    bool tappedIn(const kite::Rect& r) const;

    // ---- flicks (checkFlick)
    enum Flick { kNoFlick = 0, kFlickForward = 1, kFlickBackward = 2 };
    Flick checkFlick() const;

    // ---- taps on the side cards and the leader (_Check_Touch)
    struct BTN_INFO {
        int tag = -1;
        int kind = 0;  // kEventDeckPanel
        int slot = 0;  // deck slot 0 to 8
    };
    static constexpr int kEventNone = -1;
    static constexpr int kEventDeckPanel = 1;
    int tapStep = 0;   // 0 waiting, 1 a card pressed, 2 the leader pressed, 3 until the finger is up
    int pressed = -1;  // index into the cards
    int tapEvent = kEventNone;
    int tapSlot = 0;
    // One idle frame. cardAt gives the index of the first visible card
    // whose box holds a point (-1 none); tint(index, pressed) greys or
    // whitens a card.
    void checkTouch(const std::vector<BTN_INFO>& cards, const std::function<int(const kite::Vec2&)>& cardAt,
                    int currentLine, const std::function<void(int, bool)>& tint);

    // ---- the three lines
    // The current line at 0, the next (current + 1 mod 3) at +width, the
    // one after at -width.
    static void lineOffsets(int current, float width, float offsets[3]);
    // Every line takes the offset of the line before it (forward) or after
    // it (backward); returns the line that jumps to the other side and sets
    // current to the new current line.
    static int flickLines(float offsets[3], int& current, bool forward);

    // ---- the carousel: 2n sprites for n banners, every banner twice
    static int wrap(int value, int size);
    // Sprite j's place: 160 + 160 v for v < n, else 160 - 160 (2n - v),
    // with v = (j - current) wrapped into [0, 2n); y 82 for the current
    // sprite, 76 for the others.
    static kite::Vec2 bannerBasePos(int sprite, int current, int count);
    // The sprite that crosses to the other end when the carousel turns
    // forward (current + n) or backward (current + n - 1).
    static int jumpingSprite(int current, int count, bool backward);
    // Dot i of n (the first ten): 8 (i - n/2) + 160 for odd n, + 164 for even n.
    static float dotX(int i, int count);
    // The carousel turns by itself once more than 3 whole seconds of the
    // clock passed since the second it noted.
    static constexpr int kRotateSeconds = 3;
    static bool rotationDue(int notedSecond, double now);
};
