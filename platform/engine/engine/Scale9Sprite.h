// A nine-slice sprite: the corners keep their size, the edges stretch along
// one axis and the centre along both, so a small picture makes a box of
// any size (buttons, popup frames, badges).
//
//   // 96 x 27 button picture, stretchable centre 5..91 across, all of it down.
//   auto* s = kite::Scale9Sprite::create("cmm_bacebtn1.png", {0, 0, 96, 27}, {5, 0, 86, 27});
//   s->setContentSize({140, 27});
//
// The rectangle and the insets are in points, the insets relative to the
// rectangle's top-left corner (texture rows run down). Empty insets mean the
// centre third. When the box is smaller than the fixed parts, those shrink
// to fit. Anchor (0.5, 0.5). Game thread only.
#pragma once
#include <string>

#include "engine/Node.h"

namespace kite {

class SpriteFrame;
class Texture2D;

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& fileName);
    static Scale9Sprite* create(const std::string& fileName, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    ~Scale9Sprite() override;

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& fileName, const Rect& rect, const Rect& capInsets);

    Texture2D* getTexture() const { return texture_; }
    // The picture's rectangle in the texture, in points.
    const Rect& getTextureRect() const { return rect_; }
    Size getOriginalSize() const { return rect_.size; }
    void setCapInsets(const Rect& insets);
    const Rect& getCapInsets() const { return insets_; }
    // Same as setContentSize.
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getPreferredSize() const { return contentSize_; }

    using Node::visit;
    void draw(RenderState& rs) override;

protected:
    Texture2D* texture_ = nullptr;
    Rect rect_;
    Rect insets_;
};

}  // namespace kite
