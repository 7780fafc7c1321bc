/*
 * Lines pictures up from left to right and records where each one starts. addSprite appends to
 * offsets_ and moves nextX_ to the strip's right edge; setSelectIndex later scrolls by the
 * recorded offset.
 */
#include "Widgets/ImagePicker.h"

#include <algorithm>

#include "engine/kite.h"

ImagePicker* ImagePicker::create(const kite::Size& viewSize) {
    auto* view = new ImagePicker();
    if (!view->initWithViewSize(viewSize, nullptr)) {
        delete view;
        return nullptr;
    }
    view->setDirection(kite::kScrollViewDirectionHorizontal);
    view->setContentSize(kite::Size(0, viewSize.height));
    return static_cast<ImagePicker*>(view->autorelease());
}

void ImagePicker::addSprite(kite::Sprite* sprite) {
    if (!sprite) return;
    // The first picture gets no gap. At scale 0.5, pictures 100 and 60 wide start at 0 and 55, and
    // nextX_ ends at 85.
    const float x = offsets_.empty() ? 0 : nextX_ + kGap;
    sprite->setScale(imageScale_);
    sprite->setAnchorPoint(kite::Vec2(0, 0));
    sprite->setPosition(kite::Vec2(x, 0));
    addChild(sprite);
    offsets_.push_back(x);
    nextX_ = x + sprite->getContentSize().width * imageScale_;
    // The height only grows, so a low picture does not shrink the content.
    const float height = std::max(getContentSize().height, sprite->getContentSize().height * imageScale_);
    setContentSize(kite::Size(nextX_, height));
}

void ImagePicker::removeSpriteAll() {
    if (container_) container_->removeAllChildrenWithCleanup(true);
    offsets_.clear();
    nextX_ = 0;
    selectIndex_ = 0;
    setContentSize(kite::Size(0, getContentSize().height));
    setContentOffset(kite::Vec2(0, 0));
}

void ImagePicker::setSelectIndex(int i) {
    if (i < 0 || i >= getSpriteCount()) return;
    selectIndex_ = i;
    // The content moves left by the picture's offset, hence the minus sign.
    setContentOffset(kite::Vec2(-offsets_[static_cast<size_t>(i)], 0), false);
}

float ImagePicker::getIndexOffset(int i) const {
    return i >= 0 && i < getSpriteCount() ? offsets_[static_cast<size_t>(i)] : 0;
}
