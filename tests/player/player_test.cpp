// The sound player over the real sound device and the audio library
// stand-in, with a fake clock and a fake downloader: table ids, the effect
// slot rules, music and voice slot order, the switch, mute, saved volumes,
// fetching missing files and refused names.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Common/AppDatabase.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "android/AudioTesting.h"
#include "engine/Ref.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/sound/ZPSoundDevice.h"
#include "zephra/base/sound/android/ZPDevice_Android.h"
#include "zephra/base/sound/android/ZPPlayback.h"

using zephraBase::Sound::Device;
using zephraBase::Sound::android::Device_Android;
using zephraBase::Sound::android::Playback;
using testing_support::TempDir;
namespace audio = android_audio::testing;

namespace {

// The fake clock's time in milliseconds. It sits at namespace scope so that the captureless lambda
// given to setClock can read it, and a test moves it by hand to check the 100 ms rules without
// waiting.
double g_now = 0;

// A callback target that reports through pointers to the test's own variables, because the player
// may drop the last reference and delete it before the test looks at the results. Both variables
// must outlive it.
class Listener : public kite::Ref {
public:
    explicit Listener(int* calls, bool* gone = nullptr) : calls_(calls), gone_(gone) {}
    // Sets the flag when the last reference goes, which is how a test sees who was still holding
    // the target.
    ~Listener() override {
        if (gone_) *gone_ = true;
    }
    void done() { ++*calls_; }

private:
    int* calls_;
    bool* gone_;
};

// Runs each test on a fresh temporary directory. The player is used through static calls, so its
// state would pass from one test to the next if SetUp and TearDown did not both end it.
class SoundPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zephraBase::IO::Directory::IMP::initialize(dir.path().c_str()));
        ASSERT_TRUE(Device::initialize());
        audio::clearFailures();
        // Nothing ends by itself during a test.
        audio::setDefaultDurationMs(600000);
        // Can be asked for only after the directories are initialized above; writeSound and path
        // build on it.
        cache = zephraBase::IO::Directory::getCacheDirectory();
        g_now = 1000;
        // Drops whatever an earlier user of the static player left, before the clock and the fetch
        // hook are put in place and init starts it again.
        AppSoundPlayer::term();
        AppSoundPlayer::setClock([] { return g_now; });
        ResourceManager::registerSoundFetch();
        // Stands in for the downloader: it logs each request and, while serve is true, writes the
        // file into the cache before answering, so the player can open it in the same call. With
        // serve false it writes nothing and reports failure.
        ResourceManager::setFetchHook([this](int type, const char* name) {
            fetched.emplace_back(type, name);
            if (serve) writeSound(name);
            return serve;
        });
        AppSoundPlayer::init();
    }

    void TearDown() override {
        AppSoundPlayer::term();
        // The hook captured this fixture, so it must be gone before the fixture is destroyed.
        ResourceManager::setFetchHook(nullptr);
        AppSoundPlayer::setClock(nullptr);
    }

    void writeSound(const std::string& name) { testing_support::writeFile(cache + "/" + name, "coded sound"); }

    static Device_Android* dev() { return dynamic_cast<Device_Android*>(Device::getDevice()); }

    // The stand-in's player on a slot (id 0 when the slot is empty).
    static audio::PlayerInfo at(int slot) {
        // Keeps its default values when the slot has no playback, so a test can read id 0 as
        // "empty" without a separate check.
        audio::PlayerInfo info;
        Playback* p = dev()->playbackAt(slot);
        if (p) audio::player(audio::idOf(p->getPlayerObject()), &info);
        return info;
    }

    static int plays(unsigned id) {
        int n = 0;
        for (const std::string& t : audio::callTexts(id)) n += t == "Play.SetPlayState Playing";
        return n;
    }

    std::string path(const std::string& name) const { return cache + "/" + name; }

    TempDir dir;
    std::string cache;
    // Whether the fake downloader delivers. A test sets it to false to see what a failed fetch
    // leaves behind.
    bool serve = true;
    // Every request in order, as resource type and file name. In these tests effects, music and
    // jingles ask with type 6, voices with type 10.
    std::vector<std::pair<int, std::string>> fetched;
};

TEST_F(SoundPlayer, TableIdsOutsideTheirTablePlayIdOneAndEmptyTracksNothing) {
    // Ids count from 1: 0 and 165 lie just outside the table and give the name of id 1, while 164
    // still has its own.
    EXPECT_STREQ(AppSoundPlayer::getSeName(0), "QVSE01_GameStart.m4a");
    EXPECT_STREQ(AppSoundPlayer::getSeName(165), "QVSE01_GameStart.m4a");
    EXPECT_STREQ(AppSoundPlayer::getSeName(2), "QVSE02_ButtonTap.m4a");
    EXPECT_STREQ(AppSoundPlayer::getSeName(164), "QVSE138_LoginRemuneration.m4a");
    EXPECT_STREQ(AppSoundPlayer::BGM_TABLE[31], "BGM_powerup.m4a");
    EXPECT_STREQ(AppSoundPlayer::JINGLE_TABLE[7], "JIN_Level.m4a");

    AppSoundPlayer::playSE(0);
    EXPECT_EQ(at(1).uri, path("QVSE01_GameStart.m4a"));
    // One past the last jingle checked above, id 7, so it falls back to id 1, JIN_Win.
    AppSoundPlayer::playJINGLE(8);
    EXPECT_EQ(at(9).uri, path("JIN_Win.m4a"));
    EXPECT_EQ(at(9).state, android_audio::PlayState::Playing);

    // Id 7 is inside the table but its track is empty. Nothing opens, and the state stays "never
    // played" rather than "stopped".
    AppSoundPlayer::playBGM(7);
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    EXPECT_EQ(AppSoundPlayer::getBgmState(), AppSoundPlayer::kBgmNeverPlayed);
    EXPECT_EQ(at(7).id, 0u);
    EXPECT_EQ(at(8).id, 0u);
    // Outside the table, so id 1 plays. It lands on slot 8, the first music slot, which shows that
    // the empty track before it used up no turn.
    AppSoundPlayer::playBGM(34);
    EXPECT_EQ(at(8).uri, path("BGM_Opening.m4a"));
}

TEST_F(SoundPlayer, TheSameEffectRestartsOnlyAfterMoreThan100Ms) {
    writeSound("tap.m4a");
    AppSoundPlayer::playSE("tap.m4a");
    ASSERT_EQ(AppSoundPlayer::seSlotOf("tap.m4a"), 1);
    unsigned id = at(1).id;
    EXPECT_EQ(at(1).state, android_audio::PlayState::Playing);
    EXPECT_FALSE(at(1).loop);
    EXPECT_EQ(plays(id), 1);

    // Both are refused: the limit is exclusive, so exactly 100 ms after the start is still too
    // soon.
    for (double later : {50.0, 100.0}) {
        g_now = 1000 + later;
        AppSoundPlayer::playSE("tap.m4a");
        EXPECT_EQ(plays(id), 1) << later;
    }
    // 150 ms after the start the effect restarts on the player it already has: same id, a second
    // start, and no second slot taken.
    g_now = 1150;
    AppSoundPlayer::playSE("tap.m4a");
    EXPECT_EQ(at(1).id, id);
    EXPECT_EQ(plays(id), 2);
    EXPECT_EQ(AppSoundPlayer::seSlotOf("tap.m4a"), 1);
    EXPECT_EQ(at(2).id, 0u);
    // Its start moved to 1150: 1200 is again within 100 ms.
    g_now = 1200;
    AppSoundPlayer::playSE("tap.m4a");
    EXPECT_EQ(plays(id), 2);
}

TEST_F(SoundPlayer, ASeventhEffectIsDroppedWithin100MsAndLaterEvictsTheOldestPlayOrder) {
    std::vector<std::string> names;
    for (int i = 1; i <= 8; ++i) {
        names.push_back("fx" + std::to_string(i) + ".m4a");
        writeSound(names.back());
    }
    // Fills all six effect slots, with start times 1000 to 1005, so slot 1 holds the oldest.
    for (int i = 0; i < 6; ++i) {
        g_now = 1000 + i;
        AppSoundPlayer::playSE(names[i].c_str());
        EXPECT_EQ(AppSoundPlayer::seSlotOf(names[i].c_str()), i + 1);
    }
    // The oldest effect is only 50 ms old, so no slot may be taken and the seventh is dropped, not
    // queued.
    g_now = 1050;
    AppSoundPlayer::playSE(names[6].c_str());
    EXPECT_EQ(AppSoundPlayer::seSlotOf(names[6].c_str()), -1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(at(i + 1).uri, path(names[i]));

    // Exactly 100 ms after the first one started: it may give way.
    g_now = 1100;
    // Eviction is allowed at exactly 100 ms, unlike a restart of the same effect, which needs more
    // than 100.
    AppSoundPlayer::playSE(names[6].c_str());
    EXPECT_EQ(AppSoundPlayer::seSlotOf(names[6].c_str()), 1);
    EXPECT_EQ(AppSoundPlayer::seSlotOf(names[0].c_str()), -1);
    EXPECT_EQ(at(1).uri, path(names[6]));

    // A restart renews the play order: slot 2's effect is restarted, so the
    // next eviction takes slot 3 although slot 2 started earlier.
    g_now = 1200;
    // Started at 1001 and now 199 ms old, so it really restarts. That leaves slot 3, started at
    // 1002, with the oldest play order.
    AppSoundPlayer::playSE(names[1].c_str());
    AppSoundPlayer::playSE(names[7].c_str());
    EXPECT_EQ(AppSoundPlayer::seSlotOf(names[7].c_str()), 3);
    EXPECT_EQ(AppSoundPlayer::seSlotOf(names[1].c_str()), 2);
    EXPECT_EQ(AppSoundPlayer::seSlotOf(names[2].c_str()), -1);
}

TEST_F(SoundPlayer, AnEffectThatDoesNotOpenLeavesItsSlotFree) {
    serve = false;
    AppSoundPlayer::playSE(5);
    // The fetch was tried once and refused. The next effect then gets slot 1, so the failed one
    // holds no slot.
    EXPECT_EQ(fetched.size(), 1u);
    EXPECT_EQ(AppSoundPlayer::seSlotOf("QVSE05_CardSelect.m4a"), -1);
    writeSound("tap.m4a");
    AppSoundPlayer::playSE("tap.m4a");
    EXPECT_EQ(AppSoundPlayer::seSlotOf("tap.m4a"), 1);
}

TEST_F(SoundPlayer, MusicAlternatesBetweenItsSlotsStartingOnEight) {
    AppSoundPlayer::playBGM(1);
    EXPECT_EQ(AppSoundPlayer::bgmSlot(), 8);
    audio::PlayerInfo first = at(8);
    EXPECT_EQ(first.uri, path("BGM_Opening.m4a"));
    EXPECT_TRUE(first.loop);
    EXPECT_EQ(first.state, android_audio::PlayState::Playing);
    // The default music volume of 70 becomes a gain of 0.7, which the device takes in millibels.
    EXPECT_EQ(first.level, Playback::gainToMillibel(0.7f));
    EXPECT_TRUE(AppSoundPlayer::isBgmPlaying());
    EXPECT_EQ(AppSoundPlayer::getBgmState(), AppSoundPlayer::kBgmPlaying);

    // The same track is left playing.
    AppSoundPlayer::playBGM("BGM_Opening.m4a");
    // Same player and still one start: the track was neither reopened nor restarted.
    EXPECT_EQ(at(8).id, first.id);
    EXPECT_EQ(plays(first.id), 1);

    AppSoundPlayer::playBGM(2);
    EXPECT_EQ(AppSoundPlayer::bgmSlot(), 7);
    EXPECT_EQ(at(7).uri, path("BGM_MainTheme.m4a"));
    // The old slot is emptied when the new track takes over, so music does not overlap the way
    // voices do.
    EXPECT_EQ(at(8).id, 0u);
    AppSoundPlayer::playBGM(3);
    EXPECT_EQ(at(8).uri, path("BGM_Mission01.m4a"));
    EXPECT_EQ(at(7).id, 0u);

    AppSoundPlayer::stopBGM();
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    EXPECT_EQ(AppSoundPlayer::getBgmState(), AppSoundPlayer::kBgmStopped);
    EXPECT_EQ(at(8).id, 0u);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "");
    // After a stop the next track takes the other slot.
    AppSoundPlayer::playBGM(4);
    EXPECT_EQ(at(7).uri, path("BGM_Mission02.m4a"));

    // A new volume reaches the music already playing, here on slot 7, without a restart.
    AppSoundPlayer::setBGMVolume(30);
    EXPECT_EQ(at(7).level, Playback::gainToMillibel(0.3f));
}

TEST_F(SoundPlayer, MusicThatDoesNotOpenCountsAsStopped) {
    serve = false;
    AppSoundPlayer::playBGM(2);
    EXPECT_EQ(fetched, (std::vector<std::pair<int, std::string>>{{6, "BGM_MainTheme.m4a"}}));
    // A track that was asked for but failed counts as "stopped", whereas an empty table entry
    // leaves "never played". The name is cleared too.
    EXPECT_EQ(AppSoundPlayer::getBgmState(), AppSoundPlayer::kBgmStopped);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "");
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    EXPECT_EQ(at(8).id, 0u);
}

TEST_F(SoundPlayer, VoicesAlternateAndOverlapAndStopTogether) {
    for (const char* n : {"v1.m4a", "v2.m4a", "v3.m4a"}) writeSound(n);
    AppSoundPlayer::playVOICE("v1.m4a", false);
    // Voices start on slot 11, then take 10, then 11 again.
    EXPECT_EQ(AppSoundPlayer::voiceSlot(), 11);
    EXPECT_EQ(at(11).uri, path("v1.m4a"));
    EXPECT_EQ(at(11).level, Playback::gainToMillibel(1.0f));
    AppSoundPlayer::playVOICE("v2.m4a", false);
    EXPECT_EQ(AppSoundPlayer::voiceSlot(), 10);
    // The first voice plays on beside the second.
    EXPECT_EQ(at(11).state, android_audio::PlayState::Playing);
    EXPECT_EQ(at(10).uri, path("v2.m4a"));
    unsigned v1 = at(11).id;
    // Its turn is slot 11, where v1 still plays, so v1 is cut off. Two slots mean at most two
    // voices overlap.
    AppSoundPlayer::playVOICE("v3.m4a", false);
    EXPECT_EQ(at(11).uri, path("v3.m4a"));
    EXPECT_NE(at(11).id, v1);
    audio::PlayerInfo gone;
    EXPECT_FALSE(audio::player(v1, &gone));

    // Asked again with skipIfSame: nothing; without it: the other slot.
    unsigned v3 = at(11).id;
    AppSoundPlayer::playVOICE("v3.m4a", true);
    EXPECT_EQ(AppSoundPlayer::voiceSlot(), 11);
    EXPECT_EQ(at(11).id, v3);
    EXPECT_TRUE(AppSoundPlayer::isVoicePlaying());

    // Applies to both voice slots, not just to the one used last.
    AppSoundPlayer::setVoiceVolume(40);
    EXPECT_EQ(at(10).level, Playback::gainToMillibel(0.4f));
    EXPECT_EQ(at(11).level, Playback::gainToMillibel(0.4f));

    int calls = 0;
    auto* l = new Listener(&calls);
    AppSoundPlayer::setVoiceCallFinish(l, callfunc_selector(Listener::done));
    // Stops both voices and runs the stored callback itself, before returning, so the count can be
    // checked on the next line.
    AppSoundPlayer::stopVOICE();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(AppSoundPlayer::isVoicePlaying());
    EXPECT_EQ(at(10).id, 0u);
    EXPECT_EQ(at(11).id, 0u);
    EXPECT_EQ(AppSoundPlayer::lastVoiceName(), "");
    // Forgotten after the call.
    AppSoundPlayer::stopVOICE();
    EXPECT_EQ(calls, 1);
    l->release();
}

TEST_F(SoundPlayer, AStoredCallbackKeepsItsTargetAliveUntilItRuns) {
    int calls = 0;
    bool gone = false;
    auto* l = new Listener(&calls, &gone);
    AppSoundPlayer::setVoiceCallFinish(l, callfunc_selector(Listener::done));
    // From here the stored callback holds the only reference to the listener.
    l->release();  // the screen lets go before its voice ends
    EXPECT_FALSE(gone);
    // Runs the callback first and lets go of the target afterwards, which deletes it. The count
    // and the flag live in the test, so they can still be read.
    AppSoundPlayer::stopVOICE();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(gone);

    // A replaced callback lets go of its target at once.
    gone = false;
    auto* a = new Listener(&calls, &gone);
    auto* b = new Listener(&calls);
    AppSoundPlayer::setVoiceCallFinish(a, callfunc_selector(Listener::done));
    a->release();
    // The replaced callback is dropped without being run: the count goes from 1 to 2 below, and
    // that one call is b's.
    AppSoundPlayer::setVoiceCallFinish(b, callfunc_selector(Listener::done));
    EXPECT_TRUE(gone);
    AppSoundPlayer::stopVOICE();
    EXPECT_EQ(calls, 2);
    b->release();
}

TEST_F(SoundPlayer, AStoredCallbackIsForgottenOnlyByItsOwnTarget) {
    int calls = 0;
    bool gone = false;
    auto* mine = new Listener(&calls, &gone);
    auto* other = new Listener(&calls);
    AppSoundPlayer::setVoiceCallFinish(mine, callfunc_selector(Listener::done));
    mine->release();
    AppSoundPlayer::clearVoiceCallFinish(other);  // not its callback: kept
    // Comparing with mine is valid although the test released it, because the player still holds a
    // reference.
    EXPECT_EQ(AppSoundPlayer::voiceCallFinishTarget(), mine);
    AppSoundPlayer::setSoundFlag(false);
    // Drops the last reference, so mine must not be used after this line.
    AppSoundPlayer::clearVoiceCallFinish(mine);   // whatever the switch; nothing is called
    AppSoundPlayer::setSoundFlag(true);
    EXPECT_TRUE(gone);
    EXPECT_EQ(AppSoundPlayer::voiceCallFinishTarget(), nullptr);
    // Stopping would run a stored callback, so a count of 0 proves that it was forgotten, not
    // merely left waiting.
    AppSoundPlayer::stopVOICE();
    EXPECT_EQ(calls, 0);
    other->release();
}

TEST_F(SoundPlayer, AMissingSoundAsksTheDownloaderOnceAndThenPlays) {
    AppSoundPlayer::playSE(2);
    // The fetch happens inside playSE, which then opens the new file in the same call; no second
    // request to play is needed.
    EXPECT_EQ(fetched, (std::vector<std::pair<int, std::string>>{{6, "QVSE02_ButtonTap.m4a"}}));
    EXPECT_EQ(at(1).uri, path("QVSE02_ButtonTap.m4a"));
    EXPECT_EQ(at(1).state, android_audio::PlayState::Playing);
    // Moves past the 100 ms limit so that the repeat is not dropped for being too soon. It finds
    // the file in the cache and fetches nothing.
    g_now += 500;
    AppSoundPlayer::playSE(2);
    EXPECT_EQ(fetched.size(), 1u);

    AppSoundPlayer::playVOICE("voice_rarud_0200_01.m4a", false);
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(fetched[1], (std::pair<int, std::string>{10, "voice_rarud_0200_01.m4a"}));
    EXPECT_EQ(at(11).uri, path("voice_rarud_0200_01.m4a"));
    EXPECT_TRUE(AppSoundPlayer::isVoicePlaying());

    AppSoundPlayer::playJINGLE(3);
    EXPECT_EQ(fetched.back(), (std::pair<int, std::string>{6, "JIN_MissionStart.m4a"}));
    EXPECT_EQ(at(9).uri, path("JIN_MissionStart.m4a"));

    // The file-name forms play what is cached and fetch nothing.
    AppSoundPlayer::playSE("QVSE03_Cansel.m4a");
    // Still the three earlier requests. Voices differ from effects here: playVOICE takes a file
    // name as well, yet it did fetch above.
    EXPECT_EQ(fetched.size(), 3u);
    EXPECT_EQ(AppSoundPlayer::seSlotOf("QVSE03_Cansel.m4a"), -1);
}

TEST_F(SoundPlayer, AVoiceThatCannotBeFetchedLeavesItsFlagClear) {
    serve = false;
    AppSoundPlayer::playVOICE("missing.m4a", false);
    EXPECT_EQ(fetched.size(), 1u);
    EXPECT_FALSE(AppSoundPlayer::isVoicePlaying());
    // The name stays although nothing opened, so it does not show that a voice is playing;
    // isVoicePlaying does.
    EXPECT_EQ(AppSoundPlayer::lastVoiceName(), "missing.m4a");
    EXPECT_EQ(at(11).id, 0u);
}

TEST_F(SoundPlayer, NamesThatAreNotPlainFileNamesPlayNothing) {
    writeSound("ok.m4a");
    testing_support::writeFile(dir.file("escape.m4a"), "coded sound");
    for (const char* bad : {"../escape.m4a", "sub/ok.m4a", "", "/abs/ok.m4a"}) {
        AppSoundPlayer::playSE(bad);
        AppSoundPlayer::playBGM(bad);
        AppSoundPlayer::playJINGLE(bad);
        AppSoundPlayer::playVOICE(bad, false);
    }
    AppSoundPlayer::playSE(static_cast<const char*>(nullptr));
    // Covers every kind of slot: effects 1 to 6, music 7 and 8, the jingle 9, voices 10 and 11.
    for (int slot = 1; slot <= 11; ++slot) EXPECT_EQ(at(slot).id, 0u) << slot;
    // serve is true here, so a refused name that reached the downloader would be logged. The names
    // are turned down before that.
    EXPECT_TRUE(fetched.empty());
    EXPECT_EQ(AppSoundPlayer::lastVoiceName(), "");
    EXPECT_EQ(AppSoundPlayer::getBgmState(), AppSoundPlayer::kBgmNeverPlayed);
}

TEST_F(SoundPlayer, WithTheSwitchOffNothingPlaysAndCallbacksRunAtOnce) {
    writeSound("tap.m4a");
    writeSound("v.m4a");
    AppSoundPlayer::setSoundFlag(false);
    EXPECT_FALSE(AppSoundPlayer::getSoundFlag());
    AppSoundPlayer::playSE("tap.m4a");
    AppSoundPlayer::playSE(2);
    AppSoundPlayer::playBGM(1);
    AppSoundPlayer::playBGM("tap.m4a");
    AppSoundPlayer::playJINGLE(1);
    AppSoundPlayer::playVOICE("v.m4a", false);
    for (int slot = 1; slot <= 11; ++slot) EXPECT_EQ(at(slot).id, 0u) << slot;
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    EXPECT_FALSE(AppSoundPlayer::isVoicePlaying());

    int calls = 0;
    auto* l = new Listener(&calls);
    // With the switch off no voice will start, so the callback runs inside this call instead of
    // waiting for an end that would never come.
    AppSoundPlayer::setVoiceCallFinish(l, callfunc_selector(Listener::done));
    EXPECT_EQ(calls, 1);
    // A null target is accepted and calls nothing.
    AppSoundPlayer::setVoiceCallFinish(nullptr, callfunc_selector(Listener::done));
    EXPECT_EQ(calls, 1);
    // Nothing was stored: switching on and stopping calls nothing more.
    AppSoundPlayer::setSoundFlag(true);
    AppSoundPlayer::stopVOICE();
    EXPECT_EQ(calls, 1);

    // Switching off stops nothing that plays.
    AppSoundPlayer::playBGM("tap.m4a");
    AppSoundPlayer::setSoundFlag(false);
    AppSoundPlayer::stopVOICE();
    EXPECT_EQ(at(8).state, android_audio::PlayState::Playing);
    l->release();
}

TEST_F(SoundPlayer, MuteSilencesMusicAndStartsEverythingAtGainZero) {
    writeSound("tap.m4a");
    writeSound("v.m4a");
    AppSoundPlayer::playBGM(1);
    AppSoundPlayer::setMute(true);
    const int16_t silent = Playback::gainToMillibel(0.0f);
    EXPECT_EQ(at(8).level, silent);
    AppSoundPlayer::playSE("tap.m4a");
    AppSoundPlayer::playVOICE("v.m4a", false);
    AppSoundPlayer::playJINGLE(1);
    // The new volume is kept but must not reach the player while muted. It shows only after
    // unmuting, as the gain of 0.5 below.
    AppSoundPlayer::setBGMVolume(50);
    for (int slot : {1, 8, 9, 11}) EXPECT_EQ(at(slot).level, silent) << slot;
    // A track started while muted begins silent too, on the other music slot.
    AppSoundPlayer::playBGM(2);
    EXPECT_EQ(at(7).level, silent);

    AppSoundPlayer::setMute(false);
    EXPECT_EQ(at(7).level, Playback::gainToMillibel(0.5f));
    // Lets the effect restart, since a playing effect is dropped within 100 ms. The restart sets
    // the level anew, from the default effect volume of 60.
    g_now += 200;
    AppSoundPlayer::playSE("tap.m4a");
    EXPECT_EQ(at(1).level, Playback::gainToMillibel(0.6f));
}

TEST_F(SoundPlayer, VolumesAndTheSwitchSurviveARestart) {
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 70);
    EXPECT_EQ(AppSoundPlayer::getSEVolume(), 60);
    EXPECT_EQ(AppSoundPlayer::getVoiceVolume(), 100);
    EXPECT_TRUE(AppSoundPlayer::getSoundFlag());

    AppSoundPlayer::setBGMVolume(30);
    AppSoundPlayer::setSEVolume(45);
    // Zero is a real setting: it must come back as 0 and not be taken for a missing value, which
    // would give the default of 100.
    AppSoundPlayer::setVoiceVolume(0);
    AppSoundPlayer::setSoundFlag(false);
    ASSERT_TRUE(AppSoundPlayer::saveSoundSetting());
    EXPECT_EQ(AppDatabase::DB_GetData("bgm_volume", "vol"), "30");
    EXPECT_EQ(AppDatabase::DB_GetData("se_volume", "vol"), "45");
    EXPECT_EQ(AppDatabase::DB_GetData("voice_volume", "vol"), "0");
    EXPECT_EQ(AppDatabase::DB_GetData("sound_flag", "vol"), "0");

    AppSoundPlayer::term();
    // Ending the player puts the defaults back, so the values read after init can only come from
    // the database.
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 70);
    AppSoundPlayer::init();
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 30);
    EXPECT_EQ(AppSoundPlayer::getSEVolume(), 45);
    EXPECT_EQ(AppSoundPlayer::getVoiceVolume(), 0);
    EXPECT_FALSE(AppSoundPlayer::getSoundFlag());

    // Any non-zero switch value is on; the effect volume sets the gain.
    ASSERT_TRUE(AppDatabase::DB_SaveData("7", "sound_flag", "vol"));
    // init reads the saved settings again even without term before it.
    AppSoundPlayer::init();
    EXPECT_TRUE(AppSoundPlayer::getSoundFlag());
    writeSound("tap.m4a");
    AppSoundPlayer::playSE("tap.m4a");
    EXPECT_EQ(at(1).level, Playback::gainToMillibel(0.45f));
}

TEST_F(SoundPlayer, InitReleasesTheEffectSlotsAndResetsTheMusicSlot) {
    writeSound("tap.m4a");
    AppSoundPlayer::playSE("tap.m4a");
    AppSoundPlayer::playBGM(1);
    ASSERT_EQ(AppSoundPlayer::bgmSlot(), 8);
    AppSoundPlayer::init();
    EXPECT_EQ(at(1).id, 0u);
    EXPECT_EQ(AppSoundPlayer::seSlotOf("tap.m4a"), -1);
    // Reset to 7 so that the next track, which takes the other slot, goes to 8. Without the reset
    // it would go to 7, as slot 8 was used last.
    EXPECT_EQ(AppSoundPlayer::bgmSlot(), 7);
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "");
    // The next track lands on slot 8 again, replacing what is left there.
    AppSoundPlayer::playBGM(2);
    EXPECT_EQ(at(8).uri, path("BGM_MainTheme.m4a"));
    EXPECT_EQ(at(7).id, 0u);
    // The clock has not moved since the first play, so the effect would be dropped as too soon had
    // init kept its record.
    AppSoundPlayer::playSE("tap.m4a");
    EXPECT_EQ(AppSoundPlayer::seSlotOf("tap.m4a"), 1);
}

}  // namespace
