// The dimming layer under the common popups: black at opacity 128 over the
// whole window, created hidden.
//
//   DarkLayer* dark = DarkLayer::create();
//   popupLayer->addChild(dark);
//   dark->start();   // shown
//   dark->end();     // hidden
//
// Autoreleased, owned by its parent. Game thread only.
#pragma once
#include "engine/Layer.h"

class DarkLayer : public kite::LayerColor {
public:
    static constexpr uint8_t kOpacity = 128;

    static DarkLayer* create();
    ~DarkLayer() override = default;

    void start() { setVisible(true); }
    void end() { setVisible(false); }
};
