// The continue after a lost quest battle: the continue-item list, the
// continue screen with its confirmation, the give-up advice and the shop
// offer, the drop list, the way to the shop page, and the continue itself
// (the two server calls and the battle set up again at the line choice).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHPBar.h"
#include "Battle/r4BattleSkill.h"
#include "Common/AppDatabase.h"
#include "Common/JSON.h"
#include "Common/MessageFormat.h"
#include "Common/OrderTable.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Http/HttpConnection.h"
#include "Http/HttpRequestHeaders.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneBattle.h"
#include "Widgets/DropListWindow.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/ScrollView.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/r4Counter.h"
#include "engine/String.h"
#include "engine/kite.h"

namespace {

using zephraBase::Net::WebRequest;
const char* const kPath = SceneBattle::kSourcePath;

constexpr const char* kContinueItemsPath = "items/recover_item_list/continue";
constexpr const char* kLayout = "battle_result.ini";
// The confirmation the give-up button asks, as the screen has always shown it.
constexpr const char* kGiveUpConfirm = "本当によろしいですか？\nこのステージで獲得したものはなくなります";
// Tag of the layout row that createResultContinue flattens to kScaledRowY of its height once the
// table has been drawn.
constexpr int kTagScaledRow = 9;
constexpr float kScaledRowY = 0.71f;
// Tinting multiplies the picture's colours, so 185 of 255 leaves about 73 percent of the
// brightness for the pressed look.
const kite::Color3B kDisabledTint(185, 185, 185);
// The drop list: where its frame slides, and its list's placement and row texts.
constexpr float kDropListOutX = 320 + 160 - 141.5f;
// Comes to 45. The closing slide ends at this height and at x 338.5, past the 320 points of the
// screen's width, while the opening slide starts at kDropListY.
constexpr float kDropListCloseY = 240 - 195;
constexpr float kDropSlideSeconds = 0.15f;

// Built at each use: the row texts are the master data's messages.
DropListWindow::Layout dropListLayout() {
    DropListWindow::Layout d;
    d.listAt = kite::Vec2(25, 18);
    d.listView = kite::Size(218, 241);
    d.barAt = kite::Vec2(257, 45);
    d.textAt = kite::Vec2(110, 9);
    d.textBox = kite::Size(100, 15);
    const char* card = r4MessageManager::Get_Message(1081);
    const char* oval = r4MessageManager::Get_Message(1082);
    // A message may be missing; an empty text then stands in, since a null pointer cannot be
    // turned into a string.
    d.cardText = card ? card : "";
    d.ovalText = oval ? oval : "";
    return d;
}

// Keeps the drop list's bar on the list's scroll fraction; a node of the
// frame, so it goes with it.
class DropListFollower : public kite::Node, public kite::ScrollViewDelegate {
public:
    // The follower is handed the bar but does not own it. Both have to be children of the same
    // frame, so that neither outlives the other.
    static DropListFollower* create(kite::Node* bar) {
        DropListFollower* f = kite::createNode<DropListFollower>();
        if (f) f->bar_ = bar;
        return f;
    }
    void scrollViewDidScroll(kite::ScrollView* view) override {
        // The lowest offset is the view's height less the content's. A 500 high list in the 241
        // high view gives -259: an offset of -259 yields -1, -129.5 yields -0.5 and 0 yields 0.
        // Dividing only when min is negative also keeps a list exactly as high as its view from
        // dividing by zero.
        const float min = view->minContainerOffset().y;
        // -1 shows the list's top, 0 its bottom; a list shorter than its
        // view rests at its top.
        UtilFunc::setScrollBar(bar_, min < 0 ? view->getContentOffset().y / -min : -1.0f);
    }

private:
    kite::Node* bar_ = nullptr;  // a sibling in the frame
};

// Returns null when the picture cannot be loaded, which repaint checks before it touches the
// button.
kite::Sprite* tinted(const char* name, const kite::Color3B& tint) {
    kite::Sprite* s = kite::Sprite::create(name);
    if (s) s->setColor(tint);
    return s;
}

// The button's pictures swapped for one picture, pressed and tinted.
void repaint(SpriteButton* button, const char* name) {
    // Both sprites are made before either is set, so a picture that fails to load leaves the
    // button as it was instead of half changed. A null button, as a failed cast gives, is accepted
    // too.
    kite::MenuItemSprite* item = button ? button->getMenuItemSprite() : nullptr;
    if (!item) return;
    kite::Sprite* normal = kite::Sprite::create(name);
    kite::Sprite* pressed = tinted(name, kDisabledTint);
    if (!normal || !pressed) return;
    item->setNormalImage(normal);
    item->setSelectedImage(pressed);
}

// These two kinds are counted by rarity on the continue screen; "Item" has a counter of its own
// and other kinds are not counted there.
bool isCard(const std::string& kind) { return kind == "Fairy" || kind == "Oval"; }

// Over the layout's rows, as the continue label is.
kite::LabelTTF* label(kite::Node* parent, const std::string& text, float size, const kite::Vec2& at, int z) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (!l) return nullptr;
    l->setPosition(at);
    parent->addChild(l, z);
    return l;
}

}  // namespace

// Reads the flag that toShop sets just before the scene is left for the shop page.
bool SceneBattle::fromShop() const { return gameData::getInstance()->battleFromShop; }

// ---- the continue-item list

void SceneBattle::_Check_HttpContItem() {
    // Cleared before the request goes out, so that a true value means this request has been
    // answered and not an earlier one.
    continueReceived_ = false;
    HttpConnection::request(this, WebRequest::kGET, kContinueItemsPath, nullptr, this,
                            callfuncO_selector(SceneBattle::_Callback_CheckHttpContItem));
}

void SceneBattle::_Callback_CheckHttpContItem(kite::Ref* reply) {
    // A reply that is not a string becomes a null text. It is still passed on, because
    // _Set_ContItem also has to mark the list as received when nothing usable came back.
    auto* s = dynamic_cast<kite::String*>(reply);
    continueText_ = s ? s->getCString() : "";
    _Set_ContItem(s ? s->getCString() : nullptr);
}

void SceneBattle::_Set_ContItem(const char* text) {
    // Set before any of the checks, so an empty or malformed answer also ends the wait. In those
    // cases the item id and the count keep the values they had.
    continueReceived_ = true;
    if (!text) return;
    const picojson::array items = JSON::getArray(JSON::JSONParse(text), "items");
    if (items.empty() || !items.front().is<picojson::object>()) return;
    // The first entry alone matters: {"items":[{"id":5,"count":2}]} gives continueItem_ 5 and
    // continueCount_ 2, and further entries are ignored.
    const picojson::object& first = items.front().get<picojson::object>();
    continueItem_ = JSON::getInteger(first, "id");
    continueCount_ = JSON::getInteger(first, "count");
}

// ---- the continue screen

void SceneBattle::resultWindowTransition(bool in, kite::Node* layer, kite::FiniteTimeAction* callback) {
    if (in) UtilFunc::setCommonWindowInEaseAction(layer, callback, UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
    else UtilFunc::setCommonWindowOutEaseAction(layer, callback, UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
}

void SceneBattle::createResultContinue() {
    // The screen is built anew each time, which also undoes the pictures and targets that the
    // confirmation changed. The label is a child of the layer, so both pointers are cleared
    // together; if no new layer can be made they stay null, and the methods below test for that.
    if (continueLayer_) continueLayer_->removeFromParentAndCleanup(true);
    continueLayer_ = nullptr;
    continueLabel_ = nullptr;
    kite::Layer* layer = kite::Layer::create();
    if (!layer) return;
    // 320 x 420: the slide brings it to rest at (0, 30).
    layer->setContentSize(kite::Size(320, 420));
    layer->setPosition(0, 30);
    addChild(layer, kZContinue);
    continueLayer_ = layer;
    resultWindowTransition(true, layer, nullptr);

    OrderTable table;
    // If the layout cannot be loaded, the rows and their buttons are left out, but the texts and
    // counters further down are still added.
    if (table.Load_IniFile(kLayout)) {
        table.Display(layer);
        if (kite::Node* n = layer->getChildByTag(kTagScaledRow)) n->setScaleY(kScaledRowY);
        const kite::SEL_MenuHandler actions[3] = {menu_selector(SceneBattle::resultContinueConfirm),
                                                  menu_selector(SceneBattle::resultAgainCheck),
                                                  menu_selector(SceneBattle::createMoreWindow)};
        // The first three rows become buttons in this order: give up, continue, drop list. The
        // picture that Display drew for a row is removed before the button is made from the same
        // row data, or both would be shown. NumData bounds the loop for a shorter table.
        for (int row = 0; row < 3 && row < table.NumData; ++row) {
            layer->removeChildByTag(table.Data[row].Tag, true);
            SpriteButton::Data data;
            data.target = this;
            data.selector = actions[row];
            SpriteButton::createUI(layer, table.Data[row], data);
        }
    }

    // Created empty and given its text at the end of the method. The pointer is kept so that the
    // give-up confirmation can change the question in place.
    continueLabel_ = label(layer, "", 11, kite::Vec2(160, 310), kZContinue);
    if (kite::LabelTTF* stock = label(layer, MessageFormat::fill(r4MessageManager::Get_Message(1088), "持有數：%d個",
                                                                 {MessageFormat::Arg(continueCount_)}),
                                      13, kite::Vec2(225, 277), kZContinue)) {
        // Anchored at its right edge, so x 225 is where the text ends and a longer number grows to
        // the left.
        stock->setAnchorPoint(kite::Vec2(1, 0.5f));
        stock->setHorizontalAlignment(kite::kTextAlignmentRight);
    }

    // What giving up would lose: normal cards, rare cards, items, badges.
    const QuestInfo_& quest = gameData::getInstance()->questResume;
    // The badges come ready counted from the quest; the other three counters are filled from the
    // drops below.
    int counts[4] = {0, 0, 0, quest.badgesWon};
    // A negative count becomes 0 and one above kMaxCards is cut to it, so the loop stays inside
    // the cards array whatever the stored quest says.
    const int drops = quest.cardCount < 0 ? 0 : std::min(quest.cardCount, QuestInfo_::kMaxCards);
    for (int i = 0; i < drops; ++i) {
        const QuestInfo_::Card& c = quest.cards[i];
        // A "Fairy" of rarity 2 goes to counts[0] and one of rarity 3 to counts[1]; an "Item" goes
        // to counts[2] regardless of its rarity.
        if (isCard(c.entryKind)) ++counts[c.rarity < 3 ? 0 : 1];
        else if (c.entryKind == "Item") ++counts[2];
    }
    static const float kCounterX[4] = {93, 137, 181, 225};
    for (int i = 0; i < 4; ++i) {
        char text[16];
        // At least two digits: 7 is shown as "07" and 123 as "123". The buffer holds the longest
        // int with its sign.
        std::snprintf(text, sizeof text, "%02d", counts[i]);
        label(layer, text, 13, kite::Vec2(kCounterX[i], 177), kZContinue);
    }
    if (continueLabel_) continueLabel_->setString(r4MessageManager::Get_Message(1089));
}

// ---- giving up

void SceneBattle::resultContinueConfirm(kite::Ref*) {
    // A second tap while the screen slides changes nothing.
    if (!continueLayer_ || continueLayer_->numberOfRunningActions() > 0) return;
    // The layer slides out first and its contents are changed in the callback, so the player does
    // not see the buttons turn into others.
    resultWindowTransition(false, continueLayer_,
                           kite::CallFunc::create(this, callfunc_selector(SceneBattle::resultContinueConfirmSub)));
}

// Turns the continue screen into the give-up question by reusing the same layer: new label text,
// new button pictures and new targets, then the slide back in.
void SceneBattle::resultContinueConfirmSub() {
    if (!continueLayer_) return;
    resultWindowTransition(true, continueLayer_, nullptr);
    if (continueLabel_) continueLabel_->setString(kGiveUpConfirm);
    // The two buttons trade roles here. The child tagged 0 becomes the cancel and the child tagged
    // 1 the give-up. A missing child, or one of another type, gives null, and the steps below skip
    // it.
    auto* cancel = dynamic_cast<SpriteButton*>(continueLayer_->getChildByTag(0));
    auto* giveUp = dynamic_cast<SpriteButton*>(continueLayer_->getChildByTag(1));
    repaint(giveUp, "btllose_btn_givup.png");
    repaint(cancel, "cmm_cancelbtn.png");
    // Cancelling leads to resultContinue, which builds a fresh continue screen; that is what
    // restores the original pictures and targets.
    if (cancel) cancel->setTarget(this, menu_selector(SceneBattle::resultContinue));
    if (giveUp) giveUp->setTarget(this, menu_selector(SceneBattle::resultGiveupAdvise));
}

void SceneBattle::resultGiveupAdvise(kite::Ref*) {
    if (!continueLayer_ || continueLayer_->numberOfRunningActions() > 0) return;
    // The result animation is hidden while the continue screen slides out; the advice window
    // follows in the callback.
    if (SSTimelineManager* tl = timelines_[TIMELINE_RESULT]) tl->setVisible(false);
    resultWindowTransition(false, continueLayer_,
                           kite::CallFunc::create(this, callfunc_selector(SceneBattle::resultGiveupAdviseSub)));
}

// Centres the window on the 320 x 480 screen, so one of 280 x 150 rests at (20, 165), and slides
// it in. Call _Release_SBWindow first: sideWindow_ is overwritten here, and an earlier window
// would stay on the screen with nothing pointing to it.
void SceneBattle::openSideWindow(kite::Node* window) {
    const kite::Size s = window->getContentSize();
    window->setPosition((320 - s.width) / 2, (480 - s.height) / 2);
    addChild(window, kZSideWindow);
    sideWindow_ = window;
    resultWindowTransition(true, window, nullptr);
}

void SceneBattle::resultGiveupAdviseSub() {
    _Release_SBWindow();
    kite::Layer* window = UtilFunc::makeWindow(150, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!window) return;
    openSideWindow(window);
    const kite::Size s = window->getContentSize();

    if (kite::Sprite* title = kite::Sprite::create("btl_hint_ttl.png")) {
        title->setPosition(s.width / 2, s.height - 21);
        window->addChild(title);
    }
    if (kite::Sprite* face = kite::Sprite::create("btl_hint_rarud.png")) {
        face->setAnchorPoint(kite::Vec2(0, 0));
        face->setPosition(0, 10);
        window->addChild(face);
    }
    // Shared by the bubble and the hint text, so that the text stays on the bubble when either is
    // moved.
    const kite::Vec2 hintAt(s.width / 2 + 25, s.height - 70);
    if (kite::Sprite* bubble = kite::Sprite::create("btl_hint_bg1.png")) {
        bubble->setPosition(hintAt);
        window->addChild(bubble);
    }
    // A master database without hints of this kind shows none.
    const std::vector<std::string> hints = AppDatabase::Get_HintMessage(1);
    if (!hints.empty()) {
        // lrand48 returns no negative numbers, so the remainder is a valid index: a draw of 7 with
        // 3 hints picks hint 1. The emptiness check above also keeps the remainder from dividing
        // by zero.
        const std::string& hint = hints[static_cast<size_t>(lrand48()) % hints.size()];
        if (kite::LabelTTF* text = kite::LabelTTF::create(hint.c_str(), "Arial", 13, kite::Size(193, 60),
                                                          kite::kTextAlignmentLeft,
                                                          kite::kVerticalTextAlignmentCenter)) {
            text->setPosition(hintAt);
            window->addChild(text);
        }
    }
    if (MenuItemImageEx* ok = MenuItemImageEx::create("cmm_btn_ok.png", "cmm_btn_ok.png", this,
                                                      menu_selector(SceneBattle::resultGiveup))) {
        UtilFunc::setButtonSetting(ok);
        ok->setPosition(s.width / 2, 25);
        MenuEx* menu = MenuEx::create(ok, nullptr);
        menu->setPosition(0, 0);
        window->addChild(menu);
    }
}

void SceneBattle::resultGiveup(kite::Ref*) {
    // The choice is stored as a method pointer and not carried out here. The first choice stands:
    // while one is pending, further taps on this button, on continue or on the shop button change
    // nothing.
    if (!pendingResult_) pendingResult_ = &SceneBattle::_GiveUp;
}

// The common way back to the continue screen, reached from the cancel button, the shop offer's
// second button and the closing drop list. A tap during either window's slide is ignored, so a
// slide is not started twice.
void SceneBattle::resultContinue(kite::Ref*) {
    if (sideWindow_ && sideWindow_->numberOfRunningActions() > 0) return;
    if (continueLayer_ && continueLayer_->numberOfRunningActions() > 0) return;
    if (kite::Node* window = sideWindow_) {
        // Only the window that slid out goes: a newer one stays.
        resultWindowTransition(false, window, kite::CallFunc::create([this, window] {
                                   if (sideWindow_ == window) _Release_SBWindow();
                                   else window->removeFromParentAndCleanup(true);
                               }));
    } else {
        _Release_SBWindow();
    }
    // The old layer may have been hidden by the shop offer or the drop list. It is replaced and
    // not shown again, since the rebuilt layer starts out visible with its original buttons.
    if (continueLayer_)
        resultWindowTransition(false, continueLayer_,
                               kite::CallFunc::create(this, callfunc_selector(SceneBattle::createResultContinue)));
    else
        createResultContinue();
}

void SceneBattle::_Release_SBWindow() {
    // Clearing the pointer after the removal lets this be called with no window open, or twice in
    // a row, without touching a node that is gone.
    if (sideWindow_) sideWindow_->removeFromParentAndCleanup(true);
    sideWindow_ = nullptr;
}

// ---- continuing, or the shop

void SceneBattle::resultAgainCheck(kite::Ref*) {
    // With an item in stock the continue is queued at once and the screen stays. With none, the
    // screen slides out and the shop offer comes in its callback.
    if (continueCount_ > 0) {
        resultAgain();
        return;
    }
    if (!continueLayer_ || continueLayer_->numberOfRunningActions() > 0) return;
    resultWindowTransition(false, continueLayer_,
                           kite::CallFunc::create(this, callfunc_selector(SceneBattle::_Result_ContinueShop)));
}

void SceneBattle::resultAgain() {
    if (!pendingResult_) pendingResult_ = &SceneBattle::httpStartContinue;
}

void SceneBattle::_Result_ContinueShop() {
    if (SSTimelineManager* tl = timelines_[TIMELINE_RESULT]) tl->setVisible(false);
    if (continueLayer_) continueLayer_->setVisible(false);
    _Release_SBWindow();
    // The offer's first button leads to the shop and its second back to the continue screen
    // through resultContinue.
    UtilFunc::BundleCommonWindowDesc d;
    d.titleType = 3;
    d.title = r4MessageManager::Get_Message(1005);
    d.message = r4MessageManager::Get_Message(1006);
    d.fontSize = 13;
    d.alignment = 0;
    d.margin = 40;
    d.button1Type = 2;
    d.button1Text = r4MessageManager::Get_Message(1004);
    d.button1Target = this;
    d.button1Selector = menu_selector(SceneBattle::_Result_ShopButton);
    d.button2Type = 2;
    d.button2Text = r4MessageManager::Get_Message(1008);
    d.button2Target = this;
    d.button2Selector = menu_selector(SceneBattle::resultContinue);
    kite::Layer* window = UtilFunc::makeBundleCommonWindow(d);
    if (!window) return;
    openSideWindow(window);
}

void SceneBattle::_Result_ShopButton(kite::Ref*) {
    // An id of 0 means that no continue item is known, so there is nothing to go to the shop for
    // and no choice is queued.
    if (continueItem_ == 0) return;
    if (!pendingResult_) pendingResult_ = &SceneBattle::toShop;
}

void SceneBattle::toShop() {
    // Checked again because this runs later than the tap that queued it; leaving_ keeps a second
    // run from storing the battle and opening the page twice.
    if (continueItem_ == 0 || leaving_) return;
    char url[256];
    const int length = std::snprintf(url, sizeof url, "%sshops?battle_continue=1", gameData::Get_HostUrl().c_str());
    // snprintf returns the length the whole address needs, not what it wrote: 255 still fits with
    // the terminator, 256 or more means it was cut.
    if (length < 0 || length >= static_cast<int>(sizeof url)) {
        // A cut address would open some other page: the screen stays.
        Print_Msg(3, kPath, __LINE__, "shop page address too long (%d bytes): not opened", length);
        // Frees the choice, so that the buttons work again on the screen that stays.
        pendingResult_ = nullptr;
        return;
    }
    // The battle is stored and the shop flag set before leave(), while the scene's data is still
    // there to be written.
    leaving_ = true;
    _Store_BattleInfo();
    gameData::getInstance()->battleFromShop = true;
    Next_Mode(MODE_IDLE);
    // The page scene replaces this one directly: the template's leaving
    // (termScene, requests cancelled) first, so nothing of it runs late.
    leave();
    // The address is in a local array, so it can still be read here after the scene has been left.
    UtilFunc::callWebView(url, UtilFunc::WEB_VIEW_MENU_TYPE_DISABLE_HEADER, false);
}

// ---- the drop list

void SceneBattle::createMoreWindow(kite::Ref*) {
    // The tag marks an open list, including one still sliding out, so a second tap cannot open
    // another over it.
    if (getChildByTag(kTagDropList)) return;
    if (continueLayer_) continueLayer_->setVisible(false);
    pushListButton();
}

void SceneBattle::pushListButton() {
    const QuestInfo_& quest = gameData::getInstance()->questResume;
    kite::Layer* frame = DropListWindow::create(quest, dropListLayout(), this,
                                                menu_selector(SceneBattle::listSelClose), kTagDropListBar);
    if (!frame) return;
    frame->setPosition(kDropListOutX, kDropListY);
    // Has to be added under this tag before the rows are filled, because setListData looks the
    // frame up by it.
    addChild(frame, kZContinue, kTagDropList);
    frame->runAction(kite::Sequence::create(
        kite::MoveTo::create(kDropSlideSeconds, kite::Vec2(kDropListX, kDropListY)),
        kite::CallFuncND::create(this, callfuncND_selector(SceneBattle::listSlideEnd), nullptr), nullptr));
    // With three drops the rows passed are 2, 1 and 0, which puts the first drop at the top.
    const int drops = DropListWindow::rows(quest);
    // Rows count from the list's bottom: the first drop is the top row.
    for (int i = 0; i < drops; ++i) setListData(quest.cards[i], drops - 1 - i);
    ScrollView* list = DropListWindow::listOf(frame);
    kite::Node* bar = frame->getChildByTag(kTagDropListBar);
    if (list && bar) {
        // The frame owns the follower and the list merely reports to it. The direct call places
        // the bar for the starting position, before the player has scrolled at all.
        if (DropListFollower* follower = DropListFollower::create(bar)) {
            frame->addChild(follower);
            list->setDelegate(follower);
            follower->scrollViewDidScroll(list);
        }
    }
}

void SceneBattle::setListData(const QuestInfo_::Card& entry, int row) {
    DropListWindow::addRow(getChildByTag(kTagDropList), entry, row, dropListLayout());
}

void SceneBattle::listSelClose(kite::Ref*) {
    kite::Node* frame = getChildByTag(kTagDropList);
    // Closed once: a second tap while it slides out changes nothing.
    if (!frame || frame->numberOfRunningActions() > 0) return;
    // The frame itself is passed as the callback's data, which tells listSlideEnd to remove it;
    // the opening slide passes null and the frame stays.
    frame->runAction(kite::Sequence::create(
        kite::MoveTo::create(kDropSlideSeconds, kite::Vec2(kDropListOutX, kDropListCloseY)),
        kite::CallFuncND::create(this, callfuncND_selector(SceneBattle::listSlideEnd), frame), nullptr));
    AppSoundPlayer::playSE(3);
    // The continue screen is rebuilt while the list is still sliding out.
    resultContinue();
}

// Ends both slides. The data pointer is used purely as a yes or no for removing the node and is
// not read through.
void SceneBattle::listSlideEnd(kite::Node* node, void* remove) {
    if (!node) return;
    node->stopAllActions();
    if (remove) node->removeFromParentAndCleanup(true);
}

// ---- the continue

void SceneBattle::httpStartContinue() {
    // The address came from the start reply or from "restore2.rd": the
    // game server's own address or nothing (a file could name any host).
    if (!continueUrl_.empty() && HttpRequestHeaders::isGameServerUrl(continueUrl_.c_str())) {
        // connect_s hands over the reply's buffer, which has to be freed here. The body, length
        // and status are not used, and the item request below goes out either way.
        int length = 0, status = 0;
        std::free(HttpConnection::connect_s(WebRequest::kPOST, continueUrl_.c_str(), nullptr, &length, &status, false,
                                            false));
    } else {
        Print_Msg(3, kPath, __LINE__, "continue_url is not on the game server: not called");
    }
    // An id of 5 gives "items/5/use_recover_item". Even the longest int needs 35 bytes with the
    // terminator, so 64 are enough.
    char path[64];
    std::snprintf(path, sizeof path, "items/%d/use_recover_item", continueItem_);
    HttpConnection::request(this, WebRequest::kPOST, path, nullptr, this,
                            callfuncO_selector(SceneBattle::httpResponseContinue));
    Next_Mode(MODE_CONTINUE_WAIT);
}

void SceneBattle::httpResponseContinue(kite::Ref*) {
    // Cleared so that the next lost battle can take a choice again. The battle is set up before
    // the mode changes, because the line choice works on the state that _Battle_Again leaves.
    pendingResult_ = nullptr;
    _Battle_Again();
    _Release_LoseCapture();
    Next_Mode(MODE_SELECT_LINE);
}

// Brings the scene back to a first line choice with the same decks: the enemy's line and phase
// return to 0, the lines are healed, the marks and bonuses of the lost battle are cleared and the
// startup skills are built again from nothing.
void SceneBattle::_Battle_Again() {
    _Play_BGM();
    // Marks the slot of each enemy card as occupied again; the range check keeps the write inside
    // the nine slots.
    for (const SB_CARD_INFO& card : enemy_.cards)
        if (card.place >= 0 && card.place < 9) enemySlots_[card.place] = true;
    if (!timelines_[TIMELINE_LINE_SELECT]) _Create_TimeLineSelectline();
    // Set before the arrows are worked out, because they compare the player's leaders with the
    // leader of the enemy's current line.
    enemy_.line = 0;
    Change_TimeLineUserLineArrow(TIMELINE_LINE_SELECT);
    // Relies on the tags from kTagPanelLayer to kTagFadeOut being consecutive numbers. A tag added
    // between them is hidden here too.
    for (int tag = kTagPanelLayer; tag <= kTagFadeOut; ++tag)
        if (kite::Node* n = getChildByTag(tag)) n->setVisible(false);
    if (continueLayer_) continueLayer_->setVisible(false);

    // No line is chosen yet, so each heal below names its line, and each line is given its own
    // maximum.
    player_.line = -1;
    for (int line = 0; line < PLAYER_INFO::kLines; ++line)
        Heal_HP(&player_, cal_->Get_MaxHP(line), nullptr, TIMELINE_LINE_SELECT, true, line);
    hpBar_->Set_RootHPBar(true);
    hpBar_->Set_RootHPBar(false);
    _Fill_UserHP();
    _Fill_EnemyHP();
    phase_ = 0;
    phaseChoices_ = 0;
    // The counter shows the phase counted from 1, so phase 0 is displayed as 1, as in _Check_Turn.
    if (phaseCounter_) phaseCounter_->targetValue = 1;
    // Both sides lose their used lines, follow-up and revival marks and their leader bonuses. This
    // comes before the startup skills are set again, so nothing from the lost battle adds to the
    // new one.
    for (PLAYER_INFO* side : {&player_, &enemy_}) {
        for (bool& used : side->lineUsed) used = false;
        side->followUpDone = false;
        side->revived = false;
        side->leaderDamageDown = side->leaderDamageDownHp = 0.0f;
        side->leaderAttackUp = side->leaderAttackUpHp = 0.0f;
        side->leaderAttackHiUp = side->leaderAttackAllUp = 0.0f;
        side->leaderRevival = 0.0f;
    }
    _Set_EnemyAttrRoll();
    if (SSPlayer* roll = hpBar_->getAttrRoll()) roll->setFrameNo(0);
    _Remove_TimeLine(TIMELINE_RESULT);
    if (timelines_[TIMELINE_EXCHANGE]) _Remove_TimeLine(TIMELINE_EXCHANGE);
    // Emptied on both sides first, so that a skill left from the lost battle does not remain in an
    // entry that the setup below does not fill.
    for (PLAYER_INFO* side : {&player_, &enemy_})
        for (STARTUP_SKILL& s : side->startupSkills) s = STARTUP_SKILL();
    _Set_StartupSkill(skillEffects_, &player_);
    _Set_StartupSkill(skillEffects_, &enemy_);
    _Refresh_StartupSkillPhase();
    skill_->Recal_DamageDown(&player_);
    skill_->Recal_DamageDown(&enemy_);
    hpBar_->Refresh_Pinch(&player_);
    hpBar_->Refresh_Pinch(&enemy_);
    gaveUp_ = false;
    // After a loss these pairs point to nodes under the exchange timeline, which was removed
    // above, so they must not be used again.
    for (auto& pair : deathPairs_) pair = {};
}
