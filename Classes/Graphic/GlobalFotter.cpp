/*
 * Draws a row of five buttons along the bottom of a screen and turns a tap on them, or on a row of
 * the two windows they open, into a change of scene, a web page or a cache purge. A tapped item's
 * tag goes through one of three destinationOf tables, and _Go carries out the resulting
 * Destination. Both windows hang on popupParent() rather than on the footer, and the dimming layer
 * beside them is what isPopup() reads to refuse a second one. Opening takes the touch lock and
 * switches web view touches off; _Close_WinAnim undoes both once the closing animation has ended.
 * Create_UI has to run before the callback setters, because it clears all three callbacks.
 */
#include "Graphic/GlobalFotter.h"

#include <cmath>
#include <cstdio>

#include "Animation/SSController.h"
#include "Common/OrderTable.h"
#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/WidgetSound.h"
#include "engine/MessageBox.h"
#include "engine/kite.h"
#include "zephra/base/android/ZPBridges.h"
#include "zephra/base/scene/ZPSceneBaseLayer.h"

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Graphic/GlobalFotter");

// Buttons carry the tags 1 to 5, one more than their index in kImages, which leaves 0 out of the
// button table.
constexpr int kButtons = 5;
const kite::Color3B kPressedTint{160, 160, 160};
const kite::Color3B kDisabledTint{185, 185, 185};
const kite::Color3B kWhite{255, 255, 255};
// A picture that cannot be had stands in at a button's size.
constexpr float kPlaceholderW = 64, kPlaceholderH = 50;
const kite::Color4B kPlaceholderColour{120, 120, 120, 255};
const kite::Vec2 kGachaBadgeAt{180, 37};
constexpr int kGachaBadgeZ = 200;
const kite::Vec2 kBalloonAt{96, 60};
constexpr float kBalloonSeconds = 120, kBalloonHeight = 15;
// One hop a second: 120 jumps spread over 120 seconds, each 15 high, after which the balloon
// rests.
constexpr int kBalloonJumps = 120;
constexpr float kPopSeconds = 0.1f;
const kite::Vec2 kMenuWindowFrom{140, -180};
const kite::Vec2 kMivetWindowFrom{-60, -180};
// The mivet window leaves towards a point 40 further left than the one it came from; the menu
// window uses one point for both ways.
const kite::Vec2 kMivetWindowTo{-100, -180};
constexpr float kPopStartScale = 0.1f, kPopEndScale = 0.01f;
constexpr int kWindowItemZ = 300, kWindowMenuZ = 200;
constexpr float kCloseStripW = 320, kCloseStripH = 42;
constexpr int kCloseRow = 3;
// Row numbers here are Tag values of the layout, not indexes into its data: the display gives them
// to the pictures, so the window's children are looked up by them.
constexpr int kMenuHiddenRow = 8, kMenuStretchedRow = 35;
constexpr int kMivetFrameRow = 8, kMivetCloseRow = 6;
// Each number is a layout row and also a case of destinationOfMenu, so a row added here needs a
// case there. The order is the one in which the items enter the menu.
const int kMenuRows[22] = {12, 13, 14, 15, 31, 16, 17, 18, 19, 30, 20, 21, 22, 23, 24, 32, 33, 26, 27, 28, 29, 25};
// The same pairing for destinationOfMivet; row 2 also tells where the window's alert mark goes.
const int kMivetRows[6] = {1, 2, 5, 3, 4, 0};
constexpr int kDeckReturnToMypage = 2;
constexpr int kPurgeTitle = 21, kPurgeText = 22;

using D = GlobalFotter::Destination;
D scene(SceneId id) {
    D d;
    d.kind = D::Scene;
    d.scene = id;
    return d;
}
// The format is kept as a pointer, so it has to outlive the Destination; the callers here pass
// string literals.
D page(const char* format) {
    D d;
    d.kind = D::WebPage;
    d.page = format;
    return d;
}
// accountOnly matters to Options alone, where _Go copies it into gameData; the other kinds leave
// it false.
D kind(D::Kind k, bool accountOnly = false) {
    D d;
    d.kind = k;
    d.accountOnly = accountOnly;
    return d;
}

}  // namespace

// The first five stand in button order, left to right, so index i belongs to tag i + 1. The sixth
// is no button: setMivetAlertVisible lays it over the second one.
const char* const GlobalFotter::kImages[6] = {"gl_btn_odekake.png", "gl_btn_mivet.png", "gl_btn_gacha.png",
                                              "gl_btn_btl.png",     "gl_btn_menu.png",  "gl_btn_mivet_red.png"};

// ---- rules ------------------------------------------------------------------------------

GlobalFotter::Destination GlobalFotter::destinationOfButton(int tag) {
    switch (tag) {
        case 1: return scene(SceneId::QuestSelect);
        case 2: return kind(D::MivetWindow);
        case 3: return page("%sgachas");
        case 4: return scene(SceneId::BattleArena);
        case 5: return kind(D::MenuWindow);
    }
    return D();
}

// Tags 12 to 33 come from the layout rows in kMenuRows. Those from 100 up are not in that list; a
// text button made by addTextButton reaches them, as it shares the onMenuButton handler.
GlobalFotter::Destination GlobalFotter::destinationOfMenu(int tag) {
    switch (tag) {
        case 12: return scene(SceneId::QuestSelect);
        case 13: return scene(SceneId::BattleArena);
        case 14: return scene(SceneId::MivvetRoom);
        case 15: return page("%sgachas");
        case 16: return scene(SceneId::Reinforce);
        case 17: return page("%suser_fairy_limit_breaks");
        case 18: return kind(D::DeckOrganize);
        case 19: return page("%suser_fairies?");
        case 20: return page("%sitems");
        case 21: return page("%sshops");
        case 22: return page("%sreceive_gifts");
        case 23: return page("%sfellows");
        case 24: return page("%susers/%d");
        case 25: return page("%stopic");
        case 26: return kind(D::Title);
        case 27: return page("%shelp_categories");
        // Cases 28 and 33 open the same options scene and differ in the accountOnly flag alone.
        case 28: return kind(D::Options, false);
        case 29: return page("%sserial_campaigns");
        case 30: return page("%smivets?user_id=%d&initial=a");
        case 31: return page("%smivet_friendships");
        case 32: return page("%sbazaars");
        case 33: return kind(D::Options, true);
        case 100: return page("%scheat");
#if MIVET_BATTLE_DEBUG
        case 101: return scene(SceneId::Debug);  // debug builds only
#endif
        case 102: return kind(D::PurgeCaches);
    }
    return D();
}

// These numbers overlap the button tags with other meanings: 3 is the gacha page on the footer but
// the limit break page here. Each handler must therefore ask its own table.
GlobalFotter::Destination GlobalFotter::destinationOfMivet(int tag) {
    switch (tag) {
        case 0: return page("%smivet_friendships");
        case 1: return page("%suser_fairies?");
        case 2: return scene(SceneId::MivvetRoom);
        case 3: return page("%suser_fairy_limit_breaks");
        case 4: return scene(SceneId::Reinforce);
        case 5: return kind(D::DeckOrganize);
    }
    return D();
}

// Replaces each %s by the base and each %d by the user id, in whatever order they come. With base
// "B/" and id 7, "%susers/%d" becomes "B/users/7". A percent sign before another character is
// copied unchanged, and a null page gives an empty string.
std::string GlobalFotter::pageUrl(const char* page, const std::string& base, int userId) {
    // The formats are this file's own; filled by hand so no text ever
    // becomes a printf format.
    std::string out;
    for (const char* p = page ? page : ""; *p; ++p) {
        // Looking at p[1] stays within the text: p[0] is not the terminator here, so p[1] is at
        // worst the terminator itself.
        if (p[0] == '%' && p[1] == 's') {
            out += base;
            ++p;
        } else if (p[0] == '%' && p[1] == 'd') {
            out += std::to_string(userId);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Adds up the widths left of button i, rounding down after each, then goes half a button further.
// For widths 64, 70.5 and 60 and i = 2 the edge runs 64, then 134 (from 134.5), and the centre is
// 164. The caller keeps i inside the array.
float GlobalFotter::buttonCentreX(const float* widths, int i) {
    float x = 0;
    for (int k = 0; k < i; ++k) x = std::floor(x + widths[k]);
    return x + widths[i] / 2;
}

// ---- creation ----------------------------------------------------------------------------

GlobalFotter* GlobalFotter::create(kite::Layer* sceneLayer) {
    // The scene layer is stored after init() has succeeded, so init() cannot rely on it. The
    // result is autoreleased: the caller adds it to a parent or retains it to keep it.
    auto* f = new GlobalFotter();
    if (!f->init()) {
        delete f;
        return nullptr;
    }
    f->sceneLayer_ = sceneLayer;
    return static_cast<GlobalFotter*>(f->autorelease());
}

GlobalFotter::~GlobalFotter() = default;

void GlobalFotter::onEnter() { kite::Layer::onEnter(); }

// Tries the real picture first and falls back to a plain grey layer, so a missing file still
// leaves a button that can be tapped. Callers get a Node because the two results differ in type.
kite::Node* GlobalFotter::_Button_Image(const char* name) {
    if (kite::Sprite* s = ResourceManager::loadSprite(kResourceType, name)) return s;
    Print_Msg(3, kSource, __LINE__, "footer picture %s missing: a placeholder stands in", name);
    return kite::LayerColor::create(kPlaceholderColour, kPlaceholderW, kPlaceholderH);
}

// Builds the button row anew and may be called again: the old menu is removed by its tag first. It
// also sets enabled_ again, which termScene cleared, and forgets callbacks set earlier.
void GlobalFotter::Create_UI() {
    enabled_ = true;
    buttonTarget_ = nullptr;
    buttonSelector_ = nullptr;
    openTarget_ = nullptr;
    openSelector_ = nullptr;
    closeTarget_ = nullptr;
    closeSelector_ = nullptr;
    removeChildByTag(kTagButtonMenu, true);

    kite::Menu* menu = kite::Menu::create();
    if (!menu) return;
    float widths[kButtons] = {};
    MenuItemSpriteEx* items[kButtons] = {};
    float heights[kButtons] = {};
    for (int i = 0; i < kButtons; ++i) {
        // Two separate nodes of the same picture are needed, since the pressed one is tinted and a
        // node can have one parent at a time.
        kite::Node* normal = _Button_Image(kImages[i]);
        kite::Node* pressed = _Button_Image(kImages[i]);
        if (!normal || !pressed) continue;
        pressed->setColor(kPressedTint);
        items[i] = MenuItemSpriteEx::create(normal, pressed, this, menu_selector(GlobalFotter::_CallBack));
        if (!items[i]) continue;
        items[i]->setTag(i + 1);
        widths[i] = normal->getContentSize().width;
        heights[i] = normal->getContentSize().height;
    }
    // Placing waits for a second pass because a centre depends on the widths to its left. A button
    // that could not be made keeps width 0, so the ones after it close the gap.
    for (int i = 0; i < kButtons; ++i) {
        if (!items[i]) continue;
        items[i]->setPosition(kite::Vec2(buttonCentreX(widths, i), heights[i] / 2));
        menu->addChild(items[i], 0, i + 1);
    }
    menu->setPosition(kite::Vec2(0, 0));
    // The menu starts disabled and comes alive after kButtonsLiveAfter through _Enable_Buttons, so
    // taps in that first stretch do nothing.
    menu->setEnabled(false);
    addChild(menu, 0, kTagButtonMenu);
    runAction(kite::Sequence::create(kite::DelayTime::create(kButtonsLiveAfter),
                                     kite::CallFunc::create(this, callfunc_selector(GlobalFotter::_Enable_Buttons)),
                                     nullptr));
    setGachaCount();
}

// Looks the menu up when the delay ends instead of holding a pointer, so a menu removed in the
// meantime is no problem.
void GlobalFotter::_Enable_Buttons() {
    if (kite::Menu* menu = getButtonMenu()) menu->setEnabled(true);
}

// Queues the very names and resource type that the loading code asks for later, the alert picture
// included, so the files can be fetched before Create_UI needs them.
void GlobalFotter::setDownloadResource(ResourcesDownloadLayer* queue) {
    if (!queue) return;
    for (const char* name : kImages) queue->Add_QueueRequest(kResourceType, name);
}

// Null before Create_UI has added the menu, or when the child under that tag is no menu; callers
// test for it.
kite::Menu* GlobalFotter::getButtonMenu() const { return dynamic_cast<kite::Menu*>(getChildByTag(kTagButtonMenu)); }

// Windows, dimming layer and lock all refer to this node, so opening and closing must see the same
// one. Without a scene layer it is the footer's own parent, which is null while the footer is not
// attached.
kite::Node* GlobalFotter::popupParent() const {
    return sceneLayer_ ? static_cast<kite::Node*>(sceneLayer_) : getParent();
}

// ---- switches and marks -------------------------------------------------------------------------

void GlobalFotter::setTouchEnabled(int enable) {
    kite::Menu* menu = getButtonMenu();
    if (menu) {
        // A button held down at this moment is let go first; with the tracking reset alone it
        // would keep its pressed look.
        if (kite::MenuItem* held = menu->getSelectedItem()) held->unselected();
        menu->resetTracking();
    }
    kite::Layer::setTouchEnabled(enable != 0);
    if (!menu) return;
    menu->setTouchEnabled(enable != 0);
    menu->setEnabled(enable != 0);
    for (int i = 1; i <= kButtons; ++i)
        if (auto* item = dynamic_cast<kite::MenuItemSprite*>(menu->getChildByTag(i)))
            if (item->getNormalImage()) item->getNormalImage()->setColor(enable ? kWhite : kDisabledTint);
}

// The dimming layer is the mark for an open window of either kind. It stays until _Close_WinAnim,
// so a window still shrinking counts as open.
bool GlobalFotter::isPopup() const {
    kite::Node* parent = popupParent();
    return parent && parent->getChildByTag(kTagDimming);
}

// Does nothing unless the screen is the web view one, so the other methods call it without asking
// where they are.
void GlobalFotter::setWebViewTouch(bool enable) {
    if (SceneRoutes::isScreen(SceneId::WebView, popupParent())) zephraBase::setUserInteractionEnabled(enable, kWebViewId);
}

// Removes the old badge before asking for a new one, so repeated calls never stack badges and a
// null result leaves none showing.
void GlobalFotter::setGachaCount() {
    removeChildByTag(kTagGachaBadge, true);
    kite::Node* badge = UtilFunc::Create_NewsCount(gameData::getInstance()->gachaCount());
    if (!badge) return;
    badge->setPosition(kGachaBadgeAt);
    addChild(badge, kGachaBadgeZ, kTagGachaBadge);
}

void GlobalFotter::setMivetAlertVisible(bool visible) {
    // Remembered even when the picture fails to load, because openMivetWindow reads it later to
    // decide on its own mark.
    mivetAlert_ = visible;
    if (!visible) {
        removeChildByTag(kTagMivetAlert, true);
        return;
    }
    if (getChildByTag(kTagMivetAlert)) return;
    kite::Sprite* alert = ResourceManager::loadSprite(kResourceType, kImages[5]);
    if (!alert) return;
    const kite::Size s = alert->getContentSize();
    // With a picture as wide as the buttons this centres it on the second one: at width 64, x is
    // 96 and it covers 64 to 128.
    alert->setPosition(kite::Vec2(1.5f * s.width, s.height / 2));
    addChild(alert, 1, kTagMivetAlert);
}

// Starts afresh at each call: the old balloon goes, and its running jump with it. The jump has no
// offset, so the balloon lands where it started.
void GlobalFotter::startBathAnim() {
    removeChildByTag(kTagBathBalloon, true);
    kite::Sprite* balloon = OrderTableDisplay::createSprite("gl_baloon_alert.png");
    if (!balloon) return;
    balloon->setPosition(kBalloonAt);
    addChild(balloon, 1, kTagBathBalloon);
    balloon->runAction(kite::JumpBy::create(kBalloonSeconds, kite::Vec2(0, 0), kBalloonHeight, kBalloonJumps));
}

// Target and selector are used together, and a null in either turns the callback off. Nothing is
// retained here, so the target has to outlive the footer or be cleared by passing null.
void GlobalFotter::setButtonCallback(kite::Ref* target, kite::SEL_MenuHandler selector) {
    buttonTarget_ = target;
    buttonSelector_ = selector;
}

void GlobalFotter::setOpenCallback(kite::Ref* target, kite::SEL_CallFunc selector) {
    openTarget_ = target;
    openSelector_ = selector;
}

void GlobalFotter::setCloseCallback(kite::Ref* target, kite::SEL_CallFunc selector) {
    closeTarget_ = target;
    closeSelector_ = selector;
}

// Adds a labelled button to a given layer, each in a menu of its own placed at the origin, so the
// position counts in the layer's coordinates. Null text gives an empty label.
kite::MenuItem* GlobalFotter::addTextButton(kite::Node* layer, const char* text, const kite::Vec2& at) {
    if (!layer) return nullptr;
    kite::LabelTTF* label = kite::LabelTTF::create(text ? text : "", "Arial", 14);
    kite::MenuItemLabel* item =
        label ? kite::MenuItemLabel::create(label, this, menu_selector(GlobalFotter::onMenuButton)) : nullptr;
    if (!item) return nullptr;
    // The tag picks the destination in destinationOfMenu, so the order of calls decides what each
    // button does. A label that could not be made uses up no number.
    item->setTag(textButtonTag_++);
    item->setPosition(at);
    kite::Menu* menu = kite::Menu::create(item, nullptr);
    if (!menu) return item;
    menu->setPosition(kite::Vec2(0, 0));
    layer->addChild(menu, 200);
    return item;
}

// ---- leaving -----------------------------------------------------------------------------------

void GlobalFotter::termScene() {
    enabled_ = false;
    if (kite::Node* parent = popupParent()) {
        if (kite::Menu* menu = getButtonMenu()) menu->setTouchEnabled(false);
        for (int window : {kTagMenuWindow, kTagMivetWindow}) {
            kite::Node* w = parent->getChildByTag(window);
            int menuTag = window == kTagMenuWindow ? kTagMenuWindowMenu : kTagMivetWindowMenu;
            if (auto* m = w ? dynamic_cast<kite::Menu*>(w->getChildByTag(menuTag)) : nullptr) m->setTouchEnabled(false);
        }
    }
    if (auto* layer = dynamic_cast<zephraBase::ZPSceneBaseLayer*>(sceneLayer_)) layer->termScene();
}

// Works in two steps: the first switch sorts out what stays on this screen, and the rest is torn
// down before the second switch leaves it. The window kinds return here because _CallBack opens
// those itself.
void GlobalFotter::_Go(const Destination& d) {
    switch (d.kind) {
        case Destination::None:
        case Destination::MivetWindow:
        case Destination::MenuWindow: return;
        case Destination::PurgeCaches:
            // Stays on the screen: nothing is torn down.
            SSController::deleteCaches();
            UtilFunc::deleteScriptCaches();
            kite::MessageBox(r4MessageManager::Get_Message(kPurgeText), r4MessageManager::Get_Message(kPurgeTitle));
            return;
        default: break;
    }
    termScene();
    // An open window has switched web view touches off, and leaving through one of its rows skips
    // _Close_WinAnim, so they are restored here.
    setWebViewTouch(true);
    gameData* gd = gameData::getInstance();
    switch (d.kind) {
        case Destination::Scene: SceneRoutes::replaceDirect(d.scene); break;
        case Destination::Title: SceneRoutes::replaceDirect(SceneId::Start); break;
        case Destination::Options:
            // Set before the scene is replaced, so the value is in place when the options screen
            // is built; the same order holds for the deck return target below.
            gd->optionsAccountOnly = d.accountOnly;
            SceneRoutes::replaceDirect(SceneId::Option);
            break;
        case Destination::DeckOrganize:
            SceneRoutes::setDeckReturnTarget(kDeckReturnToMypage);
            SceneRoutes::replaceDirect(SceneId::DeckOrganize);
            break;
        case Destination::WebPage: {
            const std::string url = pageUrl(d.page, gameData::Get_HostUrl(), gd->userProfile.id);
            UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
            break;
        }
        default: break;
    }
}

// Answers the five footer buttons. The registered callback runs last, after the window has been
// opened or the scene change requested, and gets the tapped item as its sender.
void GlobalFotter::_CallBack(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::MenuItem*>(sender);
    if (!enabled_ || !item) return;
    const Destination d = destinationOfButton(item->getTag());
    if (d.kind == Destination::MivetWindow) openMivetWindow();
    else if (d.kind == Destination::MenuWindow) _Open_MenuWindow();
    else _Go(d);
    if (buttonTarget_ && buttonSelector_) (buttonTarget_->*buttonSelector_)(sender);
}

void GlobalFotter::onMenuButton(kite::Ref* sender) {
    // A Node is enough, as the tag is all that is read; it covers picture rows and text buttons
    // alike.
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (!enabled_ || !item) return;
    _Go(destinationOfMenu(item->getTag()));
}

void GlobalFotter::onMivetMenuButton(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (!enabled_ || !item) return;
    _Go(destinationOfMivet(item->getTag()));
}

// ---- the two windows -----------------------------------------------------------------------------

void GlobalFotter::_Take_Touches(int lockTag) {
    kite::Node* parent = popupParent();
    if (!touchLock_) touchLock_.reset(new zephraBase::ZPInteractionControl<void>());
    WidgetSound::playSE(kOpenSE);
    touchLock_->beginInteractionExclusiveControl(true, lockTag, parent);
    setWebViewTouch(false);
    kite::LayerColor* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480);
    // Goes into the parent before the window does, both at kPopupZ. From now on isPopup() is true.
    if (dim) parent->addChild(dim, kPopupZ, kTagDimming);
}

void GlobalFotter::_Popup_Opened() {
    if (openTarget_ && openSelector_) (openTarget_->*openSelector_)();
}

// Opens the large menu: layout pictures first, then the items over them, then the pop-in. A
// missing layout is reported but does not stop the opening, and rows without an item are skipped.
void GlobalFotter::_Open_MenuWindow() {
    kite::Node* parent = popupParent();
    if (!parent || isPopup()) return;
    parent->removeChildByTag(kTagMenuWindow, true);
    _Take_Touches(kMenuLockTag);

    kite::Layer* window = kite::Layer::create();
    if (!window) return;
    OrderTable table;
    if (!table.Load_IniFile(kMenuLayout)) Print_Msg(3, kSource, __LINE__, "no footer menu layout %s", kMenuLayout);
    OrderTableDisplay::Display_ByType(table, window, 1);
    if (kite::Node* hidden = window->getChildByTag(kMenuHiddenRow)) hidden->setVisible(false);
    if (kite::Node* stretched = window->getChildByTag(kMenuStretchedRow)) {
        const float drawn = stretched->getContentSize().height;
        // Stretches the picture to the height the layout gives: h 300 over a picture 100 high
        // makes a scale of 3. The test on drawn keeps a picture of zero height out of the
        // division.
        for (int r = 0; r < table.NumData; ++r)
            if (table.Data[r].Tag == kMenuStretchedRow && drawn > 0) stretched->setScaleY(table.Data[r].h / drawn);
    }

    std::vector<kite::MenuItem*> items;
    // An alpha of 0 makes the strip invisible but leaves it its size. Anchored at its bottom
    // centre and placed at x 160, it covers x 0 to 320 and y 0 to 42, a second place to tap for
    // closing.
    kite::LayerColor* stripNormal = kite::LayerColor::create(kite::Color4B(200, 200, 200, 0), kCloseStripW, kCloseStripH);
    kite::LayerColor* stripPressed = kite::LayerColor::create(kite::Color4B(200, 200, 200, 0), kCloseStripW, kCloseStripH);
    if (stripNormal && stripPressed) {
        if (MenuItemSpriteEx* strip = MenuItemSpriteEx::create(stripNormal, stripPressed, this,
                                                               menu_selector(GlobalFotter::_On_CloseWin))) {
            strip->setAnchorPoint(kite::Vec2(0.5f, 0));
            strip->setPosition(kite::Vec2(160, 0));
            strip->setTag(kTagCloseStrip);
            strip->m_SE = WidgetSound::kCancelSE;
            items.push_back(strip);
        }
    }
    if (MenuItemSpriteEx* close = UtilFunc::setButtonOnLayer(window, kWindowItemZ, kCloseRow, kCloseRow)) {
        close->setTarget(this, menu_selector(GlobalFotter::_On_CloseWin));
        close->m_SE = WidgetSound::kCancelSE;
        close->setPosition(close->getPosition() + kite::Vec2(0, -4));
    }
    for (int row : kMenuRows) {
        MenuItemSpriteEx* item = UtilFunc::Create_MenuItem(window, kWindowItemZ, row, row);
        if (!item) continue;
        item->setTarget(this, menu_selector(GlobalFotter::onMenuButton));
        items.push_back(item);
    }
    if (kite::Menu* menu = kite::Menu::createWithArray(items)) {
        menu->setPosition(kite::Vec2(0, 0));
        window->addChild(menu, kWindowMenuZ, kTagMenuWindowMenu);
    }
    // Set before the action starts, so the window grows from a tenth of its size at the starting
    // point to full size at the origin in 0.1 seconds; the open callback follows.
    window->setScale(kPopStartScale);
    window->setPosition(kMenuWindowFrom);
    window->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::MoveTo::create(kPopSeconds, kite::Vec2(0, 0)),
                            kite::ScaleTo::create(kPopSeconds, 1), nullptr),
        kite::CallFunc::create(this, callfunc_selector(GlobalFotter::_Popup_Opened)), nullptr));
    parent->addChild(window, kPopupZ, kTagMenuWindow);
}

void GlobalFotter::openMivetWindow() {
    kite::Node* parent = popupParent();
    if (!parent || isPopup()) return;
    _Take_Touches(kMivetLockTag);
    kite::Layer* window = kite::Layer::create();
    if (!window) return;
    // Added this early because startMivetAlert, called below, finds the window through the parent
    // by its tag.
    parent->addChild(window, kPopupZ, kTagMivetWindow);

    OrderTable table;
    if (!table.Load_IniFile(kMivetLayout)) Print_Msg(3, kSource, __LINE__, "no mivet menu layout %s", kMivetLayout);
    // Collects the two special rows in one pass; -1 means the layout lacks the row, and its part
    // is then left out. If a tag occurs twice, the later row counts.
    int frameRow = -1, closeRow = -1;
    for (int r = 0; r < table.NumData; ++r) {
        if (table.Data[r].Tag == kMivetFrameRow) frameRow = r;
        if (table.Data[r].Tag == kMivetCloseRow) closeRow = r;
    }
    if (frameRow >= 0) {
        const OT_INFO& row = table.Data[frameRow];
        // The frame gets 24 more than the row's height, with fractions dropped: h 200.5 gives 224.
        // It is placed by its corner, hence half the width and half the new height off the centre.
        const int height = static_cast<int>(row.h + 24);
        if (kite::Layer* frame = UtilFunc::makeWindow(height, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
            const kite::Point centre = table.Get_Position(frameRow);
            frame->setPosition(kite::Vec2(centre.x - row.w / 2, centre.y - height / 2.0f));
            window->addChild(frame, 0);
        }
    }
    std::vector<kite::MenuItem*> items;
    if (closeRow >= 0) {
        // Changes this local table only, and must come before the display call that uses the
        // height.
        table.Data[closeRow].h += 3;
        OrderTableDisplay::Display_ByIndex(table, window, closeRow);
        if (MenuItemSpriteEx* close = UtilFunc::Create_MenuItem(window, kWindowItemZ, kMivetCloseRow, kMivetCloseRow)) {
            close->setTarget(this, menu_selector(GlobalFotter::onCloseMivetWin));
            close->m_SE = WidgetSound::kCancelSE;
            items.push_back(close);
        }
    }
    kite::Vec2 row2At;
    for (int tag : kMivetRows) {
        // Each row's picture is displayed before its menu item is made from the same tag. The
        // position of row 2 is noted on the way for the alert mark.
        for (int r = 0; r < table.NumData; ++r)
            if (table.Data[r].Tag == tag) {
                OrderTableDisplay::Display_ByIndex(table, window, r);
                if (tag == 2) row2At = table.Get_Position(r);
            }
        MenuItemSpriteEx* item = UtilFunc::Create_MenuItem(window, kWindowItemZ, tag, tag);
        if (!item) continue;
        item->setTarget(this, menu_selector(GlobalFotter::onMivetMenuButton));
        items.push_back(item);
    }
    if (kite::Menu* menu = kite::Menu::createWithArray(items)) {
        menu->setPosition(kite::Vec2(0, 0));
        window->addChild(menu, kWindowMenuZ, kTagMivetWindowMenu);
    }
    if (mivetAlert_) {
        if (kite::Sprite* alert = OrderTableDisplay::createSprite("gl_btn_dlhouse_red.png")) {
            alert->setPosition(row2At);
            // Kept hidden until startMivetAlert shows it and starts its pulse.
            alert->setVisible(false);
            window->addChild(alert, kWindowMenuZ, kTagMivetAlert);
            startMivetAlert();
        }
    }
    window->setScale(kPopStartScale);
    window->setPosition(kMivetWindowFrom);
    window->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::MoveTo::create(kPopSeconds, kite::Vec2(0, 0)),
                            kite::ScaleTo::create(kPopSeconds, 1), nullptr),
        kite::CallFunc::create(this, callfunc_selector(GlobalFotter::_Popup_Opened)), nullptr));
}

// Pulses without end: 0.8 seconds up to 1.1 times the size, 0.3 seconds back. With no window or no
// mark it does nothing.
void GlobalFotter::startMivetAlert() {
    kite::Node* parent = popupParent();
    kite::Node* window = parent ? parent->getChildByTag(kTagMivetWindow) : nullptr;
    kite::Node* alert = window ? window->getChildByTag(kTagMivetAlert) : nullptr;
    if (!alert) return;
    alert->setVisible(true);
    alert->runAction(kite::RepeatForever::create(kite::Sequence::create(
        kite::ScaleTo::create(0.8f, 1.1f), kite::ScaleTo::create(0.3f, 1.0f), nullptr)));
}

// Cuts the window menu's touches at once, so no row can be chosen while it leaves. After a wait of
// 0.1 seconds it shrinks and moves for another 0.1, and then _Close_WinAnim clears up.
void GlobalFotter::_Close_Window(kite::Node* window, int menuTag, const kite::Vec2& to) {
    if (!window) return;
    if (auto* menu = dynamic_cast<kite::Menu*>(window->getChildByTag(menuTag))) menu->setTouchEnabled(false);
    window->runAction(kite::Sequence::create(
        kite::DelayTime::create(kPopSeconds),
        kite::Spawn::create(kite::MoveTo::create(kPopSeconds, to), kite::ScaleTo::create(kPopSeconds, kPopEndScale),
                            nullptr),
        kite::CallFunc::create(this, callfunc_selector(GlobalFotter::_Close_WinAnim)), nullptr));
}

void GlobalFotter::_On_CloseWin(kite::Ref*) {
    kite::Node* parent = popupParent();
    if (parent) _Close_Window(parent->getChildByTag(kTagMenuWindow), kTagMenuWindowMenu, kMenuWindowFrom);
}

void GlobalFotter::onCloseMivetWin(kite::Ref*) {
    kite::Node* parent = popupParent();
    if (parent) _Close_Window(parent->getChildByTag(kTagMivetWindow), kTagMivetWindowMenu, kMivetWindowTo);
}

// Serves both windows, so it takes away either tag. Removing the dimming layer makes isPopup()
// false again.
void GlobalFotter::_Close_WinAnim() {
    if (kite::Node* parent = popupParent()) {
        parent->removeChildByTag(kTagMenuWindow, true);
        parent->removeChildByTag(kTagMivetWindow, true);
        parent->removeChildByTag(kTagDimming, true);
    }
    if (touchLock_) touchLock_->endInteractionExclusiveControl();
    setWebViewTouch(true);
    // Comes last, with the lock ended and the dimming layer gone, so the callback may open a
    // window again.
    if (closeTarget_ && closeSelector_) (closeTarget_->*closeSelector_)();
}
