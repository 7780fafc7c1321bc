/*
 * Ends a scene layer's active life and builds the autoreleased scene that holds one.
 */
#include "zephra/base/scene/ZPSceneBaseLayer.h"

namespace zephraBase {

ZPSceneBaseLayer::~ZPSceneBaseLayer() {
    // A newer layer may already be current and must stay so.
    if (current_ == this) current_ = nullptr;
}

void ZPSceneBaseLayer::leave() {
    active_ = false;
    termScene();
}

ZPSceneBaseScene* ZPSceneBaseScene::create() {
    auto* s = new ZPSceneBaseScene();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

}  // namespace zephraBase
