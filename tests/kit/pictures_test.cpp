// What the player sees of the kit, rasterised: the header in its three
// modes, a scroll list with its bar, the AP item window, the stamina
// confirmation and its result, the footer with each of its windows open, the sort window, the card
// detail panel of each kind. Every picture is checked against a small
// golden (fixtures/golden/kit_*.png, half size); with MIVET_KIT_PICTURES
// set to a folder it is also written there at full size, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "KitTestBase.h"
#include "Common/FixedText.h"
#include "Common/MasterData.h"
#include "Widgets/CardDetail.h"
#include "Widgets/ItemUseView.h"
#include "Widgets/ScrollBar.h"
#include "Widgets/ScrollViewMenu.h"
#include "Widgets/SortWindow.h"
#include "engine/PngWriter.h"
#include "engine/Rasterizer.h"
#include "engine/kite.h"
#include "support/GoldenImage.h"

using namespace kite;
using kit_test::recoveryItem;

namespace {

// Each test stacks its widgets on one scene made in SetUp() and calls look() at every state worth
// a picture. What a picture shows depends on the number of frames stepped before it, so a changed
// count can move an animation and fail a golden even when no widget has changed.
class KitPicturesTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        FontMetrics::getInstance()->useFreeType();
        serve();
        scene = runScene();
        scene->setColor(Color3B(40, 60, 90));  // a scene colour to see the widgets against
        scene->setOpacity(255);
    }
    // The last frame, checked half size against its golden; written full
    // size as well when asked.
    void look(const std::string& name) {
        // One more frame puts what the caller has just changed into the draw list. It also moves
        // running actions on, so after frames(180) the picture is of frame 181.
        testing_support::frames(1);
        if (const char* dir = std::getenv("MIVET_KIT_PICTURES")) {
            Rasterizer raster;
            Surface shot;
            raster.render(Director::getInstance()->getDrawList(), Rasterizer::View(), &shot);
            // A failed write leaves only this helper: the golden check below is skipped, while the
            // test that called look() carries on.
            ASSERT_TRUE(writePng(std::string(dir) + "/" + name + ".png", shot));
        }
        Rasterizer::View half;
        half.width = 320;
        half.height = 480;
        EXPECT_TRUE(testing_support::matchesGolden("kit_" + name, half, {4, 40}));
    }
    // The low z order keeps the header under the item windows at 200, the footer at 300 and the
    // sort window at 500. The bar is returned because ItemUseView::start() wants it and the titles
    // are set by the tests.
    r4StatusBar* header(int mode) {
        r4StatusBar* bar = r4StatusBar::create(scene);
        scene->addChild(bar, 3);
        bar->Create_UI(mode, true, false);
        return bar;
    }
    // Sets what the served player owns. The list under this kind is replaced as a whole while
    // other kinds stay, and the tests call it before start() so that the window opens on these
    // values.
    void world(int stamina, int ap, const std::vector<picojson::value>& items, const char* kind) {
        // The qualified name is needed because this method hides the fixture member also called
        // world. The lock is held to the end of the method, so stamina, AP and items change
        // together.
        std::lock_guard<std::mutex> hold(KitTest::world->lock());
        auto& p = KitTest::world->player;
        p.user["stamina"] = picojson::value(static_cast<int64_t>(stamina));
        p.user["ap"] = picojson::value(static_cast<int64_t>(ap));
        p.items[kind] = picojson::value(picojson::array(items.begin(), items.end()));
    }
    // Waits for a window to be there, to stand at its place and to have no action left. Until all
    // three hold it may still be sliding in, and both a picture and a tap position would depend on
    // the moment.
    bool shown(ItemUseView* view, int tag) {
        return stepUntil([&] {
            Node* n = view->getChildByTag(tag);
            return n && n->getPosition() == Vec2(0, 0) && n->numberOfRunningActions() == 0;
        });
    }
    // Taps the first item of the menu with this tag as a finger would, through the touch path. The
    // position is read at the time of the call, so the window has to be at rest first.
    void press(Node* parent, int tag) {
        auto* menu = dynamic_cast<Menu*>(parent->getChildByTag(tag));
        ASSERT_NE(menu, nullptr) << tag;
        Node* it = menu->getChildren().at(0);
        // An item's position is given in its parent's space, so it is the parent that converts it
        // to the world point tap() takes.
        tap(it->getParent()->convertToWorldSpace(it->getPosition()));
    }
    kit_test::KitScene* scene = nullptr;
};

}  // namespace

TEST_F(KitPicturesTest, TheHeaderInItsModes) {
    r4StatusBar* bar = header(r4StatusBar::STATUS_BAR_MODE_NORMAL);
    bar->Set_TextString("今日的新聞：活動開始了！");
    testing_support::frames(180);  // 3 s of the ticker
    look("header_normal");
    // Each bar goes before the next one is made, otherwise the headers of two modes would lie over
    // each other in one picture.
    bar->removeFromParentAndCleanup(true);

    bar = header(r4StatusBar::STATUS_BAR_MODE_BACK);
    bar->Set_Title(3);
    look("header_back_title");
    bar->removeFromParentAndCleanup(true);

    bar = header(r4StatusBar::STATUS_BAR_MODE_NO_HOME);
    bar->Set_Title(5);
    look("header_no_home");
}

TEST_F(KitPicturesTest, AScrollListWithItsBar) {
    header(r4StatusBar::STATUS_BAR_MODE_BACK)->Set_Title(1);
    std::vector<ScrollViewMenu::SpriteSetting> rows(8, {"list_row.png"});
    // The first row's centre is at y 375 and each further one 50 lower, so the eighth is at 375 -
    // 7 * 50 = 25 and the rows fill the content height of 400 set below.
    ScrollViewMenu* list = ScrollViewMenu::create(rows.data(), Vec2(120, 375), Vec2(0, -50), 8, Size(240, 300));
    list->setDirection(kScrollViewDirectionVertical);
    list->setContentSize(Size(240, 400));
    // 400 of content in a view of 300 leaves offsets from -100 to 0, so -50 is halfway and the
    // cursor belongs in the middle of the bar.
    list->setContentOffset(Vec2(0, -50));  // part way down
    list->setPosition(Vec2(30, 80));
    scene->addChild(list);
    ScrollBar* bar = ScrollBar::create(280, true);
    bar->setPosition(Vec2(280, 90));
    scene->addChild(bar);
    bar->updateCursor(list->getScrollPersent());
    look("scroll_list_bar");
}

TEST_F(KitPicturesTest, TheApItemWindowAfterTwoPicks) {
    r4StatusBar* bar = header(r4StatusBar::STATUS_BAR_MODE_BACK);
    world(12, 15, {recoveryItem(2, "AP回復藥", 1, true, 10), recoveryItem(6, "AP回復糖", 2, true, 10), recoveryItem(4, "AP特效藥", 0, true, 40)},
          "ap_recover");
    ItemUseView* view = ItemUseView::create();
    scene->addChild(view, 200);
    // The player has 15 AP, so the window opens on a shortfall of 15. The need is set before
    // start() so that it is known when the window is built.
    view->needAp = 30;
    view->start(ItemUseView::ITEM_USE_TYPE_AP, scene, bar);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    look("ap_window");
    Node* window = view->getChildByTag(ItemUseView::kTagWindow);
    press(window, ItemUseView::kUseRow[0]);
    press(window, ItemUseView::kUseRow[1]);
    look("ap_window_picked");
}

TEST_F(KitPicturesTest, TheStaminaConfirmationAndItsResult) {
    r4StatusBar* bar = header(r4StatusBar::STATUS_BAR_MODE_BACK);
    world(12, 15, {recoveryItem(1, "體力回復藥", 2, true, 50), recoveryItem(4, "體力回復糖", 0, true, 10), recoveryItem(5, "活動體力藥", 0, false, 20)},
          "stamina_recover");
    ItemUseView* view = ItemUseView::create();
    scene->addChild(view, 200);
    view->needStamina = 30;
    view->start(ItemUseView::ITEM_USE_TYPE_STAMINA, scene, bar);
    ASSERT_TRUE(shown(view, ItemUseView::kTagWindow));
    look("stamina_window");
    press(view->getChildByTag(ItemUseView::kTagWindow), ItemUseView::kUseRow[0]);
    ASSERT_TRUE(shown(view, ItemUseView::kTagDialog));
    look("stamina_confirm");
    press(view->getChildByTag(ItemUseView::kTagDialog), 0);
    // The confirmation and the result share one tag, so shown() could be satisfied by the
    // confirmation still standing there. The result frame tells them apart, and the dialog is
    // looked up anew on each step in case the node was replaced.
    ASSERT_TRUE(stepUntil([&] {
        Node* d = view->getChildByTag(ItemUseView::kTagDialog);
        return d && d->getChildByTag(ItemUseView::kTagResultFrame) && d->getPosition() == Vec2(0, 0) &&
               d->numberOfRunningActions() == 0;
    }));
    look("stamina_result");
}

TEST_F(KitPicturesTest, TheFooterWithEachWindowOpen) {
    header(r4StatusBar::STATUS_BAR_MODE_BACK)->Set_Title(3);
    // The count lives in a singleton and is set before Create_UI(), so the footer is built with
    // it.
    gameData::getInstance()->userProfile.freeGachaCount = 2;
    GlobalFotter* footer = GlobalFotter::create(scene);
    scene->addChild(footer, 300, -9996);
    footer->Create_UI();
    footer->setMivetAlertVisible(true);
    footer->startBathAnim();
    // Both animations run on through the rest of the test. With the frame that each look() adds,
    // the last picture is frame 83 from here, and a change to any count in between shifts the
    // phase of those after it.
    testing_support::frames(40);
    look("footer");

    footer->_CallBack(footer->getButtonMenu()->getChildByTag(5));
    testing_support::frames(10);
    look("footer_menu_window");
    // The first window is closed and given 20 frames to leave, so that it does not show behind the
    // next one.
    footer->_On_CloseWin(nullptr);
    testing_support::frames(20);

    footer->_CallBack(footer->getButtonMenu()->getChildByTag(2));
    testing_support::frames(10);
    look("footer_mivet_window");  // the alert pulses: the same frame of it every run
}

TEST_F(KitPicturesTest, TheSortWindowOverADimmedScene) {
    header(r4StatusBar::STATUS_BAR_MODE_BACK)->Set_Title(3);
    // At 499 the layer darkens everything up to the footer's level but not the sort window at 500.
    // It stays for both pictures.
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 128), 320, 480), 499);
    SortWindow* w = SortWindow::create();
    w->createUI(nullptr, nullptr);
    scene->addChild(w, 500, 2);
    w->rootIn();
    testing_support::frames(20);
    w->update();
    look("sort_window");

    const char* texts[] = {"全部", "N", "R", "SR"};
    SortWindow* picks = SortWindow::create();
    picks->createUI(nullptr, nullptr, texts, 4);
    // The first window leaves before the second is added, so the scene never holds two children
    // with tag 2 and only one window is drawn.
    w->removeFromParentAndCleanup(true);
    scene->addChild(picks, 500, 2);
    picks->rootIn();
    testing_support::frames(20);
    look("sort_window_texts");
}

TEST_F(KitPicturesTest, TheCardPanelOfEachKind) {
    ASSERT_GT(MasterData::Set_MasterTable(), 0);
    // A copy, so the user's values set below do not reach the master record. The table has to be
    // loaded before this lookup, hence the assertion above.
    FairyCardInfo c = *UtilFunc::Get_MasterFairy(101);
    c.userFairyId = 5001;
    c.level = 12;
    c.maxLevel = 50;
    c.limitBreakCount = 1;
    c.maxLimitBreakCount = 4;
    c.percentExp = 100;
    for (int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        // Tag 7 lets the end of the pass remove this layer. If it stayed, the second and third
        // kinds would be pictured under two and three layers, each darker than the last.
        scene->addChild(LayerColor::create(Color4B(0, 0, 0, 128), 320, 480), 100, 7);
        CardDetail* p = CardDetail::create();
        p->createUI(kind);
        scene->addChild(p, 200);
        p->setVisible(true);
        p->moveIn();
        p->updateInfo(c, kind == 2 ? 2 : 0);
        // The card's picture is loaded over several steps, so the panel is looked at only once
        // loading has finished, with 30 more frames for its motion to end.
        ASSERT_TRUE(stepUntil([&] { return p->getLoadState() == 2 && !p->isLoading(); }));
        testing_support::frames(30);
        look("card_detail_kind" + std::to_string(kind));
        p->removeFromParentAndCleanup(true);
        scene->removeChildByTag(7, true);
    }
}
