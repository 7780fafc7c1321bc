// Popups and common windows with the fixed label metric (0.5 em a
// character, 1 em a line) and pictures of known sizes; layout display; the
// touch lock; the scene jumps.
#include <gtest/gtest.h>

#include "Common/DarkLayer.h"
#include "Common/OrderTable.h"
#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Quest/SceneQuestSelect.h"
#include "Scene/SceneWebView.h"
#include "WidgetTestBase.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

using namespace kite;
using testing_support::frames;
using widgets_test::Recorder;
using Strings = std::vector<std::string>;

namespace {

class PopupsTest : public widgets_test::WidgetTestBase {};

template <class T>
T* childOfType(Node* parent) {
    for (Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

}  // namespace

TEST_F(PopupsTest, FrameStacksItsThreePicturesOverTheHeight) {
    Layer* w = UtilFunc::makeWindow(100, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getContentSize(), Size(283, 100));
    EXPECT_EQ(w->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(w->getPosition(), Vec2(0, 0));
    ASSERT_EQ(w->getChildrenCount(), 3u);
    Node* middle = w->getChildren()[0];
    Node* top = w->getChildren()[1];
    Node* bottom = w->getChildren()[2];
    EXPECT_EQ(top->getContentSize().height, 20);  // cmm_frametop.png
    EXPECT_EQ(top->getPosition(), Vec2(141.5f, 90));
    EXPECT_EQ(bottom->getPosition(), Vec2(141.5f, 8));
    EXPECT_FLOAT_EQ(middle->getScaleY(), (100 - 20 - 16) / 10.0f);
    EXPECT_FLOAT_EQ(middle->getPosition().y, 16 + 64 / 2.0f);

    Layer* alert = UtilFunc::makeWindow(100, UtilFunc::COMMON_WINDOW_FRAME_ALERT);
    EXPECT_EQ(alert->getChildren()[1]->getContentSize().height, 22);  // cmm_alert_top.png
    Layer* w2 = UtilFunc::makeWindow2(60);
    EXPECT_EQ(w2->getChildren()[0]->getPosition().x, 130);  // half the middle picture's width
}

TEST_F(PopupsTest, BundleWindowOfAMessageAndOneButton) {
    Recorder r(&log);
    UtilFunc::BundleCommonWindowDesc d;
    d.message = "first line\nsecond line";
    d.button1Type = 2;
    d.button1Text = "OK";
    d.button1Target = &r;
    d.button1Selector = menu_selector(Recorder::hit);
    d.windowTag = 40;
    d.menuTag = 41;
    Layer* w = UtilFunc::makeBundleCommonWindow(d);
    ASSERT_NE(w, nullptr);
    // 12 + 2 lines of 12 + 1 + a 27-high button + 4 + 12.
    EXPECT_EQ(w->getContentSize().height, 12 + 2 * 12 + 1 + 27 + 4 + 12);
    EXPECT_EQ(w->getTag(), 40);
    auto* body = childOfType<LabelTTF>(w);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getContentSize(), Size(253, 24));
    EXPECT_EQ(body->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_EQ(body->getPosition(), Vec2(141.5f, 80 - 12));
    auto* menu = dynamic_cast<MenuEx*>(w->getChildByTag(41));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
    ASSERT_EQ(menu->getChildrenCount(), 1u);
    auto* ok = dynamic_cast<MenuItemSpriteEx*>(menu->getChildren()[0]);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getPosition(), Vec2(141.5f, 25));
    EXPECT_EQ(ok->getContentSize(), Size(96, 27));  // max(label 15, 86) + 10
    EXPECT_EQ(ok->getSelectedImage()->getColor(), Color3B(128, 128, 128));
    auto* label = childOfType<LabelTTF>(ok);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getColor(), Color3B(255, 81, 167));
    EXPECT_EQ(label->getPosition(), Vec2(48, 13.5f));
}

TEST_F(PopupsTest, BundleWindowWithTitleTwoButtonsAndClose) {
    Recorder r(&log);
    UtilFunc::BundleCommonWindowDesc d;
    d.frameColor = UtilFunc::COMMON_WINDOW_FRAME_ALERT;
    d.titleType = 3;
    d.title = "Notice";
    d.message = "one line";
    d.alignment = 0;
    d.margin = 4;
    d.button1Type = 3;
    d.button1Text = "A label wider than the button";  // 29 characters: 174 wide at 12 * 0.5 * 15 / 12
    d.button2Type = 1;
    d.button2Text = "image_button.png";
    d.hasCloseButton = 1;
    d.closeTarget = &r;
    d.closeSelector = menu_selector(Recorder::hit);
    Layer* w = UtilFunc::makeBundleCommonWindow(d);
    ASSERT_NE(w, nullptr);
    const float T = 30, M = 12, B = 27;
    const float H = 12 + T + 2 + M + 1 + B + 4 + 12;
    EXPECT_EQ(w->getContentSize().height, H);
    Node* plate = w->getChildren()[3];  // after the frame's three pictures
    EXPECT_EQ(plate->getPosition(), Vec2(141.5f, H - 21));
    auto* body = dynamic_cast<LabelTTF*>(w->getChildren()[4]);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(body->getPosition(), Vec2(12, H - 12 - T - 2));

    auto* menu = childOfType<MenuEx>(w);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildrenCount(), 3u);
    auto* b1 = dynamic_cast<MenuItemSprite*>(menu->getChildren()[0]);
    auto* b2 = dynamic_cast<MenuItemImageEx*>(menu->getChildren()[1]);
    auto* close = dynamic_cast<MenuItemImageEx*>(menu->getChildren()[2]);
    ASSERT_TRUE(b1 && b2 && close);
    const float w1 = 29 * 7.5f + 10, w2 = 70;
    EXPECT_FLOAT_EQ(b1->getContentSize().width, w1);
    const float g = (283 - w1 - w2) / 8;
    EXPECT_FLOAT_EQ(b1->getPosition().x, 3 * g + w1 / 2);
    EXPECT_FLOAT_EQ(b2->getPosition().x, 5 * g + w1 + w2 / 2);
    EXPECT_EQ(close->getContentSize(), Size(42, 38));  // cmm_alert_btn.png for the alert frame
    EXPECT_EQ(close->getPosition(), Vec2(141.5f, -19));
    EXPECT_EQ(close->m_SE, 3);

    // Nothing at all: just the two margins.
    UtilFunc::BundleCommonWindowDesc empty;
    empty.button2Type = 2;  // ignored without button 1
    empty.button2Text = "x";
    Layer* bare = UtilFunc::makeBundleCommonWindow(empty);
    EXPECT_EQ(bare->getContentSize().height, 24);
    EXPECT_EQ(childOfType<MenuEx>(bare)->getChildrenCount(), 0u);
}

TEST_F(PopupsTest, PopupTakesTheScenesTouchesThroughTheLockAndGivesThemBack) {
    constexpr int kPopupTag = 500;
    Scene* s = runScene();
    Layer* sceneLayer = Layer::create();
    s->addChild(sceneLayer);
    Recorder sceneButton(&log, "scene");
    MenuItemSpriteEx* under = UtilFunc::getMenuItemCommonButton(0, false, &sceneButton, menu_selector(Recorder::hit));
    under->setPosition({141.5f, 215});  // where the popup's button lands
    MenuEx* sceneMenu = MenuEx::create(under, nullptr);
    sceneLayer->addChild(sceneMenu);

    // The popup: dimming, then the frame slid in from the right.
    Layer* popup = Layer::create();
    popup->setTag(kPopupTag);
    s->addChild(popup, 10);
    DarkLayer* dark = DarkLayer::create();
    ASSERT_NE(dark, nullptr);
    EXPECT_FALSE(dark->isVisible());
    EXPECT_EQ(dark->getOpacity(), 128);
    EXPECT_EQ(dark->getColor(), Color3B(0, 0, 0));
    popup->addChild(dark);
    dark->start();
    Recorder popupButton(&log, "popup");
    UtilFunc::BundleCommonWindowDesc d;
    d.message = "Really?";
    d.button1Type = 2;
    d.button1Text = "Yes";
    d.button1Target = &popupButton;
    d.button1Selector = menu_selector(Recorder::hit);
    d.menuTag = kPopupTag;  // the lock lets only layers with the popup's tag take touches
    Layer* frame = UtilFunc::makeBundleCommonWindow(d);
    popup->addChild(frame);
    UtilFunc::setCommonWindowInEaseAction(frame, nullptr, UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
    const float h = frame->getContentSize().height;
    EXPECT_EQ(frame->getPosition(), Vec2(320, (480 - h) / 2));
    frames(13);
    EXPECT_EQ(frame->getPosition(), Vec2((320 - 283) / 2.0f, (480 - h) / 2));

    // A finger already down on the scene's button when the popup takes the
    // touches: the press is dropped and the button does not stay held.
    touches()->touch(TouchDispatcher::Began, 9, {141.5f, 215});
    EXPECT_TRUE(sceneMenu->m_isTouchHold);
    zephraBase::ZPInteractionControl<void> lock;
    lock.beginInteractionExclusiveControl(true, kPopupTag, s);
    touches()->touch(TouchDispatcher::Ended, 9, {141.5f, 215});
    EXPECT_FALSE(sceneMenu->m_isTouchHold);
    EXPECT_TRUE(log.empty());
    const Vec2 popupYes(18.5f + 141.5f, (480 - h) / 2 + 25);
    tap(1, {141.5f, 215});
    tap(2, popupYes);
    EXPECT_EQ(log, (Strings{"popup", "se 2"}));

    // Closed: slid out to the right, then the scene's touches come back.
    log.clear();
    Recorder closed(&log, "slid out");
    UtilFunc::setCommonWindowOutEaseAction(frame, CallFunc::create(&closed, callfunc_selector(Recorder::call)), 0);
    frames(13);
    EXPECT_EQ(frame->getPosition(), Vec2(320, (480 - h) / 2));
    EXPECT_EQ(log, Strings{"slid out"});
    lock.endInteractionExclusiveControl();
    dark->end();
    popup->removeFromParent();
    log.clear();
    tap(3, {141.5f, 215});
    EXPECT_EQ(log, (Strings{"scene", "se 2"}));
}

TEST_F(PopupsTest, BadgesScrollBarAndLimitBreakMarks) {
    struct Case {
        int count;
        bool visible;
        float width;
        const char* text;
    } cases[] = {{0, false, 20, "0"}, {-1, false, 20, "-1"}, {9, true, 20, "9"},
                 {10, true, 26, "10"}, {99, true, 26, "99"}, {100, true, 30, "99+"}};
    for (const Case& c : cases) {
        Scale9Sprite* b = UtilFunc::Create_NewsCount(c.count);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isVisible(), c.visible) << c.count;
        EXPECT_EQ(b->getContentSize(), Size(c.width, 20)) << c.count;
        auto* label = childOfType<LabelTTF>(b);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), std::string(c.text));
    }

    Layer* track = UtilFunc::makeScrollBar(200);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getContentSize(), Size(6, 200));
    Node* slider = track->getChildByTag(0);
    ASSERT_NE(slider, nullptr);
    for (auto [ratio, y] : {std::pair<float, float>{0.5f, 0}, {-2, 200}, {-0.25f, 50}, {0, 0}}) {
        UtilFunc::setScrollBar(track, ratio);
        EXPECT_FLOAT_EQ(slider->getPosition().y, y) << ratio;
    }

    // The scroll tick sounds once per distance moved, from where it last sounded.
    ScrollView* list = ScrollView::create(Size(320, 100));
    list->setContentSize(Size(2000, 100));
    UtilFunc::scrollSeUpdate(list, 60, true);
    for (float x : {-30.0f, -61.0f, -100.0f, -122.0f, -40.0f}) {
        list->setContentOffset(Vec2(x, 0));
        UtilFunc::scrollSeUpdate(list, 60, false);
    }
    EXPECT_EQ(log, (Strings{"se 12", "se 12", "se 12"}));  // at -61, -122 and back at -40

    Node* status = Node::create();
    UtilFunc::addLimitBreakForStatus(status, 3, 2, 4, true);
    ASSERT_EQ(status->getChildrenCount(), 1u);
    Node* holder = status->getChildren()[0];
    EXPECT_EQ(holder->getPosition(), Vec2(69, 94));
    ASSERT_EQ(holder->getChildrenCount(), 3u);
    EXPECT_EQ(holder->getChildren()[2]->getPosition(), Vec2(22, 0));
    Node* done = Node::create();
    UtilFunc::addLimitBreakForStatus(done, 4, 0, 4, false);
    EXPECT_EQ(done->getChildren()[0]->getPosition(), Vec2(80, 91));
    Node* none = Node::create();
    UtilFunc::addLimitBreakForStatus(none, 3, 1, 0, false);
    UtilFunc::addLimitBreakForStatus(none, 0, 1, 4, false);
    EXPECT_EQ(none->getChildrenCount(), 0u);
}

TEST_F(PopupsTest, LayoutSpritesBecomeButtonsAtTheirPlace) {
    Scene* s = runScene();
    OrderTable table;
    ASSERT_EQ(table.Load_IniFilePath((widgets_test::fixtureDir() + "/widgets_test.ini").c_str()), 1);
    Layer* layer = Layer::create();
    s->addChild(layer);
    table.Display(layer);  // the table's own form forwards here

    Node* button = layer->getChildByTag(5);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), Vec2(60, 440));
    EXPECT_EQ(button->getZOrder(), 195);
    Node* placeholder = layer->getChildByTag(6);  // image not downloaded
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->getOpacity(), 0);
    EXPECT_EQ(placeholder->getPosition(), Vec2(25, 455));
    EXPECT_FALSE(layer->getChildByTag(7)->isVisible());  // Disp 0
    EXPECT_EQ(layer->getChildByTag(7)->getZOrder(), 190);
    EXPECT_EQ(layer->getChildByTag(8), nullptr);  // Type 0

    Layer* byType = Layer::create();
    OrderTableDisplay::Display_ByType(table, byType, 2);
    EXPECT_EQ(byType->getChildrenCount(), 2u);
    EXPECT_TRUE(byType->getChildByTag(7)->isVisible());  // always visible here
    Layer* byIndex = Layer::create();
    OrderTableDisplay::Display_ByIndex(table, byIndex, 1);  // missing image: nothing
    OrderTableDisplay::Display_ByIndex(table, byIndex, 4);  // past the rows: nothing
    OrderTableDisplay::Display_ByIndex(table, byIndex, 2);
    EXPECT_EQ(byIndex->getChildrenCount(), 1u);
    OrderTableDisplay::Add_OtData(byIndex, "tab.png", 30, 0, Vec2(10, 20), Size(100, 40), false, 0, 0);
    EXPECT_EQ(byIndex->getChildByTag(30)->getPosition(), Vec2(60, 440));

    Recorder r(&log);
    MenuItemSpriteEx* item = UtilFunc::setButtonOnLayer(layer, 50, 5, 15);
    ASSERT_NE(item, nullptr);
    item->setTarget(&r, menu_selector(Recorder::hit));
    EXPECT_EQ(layer->getChildByTag(5), nullptr);
    Node* menu = layer->getChildByTag(15);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getZOrder(), 50);
    EXPECT_EQ(item->getPosition(), Vec2(60, 440));
    EXPECT_EQ(item->getSelectedImage()->getColor(), Color3B(166, 166, 166));
    tap(1, {60, 440});
    EXPECT_EQ(log, (Strings{"hit", "se 2"}));

    MenuItemSpriteEx* loose = UtilFunc::Create_MenuItem(layer, 0, 7, 16);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getParent(), nullptr);
    EXPECT_EQ(layer->getChildByTag(7), nullptr);
    EXPECT_EQ(UtilFunc::setButtonOnLayer(layer, 0, 999, 1), nullptr);
}

TEST_F(PopupsTest, WebPageJumpAppendsTheSessionAndReplacesTheScene) {
    runScene();
    gameData* gd = gameData::getInstance();
    const std::string savedHost = gameData::Get_HostUrl();
    gameData::Set_HostUrl("http://127.0.0.1:8080/");
    gd->setSessionId("sess42");
    struct Case {
        const char* url;
        const char* opened;
    } cases[] = {
        {"accounts/sign_in", "accounts/sign_in?_masquerade_session=sess42"},
        {"shops?battle_continue=1", "shops?battle_continue=1&_masquerade_session=sess42"},
        {"http://127.0.0.1:8080/battle_arena/help", "http://127.0.0.1:8080/battle_arena/help?_masquerade_session=sess42"},
        {"HTTP://127.0.0.1:8080/x", "HTTP://127.0.0.1:8080/x?_masquerade_session=sess42"},
        {"/errors/e307", "/errors/e307?_masquerade_session=sess42"},
        // The session never goes to another host, nor to what a browser
        // would read as one.
        {"http://127.0.0.1:8080.example.net/x", "http://127.0.0.1:8080.example.net/x"},
        {"https://elsewhere.example/page?a=1", "https://elsewhere.example/page?a=1"},
        {"//elsewhere.example/page", "//elsewhere.example/page"},
        {"/\\elsewhere.example/page", "/\\elsewhere.example/page"},
        {"\\elsewhere.example\\page", "\\elsewhere.example\\page"},
        {"http:\\\\elsewhere.example\\page", "http:\\\\elsewhere.example\\page"},
        {"http:elsewhere.example/page", "http:elsewhere.example/page"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"https://127.0.0.1:8080/x", "https://127.0.0.1:8080/x"},
        {"http://127.0.0.1:8081/x", "http://127.0.0.1:8081/x"},
        {"http://127.0.0.1/x", "http://127.0.0.1/x"},
        {"http://127.0.0.1:8080@elsewhere.example/x", "http://127.0.0.1:8080@elsewhere.example/x"},
        {" //elsewhere.example/page", " //elsewhere.example/page"},
        {"/\t/elsewhere.example/page", "/\t/elsewhere.example/page"},
    };
    for (const Case& c : cases) {
        UtilFunc::callWebView(c.url, UtilFunc::WEB_VIEW_MENU_TYPE_ALL, true);
        frames(1);
        EXPECT_EQ(gd->webViewUrl, c.opened) << c.url;
        EXPECT_EQ(gd->webViewMenuType, 5);
        EXPECT_TRUE(gd->webViewFlag);
        auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(Director::getInstance()->getRunningScene());
        ASSERT_NE(holder, nullptr);
        EXPECT_NE(dynamic_cast<SceneWebView*>(holder->getLayer()), nullptr);
        EXPECT_EQ(holder->getLayer()->getParent(), holder);
    }

    // A long address keeps its session whole.
    const std::string longPage = "http://127.0.0.1:8080/news?q=" + std::string(600, 'a');
    UtilFunc::callWebView(longPage.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
    EXPECT_EQ(gd->webViewUrl, longPage + "&_masquerade_session=sess42");
    frames(1);

    gd->tutorialInProgress = false;
    UtilFunc::callTutorialQuest();
    EXPECT_TRUE(gd->tutorialInProgress);
    frames(1);
    auto* holder = dynamic_cast<zephraBase::ZPSceneBaseScene*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(dynamic_cast<SceneQuestSelect*>(holder->getLayer()), nullptr);

    gd->tutorialInProgress = false;
    gd->webViewUrl.clear();
    gd->setSessionId("");
    gameData::Set_HostUrl(savedHost);
}
