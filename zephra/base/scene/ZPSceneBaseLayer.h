// The base of every game scene layer: the engine's colour layer plus an
// active flag (set once init finished, cleared when the scene is left) and
// the app's background / foreground callbacks. Game thread only.
#pragma once
#include <string>

#include "engine/Layer.h"
#include "engine/Scene.h"

namespace zephraBase {

class ZPSceneBaseLayer : public kite::LayerColor {
public:
    virtual void callBackForApplicationDidEnterBackground() {}
    virtual void callBackForApplicationWillEnterForeground() {}

    bool isActive() const { return active_; }
    bool isUserInteraction() const { return interaction_; }

protected:
    template <class T>
    friend class ZPScene;
    bool active_ = false;
    bool interaction_ = false;  // handed to the shell's touch switch by init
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
