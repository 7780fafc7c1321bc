/*
 * Shows a number as six single-glyph labels that fall in one after another. Initial builds the
 * labels and starts the inherited rolling steps; Animation takes the text of the moment, spreads
 * it over the labels from the right and starts their actions. Since textLabel_ stays clear here,
 * later steps change the value and text_ but not the digits on screen.
 */
#include "Widgets/r4DamageCounter.h"

#include <cstring>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelAtlas.h"

namespace {
constexpr float kDigitDelay = 0.05f;
constexpr float kDropSeconds = 0.05f;
constexpr float kHoldSeconds = 0.4f;
constexpr float kFadeSeconds = 0.05f;
constexpr float kCentreX = 160;
}  // namespace

r4DamageCounter* r4DamageCounter::create() {
    auto* c = new r4DamageCounter();
    if (!c->init()) {
        delete c;
        return nullptr;
    }
    c->autorelease();
    return c;
}

r4DamageCounter::~r4DamageCounter() = default;

void r4DamageCounter::Initial(int value, const char* image) {
    if (image) image_ = image;
    glyphWidth_ = kGlyphWidth;
    glyphHeight_ = kGlyphHeight;
    firstChar_ = '0';
    digits_ = kDigitCount;
    rgb_[0] = rgb_[1] = rgb_[2] = 255;
    targetValue = currentValue = value;
    _Create_Number();
    for (int i = 0; i < kDigitCount; ++i) {
        removeChildByTag(i, true);
        kite::LabelAtlas* digit = kite::LabelAtlas::create("0", image_.c_str(), kGlyphWidth, kGlyphHeight, '0');
        if (!digit) continue;
        digit->setAnchorPoint({0.5f, 0.5f});
        digit->setScale(1.0f);
        digit->setPosition(static_cast<float>(-kGlyphWidth * i), 0);
        addChild(digit, 2, i);
    }
    schedule(schedule_selector(r4DamageCounter::stepTick), 0.03f);
}

void r4DamageCounter::Animation() {
    _Create_Number();
    int len = static_cast<int>(std::strlen(text_));
    int shown = 0;
    for (int i = 0; i < kDigitCount; ++i) {
        // Reads the text backwards: for ",,,123", tag 0 gets '3', tag 2 gets '1' and tags 3 to 5
        // get the blank ','.
        char c = i < len ? text_[len - 1 - i] : ',';
        if (c != ',') ++shown;
        if (auto* digit = static_cast<kite::LabelAtlas*>(getChildByTag(i))) {
            const char one[2] = {c, '\0'};
            digit->setString(one);
        }
    }
    // Three shown digits sit at 0, -51 and -102, so their middle is -51; x = 2 * 51 / 2 + 160 =
    // 211 puts it on 160.
    setPositionX(static_cast<float>((shown - 1) * kGlyphWidth / 2 + kCentreX));
    setVisible(true);
    for (int i = 0; i < kDigitCount; ++i) {
        kite::Node* digit = getChildByTag(kDigitCount - 1 - i);
        if (!digit) continue;
        // A sequence left from an earlier run could still call hideCounter and hide the new
        // number. The height is reset too, because MoveBy is relative and leaves the digit 10
        // lower.
        digit->stopAllActions();
        digit->setPositionY(0);
        digit->setOpacity(0);
        digit->runAction(kite::Sequence::create(
            kite::DelayTime::create(kDigitDelay * static_cast<float>(i)),
            kite::Spawn::create(kite::MoveBy::create(kDropSeconds, kite::Vec2(0, -10)),
                                kite::FadeIn::create(kDropSeconds), nullptr),
            kite::DelayTime::create(kHoldSeconds), kite::FadeOut::create(kFadeSeconds),
            kite::CallFunc::create(this, callfunc_selector(r4DamageCounter::hideCounter)), nullptr));
    }
}

void r4DamageCounter::hideCounter() { setVisible(false); }
