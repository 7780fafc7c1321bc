#pragma once
#include "Common/PlaceholderScene.h"

class SceneBattle : public mivet::PlaceholderScene<SceneBattle> {
public:
    static constexpr const char* kSceneName = "SceneBattle";
};
