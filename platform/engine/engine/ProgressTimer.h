// A progress timer: shows part of a sprite, as a bar or as a radial sweep.
//
//   auto* bar = kite::ProgressTimer::create(kite::Sprite::create("exp_bar.png"));
//   bar->setType(kite::kProgressTimerTypeBar);
//   bar->setMidpoint({0, 0});         // grows from the left...
//   bar->setBarChangeRate({1, 0});    // ...along x only
//   bar->setPercentage(40);           // clamped to 0..100
//   bar->runAction(kite::ProgressFromTo::create(0.5f, 40, 100));
//
// Bar: along each axis whose change rate is 1 the shown part grows with the
// percentage from the midpoint outwards (kept inside the sprite); along an
// axis with rate 0 the whole sprite shows. Radial: a sweep clockwise from
// twelve o'clock around the midpoint (anticlockwise when reversed; bars
// ignore the reverse flag); the
// draw command carries the swept angle. The timer's content size is the
// sprite's; anchor (0.5, 0.5). Game thread only.
#pragma once
#include "engine/Node.h"

namespace kite {

class Sprite;

enum ProgressTimerType {
    kProgressTimerTypeRadial = 0,
    kProgressTimerTypeBar = 1,
};

class ProgressTimer : public Node {
public:
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(ProgressTimerType type) { type_ = type; }
    ProgressTimerType getType() const { return type_; }
    void setPercentage(float percent);
    float getPercentage() const { return percentage_; }
    // 0..1 of the sprite; clamped.
    void setMidpoint(const Vec2& p);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& r);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseProgress(bool r) { reverse_ = r; }
    bool isReverseDirection() const { return reverse_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }

    void setColor(const Color3B& c) override;
    void setOpacity(uint8_t o) override;

    // The shown part of a bar, 0..1 of the sprite in each axis (y up).
    Rect barVisibleFraction() const;

    using Node::visit;
    void draw(RenderState& rs) override;

private:
    Sprite* sprite_ = nullptr;
    ProgressTimerType type_ = kProgressTimerTypeRadial;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverse_ = false;
};

}  // namespace kite
