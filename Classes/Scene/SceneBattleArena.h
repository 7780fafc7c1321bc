#pragma once
#include "Common/PlaceholderScene.h"

namespace mivet {

class SceneBattleArena : public mivet::PlaceholderScene<SceneBattleArena> {
public:
    static constexpr const char* kSceneName = "mivet::SceneBattleArena";
};

}  // namespace mivet
