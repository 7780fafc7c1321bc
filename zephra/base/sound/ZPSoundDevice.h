// The sound device: 33 player slots over the platform's audio library.
#pragma once

namespace zephraBase {
namespace Sound {

class Device {
public:
    // Creates the audio engine and output mix once; later calls do nothing.
    static bool initialize();
    static Device* getDevice();
    static unsigned engineCreations();

    // The device's saved parameters, applied again at launch.
    void restoreDeviceParams();
    // Background and foreground.
    void suspend(int reason);
    void resume(int reason);
    bool isSuspended() const { return suspended_; }
    unsigned suspendCount() const { return suspends_; }
    unsigned resumeCount() const { return resumes_; }
    unsigned restoreCount() const { return restores_; }

private:
    bool suspended_ = false;
    unsigned suspends_ = 0, resumes_ = 0, restores_ = 0;
};

}  // namespace Sound
}  // namespace zephraBase
