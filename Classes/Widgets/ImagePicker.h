// A horizontal strip of pictures inside a scroll view: each picture 5
// points after the one before it, the content as wide as the strip, and a
// selection that scrolls its picture to the left edge.
//
//   ImagePicker* picker = ImagePicker::create(kite::Size(320, 100));
//   picker->setImageScale(0.5f);             // pictures added afterwards
//   picker->addSprite(kite::Sprite::create("a.png"));
//   picker->addSprite(kite::Sprite::create("b.png"));
//   picker->setSelectIndex(1);               // b at the left edge, no animation
//
// Pictures are anchored at their lower left corner at (offset, 0), offset
// the sum of the earlier pictures' scaled widths plus 5 points each.
// The container holds the pictures alone. setFlipRange is kept and not
// used; setClickSelector stores nothing.
// Autoreleased, owned by its parent. Game thread only.
#pragma once
#include <vector>

#include "Widgets/ScrollView.h"

namespace kite {
class Sprite;
}

class ImagePicker : public ScrollView {
public:
    static constexpr float kGap = 5;

    static ImagePicker* create(const kite::Size& viewSize);

    // A null picture is not added.
    void addSprite(kite::Sprite* sprite);
    void removeSpriteAll();
    int getSelectIndex() const { return selectIndex_; }
    // Out of range: nothing.
    void setSelectIndex(int i);
    // Picture i's x offset in the content; 0 out of range.
    float getIndexOffset(int i) const;
    int getSpriteCount() const { return static_cast<int>(offsets_.size()); }
    void setFlipRange(float range) { flipRange_ = range; }
    float getFlipRange() const { return flipRange_; }
    void setImageScale(float scale) { imageScale_ = scale; }
    float getImageScale() const { return imageScale_; }
    void setClickSelector(kite::Ref* target, kite::SEL_MenuHandler selector) {}

private:
    std::vector<float> offsets_;
    float nextX_ = 0;
    int selectIndex_ = 0;
    float flipRange_ = 0;
    float imageScale_ = 1;
};
