#include "zephra/base/scene/ZPScene.h"

namespace zephraBase {

void runFirstScene(ZPSceneBaseScene* holder) {
    kite::Director::getInstance()->runWithScene(holder);
}

void replaceCurrentScene(ZPSceneBuilder build) {
    if (ZPSceneBaseLayer* left = ZPSceneBaseLayer::current()) left->leave();
    kite::Director::getInstance()->replaceScene(build ? build() : nullptr);
}

void replaceSceneDirect(ZPSceneBuilder build) {
    kite::Director::getInstance()->replaceScene(build ? build() : nullptr);
}

}  // namespace zephraBase
