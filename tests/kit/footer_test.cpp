// The footer bar on a test scene: its buttons' placement and dead first
// half second, every destination of the buttons and the two windows, the
// windows' touch locks and their closing, the gacha badge and a picture
// that cannot be had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "KitTestBase.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneDeckOrganize.h"
#include "Scene/SceneRoutes.h"
#include "engine/kite.h"

using namespace kite;
using D = GlobalFotter::Destination;

namespace {

// The fixture keeps the running KitScene in `scene`, and the helpers below read it. A test that
// starts another scene has to store it there before it calls footer(), or the bar goes onto the
// old one.
class FooterTest : public kit_test::KitTest {
protected:
    // The base SetUp has to come first. The player's id is set before a test builds a footer,
    // because the addresses of pages such as users/1001 are filled from the profile.
    void SetUp() override {
        KitTest::SetUp();
        serve();
        gameData::getInstance()->userProfile.id = 1001;  // the world's player
        scene = runScene();
    }
    // The bar is added to the scene before Create_UI builds its buttons. It comes back still
    // inside its dead half second, so a tap sent at once is ignored; liveFooter() gives one that
    // answers.
    GlobalFotter* footer() {
        GlobalFotter* f = GlobalFotter::create(scene);
        scene->addChild(f, 300, -9996);
        f->Create_UI();
        return f;
    }
    GlobalFotter* liveFooter() {
        GlobalFotter* f = footer();
        // At 60 frames a second, 40 frames are about 0.67 s, which leaves a margin over the 0.5 s.
        testing_support::frames(40);  // past the dead half second
        return f;
    }
    // Centre of a footer button, its tag counted from 1, for pictures 64 wide and 50 high: tag 1
    // gives x = 32, tag 3 gives 32 + 128 = 160 and tag 5 gives 288, with y at half the height.
    static Vec2 button(int tag) { return Vec2(32 + 64 * (tag - 1), 25); }
    // The director runs a holder scene and the screen is the layer inside it, so the layer is what
    // gets compared with `scene`. The result is null when the running scene is of another kind.
    static zephraBase::ZPSceneBaseLayer* running() {
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(Director::getInstance()->getRunningScene());
        return holder ? holder->getLayer() : nullptr;
    }
    // A touchable layer of the scene's own, to see the locks at work.
    Layer* sceneLayerOfItsOwn() {
        Layer* l = Layer::create();
        // Touch is switched on here so that a later reading of false can be put down to a popup's
        // lock.
        l->setTouchEnabled(true);
        scene->addChild(l, 1, 77);
        return l;
    }
    kit_test::KitScene* scene = nullptr;
};

}  // namespace

TEST(FooterRules, ButtonsSitSideBySideFromTheIntegerEndOfTheOneBefore) {
    const float widths[5] = {63.5f, 64.7f, 64, 60.2f, 70};
    // The running edge drops its fraction after each button. The first ends at 63.5, so the second
    // starts at 63 and is centred at 63 + 64.7 / 2 = 95.35; it ends at 127.7, so the third starts
    // at 127. The same step gives 191 and then 251 (from 251.2). Summing the widths as floats
    // would miss these values from the second button on.
    const float expected[5] = {31.75f, 63 + 32.35f, 127 + 32, 191 + 30.1f, 251 + 35};
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(GlobalFotter::buttonCentreX(widths, i), expected[i]) << i;
}

TEST(FooterRules, PageAddressesFillTheBaseAndTheUserIdOnly) {
    EXPECT_EQ(GlobalFotter::pageUrl("%susers/%d", "http://h/", 12), "http://h/users/12");
    EXPECT_EQ(GlobalFotter::pageUrl("%smivets?user_id=%d&initial=a", "http://h/", 7),
              "http://h/mivets?user_id=7&initial=a");
    // A base holding format characters stays as it is.
    EXPECT_EQ(GlobalFotter::pageUrl("%sgachas", "http://h/%n%d/", 7), "http://h/%n%d/gachas");
    // Tags just outside the tables give None, not a neighbour's destination: the menu's rows run
    // up to 33, the mivet window's up to 5, and the buttons start at 1.
    EXPECT_EQ(GlobalFotter::destinationOfMenu(34).kind, D::None);
    EXPECT_EQ(GlobalFotter::destinationOfMivet(6).kind, D::None);
    EXPECT_EQ(GlobalFotter::destinationOfButton(0).kind, D::None);
}

TEST_F(FooterTest, AButtonDoesNothingInTheFirstHalfSecondThenLeavesOnceTornDown) {
    GlobalFotter* f = footer();
    ASSERT_NE(f->getButtonMenu(), nullptr);
    EXPECT_EQ(f->getButtonMenu()->getChildren().size(), 5u);
    testing_support::frames(20);  // 0.33 s
    tap(button(1));
    testing_support::frames(2);
    EXPECT_EQ(scene->terms, 0);
    EXPECT_EQ(running(), scene);

    // Together with the 22 frames above this makes 42, about 0.7 s since the bar was built. The
    // early tap must not have been kept for later: terms is still expected to go from 0 to 1 with
    // the next tap.
    testing_support::frames(20);  // past 0.5 s
    tap(button(1));
    EXPECT_EQ(scene->terms, 1);
    // Leaving disables the footer at once, while the old scene is still there. The second tap
    // relies on it: without that state the scene could be torn down twice before the next screen
    // takes over.
    EXPECT_FALSE(f->isEnabled());
    tap(button(1));  // a second tap after the teardown
    EXPECT_EQ(scene->terms, 1);
    testing_support::frames(2);
    EXPECT_TRUE(SceneRoutes::isScreen(SceneId::QuestSelect, running()));
}

// Every destination of the buttons and of both windows' rows, taken from a
// fresh scene: the scene is torn down once and the screen or the page comes.
TEST_F(FooterTest, EveryDestinationReachesItsScreenOrPage) {
    // One way out of the footer and what it must lead to. `page` is the part of the address after
    // the server's base and is null for a native screen; `accountOnly` is 0 or 1 for the two rows
    // that open the options scene.
    struct Case {
        char from;  // 'b' button, 'm' menu window, 'v' mivet window
        int tag;
        SceneId screen;
        const char* page;  // the web page's address, without the session
        int accountOnly;   // -1: not the options scene
    };
    const std::string h = server->baseUrl();
    const Case cases[] = {
        {'b', 1, SceneId::QuestSelect, nullptr, -1},
        {'b', 3, SceneId::WebView, "gachas", -1},
        {'b', 4, SceneId::BattleArena, nullptr, -1},
        {'m', 12, SceneId::QuestSelect, nullptr, -1},
        {'m', 13, SceneId::BattleArena, nullptr, -1},
        {'m', 14, SceneId::MivvetRoom, nullptr, -1},
        {'m', 15, SceneId::WebView, "gachas", -1},
        {'m', 16, SceneId::Reinforce, nullptr, -1},
        {'m', 17, SceneId::WebView, "user_fairy_limit_breaks", -1},
        {'m', 18, SceneId::DeckOrganize, nullptr, -1},
        {'m', 19, SceneId::WebView, "user_fairies?", -1},
        {'m', 20, SceneId::WebView, "items", -1},
        {'m', 21, SceneId::WebView, "shops", -1},
        {'m', 22, SceneId::WebView, "receive_gifts", -1},
        {'m', 23, SceneId::WebView, "fellows", -1},
        {'m', 24, SceneId::WebView, "users/1001", -1},
        {'m', 25, SceneId::WebView, "topic", -1},
        {'m', 26, SceneId::Start, nullptr, -1},
        {'m', 27, SceneId::WebView, "help_categories", -1},
        {'m', 28, SceneId::Option, nullptr, 0},
        {'m', 29, SceneId::WebView, "serial_campaigns", -1},
        {'m', 30, SceneId::WebView, "mivets?user_id=1001&initial=a", -1},
        {'m', 31, SceneId::WebView, "mivet_friendships", -1},
        {'m', 32, SceneId::WebView, "bazaars", -1},
        {'m', 33, SceneId::Option, nullptr, 1},
        {'m', 100, SceneId::WebView, "cheat", -1},
#if MIVET_BATTLE_DEBUG  // the developer screen is in debug builds only
        {'m', 101, SceneId::Debug, nullptr, -1},
#endif
        {'v', 0, SceneId::WebView, "mivet_friendships", -1},
        {'v', 1, SceneId::WebView, "user_fairies?", -1},
        {'v', 2, SceneId::MivvetRoom, nullptr, -1},
        {'v', 3, SceneId::WebView, "user_fairy_limit_breaks", -1},
        {'v', 4, SceneId::Reinforce, nullptr, -1},
        {'v', 5, SceneId::DeckOrganize, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.from) + std::to_string(c.tag));
        // A scene can be left just once, so each case gets its own, and its terms count starts
        // again from zero.
        scene = runScene();
        gameData* gd = gameData::getInstance();
        gd->webViewUrl.clear();
        // The flag starts as the opposite of what an options row must set: true for row 28, which
        // expects false, and false for row 33, which expects true. A handler that forgot to write
        // it would fail, whatever the case before had left.
        gd->optionsAccountOnly = c.accountOnly != 1;
        SceneRoutes::setDeckReturnTarget(0);
        GlobalFotter* f = liveFooter();
        if (c.from == 'b') {
            // Buttons are tapped on the screen, so their placement and touch handling take part.
            // The windows' rows go straight to the handlers with a bare item that carries the tag,
            // which spares opening a window for each one.
            tap(button(c.tag));
        } else {
            MenuItem* row = MenuItem::create();
            row->setTag(c.tag);
            if (c.from == 'm') f->onMenuButton(row);
            else f->onMivetMenuButton(row);
        }
        EXPECT_EQ(scene->terms, 1);
        testing_support::frames(2);
        EXPECT_TRUE(SceneRoutes::isScreen(c.screen, running()));
        if (c.page) {
            // The session is joined with "?" or, when the page already has a query, with "&". So
            // gachas becomes gachas?_masquerade_session=sess-kit, while user_fairies? becomes
            // user_fairies?&_masquerade_session=sess-kit.
            EXPECT_EQ(gd->webViewUrl, h + c.page + (std::strchr(c.page, '?') ? "&" : "?") +
                                          "_masquerade_session=sess-kit");
            EXPECT_EQ(gd->webViewMenuType, UtilFunc::WEB_VIEW_MENU_TYPE_ALL);
            // The page is there on the game server, for the session.
            int length = 0, status = 0;
            char* body = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, gd->webViewUrl.c_str(), nullptr,
                                                   &length, &status, true, false);
            EXPECT_EQ(status, 200);
            // A null body makes the left side false, so the check fails without strstr ever
            // reading a null pointer. The body belongs to the caller and is released with free.
            EXPECT_NE(body && std::strstr(body, "<h1>"), false);
            std::free(body);
        }
        if (c.accountOnly >= 0) {
            EXPECT_EQ(gd->optionsAccountOnly, c.accountOnly == 1);
        }
        // The deck screen is reached from menu row 18 and from mivet row 5, and both have to leave
        // the same jump value.
        if (c.screen == SceneId::DeckOrganize) {
            EXPECT_EQ(mivet::SceneDeckOrganize::_directJump, 2);
        }
    }
}

TEST_F(FooterTest, RowsWithoutADestinationAndTheWindowButtonsStay) {
    GlobalFotter* f = liveFooter();
    // 0 and 11 lie below the first row, 34 lies just past the block that ends at 33, and 99 sits
    // right before the developer tag 100.
    for (int tag : {0, 11, 34, 99}) {
        MenuItem* row = MenuItem::create();
        row->setTag(tag);
        f->onMenuButton(row);
    }
    // 12 is a destination in the menu window but none here, so the two windows' tables must stay
    // apart.
    for (int tag : {-1, 6, 12}) {
        MenuItem* row = MenuItem::create();
        row->setTag(tag);
        f->onMivetMenuButton(row);
    }
    f->onMenuButton(nullptr);
    // None of the calls leaves the scene, which is why one footer can serve the whole test. It
    // must also stay enabled, or the next real button would be dead.
    EXPECT_EQ(scene->terms, 0);
    EXPECT_TRUE(f->isEnabled());
}

TEST_F(FooterTest, TheMenuWindowLocksTheSceneAndItsBottomStripClosesIt) {
    GlobalFotter* f = liveFooter();
    Layer* own = sceneLayerOfItsOwn();
    kit_test::Calls openCalls, closeCalls;
    f->setOpenCallback(&openCalls, callfunc_selector(kit_test::Calls::call));
    f->setCloseCallback(&closeCalls, callfunc_selector(kit_test::Calls::call));
    // Cleared just before the tap, so the list compared below holds the opening's sounds alone and
    // their order can be checked.
    sounds.clear();
    tap(button(5));
    EXPECT_TRUE(f->isPopup());
    ASSERT_NE(scene->getChildByTag(GlobalFotter::kTagMenuWindow), nullptr);
    // The lock's sound, then the button's own tap.
    EXPECT_EQ(sounds, (std::vector<int>{GlobalFotter::kOpenSE, WidgetSound::kTapSE}));
    // The lock has to reach both a layer the footer knows nothing about and the footer's own
    // buttons; otherwise a tap could go through the window to either.
    EXPECT_FALSE(own->isTouchEnabled());
    EXPECT_FALSE(f->getButtonMenu()->isTouchEnabled());
    Node* window = scene->getChildByTag(GlobalFotter::kTagMenuWindow);
    auto* menu = dynamic_cast<Menu*>(window->getChildByTag(GlobalFotter::kTagMenuWindowMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildren().size(), 23u);  // the strip and 22 destinations
    EXPECT_FALSE(window->getChildByTag(8)->isVisible());
    EXPECT_FLOAT_EQ(window->getChildByTag(35)->getScaleY(), 2.0f);
    // The open callback is checked after these frames, by which time the window must have reached
    // its full scale.
    testing_support::frames(8);
    EXPECT_EQ(openCalls.count, 1);
    EXPECT_FLOAT_EQ(window->getScale(), 1.0f);

    // The strip covers the place of button 5, so the same point now closes the window. If the tap
    // also fell through to the button, the window would open again and isPopup() would stay true.
    tap(button(5));  // under the strip: closes, opens nothing
    EXPECT_EQ(sounds.back(), WidgetSound::kCancelSE);
    // Closing takes some frames too. After them the window must be gone from the scene, the close
    // callback must have run once, and the touches taken by the lock must be back.
    testing_support::frames(20);
    EXPECT_FALSE(f->isPopup());
    EXPECT_EQ(scene->getChildByTag(GlobalFotter::kTagMenuWindow), nullptr);
    EXPECT_EQ(closeCalls.count, 1);
    EXPECT_TRUE(own->isTouchEnabled());
    EXPECT_TRUE(f->getButtonMenu()->isTouchEnabled());
    EXPECT_EQ(scene->terms, 0);
}

TEST_F(FooterTest, TheMivetWindowKeepsTheHeadersBackButtonDeadBehindIt) {
    r4StatusBar* header = r4StatusBar::create(scene);
    scene->addChild(header, 3);
    header->Create_UI(r4StatusBar::STATUS_BAR_MODE_BACK, false, false);
    ASSERT_NE(header->getBackMenu(), nullptr);
    // The back button has to be live beforehand; if it were off from the start, finding it dead
    // behind the window would prove nothing.
    ASSERT_TRUE(header->getBackMenu()->isTouchEnabled());
    GlobalFotter* f = liveFooter();
    // Set before the window opens, since the window is expected to come up with its own alert mark
    // already visible.
    f->setMivetAlertVisible(true);
    tap(button(2));
    Node* window = scene->getChildByTag(GlobalFotter::kTagMivetWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(header->getBackMenu()->isTouchEnabled());
    auto* menu = dynamic_cast<Menu*>(window->getChildByTag(GlobalFotter::kTagMivetWindowMenu));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildren().size(), 7u);  // close and six destinations
    ASSERT_NE(window->getChildByTag(GlobalFotter::kTagMivetAlert), nullptr);
    EXPECT_TRUE(window->getChildByTag(GlobalFotter::kTagMivetAlert)->isVisible());
    testing_support::frames(8);

    sounds.clear();
    // Tag 6 is the close item of this menu, although onMivetMenuButton has no destination for 6.
    // It is activated directly, and the cancel sound must be the sole one heard.
    dynamic_cast<MenuItem*>(menu->getChildByTag(6))->activate();
    EXPECT_EQ(sounds, std::vector<int>{WidgetSound::kCancelSE});
    testing_support::frames(20);
    EXPECT_EQ(scene->getChildByTag(GlobalFotter::kTagMivetWindow), nullptr);
    EXPECT_FALSE(f->isPopup());
    EXPECT_TRUE(header->getBackMenu()->isTouchEnabled());
}

TEST_F(FooterTest, TheGachaBadgeShowsTheFreeDrawsAndAMissingPictureGivesAPlaceholder) {
    gameData::getInstance()->userProfile.freeGachaCount = 3;
    ResourceManager::setFetchHook([](int, const char*) { return false; });
    // The picture is removed and the hook refuses to fetch it again, so Create_UI has to manage
    // without it. The hook is taken off as soon as the bar is built.
    ASSERT_TRUE(ResourceManager::remove(GlobalFotter::kResourceType, "gl_btn_gacha.png"));
    GlobalFotter* f = footer();
    ResourceManager::setFetchHook(nullptr);
    Node* badge = f->getChildByTag(GlobalFotter::kTagGachaBadge);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->getPosition(), Vec2(180, 37));
    auto* gacha = dynamic_cast<MenuItemSprite*>(f->getButtonMenu()->getChildByTag(3));
    ASSERT_NE(gacha, nullptr);
    // The placeholder keeps the size of the missing picture. With a width of zero the next button
    // would slide left; at 64 wide it stays at 3 * 64 + 32 = 224.
    EXPECT_EQ(gacha->getContentSize(), Size(64, 50));
    EXPECT_EQ(gacha->getPosition(), Vec2(160, 25));
    EXPECT_EQ(f->getButtonMenu()->getChildByTag(4)->getPosition(), Vec2(224, 25));

    gameData::getInstance()->userProfile.freeGachaCount = 0;
    f->setGachaCount();
    badge = f->getChildByTag(GlobalFotter::kTagGachaBadge);
    // With no free draws left the badge may be either removed or hidden; both count as gone.
    EXPECT_TRUE(badge == nullptr || !badge->isVisible());
}

TEST_F(FooterTest, TouchSwitchTintsTheButtonsAndSurvivesALock) {
    GlobalFotter* f = liveFooter();
    f->setTouchEnabled(false);
    auto* first = dynamic_cast<MenuItemSprite*>(f->getButtonMenu()->getChildByTag(1));
    // Switching touch off also greys the buttons' pictures, and switching it on must bring back
    // full white.
    EXPECT_EQ(first->getNormalImage()->getColor(), Color3B(185, 185, 185));
    tap(button(1));
    EXPECT_EQ(scene->terms, 0);
    f->setTouchEnabled(true);
    EXPECT_EQ(first->getNormalImage()->getColor(), Color3B(255, 255, 255));
    // A popup's lock walks the footer too; closing it leaves the buttons live.
    tap(button(5));
    testing_support::frames(8);
    f->_On_CloseWin(nullptr);
    testing_support::frames(20);
    // A tap that leaves the scene is the proof that the popup gave the touch back: had the lock
    // restored the earlier switched-off state, terms would stay 0.
    tap(button(1));
    EXPECT_EQ(scene->terms, 1);
}

TEST_F(FooterTest, TheServersPagesWantTheSessionAndThePlayersOwnId) {
    struct Case {
        std::string page;
        int status;
    };
    const std::string s = "_masquerade_session=sess-kit";
    // Without a session the server answers 401. With one, pages that carry a user id exist for
    // player 1001 alone, and another id gives 404. A wrong id in a footer address would therefore
    // show up as a failed page in the destinations test.
    const Case cases[] = {
        {"gachas", 401}, {"gachas?" + s, 200}, {"users/1001?" + s, 200}, {"users/7?" + s, 404},
        {"mivets?user_id=1001&initial=a&" + s, 200}, {"mivets?user_id=2&initial=a&" + s, 404},
    };
    for (const Case& c : cases) {
        int length = 0, status = 0;
        const std::string url = server->baseUrl() + c.page;
        char* body = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, url.c_str(), nullptr, &length,
                                               &status, true, false);
        EXPECT_EQ(status, c.status) << c.page;
        std::free(body);
    }
}

TEST_F(FooterTest, TextButtonsReachTheDebugTagsAndTheMarksTakeTheirPlaces) {
    GlobalFotter* f = liveFooter();
    MenuItem* cheat = f->addTextButton(scene, "cheat", Vec2(60, 300));
    MenuItem* debug = f->addTextButton(scene, "debug", Vec2(60, 330));
    MenuItem* purge = f->addTextButton(scene, "purge", Vec2(60, 360));
    ASSERT_NE(purge, nullptr);
    // The caption decides the tag. The tags 100 and 101 are the ones the menu window's handler
    // takes to the cheat page and, in debug builds, to the developer screen.
    EXPECT_EQ(cheat->getTag(), 100);
    EXPECT_EQ(debug->getTag(), 101);
    EXPECT_EQ(purge->getTag(), 102);

    f->setMivetAlertVisible(true);
    Node* alert = f->getChildByTag(GlobalFotter::kTagMivetAlert);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getPosition(), Vec2(96, 25));  // over the second button
    f->startBathAnim();
    Node* balloon = f->getChildByTag(GlobalFotter::kTagBathBalloon);
    ASSERT_NE(balloon, nullptr);
    // One running action shows that the balloon is being animated and was not merely placed.
    EXPECT_EQ(balloon->numberOfRunningActions(), 1u);

    // Emptied first, so the single record found below must come from the purge button.
    kite::MessageBoxRecorder::getInstance()->clear();
    purge->activate();
    EXPECT_EQ(scene->terms, 0);  // the caches go; the screen stays
    EXPECT_TRUE(f->isEnabled());
    EXPECT_EQ(kite::MessageBoxRecorder::getInstance()->records().size(), 1u);
}
