// A screen whose own content comes later: it says when it starts and ends,
// so the flow between screens can already be followed.
#pragma once
#include "zephra/base/platform/ZPAndroid.h"
#include "zephra/base/scene/ZPScene.h"

namespace mivet {

template <class T>
class PlaceholderScene : public zephraBase::ZPScene<T> {
public:
    void initScene() override { ZP_android_log(3, "mivet", "initScene %s", T::kSceneName); }
    void termScene() override { ZP_android_log(3, "mivet", "termScene %s", T::kSceneName); }
};

}  // namespace mivet
