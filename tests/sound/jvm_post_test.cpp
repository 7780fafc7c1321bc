// The sound device started by the framework inside a real Java VM: the end
// of a sound reaches a listener on the audio library's thread, which is
// attached to the VM, and is handed to the game thread with handlerPost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "android/AudioTesting.h"
#include "support/Jvm.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/net/ZPHandlerPost.h"
#include "zephra/base/sound/ZPSoundDeviceEventDelegate.h"
#include "zephra/base/sound/ZPSoundMedia.h"
#include "zephra/base/sound/android/ZPDevice_Android.h"
#include "zephra/base/sound/android/ZPPlayback.h"

using namespace zephraBase::Sound;
using testing_support::Jvm;
using testing_support::TempDir;
using testing_support::waitFor;

namespace {

// The results are globals because the posted function is a plain function with one context
// pointer. Slot numbers start at 0, so -1 means that nothing has arrived yet.
std::atomic<int> g_slotOnGame{-1};
std::atomic<bool> g_ranOnGame{false};
// Not atomic: it is set before the sound is played, and only the posted function reads it.
std::thread::id g_gameThread;
std::atomic<bool> g_heardOnAudioThread{false};

// Takes over the slot number allocated by the receiver and frees it.
void onGameThread(void* context) {
    auto* slot = static_cast<int*>(context);
    // Stored before the slot, because the test waits for the slot alone and then reads the other
    // results at once.
    g_ranOnGame = std::this_thread::get_id() == g_gameThread;
    g_slotOnGame = *slot;
    delete slot;
}

// What the game's receiver does: nothing on the audio thread but the hand-over.
class Receiver : public SoundDeviceEventDelegate<Receiver> {
public:
    void soundDeviceEvent(SoundDeviceEvent::tagDEVICE_EVENT event, const DeviceEventArg* arg) override {
        if (event != SoundDeviceEvent::DEVICE_EVENT_PLAY_FINISH) return;
        g_heardOnAudioThread = std::this_thread::get_id() == android_audio::testing::callbackThread();
        // A copy on the heap, since the posted function runs after this call has returned.
        auto* slot = new int(arg->slot);
        // If the post is accepted, the posted function owns the number. If it is refused, nobody
        // else will free it.
        if (!handlerPost(&onGameThread, slot, 0)) delete slot;
    }
};

TEST(SoundOnDevice, AFinishReachesTheGameThroughHandlerPost) {
    TempDir tmp;
    std::string files = tmp.file("files"), assets = tmp.file("assets");
    ::mkdir(assets.c_str(), 0775);
    ::mkdir((assets + "/snd").c_str(), 0775);
    testing_support::writeFile(assets + "/snd/tap.m4a", "coded sound");
    android_audio::testing::setDefaultDurationMs(600000);
    Jvm::startDevice(files.c_str(), assets.c_str());
    // An absolute count, so no earlier test in the same process may have made an engine.
    EXPECT_EQ(Device::engineCreations(), 1u);
    auto* dev = dynamic_cast<android::Device_Android*>(Device::getDevice());
    ASSERT_NE(dev, nullptr);

    Receiver receiver;
    dev->listener = &receiver;
    // The test thread takes the part of the game thread, because it is the one that calls
    // Jvm::step.
    g_gameThread = std::this_thread::get_id();

    std::string voice = zephraBase::IO::Directory::getCacheDirectory() + "/voice.m4a";
    testing_support::writeFile(voice, "coded sound");
    Media* m = Media::fromFile(voice.c_str(), ZP_SOUND_STREAM_TYPE_REPORTED, 0);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(dev->bind(m, 10));
    ASSERT_TRUE(dev->play(10));
    unsigned id = android_audio::testing::idOf(dev->playbackAt(10)->getPlayerObject());
    ASSERT_TRUE(android_audio::testing::endNow(id));
    // Each round of the wait runs one step of the game, and the posted call is carried out there.
    // Waiting without stepping would never see the slot arrive.
    ASSERT_TRUE(waitFor([] {
        Jvm::step();
        return g_slotOnGame.load() >= 0;
    }));
    EXPECT_EQ(g_slotOnGame.load(), 10);
    EXPECT_TRUE(g_ranOnGame.load());
    EXPECT_TRUE(g_heardOnAudioThread.load());
    EXPECT_TRUE(android_audio::testing::callbackThreadAttached());
    Jvm::expectNoException("after the hand-over");

    // A packaged asset through the shell's asset manager plays from a descriptor.
    Media* tap = Media::fromFile("snd/tap.m4a", ZP_SOUND_STREAM_TYPE_PLAIN, 0);
    ASSERT_NE(tap, nullptr);
    ASSERT_TRUE(dev->bind(tap, 1));
    android_audio::testing::PlayerInfo info;
    ASSERT_TRUE(android_audio::testing::player(android_audio::testing::idOf(dev->playbackAt(1)->getPlayerObject()), &info));
    EXPECT_EQ(info.source, android_audio::Locator::Kind::FileDescriptor);
    EXPECT_EQ(info.mime, "audio/mp4");
    // The length of the asset's text, "coded sound": 5 letters, a space and 5 letters make 11
    // bytes, so the window covers this asset and nothing else in the package.
    EXPECT_EQ(info.length, 11);

    // The device is process-wide and outlives the local receiver, so its pointer is cleared first.
    // Then the slots are emptied before the media they use are disposed.
    dev->listener = nullptr;
    dev->unbind(10);
    dev->unbind(1);
    Media::dispose(&m);
    Media::dispose(&tap);
}

}  // namespace
