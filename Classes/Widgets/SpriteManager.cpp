/*
 * Lets a screen drive the children of one parent by tag instead of keeping a pointer to each.
 * Calls that name a tag look the child up afresh through getNodeByTag, so children may come and go
 * between calls. The action builders make an engine action and pass it to runAction, which gives a
 * one-shot action the same tag as its child; isAnimEnd and stopAction later find it by that
 * number. The list forms just loop over the single forms. The only state is the parent pointer.
 */
#include "Widgets/SpriteManager.h"

#include "engine/ActionInterval.h"
#include "engine/ActionProgress.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

// The pointer is kept without a retain, so the manager must not be used after the parent is gone.
SpriteManager::SpriteManager(kite::Node* parent) : parent_(parent) {}

// Nothing is undone here: the children stay in the tree and their running actions go on.
SpriteManager::~SpriteManager() = default;

void SpriteManager::addChild(kite::Node* node) {
    if (parent_ && node) parent_->addChild(node);
}
void SpriteManager::addChild(kite::Node* node, int z) {
    if (parent_ && node) parent_->addChild(node, z);
}
// The tag given here is the handle the other methods take, so it should be unique among the
// parent's children.
void SpriteManager::addChild(kite::Node* node, int z, int tag) {
    if (parent_ && node) parent_->addChild(node, z, tag);
}
void SpriteManager::removeChild(kite::Node* node, bool cleanup) {
    if (parent_ && node) parent_->removeChild(node, cleanup);
}
void SpriteManager::removeChildByTag(int tag, bool cleanup) {
    if (parent_) parent_->removeChildByTag(tag, cleanup);
}

// The one place where a null parent and an unknown tag become the same null, which the methods
// built on it test for.
kite::Node* SpriteManager::getNodeByTag(int tag) const { return parent_ ? parent_->getChildByTag(tag) : nullptr; }

kite::Sprite* SpriteManager::getSpriteByTag(int tag) const { return dynamic_cast<kite::Sprite*>(getNodeByTag(tag)); }

bool SpriteManager::isNodeCheckByTag(int tag) const { return getNodeByTag(tag) != nullptr; }

// The tag serves twice, to find the child and to mark the action. Starting a second action does
// not stop the first, so call stopAction before replacing a running one.
void SpriteManager::runAction(int tag, kite::ActionInterval* action, bool repeat) {
    kite::Node* child = getNodeByTag(tag);
    if (!child || !action) return;  // an unused autoreleased action goes with the pool
    if (repeat) {
        // The tag is not set on this path, so stopAction(tag) does not find the repeating wrapper
        // either.
        child->runAction(kite::RepeatForever::create(action));
        return;
    }
    action->setTag(tag);
    child->runAction(action);
}

// A missing child counts as ended, so code waiting for the end is not held up by a child that was
// removed.
bool SpriteManager::isAnimEnd(int tag) const {
    kite::Node* child = getNodeByTag(tag);
    return !child || !child->getActionByTag(tag);
}

// True only when no listed child has its tagged action left: for tags 1, 2, 3 with only 2 still
// moving, the loop stops at 2 and gives false. A null or empty list counts as ended.
bool SpriteManager::isAnimListEnd(const int* tags, int n) const {
    for (int i = 0; tags && i < n; ++i)
        if (!isAnimEnd(tags[i])) return false;
    return true;
}

void SpriteManager::stopAction(int tag) {
    if (kite::Node* child = getNodeByTag(tag)) child->stopActionByTag(tag);
}

// Builders: an action is made only for a child that exists.
void SpriteManager::blink(int tag, float duration, unsigned times, bool repeat) {
    // The builders take the value before the duration while the engine's create takes the duration
    // first, so the arguments swap places here and in the methods below.
    if (isNodeCheckByTag(tag)) runAction(tag, kite::Blink::create(duration, times), repeat);
}
void SpriteManager::scaleBy(int tag, float scale, float duration, bool repeat) {
    if (isNodeCheckByTag(tag)) runAction(tag, kite::ScaleBy::create(duration, scale), repeat);
}
void SpriteManager::scaleTo(int tag, float scale, float duration, bool repeat) {
    if (isNodeCheckByTag(tag)) runAction(tag, kite::ScaleTo::create(duration, scale), repeat);
}
void SpriteManager::rotateBy(int tag, float angle, float duration, bool repeat) {
    if (isNodeCheckByTag(tag)) runAction(tag, kite::RotateBy::create(duration, angle), repeat);
}
void SpriteManager::rotateTo(int tag, float angle, float duration, bool repeat) {
    if (isNodeCheckByTag(tag)) runAction(tag, kite::RotateTo::create(duration, angle), repeat);
}
void SpriteManager::movingBy(int tag, const kite::Vec2& point, float duration, bool repeat) {
    if (isNodeCheckByTag(tag)) runAction(tag, kite::MoveBy::create(duration, point), repeat);
}
void SpriteManager::movingTo(int tag, const kite::Vec2& point, float duration, bool repeat) {
    if (isNodeCheckByTag(tag)) runAction(tag, kite::MoveTo::create(duration, point), repeat);
}

// The record's fields run tag, duration, scale, unlike the arguments of scaleBy: {1, 0.2f, 1.5f}
// means child 1, 0.2 seconds, scale 1.5. Each record has its own duration, so the children may
// finish at different times. A null list or n of 0 or less does nothing.
void SpriteManager::scaleListBy(const ScaleInfo* infos, int n, bool repeat) {
    for (int i = 0; infos && i < n; ++i) scaleBy(infos[i].tag, infos[i].scale, infos[i].duration, repeat);
}
// A tag listed twice gets two actions, since each entry starts its own.
void SpriteManager::scaleListBy(const int* tags, int n, float scale, float duration, bool repeat) {
    for (int i = 0; tags && i < n; ++i) scaleBy(tags[i], scale, duration, repeat);
}
void SpriteManager::scaleListTo(const ScaleInfo* infos, int n, bool repeat) {
    for (int i = 0; infos && i < n; ++i) scaleTo(infos[i].tag, infos[i].scale, infos[i].duration, repeat);
}
void SpriteManager::scaleListTo(const int* tags, int n, float scale, float duration, bool repeat) {
    for (int i = 0; tags && i < n; ++i) scaleTo(tags[i], scale, duration, repeat);
}
void SpriteManager::rotateListBy(const RotateInfo* infos, int n, bool repeat) {
    for (int i = 0; infos && i < n; ++i) rotateBy(infos[i].tag, infos[i].angle, infos[i].duration, repeat);
}
void SpriteManager::rotateListBy(const int* tags, int n, float angle, float duration, bool repeat) {
    for (int i = 0; tags && i < n; ++i) rotateBy(tags[i], angle, duration, repeat);
}
void SpriteManager::rotateListTo(const RotateInfo* infos, int n, bool repeat) {
    for (int i = 0; infos && i < n; ++i) rotateTo(infos[i].tag, infos[i].angle, infos[i].duration, repeat);
}
void SpriteManager::rotateListTo(const int* tags, int n, float angle, float duration, bool repeat) {
    for (int i = 0; tags && i < n; ++i) rotateTo(tags[i], angle, duration, repeat);
}
void SpriteManager::movingListBy(const MovingInfo* infos, int n, bool repeat) {
    for (int i = 0; infos && i < n; ++i) movingBy(infos[i].tag, infos[i].point, infos[i].duration, repeat);
}
void SpriteManager::movingListBy(const int* tags, int n, const kite::Vec2& point, float duration, bool repeat) {
    for (int i = 0; tags && i < n; ++i) movingBy(tags[i], point, duration, repeat);
}
// Each point is handed to movingTo with its own tag, so unlike the tag-list form below the
// children can have different destinations.
void SpriteManager::movingListTo(const MovingInfo* infos, int n, bool repeat) {
    for (int i = 0; infos && i < n; ++i) movingTo(infos[i].tag, infos[i].point, infos[i].duration, repeat);
}
void SpriteManager::movingListTo(const int* tags, int n, const kite::Vec2& point, float duration, bool repeat) {
    for (int i = 0; tags && i < n; ++i) movingTo(tags[i], point, duration, repeat);
}

void SpriteManager::progressBarAnim(int tag, float duration, float from, float to) {
    // A missing child is skipped like everywhere else instead of being dereferenced.
    if (isNodeCheckByTag(tag)) runAction(tag, kite::ProgressFromTo::create(duration, from, to), false);
}

void SpriteManager::setVisible(int tag, bool visible) {
    if (kite::Node* child = getNodeByTag(tag)) child->setVisible(visible);
}
void SpriteManager::setVisibleList(const int* tags, int n, bool visible) {
    for (int i = 0; tags && i < n; ++i) setVisible(tags[i], visible);
}
void SpriteManager::setScale(int tag, float scale) {
    if (kite::Node* child = getNodeByTag(tag)) child->setScale(scale);
}
void SpriteManager::setPosition(int tag, const kite::Vec2& point) {
    if (kite::Node* child = getNodeByTag(tag)) child->setPosition(point);
}
// All listed children land on the same point; use setPosition for each to spread them out.
void SpriteManager::setPositionList(const int* tags, int n, const kite::Vec2& point) {
    for (int i = 0; tags && i < n; ++i) setPosition(tags[i], point);
}
void SpriteManager::setAlpha(int tag, uint8_t opacity) {
    if (kite::Node* child = getNodeByTag(tag)) child->setOpacity(opacity);
}
void SpriteManager::setAlphaList(const int* tags, int n, uint8_t opacity) {
    for (int i = 0; tags && i < n; ++i) setAlpha(tags[i], opacity);
}
void SpriteManager::setColor(int tag, const kite::Color3B& colour) {
    if (kite::Node* child = getNodeByTag(tag)) child->setColor(colour);
}
// Multiplies nothing and remembers nothing: the former colour is overwritten, so the caller
// restores it with setColor.
void SpriteManager::setGrayColor(int tag) { setColor(tag, kite::Color3B(166, 166, 166)); }

// A child at the origin gives the same answer as a missing one; isNodeCheckByTag tells them apart.
kite::Vec2 SpriteManager::getPosition(int tag) const {
    kite::Node* child = getNodeByTag(tag);
    return child ? child->getPosition() : kite::Vec2();
}

int SpriteManager::getZOrder(int tag) const {
    kite::Node* child = getNodeByTag(tag);
    return child ? child->getZOrder() : 0;
}

// Only the box is tested, not visibility, so a child hidden with setVisible can still be hit.
bool SpriteManager::isHit(int tag, const kite::Vec2& point) const {
    kite::Node* child = getNodeByTag(tag);
    return child && child->boundingBox().containsPoint(point);
}
