// The arena hub's flow: the card refresh, the "battle_arena" reply, the
// downloads, the first-visit script, the challenge and its dialogs, the deck
// panel, the ways out and the defence bookkeeping. The views are in
// SceneBattleArenaViews.cpp.
#include "Scene/SceneBattleArena.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Animation/SSController.h"
#include "Common/AppDatabase.h"
#include "Common/DarkLayer.h"
#include "Common/JSON.h"
#include "Common/MessageFormat.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/FadeLayer.h"
#include "Widgets/ItemUseView.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/MypageDeckView.h"
#include "Widgets/SpriteButton.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Screenshot.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/String.h"
#include "engine/Touch.h"
#include "engine/Sprite.h"
#include "zephra/base/net/WebRequest.h"

namespace mivet {

namespace {

using zephraBase::Net::WebRequest;

// The id of the newest defence already counted is kept under this table and column, so a later
// visit can tell new entries in the history from old ones.
const char* const kSaveTable = "save_battle_arena";
const char* const kSaveColumn = "last_history_id";

// Sound effect ids: some go straight to AppSoundPlayer::playSE, others into a button's m_SE.
constexpr int kSePopup = 13;
constexpr int kSeCancel = 3;
constexpr int kSeEntry = 9;
// Passed only to the touch lock, as the key of the exclusive control while the deck panel is up;
// the panel node itself carries kTagDeckPanel.
constexpr int kDeckPanelLockTag = 6;
// Two depths for the dark layer, one behind the dialogs' code and one for the deck panel. Both
// layers carry kTagDark, so opening either kind of window first removes the other's dark layer.
constexpr int kZDark = 10999999;
constexpr int kZDeckDark = 299;
// The AP recovery dialog's buttons and sizes.
constexpr int kTagRecoveryClose = 1;
constexpr int kTagRecoveryShop = 3;
constexpr int kTagRecoveryFirstRow = 5;  // item rows 0 to 3: tags 5 to 8
constexpr size_t kRecoveryRows = 4;
// Lies past the row tags on purpose of the arithmetic in pushRecoveryDialog: 10 - 5 gives row 5,
// which is outside rows 0 to 3, so OK closes the dialog without using an item.
constexpr int kTagRecoveryOk = 10;
constexpr int kRecoveryDialogHeight = 260;
constexpr int kRecoveryOkHeight = 130;

// Turns a null message into an empty string, because building a std::string from a null pointer is
// undefined behaviour.
std::string message(int id) {
    const char* text = r4MessageManager::Get_Message(id);
    return text ? text : "";
}

// The result may be null, so callers test it before placing the label. The anchor decides which
// point of the text setPosition refers to: {0, 1} is the top left corner, {0.5, 1} the middle of
// the top edge.
kite::LabelTTF* plainLabel(const std::string& text, float size, const kite::Vec2& anchor) {
    kite::LabelTTF* label = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (label) label->setAnchorPoint(anchor);
    return label;
}

}  // namespace

SceneBattleArena::SceneBattleArena() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

// The null checks matter because both layers may be gone already: pollDownloads deletes the
// download layer and termScene or the tutorial state deletes the script layer, each setting its
// pointer to null. termScene leaves a running download layer alone, so that case ends here.
SceneBattleArena::~SceneBattleArena() {
    if (downloadLayer_) {
        downloadLayer_->release();
        downloadLayer_->removeFromParentAndCleanup(true);
        delete downloadLayer_;
        downloadLayer_ = nullptr;
    }
    if (scriptLayer_) {
        scriptLayer_->removeFromParentAndCleanup(true);
        scriptLayer_->release();
        delete scriptLayer_;
        scriptLayer_ = nullptr;
    }
}

// ---------------------------------------------------------------- entry

void SceneBattleArena::initScene() {
    AppDatabase::Get_HttpCardData(this, callfunc_selector(SceneBattleArena::initSceneCardLoaded));
}

// Runs when the card data has arrived, and only then asks for the arena data and starts
// updateScene. The saved defence id has to be read before httpStart, since applyStartReply
// compares the history against lastDefHisId_.
void SceneBattleArena::initSceneCardLoaded() {
    cardLoaded_ = true;
    picojson::object saved = AppDatabase::DB_GetJson(kSaveTable, kSaveColumn);
    // With nothing saved, as on a first visit, lastDefHisId_ keeps its initial value.
    if (!saved.empty()) lastDefHisId_ = ArenaReply::seenIdFrom(saved);
    httpStart();
    setColor({0, 0, 0});
    setOpacity(255);
    schedule(schedule_selector(SceneBattleArena::updateScene));
}

void SceneBattleArena::httpStart() {
    HttpConnection::request(this, WebRequest::kGET, "battle_arena", nullptr, this,
                            callfuncO_selector(SceneBattleArena::httpStartResponse));
}

// A reply that is not a kite::String is passed on as null rather than dropped, so that
// applyStartReply still raises httpResponse_.
void SceneBattleArena::httpStartResponse(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    applyStartReply(text ? text->getCString() : nullptr);
}

// Copies the parsed reply into the members that the hub's views and dialogs read later. A null
// text changes none of them, yet httpResponse_ is set in both cases; without it updateScene would
// stay in kStateWaitReply for good.
void SceneBattleArena::applyStartReply(const char* text) {
    if (text) {
        ArenaReply::Reply parsed = ArenaReply::parse(text);
        info_ = std::move(parsed.top);
        stayRewardEnabled_ = parsed.stay_reward_enabled;
        rankBonusEnabled_ = parsed.rank_bonus_enabled;
        rankUpRewards_ = std::move(parsed.current_rank_up_rewards);

        // Counts from info_, so it must come after the move above, which has emptied parsed.top.
        // lastDefHisId_ is still the id from the previous visit at this point.
        ArenaReply::DefenceCount count = ArenaReply::countDefences(info_.defense_history, lastDefHisId_);
        maxDefHisId_ = count.highestId;
        newDefCount_ = count.newCount;
        // Stored id and lastDefHisId_ move together, so memory and database agree. newDefCount_ is
        // left alone, so the count found for this visit can still be shown until markDefencesSeen
        // clears it.
        if (count.saveHighest) {
            saveSeenDefenceId(maxDefHisId_);
            lastDefHisId_ = maxDefHisId_;
        }
    }
    httpResponse_ = true;
}

// Gives up the script layer and cancels the HTTP work, so that a late reply does not call back
// into a scene that is on its way out.
void SceneBattleArena::termScene() {
    if (scriptLayer_) {
        scriptLayer_->removeFromParentAndCleanup(true);
        scriptLayer_->release();
        delete scriptLayer_;
        scriptLayer_ = nullptr;
    }
    setVisible(false);
    HttpConnection::cancel();
    // The top view's entry animation holds a slot; the next screen starts clean.
    SSController::release();
}

// ---------------------------------------------------------------- states

void SceneBattleArena::setState(int state) { state_ = state; }

// The scene's state machine, run by the scheduler: wait for the reply, download, play the
// first-visit script if it is due, then stay in the hub. State -1 matches no case and parks the
// machine while a request or a scene change is pending.
void SceneBattleArena::updateScene(float dt) {
    switch (state_) {
        case kStateWaitReply:
            // httpResponse_ is only a flag set by the reply handler; the download layer is built
            // here, in the update step, and the state changes in the same step so that
            // startDownloads runs once.
            if (httpResponse_) {
                startDownloads();
                setState(kStateDownload);
            }
            break;
        case kStateDownload:
            pollDownloads();
            break;
        case kStateTutorial:
            // Removing, deleting and clearing the pointer in one go keeps this branch from running
            // again, and lets termScene and the destructor skip the layer.
            if (scriptLayer_ && scriptLayer_->Check_End()) {
                scriptLayer_->removeFromParentAndCleanup(true);
                scriptLayer_->release();
                delete scriptLayer_;
                scriptLayer_ = nullptr;
                char path[64];
                // The demo is reported as read only once the script has finished. The fixed text
                // is 37 characters and an int takes at most 11, so the path with its terminator
                // fits in 64 bytes.
                std::snprintf(path, sizeof path, "tutorials/read_demo?tutorial_demo_id=%d", kTutorialDemoId);
                HttpConnection::request(this, WebRequest::kGET, path, nullptr, this,
                                        callfuncO_selector(SceneBattleArena::demoEnd));
                // demoEnd moves on; nothing more to do here meanwhile.
                setState(-1);
            }
            break;
        // These steps repeat on each update while the hub is shown. They poll the widgets instead
        // of waiting for events, which is why myDeck can notice a panel that has hidden itself.
        case kStateHub:
            fitRankScrollView();
            updateWindowScrollBars();
            updateComboTimer();
            tintNextRankEmblem();
            myDeck();
            break;
        default:
            break;
    }
}

// The image name comes from the server's reply. One that fails isSafeImageName becomes an empty
// string, which startDownloads takes as no button to fetch.
std::string SceneBattleArena::entryButtonImage() const {
    return ArenaReply::isSafeImageName(info_.entry_button) ? info_.entry_button : std::string();
}

// Queues the music and, if the reply names one, the entry button's image, then starts the queue.
// Both requests are added before start, and pollDownloads takes over from the next update on.
void SceneBattleArena::startDownloads() {
    downloadLayer_ = new ResourcesDownloadLayer();
    downloadLayer_->create(4);
    downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_SOUND, kMusicFile);
    std::string button = entryButtonImage();
    if (!button.empty()) downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_BATTLE_ARENA, button.c_str());
    downloadLayer_->start();
    downloadLayer_->setPosition({0, 0});
    addChild(downloadLayer_, kZDownload);
}

// Any result other than done or cancelled means the queue is still working, so the method returns
// and is called again on the next update. Once it has ended, the layer is deleted before anything
// else is built.
void SceneBattleArena::pollDownloads() {
    if (!downloadLayer_) return;
    int end = downloadLayer_->checkEnd();
    if (end != DownloadQueueState_Done && end != DownloadQueueState_Cancelled) return;
    downloadLayer_->release();
    downloadLayer_->removeFromParentAndCleanup(true);
    delete downloadLayer_;
    downloadLayer_ = nullptr;
    if (end == DownloadQueueState_Cancelled) {
        // Nothing of the hub is built yet: the way back is my page.
        setState(-1);
        backSceneMypage();
        return;
    }
    // The hub is built only after the downloads are done, and before the tutorial check, because
    // startTutorial expects the script layer that initScene2 has created and positioned.
    initScene2();
    UserProfile& profile = gameData::getInstance()->userProfile;
    // The flag is cleared in the local profile before the script starts, so coming back to the
    // arena in the same session does not play it again. The server hears of it later, from the
    // tutorial state.
    if (profile.tutorialDemo[kTutorialDemoId]) {
        profile.tutorialDemo[kTutorialDemoId] = false;
        startTutorial();
        setState(kStateTutorial);
    } else {
        hubIdle();
    }
}

// Both ways into the hub end here: straight from the downloads, or through demoEnd after the
// script.
void SceneBattleArena::hubIdle() {
    setState(kStateHub);
    kite::markMoment("arena-hub-idle");  // a run's touch script waits for it: the hub takes touches
}

// Takes the touches before the script layer appears and holds them until demoEnd gives them back.
// The hub therefore stays locked through the script and also through the request that follows it.
void SceneBattleArena::startTutorial() {
    touchLock_->beginInteractionExclusiveControl(true, kTagScriptLock, this);
    if (!scriptLayer_) {
        scriptLayer_ = new ScriptLayer();
        scriptLayer_->create();
    }
    // initScene2 creates the layer without adding it to the scene; it becomes a child only when
    // there is a script to show.
    if (!scriptLayer_->getParent()) addChild(scriptLayer_, kZScript, kTagScriptLock);
    int size = 0;
    unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, kTutorialScript, size);
    scriptLayer_->Load_Script(bytes, size);
    scriptLayer_->Start();
}

// The reply's content is not looked at. Its arrival alone frees the touches, starts the arena
// music again after the script and opens the hub.
void SceneBattleArena::demoEnd(kite::Ref* reply) {
    touchLock_->endInteractionExclusiveControl();
    AppSoundPlayer::playBGM(kMusicArena);
    hubIdle();
}

// The text is worked out afresh from the end time and the current time, not by counting down, so a
// slow or skipped update does not make the timer drift.
void SceneBattleArena::updateComboTimer() {
    if (!comboTimerLabel_) return;
    std::string text = ArenaReply::comboTimeText(info_.combo_end_at, UtilFunc::getCurrentTime(false));
    comboTimerLabel_->setString(text.c_str());
}

// Works because initScene2 gives layer i both the tag i and the depth i. Other direct children of
// the scene must therefore keep their tags out of the range 0 to kFadeLayers - 1.
kite::Node* SceneBattleArena::fadeLayer(int index) const { return getChildByTag(index); }

// Returns null before initScene2 has built the top layer, or if the header could not be created;
// callers have to test for it.
r4StatusBar* SceneBattleArena::getHeader() const {
    kite::Node* top = fadeLayer(kTagFadeTop);
    return top ? dynamic_cast<r4StatusBar*>(top->getChildByTag(kTagHeader)) : nullptr;
}

void SceneBattleArena::initScene2() {
    setTouchEnabled(true);
    // Layers already present are kept, so a second run would not stack duplicates under the same
    // tag. The colour's alpha is 0, so the layers themselves start out transparent.
    for (int i = 0; i < kFadeLayers; ++i) {
        if (getChildByTag(i)) continue;
        FadeLayer* layer = FadeLayer::create({255, 255, 255, 0});
        if (layer) addChild(layer, i, i);
    }
    kite::Node* top = fadeLayer(kTagFadeTop);
    GlobalFotter* footer = GlobalFotter::create(this);
    r4StatusBar* header = r4StatusBar::create(this);
    if (header) {
        header->Create_UI(0, false, false);
        header->Set_TextString(gameData::getInstance()->Get_MarqueeText(4).c_str());
        // The header's refresh calls into the footer, which is why the footer is created first,
        // although its own UI is built later.
        if (footer) header->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
        if (top) top->addChild(header, 10, kTagHeader);
    }
    if (footer) {
        if (top) top->addChild(footer, 10, kTagFooter);
        footer->Create_UI();
    }
    createBattleArenaTop();
    // Top view and reward view are both built now and only one is shown, so switching between them
    // later is a matter of visibility.
    visibleBattleArenaTop(true);
    createReward();
    visibleReward(false);
    if (!scriptLayer_) {
        scriptLayer_ = new ScriptLayer();
        scriptLayer_->create();
    }
    float height = kite::Director::getInstance()->getWinSize().height;
    // Centres the script layer vertically: on a screen 568 high with a layer of 480, y is 284 -
    // 240 = 44.
    scriptLayer_->setPosition({0, height / 2 - scriptLayer_->getContentSize().height / 2});
    // Needs the header to be under the top layer already, because setBackFunc finds it through
    // getHeader and does nothing without it.
    setBackFunc(0);
    AppSoundPlayer::playBGM(kMusicArena);
}

// ---------------------------------------------------------------- challenge

void SceneBattleArena::selectChallenge(kite::Ref* sender) {
    int ap = gameData::getInstance()->userProfile.ap;
    if (ArenaReply::challengeFor(info_, ap) != ArenaReply::Challenge::RecoverAp) {
        createEntryDialog();
        return;
    }
    AppSoundPlayer::playSE(kSeCancel);
    removeChildByTag(kTagItemUse, true);
    ItemUseView* view = ItemUseView::create();
    if (!view) return;
    addChild(view, 200, kTagItemUse);
    view->needAp = info_.require_ap;
    // Using an item from this view leads directly to the battle, without the confirmation dialog.
    // Both callbacks are set before start, so the view has them from its first moment.
    view->usedCallback = {this, callfunc_selector(SceneBattleArena::entryExcute)};
    view->closedCallback = {this, callfunc_selector(SceneBattleArena::callUseItemWindowEnd)};
    view->start(ItemUseView::ITEM_USE_TYPE_AP, this, getHeader());
}

void SceneBattleArena::callUseItemWindowEnd() { removeChildByTag(kTagItemUse, true); }

// Builds the confirmation window for the kind of entry, slides it in and darkens the hub behind
// it. The touch lock taken here is returned by removeEntryDialog, after the window has slid out.
void SceneBattleArena::createEntryDialog() {
    AppSoundPlayer::playSE(kSePopup);
    removeChildByTag(kTagEntryDialog, true);
    removeChildByTag(kTagDark, true);
    touchLock_->beginInteractionExclusiveControl(true, kTagEntryDialog, this);

    int ap = gameData::getInstance()->userProfile.ap;
    ArenaReply::Challenge kind = ArenaReply::challengeFor(info_, ap);
    int height = ArenaReply::entryDialogHeight(kind);
    kite::Layer* window = UtilFunc::makeWindow(height, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!window) {
        // Without a window there is no button that could end the lock later, so it has to be
        // returned here or the hub would stop taking touches.
        touchLock_->endInteractionExclusiveControl();
        return;
    }
    const float w = window->getContentSize().width;
    const float h = window->getContentSize().height;
    switch (kind) {
        case ArenaReply::Challenge::EntryFreeRank: {
            if (kite::Sprite* icon = kite::Sprite::create("ico_vital.png")) {
                icon->setPosition({30, h - 30});
                window->addChild(icon);
            }
            if (kite::LabelTTF* l = plainLabel(message(1105), 12, {0, 1})) {
                l->setPosition({60, h - 12});
                window->addChild(l);
            }
            if (kite::LabelTTF* l = plainLabel(message(1106), 12, {0, 1})) {
                l->setPosition({60, h - 32});
                window->addChild(l);
            }
            break;
        }
        // Shows how many free attacks are left, as a number laid over the image; AP does not
        // appear in this variant.
        case ArenaReply::Challenge::EntryFreeAttack: {
            if (kite::Sprite* image = kite::Sprite::create("bta_vitalcount.png")) {
                image->setPosition({w / 2, h - 60});
                window->addChild(image);
            }
            if (kite::LabelTTF* l = plainLabel(std::to_string(info_.free_attack_count), 16, {0.5f, 1})) {
                l->setColor({255, 102, 153});
                l->setPosition({180, h - 51});
                window->addChild(l);
            }
            if (kite::LabelTTF* l = plainLabel(message(1107), 12, {0.5f, 1})) {
                l->setPosition({w / 2, h - 15});
                window->addChild(l);
            }
            if (kite::LabelTTF* l = plainLabel(message(1108), 12, {0.5f, 1})) {
                l->setPosition({w / 2, h - 86});
                window->addChild(l);
            }
            break;
        }
        // The entry that costs AP. selectChallenge has already sent the case of too little AP
        // elsewhere, so the remainder shown below is meant to be what is left after paying.
        default: {
            if (kite::Sprite* image = kite::Sprite::create("bta_vitalmath.png")) {
                image->setPosition({w / 2, h - 63});
                window->addChild(image);
            }
            if (kite::LabelTTF* l = plainLabel(std::to_string(ap), 12, {0.5f, 0.5f})) {
                l->setPosition({116, h - 61});
                window->addChild(l);
            }
            char after[64];
            // With 30 AP and a cost of 10 this gives "20<col=2>(-10)": the remainder, then the
            // cost as a negative number in the second colour of ColorLabelTTF.
            std::snprintf(after, sizeof after, "%d<col=2>(%d)", ap - info_.require_ap, -info_.require_ap);
            if (ColorLabelTTF* l = ColorLabelTTF::create(after, "Arial", 12, 0, 1)) {
                l->setPosition({154, h - 61});
                window->addChild(l);
            }
            if (ColorLabelTTF* l = ColorLabelTTF::create(message(1103).c_str(), "Arial", 12, 1, 0)) {
                l->setPosition({w / 2, h - 18});
                window->addChild(l);
            }
            if (kite::LabelTTF* l = plainLabel(message(1104), 12, {0.5f, 1})) {
                l->setPosition({w / 2, h - 29});
                window->addChild(l);
            }
            break;
        }
    }
    MenuItemImageEx* ok = MenuItemImageEx::create("cmm_btn_ok.png", "cmm_btn_ok.png", this,
                                                  menu_selector(SceneBattleArena::pushEntryDialog));
    MenuItemImageEx* cancel = MenuItemImageEx::create("cmm_cancelbtn.png", "cmm_cancelbtn.png", this,
                                                      menu_selector(SceneBattleArena::pushEntryDialog));
    MenuEx* menu = MenuEx::create();
    if (menu) {
        if (ok) {
            UtilFunc::setButtonSetting(ok);
            // The sound for OK comes from entryExcute, which pushEntryDialog calls for tag 0; the
            // cancel button brings its own.
            ok->m_SE = 0;
            ok->setTag(0);
            // The two buttons stand at equal distances from the middle: in a window 300 wide, OK
            // is at 90 and cancel at 210, each 60 from 150.
            ok->setPosition({w / 3 - 10, 25});
            menu->addChild(ok);
        }
        if (cancel) {
            UtilFunc::setButtonSetting(cancel);
            cancel->m_SE = kSeCancel;
            cancel->setTag(1);
            cancel->setPosition({2 * w / 3 + 10, 25});
            menu->addChild(cancel);
        }
        menu->setPosition({0, 0});
        window->addChild(menu, 1, kTagDialogMenu);
    }
    // The dialog's place is its corner, as for every layer: the anchor is
    // set, but does not move it (slid to the centre, not off the left edge).
    window->setAnchorPoint({1, 0.5f});
    window->ignoreAnchorPointForPosition(true);
    window->setPosition({320, (480 - h) / 2});
    addChild(window, kZEntryDialog, kTagEntryDialog);
    // The window starts just past the right edge of the 320 by 480 layout and ends centred. One
    // that is 300 wide and 200 high moves from x 320 to x 10, with y at 140 throughout.
    window->runAction(kite::MoveTo::create(0.2f, {(320 - w) / 2, (480 - h) / 2}));
    popupWindow_ = window;
    if (DarkLayer* dark = DarkLayer::create()) {
        addChild(dark, kZDark, kTagDark);
        dark->start();
    }
}

// Handles both buttons; tag 0 is OK and anything else only closes. The menu is switched off first,
// so that a second tap during the closing slide cannot start the entry twice.
void SceneBattleArena::pushEntryDialog(kite::Ref* sender) {
    kite::Node* window = getChildByTag(kTagEntryDialog);
    if (window) {
        if (auto* menu = dynamic_cast<kite::Menu*>(window->getChildByTag(kTagDialogMenu))) menu->setEnabled(false);
    }
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (item && item->getTag() == 0) entryExcute();
    // With no window there is no slide whose end would call removeEntryDialog, so the clean-up is
    // done directly.
    if (!window) {
        removeEntryDialog();
        return;
    }
    UtilFunc::setCommonWindowOutEaseAction(window,
                                           kite::CallFunc::create(this, callfunc_selector(SceneBattleArena::removeEntryDialog)),
                                           UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
}

// Counterpart of createEntryDialog: returns the touches, removes window and dark layer, and clears
// popupWindow_, which would otherwise point to a removed node.
void SceneBattleArena::removeEntryDialog() {
    touchLock_->endInteractionExclusiveControl();
    removeChildByTag(kTagEntryDialog, true);
    removeChildByTag(kTagDark, true);
    popupWindow_ = nullptr;
}

// Reached from the confirmation dialog and from the item view alike. battleFromQuest is cleared so
// that the battle is not taken for one started from a quest.
void SceneBattleArena::entryExcute() {
    AppSoundPlayer::playSE(kSeEntry);
    gameData::getInstance()->battleFromQuest = false;
    cardLoaded_ = false;
    SceneRoutes::replace(SceneId::Battle);
}

// ---------------------------------------------------------------- deck panel

void SceneBattleArena::toMyDeck(kite::Ref* sender) {
    touchLock_->beginInteractionExclusiveControl(true, kDeckPanelLockTag, this);
    createMyDeck();
    kite::Node* panel = getChildByTag(kTagDeckPanel);
    if (!dynamic_cast<MypageDeckView*>(panel)) {
        // No panel to close later: give the touches back now.
        closeMyDeck();
        return;
    }
    panel->setVisible(true);
    deckPanelOpen_ = true;
}

void SceneBattleArena::createMyDeck() {
    removeChildByTag(kTagDeckPanel, true);
    removeChildByTag(kTagDark, true);
    if (DarkLayer* dark = DarkLayer::create()) {
        addChild(dark, kZDeckDark, kTagDark);
        dark->start();
    }
    MypageDeckView* panel = MypageDeckView::create();
    // The dark layer is already in place at this point; toMyDeck sees that the panel is missing
    // and calls closeMyDeck, which removes it again.
    if (!panel) return;
    SpriteButton::Data edit;
    edit.target = this;
    edit.selector = menu_selector(SceneBattleArena::toDeck);
    panel->createUI(edit, gameData::getInstance()->userDeck.offensiveDeckIndex);
    panel->setVisible(false);
    panel->selectCard(1);
    addChild(panel, 200, kTagDeckPanel);
}

// The panel does not report its closing; it turns invisible. A hidden panel while deckPanelOpen_
// is set therefore means that the player has closed it, and the update step clears up after it.
void SceneBattleArena::myDeck() {
    kite::Node* panel = getChildByTag(kTagDeckPanel);
    if (panel && !panel->isVisible() && deckPanelOpen_) closeMyDeck();
}

// Also serves as the way back when the panel could not be built, so it must work with no panel
// present.
void SceneBattleArena::closeMyDeck() {
    touchLock_->endInteractionExclusiveControl();
    removeChildByTag(kTagDeckPanel, true);
    removeChildByTag(kTagDark, true);
    deckPanelOpen_ = false;
}

// ---------------------------------------------------------------- ways out

void SceneBattleArena::leaveForWebPage(const std::string& url) {
    // The page replaces this scene without the template: tear down first.
    if (isActive()) leave();
    UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
}

void SceneBattleArena::selectHelp(kite::Ref* sender) {
    // busy_ is shared by help, exchange and deck: the first tap wins and later ones are ignored
    // while the scene is changing. It is not reset on the way out.
    if (busy_) return;
    busy_ = true;
    leaveForWebPage(gameData::Get_HostUrl() + "battle_arena/help");
}

void SceneBattleArena::selectVchip(kite::Ref* sender) {
    if (busy_) return;
    busy_ = true;
    SceneRoutes::replace(SceneId::Exchange);
}

void SceneBattleArena::toDeck(kite::Ref* sender) {
    if (busy_) return;
    busy_ = true;
    // cardLoaded_ is dropped on the way to the deck, as it is in entryExcute; initSceneCardLoaded
    // sets it again after the next card fetch.
    cardLoaded_ = false;
    // The return target must be set before the scene is replaced, so that the deck scene finds it.
    SceneRoutes::setDeckReturnTarget(0);
    SceneRoutes::replace(SceneId::DeckOrganize);
}

void SceneBattleArena::backSceneMypage(kite::Ref* sender) { SceneRoutes::replace(SceneId::Mypage); }

// Kind 1 sends the back button to the arena's top view; any other value sends it to my page,
// leaving the arena.
void SceneBattleArena::setBackFunc(int kind) {
    r4StatusBar* header = getHeader();
    if (!header) return;
    if (kind == 1)
        header->Set_BackButton(this, menu_selector(SceneBattleArena::backArenaTop));
    else
        header->Set_BackButton(this, menu_selector(SceneBattleArena::backSceneMypage));
}

// ---------------------------------------------------------------- defences

void SceneBattleArena::saveSeenDefenceId(int64_t id) {
    AppDatabase::DB_SaveJson(ArenaReply::seenIdValue(id), kSaveTable, kSaveColumn);
}

// Makes the highest id seen so far the new baseline, in the database as well as in memory, and
// clears the count, so the same defences are not reported as new on the next visit.
void SceneBattleArena::markDefencesSeen() {
    saveSeenDefenceId(maxDefHisId_);
    lastDefHisId_ = maxDefHisId_;
    newDefCount_ = 0;
}

// ---------------------------------------------------------------- touches

void SceneBattleArena::touchesBegan(const kite::TouchSet& touches) {
    kite::Node* windows = fadeLayer(kTagFadeWindows);
    kite::Node* detail = windows ? windows->getChildByTag(kTagRewardDetailWindow) : nullptr;
    if (!detail || !detail->isVisible()) return;
    for (kite::Touch* touch : touches) {
        if (touch) checkRewardDetailCellTouch(touch->getLocationInView());
    }
}
void SceneBattleArena::touchesMoved(const kite::TouchSet& touches) {}
void SceneBattleArena::touchesEnded(const kite::TouchSet& touches) {}

// ---------------------------------------------------------------- replies nothing asks for

void SceneBattleArena::httpConfirmResponse(kite::Ref* reply) {}
void SceneBattleArena::httpResultResponse(kite::Ref* reply) {}
void SceneBattleArena::httpExchangeResponse(kite::Ref* reply) {}
void SceneBattleArena::httpExchangeResultResponse(kite::Ref* reply) {}
void SceneBattleArena::httpItemUseResponse(kite::Ref* reply) {}

}  // namespace mivet

namespace mivet {

// ---------------------------------------------------------------- the AP recovery dialog
// Nothing opens it; it is kept whole. The item use is an asynchronous
// request like every other of the hub's, so the game thread never waits.

void SceneBattleArena::createRecoveryDialog() {
    AppSoundPlayer::playSE(kSePopup);
    removeChildByTag(kTagEntryDialog, true);
    removeChildByTag(kTagDark, true);
    touchLock_->beginInteractionExclusiveControl(true, kTagEntryDialog, this);
    kite::Layer* window = UtilFunc::makeWindow(kRecoveryDialogHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!window) {
        touchLock_->endInteractionExclusiveControl();
        return;
    }
    const float w = window->getContentSize().width;
    const float h = window->getContentSize().height;
    UtilFunc::setCommonWindowTitle(window, message(1003).c_str(), "Arial", 14);
    MenuEx* menu = MenuEx::create();
    menu->setPosition({0, 0});
    window->addChild(menu, 1, kTagDialogMenu);
    // Limited to four rows so that they fit the window and their tags stay within 5 to 8; further
    // items in the reply are not shown.
    const size_t rows = std::min<size_t>(info_.ap_recover_items.size(), kRecoveryRows);
    for (size_t i = 0; i < rows; ++i) {
        const HTTP_RECOVERY& item = info_.ap_recover_items[i];
        // Rows are 45 apart from the top: in a window 260 high they lie at 200, 155, 110 and 65,
        // which leaves room for the close button at 25.
        const float y = h - 60 - 45 * static_cast<float>(i);
        if (kite::LabelTTF* name = plainLabel(item.name, 12, {0, 0.5f})) {
            name->setPosition({20, y + 8});
            window->addChild(name, 1);
        }
        std::string stock = MessageFormat::fill(r4MessageManager::Get_Message(1001), "持有數：%d個", {item.count});
        if (kite::LabelTTF* count = plainLabel(stock, 11, {0, 0.5f})) {
            count->setPosition({20, y - 8});
            window->addChild(count, 1);
        }
        MenuItemSpriteEx* use = UtilFunc::getMenuItemCommonButton(0, true, this,
                                                                  menu_selector(SceneBattleArena::pushRecoveryDialog));
        if (!use) continue;
        UtilFunc::addCommonButtonLabel(use, message(1110).c_str(), "Arial", 12, {255, 255, 255});
        use->setTag(kTagRecoveryFirstRow + static_cast<int>(i));
        use->setPosition({w - 70, y});
        // An item with no stock stays in the list, but its button cannot be pressed.
        use->setEnabled(item.count > 0);
        menu->addChild(use);
    }
    if (MenuItemSpriteEx* close = UtilFunc::getMenuItemCommonButton(0, false, this,
                                                                    menu_selector(SceneBattleArena::pushRecoveryDialog))) {
        UtilFunc::addCommonButtonLabel(close, message(1008).c_str(), "Arial", 12, {255, 255, 255});
        close->m_SE = kSeCancel;
        close->setTag(kTagRecoveryClose);
        close->setPosition({w / 2, 25});
        menu->addChild(close);
    }
    // Placed just past the right edge; the ease action below brings it in.
    window->setPosition({320, (480 - h) / 2});
    addChild(window, kZEntryDialog, kTagEntryDialog);
    UtilFunc::setCommonWindowInEaseAction(window, nullptr, UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
    popupWindow_ = window;
    if (DarkLayer* dark = DarkLayer::create()) {
        addChild(dark, kZDark, kTagDark);
        dark->start();
    }
}

// Serves the recovery list and its OK window, telling the buttons apart by tag. Unlike the entry
// dialog, it returns the touches and removes the dark layer at once, while the window is still
// sliding out.
void SceneBattleArena::pushRecoveryDialog(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    // A sender that is not a node counts as the close button, so an unexpected caller can never
    // use up an item.
    const int tag = item ? item->getTag() : kTagRecoveryClose;
    kite::Node* window = getChildByTag(kTagEntryDialog);
    if (window) {
        if (auto* menu = dynamic_cast<kite::Menu*>(window->getChildByTag(kTagDialogMenu))) menu->setEnabled(false);
        UtilFunc::setCommonWindowOutEaseAction(
            window, kite::CallFunc::create(this, callfunc_selector(SceneBattleArena::removeRecoveryDialog)),
            UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
    }
    removeChildByTag(kTagDark, true);
    touchLock_->endInteractionExclusiveControl();
    if (!window) popupWindow_ = nullptr;

    if (tag == kTagRecoveryShop) {
        leaveForWebPage(gameData::Get_HostUrl() + "shops");
        return;
    }
    // Tags 5 to 8 become rows 0 to 3. Close (1) gives -4 and OK (10) gives 5, and both fail the
    // range test. The list's size is tested too, before the row is used as an index.
    const int row = tag - kTagRecoveryFirstRow;
    if (row >= 0 && row < static_cast<int>(kRecoveryRows) && row < static_cast<int>(info_.ap_recover_items.size()) &&
        info_.ap_recover_items[static_cast<size_t>(row)].count > 0) {
        // The id is kept in a member because httpStartUseItem takes no argument and builds its
        // path from it.
        useItemId_ = info_.ap_recover_items[static_cast<size_t>(row)].id;
        httpStartUseItem();
    }
}

// Runs at the end of the slide. The touches and the dark layer were dealt with in
// pushRecoveryDialog, so only the window and its pointer remain.
void SceneBattleArena::removeRecoveryDialog() {
    removeChildByTag(kTagEntryDialog, true);
    popupWindow_ = nullptr;
}

void SceneBattleArena::httpStartUseItem() {
    char path[64];
    std::snprintf(path, sizeof path, "items/%d/use_recover_item.json", useItemId_);
    HttpConnection::request(this, WebRequest::kPOST, path, nullptr, this,
                            callfuncO_selector(SceneBattleArena::httpUseItemResponse));
}

void SceneBattleArena::httpUseItemResponse(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    // Only a status-200 reply reaches here; a failure text holds none of the keys.
    picojson::object values = JSON::JSONParse(text ? text->getCString() : nullptr);
    // The new AP value is what marks a successful use. Without it nothing is stored or shown, and
    // the profile keeps its old AP.
    if (!values.count("after_status_point")) return;
    useItemName_ = JSON::getString(values, "item_name");
    useItemType_ = JSON::getString(values, "item_type");
    useItemBeforeAp_ = JSON::getInteger(values, "before_status_point");
    useItemAfterAp_ = JSON::getInteger(values, "after_status_point");
    createRecoveryDialogOK();
}

// Confirms the item's use and also writes the new AP to the profile. That step stands outside the
// window block, so the profile and the header are updated even if no window could be made.
void SceneBattleArena::createRecoveryDialogOK() {
    removeChildByTag(kTagEntryDialog, true);
    removeChildByTag(kTagDark, true);
    touchLock_->beginInteractionExclusiveControl(true, kTagEntryDialog, this);
    kite::Layer* window = UtilFunc::makeWindow(kRecoveryOkHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (window) {
        const float w = window->getContentSize().width;
        const float h = window->getContentSize().height;
        UtilFunc::setCommonWindowTitle(window, message(1111).c_str(), "Arial", 14);
        std::string used = MessageFormat::fill(r4MessageManager::Get_Message(1112), "使用了「%s」。", {useItemName_});
        // The rise is the difference of the two values in the reply: from 20 to 70 AP it reads 50.
        std::string rise = MessageFormat::fill(r4MessageManager::Get_Message(1113), "AP回復了%d。",
                                               {useItemAfterAp_ - useItemBeforeAp_});
        if (kite::LabelTTF* l = plainLabel(used, 12, {0.5f, 0.5f})) {
            l->setPosition({w / 2, h - 50});
            window->addChild(l, 1);
        }
        if (kite::LabelTTF* l = plainLabel(rise, 12, {0.5f, 0.5f})) {
            l->setPosition({w / 2, h - 70});
            window->addChild(l, 1);
        }
        MenuEx* menu = MenuEx::create();
        menu->setPosition({0, 0});
        window->addChild(menu, 1, kTagDialogMenu);
        if (MenuItemImageEx* ok = MenuItemImageEx::create("cmm_btn_ok.png", "cmm_btn_ok.png", this,
                                                          menu_selector(SceneBattleArena::pushRecoveryDialog))) {
            UtilFunc::setButtonSetting(ok);
            ok->setTag(kTagRecoveryOk);
            ok->setPosition({w / 2, 25});
            menu->addChild(ok);
        }
        window->setPosition({(320 - w) / 2, (480 - h) / 2});
        addChild(window, kZEntryDialog, kTagEntryDialog);
        popupWindow_ = window;
    }
    if (DarkLayer* dark = DarkLayer::create()) {
        addChild(dark, kZDark, kTagDark);
        dark->start();
    }
    // The value from the reply is assigned, not added, so the profile takes over the server's
    // figure whatever it held before. The header is refreshed after that, so that it shows the new
    // value.
    gameData::getInstance()->userProfile.ap = useItemAfterAp_;
    if (r4StatusBar* header = getHeader()) header->Update_Status();
}

// Colours the part between the first two '#' marks and lays the pieces side by side. "ab#cd#ef"
// has marks at 2 and 5 and yields "ab", a pink "cd" and "ef"; the marks themselves are not drawn.
kite::Node* SceneBattleArena::setLabelColorTag(const std::string& text, int size) {
    kite::Node* holder = kite::Node::create();
    const size_t first = text.find('#');
    const size_t second = first == std::string::npos ? std::string::npos : text.find('#', first + 1);
    std::vector<std::pair<std::string, bool>> parts;  // text, coloured
    // With no mark, or only one, the text stays in one piece and uncoloured, and a single '#' is
    // shown as it stands. Marks after the second also remain visible, as part of the last piece.
    if (second == std::string::npos) {
        parts.push_back({text, false});
    } else {
        parts.push_back({text.substr(0, first), false});
        parts.push_back({text.substr(first + 1, second - first - 1), true});
        parts.push_back({text.substr(second + 1), false});
    }
    float x = 0;
    for (const auto& part : parts) {
        kite::LabelTTF* label = plainLabel(part.first, static_cast<float>(size), {0, 0});
        if (!label) continue;
        if (part.second) label->setColor({255, 102, 204});
        label->setPosition({x, 0});
        holder->addChild(label);
        // Each label starts where the previous one ended, so x finally holds the total width,
        // which becomes the holder's width and lets callers align the whole line.
        x += label->getContentSize().width;
    }
    holder->setContentSize({x, static_cast<float>(size + 1)});
    return holder;
}

}  // namespace mivet
