// A slider: a track, a fill that grows from the track's left edge to the
// knob, and the knob, with a value between a minimum and a maximum.
//
//   auto* s = kite::ControlSlider::create("bar_bg.png", "bar_on.png", "bar_point.png");
//   s->setMinimumValue(0); s->setMaximumValue(9); s->setValue(6);
//   s->addTargetWithActionForControlEvents(this, control_selector(My::onVolume),
//                                          kite::kControlEventValueChanged);
//
// A touch that begins on the track or the knob moves the value to the
// finger (and follows it); the value-changed event is sent whenever the
// value changes, also from setValue, never when it stays the same. The
// slider's content size is the track's; anchor (0.5, 0.5).
// Game thread only.
#pragma once
#include "engine/Control.h"

namespace kite {

class Sprite;

class ControlSlider : public Control {
public:
    static ControlSlider* create(const char* trackFile, const char* fillFile, const char* knobFile);
    static ControlSlider* create(Sprite* track, Sprite* fill, Sprite* knob);
    bool initWithSprites(Sprite* track, Sprite* fill, Sprite* knob);

    void setValue(float v);
    float getValue() const { return value_; }
    void setMinimumValue(float v);
    float getMinimumValue() const { return minimum_; }
    void setMaximumValue(float v);
    float getMaximumValue() const { return maximum_; }
    // The value of a point in the slider's space.
    float valueForLocation(const Vec2& local) const;

    Sprite* getBackgroundSprite() const { return track_; }
    Sprite* getProgressSprite() const { return fill_; }
    Sprite* getThumbSprite() const { return knob_; }

    bool isTouchInside(Touch* touch) const override;
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

protected:
    void layout();
    Sprite* track_ = nullptr;  // children
    Sprite* fill_ = nullptr;
    Sprite* knob_ = nullptr;
    Rect fillRect_;            // the fill picture's whole rectangle, points
    float value_ = 0, minimum_ = 0, maximum_ = 1;
};

}  // namespace kite
