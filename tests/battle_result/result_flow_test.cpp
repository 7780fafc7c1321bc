// The result of a decided battle against the local game server: the quest
// reward screens by drop and by opponent, the boss's win straight back to
// the map, the arena's record screens with the level-up, rank-up and bond
// message in turn, the rank-up rewards' places, the points, the follow-up
// page of "next_url" (and one too long for its buffer), a result timeline
// that cannot be made, the result without its white fade, a resumed result
// and the wait for the HP bars.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Animation/SSUserDataManager.h"
#include "Battle/r4BattleHPBar.h"
#include "Common/DarkLayer.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "ResultKit.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/MenuEx.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TutorialLayer.h"
#include "Widgets/r4Counter.h"
#include "android/AssetManager.h"
#include "engine/kite.h"
#include "zephra/base/io/ZPAndroidIO.h"

using namespace battlescene;
using namespace battleresult;

namespace {

// Adds probes that read the scene without changing it. A node missing under the bars or the screen
// reads as false, the same as one that is held or hidden, but the bars node itself has to exist.
class BattleResult : public BattleResultTest {
protected:
    kite::Node* bars(SceneBattle* b) { return b->getChildByTag(SceneBattle::kTagHeaderFooter); }
    bool footerTakesTouches(SceneBattle* b) {
        auto* footer = dynamic_cast<GlobalFotter*>(bars(b)->getChildByTag(SceneBattle::kTagFooter));
        return footer && footer->isTouchEnabled();
    }
    // The home item stands for the whole header. Its menu and the item inside it carry the same
    // tag, which is why kTagHome is looked up twice, first in the header and then in the menu.
    bool headerTakesTouches(SceneBattle* b) {
        auto* header = bars(b)->getChildByTag(SceneBattle::kTagHeader);
        kite::Node* menu = header ? header->getChildByTag(r4StatusBar::kTagHome) : nullptr;
        auto* home = menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(r4StatusBar::kTagHome)) : nullptr;
        return home && home->isEnabled();
    }
    bool resultButtonTakesTouches(SceneBattle* b) {
        SpriteButton* button = buttonAt(screen(b), 0);
        return button && button->getMenu() && button->getMenu()->isEnabled();
    }
    bool dimmed(SceneBattle* b) {
        kite::Node* dark = b->getChildByTag(SceneBattle::kTagResultPopupDark);
        return dark && dark->isVisible();
    }
    // Asks whether the banner's action is on the header, not what the banner says, so it answers
    // as soon as the banner is requested.
    bool bondBannerAsked(SceneBattle* b) {
        kite::Node* header = bars(b)->getChildByTag(SceneBattle::kTagHeader);
        return header && header->getActionByTag(r4StatusBar::kBannerAction);
    }
    // The log is closed before it is read, so that text still buffered by the writer is in the
    // file.
    std::string logText() {
        PrintMsg::closeLogFile();
        return testing_support::readFile(device->documents("DebugLog.txt"));
    }
};

// ---- quest battles

TEST_F(BattleResult, AQuestWinShowsItsDropOnTheRewardScreenOfItsOpponentAndLeavesForTheMap) {
    // The expected names come from the item table by id, so the rows without a drop name follow
    // the table and need no text of their own here.
    const std::string masterItem = UtilFunc::getItemInfo(1).name;
    const std::string masterItem2 = UtilFunc::getItemInfo(2).name;
    ASSERT_FALSE(masterItem.empty());
    struct Row {
        const char* what;
        int reason;       // 2 a rival, 3 a kagami opponent
        int count;
        const char* kind;  // null: none
        int id;
        const char* name;  // null: none
        const char* shows;    // a text the screen must show
        int hiddenTag;        // a layout node hidden (-1 none)
    } rows[] = {
        {"rival, a card", 2, 1, "Fairy", 101, "月光精靈", nullptr, -1},
        {"rival, an item", 2, 1, "Item", 2, "AP回復藥(掉落)", "AP回復藥(掉落)", -1},
        {"rival, an item without a name text", 2, 1, "Item", 1, nullptr, masterItem.c_str(), -1},
        {"rival, an item without a kind", 2, 1, nullptr, 1, nullptr, masterItem.c_str(), -1},
        {"rival, no drop", 2, 0, nullptr, 0, nullptr, "沒有掉落物", 3},
        {"kagami, a card", 3, 1, "Fairy", 101, "月光精靈", "獲得了卡片！", -1},
        {"kagami, no drop", 3, 0, nullptr, 0, nullptr, "沒有掉落物", 4},
        {"kagami, an item", 3, 1, "Item", 2, nullptr, masterItem2.c_str(), -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets a fresh fixture by hand, so that no row sees the drop of the one before
        // and finishCalls() can be exactly 1 every time.
        TearDown();
        SetUp();
        device->leaveMapForBattle(r.reason);
        // The drop goes in after the map is left and before the battle is entered, so the battle
        // starts with it. decideQuestBattle() leaves no room for that, as it enters and decides in
        // one call.
        QuestInfo_& quest = gameData::getInstance()->questResume;
        quest.battleCount = r.count;
        quest.battleValues[0] = r.id;
        quest.setBattleContentType(0, r.kind);
        quest.setBattleDropName(0, r.name);
        SceneBattle* b = device->enterBattle();
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        decide(b, true);
        ASSERT_TRUE(toResultScreen(b));
        kite::Node* layer = screen(b);
        ASSERT_TRUE(layer->isVisible());
        EXPECT_EQ(finishCalls(), 1);
        const std::vector<std::string> shown = texts(layer);
        // Prints the texts found with any failure below, which shows at once what the screen held
        // instead.
        SCOPED_TRACE(::testing::PrintToString(shown));
        // Tied to the row's label: when the row is renamed this text has to change with it, or the
        // check is passed over.
        if (std::string(r.what) == "rival, a card") {
            const FairyCardInfo* card = UtilFunc::Get_MasterFairy(101);
            // Rarity, sub-name and name are one label with a line break inside, so the whole
            // string has to match and not its parts.
            EXPECT_NE(findLabel(layer, std::string(UtilFunc::getCardRarityName(card->rarity)) + " " + card->subName + "\n" +
                                           card->name),
                      nullptr);
            EXPECT_NE(findLabel(layer, "戰鬥勝利！"), nullptr);  // message 1070
        }
        if (r.shows) {
            EXPECT_NE(std::find(shown.begin(), shown.end(), r.shows), shown.end()) << r.shows;
        }
        // Tags belong to each screen. Without a drop the rival screen hides tag 3 and the kagami
        // screen tag 4, while tag 4 on the rival screen is the badge checked further down.
        if (r.hiddenTag >= 0) {
            EXPECT_FALSE(layer->getChildByTag(r.hiddenTag)->isVisible());
        }
        // A drop's picture replaced the placeholder (the card, the item or the card icon).
        if (r.count > 0) {
            // Tag 0 is the picture's place on both screens. The opacity is checked as well because
            // a sprite can have its texture and still be drawn fully transparent.
            auto* picture = dynamic_cast<kite::Sprite*>(layer->getChildByTag(0));
            ASSERT_NE(picture, nullptr);
            EXPECT_NE(picture->getTexture(), nullptr);
            EXPECT_NE(picture->getOpacity(), 0);
        }
        if (r.reason == 3) {
            // The kagami screens: the finish reply's message; the event mark
            // hidden while the quest has an event pending (event 42).
            EXPECT_NE(findColorLabel(layer, "漂亮的勝利！"), nullptr);
            EXPECT_FALSE(layer->getChildByTag(1)->isVisible());
        } else {
            EXPECT_FALSE(layer->getChildByTag(4)->isVisible());  // no rival badge: the flag is off
        }
        // Both quest screens leave through the button on tag 6, whatever the drop was.
        pressButton(buttonAt(layer, 6));
        ASSERT_TRUE(stepUntilLeft());
        EXPECT_EQ(runningSceneName(), "mivet::SceneQuest");
    }
}

// Runs the same win with the badge flag on and off. The badge has to follow the flag and the tip
// has to be its opposite, so one of the two shows in either run.
TEST_F(BattleResult, TheRivalBadgeShowsWithItsFlagAndTheNoRivalTipWithoutAnEvent) {
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        TearDown();
        SetUp();
        device->leaveMapForBattle(2);
        gameData* gd = gameData::getInstance();
        gd->questResume.badgeChance = flag;
        // Both runs get an event id of "0", which leaves the flag as the only difference between
        // them. Like the flag, it is set before the battle is entered.
        gd->Set_QuestJson(0, JSON::JSONParse("{\"event_id\":\"0\"}"));
        SceneBattle* b = device->enterBattle();
        ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
        decide(b, true);
        ASSERT_TRUE(toResultScreen(b));
        kite::Node* badge = screen(b)->getChildByTag(4);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->isVisible(), flag);
        bool tip = false;
        // The tip is looked for by its picture among the screen's direct children. The name is
        // searched inside the texture's key, since the key may have a path in front of it, and
        // sprites without a texture are passed over.
        for (kite::Node* n : screen(b)->getChildren())
            if (auto* s = dynamic_cast<kite::Sprite*>(n))
                tip |= s->getTexture() &&
                       std::string(s->getTexture()->getKey()).find("btlresult_norvltip.png") != std::string::npos;
        EXPECT_EQ(tip, !flag);
    }
}

// Leave reason 6 is the boss battle. Its win has no reward screen to step to, so after the button
// the test waits for the battle scene to be gone and not for MODE_RESULT_ITEM.
TEST_F(BattleResult, AQuestBossWinGoesFromTheWinButtonStraightToTheMap) {
    SceneBattle* b = decideQuestBattle(6, true);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilResultButton());
    // The won state is already stored while the timeline still waits at its button, which is what
    // lets a battle closed at this point be resumed as won.
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_WON);
    SSTimelineManager* tl = b->Get_Timeline(TIMELINE_RESULT);
    ASSERT_NE(tl, nullptr);
    // The leader shown large, in place of the record's own player.
    SSPlayer* leader = tl->getSSPlayer("battleResultWinimg_IN");
    ASSERT_NE(leader, nullptr);
    // The expected controller number is 585 plus the record's index in the timeline: a record at
    // index 4 would have 589. The index is looked up, so records may move without breaking the
    // check.
    EXPECT_EQ(SSController::getSSControllerNo(leader), 585 + tl->searchAnimID("battleResultWinimg_IN"));
    EXPECT_STREQ(SSUserDataManager::getWorkData(1), "勝利屬於我們！");  // the leader's one win line
    // The timeline holds at its button until it is pressed.
    const int held = tl->getFrame();
    frames(20);
    EXPECT_EQ(tl->getFrame(), held);
    EXPECT_EQ(b->Get_Mode(), MODE_RESULT);
    // A real touch at the button's place and not a call of its handler, so the position of the
    // button part is tested too.
    tap(160, 80);  // the button part of record 4
    // The tap only leaves an action pending and the scene acts on it in a later step, so this has
    // to be read before any further stepping.
    EXPECT_NE(b->Get_PendingResultAction(), nullptr);
    ASSERT_TRUE(stepUntil([] { return !runningBattle(); }));
    EXPECT_EQ(runningSceneName(), "mivet::SceneQuest");
}

// Loses twice on the same device. The first defeat shows that leaving empties the capture's slot,
// the second that a new capture is made and set up. The slot is reached through static functions,
// so it does not depend on one scene object.
TEST_F(BattleResult, ALostQuestBattleStandsItsContinueScreenOnADimmedCaptureOfItsOwnScreen) {
    // A defeat left without a continue takes its capture along.
    kite::RenderTexture* stale = nullptr;
    {
        SceneBattle* first = decideQuestBattle(2, false);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(stepUntilMode(MODE_RESULT, 4));
        stale = SceneBattle::Get_LoseCapture();
        ASSERT_NE(stale, nullptr);
        // Without the extra reference the memory could be freed and used again for the second
        // capture, and the comparison of the two pointers would then prove nothing.
        stale->retain();  // kept to tell it from the next one
        ASSERT_TRUE(stepUntilLeft());
        EXPECT_EQ(SceneBattle::Get_LoseCapture(), nullptr) << "given up: the slot is emptied with the scene";
        EXPECT_EQ(stale->getParent(), nullptr);
    }
    SceneBattle* b = decideQuestBattle(2, false);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilMode(MODE_RESULT, 4));
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_LOST);
    EXPECT_EQ(b->Get_Timeline(TIMELINE_RESULT), nullptr);  // no result timeline: the continue screen
    EXPECT_NE(b->Get_ContinueLayer(), nullptr);
    kite::RenderTexture* capture = SceneBattle::Get_LoseCapture();
    ASSERT_NE(capture, nullptr);
    EXPECT_NE(capture, stale);
    EXPECT_EQ(stale->getParent(), nullptr);
    // Gives back the reference taken above, after the last use of the old capture.
    stale->release();
    EXPECT_EQ(capture->getParent(), b);
    EXPECT_EQ(capture->getZOrder(), 10000);
    // The capture is centred on the 320 by 480 screen.
    EXPECT_EQ(capture->getPosition(), kite::Vec2(160, 240));
    EXPECT_FALSE(capture->getCapturedCommands().empty());  // the screen drawn into it
    DarkLayer* dark = nullptr;
    for (kite::Node* n : capture->getChildren())
        if (auto* d = dynamic_cast<DarkLayer*>(n)) dark = d;
    ASSERT_NE(dark, nullptr);
    EXPECT_TRUE(dark->isVisible());
    // The layer is a child of the capture, so its position counts from there: 160 - 160 and 240 -
    // 240 put it on the screen's corner.
    EXPECT_EQ(dark->getPosition(), kite::Vec2(-160, -240));

    // Releasing has to take the capture out of the scene as well as empty the slot, so the
    // children are searched for any render texture left over.
    SceneBattle::_Release_LoseCapture();
    EXPECT_EQ(SceneBattle::Get_LoseCapture(), nullptr);
    for (kite::Node* n : b->getChildren()) EXPECT_EQ(dynamic_cast<kite::RenderTexture*>(n), nullptr);
}

// Follows a defeat to the shop page and back. The flag is set while the player is away and cleared
// once the battle is entered again, and the continue screen is put up a second time.
TEST_F(BattleResult, BackFromTheShopPageTheContinueScreenStandsOnAFreshCapture) {
    SceneBattle* b = decideQuestBattle(2, false);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilMode(MODE_RESULT, 4));
    ASSERT_NE(SceneBattle::Get_LoseCapture(), nullptr);
    b->toShop();
    ASSERT_TRUE(stepUntil([] { return !runningBattle(); }));
    ASSERT_TRUE(gameData::getInstance()->battleFromShop);
    SceneBattle* back = device->enterBattle();  // the page's way back
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(stepUntilMode(MODE_RESULT, 4));
    EXPECT_FALSE(gameData::getInstance()->battleFromShop);
    kite::RenderTexture* capture = SceneBattle::Get_LoseCapture();
    ASSERT_NE(capture, nullptr);
    // The parent tells the captures apart: this one has to hang in the scene entered after the
    // shop, not in the one that was left.
    EXPECT_EQ(capture->getParent(), back);
    EXPECT_NE(back->Get_ContinueLayer(), nullptr);
    EXPECT_EQ(finishCalls(), 1);  // the shop's way back sends no second finish
}

// One battle is decided twice. The lost verdict posts the first finish, the continue returns to
// the line choice, and the win posts the second.
TEST_F(BattleResult, AContinuedBattlePostsItsFinishAgainWhenItIsDecided) {
    SceneBattle* b = decideQuestBattle(2, false);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilMode(MODE_RESULT, 4));
    ASSERT_EQ(finishCalls(), 1);
    // A precondition: without an item in stock the continue button would not lead straight back
    // into the battle, and the wait below would not fit.
    ASSERT_GT(b->Get_ContinueItemCount(), 0);
    b->resultAgainCheck();  // the continue button, with an item in stock
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    EXPECT_EQ(SceneBattle::Get_LoseCapture(), nullptr);  // released as the battle goes on
    decide(b, true);
    ASSERT_TRUE(toResultScreen(b));
    EXPECT_EQ(finishCalls(), 2);
    // After the continue the win ends on the ordinary quest reward screen, known by its leave
    // button on tag 6.
    EXPECT_NE(buttonAt(screen(b), 6), nullptr);
}

TEST_F(BattleResult, ATutorialWinShowsItsTwoTextsBeforeTheWinButtonTakesTouches) {
    // Set before the battle is entered, as the scene has to start as a tutorial for its layer to
    // exist.
    gameData::getInstance()->tutorialInProgress = true;
    SceneBattle* b = decideQuestBattle(2, true);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->Is_Tutorial());
    ASSERT_NE(b->Get_TutorialLayer(), nullptr);
    b->Get_TutorialLayer()->setBackground(1);  // a band, as a lesson might have left it
    // The sub-steps do not run in number order here: the texts are shown in 5, and the scene goes
    // to 4, where the button waits, once they are read.
    ASSERT_TRUE(stepUntilMode(MODE_RESULT, 5));
    // The result's texts stand over the whole screen dimmed.
    kite::Node* dim = b->Get_TutorialLayer()->getChildByTag(TutorialLayer::kTagDimming);
    ASSERT_NE(dim, nullptr);
    // The band set above has to be replaced: the dimming starts at the corner and covers the full
    // 320 by 480.
    EXPECT_EQ(dim->getContentSize(), kite::Size(320, 480));
    EXPECT_EQ(dim->getPosition(), kite::Vec2(0, 0));
    SSTimelineManager* tl = b->Get_Timeline(TIMELINE_RESULT);
    ASSERT_NE(tl, nullptr);
    // With the timeline deaf to touches, a tap meant for a text cannot press the win button under
    // it.
    EXPECT_FALSE(tl->isTouchEnabled());
    EXPECT_FALSE(b->getChildByTag(SceneBattle::kTagMenuButton)->isVisible());
    TutorialLayer* tutorial = b->Get_TutorialLayer();
    ASSERT_NE(tutorial, nullptr);
    // The player reads both texts, a tap each.
    ASSERT_TRUE(stepUntil([&] {
        // Taps only while the layer waits for a touch, so each tap answers one text and none falls
        // between them.
        if (tutorial->checkEnd() == TUTORIAL_STATE_WAIT_TOUCH) tap(160, 240);
        return b->Get_SubStep() == 4;
    }));
    EXPECT_EQ(tutorial->checkEnd(), TUTORIAL_STATE_FINISHED);
    EXPECT_TRUE(tl->isTouchEnabled());
    b->resultWinBtn();
    ASSERT_TRUE(stepUntil([] { return !runningBattle(); }));
    EXPECT_EQ(runningSceneName(), "mivet::SceneQuest");  // the tutorial goes straight back to the map
}

// ---- arena battles

TEST_F(BattleResult, AnArenaResultShowsTheLevelUpThenTheRankUpThenTheBondMessageWithTheButtonsHeldUntilTheLast) {
    // The reply of this shape carries all three messages, and their order must be the same after a
    // win and after a loss. At each stage the button, the dimming and the bars are checked
    // together, as they are held and given back as a group.
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        TearDown();
        SetUp();
        SceneBattle* b = decideArenaBattle(won, "popups");
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(toResultScreen(b));
        EXPECT_NE(screen(b)->getChildByTag(0), nullptr);
        // The level-up first: everything under it held.
        SSPlayer* levelup = b->Get_LevelupPlayer();
        ASSERT_NE(levelup, nullptr);
        EXPECT_TRUE(levelup->isVisible());
        // One above the result screen, so the effect is drawn over it.
        EXPECT_EQ(levelup->getZOrder(), screen(b)->getZOrder() + 1);
        EXPECT_STREQ(SSUserDataManager::getWorkData(9), "12");
        EXPECT_STREQ(SSUserDataManager::getWorkData(10), "13");
        // Stamina and fellows changed, the line cost did not: two cells,
        // the old and new values in work data 3 to 6.
        EXPECT_STREQ(SSUserDataManager::getWorkData(0), "1");
        EXPECT_STREQ(SSUserDataManager::getWorkData(3), "21");
        EXPECT_STREQ(SSUserDataManager::getWorkData(4), "22");
        EXPECT_STREQ(SSUserDataManager::getWorkData(5), "11");
        EXPECT_STREQ(SSUserDataManager::getWorkData(6), "12");
        EXPECT_FALSE(resultButtonTakesTouches(b));
        EXPECT_TRUE(dimmed(b));
        EXPECT_FALSE(footerTakesTouches(b));
        EXPECT_FALSE(headerTakesTouches(b));
        EXPECT_EQ(b->getChildByTag(SceneBattle::kTagRankupLayer), nullptr);

        // Its end brings the rank-up popup, still holding the rest.
        ASSERT_TRUE(stepUntil([&] { return b->getChildByTag(SceneBattle::kTagRankupLayer) != nullptr; }));
        // The level-up is hidden and not removed, so its pointer can still be used here.
        EXPECT_FALSE(levelup->isVisible());
        kite::Node* popup = b->getChildByTag(SceneBattle::kTagRankupLayer);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_FALSE(resultButtonTakesTouches(b));
        EXPECT_TRUE(dimmed(b));
        EXPECT_FALSE(footerTakesTouches(b));
        // The bond message has to wait for the popup to be closed, not merely for the level-up to
        // end.
        EXPECT_FALSE(bondBannerAsked(b));

        // Closed, the buttons come back and the bond message shows.
        pressButton(buttonAt(popup, 0));
        // No frame is stepped between the press and these checks, so the press itself has to hide
        // the popup, free the buttons and ask for the banner.
        EXPECT_FALSE(popup->isVisible());
        EXPECT_TRUE(resultButtonTakesTouches(b));
        EXPECT_FALSE(dimmed(b));
        EXPECT_TRUE(footerTakesTouches(b));
        EXPECT_TRUE(headerTakesTouches(b));
        EXPECT_TRUE(bondBannerAsked(b));

        pressButton(buttonAt(screen(b), 0));
        ASSERT_TRUE(stepUntilLeft());
        EXPECT_EQ(runningSceneName(), "mivet::SceneBattleArena");
        EXPECT_EQ(finishCalls(), 1);
    }
}

// Checks the popup's layout for four rewards. Only three places exist for pictures, while each of
// the four gets a name and a quantity.
TEST_F(BattleResult, RankUpRewardsPutThreePicturesOnTags2_3_1AndWriteALineForEveryReward) {
    SceneBattle* b = decideArenaBattle(true, "popups");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(toResultScreen(b));
    // The popup is looked up right after this call with no step between, so the call itself has to
    // build it.
    b->levelupEffectEnd();  // the level-up's end, without waiting for it
    kite::Node* popup = b->getChildByTag(SceneBattle::kTagRankupLayer);
    ASSERT_NE(popup, nullptr);
    // The first three rewards' pictures in the places of tags 2, 3 and 1 (top to bottom).
    const float placeY[3] = {280, 223, 166};
    const char* pictures[3] = {"item_00002_t1.jpg", "contentitem_00003_t1.jpg", "fairy_109_0_t1.jpg"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The lowest place has tag 1, so the third reward goes there and not on tag 4. The heights
        // fall by 57 from 280 to 223 to 166.
        const int tags[3] = {2, 3, 1};
        auto* p = dynamic_cast<kite::Sprite*>(popup->getChildByTag(tags[i]));
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->getTexture(), nullptr);
        EXPECT_NE(std::string(p->getTexture()->getKey()).find(pictures[i]), std::string::npos)
            << p->getTexture()->getKey();
        EXPECT_FLOAT_EQ(p->getScale(), 0.6f);
        EXPECT_FLOAT_EQ(p->getPositionY(), placeY[i]);
    }
    // Four name and quantity lines, the fourth at y 100; the content item's
    // quantity right-aligned at 240, the others left at 255.
    const struct {
        const char* name;
        const char* quantity;
        float quantityX, anchorX;
    } lines[] = {{"AP回復藥", "x1", 255, 0}, {"房間資料", "x5", 240, 1}, {"月光精靈", "x1", 255, 0}, {"體力回復藥", "x2", 255, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The lines keep the pictures' spacing of 57: 271, 214, 157 and 100. The last one has no
        // picture beside it.
        const float y = 271.0f - 57.0f * static_cast<float>(i);
        kite::LabelTTF* name = findLabel(popup, lines[i].name);
        ASSERT_NE(name, nullptr);
        EXPECT_FLOAT_EQ(name->getPositionX(), 100);
        EXPECT_FLOAT_EQ(name->getPositionY(), y);
        kite::LabelTTF* quantity = nullptr;
        // "x1" stands on two lines, so a search by text alone would return the first for both.
        // Matching the height too finds the quantity that belongs to this name.
        for (kite::Node* n : popup->getChildren())
            if (auto* l = dynamic_cast<kite::LabelTTF*>(n))
                if (l->getString() == lines[i].quantity && l->getPositionY() == y) quantity = l;
        ASSERT_NE(quantity, nullptr);
        EXPECT_FLOAT_EQ(quantity->getPositionX(), lines[i].quantityX);
        EXPECT_FLOAT_EQ(quantity->getAnchorPoint().x, lines[i].anchorX);
    }
    EXPECT_FLOAT_EQ(popup->getChildByTag(7)->getScaleY(), 0.7f);
    SSPlayer* emblem = SSController::Get_Player(124);
    ASSERT_NE(emblem, nullptr);
    // As a child of the popup the emblem belongs to it and is hidden along with it.
    EXPECT_EQ(emblem->getParent(), popup);
}

TEST_F(BattleResult, TheArenaRecordsShowThePointsGainedNeverBelowZeroAndTheRecordLines) {
    // The gain is held at zero when the points fall: 120 to 100 gives +0 and not -20, while 100 to
    // 130 gives +30. The new total is shown as it is in both cases.
    EXPECT_EQ(SceneBattle::resultPointsText(120, 100), "100(<col=5>+0<col=1>)");
    EXPECT_EQ(SceneBattle::resultPointsText(100, 130), "130(<col=5>+30<col=1>)");
    SceneBattle* b = decideArenaBattle(true, "points_drop");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(toResultScreen(b));
    kite::Node* layer = screen(b);
    const std::vector<std::string> shown = texts(layer);
    SCOPED_TRACE(::testing::PrintToString(shown));
    // The old points, 120, stand in a plain label anchored at its right edge. The new points are a
    // colour label.
    kite::LabelTTF* before = findLabel(layer, "120");
    ASSERT_NE(before, nullptr);
    EXPECT_FLOAT_EQ(before->getAnchorPoint().x, 1.0f);
    // The colour tags of the points text do not appear in the joined runs, so the label reads
    // "100(+0)".
    ColorLabelTTF* after = findColorLabel(layer, "100(+0)");
    ASSERT_NE(after, nullptr);
    EXPECT_FLOAT_EQ(after->getPositionX(), 200);
    for (const char* t : {"漂亮的勝利！", "獲得經驗值 120", "6勝2敗", "4勝1敗", "2勝1敗", "再輸 2 場將降階"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), t), shown.end()) << t;
    // The header asked for the player's record again. The request reaches the
    // server on a worker thread, in wall-clock time: a frame count would
    // measure the machine's load, not the game.
    ASSERT_TRUE(stepUntil([&] { return !device->requests("/users/home.json").empty(); }));
    // No popups in this reply: the button and the bars take touches at once.
    EXPECT_TRUE(resultButtonTakesTouches(b));
    EXPECT_TRUE(footerTakesTouches(b));
    EXPECT_TRUE(headerTakesTouches(b));
}

// The way through a loss whose reply has no popup and no message. It starts with a touch on the
// lose button and ends with the record screen free to use at once.
TEST_F(BattleResult, AnArenaLossWithoutPopupsGoesFromTheLoseButtonToItsRecordScreen) {
    SceneBattle* b = decideArenaBattle(false, "no_message");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilResultButton());
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_LOST);
    SSTimelineManager* tl = b->Get_Timeline(TIMELINE_RESULT);
    ASSERT_NE(tl, nullptr);
    // An index of zero or more means the record is in the timeline, so the lose timeline was the
    // one made.
    EXPECT_GE(tl->searchAnimID("battleResultLoseBtn_IDL"), 0);
    tap(160, 120);  // the lose button part of record 3
    ASSERT_TRUE(stepUntilMode(MODE_RESULT_ITEM, 1));
    kite::Node* layer = screen(b);
    for (int tag : {3, 5, 6}) EXPECT_TRUE(layer->getChildByTag(tag)->isVisible()) << tag;
    EXPECT_NE(findColorLabel(layer, "很可惜，戰敗了。"), nullptr);  // message 1083 for an empty result_message
    // Without a level-up in the reply no player is made for it, so nothing holds the button
    // checked next.
    EXPECT_EQ(b->Get_LevelupPlayer(), nullptr);
    EXPECT_TRUE(resultButtonTakesTouches(b));
    // The result timeline and the rest have to be gone once the record screen stands.
    for (int i = 0; i < TIMELINE_COUNT; ++i) EXPECT_EQ(b->Get_Timeline(i), nullptr) << i;
}

// With a follow-up page the result button is the only way on, so the bars stay held even though no
// popup is open.
TEST_F(BattleResult, ANextUrlKeepsTheBarsOffAndItsButtonOpensThatPageAfterTheScenesTermScene) {
    SceneBattle* b = decideArenaBattle(true, "next_url");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(toResultScreen(b));
    EXPECT_FALSE(footerTakesTouches(b));
    EXPECT_FALSE(headerTakesTouches(b));
    EXPECT_TRUE(resultButtonTakesTouches(b));
    pressButton(buttonAt(screen(b), 0));
    // termScene ran before the web page took over: nothing scheduled, the
    // layer hidden, every timeline gone.
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(kite::Director::getInstance()->getScheduler()->isScheduled(
        schedule_selector(SceneBattle::updateScene), b));
    const gameData* gd = gameData::getInstance();
    const std::string page = device->server().baseUrl() + "battle_arena/results/7";
    // Only the front of the address is compared, because the session and other parameters follow
    // the page's path.
    EXPECT_EQ(gd->webViewUrl.compare(0, page.size(), page), 0) << gd->webViewUrl;
    EXPECT_NE(gd->webViewUrl.find("_masquerade_session="), std::string::npos);
    EXPECT_EQ(gd->webViewMenuType, UtilFunc::WEB_VIEW_MENU_TYPE_ALL);
    int length = 0, status = 0;
    // Fetches the page with the address exactly as it was handed to the web view, to show that the
    // server answers it. The body is not looked at, only freed.
    char* reply = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, gd->webViewUrl.c_str(), nullptr, &length,
                                            &status, false, false);
    std::free(reply);
    EXPECT_EQ(status, 200);
    ASSERT_TRUE(stepUntil([] { return !runningBattle(); }));
}

// The length is refused and not cut: no page address is set at all, and the button takes the
// ordinary way to the arena.
TEST_F(BattleResult, ANextUrlTooLongForItsBufferIsLoggedAndTheResultGoesToTheArena) {
    SceneBattle* b = decideArenaBattle(true, "next_url_long");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(toResultScreen(b));
    pressButton(buttonAt(screen(b), 0));
    ASSERT_TRUE(stepUntil([] { return !runningBattle(); }));
    EXPECT_EQ(runningSceneName(), "mivet::SceneBattleArena");
    EXPECT_TRUE(gameData::getInstance()->webViewUrl.empty());
    // The log names the length, so the line can be told from any other message about next_url.
    EXPECT_NE(logText().find("next_url of 267 bytes does not fit"), std::string::npos);
}

TEST_F(BattleResult, ANextUrlThatIsNoTextNamesNoPageAndTheButtonGoesToTheArena) {
    // A finish reply whose "next_url" is a number.
    devserver::Fault reply;
    reply.status = 200;
    reply.body = "{\"result\":1,\"rank_up\":false,\"level_up\":false,\"kizuna_message\":\"\",\"next_url\":7}";
    // Replaces one finish reply only, which is the one this battle posts. It has to be registered
    // before the battle is decided.
    reply.times = 1;
    device->server().fault("/battles/1/finish", reply);
    SceneBattle* b = decideArenaBattle(true, "plain");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(toResultScreen(b));
    // A number in place of the text counts as no page, so the footer takes touches and the button
    // leads to the arena as with a plain reply.
    EXPECT_TRUE(b->Get_Result().next_url.empty());
    EXPECT_TRUE(footerTakesTouches(b));
    pressButton(buttonAt(screen(b), 0));
    ASSERT_TRUE(stepUntil([] { return !runningBattle(); }));
    EXPECT_EQ(runningSceneName(), "mivet::SceneBattleArena");
    EXPECT_TRUE(gameData::getInstance()->webViewUrl.empty());
}

// ---- what goes wrong

TEST_F(BattleResult, AResultTimelineThatCannotBeMadeFallsBackToItsButtonAfterAFewTriesWithOneSave) {
    SceneBattle* b = decideArenaBattle(true, "plain");
    ASSERT_NE(b, nullptr);
    // The data is swapped only when the scene is about to make the result timeline, so that
    // everything before this point loads from the usual assets.
    ASSERT_TRUE(stepUntil([&] { return b->Get_SubStep() >= 3; }));
    // From here the win timeline's set has more records than its slots hold.
    ZP_android_io_set_asset_manager(android_asset::forFolder(fixtures() + "/battle_result/overrun"));
    const std::string saved = device->documents("restore2.rd");
    step();  // the first try: saved, refused
    // A refused try stays in sub-step 3, and so the next frame tries again.
    EXPECT_EQ(b->Get_SubStep(), 3);
    EXPECT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_WON);
    // Removing the file proves that the first try wrote it, as the call fails for a missing file.
    // If it exists again later, another save has happened.
    ASSERT_EQ(std::remove(saved.c_str()), 0);
    ASSERT_TRUE(stepUntil([&] { return b->Get_SubStep() == 4; }, 50));
    // The usual assets have to be back before the record screen is built further down.
    ZP_android_io_set_asset_manager(android_asset::forFolder(fixtures() + "/timelines/assets"));
    EXPECT_FALSE(testing_support::exists(saved));  // the later tries saved nothing again
    EXPECT_EQ(b->Get_Timeline(TIMELINE_RESULT), nullptr);
    EXPECT_EQ(b->Get_ResultTimelineFailures(), SceneBattle::kResultTimelineTries);
    const std::string log = logText();
    size_t printed = 0;
    const std::string refused = "timeline SS_battle_result_win:";
    // Looks at one log line at a time, from the timeline's name to the line's end, and counts
    // those that say "not created". A last line without a line break works too, because substr
    // stops at the end of the text.
    for (size_t at = log.find(refused); at != std::string::npos; at = log.find(refused, at + 1))
        if (log.substr(at, log.find('\n', at) - at).find("not created") != std::string::npos) ++printed;
    EXPECT_EQ(printed, static_cast<size_t>(SceneBattle::kResultTimelineTries));
    EXPECT_NE(log.find("the result shows its button only"), std::string::npos);
    auto* fallback = dynamic_cast<kite::Menu*>(b->getChildByTag(SceneBattle::kTagResultFallback));
    ASSERT_NE(fallback, nullptr);
    frames(10);
    EXPECT_EQ(b->Get_Mode(), MODE_RESULT);  // it waits for the button
    // The button is the menu's first child, and activating it stands for the tap.
    dynamic_cast<kite::MenuItem*>(fallback->getChildren()[0])->activate();
    ASSERT_TRUE(stepUntilMode(MODE_RESULT_ITEM, 1));
    // The fallback has to go with the step it stood in for, or its button would stay over the
    // record screen.
    EXPECT_EQ(b->getChildByTag(SceneBattle::kTagResultFallback), nullptr);
    EXPECT_NE(screen(b)->getChildByTag(0), nullptr);
}

// The fade is taken away just before the button is pressed. The way to the record screen must not
// depend on it, and the bars have to be shown as well.
TEST_F(BattleResult, WithoutItsWhiteFadeTheRecordScreenIsStillBuilt) {
    SceneBattle* b = decideArenaBattle(true, "plain");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(stepUntilResultButton());
    b->removeChildByTag(SceneBattle::kTagFadeOut, true);
    b->resultWinBtn();
    ASSERT_TRUE(stepUntilMode(MODE_RESULT_ITEM, 1));
    EXPECT_TRUE(screen(b)->isVisible());
    EXPECT_NE(buttonAt(screen(b), 0), nullptr);
    EXPECT_TRUE(bars(b)->isVisible());
}

// Ends the game at the win button and starts it again on the same files, for both kinds of battle.
// The finish has been posted by then, so the second run must take its reply from the disk and ask
// the server for nothing.
TEST_F(BattleResult, AResumedWinShowsItsScreenWithoutASecondFinishCall) {
    for (bool quest : {false, true}) {
        SCOPED_TRACE(quest ? "quest" : "arena");
        TearDown();
        SetUp();
        SceneBattle* b = quest ? decideQuestBattle(2, true) : decideArenaBattle(true, "points_drop");
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(stepUntilResultButton());
        ASSERT_EQ(finishCalls(), 1);
        ASSERT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_WON);
        // Killed at the win timeline: the next launch enters the battle again.
        device.reset();
        // The old device is gone before this one is made. A single reset(new Device) would build
        // the new one on the same folder while the old one still lived.
        device.reset(new Device(dir.path()));
        device->launch();
        ASSERT_EQ(gameData::getInstance()->Get_RestoreState(), RESTORE_BATTLE_WON);
        SceneBattle* again = device->enterBattle();
        ASSERT_NE(again, nullptr);
        // No button is pressed in this run: the resumed battle has to get from the stored state to
        // the record or reward screen by itself.
        ASSERT_TRUE(stepUntil([&] {
            return again->Get_Mode() == MODE_RESULT_ITEM && again->Get_SubStep() == 1;
        }));
        EXPECT_TRUE(screen(again)->isVisible());
        // The screen of the reply read back from the battle file.
        if (quest) {
            EXPECT_NE(buttonAt(screen(again), 6), nullptr);
        } else {
            EXPECT_NE(findColorLabel(screen(again), "100(+0)"), nullptr);
        }
        // The new device's server has its own list of requests, so the finish of the first run is
        // not in this count and zero means none was sent again.
        EXPECT_EQ(finishCalls(), 0);
        EXPECT_EQ(device->startCalls(), 0u);
        ASSERT_TRUE(stepUntilLeft());
    }
}

TEST_F(BattleResult, TheResultWaitsForTheHpBarsAndCountersToSettle) {
    // Played by hand and not through decideArenaBattle(), since decide() goes straight to
    // MODE_RESULT and would skip the wait that is tested here.
    SceneBattle* b = enterArenaBattle(0);
    ASSERT_TRUE(stepUntilMode(MODE_PRE_BATTLE, 1));
    pressStart();
    ASSERT_TRUE(stepUntilMode(MODE_SELECT_LINE, 5));
    b->Get_Enemy().hp = 0.0f;
    r4Counter* pool = b->Get_Enemy().counters[1];
    ASSERT_NE(pool, nullptr);
    // Target and current value are equal, so the counter rests at 500 and cannot run down by
    // itself while the enemy's HP is already zero.
    pool->targetValue = pool->currentValue = 500;  // the shown pool not yet down
    b->Next_Mode(MODE_PRE_RESULT);
    frames(10);
    // Ten frames on, the mode must not have moved. The enemy's HP alone is not enough to go on.
    EXPECT_EQ(b->Get_Mode(), MODE_PRE_RESULT);
    pool->targetValue = 0;
    // The counter now runs to its new target. The comparison is "at least" because the scene may
    // already be past the dead effect when it is looked at.
    ASSERT_TRUE(stepUntil([&] { return b->Get_Mode() >= MODE_DEAD_EFFECT; }));
    EXPECT_EQ(pool->currentValue, 0);
}

}  // namespace
