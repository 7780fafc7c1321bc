// The header bar on a test scene against the local server: its labels and
// gauges as rules, the requests of each way to build it, replies that are
// not the player record, the bond-up banner, titles, the back and home
// buttons and the ticker.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/UserProfile.h"
#include "Graphic/r4SkeExpBar.h"
#include "Graphic/r4StatusBar.h"
#include "KitTestBase.h"
#include "Scene/SceneMypage.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/NewsTicker.h"
#include "engine/kite.h"

using namespace kite;
using kit_test::Calls;
using Phase = kite::TouchDispatcher::Phase;

namespace {

// Two groups of tests share this code. The rule tests call static functions on hand-made records
// and need no scene, while the fixture tests build a bar in a running scene, let it talk to the
// local server and read the result back through tagged children. The player record lives in the
// gameData singleton, so a test that depends on its starting values sets them before it builds a
// bar. Time moves only when frames are stepped, at 60 to the second, and the animation checks
// count on that.
UserProfile profile(int level, int stamina, int maxStamina, int ap, int maxAp) {
    UserProfile p;
    p.level = level;
    p.stamina = stamina;
    p.maxStamina = maxStamina;
    p.ap = ap;
    p.maxAp = maxAp;
    return p;
}

class StatusBarTest : public kit_test::KitTest {
protected:
    // The server comes up before the scene, because a bar may send its request while Create_UI is
    // still running.
    void SetUp() override {
        KitTest::SetUp();
        serve();
        scene = runScene();
    }
    // The bar is always a child of the test scene; the owner is passed separately and may be null.
    // With fetch on and async off the reply is already in when this returns, so callers of that
    // form need no settled().
    r4StatusBar* header(int mode, bool fetch, bool async, Layer* owner) {
        r4StatusBar* bar = r4StatusBar::create(owner);
        scene->addChild(bar, 3);
        bar->Create_UI(mode, fetch, async);
        return bar;
    }
    static std::string text(Node* bar, int tag) {
        auto* l = dynamic_cast<LabelTTF*>(bar->getChildByTag(tag));
        return l ? l->getString() : "<none>";
    }
    // Both flags are needed. With fetch off nothing is pending until the first update asks, so the
    // pending flag alone would pass before any request was sent.
    bool settled(r4StatusBar* bar) {
        return stepUntil([&] { return bar->isReplyReceived() && !bar->isRequestPending(); });
    }
    kit_test::KitScene* scene = nullptr;
};

}  // namespace

TEST(StatusBarRules, TheSevenLabelsFollowTheRecord) {
    UserProfile p = profile(12, 5, 50, 0, 40);
    std::strcpy(p.name, "測試玩家");
    p.dpoint = 678;
    p.money = -3;
    p.fairyCount = 101;
    p.maxFairyCount = 100;
    // The order is level, name, dpoint, money, stamina, AP, cards. Negative money and a card count
    // over its maximum are printed as they are; only the gauges clamp.
    const std::array<std::string, 7> expected = {"12", "測試玩家", "678", "-3", "5/50", "0/40", "101/100"};
    EXPECT_EQ(r4StatusBar::labelTexts(p), expected);
    EXPECT_EQ(r4StatusBar::labelTexts(UserProfile())[4], "0/0");
}

TEST(StatusBarRules, GaugesUseIntegerPercentsClampedAndLeaveAGaugeWithoutMaximum) {
    struct Case {
        UserProfile p;
        // Expected percents, where -1 means that the gauge is not to be touched.
        int stamina, ap, exp;
    };
    // Works on its own copy of the record, so each row of the table stays independent.
    auto withExp = [](UserProfile p, int level, int exp, int minExp, int maxExp) {
        p.level = level;
        p.exp = exp;
        p.minExp = minExp;
        p.maxExp = maxExp;
        return p;
    };
    // Percents are cut, not rounded: 15 of 40 is 37.5 and gives 37. EXP counts from the start of
    // the level, so 300 within 1200 to 1800 is 300 of 600, or 50. At level 999 the bar is full
    // even though 10 of 1000 would be 1. The last row needs arithmetic wider than 32 bits, since
    // 2000000000 times 100 does not fit in an int.
    const Case cases[] = {
        {withExp(profile(3, 12, 50, 15, 40), 3, 300, 1200, 1800), 24, 37, 50},
        {profile(1, 1, 3, 2, 3), 33, 66, -1},                         // no EXP range: left alone
        {profile(1, 9, 0, 0, 0), -1, -1, -1},                         // maximum 0: left at 100 %
        {profile(1, 80, 50, -5, 40), 100, 0, -1},                     // over the maximum, below zero
        {withExp(profile(999, 0, 1, 0, 1), 999, 10, 0, 1000), 0, 0, 100},  // level 999: full
        {withExp(profile(5, 2000000000, 2000000000, 0, 1), 5, 2000000000, 0, 2000000000), 100, 0, 100},
    };
    for (const Case& c : cases) {
        r4StatusBar::Gauges g = r4StatusBar::gaugePercents(c.p);
        EXPECT_EQ(g.stamina, c.stamina) << c.p.stamina << "/" << c.p.maxStamina;
        EXPECT_EQ(g.ap, c.ap) << c.p.ap << "/" << c.p.maxAp;
        EXPECT_EQ(g.exp, c.exp) << c.p.exp;
    }
}

TEST_F(StatusBarTest, EachWayOfBuildingSendsOneRequestAndShowsTheWorldsPlayer) {
    struct Case {
        int mode;
        bool fetch, async;
        bool backShown, homeEnabled;
    } cases[] = {
        {0, false, false, false, true},  // the first update asks
        {1, true, true, true, true},     // asked at once; the first update sees it pending
        {2, true, false, false, false},  // blocking: answered before the first update
    };
    for (const Case& c : cases) {
        // Each case counts its own requests, and the emptied record below ensures that the values
        // shown come from this reply and not from the case before.
        server->clearRequests();
        gameData::getInstance()->userProfile = UserProfile();
        r4StatusBar* bar = header(c.mode, c.fetch, c.async, scene);
        ASSERT_TRUE(settled(bar)) << c.mode;
        // The extra updates come after the reply, so a bar that asked again once it was settled
        // would push the count past one.
        testing_support::frames(30);  // 0.5 s of updates
        EXPECT_EQ(requests("/users/home.json"), 1u) << c.mode;
        EXPECT_EQ(bar->getUpdateState(), 2);
        EXPECT_EQ(text(bar, r4StatusBar::kTagLevel), "12");
        EXPECT_EQ(text(bar, r4StatusBar::kTagName), "測試玩家");
        EXPECT_EQ(text(bar, r4StatusBar::kTagStamina), "12/50");
        EXPECT_EQ(text(bar, r4StatusBar::kTagAp), "15/40");
        EXPECT_EQ(text(bar, r4StatusBar::kTagCards), "48/100");
        EXPECT_FLOAT_EQ(bar->getStaminaGauge()->getPercentage(), 24);
        // 15 of 40, cut from 37.5.
        EXPECT_FLOAT_EQ(bar->getApGauge()->getPercentage(), 37);
        ASSERT_NE(bar->getExpBars(), nullptr);
        EXPECT_FLOAT_EQ(bar->getExpBars()->getExpBar()->getPercentage(), 50);
        EXPECT_FLOAT_EQ(bar->getExpBars()->getSkbBar()->getPercentage(), 60);
        EXPECT_EQ(bar->getBackMenu()->isVisible(), c.backShown) << c.mode;
        EXPECT_EQ(bar->getHomeItem()->isEnabled(), c.homeEnabled) << c.mode;
        EXPECT_TRUE(bar->getChildByTag(r4StatusBar::kTagNewsBadge)->isVisible());  // news_count 3
        // Only one bar is in the scene per case, so an earlier one cannot add to the next request
        // count.
        bar->removeFromParentAndCleanup(true);
    }
}

TEST_F(StatusBarTest, ARepliedTextThatIsNotThePlayerRecordLeavesTheRecord) {
    // Values unlike the server's usual answer (level 12, stamina 12/50), so an overwritten record
    // would show.
    gameData::getInstance()->userProfile = profile(7, 1, 10, 2, 20);
    devserver::Fault garbage;
    garbage.garbage = true;
    devserver::Fault notTheRecord;  // a 200 whose object has none of the player's keys
    notTheRecord.status = 200;
    notTheRecord.body = "{\"error\":\"maintenance\"}";
    for (const devserver::Fault& f : {garbage, notTheRecord}) {
        server->fault("/users/home.json", f);
        r4StatusBar* bar = header(0, true, true, scene);
        // A reply counts as received even when its content is refused; otherwise the bar would
        // wait here for good.
        ASSERT_TRUE(settled(bar));
        EXPECT_EQ(gameData::getInstance()->userProfile.level, 7);
        // The labels are still filled, from the record that was kept.
        EXPECT_EQ(text(bar, r4StatusBar::kTagStamina), "1/10");
        bar->removeFromParentAndCleanup(true);
    }

    devserver::Fault failed;
    failed.status = 500;
    failed.body = "{ error: code=500}";
    server->fault("/users/home.json", failed);
    r4StatusBar* bar = header(0, true, false, scene);  // blocking: only a 200 is stored
    EXPECT_TRUE(bar->isReplyReceived());
    EXPECT_EQ(gameData::getInstance()->userProfile.level, 7);
    // Two from the loop and one from the blocking bar: a refused or failed reply is not asked for
    // again.
    EXPECT_EQ(requests("/users/home.json"), 3u);

    // Level, stamina and AP are enough to pass. The two refusals differ: the first text is not
    // valid JSON, the second is valid but lacks the player's keys.
    EXPECT_TRUE(r4StatusBar::isPlayerRecord("{\"level\":1,\"stamina\":2,\"ap\":3}"));
    EXPECT_FALSE(r4StatusBar::isPlayerRecord("{ error: code=500}"));
    EXPECT_FALSE(r4StatusBar::isPlayerRecord("{\"error\":\"no session\"}"));
}

TEST_F(StatusBarTest, TheBondUpBannerSquashesOpensHoldsAndGoesOnce) {
    // The animation and its texture are put in place before the banner needs them, as its
    // animation child is checked below.
    copy(kit_test::fixtures("ssd/hedder_notice_kizuna_up_anim.ssd"), "hedder_notice_kizuna_up_anim.ssd");
    copy(kit_test::fixtures("ssd/ssd_common_tex.png"), "ssd_common_tex.png");
    r4StatusBar* bar = header(0, true, false, scene);
    bar->kizunaUp("絆等級提升！");
    bar->kizunaUp("second");  // waiting to start counts as running: ignored
    // Frame 58 is just short of the one-second wait, so nothing may be showing yet.
    testing_support::frames(58);
    EXPECT_EQ(bar->getChildByTag(r4StatusBar::kTagBanner), nullptr);
    testing_support::frames(3);  // 1 s: the copy of the bar and the shade behind it
    EXPECT_TRUE(bar->isBannerRunning());
    Node* copyOfBar = bar->getChildByTag(r4StatusBar::kTagBanner);
    ASSERT_NE(copyOfBar, nullptr);
    ASSERT_NE(bar->getChildByTag(r4StatusBar::kTagBannerShade), nullptr);
    // Centred across a 320 wide screen, with its middle 25 below the top edge at 480.
    EXPECT_EQ(copyOfBar->getPosition(), Vec2(160, 480 - 25));
    EXPECT_EQ(copyOfBar->getChildByTag(r4StatusBar::kTagBannerAnimation), nullptr);
    bar->kizunaUp("third");
    testing_support::frames(19);  // 0.3 s squash
    // The tag now belongs to a different node, so it is looked up again; the pointer to the copy
    // must not be used past this point.
    Node* banner = bar->getChildByTag(r4StatusBar::kTagBanner);
    ASSERT_NE(banner, nullptr);  // the bond-up picture now, holding the animation
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 78), 1);
    EXPECT_NE(banner->getChildByTag(r4StatusBar::kTagBannerAnimation), nullptr);
    bool texted = false;
    for (Node* c : banner->getChildren())
        if (auto* l = dynamic_cast<LabelTTF*>(c)) texted = l->getString() == "絆等級提升！";
    EXPECT_TRUE(texted);
    // This ends near frame 176, just after the second squash at 2.9 s, or frame 174. The last
    // opening takes 18 more frames, so the 25 stepped below go past the end at 192.
    testing_support::frames(18 + 60 + 18);  // open, hold 1 s, squash
    EXPECT_TRUE(bar->isBannerRunning());
    testing_support::frames(25);  // the bar opens again and everything goes
    EXPECT_FALSE(bar->isBannerRunning());
    EXPECT_EQ(bar->getChildByTag(r4StatusBar::kTagBanner), nullptr);
    EXPECT_EQ(bar->getChildByTag(r4StatusBar::kTagBannerShade), nullptr);
    // Still one sound after the whole run, so the calls made meanwhile were dropped and not
    // queued.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 78), 1);
}

TEST_F(StatusBarTest, TitlesZeroToFive) {
    r4StatusBar* bar = header(1, true, false, scene);
    // One bar takes all the titles in turn, so each call also has to remove what the last one
    // left. Title 5 has a base but no picture, and following 4 it shows that the old picture goes.
    for (int t : {0, 1, 2, 3, 4, 5}) {
        bar->Set_Title(t);
        EXPECT_EQ(bar->getChildByTag(r4StatusBar::kTagTitleBase) != nullptr, t != 0) << t;
        EXPECT_EQ(bar->getChildByTag(r4StatusBar::kTagTitle) != nullptr, t >= 1 && t <= 4) << t;
    }
    bar->Set_Title(3);
    auto* title = dynamic_cast<Sprite*>(bar->getChildByTag(r4StatusBar::kTagTitle));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPosition(), Vec2(160, 419.5f));
    bar->Set_Title(0);
    EXPECT_EQ(bar->getChildByTag(r4StatusBar::kTagTitleBase), nullptr);
}

TEST_F(StatusBarTest, BackCancelsAButtonHeldElsewhereThenCallsBack) {
    r4StatusBar* bar = header(1, true, false, scene);
    // Separate receivers tell the back callback apart from one fired by the held button.
    Calls back, other;
    bar->Set_BackButton(&back, menu_selector(Calls::item));
    MenuItemImageEx* button = MenuItemImageEx::create("lost_btn_ok.png", "lost_btn_ok.png", &other,
                                                      menu_selector(Calls::item));
    button->setPosition(Vec2(160, 200));
    MenuEx* menu = MenuEx::create(button, nullptr);
    scene->addChild(menu);
    testing_support::frames(1);

    // The last argument is the finger; holding with 2 leaves the tap below to act as a different
    // touch.
    touch(Phase::Began, Vec2(160, 200), 2);  // held with one finger
    EXPECT_TRUE(button->isSelected());
    tap(Vec2(36, 421));                      // back with another
    EXPECT_EQ(back.count, 1);
    EXPECT_EQ(back.last, bar->getBackItem());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 3), 1);
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(menu->getState(), kMenuStateWaiting);
    // The late release finds the menu already back in its waiting state, so there is no selected
    // item to fire.
    touch(Phase::Ended, Vec2(160, 200), 2);
    EXPECT_EQ(other.count, 0);  // the held button never fires
    EXPECT_TRUE(menu->isTouchEnabled());
}

TEST_F(StatusBarTest, HomeLeavesForMyPageOnlyWithAnOwner) {
    r4StatusBar* orphan = header(0, true, false, nullptr);
    // Activated directly, without a touch. The menu locks even though there is no owner to leave
    // through, and the scene stays as it was.
    orphan->getHomeItem()->activate();
    EXPECT_FALSE(orphan->getHomeMenu()->isEnabled());
    EXPECT_EQ(scene->terms, 0);
    testing_support::frames(2);
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getLayer(), scene);

    r4StatusBar* bar = header(0, true, false, scene);
    // The orphan is still in the scene at the same spot, but its home menu is disabled, so this
    // bar gets the tap.
    tap(Vec2(32, 458));  // the level emblem
    EXPECT_FALSE(bar->getHomeMenu()->isEnabled());
    EXPECT_EQ(scene->terms, 1);  // left through the template: torn down and inactive
    EXPECT_FALSE(scene->isActive());
    // The teardown above is immediate, but the new scene is only looked for after stepping frames,
    // and the holder is fetched again because the old one has been replaced.
    testing_support::frames(2);
    holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(dynamic_cast<mivet::SceneMypage*>(holder->getLayer()), nullptr);
}

TEST_F(StatusBarTest, TheTickerRunsOnceTheRecordIsInAndHoldsWhenTold) {
    // With fetch off the request waits for the first update, which leaves time to set the text
    // before the record is in.
    r4StatusBar* bar = header(0, false, false, scene);
    bar->Set_TextString("今日的新聞");
    auto* ticker = dynamic_cast<NewsTicker*>(bar->getChildByTag(r4StatusBar::kTagTicker));
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(ticker->getText(), "今日的新聞");
    EXPECT_FALSE(ticker->isRunning());
    ASSERT_TRUE(settled(bar));
    testing_support::frames(3);
    EXPECT_TRUE(ticker->isRunning());
    const float x = ticker->getLineX();
    testing_support::frames(30);
    // 30 frames are half a second, so the line moves left by half of kSpeed, give or take one
    // unit.
    EXPECT_NEAR(ticker->getLineX(), x - NewsTicker::kSpeed * 0.5f, 1.0f);
    bar->m_isTickerRun = false;
    // A few frames let the bar pass the flag on before the resting position is sampled.
    testing_support::frames(3);
    const float held = ticker->getLineX();
    testing_support::frames(30);
    EXPECT_FLOAT_EQ(ticker->getLineX(), held);
}
