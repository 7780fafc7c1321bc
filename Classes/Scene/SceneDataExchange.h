#pragma once
#include "Common/PlaceholderScene.h"

class SceneDataExchange : public mivet::PlaceholderScene<SceneDataExchange> {
public:
    static constexpr const char* kSceneName = "SceneDataExchange";
};
