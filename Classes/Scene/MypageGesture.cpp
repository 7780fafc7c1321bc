/*
 * Turns recorded finger points into moves, flicks and taps, and computes where lines, banners and
 * dots lie. began(), moved() and ended() fill the record that isMoveTouch(), checkFlick() and
 * checkTouch() read. checkTouch() looks at the points after the finger is up, so it has to run
 * before resetPoints() clears them. The placement functions are static and depend only on their
 * arguments.
 */
#include "Scene/MypageGesture.h"

#include <cmath>

const kite::Rect MypageGesture::kLeaderRect(200, 200, 100, 200);
const kite::Rect MypageGesture::kLeftArrow(0, 50, 60, 40);
const kite::Rect MypageGesture::kRightArrow(260, 50, 60, 40);

int MypageGesture::touchPlace(float y) {
    if (y >= 45 && y <= 90) return kAreaBanners;
    if (y >= 200) return kAreaLines;
    return kAreaNone;
}

bool MypageGesture::inside(const kite::Rect& r, const kite::Vec2& p) { return r.containsPoint(p); }

void MypageGesture::began(const kite::Vec2& at) {
    begin = last = at;
    moves = 0;
    down = true;
}

void MypageGesture::moved(const kite::Vec2& at) {
    // Measured before last is overwritten, otherwise it would always be 0.
    lastMoveX = at.x - last.x;
    last = at;
    ++moves;
}

void MypageGesture::ended(const kite::Vec2& at) {
    end = at;
    down = false;
}

void MypageGesture::resetPoints() {
    begin = last = end = kite::Vec2(0, 0);
    lastMoveX = 0;
    moves = 0;
}

bool MypageGesture::isMoveTouch() const {
    return touchPlace(begin.y) != kAreaNone && std::fabs(last.x - begin.x) >= kMoveDistance;
}

bool MypageGesture::tappedIn(const kite::Rect& r) const { return !down && inside(r, begin) && inside(r, end); }

// The sign of the whole drag gives the direction. A drag of -120 whose last move was +8 is no
// flick, while -30 with a last move of -9 after 3 moves is a forward one.
MypageGesture::Flick MypageGesture::checkFlick() const {
    const float d = drag();
    const bool fastLeft = lastMoveX < -7, fastRight = lastMoveX > 7;
    const bool shortTouch = moves <= 5;
    bool flick;
    if (d < -100)
        flick = !fastRight;
    else if (fastLeft && shortTouch)
        flick = true;
    else if (d >= 100)
        flick = !fastLeft;
    else
        flick = fastRight && shortTouch;
    if (!flick) return kNoFlick;
    return d <= 0 ? kFlickForward : kFlickBackward;
}

void MypageGesture::checkTouch(const std::vector<BTN_INFO>& cards, const std::function<int(const kite::Vec2&)>& cardAt,
                               int currentLine, const std::function<void(int, bool)>& tint) {
    switch (tapStep) {
        case 0:
            if (!down) return;
            pressed = cardAt(begin);
            if (pressed >= 0) {
                tint(pressed, true);
                tapStep = 1;
            } else if (inside(kLeaderRect, begin)) {
                tapStep = 2;
            }
            return;
        case 1:
            if (down) return;
            if (pressed >= 0) tint(pressed, false);
            // A drag that began on a card cancels the tap. Otherwise the finger must lift over the
            // card it pressed, and step 3 lasts until an idle frame with the finger up.
            if (isMoveTouch()) {
                tapStep = 0;
            } else {
                tapStep = 3;
                if (pressed >= 0 && cardAt(end) == pressed && pressed < static_cast<int>(cards.size())) {
                    tapEvent = cards[static_cast<size_t>(pressed)].kind;
                    tapSlot = cards[static_cast<size_t>(pressed)].slot;
                }
            }
            pressed = -1;
            return;
        case 2:
            if (down) {
                if (isMoveTouch()) tapStep = 3;
                return;
            }
            if (inside(kLeaderRect, end)) {
                tapEvent = kEventDeckPanel;
                tapSlot = currentLine * 3 + 1;
            }
            tapStep = 0;
            return;
        default:
            if (!down) tapStep = 0;
            return;
    }
}

void MypageGesture::lineOffsets(int current, float width, float offsets[3]) {
    offsets[wrap(current, 3)] = 0;
    offsets[wrap(current + 1, 3)] = width;
    offsets[wrap(current + 2, 3)] = -width;
}

int MypageGesture::flickLines(float offsets[3], int& current, bool forward) {
    const float old[3] = {offsets[0], offsets[1], offsets[2]};
    for (int l = 0; l < 3; ++l) offsets[l] = old[wrap(forward ? l - 1 : l + 1, 3)];
    const int jumping = wrap(forward ? current + 2 : current + 1, 3);
    current = wrap(forward ? current + 1 : current - 1, 3);
    return jumping;
}

int MypageGesture::wrap(int value, int size) {
    if (size <= 0) return 0;
    const int r = value % size;
    // The remainder takes the sign of value, so -1 in a size of 6 gives -1 and is lifted to 5.
    return r < 0 ? r + size : r;
}

kite::Vec2 MypageGesture::bannerBasePos(int sprite, int current, int count) {
    // With 3 banners and sprite 0 current, sprite 2 lies at 480, sprite 5 at 0 and sprite 3 at
    // -320.
    const int v = wrap(sprite - current, 2 * count);
    const float x = v < count ? 160.0f + 160.0f * v : 160.0f - 160.0f * (2 * count - v);
    return kite::Vec2(x, v == 0 ? 82.0f : 76.0f);
}

int MypageGesture::jumpingSprite(int current, int count, bool backward) {
    return wrap(current + count - (backward ? 1 : 0), 2 * count);
}

float MypageGesture::dotX(int i, int count) {
    // The extra 4 points centre an even row: four dots lie at 148, 156, 164 and 172, around 160.
    return 8.0f * static_cast<float>(i - count / 2) + (count % 2 ? 160.0f : 164.0f);
}

bool MypageGesture::rotationDue(int notedSecond, double now) {
    // Fractions are cut off first: noted at 10, the turn is due from 14.0 and not at 13.9.
    return static_cast<int>(now) - notedSecond > kRotateSeconds;
}
