// The root of a screen's tree; the director runs one scene at a time.
#pragma once
#include "engine/Node.h"

namespace kite {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    bool isScene() const override { return true; }
};

}  // namespace kite
