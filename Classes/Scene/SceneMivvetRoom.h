#pragma once
#include "Common/PlaceholderScene.h"

class SceneMivvetRoom : public mivet::PlaceholderScene<SceneMivvetRoom> {
public:
    static constexpr const char* kSceneName = "SceneMivvetRoom";
};
