// The header's experience bar and skill-gauge bar: each base picture is
// moved under this layer, dimmed, and covered by a bar of its own texture
// that fills from the left.
//
//   r4SkeExpBar* bars = r4SkeExpBar::create();
//   bars->addExpBarReqularBase(expSprite);     // at (96.5, 461)
//   bars->addSkbBarReqularBase(skbSprite);     // at (169.5, 461)
//   header->addChild(bars, 300);
//   bars->updateExpBar(40);
//   bars->Update_SkbBar(75);                   // logs "Update skb = 75.000000" once per change
//
// The layer retains the base pictures through the tree, not the caller's
// pointers. Game thread only.
#pragma once
#include "engine/Layer.h"

namespace kite {
class ProgressTimer;
class Sprite;
}

class r4SkeExpBar : public kite::Layer {
public:
    static r4SkeExpBar* create();
    r4SkeExpBar() = default;
    ~r4SkeExpBar() override;

    // The header bar layout ((96.5, 461) and (169.5, 461)) and the menu bar
    // layout ((96.5, 459.5) and (169.5, 459.5)). A null sprite is ignored.
    void addExpBarReqularBase(kite::Sprite* sprite);
    void addExpBarMenuBase(kite::Sprite* sprite);
    void addSkbBarReqularBase(kite::Sprite* sprite);
    void addSkbBarMenuBase(kite::Sprite* sprite);

    // Percentages; a bar not yet added ignores them.
    void updateExpBar(float percent);
    void Update_SkbBar(float percent);

    kite::ProgressTimer* getExpBar() const { return expBar_; }
    kite::ProgressTimer* getSkbBar() const { return skbBar_; }

private:
    // Moves the base under this layer at `at`, dims it and puts a full bar
    // of its texture at its centre; returns the bar (null for a null base).
    kite::ProgressTimer* createProgressTimerInSprite(kite::Sprite* base, const kite::Vec2& at);

    kite::ProgressTimer* expBar_ = nullptr;  // children of their bases: owned by the tree
    kite::ProgressTimer* skbBar_ = nullptr;
    // No value was set yet: the first Update_SkbBar always logs.
    float lastSkb_ = -1.0f;
};
