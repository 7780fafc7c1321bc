/*
 * Shows a time as five atlas labels side by side: hours, colon, minutes, colon, seconds. initWith
 * makes all five once; later calls only change texts and visibility, so groups_ must be complete
 * before setTimeCount or setDispType runs.
 */
#include "Widgets/TimeLabel.h"

#include <cstdio>

#include "engine/LabelAtlas.h"

namespace {
// The four floats are the x positions of groups 1 to 4; the hours sit at 0.
struct FontRow {
    const char* atlas;
    unsigned w, h;
    float colon1, minutes, colon2, seconds;
};
const FontRow kFonts[4] = {
    {"font21.png", 8, 8, 14, 18, 34, 38},
    {"font22.png", 9, 9, 16.5f, 21, 39, 43.5f},
    {"font30.png", 14, 14, 25, 33, 48, 56},
    {"font42.png", 18, 17, 31, 42, 73, 85},
};
// By group index: the colons get 1 and 2, the digits 3 to 5, so digits draw over a colon they
// overlap.
const int kZ[5] = {3, 1, 4, 2, 5};
}  // namespace

TimeLabel* TimeLabel::create(int seconds, FontType font) {
    auto* t = new TimeLabel();
    if (!t->init() || !t->initWith(seconds, font)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool TimeLabel::initWith(int seconds, FontType font) {
    // Keeps the index into kFonts within its four rows.
    if (font < kFont21 || font > kFont42) font = kFont21;
    font_ = font;
    const FontRow& row = kFonts[font];
    const float xs[5] = {0, row.colon1, row.minutes, row.colon2, row.seconds};
    for (int i = 0; i < 5; ++i) {
        groups_[i] = kite::LabelAtlas::create((i % 2) ? ":" : "00", row.atlas, row.w, row.h, '*');
        if (!groups_[i]) return false;
        groups_[i]->setPosition(xs[i], 0);
        addChild(groups_[i], kZ[i]);
    }
    setTimeCount(seconds);
    setPosition(0, 0);
    setAnchorPoint(kite::Vec2(0, 0));
    dispType_ = kHourMin;
    groups_[3]->setVisible(false);
    groups_[4]->setVisible(false);
    calcContentSize();
    return true;
}

// 3725 gives 01, 02 and 05. Hours wrap at 100, so 360000 shows 00, and zero or negative input
// shows all zeros.
void TimeLabel::setTimeCount(int seconds) {
    int h = 0, m = 0, s = 0;
    if (seconds > 0) {
        h = seconds / 3600 % 100;
        m = seconds / 60 % 60;
        s = seconds % 60;
    }
    char buf[8];
    snprintf(buf, sizeof buf, "%02d", h);
    groups_[0]->setString(buf);
    snprintf(buf, sizeof buf, "%02d", m);
    groups_[2]->setString(buf);
    snprintf(buf, sizeof buf, "%02d", s);
    groups_[4]->setString(buf);
}

void TimeLabel::setDispType(DispType type) {
    if (type == dispType_) return;
    dispType_ = type;
    bool all = type == kHourMinSec;
    groups_[3]->setVisible(all);
    groups_[4]->setVisible(all);
    calcContentSize();
}

// Hidden groups are left out of the width; an unknown type keeps the former size.
void TimeLabel::calcContentSize() {
    float w = 0;
    if (dispType_ == kHourMin) {
        for (int i = 0; i < 3; ++i) w += groups_[i]->getContentSize().width;
    } else if (dispType_ == kHourMinSec) {
        for (int i = 0; i < 5; ++i) w += groups_[i]->getContentSize().width;
    } else {
        printf("TimeLabel::calcContentSize()::_dispType is Wrong\n");
        return;
    }
    setContentSize(kite::Size(w, groups_[0]->getContentSize().height));
}
