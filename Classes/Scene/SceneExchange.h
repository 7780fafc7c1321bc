#pragma once
#include "Common/PlaceholderScene.h"

namespace mivet {

class SceneExchange : public mivet::PlaceholderScene<SceneExchange> {
public:
    static constexpr const char* kSceneName = "mivet::SceneExchange";
};

}  // namespace mivet
