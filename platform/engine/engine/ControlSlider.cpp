/*
 * Turns touches and setter calls into a value between two limits and places the knob and the fill
 * to match. Touch positions go through valueForLocation into setValue, which clamps, lays out the
 * sprites and then tells the targets. The limit setters end in setValue too, so the value follows
 * a changed range.
 */
#include "engine/ControlSlider.h"

#include <algorithm>

#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace kite {

ControlSlider* ControlSlider::create(const char* trackFile, const char* fillFile, const char* knobFile) {
    if (!trackFile || !fillFile || !knobFile) return nullptr;
    return create(Sprite::create(trackFile), Sprite::create(fillFile), Sprite::create(knobFile));
}

ControlSlider* ControlSlider::create(Sprite* track, Sprite* fill, Sprite* knob) {
    auto* s = new ControlSlider();
    if (s->initWithSprites(track, fill, knob)) return static_cast<ControlSlider*>(s->autorelease());
    delete s;
    return nullptr;
}

bool ControlSlider::initWithSprites(Sprite* track, Sprite* fill, Sprite* knob) {
    if (!track || !fill || !knob || !Control::init()) return false;
    track_ = track;
    fill_ = fill;
    knob_ = knob;
    // Read before layout starts trimming the fill, so later widths are measured against the whole
    // picture.
    fillRect_ = fill->getTextureRect();
    setContentSize(track->getContentSize());
    track->setAnchorPoint(Vec2(0.5f, 0.5f));
    fill->setAnchorPoint(Vec2(0, 0.5f));
    knob->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(track, 0);
    addChild(fill, 1);
    addChild(knob, 2);
    minimum_ = 0;
    maximum_ = 1;
    value_ = 0;
    layout();
    return true;
}

void ControlSlider::setMinimumValue(float v) {
    minimum_ = v;
    // Keeps the limits ordered, which std::clamp requires: raising the minimum of 0..1 to 5 gives
    // 5..5, and the value becomes 5.
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void ControlSlider::setMaximumValue(float v) {
    maximum_ = v;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

void ControlSlider::setValue(float v) {
    v = std::clamp(v, minimum_, maximum_);
    bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, since a new limit moves the knob: 5 sits halfway in 0..10
    // but at the right end of 0..5. Handlers called afterwards see the finished layout.
    layout();
    if (changed) sendActionsForControlEvents(kControlEventValueChanged);
}

void ControlSlider::layout() {
    if (!track_) return;
    const Size s = contentSize_;
    // Equal limits put the knob at the left edge instead of dividing by zero.
    float f = maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0;
    track_->setPosition(Vec2(s.width / 2, s.height / 2));
    fill_->setPosition(Vec2(0, s.height / 2));
    // The fill shows its picture's left part, up to the knob.
    Rect r = fillRect_;
    r.size.width = std::min(fillRect_.size.width, f * s.width);
    fill_->setTextureRect(r);
    knob_->setPosition(Vec2(f * s.width, s.height / 2));
}

float ControlSlider::valueForLocation(const Vec2& local) const {
    float w = contentSize_.width;
    float f = w > 0 ? std::clamp(local.x / w, 0.0f, 1.0f) : 0;
    // With a width of 200 and limits 0 and 9, x = 50 gives f = 0.25 and the value 2.25.
    return minimum_ + f * (maximum_ - minimum_);
}

bool ControlSlider::isTouchInside(Touch* touch) const {
    Vec2 p = convertTouchToNodeSpace(touch);
    Rect track(0, 0, contentSize_.width, contentSize_.height);
    // The knob may stick out of the track.
    Rect knob = knob_ ? knob_->boundingBox() : Rect();
    return track.containsPoint(p) || knob.containsPoint(p);
}

bool ControlSlider::touchBegan(Touch* touch) {
    if (!canTakeTouch() || !isTouchInside(touch)) return false;
    selected_ = true;
    highlighted_ = true;
    setValue(valueForLocation(convertTouchToNodeSpace(touch)));
    return true;
}

void ControlSlider::touchMoved(Touch* touch) {
    if (!selected_) return;
    setValue(valueForLocation(convertTouchToNodeSpace(touch)));
}

void ControlSlider::touchEnded(Touch* touch) {
    // The value was already set by the touch's start and moves, so ending only clears the flags.
    selected_ = false;
    highlighted_ = false;
}

void ControlSlider::touchCancelled(Touch* touch) { touchEnded(touch); }

}  // namespace kite
