// The game's application object: sets up the screen, the save database, the
// sound player and the random generator at launch, shows the start scene,
// and forwards background and foreground to the running scene layer.
// GL thread only.
#pragma once
#include "engine/Application.h"

class AppDelegate : public kite::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
