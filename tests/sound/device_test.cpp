// The sound device over the audio library stand-in: slots, the millibel
// rule, the three player kinds, events from the library's thread, suspend and
// resume, buffer-queue feeding, the race between a finish and unbind, and
// every failure with its log line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <string>
#include <thread>

#include "SoundTestKit.h"
#include "android/AssetManager.h"
#include "android/AudioTesting.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPAndroidIO.h"
#include "zephra/base/sound/ZPSoundMedia.h"
#include "zephra/base/sound/ZPSoundNullDevice.h"
#include "zephra/base/sound/android/ZPDevice_Android.h"
#include "zephra/base/sound/android/ZPPlayback.h"

using namespace zephraBase::Sound;
using android::Device_Android;
using android::Playback;
using android_audio::PlayState;
using sound_test::Recorder;
using testing_support::LogCapture;
using testing_support::TempDir;
using testing_support::waitFor;
namespace audio = android_audio::testing;

namespace {

const auto START = SoundDeviceEvent::DEVICE_EVENT_PLAY_START;
const auto FINISH = SoundDeviceEvent::DEVICE_EVENT_PLAY_FINISH;

class SoundDevice : public ::testing::Test {
protected:
    void SetUp() override {
        audio::clearFailures();
        audio::clearCalls();
        // Sounds that tell no length of their own last long enough never to
        // end by themselves during a test: tests end them with endNow.
        audio::setDefaultDurationMs(600000);
        // Everything under this directory goes into the package made further down. The parent has
        // to be made before snd, since mkdir makes one level at a time.
        std::string assets = tmp.file("assets");
        ::mkdir(assets.c_str(), 0775);
        ::mkdir((assets + "/snd").c_str(), 0775);
        // Something in the package that is no sound, so that the sounds share it with other data.
        testing_support::writeFile(assets + "/snd/pad.bin", std::string(6, 'p'));
        // The packaged WAV is made with 30 and the loose one of the same name with 20, so a
        // player's duration tells which of the two it opened.
        testing_support::writeFile(assets + "/snd/short.wav", sound_test::wavBytes(30));
        // Each name exists both in the package and as a loose file. The bytes are no real coded
        // sound and give no length, so these sounds run for the default duration set above.
        for (const char* n : {"a.m4a", "a.mp3", "a.aif", "voice.m4a"}) {
            testing_support::writeFile(assets + "/snd/" + n, "coded sound");
            testing_support::writeFile(tmp.file(n), "coded sound");
        }
        testing_support::writeFile(tmp.file("short.wav"), sound_test::wavBytes(20));
        // Packing comes after the last asset is written, as the package holds what the directory
        // contains at this moment.
        ASSERT_TRUE(android_asset::pack(assets, tmp.file("app.pkg")));
        ZP_android_io_set_asset_manager(android_asset::forPackage(tmp.file("app.pkg")));
        dev = new Device_Android();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(dev->initializeInternal());
        // The device gets a bare pointer to a member of the fixture. That holds because TearDown
        // deletes the device before the members are destroyed.
        dev->listener = &heard;
    }

    void TearDown() override {
        // The device goes first because its slots may still hold players bound to the media
        // disposed on the next line. The asset manager is process-wide and is unset after both, so
        // that no later test reaches into this test's temporary package.
        delete dev;
        for (Media*& m : media) Media::dispose(&m);
        ZP_android_io_set_asset_manager(nullptr);
        audio::clearFailures();
    }

    // An absolute path opens a loose file, a relative one such as snd/a.m4a an asset from the
    // package. The fixture keeps the media and disposes it in TearDown, so tests must not dispose
    // it themselves. On failure the result is null and nothing is kept.
    Media* open(const std::string& path, unsigned type = ZP_SOUND_STREAM_TYPE_PLAIN) {
        Media* m = Media::fromFile(path.c_str(), type, 0);
        if (m) media.push_back(m);
        return m;
    }

    // Makes a medium around a generated PCM stream of the given number of buffers, each of the
    // given size in bytes. The medium belongs to the fixture, as with open; out, if given,
    // receives the stream so that a test can look at its counters.
    Media* pcm(unsigned type, int channels, int buffers, int bytes, sound_test::PcmStream** out = nullptr) {
        Media* m = Media::createEmptyMedia();
        auto* s = new sound_test::PcmStream(type, channels, buffers, bytes);
        m->addSoundStream(s);
        media.push_back(m);
        if (out) *out = s;
        return m;
    }

    // The stand-in's view of the slot's player.
    audio::PlayerInfo player(int slot) {
        // The function returns a value, so it can't use the fatal ASSERT macros. For an empty slot
        // it marks the test as failed and returns a default PlayerInfo, which the caller's own
        // checks then see.
        audio::PlayerInfo info;
        Playback* p = dev->playbackAt(slot);
        EXPECT_NE(p, nullptr) << "slot " << slot;
        if (p) {
            EXPECT_TRUE(audio::player(audio::idOf(p->getPlayerObject()), &info));
        }
        return info;
    }
    // Unlike player, this doesn't fail on an empty slot but gives 0. Tests fetch the id before an
    // unbind, because afterwards the slot can no longer lead to the player.
    unsigned playerId(int slot) {
        Playback* p = dev->playbackAt(slot);
        return p ? audio::idOf(p->getPlayerObject()) : 0;
    }

    TempDir tmp;
    LogCapture log;
    Recorder heard;
    // Stays null if SetUp fails before it makes the device; deleting null in TearDown is then
    // harmless.
    Device_Android* dev = nullptr;
    std::vector<Media*> media;
};

// The rows cover both ends of the range. Gains above 1 are held at level 0, and 0.1 and everything
// tried below it, negative gains included, gives -32768, the lowest 16-bit value. 0.11 still gets
// -5948, so the cut lies between 0.11 and 0.1.
TEST(SoundGain, MillibelRule) {
    struct Row {
        float gain;
        int16_t level;
    } rows[] = {
        {1.0f, 0},      {0.9f, -301},   {0.75f, -500},  {0.5f, -1000},  {0.3f, -1943},     {0.2f, -3106},
        {0.11f, -5948}, {0.1f, -32768}, {0.0f, -32768}, {1.5f, 0},      {-0.5f, -32768},
    };
    for (const Row& r : rows) EXPECT_EQ(Playback::gainToMillibel(r.gain), r.level) << r.gain;
}

TEST_F(SoundDevice, SlotsBindPlayStopLoopAndGain) {
    // Binding alone makes a ready player: it is stopped and has full gain before any other call is
    // made.
    ASSERT_TRUE(dev->bind(open(tmp.file("a.m4a")), 3));
    EXPECT_EQ(player(3).state, PlayState::Stopped);
    EXPECT_FLOAT_EQ(dev->playbackAt(3)->getGain(), 1.0f);

    // Gains reach the player as millibels.
    for (auto g : {std::make_pair(0.9f, -301), std::make_pair(0.1f, -32768), std::make_pair(0.11f, -5948),
                   std::make_pair(1.0f, 0)}) {
        // The last pair sets the gain back to 1, which shows that a slot taken down to the lowest
        // level can be brought up again.
        EXPECT_TRUE(dev->setGain(3, g.first));
        EXPECT_EQ(player(3).level, g.second) << g.first;
    }

    ASSERT_TRUE(dev->play(3));
    EXPECT_EQ(player(3).state, PlayState::Playing);
    // Empties the call log, so that the texts read below come only from the second play and what
    // follows it.
    audio::clearCalls();
    EXPECT_TRUE(dev->play(3));  // already playing: nothing
    // The search is for the bare call name, so a stop followed by a restart would fail the test
    // just as a second start would.
    for (auto& t : audio::callTexts()) EXPECT_EQ(t.find("SetPlayState"), std::string::npos) << t;

    EXPECT_TRUE(dev->setLoop(3, true));
    EXPECT_TRUE(player(3).loop);
    auto texts = audio::callTexts();
    // The text is searched for in the whole log and not expected last, because the log still holds
    // whatever the second play did.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Seek.SetLoop 1 0 whole"), texts.end());

    EXPECT_TRUE(dev->stop(3));
    audio::PlayerInfo p = player(3);
    EXPECT_EQ(p.state, PlayState::Stopped);
    EXPECT_EQ(p.positionMs, 0u);
    // The rewind is the last call of a stop, so the player's state is changed before its position
    // is.
    EXPECT_EQ(audio::callTexts().back(), "Seek.SetPosition 0");

    // Rebinding replaces the player; unbinding a playing one forces it to stop.
    unsigned first = playerId(3);
    ASSERT_TRUE(dev->bind(open(tmp.file("a.mp3")), 3));
    // A lookup by id fails once the player is destroyed. The null pointer means that only its
    // existence is asked for.
    EXPECT_FALSE(audio::player(first, nullptr));
    ASSERT_TRUE(dev->play(3));
    // Cleared after the slot was bound again, so that the forced stop found below can only come
    // from play or unbind.
    log.clear();
    unsigned second = playerId(3);
    EXPECT_TRUE(dev->unbind(3));
    EXPECT_FALSE(audio::player(second, nullptr));
    EXPECT_TRUE(log.contains("W/Playback: FORCE STOP"));
    EXPECT_EQ(dev->playbackAt(3), nullptr);

    // Empty and unknown slots: nothing, false.
    Media* m = open(tmp.file("a.m4a"));
    // Slot 3 is valid but was just emptied, while -1 and 33 lie outside the range. The binds to 0
    // and 32 further down succeed, so these two are the outermost valid slots.
    for (int slot : {3, -1, 33}) {
        EXPECT_FALSE(dev->play(slot)) << slot;
        EXPECT_FALSE(dev->stop(slot)) << slot;
        EXPECT_FALSE(dev->setGain(slot, 0.5f)) << slot;
        EXPECT_FALSE(dev->setLoop(slot, true)) << slot;
        EXPECT_FALSE(dev->unbind(slot)) << slot;
    }
    EXPECT_FALSE(dev->bind(m, -1));
    EXPECT_FALSE(dev->bind(m, 33));
    // A null medium is refused even for a valid, empty slot.
    EXPECT_FALSE(dev->bind(nullptr, 4));
    EXPECT_TRUE(dev->bind(m, 0));
    EXPECT_TRUE(dev->bind(open(tmp.file("a.m4a")), 32));
    EXPECT_TRUE(heard.heard().empty());  // plain media report nothing
}

TEST_F(SoundDevice, PlayerKindFollowsWhereTheSoundLives) {
    using Kind = android_audio::Locator::Kind;
    using android_audio::Container;
    // Loose files are handed over by path, with no MIME type and no container named, even for a
    // known ending. Packaged ones go by file descriptor and are described by their ending; .aif
    // gets no description and leaves the format to the library.
    struct Row {
        std::string path;
        Kind kind;
        const char* mime;
        Container container;
    } rows[] = {
        {tmp.file("a.m4a"), Kind::Uri, "", Container::Unspecified},
        {tmp.file("short.wav"), Kind::Uri, "", Container::Unspecified},
        {"snd/a.m4a", Kind::FileDescriptor, "audio/mp4", Container::M4a},
        {"snd/short.wav", Kind::FileDescriptor, "audio/x-wav", Container::Wav},
        {"snd/a.mp3", Kind::FileDescriptor, "audio/x-wav", Container::Mp3},
        {"snd/a.aif", Kind::FileDescriptor, "", Container::Unspecified},
    };
    // The rows fill slots 1 to 6 in table order, and the duration checks after the loop depend on
    // it: slot 2 is the loose WAV, slot 4 the packaged one and slot 1 a sound of default length.
    int slot = 1;
    for (const Row& r : rows) {
        Media* m = open(r.path);
        ASSERT_NE(m, nullptr) << r.path;
        ASSERT_TRUE(dev->bind(m, slot)) << r.path;
        audio::PlayerInfo p = player(slot);
        EXPECT_EQ(p.source, r.kind) << r.path;
        EXPECT_EQ(p.mime, r.mime) << r.path;
        EXPECT_EQ(p.container, r.container) << r.path;
        EXPECT_EQ(dev->playbackAt(slot)->getKind(), Playback::KIND_FILE);
        SoundDescriptorBlock block;
        if (r.kind == Kind::Uri) {
            EXPECT_EQ(p.uri, r.path);
            // The player opens the file itself: the media's stream is closed.
            EXPECT_FALSE(m->getCurrentStream()->queryInterface(ZP_SOUND_QUERY_DESCRIPTOR, &block));
        } else {
            // A packaged sound is only a stretch of the package file. The stream must therefore
            // still give its descriptor after the bind, and the player must have the same start
            // and length, or it would play neighbouring bytes.
            ASSERT_TRUE(m->getCurrentStream()->queryInterface(ZP_SOUND_QUERY_DESCRIPTOR, &block));
            EXPECT_EQ(p.start, block.start);
            EXPECT_GT(p.start, 0);  // inside the package, after the other assets
            EXPECT_EQ(p.length, block.length);
        }
        ++slot;
    }
    // Lengths come from the WAV data, through the path and through the window.
    EXPECT_EQ(player(2).durationMs, 20u);
    EXPECT_EQ(player(4).durationMs, 30u);
    EXPECT_EQ(player(1).durationMs, 600000u);

    // PCM: a buffer queue of two 16-bit buffers at 44100 Hz.
    ASSERT_TRUE(dev->bind(pcm(ZP_SOUND_STREAM_TYPE_PLAIN, 1, 1, 441 * 2), 20));
    audio::PlayerInfo q = player(20);
    EXPECT_EQ(q.source, Kind::BufferQueue);
    EXPECT_EQ(q.buffers, 2u);
    EXPECT_EQ(q.channels, 1u);
    // The library counts the rate in thousandths of a hertz: 44100 Hz times 1000 is 44100000.
    EXPECT_EQ(q.sampleRateMilliHz, 44100000u);
    EXPECT_EQ(q.bitsPerSample, 16u);
    EXPECT_EQ(q.containerSize, 16u);
    EXPECT_EQ(q.channelMask, android_audio::kSpeakerFrontLeft | android_audio::kSpeakerFrontRight);
    EXPECT_EQ(q.endianness, android_audio::Endianness::Little);
    EXPECT_TRUE(q.queueCallback);
    EXPECT_EQ(dev->playbackAt(20)->getKind(), Playback::KIND_QUEUE);
    // No bind in this test, of either source, may log anything.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SoundDevice, ReportedSoundsTellStartHereAndFinishOnTheLibraryThread) {
    ASSERT_TRUE(dev->bind(open(tmp.file("voice.m4a"), ZP_SOUND_STREAM_TYPE_REPORTED), 10));
    // The end event is asked for at bind time, before the sound is ever played.
    EXPECT_EQ(player(10).eventMask, android_audio::kEventHeadAtEnd);
    ASSERT_TRUE(dev->play(10));
    auto h = heard.heard();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].event, START);
    EXPECT_EQ(h[0].slot, 10);
    // The start is reported from within play, on the caller's thread, so a listener is called
    // before play returns and no waiting is needed.
    EXPECT_EQ(h[0].thread, std::this_thread::get_id());

    EXPECT_TRUE(dev->play(10));  // playing already: no second start
    EXPECT_EQ(heard.heard().size(), 1u);

    ASSERT_TRUE(audio::endNow(playerId(10)));
    // The finish comes from another thread at its own time, so the test has to wait for it instead
    // of checking at once.
    ASSERT_TRUE(waitFor([&] { return heard.count(FINISH) == 1; }));
    h = heard.heard();
    EXPECT_EQ(h[1].slot, 10);
    EXPECT_EQ(h[1].thread, audio::callbackThread());
    EXPECT_NE(h[1].thread, std::this_thread::get_id());
    // Read right after the finish was heard, with nothing to settle in between, so the player must
    // already be stopped and rewound by then.
    audio::PlayerInfo p = player(10);
    EXPECT_EQ(p.state, PlayState::Stopped);
    EXPECT_EQ(p.positionMs, 0u);

    // A plain sound asks for no end event and reports nothing.
    ASSERT_TRUE(dev->bind(open(tmp.file("a.m4a")), 5));
    EXPECT_EQ(player(5).eventMask, 0u);
    ASSERT_TRUE(dev->play(5));
    ASSERT_TRUE(audio::endNow(playerId(5)));
    // A plain sound sends no event that could be waited for, so the test settles the library
    // before it looks at the state.
    ASSERT_TRUE(audio::settle());
    EXPECT_EQ(player(5).state, PlayState::Paused);  // at its end, where the library leaves it
    // Still the two events of slot 10, its start and its finish.
    EXPECT_EQ(heard.heard().size(), 2u);
    // Played again it starts over, the library's end state forced to a stop.
    log.clear();
    ASSERT_TRUE(dev->play(5));
    EXPECT_TRUE(log.contains("W/Playback: FORCE STOP"));
    // The sound is running again while this is read, so the position may be a little above 0. At
    // its old end it would be 600000.
    EXPECT_LT(player(5).positionMs, 1000u);
}

TEST_F(SoundDevice, ASoundEndsByItselfAfterItsWavLength) {
    // The loose WAV lasts 20 ms, so this test alone lets the time run out instead of calling
    // endNow.
    ASSERT_TRUE(dev->bind(open(tmp.file("short.wav"), ZP_SOUND_STREAM_TYPE_REPORTED), 11));
    ASSERT_TRUE(dev->play(11));
    ASSERT_TRUE(waitFor([&] { return heard.count(FINISH) == 1; }));
    EXPECT_EQ(heard.heard().back().thread, audio::callbackThread());
    EXPECT_EQ(player(11).state, PlayState::Stopped);
}

TEST_F(SoundDevice, LoopsKeepPlayingAndNeverFinish) {
    ASSERT_TRUE(dev->bind(open(tmp.file("voice.m4a"), ZP_SOUND_STREAM_TYPE_REPORTED), 7));
    ASSERT_TRUE(dev->setLoop(7, true));
    ASSERT_TRUE(dev->play(7));
    // With the loop set, reaching the end must lead back to the beginning, not to a stop, even
    // though this sound is of the reported type.
    ASSERT_TRUE(audio::endNow(playerId(7)));
    ASSERT_TRUE(audio::settle());
    EXPECT_EQ(player(7).state, PlayState::Playing);

    // An end event that was on its way when the loop paused: playing again.
    unsigned id = playerId(7);
    // Taken before the event is raised. Waiting for a higher count proves that the callback really
    // came, since an unchanged state alone would not show that.
    auto callbacks = audio::callbacksDelivered();
    // Paused on the playback itself and not through the device's suspend. The late event thus
    // finds a loop that is paused but not marked as suspended, and sets it playing again.
    ASSERT_TRUE(dev->playbackAt(7)->pause());
    ASSERT_TRUE(audio::raiseHeadAtEnd(id));
    ASSERT_TRUE(waitFor([&] { return audio::callbacksDelivered() > callbacks; }));
    ASSERT_TRUE(audio::settle());
    EXPECT_EQ(player(7).state, PlayState::Playing);
    // ...but a suspended loop stays paused until resume.
    dev->suspend(0);
    // The count is taken anew, otherwise the callback from the first part would already satisfy
    // the wait below.
    callbacks = audio::callbacksDelivered();
    ASSERT_TRUE(audio::raiseHeadAtEnd(id));
    ASSERT_TRUE(waitFor([&] { return audio::callbacksDelivered() > callbacks; }));
    ASSERT_TRUE(audio::settle());
    EXPECT_EQ(player(7).state, PlayState::Paused);
    dev->resume(0);
    EXPECT_EQ(player(7).state, PlayState::Playing);
    // Three ends were signalled, one by endNow and two by raiseHeadAtEnd, and none may reach the
    // listener as a finish.
    EXPECT_EQ(heard.count(FINISH), 0u);
}

// Slot 1 is playing, slot 2 was played and then stopped, and slot 10 is a playing sound that
// reports. Only 1 and 10 may come back after the resume.
TEST_F(SoundDevice, ResumeRestartsOnlyWhatWasPlaying) {
    ASSERT_TRUE(dev->bind(open(tmp.file("a.m4a")), 1));
    ASSERT_TRUE(dev->bind(open(tmp.file("a.mp3")), 2));
    ASSERT_TRUE(dev->bind(open(tmp.file("voice.m4a"), ZP_SOUND_STREAM_TYPE_REPORTED), 10));
    ASSERT_TRUE(dev->play(1));
    ASSERT_TRUE(dev->play(2));
    ASSERT_TRUE(dev->stop(2));
    ASSERT_TRUE(dev->play(10));
    // Drops the start reported by play on slot 10, so that the one counted at the end can only
    // come from the resume.
    heard.clear();

    unsigned suspends = dev->suspendCount();
    EXPECT_TRUE(dev->suspend(888));
    EXPECT_TRUE(dev->isSuspended());
    EXPECT_EQ(dev->suspendCount(), suspends + 1);
    EXPECT_EQ(player(1).state, PlayState::Paused);
    EXPECT_EQ(player(2).state, PlayState::Stopped);
    EXPECT_EQ(player(10).state, PlayState::Paused);
    // The mark is set only on players that suspend really paused. Slot 2 was stopped and stays
    // unmarked, which is how resume can tell it apart.
    EXPECT_TRUE(dev->playbackAt(1)->isSuspended());
    EXPECT_FALSE(dev->playbackAt(2)->isSuspended());

    // From here the call log holds only what resume does.
    audio::clearCalls();
    EXPECT_TRUE(dev->resume(888));
    EXPECT_FALSE(dev->isSuspended());
    EXPECT_EQ(player(1).state, PlayState::Playing);
    EXPECT_EQ(player(2).state, PlayState::Stopped);
    EXPECT_EQ(player(10).state, PlayState::Playing);
    EXPECT_FALSE(dev->playbackAt(1)->isSuspended());
    // From the beginning: each resumed player was stopped and sought to 0 first.
    for (int slot : {1, 10}) {
        auto texts = audio::callTexts(playerId(slot));
        // Each search begins where the last one hit, so the three calls must come in the order
        // stop, seek, play and not merely be present.
        auto stop = std::find(texts.begin(), texts.end(), "Play.SetPlayState Stopped");
        ASSERT_NE(stop, texts.end());
        auto seek = std::find(stop, texts.end(), "Seek.SetPosition 0");
        ASSERT_NE(seek, texts.end());
        EXPECT_NE(std::find(seek, texts.end(), "Play.SetPlayState Playing"), texts.end());
    }
    // The stopped player is not touched at all, not even by a needless stop or seek.
    EXPECT_TRUE(audio::callTexts(playerId(2)).empty());
    auto h = heard.heard();
    // Resuming starts a sound anew, so the reporting slot 10 tells a second start, while slot 1 is
    // plain and stays silent.
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].event, START);
    EXPECT_EQ(h[0].slot, 10);
}

TEST_F(SoundDevice, BufferQueueFeedsReportedStreamsUntilTheyRunDry) {
    sound_test::PcmStream* s = nullptr;
    ASSERT_TRUE(dev->bind(pcm(ZP_SOUND_STREAM_TYPE_REPORTED, 2, 3, 4 * 44100), 12));  // 1 s buffers
    // The cast holds because pcm puts a PcmStream into the medium it makes. The stream is needed
    // for its count of seeks.
    s = static_cast<sound_test::PcmStream*>(media.back()->getCurrentStream());
    ASSERT_TRUE(dev->play(12));
    EXPECT_EQ(heard.count(START), 1u);
    // Play queues just one buffer; the later ones follow from the callback as each is used up.
    EXPECT_EQ(player(12).queued, 1u);
    unsigned id = playerId(12);
    // Each finished buffer is replaced by the next; after the third, the end.
    for (int i = 0; i < 3; ++i) {
        // Ends the buffer now playing. Settling before the next round gives the callback time to
        // queue the following buffer, so that endNow has something to end. Rounds one and two
        // bring in buffers two and three, and round three finds the stream empty.
        ASSERT_TRUE(audio::endNow(id)) << i;
        ASSERT_TRUE(audio::settle());
    }
    ASSERT_TRUE(waitFor([&] { return heard.count(FINISH) == 1; }));
    EXPECT_EQ(heard.heard().back().thread, audio::callbackThread());
    EXPECT_EQ(player(12).state, PlayState::Stopped);
    // Each of the three buffers was queued exactly once: 4 bytes per stereo frame times 44100
    // frames is 176400 bytes, three times that 529200.
    EXPECT_EQ(player(12).enqueuedBytes, 3u * 4 * 44100);
    EXPECT_EQ(s->seeks, 1);  // stopping rewinds a reported stream

    // Played again after the stop, it starts over from the first buffer.
    ASSERT_TRUE(dev->play(12));
    EXPECT_EQ(player(12).queued, 1u);
}

TEST_F(SoundDevice, BufferQueueOfAPlainStreamPlaysOneBuffer) {
    // The stream has five mono buffers of one second each, but being plain it plays only the first
    // and then stops.
    ASSERT_TRUE(dev->bind(pcm(ZP_SOUND_STREAM_TYPE_PLAIN, 1, 5, 2 * 44100), 13));
    ASSERT_TRUE(dev->play(13));
    ASSERT_TRUE(audio::endNow(playerId(13)));
    // No finish is reported for a plain stream, so the test watches the player's state instead.
    ASSERT_TRUE(waitFor([&] { return player(13).state == PlayState::Stopped; }));
    // 88200 bytes, one buffer out of five. A feed that went on as for a reported stream would give
    // a larger sum.
    EXPECT_EQ(player(13).enqueuedBytes, 2u * 44100);
    // Stopped and played again, it plays its first buffer again.
    ASSERT_TRUE(dev->play(13));
    EXPECT_EQ(player(13).queued, 1u);
    EXPECT_TRUE(heard.heard().empty());
}

TEST_F(SoundDevice, ABufferQueueWithNothingToPlayFinishesWithoutStarting) {
    // A reported stream with no buffers at all. Play returns false and sends a finish without a
    // start, so a listener must not count on the two coming in pairs.
    ASSERT_TRUE(dev->bind(pcm(ZP_SOUND_STREAM_TYPE_REPORTED, 2, 0, 16), 14));
    EXPECT_FALSE(dev->play(14));
    auto h = heard.heard();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].event, FINISH);
    EXPECT_EQ(player(14).state, PlayState::Stopped);
}

TEST_F(SoundDevice, WithoutAListenerSoundsStillPlayAndStop) {
    // Takes away the listener that SetUp installed. The end of a reported sound must still stop
    // the player when there is nobody to tell.
    dev->listener = nullptr;
    ASSERT_TRUE(dev->bind(open(tmp.file("voice.m4a"), ZP_SOUND_STREAM_TYPE_REPORTED), 10));
    ASSERT_TRUE(dev->play(10));
    ASSERT_TRUE(audio::endNow(playerId(10)));
    ASSERT_TRUE(waitFor([&] { return player(10).state == PlayState::Stopped; }));
    ASSERT_TRUE(dev->play(10));
    EXPECT_TRUE(dev->stop(10));
    EXPECT_TRUE(heard.heard().empty());
}

// A listener that holds the library's thread inside the finish callback
// until the test lets it go.
class BlockingListener : public Device::DeviceEventListener {
public:
    void soundDeviceEvent(SoundDeviceEvent::tagDEVICE_EVENT e, const DeviceEventArg*) override {
        // The start is reported on the thread that calls play, which is the test itself. Blocking
        // there would hang the test before it could release anything.
        if (e != SoundDeviceEvent::DEVICE_EVENT_PLAY_FINISH) return;
        std::unique_lock<std::mutex> lock(m);
        inside = true;
        cv.notify_all();
        // Waiting gives up the mutex, so the test can read inside and set released meanwhile. The
        // condition also covers a wake-up without cause.
        cv.wait(lock, [this] { return released; });
        order.push_back("listener returned");
    }
    std::mutex m;
    std::condition_variable cv;
    bool inside = false, released = false;
    // Guarded by the mutex while both threads run; the test reads it without the lock only after
    // unbind has returned and its thread is joined.
    std::vector<std::string> order;
};

TEST_F(SoundDevice, UnbindWaitsForAFinishStillBeingReported) {
    BlockingListener blocking;
    dev->listener = &blocking;
    ASSERT_TRUE(dev->bind(open(tmp.file("voice.m4a"), ZP_SOUND_STREAM_TYPE_REPORTED), 10));
    ASSERT_TRUE(dev->play(10));
    ASSERT_TRUE(audio::endNow(playerId(10)));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(blocking.m);
        return blocking.inside;
    }));
    std::atomic<bool> unbound{false};
    // Unbind gets a thread of its own because it blocks until the listener returns, and the
    // listener returns only when the test thread releases it. Called from the test thread it would
    // wait forever.
    std::thread game([&] {
        dev->unbind(10);
        std::lock_guard<std::mutex> lock(blocking.m);
        blocking.order.push_back("unbound");
        unbound = true;
    });
    // The player cannot go while its callback runs.
    EXPECT_FALSE(waitFor([&] { return unbound.load(); }, std::chrono::milliseconds(200)));
    {
        std::lock_guard<std::mutex> lock(blocking.m);
        blocking.released = true;
        blocking.cv.notify_all();
    }
    // The thread uses locals of this test by reference, so it must have ended before they go.
    game.join();
    ASSERT_EQ(blocking.order.size(), 2u);
    EXPECT_EQ(blocking.order[0], "listener returned");
    EXPECT_EQ(blocking.order[1], "unbound");
    EXPECT_EQ(dev->playbackAt(10), nullptr);
    // The blocking listener is a local and dies before TearDown deletes the device, so the device
    // must not keep its address.
    dev->listener = nullptr;
}

TEST_F(SoundDevice, AnEndArrivingDuringUnbindIsDropped) {
    // Many rounds of a finish racing the unbind: never a crash, never an
    // event for a player already gone, at most one finish per round.
    for (int i = 0; i < 50; ++i) {
        // Each round is counted by itself, so that one finish too many can't hide in a total over
        // all rounds.
        heard.clear();
        ASSERT_TRUE(dev->bind(open(tmp.file("voice.m4a"), ZP_SOUND_STREAM_TYPE_REPORTED), 10));
        ASSERT_TRUE(dev->play(10));
        audio::endNow(playerId(10));
        // Called straight after endNow with no wait between, so that the end callback may come
        // before, during or after the unbind.
        ASSERT_TRUE(dev->unbind(10));
        // A late event of this round must show up before the count is read, and must not slip into
        // the next round.
        ASSERT_TRUE(audio::settle());
        // Both none and one are right, depending on whether the callback or the unbind came first.
        EXPECT_LE(heard.count(FINISH), 1u);
    }
}

TEST_F(SoundDevice, PlayerInitFailuresLogTheirStepAndLeaveTheSlotEmpty) {
    // Each row makes one step of the player's setup fail and gives the only line that may be
    // logged. The last two rows use codes that have no result name, and the line then ends in a
    // fixed text instead.
    struct Row {
        const char* call;
        android_audio::Result result;
        // Needed for the events mask row, as only reported media ask for the end event.
        bool reported;  // media type
        // Needed for the two rows about the buffer queue, an interface that only PCM players use.
        bool queue;     // PCM media
        const char* line;
    } rows[] = {
        {"Engine.CreateAudioPlayer", android_audio::kMemoryFailure, false, false,
         "F/ZPSound: CreateAudioPlayer: SL_RESULT_MEMORY_FAILURE"},
        {"Player.Realize", android_audio::kResourceError, false, false, "F/ZPSound: init 1: SL_RESULT_RESOURCE_ERROR"},
        {"Player.GetInterface Play", android_audio::kFeatureUnsupported, false, false,
         "F/ZPSound: init 2: SL_RESULT_FEATURE_UNSUPPORTED"},
        {"Player.GetInterface Seek", android_audio::kInternalError, false, false,
         "F/ZPSound: init 2a: SL_RESULT_INTERNAL_ERROR"},
        {"Player.GetInterface Volume", android_audio::kControlLost, false, false,
         "F/ZPSound: init 4: SL_RESULT_CONTROL_LOST"},
        {"Play.RegisterCallback", android_audio::kPreconditionsViolated, false, false,
         "F/ZPSound: init 5: SL_RESULT_PRECONDITIONS_VIOLATED"},
        {"Play.SetCallbackEventsMask", android_audio::kParameterInvalid, true, false,
         "F/ZPSound: init 5a: SL_RESULT_PARAMETER_INVALID"},
        {"Player.GetInterface BufferQueue", android_audio::kResourceLost, false, true,
         "F/ZPSound: init 5b: SL_RESULT_RESOURCE_LOST"},
        {"BufferQueue.RegisterCallback", android_audio::kOperationAborted, false, true,
         "F/ZPSound: init 5c: SL_RESULT_OPERATION_ABORTED"},
        {"Player.Realize", 17, false, false, "F/ZPSound: init 1: ZP_OS_ANDROID"},
        {"Player.Realize", 0x80000000u, false, false, "F/ZPSound: init 1: ZP_OS_ANDROID"},
    };
    for (const Row& r : rows) {
        unsigned type = r.reported ? ZP_SOUND_STREAM_TYPE_REPORTED : ZP_SOUND_STREAM_TYPE_PLAIN;
        Media* m = r.queue ? pcm(type, 1, 1, 64) : open(tmp.file("a.m4a"), type);
        // Counted before the bind, so that a player left behind by a failed setup would show as
        // one more.
        size_t live = audio::players().size();
        log.clear();
        // The failure hits only the next call of that name. It is set after the medium is opened,
        // right before the bind it is meant for.
        audio::failNext(r.call, r.result);
        EXPECT_FALSE(dev->bind(m, 6)) << r.call;
        EXPECT_EQ(dev->playbackAt(6), nullptr);
        // Playing the empty slot must fail quietly: the log is read afterwards and may still hold
        // only the line from the bind.
        EXPECT_FALSE(dev->play(6));
        EXPECT_EQ(audio::players().size(), live) << r.call;  // the half-made player is gone
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << r.call;
        EXPECT_EQ(lines[0], r.line);
    }
    // A PCM format the library refuses: no channels to play.
    log.clear();
    // Here nothing is made to fail on purpose; the library itself turns the format down.
    Media* none = Media::create(ZP_SOUND_STREAM_TYPE_PLAIN, ZP_SOUND_AUDIO_FORMAT_M4A);
    media.push_back(none);
    EXPECT_FALSE(dev->bind(none, 6));
    EXPECT_TRUE(log.contains("F/ZPSound: CreateAudioPlayer: SL_RESULT_CONTENT_UNSUPPORTED"));
}

TEST_F(SoundDevice, FailedCallsOnAReadyPlayerReportFalse) {
    ASSERT_TRUE(dev->bind(open(tmp.file("a.m4a")), 2));
    audio::failNext("Volume.SetVolumeLevel", android_audio::kParameterInvalid);
    EXPECT_FALSE(dev->setGain(2, 0.5f));
    EXPECT_TRUE(log.contains("F/ZPSound: SetVolumeLevel: SL_RESULT_PARAMETER_INVALID"));
    EXPECT_FLOAT_EQ(dev->playbackAt(2)->getGain(), 1.0f);  // kept the old gain
    // On the playback itself setGain returns the gain it replaces, here 1. The call succeeds,
    // since the failure set above was used up by the one before.
    EXPECT_FLOAT_EQ(dev->playbackAt(2)->setGain(0.5f), 1.0f);
    // The name includes the new state, so only the change to playing fails and a stop would still
    // work.
    audio::failNext("Play.SetPlayState Playing", android_audio::kResourceError);
    EXPECT_FALSE(dev->play(2));
    EXPECT_TRUE(log.contains("F/ZPSound: SetPlayState: SL_RESULT_RESOURCE_ERROR"));
    audio::failNext("Seek.SetLoop", android_audio::kIoError);
    EXPECT_FALSE(dev->setLoop(2, true));
    EXPECT_TRUE(log.contains("F/ZPSound: SetLoop: SL_RESULT_IO_ERROR"));
}

TEST_F(SoundDevice, APlayerThatIsNotReadyDoesNothing) {
    // Built directly instead of through bind, so it was never set up and has no player behind it.
    Playback p(4, open(tmp.file("a.m4a")), dev);
    EXPECT_FALSE(p.play());
    EXPECT_FALSE(p.stop());
    // A ready player would give back its former gain; -1 can't be one and marks the refusal.
    EXPECT_FLOAT_EQ(p.setGain(0.5f), -1.0f);
    char expected[64];
    // The line carries the address of the object, so the expected text has to be formatted from
    // this very playback.
    std::snprintf(expected, sizeof expected, "E/Playback: Mapper Not Ready <%p>", static_cast<void*>(&p));
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    for (auto& l : lines) EXPECT_EQ(l, expected);
}

// Engine failures at initialisation: each logs its line and leaves a device
// whose binds fail.
TEST(SoundEngine, InitialisationFailuresLogTheirLineAndBindsFail) {
    // The rows follow the order in which the engine and its output mix are set up. These lines end
    // in the number of the result, not its name as for players: the same memory failure gives 3 in
    // each row.
    struct Row {
        const char* call;
        const char* line;
    } rows[] = {
        {"createEngine", "F/SoundEngine: slCreateEngine create engine : 3"},
        {"Engine.Realize", "F/SoundEngine: Realize create engine : 3"},
        {"Engine.GetInterface Engine", "F/SoundEngine: GetInterface create engine : 3"},
        {"Engine.CreateOutputMix", "F/OutputMix: CreateOutputMix create engine : 3"},
        {"OutputMix.Realize", "F/OutputMix: Realize create engine : 3"},
    };
    TempDir tmp;
    testing_support::writeFile(tmp.file("a.m4a"), "coded");
    for (const Row& r : rows) {
        LogCapture log;
        audio::failNext(r.call, android_audio::kMemoryFailure);
        auto* d = new Device_Android();
        EXPECT_FALSE(d->initializeInternal()) << r.call;
        // Exactly one line shows that the setup ended at the failed step, with no further errors
        // from the steps after it.
        ASSERT_EQ(log.lines().size(), 1u) << r.call;
        EXPECT_EQ(log.lines()[0], r.line);
        Media* m = Media::fromFile(tmp.file("a.m4a").c_str(), ZP_SOUND_STREAM_TYPE_PLAIN, 0);
        EXPECT_FALSE(d->bind(m, 1));
        EXPECT_FALSE(d->play(1));
        // The device goes before the medium that was offered to it, the same order as in the
        // fixture's TearDown.
        delete d;
        Media::dispose(&m);
        // Whatever failed was ended: a new engine can be made.
        auto* again = new Device_Android();
        EXPECT_TRUE(again->initializeInternal()) << r.call;
        delete again;
    }
}

// The process-wide device: the do-nothing stand-in until initialize, then
// the real one, made once.
TEST(SoundEngine, InitializeMakesTheDeviceOnceAndTheStandInStaysValid) {
    Device* before = Device::getDevice();
    // This holds only while nobody has called Device::initialize in this process. The fixture's
    // tests make their devices directly and leave the process-wide one alone.
    EXPECT_EQ(before, NullDevice::instance());
    Media* m = Media::createEmptyMedia();
    EXPECT_FALSE(before->bind(m, 1));
    EXPECT_FALSE(before->play(1));
    EXPECT_TRUE(before->suspend(0));
    EXPECT_TRUE(before->isSuspended());
    EXPECT_TRUE(before->resume(0));
    // Kept as a base to compare with, so the checks below don't depend on how many engines were
    // made earlier.
    unsigned engines = Device::engineCreations();

    ASSERT_TRUE(Device::initialize());
    ASSERT_TRUE(Device::initialize());
    // Two calls to initialize, one engine: the second finds the device there and just succeeds.
    EXPECT_EQ(Device::engineCreations(), engines + 1);
    Device* real = Device::getDevice();
    EXPECT_NE(real, before);
    EXPECT_NE(dynamic_cast<Device_Android*>(real), nullptr);
    EXPECT_EQ(real->listener.load(), nullptr);
    EXPECT_FALSE(before->play(1));  // still there for whoever kept it
    unsigned restores = real->restoreCount();
    real->restoreDeviceParams();
    EXPECT_EQ(real->restoreCount(), restores + 1);

    Device::terminate();
    EXPECT_EQ(Device::getDevice(), before);

    // A failed start is reported by every later call and not retried.
    {
        LogCapture log;
        // Only one failure is set, so a second attempt to make the engine would succeed. The
        // second false below therefore proves that nothing was tried again. The terminate above is
        // what lets initialize make a fresh attempt at all.
        audio::failNext("createEngine", android_audio::kResourceError);
        EXPECT_FALSE(Device::initialize());
        EXPECT_FALSE(Device::initialize());
        EXPECT_EQ(Device::engineCreations(), engines + 1);
        EXPECT_FALSE(Device::getDevice()->bind(m, 1));
        EXPECT_TRUE(log.contains("F/SoundEngine: slCreateEngine create engine : 4"));
    }
    Device::terminate();
    Media::dispose(&m);
}

}  // namespace
