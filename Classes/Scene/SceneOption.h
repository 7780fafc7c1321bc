#pragma once
#include "Common/PlaceholderScene.h"

class SceneOption : public mivet::PlaceholderScene<SceneOption> {
public:
    static constexpr const char* kSceneName = "SceneOption";
};
