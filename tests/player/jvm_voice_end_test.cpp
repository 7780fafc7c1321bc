// The end of a voice inside a real Java VM: the audio library's thread
// hears it, the sound player's listener hands the slot to the game thread
// with handlerPost, and the voice-finished callback runs there; an end that
// arrives after its slot took another voice ends nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>

#include "Manager/AppSoundPlayer.h"
#include "android/AudioTesting.h"
#include "engine/Ref.h"
#include "support/Jvm.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/sound/ZPSoundDevice.h"
#include "zephra/base/sound/android/ZPDevice_Android.h"
#include "zephra/base/sound/android/ZPPlayback.h"

using zephraBase::Sound::Device;
using zephraBase::Sound::android::Device_Android;
using testing_support::Jvm;
using testing_support::TempDir;
using testing_support::waitFor;
namespace audio = android_audio::testing;

namespace {

class Waiter : public kite::Ref {
public:
    void done() {
        ++calls;
        onGameThread = std::this_thread::get_id() == gameThread;
        playingDuringCall = AppSoundPlayer::isVoicePlaying();
    }
    int calls = 0;
    bool onGameThread = false;
    bool playingDuringCall = false;
    std::thread::id gameThread = std::this_thread::get_id();
};

unsigned playerOn(int slot) {
    auto* dev = dynamic_cast<Device_Android*>(Device::getDevice());
    auto* p = dev ? dev->playbackAt(slot) : nullptr;
    return p ? audio::idOf(p->getPlayerObject()) : 0;
}

TEST(PlayerOnDevice, TheEndOfAVoiceRunsItsCallbackOnTheGameThread) {
    TempDir tmp;
    std::string files = tmp.file("files"), assets = tmp.file("assets");
    ::mkdir(assets.c_str(), 0775);
    audio::setDefaultDurationMs(600000);
    Jvm::startDevice(files.c_str(), assets.c_str());
    std::string cache = zephraBase::IO::Directory::getCacheDirectory();
    for (const char* n : {"v1.m4a", "v2.m4a", "v3.m4a", "v4.m4a"}) testing_support::writeFile(cache + "/" + n, "coded sound");
    AppSoundPlayer::init();
    Jvm::step();

    auto* w = new Waiter();
    AppSoundPlayer::playVOICE("v1.m4a", false);
    AppSoundPlayer::setVoiceCallFinish(w, callfunc_selector(Waiter::done));
    unsigned id = playerOn(11);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(AppSoundPlayer::isVoicePlaying());
    ASSERT_TRUE(audio::endNow(id));
    ASSERT_TRUE(waitFor([&] {
        Jvm::step();
        return w->calls > 0;
    }));
    EXPECT_EQ(w->calls, 1);
    EXPECT_TRUE(w->onGameThread);
    EXPECT_TRUE(w->playingDuringCall);
    EXPECT_FALSE(AppSoundPlayer::isVoicePlaying());
    EXPECT_EQ(AppSoundPlayer::lastVoiceName(), "");
    Jvm::expectNoException("after the voice ended");

    // An end already on its way when its slot takes a new voice: the new
    // voice keeps playing and the callback waits for it.
    AppSoundPlayer::playVOICE("v2.m4a", false);  // slot 10
    AppSoundPlayer::setVoiceCallFinish(w, callfunc_selector(Waiter::done));
    unsigned v2 = playerOn(10);
    ASSERT_TRUE(audio::endNow(v2));
    ASSERT_TRUE(audio::settle());
    AppSoundPlayer::playVOICE("v3.m4a", false);  // slot 11
    AppSoundPlayer::playVOICE("v4.m4a", false);  // slot 10 again: v2 is gone
    ASSERT_NE(playerOn(10), v2);
    for (int i = 0; i < 5; ++i) Jvm::step();
    EXPECT_EQ(w->calls, 1);
    EXPECT_TRUE(AppSoundPlayer::isVoicePlaying());

    // The end of the voice bound now still reaches the callback.
    ASSERT_TRUE(audio::endNow(playerOn(10)));
    ASSERT_TRUE(waitFor([&] {
        Jvm::step();
        return w->calls > 1;
    }));
    EXPECT_EQ(w->calls, 2);
    // v3 on slot 11 is still playing.
    EXPECT_TRUE(AppSoundPlayer::isVoicePlaying());

    // Music and effects report no voice end.
    AppSoundPlayer::setVoiceCallFinish(w, callfunc_selector(Waiter::done));
    testing_support::writeFile(cache + "/BGM_Opening.m4a", "coded sound");
    AppSoundPlayer::playBGM(1);
    ASSERT_TRUE(audio::endNow(playerOn(8)));
    ASSERT_TRUE(audio::settle());
    for (int i = 0; i < 5; ++i) Jvm::step();
    EXPECT_EQ(w->calls, 2);

    AppSoundPlayer::term();
    EXPECT_EQ(w->referenceCount(), 1u);
    w->release();
}

}  // namespace
