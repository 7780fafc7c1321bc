// The scene template: the only way screens are made and changed.
//
//   class SceneFoo : public zephraBase::ZPScene<SceneFoo> {
//       void initScene() override { ... }   // set-up
//       void termScene() override { ... }   // tear-down, before the next screen is built
//   };
//   kite::Director::getInstance()->runWithScene(zephraBase::ZPScene<SceneFoo>::scene());
//   ...
//   zephraBase::ZPScene<SceneFoo>::replaceScene<SceneBar>();   // from code of the live SceneFoo
//
// The template keeps the most recently initialised layer of each class as its
// running instance; it is never cleared, so only replace and push, called by
// a live layer of that class, may use it. Game thread only.
#pragma once
#include "engine/Director.h"
#include "zephra/base/android/ZPBridges.h"
#include "zephra/base/scene/ZPSceneBaseLayer.h"

namespace zephraBase {

template <class T>
class ZPScene : public ZPSceneBaseLayer {
public:
    static T* create() {
        T* layer = new T();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    bool init() override {
        if (!kite::LayerColor::init()) return false;
        instance_ = dynamic_cast<T*>(this);
        setUserInteractionEnabled(interaction_, 999);
        initScene();
        active_ = true;
        return instance_ != nullptr;
    }

    virtual void initScene() {}
    virtual void termScene() {}

    // A holder with a new layer of T; an empty holder when the layer fails.
    static ZPSceneBaseScene* scene() {
        ZPSceneBaseScene* holder = ZPSceneBaseScene::create();
        if (!holder) return nullptr;
        T* layer = create();
        if (layer) {
            holder->addChild(layer);
            holder->setLayer(layer);
        }
        return holder;
    }

    template <class U>
    static void replaceScene() {
        kite::Director::getInstance()->replaceScene(leave<U>());
    }

    template <class U>
    static void pushScene() {
        kite::Director::getInstance()->pushScene(leave<U>());
    }

    static T* runningInstance() { return instance_; }

private:
    template <class U>
    static ZPSceneBaseScene* leave() {
        T* old = instance_;
        old->active_ = false;
        old->termScene();
        return ZPScene<U>::scene();
    }
    static inline T* instance_ = nullptr;
};

}  // namespace zephraBase
