#pragma once
#include "Common/PlaceholderScene.h"

class SceneQuestSelect : public mivet::PlaceholderScene<SceneQuestSelect> {
public:
    static constexpr const char* kSceneName = "SceneQuestSelect";
};
