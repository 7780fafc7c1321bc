// The application object: the game derives from it; the engine calls its
// three operations on the game thread.
#pragma once

namespace kite {

enum TargetPlatform {
    kTargetWindows = 0,
    kTargetLinux = 1,
    kTargetMacOS = 2,
    kTargetAndroid = 3,
    kTargetIphone = 4,
    kTargetIpad = 5,
};

class Application {
public:
    Application();
    virtual ~Application();
    static Application* sharedApplication();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Calls applicationDidFinishLaunching; the frame loop is the renderer's.
    int run();
    TargetPlatform getTargetPlatform() const { return kTargetAndroid; }
};

}  // namespace kite
