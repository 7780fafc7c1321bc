/*
 * Hands screen holders to the director: the first start also records the game thread, and later
 * replaces run with or without the old layer's tear-down.
 */
#include "zephra/base/scene/ZPScene.h"

namespace zephraBase {

void runFirstScene(ZPSceneBaseScene* holder) {
    Threading::GameThread::record();
    kite::Director::getInstance()->runWithScene(holder);
}

void replaceCurrentScene(ZPSceneBuilder build) {
    ZP_ASSERT_GAME_THREAD();
    // Must come before build(), because initialising the new layer makes it the current one.
    if (ZPSceneBaseLayer* left = ZPSceneBaseLayer::current()) left->leave();
    kite::Director::getInstance()->replaceScene(build ? build() : nullptr);
}

void replaceSceneDirect(ZPSceneBuilder build) {
    ZP_ASSERT_GAME_THREAD();
    kite::Director::getInstance()->replaceScene(build ? build() : nullptr);
}

}  // namespace zephraBase
