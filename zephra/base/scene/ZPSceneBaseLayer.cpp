#include "zephra/base/scene/ZPSceneBaseLayer.h"

namespace zephraBase {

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
