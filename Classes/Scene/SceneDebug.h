#pragma once
#include "Common/PlaceholderScene.h"

class SceneDebug : public mivet::PlaceholderScene<SceneDebug> {
public:
    static constexpr const char* kSceneName = "SceneDebug";
};
