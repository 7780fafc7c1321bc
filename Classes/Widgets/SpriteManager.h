// Addresses the children of one parent by tag: runs moves, scales,
// rotations, blinks and progress actions on them, sets and reads their
// properties, and tells whether a child's tagged action has ended.
//
//   SpriteManager sm(layer);
//   sm.movingTo(5, {160, 240}, 0.3f, false);     // the action carries tag 5
//   if (sm.isAnimEnd(5)) ...;
//   const int tags[] = {1, 2, 3};
//   sm.setVisibleList(tags, 3, false);
//   SpriteManager::ScaleInfo grow[] = {{1, 0.2f, 1.5f}, {2, 0.4f, 2.0f}};
//   sm.scaleListTo(grow, 2, false);
//
// The parent is not owned (null allowed: every operation then does
// nothing); a missing child makes an operation do nothing. A repeated
// action runs in a repeat-forever wrapper that does not carry the tag, so
// isAnimEnd is true for it. Game thread only.
#pragma once
#include "engine/Types.h"

namespace kite {
class ActionInterval;
class Node;
class Sprite;
}  // namespace kite

class SpriteManager {
public:
    struct ScaleInfo {
        int tag;
        float duration;
        float scale;
    };
    struct RotateInfo {
        int tag;
        float duration;
        float angle;  // degrees
    };
    struct MovingInfo {
        int tag;
        float duration;
        kite::Vec2 point;
    };

    explicit SpriteManager(kite::Node* parent);
    virtual ~SpriteManager();

    kite::Node* getParent() const { return parent_; }

    // ---- Tree (forwarded to the parent) ----
    void addChild(kite::Node* node);
    void addChild(kite::Node* node, int z);
    void addChild(kite::Node* node, int z, int tag);
    void removeChild(kite::Node* node, bool cleanup);
    void removeChildByTag(int tag, bool cleanup);
    kite::Node* getNodeByTag(int tag) const;
    // The child when it is a sprite, else null.
    kite::Sprite* getSpriteByTag(int tag) const;
    bool isNodeCheckByTag(int tag) const;

    // ---- Actions ----
    // Tags the action with `tag` and runs it on the child; with repeat, a
    // repeat-forever wrapper of it instead.
    void runAction(int tag, kite::ActionInterval* action, bool repeat);
    bool isAnimEnd(int tag) const;
    bool isAnimListEnd(const int* tags, int n) const;
    void stopAction(int tag);

    void blink(int tag, float duration, unsigned times, bool repeat);
    void scaleBy(int tag, float scale, float duration, bool repeat);
    void scaleTo(int tag, float scale, float duration, bool repeat);
    void rotateBy(int tag, float angle, float duration, bool repeat);
    void rotateTo(int tag, float angle, float duration, bool repeat);
    void movingBy(int tag, const kite::Vec2& point, float duration, bool repeat);
    void movingTo(int tag, const kite::Vec2& point, float duration, bool repeat);

    // List forms: one record per child, or one value for every tag.
    void scaleListBy(const ScaleInfo* infos, int n, bool repeat);
    void scaleListBy(const int* tags, int n, float scale, float duration, bool repeat);
    void scaleListTo(const ScaleInfo* infos, int n, bool repeat);
    void scaleListTo(const int* tags, int n, float scale, float duration, bool repeat);
    void rotateListBy(const RotateInfo* infos, int n, bool repeat);
    void rotateListBy(const int* tags, int n, float angle, float duration, bool repeat);
    void rotateListTo(const RotateInfo* infos, int n, bool repeat);
    void rotateListTo(const int* tags, int n, float angle, float duration, bool repeat);
    void movingListBy(const MovingInfo* infos, int n, bool repeat);
    void movingListBy(const int* tags, int n, const kite::Vec2& point, float duration, bool repeat);
    void movingListTo(const MovingInfo* infos, int n, bool repeat);
    void movingListTo(const int* tags, int n, const kite::Vec2& point, float duration, bool repeat);

    // A progress timer child's percentage from `from` to `to`, tagged.
    void progressBarAnim(int tag, float duration, float from, float to);

    // ---- Setters and getters ----
    void setVisible(int tag, bool visible);
    void setVisibleList(const int* tags, int n, bool visible);
    void setScale(int tag, float scale);
    void setPosition(int tag, const kite::Vec2& point);
    void setPositionList(const int* tags, int n, const kite::Vec2& point);
    void setAlpha(int tag, uint8_t opacity);
    void setAlphaList(const int* tags, int n, uint8_t opacity);
    void setColor(int tag, const kite::Color3B& colour);
    void setGrayColor(int tag);
    // (0, 0) when the child is missing.
    kite::Vec2 getPosition(int tag) const;
    // 0 when the child is missing.
    int getZOrder(int tag) const;
    // Whether the child's bounding box holds the point (parent space).
    bool isHit(int tag, const kite::Vec2& point) const;

private:
    kite::Node* parent_;
};
