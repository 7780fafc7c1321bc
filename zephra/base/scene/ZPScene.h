// The scene template: the only way screens are made and changed.
//
//   class SceneFoo : public zephraBase::ZPScene<SceneFoo> {
//       void initScene() override { ... }   // set-up
//       void termScene() override { ... }   // tear-down, before the next screen is built
//   };
//   zephraBase::runFirstScene(zephraBase::ZPScene<SceneFoo>::scene());   // the director's start
//   ...
//   zephraBase::ZPScene<SceneFoo>::replaceScene<SceneBar>();   // from code of the live SceneFoo
//   zephraBase::replaceCurrentScene(&zephraBase::ZPScene<SceneBar>::scene);   // the same from any code
//   zephraBase::replaceSceneDirect(&zephraBase::ZPScene<SceneBar>::scene);    // no termScene
//
// The two ways of moving on: the template's replace (and push) marks the
// layer being left inactive and runs its termScene before the next screen is
// built; the direct replace leaves the old layer as it is, for callers that
// ran the tear-down they need themselves. The game's screens move through
// the navigation unit, which uses these two.
//
// The template keeps the most recently initialised layer of each class as its
// running instance; it is never cleared, so only replace and push, called by
// a live layer of that class, may use it. Game thread only (the replaces
// and the push check it in debug builds).
#pragma once
#include "engine/Director.h"
#include "zephra/base/android/ZPBridges.h"
#include "zephra/base/scene/ZPSceneBaseLayer.h"
#include "zephra/base/threading/ZPGameThread.h"

namespace zephraBase {

// Builds the holder of the next screen.
typedef ZPSceneBaseScene* (*ZPSceneBuilder)();

// The director's start: the first screen runs, and the calling thread is
// the game thread from now on.
void runFirstScene(ZPSceneBaseScene* holder);
// The template's replace from whatever layer is current
// (ZPSceneBaseLayer::current()): it is marked inactive and its termScene
// runs, then build makes the next holder, which replaces the running scene.
// Without a current layer only the replace happens.
void replaceCurrentScene(ZPSceneBuilder build);
// The direct replace: build makes the next holder, which replaces the
// running scene; the layer left is neither marked inactive nor terminated.
void replaceSceneDirect(ZPSceneBuilder build);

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
        current_ = this;
        setUserInteractionEnabled(interaction_, 999);
        initScene();
        active_ = true;
        return instance_ != nullptr;
    }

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
        ZP_ASSERT_GAME_THREAD();
        kite::Director::getInstance()->replaceScene(leaveFor<U>());
    }

    template <class U>
    static void pushScene() {
        ZP_ASSERT_GAME_THREAD();
        kite::Director::getInstance()->pushScene(leaveFor<U>());
    }

    static T* runningInstance() { return instance_; }

private:
    template <class U>
    static ZPSceneBaseScene* leaveFor() {
        instance_->leave();
        return ZPScene<U>::scene();
    }
    static inline T* instance_ = nullptr;
};

}  // namespace zephraBase
