// The battle's voices on a running battle with the fixture deck (line 0:
// fairies 104, 101, 102; line 1: 107, 106, 103; line 2: 102, 103, 101; of
// them 101, 103 and 106 voiced): who speaks for each event and which file,
// and a voice not yet on the device fetched from the resource server before
// it plays.
#include <set>
#include <string>

#include "BattleSceneKit.h"
#include "Battle/r4BattleVoice.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "support/TestSupport.h"

using namespace battlescene;

namespace {

class BattleVoices : public BattleSceneTest {
protected:
    SceneBattle* toLineChoice() {
        SceneBattle* b = enterQuestBattle(2, 0);
        EXPECT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        return b;
    }
    // Every file an event chose over many draws; "" stands for silence.
    static std::set<std::string> spoken(r4BattleVoice* voice, bool (r4BattleVoice::*event)()) {
        std::set<std::string> files;
        for (int i = 0; i < 64; ++i) {
            voice->vo_btlStart();  // a known line first: silence leaves it
            const std::string before = voice->lastPlayed();
            (voice->*event)();
            files.insert(voice->lastPlayed() == before && before.find("_2900_") != std::string::npos
                             ? std::string()
                             : voice->lastPlayed());
        }
        return files;
    }
};

}  // namespace

TEST_F(BattleVoices, EachEventSpeaksThroughTheCardsItNames) {
    SceneBattle* b = toLineChoice();
    r4BattleVoice* voice = b->Get_Voice();
    PLAYER_INFO& p = b->Get_Player();
    ASSERT_EQ(voice->Get_VoiceList().size(), 5u) << "one entry per voiced card";
    srand48(3);
    using Files = std::set<std::string>;
    struct Case {
        const char* what;
        int line;
        int uniquePlace;
        bool (r4BattleVoice::*event)();
        Files files;
    };
    const Case cases[] = {
        {"line 0 attacks: fairy 101's two lines", 0, -1, &r4BattleVoice::vo_btlAtack,
         {"voice_fairy101_2100_01.m4a", "voice_fairy101_2100_02.m4a"}},
        {"line 1 attacks: fairy 103 (106 has no attack line)", 1, -1, &r4BattleVoice::vo_btlAtack,
         {"voice_fairy103_2100_01.m4a"}},
        {"line 2 attacks: 103 and 101", 2, -1, &r4BattleVoice::vo_btlAtack,
         {"voice_fairy101_2100_01.m4a", "voice_fairy101_2100_02.m4a", "voice_fairy103_2100_01.m4a"}},
        {"line 0 is hit", 0, -1, &r4BattleVoice::vo_btlDamage, {"voice_fairy101_2300_01.m4a"}},
        {"line 1 is hit: no hit line there", 1, -1, &r4BattleVoice::vo_btlDamage, {""}},
        {"the line choice waits", -1, -1, &r4BattleVoice::vo_btlSelect, {"voice_fairy103_3100_01.m4a"}},
        {"fairy 106 summons its skill", -1, 4, &r4BattleVoice::vo_btlActiveSkill, {"voice_fairy106_2600_01.m4a"}},
        {"fairy 101 has no summon line", -1, 1, &r4BattleVoice::vo_btlActiveSkill, {""}},
        {"the leader wins: its first win line", -1, -1, &r4BattleVoice::resultWinVoice, {"voice_fairy101_2200_01.m4a"}},
    };
    for (const Case& c : cases) {
        p.line = c.line;
        p.uniquePlace = c.uniquePlace;
        EXPECT_EQ(spoken(voice, c.event), c.files) << c.what;
    }
    voice->vo_btlStart();
    EXPECT_EQ(voice->lastPlayed(), "voice_fairy101_2900_01.m4a");

    // A dead line's cards still speak when it attacks: the line choice keeps
    // dead lines selectable, and the voice follows the line.
    p.line = 0;
    p.lineHp[0] = 0.0f;
    EXPECT_EQ(spoken(voice, &r4BattleVoice::vo_btlAtack).count("voice_fairy101_2100_01.m4a"), 1u);
}

TEST_F(BattleVoices, AVoiceMissingOnTheDeviceIsFetchedAndThenPlays) {
    SceneBattle* b = toLineChoice();
    ResourceManager::registerSoundFetch();
    AppSoundPlayer::setSoundFlag(true);
    const std::string file = device->cache("voice_fairy101_2300_01.m4a");
    ::unlink(file.c_str());
    ASSERT_FALSE(testing_support::exists(file));
    b->Get_Player().line = 0;
    b->Get_Voice()->vo_btlDamage();
    EXPECT_EQ(b->Get_Voice()->lastPlayed(), "voice_fairy101_2300_01.m4a");
    EXPECT_TRUE(testing_support::exists(file));
    EXPECT_TRUE(AppSoundPlayer::isVoicePlaying());
    const std::vector<devserver::Request> fetched = device->requests("/resources/voice/voice_fairy101_2300_01.m4a");
    EXPECT_EQ(fetched.size(), 1u);
}

TEST_F(BattleVoices, EveryBattleLineIsQueuedForDownloadInCategoryOrder) {
    SceneBattle* b = toLineChoice();
    std::vector<std::string> queued;
    b->Get_Voice()->_Downlaod([&](int type, const char* name) {
        EXPECT_EQ(type, 10);
        queued.push_back(name);
    });
    // The first entry is fairy 101 (place 1): attack, hit, win, opening.
    ASSERT_GE(queued.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(queued.begin(), queued.begin() + 6),
              (std::vector<std::string>{"voice_fairy101_2100_01.m4a", "voice_fairy101_2100_02.m4a",
                                        "voice_fairy101_2300_01.m4a", "voice_fairy101_2200_01.m4a",
                                        "voice_fairy101_2200_02.m4a", "voice_fairy101_2900_01.m4a"}));
}
