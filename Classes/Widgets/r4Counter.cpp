/*
 * Keeps a number as text and shows it through one atlas label while currentValue rolls toward
 * targetValue. Initial sets both values, writes text_, builds the label from it and starts the
 * timer, in that order because the label is created from the finished text. Each tick then moves
 * the value, rewrites text_ and hands it to the label, so a new target needs no further call.
 */
#include "Widgets/r4Counter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelAtlas.h"

namespace {
constexpr int kLabelTag = 1;
constexpr float kStepSeconds = 0.03f;
}  // namespace

r4Counter* r4Counter::create() {
    auto* c = new r4Counter();
    if (!c->init()) {
        delete c;
        return nullptr;
    }
    c->autorelease();
    return c;
}

r4Counter::~r4Counter() = default;

void r4Counter::Initial(int value, int digits, float scale, const int rgb[3], const char* image, int glyphWidth,
                        int glyphHeight, int firstChar) {
    if (image) image_ = image;
    glyphWidth_ = glyphWidth;
    glyphHeight_ = glyphHeight;
    firstChar_ = firstChar;
    Initial(value, digits, scale, rgb);
}

void r4Counter::Initial(int value, int digits, float scale, const int rgb[3]) {
    targetValue = currentValue = value;
    digits_ = std::max(0, std::min(digits, kMaxDigits));
    scaleValue_ = scale;
    if (rgb) std::copy(rgb, rgb + 3, rgb_);
    _Create_Number();
    _Create_TextImage();
    schedule(schedule_selector(r4Counter::stepTick), kStepSeconds);
}

void r4Counter::stepTick(float) { update(); }

void r4Counter::update() {
    if (targetValue == currentValue) return;
    // Wide arithmetic: a jump across the whole int range must not overflow.
    long long target = targetValue, current = currentValue;
    // A step is a tenth of the remaining distance, rounded toward zero, but at least 1. From 900
    // to 1000 it is 10; from 995, d is 0 and the value still moves to 996.
    long long d = (target - current) / 10;
    if (target < current)
        current = std::max(target, current - std::max(1LL, -d));
    else
        current = std::min(target, current + std::max(1LL, d));
    currentValue = static_cast<int>(current);
    _Create_Number();
    // A subclass with one label per digit leaves this flag clear; otherwise the whole number would
    // go into its child with tag 1.
    if (!textLabel_) return;
    if (auto* label = static_cast<kite::LabelAtlas*>(getChildByTag(kLabelTag))) label->setString(text_);
}

void r4Counter::_Create_Number() {
    char number[16];
    std::snprintf(number, sizeof number, "%d", fixedValue != 0 ? fixedValue : currentValue);
    // Clipping keeps the leading characters, so 12345 in a three-digit field gives 123. When
    // right-aligned, 42 in a six-digit field becomes ",,,,42".
    int len = std::min(static_cast<int>(std::strlen(number)), digits_);
    if (leftAlign_) {
        std::memcpy(text_, number, len);
        text_[len] = '\0';
        return;
    }
    std::memset(text_, ',', digits_);
    std::memcpy(text_ + digits_ - len, number, len);
    text_[digits_] = '\0';
}

void r4Counter::_Create_TextImage() {
    removeChildByTag(kLabelTag, true);
    kite::LabelAtlas* label = kite::LabelAtlas::create(text_, image_.c_str(), static_cast<unsigned>(std::max(glyphWidth_, 1)),
                                                       static_cast<unsigned>(std::max(glyphHeight_, 1)),
                                                       static_cast<unsigned>(firstChar_));
    if (!label) return;
    label->setAnchorPoint({0.5f, 0.5f});
    auto channel = [](int v) { return static_cast<uint8_t>(std::max(0, std::min(v, 255))); };
    label->setColor(kite::Color3B(channel(rgb_[0]), channel(rgb_[1]), channel(rgb_[2])));
    label->setScale(0.8f);
    label->setPosition(0, 0);
    addChild(label, 2, kLabelTag);
    textLabel_ = true;
}

void r4Counter::Animation() {
    // The flag stays set until hopEnded runs as the last action, about 0.21 s later.
    if (hopRunning_) return;
    hopRunning_ = true;
    runAction(kite::Sequence::create(kite::DelayTime::create(0.01f),
                                     kite::JumpBy::create(0.2f, kite::Vec2(0, 0), 6, 1),
                                     kite::CallFunc::create(this, callfunc_selector(r4Counter::hopEnded)), nullptr));
}

void r4Counter::hopEnded() { hopRunning_ = false; }
