// The card detail panel on a test scene against the local server: its kinds,
// limit-break and EXP rules as tables, the layout's retagged rows, the
// picture downloaded then shown (and one that cannot be had), a refill,
// the zoom, the voice with the music ducked and given back (also when the
// panel slides out or is taken off the scene mid-voice) and the reinforce
// jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Common/FixedText.h"
#include "Common/MasterData.h"
#include "KitTestBase.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneReinforce.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/CardDetail.h"
#include "android/AudioTesting.h"
#include "engine/kite.h"
#include "zephra/base/sound/ZPSoundDevice.h"

using namespace kite;
namespace audio = android_audio::testing;

namespace {

// Builds a card in memory, so a test can pick rarity and limit breaks freely. The remaining values
// are fixed and turn up later as literals: level 12 of 50, hp 1200, 40 % EXP. The user's own id is
// 9000 plus the fairy id, so card 103 is owned as 9103 and the two ids can't be mistaken for each
// other.
FairyCardInfo card(int fairyId, int rarity, int lb, int maxLb, bool subName) {
    FairyCardInfo c;
    FixedText::copy(c.name, "月光精靈");
    if (subName) FixedText::copy(c.subName, "夜之守護者");
    FixedText::copy(c.description, "在月光下守護森林的精靈。");
    c.fairyId = fairyId;
    c.userFairyId = 9000 + fairyId;
    c.rarity = rarity;
    c.limitBreakCount = lb;
    c.maxLimitBreakCount = maxLb;
    c.level = 12;
    c.maxLevel = 50;
    c.hp = 1200;
    c.attack = 800;
    c.cost = 4;
    c.percentExp = 40;
    c.element = 1;
    c.voiceable = true;
    return c;
}

// Each test gets a scene, a running server and a sound player with the music at 70. The volume
// checks depend on that 70: 35 means ducked, 70 means given back.
class CardDetailTest : public kit_test::KitTest {
protected:
    // The order matters: the base fills the cache and loads the master database before the master
    // table is read from it, and the server's URLs are set before a panel can ask for a picture or
    // a voice.
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(zephraBase::Sound::Device::initialize());
        audio::clearFailures();
        audio::setDefaultDurationMs(600000);  // voices end when the test says
        // The player is static, so it is shut down and started again to drop whatever an earlier
        // test left in it.
        AppSoundPlayer::term();
        AppSoundPlayer::init();
        AppSoundPlayer::setBGMVolume(70);
        ASSERT_GT(MasterData::Set_MasterTable(), 0);  // the cards and their voices
        serve();
        scene = runScene();
    }
    // The player goes first, while the scene still stands, because it can hold a panel as the
    // target of its voice-finished callback.
    void TearDown() override {
        AppSoundPlayer::term();
        KitTest::TearDown();
    }
    // Returns a panel whose slide-in has only begun; a test that needs it at rest must run frames
    // first. With no target given, the close button falls to the panel itself. The scene holds the
    // panel, so the returned pointer must not be used once the panel is removed, unless the test
    // retained it.
    CardDetail* panel(int kind, kite::Ref* target = nullptr, kite::SEL_MenuHandler selector = nullptr) {
        CardDetail* p = CardDetail::create();
        p->createUI(kind, target, selector);
        scene->addChild(p, 200);
        p->setVisible(true);
        p->moveIn();
        return p;
    }
    // Steps until the picture load is over, whether or not it produced a picture: a broken file
    // also ends in state 2. Tests that need the picture must look for its node afterwards.
    bool settled(CardDetail* p) {
        return stepUntil([&] { return p->getLoadState() == 2 && !p->isLoading(); });
    }
    static Node* contentChild(CardDetail* p, int tag) { return p->getContent()->getChildByTag(tag); }
    static std::string label(CardDetail* p, int parentTag, int tag) {
        Node* parent = contentChild(p, parentTag);
        auto* l = parent ? dynamic_cast<LabelTTF*>(parent->getChildByTag(tag)) : nullptr;
        return l ? l->getString() : "<none>";
    }
    static MenuItem* voiceButton(CardDetail* p) {
        return dynamic_cast<MenuItem*>(p->getButtonMenu()->getChildByTag(CardDetail::kTagVoice));
    }
    // Not owned here; the director's running scene keeps it alive.
    kit_test::KitScene* scene = nullptr;
};

}  // namespace

// Needs no fixture, since limitBreaksOf works from the card's values and the flag alone.
TEST(CardDetailRules, TheLimitBreakTable) {
    struct Case {
        int rarity, lb, maxLb;
        bool subName;
        bool shown, complete;
        Vec2 at;
        int plus;
    };
    // A sub name moves the mark by (4.5, 8.5) in both forms: (215, 421.5) becomes (219.5, 430)
    // when complete, and (204.5, 419.5) becomes (209, 428) when not. A complete card has no plus
    // marks, while 0 of 4 is still shown, with none.
    const Case cases[] = {
        {2, 1, 4, true, false, false, {0, 0}, 0},        // rarity below 3
        {3, 0, 0, true, false, false, {0, 0}, 0},        // nothing to break
        {3, 4, 4, true, true, true, {219.5f, 430}, 0},   // at its maximum
        {5, 4, 4, false, true, true, {215, 421.5f}, 0},
        {4, 2, 4, true, true, false, {209, 428}, 2},     // two plus marks
        {4, 0, 4, false, true, false, {204.5f, 419.5f}, 0},
    };
    for (const Case& c : cases) {
        FairyCardInfo f = card(101, c.rarity, c.lb, c.maxLb, c.subName);
        const CardDetail::LimitBreaks lb = CardDetail::limitBreaksOf(f, c.subName);
        SCOPED_TRACE(std::to_string(c.rarity) + " " + std::to_string(c.lb) + "/" + std::to_string(c.maxLb));
        EXPECT_EQ(lb.shown, c.shown);
        // A hidden mark has no meaningful position or count, so the rest of the row is not
        // compared.
        if (!c.shown) continue;
        EXPECT_EQ(lb.complete, c.complete);
        EXPECT_EQ(lb.at, c.at);
        EXPECT_EQ(lb.plusMarks, c.plus);
        EXPECT_FLOAT_EQ(lb.plusStep, 11);
    }
}

// Kinds 0, 2 and 7 share one geometry and differ at most in buttons; kind 1, with three buttons,
// has a frame 29 points taller and its close button lower.
TEST_F(CardDetailTest, EachKindHasItsButtonsAndTheLayoutRowsAreRetagged) {
    struct Case {
        int kind;
        std::vector<int> buttons;
        float frameY, frameHeight, contentY, closeY;
    };
    // A kind outside the table is laid out as kind 0.
    const Case cases[] = {{0, {103}, 63.5f, 370, -15, 65},
                          {1, {103, 104, 105}, 49, 399, 0, 35.5f},
                          {2, {103, 104}, 63.5f, 370, -15, 65},
                          {7, {103}, 63.5f, 370, -15, 65}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CardDetail* p = panel(c.kind);
        std::vector<int> tags;
        for (Node* n : p->getButtonMenu()->getChildren()) tags.push_back(n->getTag());
        // Sorted so that only the set of buttons counts, not the order they were added in; an
        // extra or doubled button still fails.
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, c.buttons);
        Node* frame = p->getChildByTag(CardDetail::kTagRoot)->getChildByTag(CardDetail::kTagFrame);
        ASSERT_NE(frame, nullptr);
        EXPECT_FLOAT_EQ(frame->getPosition().y, c.frameY);
        EXPECT_FLOAT_EQ(frame->getContentSize().height, c.frameHeight);
        EXPECT_FLOAT_EQ(p->getContent()->getPosition().y, c.contentY);
        Node* close = p->getButtonMenu()->getChildByTag(103);
        ASSERT_NE(close, nullptr);
        EXPECT_FLOAT_EQ(close->getPosition().y, c.closeY);
        // Rows 5, 17 and 25 (type 1) drawn under their new tags 56, 68 and 76.
        for (int tag : {CardDetail::kTagSkillFrame, CardDetail::kTagDescFrame, CardDetail::kTagStatusBg})
            EXPECT_NE(contentChild(p, tag), nullptr) << tag;
        EXPECT_EQ(contentChild(p, 205), nullptr);
        // No card has been given yet, so the buttons don't take touches and there is nothing to
        // zoom. Both change only after updateInfo and a finished load.
        EXPECT_FALSE(p->getButtonMenu()->isTouchEnabled());
        EXPECT_FALSE(p->getZoomMenu()->isVisible());
        // Removed so that the next kind is checked with no earlier panel left in the scene.
        p->removeFromParentAndCleanup(true);
    }
}

// The values are checked right after updateInfo with no frame in between, so the bar must be
// filled at once and not wait for the picture. 99 gives 99 and no mark, 100 gives 100 and the
// mark, 130 is capped at 100 and keeps the mark.
TEST_F(CardDetailTest, TheExpBarFillsToTheCardsShareAndTheFullMarkShowsFromOneHundred) {
    CardDetail* p = panel(CardDetail::kCloseOnly);
    for (int percent : {99, 100, 130}) {
        SCOPED_TRACE(percent);
        FairyCardInfo c = card(101, 3, 1, 4, true);
        c.percentExp = percent;
        p->updateInfo(c, 0);
        auto* bar = dynamic_cast<ProgressTimer*>(contentChild(p, CardDetail::kTagExpBar));
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getPercentage(), std::min(percent, 100));
        EXPECT_EQ(contentChild(p, CardDetail::kTagExpFull) != nullptr, percent >= 100);
    }
}

TEST_F(CardDetailTest, APictureIsDownloadedThenShownWithTheCardsValues) {
    CardDetail* p = panel(CardDetail::kCloseVoiceReinforce);
    p->updateInfo(card(101, 3, 1, 4, true), 2);
    // State 1 is the load under way; nothing has been stepped yet, so the reply can't have been
    // handled.
    EXPECT_EQ(p->getLoadState(), 1);
    // The number after the fairy id follows the limit-break count: 1 here, 0 for cards 103 and 998
    // in the later checks.
    EXPECT_EQ(p->getPictureFile(), "fairy_101_1_l1.jpg");
    ASSERT_TRUE(settled(p));
    EXPECT_EQ(requests("/resources/card/fairy_101_1_l1.jpg"), 1u);
    Node* picture = contentChild(p, CardDetail::kTagPicture);
    ASSERT_NE(picture, nullptr);
    // Size times scale is the drawn size, so the picture must fill 95 by 127 whatever its own
    // pixel size is.
    EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), 95, 0.01);
    EXPECT_NEAR(picture->getContentSize().height * picture->getScaleY(), 127, 0.01);
    EXPECT_TRUE(p->getZoomMenu()->isVisible());
    EXPECT_TRUE(p->getButtonMenu()->isTouchEnabled());

    EXPECT_EQ(label(p, CardDetail::kTagStatusBg, 87), "12/50");
    EXPECT_EQ(label(p, CardDetail::kTagStatusBg, 88), "1");
    EXPECT_EQ(label(p, CardDetail::kTagStatusBg, 89), "/4");
    {
        Node* bg = contentChild(p, CardDetail::kTagStatusBg);
        Node* l88 = bg->getChildByTag(88);
        Node* l89 = bg->getChildByTag(89);
        EXPECT_TRUE(l89->isVisible());
        // The maximum starts where the count ends, so a wider count pushes it to the right instead
        // of running into it.
        EXPECT_FLOAT_EQ(l89->getPosition().x, l88->getPosition().x + l88->getContentSize().width);
        EXPECT_FLOAT_EQ(l89->getPosition().y, 140 - 50);
    }
    EXPECT_EQ(label(p, CardDetail::kTagStatusBg, 92), "1200");
    EXPECT_EQ(label(p, CardDetail::kTagDescFrame, 93), "在月光下守護森林的精靈。");
    Node* marks = contentChild(p, CardDetail::kTagLimitMarks);
    ASSERT_NE(marks, nullptr);
    // One limit break of four gives one plus mark.
    EXPECT_EQ(marks->getChildren().size(), 1u);
    EXPECT_NE(contentChild(p, CardDetail::kTagPlaceMark), nullptr);  // place 2
    EXPECT_NE(contentChild(p, CardDetail::kTagElement), nullptr);
    EXPECT_EQ(contentChild(p, CardDetail::kTagExpFull), nullptr);     // 40 %

    // Filled again: the old picture goes at once, the new one comes.
    FairyCardInfo other = card(103, 2, 0, 0, false);
    other.percentExp = 100;
    p->updateInfo(other, 0);
    // Checked before any step: the old card's picture must not stay beside the new card's values
    // while the download runs.
    EXPECT_EQ(contentChild(p, CardDetail::kTagPicture), nullptr);
    EXPECT_FALSE(p->getZoomMenu()->isVisible());
    ASSERT_TRUE(settled(p));
    ASSERT_NE(contentChild(p, CardDetail::kTagPicture), nullptr);
    EXPECT_EQ(p->getPictureFile(), "fairy_103_0_l1.jpg");
    EXPECT_EQ(contentChild(p, CardDetail::kTagLimitMarks), nullptr);  // rarity 2
    EXPECT_FALSE(
        dynamic_cast<LabelTTF*>(contentChild(p, CardDetail::kTagStatusBg)->getChildByTag(88))->isVisible());
    EXPECT_EQ(contentChild(p, CardDetail::kTagPlaceMark), nullptr);
    EXPECT_NE(contentChild(p, CardDetail::kTagExpFull), nullptr);     // 100 %
}

TEST_F(CardDetailTest, AMissingPictureLeavesThePanelUsableWithoutAZoom) {
    CardDetail* p = panel(CardDetail::kCloseOnly);
    // The picture arrives but is no picture; fetched once more, it still is not.
    FairyCardInfo broken = card(998, 4, 2, 4, true);
    // The count is set back to 0 so that the picture asked for is fairy_998_0_l1.jpg.
    broken.limitBreakCount = 0;
    p->updateInfo(broken, 0);
    ASSERT_TRUE(settled(p));
    // Exactly two requests: the first fetch and a single retry. A third would mean the panel keeps
    // asking for a file that never becomes a picture.
    EXPECT_EQ(requests("/resources/card/fairy_998_0_l1.jpg"), 2u);
    EXPECT_EQ(contentChild(p, CardDetail::kTagPicture), nullptr);
    EXPECT_FALSE(p->getZoomMenu()->isVisible());
    EXPECT_TRUE(p->getButtonMenu()->isTouchEnabled());
    // A zoom normally turns the buttons off until a touch ends it. With no picture it must leave
    // them on, or the panel could not be closed.
    p->zoomInCardImage(nullptr);  // nothing to zoom
    EXPECT_TRUE(p->getButtonMenu()->isTouchEnabled());
}

// No wait for the picture here, because the marks are built within updateInfo.
TEST_F(CardDetailTest, TwoOfFourLimitBreaksShowTwoPlusMarksElevenPointsApart) {
    CardDetail* p = panel(CardDetail::kCloseOnly);
    p->updateInfo(card(106, 7, 2, 4, true), 0);
    Node* marks = contentChild(p, CardDetail::kTagLimitMarks);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->getPosition(), Vec2(209, 428));
    ASSERT_EQ(marks->getChildren().size(), 2u);
    EXPECT_FLOAT_EQ(marks->getChildren().at(1)->getPosition().x - marks->getChildren().at(0)->getPosition().x, 11);
    p->updateInfo(card(106, 7, 4, 4, false), 0);
    // Looked up again because updateInfo can take the old marks node away, which leaves the
    // earlier pointer stale.
    marks = contentChild(p, CardDetail::kTagLimitMarks);
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->getPosition(), Vec2(215, 421.5f));
    EXPECT_TRUE(marks->getChildren().empty());  // the max mark itself
}

TEST_F(CardDetailTest, TheZoomGrowsThePictureToFullWidthAndATouchBringsItBack) {
    CardDetail* p = panel(CardDetail::kCloseVoice);
    p->updateInfo(card(101, 3, 1, 4, true), 3);
    ASSERT_TRUE(settled(p));
    Node* picture = contentChild(p, CardDetail::kTagPicture);
    // Kept from before the zoom, since the way back must end on exactly this position.
    const Vec2 home = picture->getPosition();
    p->zoomInCardImage(nullptr);
    EXPECT_FALSE(p->getButtonMenu()->isTouchEnabled());
    EXPECT_FALSE(contentChild(p, CardDetail::kTagPlaceMark)->isVisible());
    // Thirty frames at 1/60 s are half a second, enough for the zoom to finish.
    testing_support::frames(30);
    EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), 320, 0.5);
    EXPECT_EQ(picture->getPosition(), Vec2(160, 255));
    EXPECT_TRUE(p->isTouchEnabled());
    // Emptied so that the first entry afterwards is the tap's own sound.
    sounds.clear();
    tap(Vec2(30, 30));
    EXPECT_EQ(sounds.front(), WidgetSound::kTapSE);
    testing_support::frames(30);
    EXPECT_EQ(picture->getPosition(), home);
    EXPECT_NEAR(picture->getContentSize().width * picture->getScaleX(), 95, 0.5);
    EXPECT_TRUE(p->getButtonMenu()->isTouchEnabled());
    EXPECT_TRUE(p->getZoomMenu()->isVisible());
    EXPECT_TRUE(contentChild(p, CardDetail::kTagPlaceMark)->isVisible());
}

TEST_F(CardDetailTest, TheVoiceDucksTheMusicOnceAndGivesItBackWhenItEnds) {
    CardDetail* p = panel(CardDetail::kCloseVoice);
    p->updateInfo(card(101, 3, 1, 4, true), 0);
    ASSERT_TRUE(settled(p));
    ASSERT_TRUE(p->isVisibleVoiceButton());
    EXPECT_EQ(p->getVoiceFile(), "voice_fairy101_2400_01.m4a");
    voiceButton(p)->activate();
    // State 3 is the voice being fetched; state 4, awaited next, means it has arrived and playback
    // was started.
    EXPECT_EQ(p->getLoadState(), 3);
    ASSERT_TRUE(stepUntil([&] { return p->getLoadState() == 4; }));
    EXPECT_EQ(requests("/resources/voice/voice_fairy101_2400_01.m4a"), 1u);
    EXPECT_TRUE(AppSoundPlayer::isVoicePlaying());
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 35);
    EXPECT_FALSE(voiceButton(p)->isEnabled());
    const int slot = AppSoundPlayer::voiceSlot();
    p->loadVoice(nullptr);  // a second press while it plays
    // An unchanged slot proves the second press started nothing. The volume must hold too: ducking
    // again would lower 35 further and save 35 as the level to return to, so the music would never
    // get back to 70.
    EXPECT_EQ(AppSoundPlayer::voiceSlot(), slot);  // each voice takes the other slot
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 35);

    AppSoundPlayer::stopVOICE();  // the voice ends
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 70);
    // -1 means no volume is saved, so a later end or teardown has nothing to give back twice.
    EXPECT_EQ(p->getSavedMusicVolume(), -1);
    EXPECT_TRUE(voiceButton(p)->isEnabled());

    // Ready now: a press plays it at once; sliding out gives the music back.
    p->loadVoice(nullptr);
    // No step since the press: a voice already fetched plays without another download.
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 35);
    p->moveOut();
    testing_support::frames(30);
    EXPECT_FALSE(AppSoundPlayer::isVoicePlaying());
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 70);
}

// Covers both ways a panel can go while its voice plays: the player still holding it as callback
// target, and the player having let go of it first.
TEST_F(CardDetailTest, APanelTakenAwayMidVoiceIsCalledSafelyAndTheMusicComesBack) {
    CardDetail* p = panel(CardDetail::kCloseVoice);
    p->updateInfo(card(101, 3, 1, 4, true), 0);
    ASSERT_TRUE(settled(p));
    voiceButton(p)->activate();
    ASSERT_TRUE(stepUntil([&] { return p->getLoadState() == 4; }));
    ASSERT_EQ(AppSoundPlayer::voiceCallFinishTarget(), p);
    p->removeFromParentAndCleanup(true);  // the scene lets go of it mid-voice
    testing_support::frames(2);
    // The panel may be destroyed within this call, so the checks after it ask only the player and
    // never touch p.
    AppSoundPlayer::stopVOICE();           // the end reaches the panel, which then goes
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 70);
    EXPECT_EQ(AppSoundPlayer::voiceCallFinishTarget(), nullptr);

    // A panel destroyed while its callback is stored (the sound player let
    // go first) forgets nothing it does not own and restores the music.
    CardDetail* q = panel(CardDetail::kCloseVoice);
    q->updateInfo(card(101, 3, 1, 4, true), 0);
    ASSERT_TRUE(settled(q));
    voiceButton(q)->activate();
    ASSERT_TRUE(stepUntil([&] { return q->getLoadState() == 4; }));
    // This extra reference keeps the panel alive through the removal and the clearing below, so
    // that the release is the exact moment it is destroyed.
    q->retain();
    q->removeFromParentAndCleanup(true);
    // With the target cleared, the end of the voice can no longer reach the panel; the volume can
    // only come back through its destruction.
    AppSoundPlayer::clearVoiceCallFinish(q);
    q->release();  // destroyed mid-voice
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 70);
    AppSoundPlayer::stopVOICE();
}

TEST_F(CardDetailTest, AVoiceThatDoesNotStartGivesTheMusicBackAtOnce) {
    CardDetail* p = panel(CardDetail::kCloseVoice);
    p->updateInfo(card(101, 3, 1, 4, true), 0);
    ASSERT_TRUE(settled(p));
    voiceButton(p)->activate();
    ASSERT_TRUE(stepUntil([&] { return p->getLoadState() == 4; }));
    // The first play has left the voice fetched, so the next press goes straight to playback and
    // meets the switched-off sound there.
    AppSoundPlayer::stopVOICE();
    AppSoundPlayer::setSoundFlag(false);
    p->loadVoice(nullptr);
    EXPECT_FALSE(AppSoundPlayer::isVoicePlaying());
    // A voice that never starts never reports its end, so the panel itself must undo the ducking
    // within the press.
    EXPECT_EQ(AppSoundPlayer::getBGMVolume(), 70);
    EXPECT_EQ(p->getSavedMusicVolume(), -1);
    // The flag belongs to the static player, so it is put back for the tests that follow.
    AppSoundPlayer::setSoundFlag(true);
}

TEST_F(CardDetailTest, TheReinforceButtonHandsTheCardOverAndLeaves) {
    kit_test::Calls replaced;
    CardDetail* p = panel(CardDetail::kCloseVoiceReinforce);
    p->setReplaceCallBack(&replaced, callfunc_selector(kit_test::Calls::call));
    p->updateInfo(card(103, 5, 0, 2, true), 0);
    ASSERT_TRUE(settled(p));
    dynamic_cast<MenuItem*>(p->getButtonMenu()->getChildByTag(CardDetail::kTagReinforce))->activate();
    EXPECT_EQ(replaced.count, 1);
    // The id handed over is the user's own card, 9000 + 103, not the fairy id 103.
    EXPECT_EQ(gameData::getInstance()->reinforceCardId, 9103);
    // Gives the director frames to switch scenes; the panel's old scene is on its way out, so p is
    // not used from here on.
    testing_support::frames(2);
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(SceneRoutes::isScreen(SceneId::Reinforce, holder->getLayer()));
}

// activate() runs an item directly, so the buttons work here although no card was given and the
// menu takes no touches yet.
TEST_F(CardDetailTest, TheCloseButtonSlidesThePanelOutOrCallsTheOwner) {
    kit_test::Calls closed;
    CardDetail* owned = panel(CardDetail::kCloseOnly, &closed, menu_selector(kit_test::Calls::item));
    dynamic_cast<MenuItem*>(owned->getButtonMenu()->getChildByTag(CardDetail::kTagClose))->activate();
    EXPECT_EQ(closed.count, 1);
    owned->removeFromParentAndCleanup(true);

    CardDetail* p = panel(CardDetail::kCloseOnly);
    // The slide-in has to finish first, or the root would not yet be at its resting place.
    testing_support::frames(30);
    Node* root = p->getChildByTag(CardDetail::kTagRoot);
    EXPECT_EQ(root->getPosition(), Vec2(0, 0));
    dynamic_cast<MenuItem*>(p->getButtonMenu()->getChildByTag(CardDetail::kTagClose))->activate();
    testing_support::frames(30);
    // It is the root inside the panel that moves, one screen width of 320 to the right, and is
    // then hidden; the panel node itself stays in the scene.
    EXPECT_EQ(root->getPosition(), Vec2(320, 0));
    EXPECT_FALSE(root->isVisible());
}

TEST_F(CardDetailTest, TheEvolutionTreeOpensOnTheGameServer) {
    kit_test::Calls replaced;
    CardDetail* p = panel(CardDetail::kCloseOnly);
    p->setReplaceCallBack(&replaced, callfunc_selector(kit_test::Calls::call));
    p->toEvolutionTree();
    EXPECT_EQ(replaced.count, 1);
    const std::string& url = gameData::getInstance()->webViewUrl;
    // The session is the one serve() set, carried in the address because the page is opened by a
    // web view.
    EXPECT_EQ(url, server->baseUrl() + "user_fairies/evolution_bases?_masquerade_session=sess-kit");
    int length = 0, status = 0;
    // Fetches the address for real, so a well-formed link that the server has no page for would
    // fail too. The returned body is the caller's to free.
    char* body = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, url.c_str(), nullptr, &length, &status,
                                           true, false);
    EXPECT_EQ(status, 200);
    std::free(body);
}
