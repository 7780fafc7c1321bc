// The audio library stand-in on its own: the rules the sound device relies
// on (one engine, realise before interfaces, refused interfaces and formats,
// the two-buffer queue, play time from WAV data, loops, the head-at-end
// event and its thread).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "SoundTestKit.h"
#include "android/Audio.h"
#include "android/AudioTesting.h"
#include "support/TestSupport.h"

using namespace android_audio;
namespace audio = android_audio::testing;
using testing_support::TempDir;
using testing_support::waitFor;

namespace {

// Each test gets a realised engine and output mix of its own. Players made through make() are kept
// in a list and destroyed before the mix they play into, and the engine goes last; an engine left
// alive would make the next test's createEngine fail, as only one may exist.
class AudioStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        audio::clearFailures();
        // Ten minutes, so that a player whose file is no WAV does not reach its end while a test
        // runs.
        audio::setDefaultDurationMs(600000);
        ASSERT_EQ(createEngine(&engineObj), kSuccess);
        ASSERT_EQ(engineObj->realize(), kSuccess);
        ASSERT_EQ(engineObj->getInterface(&engine), kSuccess);
        ASSERT_EQ(engine->createOutputMix(&mix, {}), kSuccess);
        ASSERT_EQ(mix->realize(), kSuccess);
    }
    void TearDown() override {
        for (Object* p : players) p->destroy();
        mix->destroy();
        engineObj->destroy();
    }
    // Returns the player unrealised, since several tests check what happens before or during
    // realize(). When a refusal is expected the result may be null, and then nothing is listed for
    // TearDown.
    Object* make(const Source& src, const std::vector<Iid>& ids, Result expect = kSuccess) {
        Object* p = nullptr;
        EXPECT_EQ(engine->createAudioPlayer(&p, src, Sink::outputMix(mix), ids), expect);
        if (p) players.push_back(p);
        return p;
    }
    // The rate is in millihertz: 44100000 is 44.1 kHz. The defaults make a format the engine
    // accepts, so a test can spoil one value at a time.
    Source pcm(uint32_t channels, uint32_t rate = 44100000, uint32_t bits = 16) {
        return Source::bufferQueue(2, channels, rate, bits, bits, kSpeakerFrontLeft | kSpeakerFrontRight,
                                   Endianness::Little);
    }

    TempDir tmp;
    Object* engineObj = nullptr;
    EngineItf* engine = nullptr;
    Object* mix = nullptr;
    std::vector<Object*> players;
};

TEST_F(AudioStandIn, OneEngineAndTheOrderOfMaking) {
    Object* second = nullptr;
    // SetUp already holds the one engine allowed.
    EXPECT_EQ(createEngine(&second), kResourceError);

    std::string path = tmp.file("a.m4a");
    // The bytes are not real audio, yet realize() below succeeds: at this stage the file only has
    // to exist.
    testing_support::writeFile(path, "coded");
    Object* p = make(Source::uri(path), {Iid::Play, Iid::Seek, Iid::Volume});
    ASSERT_NE(p, nullptr);
    PlayItf* play = nullptr;
    EXPECT_EQ(p->getInterface(&play), kPreconditionsViolated);  // not realised
    ASSERT_EQ(p->realize(), kSuccess);
    EXPECT_EQ(p->realize(), kPreconditionsViolated);
    EXPECT_EQ(p->getInterface(&play), kSuccess);
    BufferQueueItf* queue = nullptr;
    EXPECT_EQ(p->getInterface(&queue), kFeatureUnsupported);  // a path player has none
    EngineItf* e = nullptr;
    EXPECT_EQ(p->getInterface(&e), kFeatureUnsupported);

    // What a player must not be made from.
    Object* none = nullptr;
    // Each call from here breaks one rule: a relative path, a queue asked of a path player,
    // seeking asked of a queue player, no channels, 48 kHz, 8-bit samples, and a bad descriptor.
    // The result code tells which kind of rule was broken.
    EXPECT_EQ(engine->createAudioPlayer(&none, Source::uri("relative.m4a"), Sink::outputMix(mix), {}), kParameterInvalid);
    EXPECT_EQ(engine->createAudioPlayer(&none, Source::uri(path), Sink::outputMix(mix), {Iid::BufferQueue}),
              kFeatureUnsupported);
    EXPECT_EQ(engine->createAudioPlayer(&none, pcm(2), Sink::outputMix(mix), {Iid::Seek}), kFeatureUnsupported);
    EXPECT_EQ(engine->createAudioPlayer(&none, pcm(0), Sink::outputMix(mix), {}), kContentUnsupported);
    EXPECT_EQ(engine->createAudioPlayer(&none, pcm(2, 48000000), Sink::outputMix(mix), {}), kContentUnsupported);
    EXPECT_EQ(engine->createAudioPlayer(&none, pcm(2, 44100000, 8), Sink::outputMix(mix), {}), kContentUnsupported);
    EXPECT_EQ(engine->createAudioPlayer(&none, Source::descriptor(-1, 0, 10, "audio/mp4", Container::M4a),
                                        Sink::outputMix(mix), {}),
              kParameterInvalid);
    // The calls above share this pointer, so one check shows that no refusal handed out an object.
    // They bypass make(), so TearDown would not destroy one.
    EXPECT_EQ(none, nullptr);

    // A missing file is found missing when realised.
    Object* gone = make(Source::uri(tmp.file("gone.m4a")), {Iid::Play});
    // Creating the player succeeds without the file; only realize() looks for it.
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->realize(), kContentNotFound);
}

TEST_F(AudioStandIn, VolumeAndTheTwoBufferQueue) {
    Object* p = make(pcm(2), {Iid::BufferQueue, Iid::Play, Iid::Volume});
    ASSERT_EQ(p->realize(), kSuccess);
    VolumeItf* vol = nullptr;
    BufferQueueItf* queue = nullptr;
    ASSERT_EQ(p->getInterface(&vol), kSuccess);
    ASSERT_EQ(p->getInterface(&queue), kSuccess);
    // Just above 0 is refused, while the lowest level is accepted and read back unchanged.
    EXPECT_EQ(vol->setVolumeLevel(1), kParameterInvalid);
    EXPECT_EQ(vol->setVolumeLevel(kMillibelMin), kSuccess);
    int16_t level = 0;
    EXPECT_EQ(vol->getVolumeLevel(&level), kSuccess);
    EXPECT_EQ(level, kMillibelMin);

    // 1764 bytes are 441 stereo 16-bit frames, 10 ms at 44.1 kHz. Being static, they outlive the
    // test body, as the player does until TearDown.
    static char bytes[4 * 441];
    EXPECT_EQ(queue->enqueue(bytes, sizeof bytes), kSuccess);
    EXPECT_EQ(queue->enqueue(bytes, sizeof bytes), kSuccess);
    // The player was never set to Playing, so nothing drains the queue, and the third buffer meets
    // the limit of two given in pcm().
    EXPECT_EQ(queue->enqueue(bytes, sizeof bytes), kBufferInsufficient);
    uint32_t count = 0, index = 0;
    EXPECT_EQ(queue->getState(&count, &index), kSuccess);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(queue->clear(), kSuccess);
    EXPECT_EQ(queue->getState(&count, &index), kSuccess);
    EXPECT_EQ(count, 0u);
}

// Written on the library's callback thread and read by the test's, hence the atomics. The flag
// starts true and is only ever lowered, so a single event on a wrong thread stays visible.
struct Events {
    std::atomic<int> ends{0};
    std::atomic<bool> onLibraryThread{true};
};

void onEvent(PlayItf*, void* ctx, uint32_t event) {
    auto* e = static_cast<Events*>(ctx);
    // Checked before the count goes up, so a test that has seen the count also sees the verdict
    // for that event.
    if (std::this_thread::get_id() != audio::callbackThread()) e->onLibraryThread = false;
    if (event & kEventHeadAtEnd) ++e->ends;
}

TEST_F(AudioStandIn, HeadAtEndAfterTheWavDataThenPausedAtTheEnd) {
    std::string path = tmp.file("a.wav");
    // 40 ms at 16000 bytes a second is 640 bytes of data, from which the duration below is worked
    // out.
    testing_support::writeFile(path, sound_test::wavBytes(40));
    Object* p = make(Source::uri(path), {Iid::Play, Iid::Seek});
    ASSERT_EQ(p->realize(), kSuccess);
    PlayItf* play = nullptr;
    ASSERT_EQ(p->getInterface(&play), kSuccess);
    uint32_t ms = 0;
    EXPECT_EQ(play->getDuration(&ms), kSuccess);
    EXPECT_EQ(ms, 40u);
    Events ev;
    // The callback and its mask are set before playing starts; the end comes after only 40 ms and
    // could otherwise pass unheard.
    ASSERT_EQ(play->registerCallback(&onEvent, &ev), kSuccess);
    ASSERT_EQ(play->setCallbackEventsMask(kEventHeadAtEnd), kSuccess);
    ASSERT_EQ(play->setPlayState(PlayState::Playing), kSuccess);
    ASSERT_TRUE(waitFor([&] { return ev.ends.load() == 1; }));
    EXPECT_TRUE(ev.onLibraryThread.load());
    PlayState s;
    ASSERT_EQ(play->getPlayState(&s), kSuccess);
    EXPECT_EQ(s, PlayState::Paused);
    EXPECT_EQ(play->getPosition(&ms), kSuccess);
    EXPECT_EQ(ms, 40u);

    // Looping: it wraps and keeps playing, raising the event at each wrap.
    SeekItf* seek = nullptr;
    ASSERT_EQ(p->getInterface(&seek), kSuccess);
    EXPECT_EQ(seek->setLoop(true, 0, kTimeUnknown), kSuccess);
    ASSERT_EQ(play->setPlayState(PlayState::Stopped), kSuccess);
    ASSERT_EQ(play->setPlayState(PlayState::Playing), kSuccess);
    // The count still holds the first play's event, so three means two wraps, about 80 ms of
    // looping.
    ASSERT_TRUE(waitFor([&] { return ev.ends.load() >= 3; }));
    ASSERT_EQ(play->getPlayState(&s), kSuccess);
    EXPECT_EQ(s, PlayState::Playing);
}

TEST_F(AudioStandIn, ADescriptorPlayerReadsOnlyItsWindowAndKeepsItsOwnDescriptor) {
    // A 25 ms WAV inside a larger file, after 7 bytes of something else.
    std::string path = tmp.file("pack.bin");
    // The window starts at byte 7 and is 444 bytes long: a 44-byte header and 400 bytes of samples
    // (25 ms at 16000 bytes a second). The trailer after it must not count.
    testing_support::writeFile(path, "7 bytes" + sound_test::wavBytes(25) + "trailer");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int64_t length = static_cast<int64_t>(sound_test::wavBytes(25).size());
    Object* p = make(Source::descriptor(fd, 7, length, "audio/x-wav", Container::Wav), {Iid::Play});
    ::close(fd);  // the player has its own
    // Realised only after the caller's descriptor is closed, so success depends on the player's
    // own.
    ASSERT_EQ(p->realize(), kSuccess);
    audio::PlayerInfo info;
    ASSERT_TRUE(audio::player(audio::idOf(p), &info));
    // 25 ms can only come from a header read at offset 7, as the file itself does not begin with a
    // WAV.
    EXPECT_EQ(info.durationMs, 25u);
    EXPECT_EQ(info.start, 7);
    EXPECT_EQ(info.length, length);
    EXPECT_EQ(info.mime, "audio/x-wav");
    // Bytes that are no WAV get the configured default.
    testing_support::writeFile(tmp.file("x.m4a"), "coded");
    Object* q = make(Source::uri(tmp.file("x.m4a")), {Iid::Play});
    ASSERT_EQ(q->realize(), kSuccess);
    ASSERT_TRUE(audio::player(audio::idOf(q), &info));
    // The default set in SetUp, not a length read from the file.
    EXPECT_EQ(info.durationMs, 600000u);
}

}  // namespace
