// The base of every game scene layer: the engine's colour layer plus an
// active flag (set once init finished, cleared when the scene is left) and
// the app's background / foreground callbacks, then the set-up and
// tear-down every scene class overrides (run by the scene template).
//
//   zephraBase::ZPSceneBaseLayer* layer = zephraBase::ZPSceneBaseLayer::current();
//   if (layer && layer->isActive()) layer->callBackForApplicationDidEnterBackground();
//
// current() is the scene layer initialised last: the one on the screen, or
// the next one once a replace has built it (so a second replace in the same
// frame leaves that one, not the screen left already). It is cleared when
// that layer is destroyed. Game thread only.
#pragma once
#include <string>

#include "engine/Layer.h"
#include "engine/Scene.h"

namespace zephraBase {

class ZPSceneBaseLayer : public kite::LayerColor {
public:
    ~ZPSceneBaseLayer() override;

    virtual void callBackForApplicationDidEnterBackground() {}
    virtual void callBackForApplicationWillEnterForeground() {}
    // Set-up, run by init before the layer becomes active; tear-down, run
    // when the layer is left through the template. Empty here.
    virtual void initScene() {}
    virtual void termScene() {}

    bool isActive() const { return active_; }
    bool isUserInteraction() const { return interaction_; }

    static ZPSceneBaseLayer* current() { return current_; }

    // How the template leaves a layer: inactive first, then its termScene.
    void leave();

protected:
    template <class T>
    friend class ZPScene;
    bool active_ = false;
    bool interaction_ = false;  // handed to the shell's touch switch by init

private:
    static inline ZPSceneBaseLayer* current_ = nullptr;
};

// The engine scene that holds one scene layer (owned as its child).
class ZPSceneBaseScene : public kite::Scene {
public:
    static ZPSceneBaseScene* create();
    ZPSceneBaseLayer* getLayer() const { return layer_; }
    void setLayer(ZPSceneBaseLayer* layer) { layer_ = layer; }
    std::string describe() const override { return layer_ ? layer_->describe() : "empty scene holder"; }

private:
    ZPSceneBaseLayer* layer_ = nullptr;
};

}  // namespace zephraBase
