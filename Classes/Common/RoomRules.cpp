/*
 * Computes what the character room shows and does from plain numbers: board texts, cell offsets,
 * scroll arrows, and the mini character's steps, moods and voices. The caller supplies the clock
 * and the random draws, so the same input gives the same output. TapCount alone keeps state: its
 * tap and idleDue share lastTouch and must be fed from one clock.
 */
#include "Common/RoomRules.h"

#include <cstdio>
#include <cstdlib>

std::string RoomRules::boardText(long seconds) {
    if (seconds < 1) return std::string();
    return countdownText(seconds);
}

std::string RoomRules::countdownText(long seconds) {
    if (seconds < 1) return "00:00";
    // Adding 59 before the divisions rounds up to the minute: 61 becomes 120 and prints 00:02, and
    // 3541 becomes 3600 and prints 01:00.
    const long rounded = seconds + 59;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", rounded / 3600, (rounded / 60) % 60);
    return text;
}

RoomRules::Cell RoomRules::cellOffset(int k) {
    Cell c;
    if (k < 0) return c;
    const int inPage = k % kCellsPerPage;
    c.x = static_cast<float>(146 * (inPage % 2) + 320 * (k / kCellsPerPage));
    c.y = static_cast<float>(-104 * (inPage / 2));
    return c;
}

int RoomRules::pageCount(int entries) {
    const int pages = (entries + kCellsPerPage - 1) / kCellsPerPage;
    return pages < 1 ? 1 : pages;
}

RoomRules::Arrows RoomRules::arrows(float contentWidth, float fraction) {
    Arrows a;
    if (contentWidth < 321) return a;
    a.left = fraction != 0.0f;
    a.right = fraction != 1.0f;
    return a;
}

int RoomRules::walkOffset(int d, float x) {
    int e = d - 30;
    if (e < 0) e = d - 50;
    else if (e > 0) e += 20;
    // From x = 250 a draw of 59 gives 49, which would end at 299, so e becomes 10.
    if (x + static_cast<float>(e) > kWalkRight) e = static_cast<int>(kWalkRight - x);
    if (x + static_cast<float>(e) < kWalkLeft) e = static_cast<int>(kWalkLeft - x);
    return e;
}

RoomRules::Behaviour RoomRules::behaviour(int kind, int e, int c, bool annoyed) {
    Behaviour b;
    switch (kind) {
        case 1:
            b.animation = e > 0 ? 75 : 74;
            b.loops = 3;
            b.walk = true;
            break;
        case 2: b.animation = 73; b.loops = 2; break;
        case 3: b.animation = 76; b.loops = 2; b.voiceCategory = 1006; break;
        case 4: b.animation = 82; b.loops = 1; b.voiceCategory = 1007; break;
        case kKindIdleReaction: b.animation = 78; b.loops = 1; b.voiceCategory = 1002; break;
        case kKindTapped:
            b.animation = annoyed ? 79 : 77;
            b.loops = 1;
            b.voiceCategory = annoyed ? 1001 : 1500;
            break;
        case kKindData: b.animation = 73; b.loops = 1; b.voiceCategory = 1000; break;
        case kKindRankUp: b.animation = 77; b.loops = 1; b.voiceCategory = 1006; break;
        case kKindRoulette: b.animation = 83; b.loops = 1; b.roulette = true; break;
        default: b.animation = 72; b.loops = c + 1; break;
    }
    return b;
}

bool RoomRules::TapCount::tap(long now) {
    // The first tap of a series leaves count at 0, so the seventh reaches 6. After that angry tap
    // count is 0 again, and a quick next tap makes it 1: six more are enough.
    if (now - lastTouch > kTapSeriesSeconds) count = 0;
    else ++count;
    lastTouch = now;
    if (count < kAngryCount) return false;
    count = 0;
    return true;
}

bool RoomRules::TapCount::idleDue(long now) {
    if (lastTouch <= 0 || now - lastTouch <= kIdleSeconds) return false;
    // The clock now lies ahead: due at 100 sets 130, so the next reaction waits until after 160.
    lastTouch = now + kIdleSeconds;
    return true;
}

std::string RoomRules::pickVoice(const std::vector<std::string>& list, long r) {
    if (list.empty()) return std::string();
    return list[static_cast<size_t>(std::labs(r) % static_cast<long>(list.size()))];
}
