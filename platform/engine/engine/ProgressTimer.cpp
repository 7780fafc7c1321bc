/*
 * Draws part of a sprite's texture on the sprite's behalf: the sprite is held as a source of
 * texture, rectangle, colour and flip flags, and is not drawn itself here. The setters clamp what
 * they are given, so barVisibleFraction and draw can count on a percentage in 0..100 and on points
 * in 0..1. draw then emits one command, a cut-down quad for a bar or the whole quad with a swept
 * angle for a radial timer.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace kite {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    if (p->initWithSprite(sprite)) return static_cast<ProgressTimer*>(p->autorelease());
    delete p;
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // A null sprite is accepted: the timer then has an empty size and draw returns early until
    // setSprite supplies one.
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // The new sprite is retained before the old one is released. If both are the same object and
    // this timer holds its last reference, the other order would destroy it.
    if (sprite) sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    // The size is copied at this moment; if the sprite's size changes later, setSprite has to be
    // called again to pick it up.
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setPercentage(float percent) { percentage_ = std::clamp(percent, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(const Vec2& p) {
    midpoint_ = Vec2(std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    barChangeRate_ = Vec2(std::clamp(r.x, 0.0f, 1.0f), std::clamp(r.y, 0.0f, 1.0f));
}

void ProgressTimer::setColor(const Color3B& c) {
    Node::setColor(c);
    if (sprite_) sprite_->setColor(c);
}

void ProgressTimer::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (sprite_) sprite_->setOpacity(o);
}

Rect ProgressTimer::barVisibleFraction() const {
    float alpha = percentage_ / 100;
    // Half the shown extent on each axis: alpha where the rate is 1, all of
    // it where the rate is 0.
    Vec2 half((1 - barChangeRate_.x + alpha * barChangeRate_.x) * 0.5f,
              (1 - barChangeRate_.y + alpha * barChangeRate_.y) * 0.5f);
    // At 40 percent with midpoint (0, 0) and rate (1, 0), half is (0.2, 0.5), so x runs from -0.2
    // to 0.2 and y from -0.5 to 0.5. Sliding gives 0..0.4 across and 0..1 upwards.
    Vec2 lo = midpoint_ - half, hi = midpoint_ + half;
    // Kept inside the sprite by sliding, not by cutting.
    if (lo.x < 0) { hi.x -= lo.x; lo.x = 0; }
    // The extent is at most 1, so sliding back from this edge does not push the low side out
    // again.
    if (hi.x > 1) { lo.x -= hi.x - 1; hi.x = 1; }
    if (lo.y < 0) { hi.y -= lo.y; lo.y = 0; }
    if (hi.y > 1) { lo.y -= hi.y - 1; hi.y = 1; }
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

void ProgressTimer::draw(RenderState& rs) {
    // Zero percent draws nothing, even for a bar whose change rate is 0 on both axes and whose
    // visible fraction would be the whole sprite.
    if (!sprite_ || percentage_ <= 0 || !sprite_->getTexture()) return;
    const Rect tex = sprite_->getTextureRectInPixels();
    const Size size = contentSize_;
    auto fill = [&](DrawCommand& c) {
        c.texture = sprite_->getTexture()->getKey();
        c.color = Color3B(static_cast<uint8_t>(c.color.r * sprite_->getColor().r / 255),
                          static_cast<uint8_t>(c.color.g * sprite_->getColor().g / 255),
                          static_cast<uint8_t>(c.color.b * sprite_->getColor().b / 255));
        c.flipX = sprite_->isFlipX();
        c.flipY = sprite_->isFlipY();
    };
    if (type_ == kProgressTimerTypeBar) {
        Rect f = barVisibleFraction();
        if (f.isEmpty()) return;
        DrawCommand c = makeDrawCommand(rs, DrawCommand::Quad,
                                        AffineTransform::translation(f.minX() * size.width, f.minY() * size.height),
                                        Size(f.size.width * size.width, f.size.height * size.height));
        fill(c);
        // Texture rows run down: the shown part's top is at 1 - maxY.
        c.textureRect = Rect(tex.minX() + f.minX() * tex.size.width, tex.minY() + (1 - f.maxY()) * tex.size.height,
                             f.size.width * tex.size.width, f.size.height * tex.size.height);
        rs.list->add(std::move(c));
        return;
    }
    DrawCommand c = makeDrawCommand(rs, DrawCommand::Radial);
    fill(c);
    c.textureRect = tex;
    // 25 percent gives 90 degrees, or -90 when reversed; the sign alone carries the direction.
    c.sweep = (reverse_ ? -360.0f : 360.0f) * percentage_ / 100;
    c.radialCenter = midpoint_;
    rs.list->add(std::move(c));
}

}  // namespace kite
