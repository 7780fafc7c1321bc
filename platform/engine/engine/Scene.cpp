/*
 * Sizes a scene to the window as it is when init runs, with a centred anchor that does not shift
 * its position.
 */
#include "engine/Scene.h"

#include "engine/Director.h"

namespace kite {

Scene* Scene::create() { return createNode<Scene>(); }

bool Scene::init() {
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

}  // namespace kite
