/*
 * Sizes the black layer to the window once, at creation.
 */
#include "Common/DarkLayer.h"

#include "engine/Director.h"

DarkLayer* DarkLayer::create() {
    auto* layer = new DarkLayer();
    kite::Size win = kite::Director::getInstance()->getWinSize();
    if (!layer->initWithColor(kite::Color4B{0, 0, 0, kOpacity}, win.width, win.height)) {
        // Autorelease has not taken the layer yet, so a failed init deletes it directly.
        delete layer;
        return nullptr;
    }
    layer->setVisible(false);
    return static_cast<DarkLayer*>(layer->autorelease());
}
