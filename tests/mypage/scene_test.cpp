// My page against the local server and the fixture world: from the owned
// cards through the two replies and the downloads to the idle screen (the
// queue, the texts, the tint and alerts), a second visit without the gacha
// voices, where each banner, native word, news entry, the event banner and
// the deck panel's button lead, the swipes, flicks, arrows and turning of
// the screen's lines and carousel, the taps that open the deck panel, the
// news list, and the one-shot page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Animation/SSPlayer.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/AppSoundPlayer.h"
#include "MypageKit.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneDeckOrganize.h"
#include "Widgets/MypageDeckView.h"
#include "devserver/routes/CardBox.h"
#include "devserver/routes/Mypage.h"
#include "engine/Screenshot.h"
#include "engine/kite.h"

using mivet::SceneMypage;

namespace {

class MypageScene : public mypage_test::MypageTest {
protected:
    // The player's gauge, in the record and on the server (whose reply the
    // header may store before the screen is built).
    void setGauge(int gauge) {
        gameData::getInstance()->userProfile.skbGauge = gauge;
        std::lock_guard<std::mutex> hold(world->lock());
        devserver::mypage::setGauge(*world, gauge);
    }
    int requestIndex(const std::string& path) const {
        const std::vector<devserver::Request> log = server->requests();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].path == path) return static_cast<int>(i);
        return -1;
    }
    kite::Node* child(int tag) const { return mp->getChildByTag(tag); }
    kite::Node* card(int line, int column) const { return child(mp->getCardTag(line, column)); }
    // Frames until the swipe machine is back at rest and the balloon in.
    void settle() {
        kite::Node* balloon = child(SceneMypage::kRowBalloon);
        ASSERT_TRUE(stepUntil([this, balloon] {
            return mp->getSwipeStep() == 0 && mp->getArea() == 0 && balloon->numberOfRunningActions() == 0;
        }));
        frames(2);
    }
    std::string base() const { return server->baseUrl(); }
};

// ---------------------------------------------------------------- the way in

TEST_F(MypageScene, CardsBannersMessageDownloadsThenTheIdleScreen) {
    setGauge(33);
    {
        // The box's full deck as the main one: every slot filled, so that
        // each column's sizes show in the queue.
        std::lock_guard<std::mutex> hold(world->lock());
        world->cardBox->mainDeck = 0;
    }
    const long momentsBefore = kite_moment(-1, nullptr, 0);
    ASSERT_TRUE(enterIdle());
    // The requests in the modes' order.
    const int cards = requestIndex("/user_cards"), banners = requestIndex("/banners"),
              message = requestIndex("/users/message");
    ASSERT_GE(cards, 0);
    EXPECT_LT(cards, banners);
    EXPECT_LT(banners, message);

    const SceneMypage::HTTP_INFO& info = mp->getInfo();
    EXPECT_EQ(info.banners.size(), 4u);
    EXPECT_EQ(info.eventBanner.id, 20);
    EXPECT_EQ(info.news.size(), 5u);
    // The main download: the fixture deck's cards line by line, the unknown
    // cards, the voices, the effects, the banners and the emblems, in order.
    std::vector<std::string> queued;
    for (const auto& q : mp->getQueued()) queued.push_back(std::to_string(q.first) + " " + q.second);
    std::vector<std::string> expected = {
        "1 fairy_104_0_w.jpg",  "1 fairy_104_0_t1.jpg", "1 fairy_101_1_c1.png", "1 fairy_101_1_t1.jpg",
        "1 fairy_101_1_c2.png", "1 fairy_102_0_w.jpg",  "1 fairy_102_0_t1.jpg", "1 fairy_107_0_w.jpg",
        "1 fairy_107_0_t1.jpg", "1 fairy_106_4_c1.png", "1 fairy_106_4_t1.jpg", "1 fairy_103_2_w.jpg",
        "1 fairy_103_2_t1.jpg", "1 fairy_102_0_w.jpg",  "1 fairy_102_0_t1.jpg", "1 fairy_103_0_c1.png",
        "1 fairy_103_0_t1.jpg", "1 fairy_101_0_w.jpg",  "1 fairy_101_0_t1.jpg", "1 fairy_unknown_w.jpg",
        "1 fairy_unknown_l3.jpg",
        // the my-page voice (".m4a" added) and the leaders' (line 2's is "null")
        "10 voice_mypage_greeting_01.m4a", "10 voice_leader_line1_01.m4a", "10 voice_leader_line3_01.m4a",
        // the leaders' gacha and character lines: 101 (Lulu), 106 (Sasara), 103 (Manai)
        "10 voice_fairy101_2400_01.m4a", "10 voice_rarud_0903_01.m4a", "10 voice_sasara_0905_01.m4a",
        "10 voice_fairy103_2400_01.m4a", "10 voice_manai_0901_01.m4a",
        // the system voices of 400, 600, 700, 800, 1100 and 1200
        "10 voice_system_0400_01.m4a", "10 voice_system_0600_01.m4a", "10 voice_system_0700_01.m4a",
        "10 voice_system_0800_01.m4a", "10 voice_system_1100_01.m4a", "10 voice_system_1200_01.m4a",
        "6 BGM_MainTheme.m4a"};
    for (int id : MypageRules::kSoundEffects) expected.push_back(std::string("6 ") + AppSoundPlayer::getSeName(id));
    for (const char* b : {"banner_00011_l.png", "banner_00012_l.png", "banner_00013_l.png", "banner_00014_l.png",
                          "banner_00020_event.png"})
        expected.push_back(std::string("16 ") + b);
    for (int i = 0; i < 16; ++i) {
        char e[32];
        std::snprintf(e, sizeof e, "3 cmm_emblem_%02d.png", i);
        expected.push_back(e);
    }
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(std::string(AppSoundPlayer::getSeName(1)), "QVSE01_GameStart.m4a");
    // Every file it asked for was there.
    for (const devserver::Request& r : server->requests())
        if (r.path.compare(0, 11, "/resources/") == 0) {
            EXPECT_EQ(r.replyStatus, 200) << r.path;
        }

    // The screen: line 1 with its leader entered, the texts as sent.
    EXPECT_TRUE(mp->isLeaderEntered());
    ASSERT_TRUE(card(0, 1));
    EXPECT_TRUE(card(0, 1)->isVisible());
    EXPECT_EQ(dynamic_cast<kite::LabelTTF*>(child(SceneMypage::kTagMessage))->getString(), "今天也一起加油吧！");
    EXPECT_EQ(gameData::getInstance()->Get_MarqueeText(0), "歡迎回來！今天也一起冒險吧。");
    EXPECT_TRUE(mp->getHeader()->isVisible());
    EXPECT_TRUE(mp->getFooter()->isVisible());
    EXPECT_EQ(AppSoundPlayer::currentBgmName(), "BGM_MainTheme.m4a");
    // Gauge 33: alpha 170 and the footer's two alerts.
    ASSERT_TRUE(child(SceneMypage::kTagRedTint));
    EXPECT_EQ(child(SceneMypage::kTagRedTint)->getOpacity(), 170);
    EXPECT_TRUE(mp->getFooter()->getChildByTag(GlobalFotter::kTagBathBalloon));
    EXPECT_TRUE(mp->getFooter()->isMivetAlert());
    // The four banners twice, the dots of four at 148 to 172, the current
    // dot on the first.
    EXPECT_EQ(mp->getBanner().spriteCount, 8);
    ASSERT_TRUE(mp->getDot(3));
    EXPECT_EQ(mp->getDot(0)->getPositionX(), 148);
    EXPECT_EQ(mp->getDot(3)->getPositionX(), 172);
    EXPECT_EQ(mp->getCurrentDot()->getPosition(), mp->getDot(0)->getPosition());
    // The line tabs: line 1 current, each with its leader's element.
    for (int i = 0; i < 3; ++i) {
        kite::Node* tab = child(SceneMypage::kRowTabLine1 - i);
        ASSERT_TRUE(tab) << i;
        EXPECT_EQ(tab->getPosition(), kite::Vec2(88 + 47 * i, i == 0 ? 399 : 397)) << i;
    }
    // The library told the host the screen is idle, once.
    char name[64];
    ASSERT_EQ(kite_moment(-1, nullptr, 0), momentsBefore + 1);
    kite_moment(momentsBefore, name, sizeof name);
    EXPECT_STREQ(name, SceneMypage::kIdleMoment);
    frames(5);
    EXPECT_EQ(kite_moment(-1, nullptr, 0), momentsBefore + 1);
}

TEST_F(MypageScene, ASecondVisitSkipsTheGachaVoices) {
    const std::string gacha = "/resources/voice/voice_fairy102_2400_01.m4a";
    ASSERT_TRUE(enterIdle());
    EXPECT_EQ(requests(gacha), 1u);
    EXPECT_TRUE(gameData::getInstance()->homeVoicesReady);
    ASSERT_TRUE(ResourceManager::remove(RESOURCE_TYPE_VOICE, "voice_fairy102_2400_01.m4a"));
    ASSERT_TRUE(enterIdle());
    EXPECT_EQ(requests(gacha), 1u);
    EXPECT_EQ(requests("/banners"), 2u);
}

TEST_F(MypageScene, AFailedBannerListLeavesTheCarouselEmptyAndTheScreenGoesOn) {
    devserver::Fault broken;
    broken.status = 200;
    broken.body = "{ not json";
    server->fault("/banners", broken);
    ASSERT_TRUE(enterIdle());
    EXPECT_FALSE(mp->getBanner().present());
    EXPECT_FALSE(mp->getCurrentDot() && mp->getCurrentDot()->isVisible());
    EXPECT_EQ(mp->getInfo().news.size(), 5u);
    drag({200, kStripY}, -120, 4);  // nothing to flick
    EXPECT_EQ(mp->getArea(), 0);
}

TEST_F(MypageScene, NamesFromTheRepliesThatAreNoPlainFileNamesAreNeverFetched) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        world->mypageState->banners[0].get<picojson::object>()["image_file"] = picojson::value("../../escape.png");
    }
    setMessage("mypage_voice", picojson::value("../voice/escape"));
    ASSERT_TRUE(enterIdle());
    for (const devserver::Request& r : server->requests()) EXPECT_EQ(r.path.find("escape"), std::string::npos) << r.path;
    for (const auto& q : mp->getQueued())
        if (q.second.find("escape") != std::string::npos) {
            EXPECT_FALSE(ResourceManager::check(q.first, q.second.c_str())) << q.second;
        }
    EXPECT_EQ(AppSoundPlayer::lastVoiceName().find("escape"), std::string::npos);
    EXPECT_EQ(mp->getBanner().count, 4);  // the banner stays, without its picture
}

// ---------------------------------------------------------------- where it leads

TEST_F(MypageScene, NativeWordsNewsAndBannersLeadToTheirScreens) {
    struct Case {
        const char* name;
        std::function<void(SceneMypage*)> act;
        SceneId screen;
    };
    const Case cases[] = {
        {"mivetroom", [](SceneMypage* m) { m->_Check_NativeBanner("mivetroom"); }, SceneId::MivvetRoom},
        {"odekake", [](SceneMypage* m) { m->_Check_NativeBanner("odekake"); }, SceneId::QuestSelect},
        {"battlearena", [](SceneMypage* m) { m->_Check_NativeBanner("battlearena"); }, SceneId::BattleArena},
        {"vchip", [](SceneMypage* m) { m->_Check_NativeBanner("vchip"); }, SceneId::Exchange},
        {"datachange", [](SceneMypage* m) { m->_Check_NativeBanner("datachange"); }, SceneId::DataExchange},
        {"Odekake", [](SceneMypage* m) { EXPECT_FALSE(m->_Check_NativeBanner("Odekake")); }, SceneId::Mypage},
        {"news kind 11", [](SceneMypage* m) { m->tapNewsInfoSub(1); }, SceneId::MivvetRoom},
        {"news kind 12", [](SceneMypage* m) { m->tapNewsInfoSub(2); }, SceneId::BathRoom},
        {"news kind 13", [](SceneMypage* m) { m->tapNewsInfoSub(3); }, SceneId::BattleArena},
        {"no such news", [](SceneMypage* m) { m->tapNewsInfoSub(5); }, SceneId::Mypage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(enterIdle());
        c.act(mp);
        EXPECT_TRUE(onNext(c.screen));
    }
}

TEST_F(MypageScene, PagesOpenWithTheSessionOnlyOnTheGameServersOrigin) {
    const std::string session = "_masquerade_session=sess-kit";
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string url;
    };
    const Case cases[] = {
        {"news kind 9", [this] { mp->tapNewsInfoSub(0); }, base() + "topics/31/?tab_id=3&" + session},
        {"news page", [this] { mp->tapNewsInfoSub(4); }, base() + "notices/7?" + session},
        {"the current banner", [this] { tapAt(kBannerX, kBannerY); },
         base() + "mypage/events/spring?" + session},
        // Begun and ended on the event banner's "btn": its page lies on another origin.
        {"the event banner", [this] { tapAt(kEventX, kEventY); },
         "http://localhost:" + std::to_string(server->port()) + "/mypage/events/festival"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(enterIdle());
        c.act();
        ASSERT_TRUE(onNext(SceneId::WebView));
        EXPECT_EQ(gameData::getInstance()->webViewUrl, c.url);
        EXPECT_EQ(gameData::getInstance()->webViewMenuType, 5);
    }
}

TEST_F(MypageScene, TheEventBannerOpensOnlyForATouchBegunAndEndedOnIt) {
    ASSERT_TRUE(enterIdle());
    ASSERT_TRUE(mp->getEventBanner());
    press(kEventX, kEventY);
    step();
    EXPECT_EQ(mp->getEventBanner()->getChildren()[0]->getColor(), kite::Color3B(185, 185, 185));
    moveTo(kEventX, 110);
    step();
    release(kEventX, 110);
    EXPECT_FALSE(onNext(SceneId::WebView));
    EXPECT_EQ(mp->getEventBanner()->getChildren()[0]->getColor(), kite::Color3B(255, 255, 255));
    press(kEventX, 110);
    step();
    release(kEventX, kEventY);
    EXPECT_TRUE(onNext(SceneId::Mypage));
}

TEST_F(MypageScene, TheStoreBannerAsksForTheReviewPageAndStays) {
    ASSERT_TRUE(enterIdle());
    tapAt(30, kStripY);  // the left arrow: the last banner, "link"
    frames(12);
    ASSERT_EQ(mp->getBanner().current, 7);
    tapAt(kBannerX, kBannerY);
    EXPECT_EQ(mp->getMode(), SceneMypage::kModeBannerTapped);
    EXPECT_TRUE(onNext(SceneId::Mypage));
    // The next touch brings the screen back to idle.
    press(200, 150);
    step();
    EXPECT_EQ(mp->getMode(), SceneMypage::kModeIdle);
    release(200, 150);
    step();
}

TEST_F(MypageScene, TheDeckPanelOpensAtTheTappedSlotAndItsButtonLeadsToTheDeckScene) {
    ASSERT_TRUE(enterIdle());
    // A side card dragged 10 points opens nothing; tapped in place, its slot.
    drag({kSideX, kSideY}, 10, 3);
    frames(3);
    EXPECT_EQ(mp->getMode(), SceneMypage::kModeIdle);
    settle();
    tapAt(kSideX, kSideY);
    EXPECT_EQ(mp->getMode(), SceneMypage::kModeDeck);
    step();
    auto* panel = dynamic_cast<MypageDeckView*>(child(SceneMypage::kTagDeckPanel));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getSelectedSlot(), 0);
    EXPECT_EQ(panel->getDeckIndex(), gameData::getInstance()->userDeck.mainDeckIndex);
    EXPECT_TRUE(child(SceneMypage::kTagDark)->isVisible());
    EXPECT_FALSE(mp->isTouchEnabled());  // the panel alone takes touches
    EXPECT_FALSE(mp->getBanner().autoRotate);
    panel->close();
    ASSERT_TRUE(untilMode(SceneMypage::kModeIdle));
    EXPECT_TRUE(mp->isTouchEnabled());
    EXPECT_FALSE(child(SceneMypage::kTagDark)->isVisible());
    EXPECT_TRUE(mp->getBanner().autoRotate);
    settle();

    // The leader's rectangle: the current line's centre slot.
    tapAt(kLeaderX, kLeaderY);
    step();
    panel = dynamic_cast<MypageDeckView*>(child(SceneMypage::kTagDeckPanel));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getSelectedSlot(), 1);
    // The panel's own button calls this (the panel's tests press it).
    mivet::SceneDeckOrganize::_directJump = 0;
    mp->toSceneDeck();
    EXPECT_TRUE(onNext(SceneId::DeckOrganize));
    EXPECT_EQ(mivet::SceneDeckOrganize::_directJump, 2);
}

// ---------------------------------------------------------------- lines and carousel

TEST_F(MypageScene, SwipesBringTheNextOrPreviousLineAndItsLeaderSpeaks) {
    ASSERT_TRUE(enterIdle());
    const kite::Vec2 leader = card(0, 1)->getPosition();
    struct Case {
        const char* name;
        float dx;
        int moves;
        int line;
    };
    const Case cases[] = {
        {"101 to the left", -101, 25, 1},
        {"100 to the left", -100, 25, 1},
        {"100 to the right", 100, 25, 0},
        {"99 in 8 moves", -99, 8, 0},
        {"quick 24 to the left", -24, 3, 1},  // the last move 8 points
        {"quick 24 to the right", 24, 3, 0},
        {"150 to the right", 150, 12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drag({180, kLineY}, c.dx, c.moves);
        settle();
        EXPECT_EQ(mp->getCurrentLine(), c.line);
        // The current line's cards in their places, the others a window away.
        EXPECT_EQ(card(c.line, 1)->getPosition(), leader);
        EXPECT_EQ(card((c.line + 1) % 3, 1)->getPosition(), leader + kite::Vec2(320, 0));
        EXPECT_EQ(card((c.line + 2) % 3, 1)->getPosition(), leader + kite::Vec2(-320, 0));
        EXPECT_EQ(child(SceneMypage::kRowTabLine1 - c.line)->getPositionY(), 399);
    }
    // Line 3's leader speaks: its balloon text and its voice.
    EXPECT_EQ(dynamic_cast<kite::LabelTTF*>(child(SceneMypage::kTagMessage))->getString(), "風，跟上我的劍。");
    EXPECT_EQ(child(SceneMypage::kRowBalloon)->getScale(), 1.0f);
    EXPECT_EQ(AppSoundPlayer::lastVoiceName(), "voice_leader_line3_01.m4a");
}

TEST_F(MypageScene, TheCarouselFollowsFlicksAndArrowsAndTurnsEveryThreeToFourSeconds) {
    ASSERT_TRUE(enterIdle());
    drag({220, kStripY}, -40, 3);  // quick, the last move 13 points
    settle();
    EXPECT_EQ(mp->getBanner().current, 1);
    EXPECT_EQ(mp->getCurrentDot()->getPosition(), mp->getDot(1)->getPosition());
    kite::Node* shown = child(mp->getBanner().tags[1]);
    EXPECT_EQ(shown->getPosition(), kite::Vec2(160, 82));
    EXPECT_EQ(shown->getOpacity(), 255);
    EXPECT_EQ(child(mp->getBanner().tags[0])->getScale(), 0.76f);

    // The right arrow turns it at once, the left arrow a frame later.
    press(290, kStripY);
    step();
    release(290, kStripY);
    step();
    EXPECT_EQ(mp->getBanner().current, 2);
    EXPECT_EQ(mp->getBanner().step, 3);
    frames(12);
    press(30, kStripY);
    step();
    release(30, kStripY);
    step();
    EXPECT_EQ(mp->getBanner().current, 1);
    EXPECT_EQ(mp->getBanner().step, 2);
    // Left alone it turns between 3 and 4 seconds after the last change
    // (the second noted once the move has ended).
    ASSERT_TRUE(stepUntil([this] { return mp->getBanner().step == 1; }));
    int framesToTurn = 0;
    while (mp->getBanner().current == 1 && framesToTurn < 400) {
        step();
        ++framesToTurn;
    }
    EXPECT_EQ(mp->getBanner().current, 2);
    EXPECT_GT(framesToTurn, 178);
    EXPECT_LE(framesToTurn, 241);
}

TEST_F(MypageScene, OneBannerStandsTwiceAndTurnsOnItsOwn) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        picojson::array& banners = world->mypageState->banners;
        banners.erase(banners.begin() + 1, banners.begin() + 4);  // the page banner and the others
    }
    ASSERT_TRUE(enterIdle());
    EXPECT_EQ(mp->getBanner().count, 1);
    EXPECT_EQ(mp->getBanner().spriteCount, 2);
    EXPECT_EQ(child(mp->getBanner().tags[1])->getPosition(), kite::Vec2(0, 76));
    ASSERT_TRUE(stepUntil([this] { return mp->getBanner().current == 1; }));
    frames(10);
    EXPECT_EQ(child(mp->getBanner().tags[1])->getPosition(), kite::Vec2(160, 82));
}

TEST_F(MypageScene, PastTheTenthBannerTheCurrentDotHides) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        picojson::array& banners = world->mypageState->banners;
        const picojson::array rotating(banners.begin(), banners.begin() + 4);
        banners.clear();
        for (int i = 0; i < 11; ++i) banners.push_back(rotating[static_cast<size_t>(i % 4)]);
    }
    ASSERT_TRUE(enterIdle());
    ASSERT_EQ(mp->getBanner().count, 11);
    ASSERT_TRUE(mp->getDot(9));
    EXPECT_EQ(mp->getDot(0)->getPositionX(), 160 - 8 * 5);
    EXPECT_TRUE(mp->getCurrentDot()->isVisible());
    // The left arrow brings the eleventh banner, which has no dot.
    press(30, kStripY);
    step();
    release(30, kStripY);
    ASSERT_TRUE(stepUntil([this] { return mp->getBanner().step <= 1; }));
    EXPECT_EQ(mp->getBanner().current % 11, 10);
    EXPECT_FALSE(mp->getCurrentDot()->isVisible());
    // The right arrow brings the first back, and its dot.
    press(290, kStripY);
    step();
    release(290, kStripY);
    ASSERT_TRUE(stepUntil([this] { return mp->getBanner().step <= 1; }));
    EXPECT_EQ(mp->getBanner().current % 11, 0);
    EXPECT_TRUE(mp->getCurrentDot()->isVisible());
    EXPECT_EQ(mp->getCurrentDot()->getPosition(), mp->getDot(0)->getPosition());
}

// ---------------------------------------------------------------- news

TEST_F(MypageScene, TwelveNewsShowElevenEntriesAndTheListCloses) {
    {
        std::lock_guard<std::mutex> hold(world->lock());
        devserver::mypage::setNewsCount(*world, 12);
    }
    ASSERT_TRUE(enterIdle());
    ASSERT_EQ(mp->getInfo().news.size(), 12u);
    EXPECT_EQ(mp->getNewsShown(), 12);
    tapAt(kNewsX, kNewsY);
    EXPECT_EQ(mp->getMode(), SceneMypage::kModeNews);
    step();
    kite::Node* news = child(SceneMypage::kTagNews);
    ASSERT_TRUE(news);
    kite::Node* menu = news->getChildByTag(1)->getChildByTag(SceneMypage::kTagNewsMenu);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->getChildrenCount(), 11u);
    EXPECT_FALSE(menu->getChildByTag(11));  // the twelfth
    EXPECT_FALSE(mp->isTouchEnabled());
    mp->rootOutNews();
    ASSERT_TRUE(untilMode(SceneMypage::kModeIdle));
    EXPECT_FALSE(news->isVisible());
    EXPECT_TRUE(mp->isTouchEnabled());
}

TEST_F(MypageScene, AForcedTopicOpensTheNewsOnceTheLeaderHasEntered) {
    setMessage("force_topic", picojson::value(std::string("true")));
    ASSERT_TRUE(enter());
    ASSERT_TRUE(untilMode(SceneMypage::kModeNews));
    EXPECT_TRUE(mp->isLeaderEntered());
    step();
    ASSERT_TRUE(child(SceneMypage::kTagNews));
    EXPECT_TRUE(child(SceneMypage::kTagNews)->isVisible());
}

TEST_F(MypageScene, NewsWithoutEntriesLeavesTheButtonRaisedAndDead) {
    setMessage("news", picojson::value(picojson::array()));
    ASSERT_TRUE(enterIdle());
    kite::Node* button = child(SceneMypage::kRowNews);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    const float raised = button->getPositionY();
    frames(40);
    EXPECT_EQ(button->getPositionY(), raised);
    tapAt(kNewsX, raised);
    EXPECT_EQ(mp->getMode(), SceneMypage::kModeIdle);
}

// ---------------------------------------------------------------- the one-shot page

TEST_F(MypageScene, TheOneShotPageOpensInsteadOfTheIntro) {
    setMessage("oneshot", picojson::value(true));
    ASSERT_TRUE(enter());
    // The page is asked for in the frame the screen is built; the page
    // scene takes over on the next.
    ASSERT_TRUE(stepUntil([] { return !gameData::getInstance()->webViewUrl.empty(); }));
    EXPECT_EQ(gameData::getInstance()->webViewUrl, base() + "oneshot/welcome?_masquerade_session=sess-kit");
    EXPECT_EQ(mp->getMode(), SceneMypage::kModeBuild);  // no intro
    EXPECT_FALSE(mp->isLeaderEntered());
    EXPECT_TRUE(onNext(SceneId::WebView));

    // A path longer than the record keeps: the intro plays.
    setMessage("oneshot_path", picojson::value("/" + std::string(127, 'p')));
    ASSERT_TRUE(enterIdle());
    EXPECT_FALSE(gameData::getInstance()->userProfile.oneshot);
}

}  // namespace
