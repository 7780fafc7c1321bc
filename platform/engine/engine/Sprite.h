// Sprites: a node that shows a rectangle of a texture.
//
//   auto* s = kite::Sprite::create("card.png");                    // the whole picture
//   auto* t = kite::Sprite::create("atlas.png", {0, 0, 48, 24});  // a sub-rectangle, in points
//   s->setTextureRect({10, 0, 20, 20});   // points; pixels = points x the content scale
//   s->setFlipX(true); s->setColor({166, 166, 166}); s->setOpacity(128);
//
// A name is looked up as a full path, then in the cache folder, then among
// the packaged assets; create returns null when the picture cannot be had.
// The content size is the rectangle's size; anchor (0.5, 0.5). A sprite
// without a texture but with a rectangle draws a plain colour box; an empty
// rectangle draws nothing. Subclasses may override update (scheduled by
// them) and draw. Game thread only.
#pragma once
#include <string>

#include "engine/Node.h"

namespace kite {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& fileName);
    static Sprite* create(const std::string& fileName, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithFile(const std::string& fileName);
    virtual bool initWithFile(const std::string& fileName, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);

    // Retained; the rectangle stays as it was.
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // In points; sets the content size to the rectangle's size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    // The rectangle in texture pixels (points x the content scale).
    Rect getTextureRectInPixels() const;
    // Shows a frame: its texture and rectangle.
    virtual void setDisplayFrame(SpriteFrame* frame);
    // A new frame of what is shown now.
    SpriteFrame* displayFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlipX(bool f) { flipX_ = f; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    using Node::visit;
    void draw(RenderState& rs) override;

protected:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
};

}  // namespace kite
