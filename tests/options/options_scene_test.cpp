// The options scene against the local server: its two loading chains,
// replies it cannot read, the sound tab (levels, the sliders' rule, the
// switch, the saved volumes), a push switch and the name and age group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/AppDatabase.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "OptionsKit.h"
#include "engine/ControlSlider.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "support/TestSupport.h"

using options_test::OptionsTest;

namespace {

const kite::Vec2 kPushTab{121, 389}, kPlayerTab{199, 389};

std::string labelText(kite::Node* parent, int tag) {
    auto* label = parent ? dynamic_cast<kite::LabelTTF*>(parent->getChildByTag(tag)) : nullptr;
    return label ? label->getString() : "<none>";
}

bool shown(kite::Node* parent, int tag) {
    kite::Node* n = parent ? parent->getChildByTag(tag) : nullptr;
    return n && n->isVisible();
}

class OptionsSceneTest : public OptionsTest {
protected:
    void SetUp() override {
        OptionsTest::SetUp();
        testing_support::writeFile(cache + "/" + AppSoundPlayer::BGM_TABLE[2], "music");
    }
    // The switch row's on and off items.
    static kite::Node* pushItem(SceneOption* s, int row, int item) {
        kite::Node* menu = s->getChildByTag(SceneOption::kTagPushSwitch + row);
        return menu ? menu->getChildByTag(item) : nullptr;
    }
};

}  // namespace

TEST_F(OptionsSceneTest, TheFullOptionsAskForPushUserAndAccountInTurnAndOpenOnTheSoundTab) {
    SceneOption* s = enterOptions(false);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(shown(s, SceneOption::kTagActiveTab));  // nothing shows before the chain ends
    ASSERT_TRUE(settled(s, 0));
    EXPECT_EQ(optionPaths(), (std::vector<std::string>{"GET /options/push_notifications", "GET /options/user",
                                                        "GET /options/account"}));
    EXPECT_EQ(s->currentTab(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown(s, SceneOption::kTagActiveTab + i), i == 0) << i;
        EXPECT_EQ(shown(s, SceneOption::kTagInactiveTab + i), i != 0) << i;
    }
    EXPECT_TRUE(shown(s, SceneOption::kTagSoundMenu));
    EXPECT_TRUE(shown(s, SceneOption::kTagBgmSlider));
    EXPECT_FALSE(shown(s, SceneOption::kTagPushSwitch));
    EXPECT_FALSE(shown(s, SceneOption::kTagNameBox));
    // What the chain read: eight of the nine entries, the name and age group, an unregistered account.
    ASSERT_EQ(s->pushEntries().size(), 8u);
    EXPECT_EQ(s->pushEntries()[2].id, 3);
    EXPECT_FALSE(s->pushEntries()[2].permitted);
    EXPECT_EQ(s->playerName(), "測試玩家");
    EXPECT_EQ(s->ageGroup(), 1);
    EXPECT_FALSE(s->isRegistered());
    EXPECT_EQ(SceneOption::questionCount(), 4);
    EXPECT_EQ(labelText(s, SceneOption::kTagPushLabel + 0), "・體力全滿通知");
    EXPECT_EQ(labelText(s, SceneOption::kTagAgeLabel), r4MessageManager::Get_Message(1122));
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), AppSoundPlayer::BGM_TABLE[2]);
}

TEST_F(OptionsSceneTest, AccountOnlyAsksForTheAccountAloneAndShowsNoOtherTab) {
    SceneOption* s = enterOptions(true);
    ASSERT_TRUE(settled(s, 3));
    EXPECT_EQ(optionPaths(), std::vector<std::string>{"GET /options/account"});
    EXPECT_TRUE(s->isAccountOnly());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown(s, SceneOption::kTagActiveTab + i), i == 3) << i;
        EXPECT_FALSE(shown(s, SceneOption::kTagInactiveTab + i)) << i;
    }
    EXPECT_TRUE(shown(s, SceneOption::kTagRegisterForm));
    EXPECT_FALSE(shown(s, SceneOption::kTagAccountInfo));
    // A tap where the push tab would be changes nothing.
    tapAt(kPushTab);
    EXPECT_EQ(s->currentTab(), 3);
    EXPECT_TRUE(s->pushEntries().empty());
}

TEST_F(OptionsSceneTest, RepliesThatCannotBeReadStillEndOnTheSoundTab) {
    devserver::Fault page;
    page.status = 200;
    page.body = "<html><body>busy</body></html>";
    for (const char* path : {"/options/push_notifications", "/options/user", "/options/account"})
        server->fault(path, page);
    SceneOption* s = enterOptions(false);
    ASSERT_TRUE(settled(s, 0));
    EXPECT_EQ(optionPaths().size(), 3u);
    EXPECT_TRUE(s->pushEntries().empty());
    EXPECT_EQ(s->playerName(), "");
    EXPECT_FALSE(s->isRegistered());
    EXPECT_EQ(SceneOption::questionCount(), 0);
    // The push tab then shows its plate and no row.
    tapAt(kPushTab);
    EXPECT_EQ(s->currentTab(), 1);
    EXPECT_TRUE(shown(s, SceneOption::kTagPlate + 4));
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(shown(s, SceneOption::kTagPushSwitch + i)) << i;
}

TEST_F(OptionsSceneTest, TheSoundTabKeepsLevelsOfElevenAndSavesThemWhenLeft) {
    AppSoundPlayer::setBGMVolume(70);
    SceneOption* s = enterOptions(false);
    ASSERT_TRUE(settled(s, 0));
    EXPECT_EQ(s->bgmLevel(), 6);
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 70);  // loading sets no volume
    kite::ControlSlider* music = s->slider(SceneOption::kTagBgmSlider);
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(music->getValue(), 6);

    // The finger: a whole step up, then back less than a step (the way it
    // came: nothing), further back (one down), then a little up again.
    const struct {
        float value;
        int level, volume;
    } drag[] = {{7.5f, 7, 77}, {6.8f, 7, 77}, {6.6f, 6, 66}, {6.3f, 6, 66}};
    for (const auto& d : drag) {
        music->setValue(d.value);
        EXPECT_EQ(s->bgmLevel(), d.level) << d.value;
        EXPECT_EQ(AppSoundPlayer::getBGMVolume(), d.volume) << d.value;
        EXPECT_FLOAT_EQ(music->getValue(), static_cast<float>(d.level)) << d.value;  // the knob sits on the level
    }
    // A real drag on the effects slider from its knob to the far left.
    kite::ControlSlider* effects = s->slider(SceneOption::kTagSeSlider);
    const kite::Vec2 knob = centreOf(effects->getThumbSprite());
    touch(kite::TouchDispatcher::Began, knob);
    touch(kite::TouchDispatcher::Moved, knob - kite::Vec2(200, 0));
    touch(kite::TouchDispatcher::Ended, knob - kite::Vec2(200, 0));
    step();
    EXPECT_EQ(s->seLevel(), 0);
    EXPECT_EQ(AppSoundPlayer::getSEVolume(), 0);

    // The switch: off stops the music, on plays music 2 again.
    tapAt({215, 320});
    EXPECT_FALSE(s->soundOn());
    EXPECT_FALSE(AppSoundPlayer::getSoundFlag());
    EXPECT_FALSE(AppSoundPlayer::isBgmPlaying());
    tapAt({105, 320});
    EXPECT_TRUE(AppSoundPlayer::getSoundFlag());
    EXPECT_TRUE(AppSoundPlayer::isBgmPlaying());
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), AppSoundPlayer::BGM_TABLE[2]);
    EXPECT_EQ(AppDatabase::DB_GetData("bgm_volume", "vol"), "");

    zephraBase::replaceCurrentScene(&zephraBase::ZPScene<kit_test::KitScene>::scene);
    step();
    EXPECT_EQ(AppDatabase::DB_GetData("bgm_volume", "vol"), "66");
    EXPECT_EQ(AppDatabase::DB_GetData("se_volume", "vol"), "0");
    EXPECT_EQ(AppDatabase::DB_GetData("sound_flag", "vol"), "1");
}

TEST_F(OptionsSceneTest, AVoiceSampleWaitsForItsVoiceAndAnEmptyVoiceListPlaysNone) {
    testing_support::writeFile(cache + "/voice_system_0400_01.m4a", "voice");
    SceneOption* s = enterOptions(false);
    ASSERT_TRUE(settled(s, 0));
    kite::ControlSlider* voices = s->slider(SceneOption::kTagVoiceSlider);
    voices->setValue(3.2f);
    EXPECT_EQ(s->voiceLevel(), 3);
    EXPECT_EQ(AppSoundPlayer::getVoiceVolume(), 33);
    EXPECT_TRUE(s->isVoiceSamplePlaying());
    EXPECT_EQ(AppSoundPlayer::lastVoiceName(), "voice_system_0400_01.m4a");
    AppSoundPlayer::stopVOICE();  // the voice's end
    EXPECT_FALSE(s->isVoiceSamplePlaying());

    // No voice of that category: the level still changes, nothing plays.
    gameData::getInstance()->systemVoices.lists[SystemVoiceInfo::listOf(400, 0)].clear();
    SceneOption* again = enterOptions(false);
    ASSERT_TRUE(settled(again, 0));
    again->slider(SceneOption::kTagVoiceSlider)->setValue(1.5f);
    EXPECT_EQ(again->voiceLevel(), 1);
    EXPECT_FALSE(again->isVoiceSamplePlaying());
    EXPECT_FALSE(AppSoundPlayer::isVoicePlaying());
}

TEST_F(OptionsSceneTest, APushSwitchFlipsItsEntryAndPostsEveryShownEntry) {
    SceneOption* s = enterOptions(false);
    ASSERT_TRUE(settled(s, 0));
    tapAt(kPushTab);
    ASSERT_EQ(s->currentTab(), 1);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(shown(s, SceneOption::kTagPushSwitch + i)) << i;
        EXPECT_EQ(pushItem(s, i, SceneOption::kItemOn)->isVisible(), s->pushEntries()[i].permitted) << i;
    }
    devserver::Fault slow;  // long enough to see the switches wait
    slow.delay = std::chrono::milliseconds(300);
    server->fault("/options/push_notifications/update", slow);
    // Row 2 ("打工結束通知") is off: its switch turns it on.
    ASSERT_FALSE(pushItem(s, 2, SceneOption::kItemOn)->isVisible());
    tapAt(centreOf(pushItem(s, 2, SceneOption::kItemOff)));
    EXPECT_TRUE(s->pushEntries()[2].permitted);
    EXPECT_TRUE(pushItem(s, 2, SceneOption::kItemOn)->isVisible());
    EXPECT_FALSE(pushItem(s, 2, SceneOption::kItemOff)->isVisible());
    // Every switch waits for the reply.
    auto* menu = dynamic_cast<kite::Menu*>(s->getChildByTag(SceneOption::kTagPushSwitch + 5));
    EXPECT_FALSE(menu->isEnabled());
    ASSERT_TRUE(idle());
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(menu->isTouchEnabled());
    withOptions([](devserver::World::OptionsState& o) {
        EXPECT_EQ(o.pushUpdates, 1);  // the server accepted the eight entries in order
        EXPECT_TRUE(o.push[2].get<picojson::object>().at("permitted").get<bool>());
        EXPECT_FALSE(o.push[4].get<picojson::object>().at("permitted").get<bool>());
    });
}

TEST_F(OptionsSceneTest, TheNameBoxKeepsTwelveCharactersAndTheDecideButtonSendsNameAndAgeGroup) {
    SceneOption* s = enterOptions(false);
    ASSERT_TRUE(settled(s, 0));
    tapAt(kPlayerTab);
    ASSERT_EQ(s->currentTab(), 2);
    kite::EditBox* box = s->nameBox();
    EXPECT_EQ(box->getText(), "測試玩家");

    // Twelve characters are kept; a thirteenth and return fall back to them.
    box->setText("");
    typeInto(box, "一二三四五六七八九十壹貳");
    EXPECT_EQ(s->acceptedName(), "一二三四五六七八九十壹貳");
    typeInto(box, "參", true);
    EXPECT_EQ(box->getText(), "一二三四五六七八九十壹貳");

    // An empty name: message 1235, nothing sent.
    box->setText("");
    tapAt(centreOf(s->panelItem(0, SceneOption::kItemDecide)));
    EXPECT_EQ(errorPopupText(s), r4MessageManager::Get_Message(1235));
    EXPECT_EQ(requestsTo("/options/user/update"), 0u);
    closeErrorPopup(s);

    // A name the world refuses: message 1236, the box emptied, nothing changed.
    typeInto(box, "NGNAME");
    tapAt(centreOf(s->panelItem(0, SceneOption::kItemDecide)));
    ASSERT_TRUE(idle());
    EXPECT_EQ(errorPopupText(s), r4MessageManager::Get_Message(1236));
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(s->playerName(), "測試玩家");
    EXPECT_STREQ(gameData::getInstance()->userProfile.name, "測試玩家");  // as the header fetched it
    {
        std::lock_guard<std::mutex> hold(world->lock());
        EXPECT_EQ(world->player.user["name"].get<std::string>(), "測試玩家");
    }
    closeErrorPopup(s);
    EXPECT_TRUE(dynamic_cast<kite::Menu*>(s->getChildByTag(SceneOption::kTagPlayerMenu))->isTouchEnabled());
    EXPECT_TRUE(dynamic_cast<kite::Menu*>(s->getChildByTag(SceneOption::kTagPlayerMenu))->isEnabled());

    // The age group from its list, then a name with a quote, a backslash and CJK text.
    tapAt(centreOf(s->panelItem(0, SceneOption::kItemAge)));
    ASSERT_NE(s->getChildByTag(SceneOption::kTagChoice), nullptr);
    chooseRow(s, 2);
    EXPECT_EQ(s->getChildByTag(SceneOption::kTagChoice), nullptr);
    EXPECT_EQ(s->chosenAgeGroup(), 2);
    EXPECT_EQ(labelText(s, SceneOption::kTagAgeLabel), r4MessageManager::Get_Message(1123));
    EXPECT_EQ(s->ageGroup(), 1);  // chosen, not sent yet
    typeInto(box, "名\"字\\");
    tapAt(centreOf(s->panelItem(0, SceneOption::kItemDecide)));
    ASSERT_TRUE(idle());
    EXPECT_EQ(s->playerName(), "名\"字\\");
    EXPECT_EQ(s->ageGroup(), 2);
    EXPECT_STREQ(gameData::getInstance()->userProfile.name, "名\"字\\");
    EXPECT_EQ(labelText(s->getHeader(), r4StatusBar::kTagName), "名\"字\\");
    {
        std::lock_guard<std::mutex> hold(world->lock());
        EXPECT_EQ(world->player.user["name"].get<std::string>(), "名\"字\\");
        EXPECT_EQ(world->optionsState->generation, 2);
    }
    EXPECT_TRUE(dynamic_cast<kite::Menu*>(s->getChildByTag(SceneOption::kTagPlayerMenu))->isEnabled());
}
