#pragma once
#include "Common/PlaceholderScene.h"

class SceneWebView : public mivet::PlaceholderScene<SceneWebView> {
public:
    static constexpr const char* kSceneName = "SceneWebView";
};
