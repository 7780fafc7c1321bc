#pragma once
#include "Common/PlaceholderScene.h"

class SceneQuestResult : public mivet::PlaceholderScene<SceneQuestResult> {
public:
    static constexpr const char* kSceneName = "SceneQuestResult";
};
