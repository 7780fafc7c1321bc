// A texture and a rectangle of it (in points), for sprites that switch what
// they show.
//
//   auto* f = kite::SpriteFrame::createWithTexture(tex, kite::Rect(0, 0, 24, 24));
//   sprite->setDisplayFrame(f);
//
// The frame retains its texture. Game thread only.
#pragma once
#include "engine/Ref.h"
#include "engine/Types.h"

namespace kite {

class Texture2D;

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const char* fileName, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return texture_; }
    // In points.
    const Rect& getRect() const { return rect_; }
    Rect getRectInPixels() const;

private:
    Texture2D* texture_ = nullptr;
    Rect rect_;
};

}  // namespace kite
