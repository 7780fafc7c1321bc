// The deck organize scene: entry, the per-frame machine, the two modes, the
// strip, the windows and the ways out.
#include "Scene/SceneDeckOrganize.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/AppDatabase.h"
#include "Common/DarkLayer.h"
#include "Common/OrderTableDisplay.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/DeckOrganizeRules.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/CardDetail.h"
#include "Widgets/CardPicture.h"
#include "Widgets/DeckDragMenu.h"
#include "Widgets/DeckScrollView.h"
#include "Widgets/DragMenu.h"
#include "Widgets/SortWindow.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/UserDeckView.h"
#include "Widgets/WidgetSound.h"
#include "engine/Director.h"
#include "engine/Screenshot.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/MenuItemSprite.h"
#include "engine/Sprite.h"
#include "engine/ActionInstant.h"

// Chooses where the back button leads. It is static, so it can be set before the scene object
// exists; the code below only reads it, in toSceneArena, and its value therefore carries over from
// one visit to the next.
int mivet::SceneDeckOrganize::_directJump = 0;

namespace mivet {

namespace {

using zephraBase::Net::WebRequest;

// The two tints of the save button: white when the deck may be saved, grey when it may not.
constexpr kite::Color3B kWhite{255, 255, 255};
constexpr kite::Color3B kGrey{166, 166, 166};
// The buttons that are switched off as a group while a card is dragged out of the strip.
constexpr int kOrganizeButtons[] = {SceneDeckOrganize::kButtonSave, SceneDeckOrganize::kButtonStop,
                                    SceneDeckOrganize::kButtonTabAll, SceneDeckOrganize::kButtonTab1,
                                    SceneDeckOrganize::kButtonTab2, SceneDeckOrganize::kButtonTab3,
                                    SceneDeckOrganize::kButtonSort};
// The tab highlights of the organize panel. listChangeSub shows the one that belongs to the chosen
// tab and hides the others.
constexpr int kHighlightBoxes[] = {20, 19, 17, 18};
constexpr float kListW = 320, kListH = 120;
const kite::Vec2 kListStart(60, 70);
const kite::Vec2 kListStep(60, 0);
const kite::Vec2 kListAt(0, 20);
const kite::Vec2 kSortLabelAt(95, 138);
const kite::Vec2 kNoCardAt(160, 100);
// These orders apply among siblings only. On the root, the strip (290) lies above the panel layers
// (200), its arrows (291) just above it, and the floating card (1000) on top. Each dark layer sits
// one below its window: 499 under 500, 299 under 300. The common window is a child of the scene,
// so it covers the whole root, which has order 0.
constexpr int kZPanel = 400, kZList = 290, kZLayers = 200, kZFooter = 300, kZHeader = 300, kZSort = 500,
              kZSortDark = 499, kZArrows = 291, kZNoCard = 200, kZFloating = 1000, kZLoading = 999,
              kZDownload = 1000, kZWindow = 300, kZWindowDark = 299, kZSortLabel = 300;

// Turns a missing message into an empty text, so callers can hand the result on without a null
// check.
const char* message(int id) {
    const char* text = r4MessageManager::Get_Message(id);
    return text ? text : "";
}

// A lock tag no layer carries: nothing under the root takes touches.
constexpr int kNoLayer = -2;

}  // namespace

SceneDeckOrganize::SceneDeckOrganize() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

// Catches what is left when the scene goes early, for example during the download, which termScene
// does not clean up. Both helpers test their pointer and clear it, so calling them again does
// nothing.
SceneDeckOrganize::~SceneDeckOrganize() {
    removeDownloadLayer();
    removeScriptLayer();
}

// ---------------------------------------------------------------- accessors

kite::Node* SceneDeckOrganize::getLayer(int tag) const {
    // Searches below the root only. The script layer, the loading animation and the common window
    // with its dark layer are children of the scene itself and are not found here. Null until
    // STATE_DOWNLOAD has made the root.
    kite::Node* root = getChildByTag(kTagRoot);
    return root ? root->getChildByTag(tag) : nullptr;
}

// Like the getters below, this looks the node up by tag on each call and gives null until the
// state machine has built it, so callers have to test the result.
UserDeckView* SceneDeckOrganize::getUserDeckView() const { return dynamic_cast<UserDeckView*>(getLayer(kTagPanel)); }

DeckScrollView* SceneDeckOrganize::getDeckScroll() const { return dynamic_cast<DeckScrollView*>(getLayer(kTagList)); }

DragMenu* SceneDeckOrganize::getFloatingMenu() const { return dynamic_cast<DragMenu*>(getLayer(kTagFloating)); }

SortWindow* SceneDeckOrganize::getSortWindow() const { return dynamic_cast<SortWindow*>(getLayer(kTagSort)); }

kite::Node* SceneDeckOrganize::getOpenWindow() const { return getChildByTag(kTagWindow); }

// The slot is taken from the deck the panel currently shows, not from the main deck.
DeckDragMenu* SceneDeckOrganize::getDeckMenu(int slot) const {
    UserDeckView* panel = getUserDeckView();
    return panel ? panel->getDeckMenu(panel->getCurrentDeck(), slot) : nullptr;
}

CardDetail* SceneDeckOrganize::getCardDetail() const {
    UserDeckView* panel = getUserDeckView();
    return panel ? panel->getCardDetail() : nullptr;
}

// Without a panel the result is a default slot value.
UserDeckSub SceneDeckOrganize::getCurrentDeckSub(int slot) const {
    UserDeckView* panel = getUserDeckView();
    return panel ? panel->getCurrentDeckSub(slot) : UserDeckSub();
}

// Also null when the box is still a plain sprite, that is, when replaceByButton has not turned it
// into a button.
SpriteButton* SceneDeckOrganize::getButton(int panelTag, int buttonTag) const {
    kite::Node* layer = getLayer(panelTag);
    return layer ? dynamic_cast<SpriteButton*>(layer->getChildByTag(buttonTag)) : nullptr;
}

// ---------------------------------------------------------------- entry

void SceneDeckOrganize::initScene() {
    gameData* gd = gameData::getInstance();
    // The event id is zero while this scene runs. toSceneArena puts the saved value back, and only
    // on the way to the quest selection.
    savedEventId_ = gd->eventId;
    gd->eventId = 0;
    // The state machine does not start here: initSceneIni, the callback of this request, schedules
    // updateScene.
    AppDatabase::Get_HttpCardData(this, callfunc_selector(SceneDeckOrganize::initSceneIni));
    downloadLayer_ = new ResourcesDownloadLayer();
    downloadLayer_->create(4);
    const UserDeck& decks = *gd->getUserDeck();
    // Used slots of all decks are queued, not just those of the deck shown first. A slot names its
    // card by the user's own card id.
    for (int d = 0; d < UserDeck::kDecks; ++d) {
        for (int s = 0; s < UserDeck::kSlots; ++s) {
            const UserDeckSub& slot = decks.slot(d, s);
            if (!UtilFunc::isEnableDeckSub(slot)) continue;
            for (int size : {UtilFunc::CARD_SIZE_T1, UtilFunc::CARD_SIZE_L3})
                downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_CARD, UtilFunc::getFairyFilename(slot.userFairyId, size));
        }
    }
    // Owned cards are named by master id and limit-break count instead, in the same two sizes: the
    // small one for the strip and slots, the large one besides.
    for (const FairyCardInfo& card : gd->ownedCards)
        for (int size : {UtilFunc::CARD_SIZE_T1, UtilFunc::CARD_SIZE_L3})
            downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_CARD,
                                             UtilFunc::getMasterFairyFilename(card.fairyId, size, card.limitBreakCount));
    // A sound without a file name is left out of the queue.
    for (int se : {kSeDrop, kSeClear, kSeSave})
        if (const char* name = AppSoundPlayer::getSeName(se)) downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_SOUND, name);
    downloadLayer_->start();
    addChild(downloadLayer_, kZDownload);
}

void SceneDeckOrganize::initSceneIni() {
    setColor({0, 0, 0});
    setOpacity(255);
    // The script layer is prepared here but joins the scene only in startTutorial. The guard keeps
    // a second call from making another one.
    if (!scriptLayer_) {
        scriptLayer_ = new ScriptLayer();
        scriptLayer_->create();
        const float height = kite::Director::getInstance()->getWinSize().height;
        // Centres the layer vertically: a window height of 480 and a layer height of 400 give 240
        // - 200 = 40.
        scriptLayer_->setPosition(kite::Vec2(0, height / 2 - scriptLayer_->getContentSize().height / 2));
    }
    // The first state has to be in place before the first frame update arrives.
    state_ = STATE_DOWNLOAD;
    schedule(schedule_selector(SceneDeckOrganize::updateScene));
}

void SceneDeckOrganize::removeDownloadLayer() {
    if (!downloadLayer_) return;
    downloadLayer_->release();
    downloadLayer_->removeFromParentAndCleanup(true);
    delete downloadLayer_;
    downloadLayer_ = nullptr;
}

// Called when the tutorial ends, from termScene and from the destructor; after the first call the
// others find a null pointer and return.
void SceneDeckOrganize::removeScriptLayer() {
    if (!scriptLayer_) return;
    scriptLayer_->removeFromParentAndCleanup(true);
    scriptLayer_->release();
    delete scriptLayer_;
    scriptLayer_ = nullptr;
}

// ---------------------------------------------------------------- states

void SceneDeckOrganize::updateScene(float) {
    // One state is handled per frame, and each building state ends with a return, so the
    // construction is spread over several frames. The order matters: the panel must exist before
    // it is filled, the strip before the bars switch touches on, and the root stays hidden until
    // STATE_BARS. STATE_WAIT falls to the default branch and idles until demoEnd moves on.
    switch (state_) {
        case STATE_DOWNLOAD: {
            // A missing layer counts as finished and a cancelled download also lets the scene go
            // on; any other result means asking again next frame.
            const int end = downloadLayer_ ? downloadLayer_->checkEnd() : DownloadQueueState_Done;
            if (end != DownloadQueueState_Done && end != DownloadQueueState_Cancelled) return;
            removeDownloadLayer();
            kite::Layer* root = kite::Layer::create();
            if (!root) return;
            // Everything built in the next states hangs below this hidden root, so the player sees
            // the loading animation and not a half-built screen.
            root->setVisible(false);
            addChild(root, 0, kTagRoot);
            loading_ = SSController::load(kLoadingSlot, kLoadingAnimation, nullptr);
            // The animation is optional: without it the scene is built all the same.
            if (loading_) {
                loading_->setLoop(0);
                loading_->setPosition(kite::Vec2(160, 240));
                addChild(loading_, kZLoading, kTagLoading);
            }
            state_ = STATE_CONFIRM_PANEL;
            return;
        }
        case STATE_CONFIRM_PANEL:
            createDeckConfirm();
            state_ = STATE_DECK_PANEL;
            return;
        case STATE_DECK_PANEL: {
            auto* panel = new UserDeckView();
            panel->setClearCallback(this, menu_selector(SceneDeckOrganize::clearDeck));
            panel->setPosition(kite::Vec2(0, kConfirmY));
            // Touches stay off until STATE_BARS, as the panel is still empty here.
            panel->setTouchEnabled(false);
            if (kite::Node* root = getChildByTag(kTagRoot)) root->addChild(panel, kZPanel, kTagPanel);
            state_ = STATE_DECK_BUILD;
            return;
        }
        case STATE_DECK_BUILD:
            if (UserDeckView* panel = getUserDeckView()) {
                // Asked once per frame until it reports true; only then may the following states
                // use the deck's contents.
                if (panel->createUI2(0)) state_ = STATE_MAIN_DECK;
            }
            return;
        case STATE_MAIN_DECK: {
            UserDeckView* panel = getUserDeckView();
            panel->setLockRoot(this);
            // The scene opens on the main deck, whatever deck the panel was built with.
            panel->deckChangeSub(panel->getUserDeck().mainDeckIndex, false);
            // The card detail can leave the scene by itself; through this callback that way out
            // also runs termScene, which saves and posts the decks.
            panel->setReplaceCallback(this, callfunc_selector(SceneDeckOrganize::termScene));
            state_ = STATE_ORGANIZE_PANEL;
            return;
        }
        case STATE_ORGANIZE_PANEL:
            createDeckScroll();
            state_ = STATE_BARS;
            return;
        case STATE_BARS: {
            kite::Node* root = getChildByTag(kTagRoot);
            UserDeckView* panel = getUserDeckView();
            // Touches are enabled only now that panel and strip both exist.
            setTouchEnabled(true);
            panel->setTouchEnabled(true);
            GlobalFotter* footer = GlobalFotter::create(this);
            if (footer) {
                root->addChild(footer, kZFooter, kTagFooter);
                footer->Create_UI();
            }
            if (r4StatusBar* header = r4StatusBar::create(this)) {
                header->Create_UI(r4StatusBar::STATUS_BAR_MODE_BACK, false, false);
                header->Set_Title(kTitle);
                header->Set_TextString(gameData::getInstance()->Get_MarqueeText(static_cast<MarqueeTextType>(kMarqueeKind)).c_str());
                if (footer) header->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
                header->Set_BackButton(this, menu_selector(SceneDeckOrganize::toSceneArena));
                // The header hangs on the footer if there is one, so hiding the footer in organize
                // mode hides the header with it. toDeckConfirm looks for the header in the same
                // place.
                if (footer) footer->addChild(header, kZHeader, kTagHeader);
                else root->addChild(header, kZHeader, kTagHeader);
            }
            // Music that is already playing is left alone.
            if (!AppSoundPlayer::isBgmPlaying()) AppSoundPlayer::playBGM(kMusic);
            UserProfile& profile = gameData::getInstance()->userProfile;
            if (profile.tutorialDemo[UserProfile::DEMO_DECK_ORGANIZE]) {
                // The flag is cleared when the tutorial starts, not when it ends, so coming back
                // to this scene does not start it again. The server is told separately after the
                // script has run.
                profile.tutorialDemo[UserProfile::DEMO_DECK_ORGANIZE] = false;
                startTutorial();
                state_ = STATE_TUTORIAL;
            } else {
                state_ = STATE_BUTTONS;
            }
            // The switch from loading to the finished screen: both changes happen in the same
            // frame.
            root->setVisible(true);
            if (loading_) loading_->setVisible(false);
            return;
        }
        case STATE_TUTORIAL:
            if (scriptLayer_ && scriptLayer_->Check_End()) {
                // Dropping the layer and leaving this state keeps the request below from being
                // sent again on the next frame.
                removeScriptLayer();
                char path[64];
                // The fixed part has 37 characters; with the longest int (11) and the final zero
                // that makes 49, which fits into 64.
                std::snprintf(path, sizeof path, "tutorials/read_demo?tutorial_demo_id=%d", kTutorialDemo);
                HttpConnection::request(this, WebRequest::kGET, path, nullptr, this,
                                        callfuncO_selector(SceneDeckOrganize::demoEnd));
                state_ = STATE_WAIT;  // demoEnd goes on
            }
            return;
        case STATE_BUTTONS:
            // The counterpart of createDeckConfirm, which made both buttons insensitive while the
            // screen was being built.
            for (int tag : {kButtonOrganize, kButtonAuto})
                if (SpriteButton* b = getButton(kTagConfirm, tag)) b->setTouchEnable(true, false);
            state_ = STATE_IDLE;
            kite::markMoment("deck-organize-idle");  // a run's touch script waits for it
            return;
        case STATE_IDLE: {
            // The drag is handled before the save check, so the button already reflects a card
            // dropped in this frame.
            listDragUpdate();
            if (SortWindow* sort = getSortWindow()) sort->update();
            saveButtonCheck();
            UserDeckView* panel = getUserDeckView();
            // In confirm mode a tap on a slot works like the organize button. The mark is cleared
            // afterwards, or the scene would enter organize mode again right after returning to
            // confirm mode.
            if (panel && panel->isSlotTapped() && panel->getMode() == 0) {
                toDeckOrganize();
                panel->clearSlotTapped();
            }
            return;
        }
        default:
            return;
    }
}

void SceneDeckOrganize::startTutorial() {
    // From here until demoEnd only the layer tagged kTagScript takes touches, so the player cannot
    // operate the deck behind the tutorial.
    touchLock_->beginInteractionExclusiveControl(true, kTagScript, this);
    if (!scriptLayer_) {
        scriptLayer_ = new ScriptLayer();
        scriptLayer_->create();
    }
    // The same constant serves as drawing order and as tag; the tag is what the touch lock above
    // goes by. A layer that already has a parent is not added again.
    if (!scriptLayer_->getParent()) addChild(scriptLayer_, kTagScript, kTagScript);
    int size = 0;
    unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, kTutorialScript, size);
    scriptLayer_->Load_Script(bytes, size);
    scriptLayer_->Start();
}

// The answer to the tutorial request. Its contents are not looked at: the scene moves to
// STATE_BUTTONS and releases the lock taken in startTutorial.
void SceneDeckOrganize::demoEnd(kite::Ref*) {
    AppSoundPlayer::playBGM(kMusic);
    state_ = STATE_BUTTONS;
    touchLock_->endInteractionExclusiveControl();
}

// ---------------------------------------------------------------- panels

SpriteButton* SceneDeckOrganize::replaceByButton(kite::Node* layer, const OrderTable& table, int box,
                                                 kite::SEL_MenuHandler handler, int se) {
    for (int r = 0; r < table.NumData; ++r) {
        const OT_INFO& row = table.Data[r];
        // The first row with this box number and a type other than 0 supplies the button; the
        // sprite drawn from the table is taken away first, so that the two do not lie on top of
        // each other. If no row fits, the sprite stays and the result is null.
        if (row.Tag != box || row.Type == 0) continue;
        layer->removeChildByTag(box, true);
        SpriteButton::Data data;
        data.target = this;
        data.selector = handler;
        SpriteButton* b = SpriteButton::createUI(layer, row, data);
        // A sound number of 0 leaves the button's own setting alone.
        if (b && se > 0) b->setSE(se);
        return b;
    }
    return nullptr;
}

void SceneDeckOrganize::createDeckConfirm() {
    kite::Node* root = getChildByTag(kTagRoot);
    kite::Layer* layer = kite::Layer::create();
    if (!root || !layer) return;
    root->addChild(layer, kZLayers, kTagConfirm);
    confirmTable_.Load_IniFile(kConfirmLayout);
    // The whole table is drawn first; the two boxes that have to react are then exchanged for
    // buttons.
    OrderTableDisplay::Display(confirmTable_, layer);
    const struct {
        int box;
        kite::SEL_MenuHandler handler;
    } buttons[] = {{kButtonOrganize, menu_selector(SceneDeckOrganize::toDeckOrganize)},
                   {kButtonAuto, menu_selector(SceneDeckOrganize::autoDeckCopy)}};
    for (const auto& b : buttons)
        if (SpriteButton* button = replaceByButton(layer, confirmTable_, b.box, b.handler, 0))
            button->setTouchEnable(false, false);
}

void SceneDeckOrganize::createDeckScroll() {
    kite::Node* root = getChildByTag(kTagRoot);
    kite::Layer* layer = kite::Layer::create();
    if (!root || !layer) return;
    // 1. The organize panel with the sort label.
    layer->setVisible(false);
    // Hidden until toDeckOrganize shows it.
    root->addChild(layer, kZLayers, kTagOrganize);
    // Comparison and label are taken from the same order constant and have to be changed together,
    // as setSortType does.
    sortCompare_ = UtilFunc::getCompFairyFunc(UtilFunc::COMP_FAIRY_TOTAL_ABILITY_BIG);
    sortLabel_ = kite::LabelTTF::create(UtilFunc::getSortText(UtilFunc::COMP_FAIRY_TOTAL_ABILITY_BIG), "Arial", 13);
    if (sortLabel_) {
        sortLabel_->setAnchorPoint(kite::Vec2(0, 0));
        sortLabel_->setHorizontalAlignment(kite::kTextAlignmentLeft);
        sortLabel_->setPosition(kSortLabelAt);
        layer->addChild(sortLabel_, kZSortLabel, kTagSortLabel);
    }
    organizeTable_.Load_IniFile(kOrganizeLayout);
    OrderTableDisplay::Display(organizeTable_, layer);
    // 2. Boxes 3 and 2 become the strip's arrows on the root.
    const struct {
        int box, tag;
        kite::Sprite** out;
    } arrows[] = {{kBoxLeftArrow, kTagLeftArrow, &leftArrow_}, {kBoxRightArrow, kTagRightArrow, &rightArrow_}};
    // The arrows cannot stay on the panel layer: it lies at 200, below the strip at 290, which
    // would cover them. Each is copied with the box's texture, texture area and position, put on
    // the root at 291, and the original box is removed.
    for (const auto& a : arrows) {
        auto* box = dynamic_cast<kite::Sprite*>(layer->getChildByTag(a.box));
        if (!box) continue;
        kite::Sprite* arrow = kite::Sprite::createWithTexture(box->getTexture(), box->getTextureRect());
        if (arrow) {
            arrow->setPosition(box->getPosition());
            arrow->setVisible(false);
            root->addChild(arrow, kZArrows, a.tag);
            *a.out = arrow;
        }
        layer->removeChild(box, true);
    }
    // 3. The no-card label.
    noCardLabel_ = kite::LabelTTF::create(message(kNoCardMessage), "Arial", 20);
    if (noCardLabel_) {
        noCardLabel_->setPosition(kNoCardAt);
        // Starts hidden; checkListNum decides whether it shows once the strip has been filled.
        noCardLabel_->setVisible(false);
        root->addChild(noCardLabel_, kZNoCard, kTagNoCard);
    }
    // 4. The seven buttons.
    const struct {
        int box;
        kite::SEL_MenuHandler handler;
        int se;
    } buttons[] = {{kButtonSave, menu_selector(SceneDeckOrganize::pushSaveBtn), kSeSave},
                   {kButtonStop, menu_selector(SceneDeckOrganize::stopOrganize), kSeStop},
                   {kButtonTabAll, menu_selector(SceneDeckOrganize::listChangeAll), kSeTab},
                   {kButtonTab1, menu_selector(SceneDeckOrganize::listChange1), kSeTab},
                   {kButtonTab2, menu_selector(SceneDeckOrganize::listChange2), kSeTab},
                   {kButtonTab3, menu_selector(SceneDeckOrganize::listChange3), kSeTab},
                   {kButtonSort, menu_selector(SceneDeckOrganize::visibleSort), 0}};
    for (const auto& b : buttons) replaceByButton(layer, organizeTable_, b.box, b.handler, b.se);
    // 5. The floating drag menu.
    DragMenu* floating = DeckScrollView::createFloatingMenu();
    // Made before the strip, because the strip is given the pointer when it is created.
    if (floating) root->addChild(floating, kZFloating, kTagFloating);
    // 6. The strip: owned cards that are no material, highest HP + attack first.
    std::vector<FairyCardInfo> cards;
    const std::vector<FairyCardInfo>& owned = gameData::getInstance()->ownedCards;
    cards.reserve(owned.size());
    for (const FairyCardInfo& c : owned)
        if (!UtilFunc::isSozaiCard(c)) cards.push_back(c);
    std::sort(cards.begin(), cards.end(), sortCompare_);
    DeckScrollView* list = DeckScrollView::create(kite::Size(kListW, kListH), cards, static_cast<int>(cards.size()),
                                                  kListStart, kListStep, floating);
    if (!list) return;
    list->setContentSize(kite::Size(static_cast<float>(owned.size()) * kListStep.x + kListStart.x, kListH));
    list->setPosition(kListAt);
    // The strip calls disableTouchMode through this target. The counterpart, enableTouchMode, is
    // called from listDragUpdate when the touch has ended.
    list->setDragMenuTarget(this, callfunc_selector(SceneDeckOrganize::disableTouchMode));
    list->setDirection(kite::kScrollViewDirectionHorizontal);
    // Like the organize panel, the strip stays unseen and insensitive until organize mode begins.
    list->setVisible(false);
    list->setTouchEnabled(false);
    root->addChild(list, kZList, kTagList);
}

// ---------------------------------------------------------------- modes

void SceneDeckOrganize::toDeckConfirm() {
    // Changes only what is shown and what takes touches; the deck itself is left as it is. A
    // caller that wants to drop the changes has to restore the deck first, as stopOrganize does.
    UserDeckView* panel = getUserDeckView();
    DeckScrollView* list = getDeckScroll();
    if (!panel) return;
    panel->changeUI(0);
    panel->setPositionY(kConfirmY);
    if (panel->getCardDetail()) panel->invisibleCardDetail();
    if (list) {
        list->setVisible(false);
        list->setTouchEnabled(false);
        list->reset();
    }
    if (kite::Node* n = getLayer(kTagOrganize)) n->setVisible(false);
    if (kite::Node* n = getLayer(kTagConfirm)) n->setVisible(true);
    // These three hang on the root and not on the organize panel, so hiding the panel above does
    // not hide them.
    for (kite::Node* n : {static_cast<kite::Node*>(leftArrow_), static_cast<kite::Node*>(rightArrow_),
                          static_cast<kite::Node*>(noCardLabel_)})
        if (n) n->setVisible(false);
    // The reverse of the settings in toDeckOrganize; a change to one of the two functions usually
    // needs its match in the other.
    panel->set3x3TouchEnable(true);
    panel->setDragFlag(false);
    panel->setTouchEnabled(true);
    if (kite::Node* footer = getLayer(kTagFooter)) footer->setVisible(true);
    if (kite::Node* page = panel->getDeckInfoLayer()) page->setPosition(kite::Vec2(0, 0));
    if (kite::Node* footer = getLayer(kTagFooter))
        if (auto* header = dynamic_cast<r4StatusBar*>(footer->getChildByTag(kTagHeader)))
            header->Set_BackButton(this, menu_selector(SceneDeckOrganize::toSceneArena));
}

void SceneDeckOrganize::toDeckOrganize(kite::Ref*) {
    UserDeckView* panel = getUserDeckView();
    DeckScrollView* list = getDeckScroll();
    // Without the mode test a second call during organizing would overwrite the backup with the
    // half-changed deck, and stopping could no longer undo the changes.
    if (!panel || panel->getMode() == 1) return;
    setSaveBtnEnable(true);
    if (list) {
        list->setVisible(true);
        list->setTouchEnabled(true);
    }
    panel->changeUI(1);
    panel->setPositionY(0);
    panel->set3x3TouchEnable(false);
    panel->setDragFlag(true);
    panel->setTouchEnabled(false);
    if (kite::Node* footer = getLayer(kTagFooter)) footer->setVisible(false);
    if (kite::Node* n = getLayer(kTagConfirm)) n->setVisible(false);
    if (kite::Node* n = getLayer(kTagOrganize)) n->setVisible(true);
    // A copy of all decks as they were on entry, taken before any card can be moved; stopOrganize
    // puts it back.
    backupDeck_ = panel->getUserDeck();
    // First the strip is rebuilt without the cards of the current deck, then the tab filter is
    // applied to what remains.
    setCardList();
    listChangeAll();
    if (panel->getCardDetail()) panel->invisibleCardDetail();
    if (SortWindow* sort = getSortWindow()) sort->setVisible(false);
}

// ---------------------------------------------------------------- the strip

void SceneDeckOrganize::setCardList() {
    // Starts from the full strip each time instead of tracking single changes: all items come
    // back, then those in the current deck are taken out. With 12 cards and 5 of them in the deck,
    // 7 remain. Cards used only in other decks are not taken out here.
    DeckScrollView* list = getDeckScroll();
    UserDeckView* panel = getUserDeckView();
    if (!list || !panel) return;
    list->restoreItem();
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) {
        const UserDeckSub value = panel->getCurrentDeckSub(slot);
        if (!UtilFunc::isEnableDeckSub(value)) continue;
        // Only the user's card id is filled in, so that is what the strip has to find the item by.
        FairyCardInfo card;
        card.userFairyId = value.userFairyId;
        list->eraseItem(card);
    }
    // Closes the gaps that the removed items leave.
    list->plugItem();
}

void SceneDeckOrganize::listChangeSub(int tab, bool toStart) {
    DeckScrollView* list = getDeckScroll();
    UserDeckView* panel = getUserDeckView();
    if (!list || !panel) return;
    // Remembered so that resetScroll can apply the same tab again after a rebuild.
    filterTab_ = tab;
    const UserDeck& decks = panel->getUserDeck();
    for (int i = 0; i < list->getItemNum(); ++i) {
        const FairyCardInfo* card = list->getCard(i);
        // Entries without a card or without a valid id keep the visibility they have.
        if (!card || card->userFairyId <= 0) continue;
        list->visibleItemSprite(i, DeckOrganizeRules::listShows(*card, tab, decks, panel->getCurrentDeck()));
    }
    list->plugItem();
    // resetScroll passes false here, so the strip does not jump back to its start when a card is
    // moved.
    if (toStart) list->setContentOffset(kite::Vec2(0, 0), false);
    const int shown = DeckOrganizeRules::highlightBoxOfTab(tab);
    if (kite::Node* layer = getLayer(kTagOrganize))
        for (int box : kHighlightBoxes)
            if (kite::Node* n = layer->getChildByTag(box)) n->setVisible(box == shown);
    checkListNum();
}

// To be called whenever a card returns from the deck to the strip. The rebuild comes first because
// the filter works on the rebuilt items. Clearing the panel's removed mark keeps listDragUpdate
// from doing all this again on the next frame.
void SceneDeckOrganize::resetScroll() {
    setCardList();
    listChangeSub(filterTab_, false);
    if (UserDeckView* panel = getUserDeckView()) panel->clearCardRemoved();
    if (DragMenu* floating = getFloatingMenu()) floating->setVisible(false);
}

// A missing strip counts as empty. Both arrows are shown here for any number above 0;
// listDragUpdate then hides the one at whose end the strip already stands.
void SceneDeckOrganize::checkListNum() {
    DeckScrollView* list = getDeckScroll();
    const int n = list ? list->getVisibleItemNum() : 0;
    if (noCardLabel_) noCardLabel_->setVisible(n == 0);
    if (leftArrow_) leftArrow_->setVisible(n > 0);
    if (rightArrow_) rightArrow_->setVisible(n > 0);
}

// Runs once per idle frame but acts only in organize mode with a touchable strip. It tells a tap
// from a drag, finds the slot under the floating card, and settles the move when the finger is
// lifted.
void SceneDeckOrganize::listDragUpdate() {
    DeckScrollView* list = getDeckScroll();
    UserDeckView* panel = getUserDeckView();
    DragMenu* floating = getFloatingMenu();
    if (!list || !panel || !list->isTouchEnabled() || panel->getMode() != 1) return;
    // Read once at the start, so the whole frame works with the same item even if the strip is
    // rebuilt in between.
    const int pressed = list->getSelectID();
    if (list->isVisible()) {
        // A tap is a touch that has ended without the floating card showing and without the drag
        // lock; only then does the card detail open.
        if (list->getTappedID() >= 0 && list->isTouchEnded() && !(floating && floating->isVisible()) && !dragLock_)
            toCardDetailForList();
        if (list->getVisibleItemNum() > 0) {
            // The fraction runs from 0 at the left end to 1 at the right: at 0 only the right
            // arrow shows, at 0.5 both, at 1 only the left.
            const float fraction = list->getScrollPersent();
            if (leftArrow_) leftArrow_->setVisible(fraction > 0);
            if (rightArrow_) rightArrow_->setVisible(fraction < 1);
        }
    }
    // A card taken out of the deck goes first: the strip is rebuilt and the drop handling below is
    // left out for this frame.
    if (panel->isCardRemoved()) {
        WidgetSound::playSE(kSeReturn);
        resetScroll();
    } else if (list->isTouchEnded() || pressed >= 0) {
        int slot = -1;
        // Compares the floating card's position with the hit area of each slot. The loop stops at
        // the first match, so the lowest slot wins if areas overlap; -1 means no slot.
        if (floating && floating->isVisible() && pressed >= 0 && floating->getMenuItem()) {
            const kite::Vec2 at = floating->getMenuItem()->getPosition();
            for (int s = 0; s < UserDeck::kSlots && slot < 0; ++s) {
                DeckDragMenu* menu = getDeckMenu(s);
                if (menu && menu->getItemBoundingBox(DeckDragMenu::ITEM_TYPE_HIT).containsPoint(at)) slot = s;
            }
        }
        if (list->isTouchEnded()) {
            bool placed = false;
            if (slot >= 0) {
                if (const FairyCardInfo* card = list->getCard(pressed)) {
                    const FairyCardInfo copy = *card;  // the list may be rebuilt meanwhile
                    changeFromListToDeck(slot, copy);
                    WidgetSound::playSE(kSeDrop);
                    placed = true;
                }
            }
            if (placed) list->plugItem();
            else if (pressed >= 0) list->visibleItemSprite(pressed, true);
            // Called for each ended touch, also after a mere tap; it returns at once unless a drag
            // had set the lock.
            enableTouchMode();
            checkListNum();
            if (floating) floating->setVisible(false);
        } else if (slot >= 0) {
            // The finger is still down over a slot: that slot blinks as the place where the card
            // would land.
            panel->blinkSheet(slot);
        }
    }
    list->update();
}

// Puts a card from the strip into a slot of the current deck. Only the panel's copy of the decks
// changes; gameData gets it later through saveDeck.
void SceneDeckOrganize::changeFromListToDeck(int slot, const FairyCardInfo& card) {
    UserDeckView* panel = getUserDeckView();
    DeckScrollView* list = getDeckScroll();
    if (!panel || !UserDeck::validSlot(slot)) return;
    // An occupied slot is emptied first. Dropping a card on a filled slot 2 therefore returns the
    // old card to the strip, sets the new one, and takes the new one out of the strip at the end.
    if (UtilFunc::isEnableDeckSub(panel->getCurrentDeckSub(slot))) {
        panel->removeCard(slot);
        resetScroll();  // the card that was there goes back into the strip
    }
    DeckDragMenu* menu = getDeckMenu(slot);
    const std::string name = UtilFunc::getFairyFilename(card, UtilFunc::CARD_SIZE_T1);
    kite::Sprite* picture = CardPicture::sprite(name.c_str(), true);
    kite::MenuItemSprite* item = picture ? kite::MenuItemSprite::create(picture, nullptr) : nullptr;
    if (menu && item) {
        item->setScale(UserDeckView::kCardScale);
        menu->spriteChange(DeckDragMenu::ITEM_TYPE_IMAGE, item);
        menu->setSpriteFilename(name.c_str());
        const UserDeckSub value = UserDeckRules::slotOf(card);
        // The value is stored twice, in the slot's menu and in the panel's deck. Both must agree,
        // since one is what the player drags and the other is what gets checked and saved.
        menu->setUserDeckSub(value);
        menu->m_isDragEnable = true;
        menu->setTouchEnabled(true);
        menu->setEnabled(true);
        panel->setCurrentDeckSub(slot, value);
        // Line details and deck info are derived from the slots, so they are refreshed after the
        // new value is in the deck, not before.
        panel->update3x3LineDetail();
        panel->updateDeckInfo(panel->getCurrentDeck());
    }
    // Keeps the card from being in the deck and in the strip at the same time.
    if (list) list->eraseItem(card);
}

void SceneDeckOrganize::toCardDetailForList() {
    DeckScrollView* list = getDeckScroll();
    UserDeckView* panel = getUserDeckView();
    if (!list || !panel || list->getSelectID() < 0) return;
    const FairyCardInfo* card = list->getCard(list->getSelectID());
    if (!card) return;
    const UserDeckSub value = UserDeckRules::slotOf(*card);
    panel->update3x3CardTextureSub(panel->getCurrentDeck());
    panel->setDragFlag(true);
    // DECK_PLACE_NONE, because the card comes from the strip and occupies no slot of the deck.
    panel->toCardDetail(value, UserDeckView::DECK_PLACE_NONE);
}

// This includes the save button, which may be switched on here although the deck is not valid;
// saveButtonCheck corrects that later in the same idle frame.
void SceneDeckOrganize::setOrganizeButtonsEnabled(bool on) {
    for (int tag : kOrganizeButtons)
        if (SpriteButton* b = getButton(kTagOrganize, tag)) b->setTouchEnable(on, false);
}

// The start of a drag from the strip. The panel takes no touches until enableTouchMode, and
// dragLock_ makes stop, sort, clear, the card detail and saving refuse meanwhile.
void SceneDeckOrganize::disableTouchMode() {
    UserDeckView* panel = getUserDeckView();
    setOrganizeButtonsEnabled(false);
    if (panel) {
        touchLock_->beginInteractionExclusiveControl(true, kNoLayer, panel);
        panel->update3x3CardTextureSub(panel->getCurrentDeck());
    }
    dragLock_ = true;
}

// The end of a drag. The early return keeps the release paired with exactly the lock that
// disableTouchMode took, since this is also called after touches that were no drag.
void SceneDeckOrganize::enableTouchMode() {
    if (!dragLock_) return;
    dragLock_ = false;
    setOrganizeButtonsEnabled(true);
    touchLock_->endInteractionExclusiveControl();
    if (UserDeckView* panel = getUserDeckView()) panel->setDragFlag(true);
    UtilFunc::clearMeasureInfo();
    // Rebuilds the strip from the deck as it is now, so a dropped card is missing from it and a
    // returned one is back.
    resetScroll();
}

// ---------------------------------------------------------------- save button

bool SceneDeckOrganize::saveButtonCheckSub() const {
    // Collects the cost and the limit of each line from the panel and leaves the decision to
    // DeckOrganizeRules. Without a panel there is nothing to save.
    UserDeckView* panel = getUserDeckView();
    if (!panel) return false;
    std::array<int, UserDeck::kLines> costs{}, limits{};
    for (int line = 0; line < UserDeck::kLines; ++line) {
        costs[static_cast<size_t>(line)] = panel->getLineInfo(line).cost;
        limits[static_cast<size_t>(line)] = UtilFunc::Get_LineCost(line);
    }
    return DeckOrganizeRules::saveButtonCheckSub(dragLock_, panel->getUserDeck(), panel->getCurrentDeck(), costs, limits);
}

void SceneDeckOrganize::setSaveBtnEnable(bool on) {
    if (SpriteButton* b = getButton(kTagOrganize, kButtonSave)) b->setTouchEnable(on, false);
}

// Runs on each idle frame, so an enabled state set elsewhere lasts only until the next check.
// During a drag the button is just switched off and keeps its tint.
void SceneDeckOrganize::saveButtonCheck() {
    SpriteButton* save = getButton(kTagOrganize, kButtonSave);
    if (!save) return;
    if (dragLock_) {
        save->setTouchEnable(false, false);
        return;
    }
    const bool ok = saveButtonCheckSub();
    save->setTouchEnable(ok, false);
    save->setColor(ok ? kWhite : kGrey);
}

// ---------------------------------------------------------------- save, stop

void SceneDeckOrganize::saveDeck() {
    // Without the isBuilt test, leaving the scene early would overwrite the player's decks with
    // those of a panel that was never filled.
    if (UserDeckView* panel = getUserDeckView())
        if (panel->isBuilt()) gameData::getInstance()->updateUserDeck(panel->getUserDeck());
}

// If the scene is left before the panel exists, the decks come from gameData.
std::string SceneDeckOrganize::createDeckJson(int deck, int mode) const {
    UserDeckView* panel = getUserDeckView();
    const UserDeck decks = panel ? panel->getUserDeck() : *gameData::getInstance()->getUserDeck();
    return DeckOrganizeRules::createDeckJson(decks, deck, mode);
}

// Three ways to send: waiting for the answer, with a callback, or without anyone listening. The
// synchronous way comes first and ignores the callback.
void SceneDeckOrganize::postDeck(bool synchronous, kite::SEL_CallFuncO callback, const std::string& body) {
    if (synchronous) {
        const std::string url = gameData::Get_HostUrl() + kPostPath;
        int length = 0, status = 0;
        char* reply = HttpConnection::connect_s(WebRequest::kPOST, url.c_str(), body.c_str(), &length, &status, true, false);
        std::free(reply);  // the answer is not read
        return;
    }
    if (callback) {
        HttpConnection::request(this, WebRequest::kPOST, kPostPath, body.c_str(), this, callback);
        return;
    }
    // Nobody waits for it: no busy indicator on a scene that is going away.
    HttpConnection::connect(this, WebRequest::kPOST, gameData::Get_HostUrl().c_str(), kPostPath, body.c_str(), nullptr,
                            nullptr, HttpResultKind_Text, false, false, true, -1);
}

void SceneDeckOrganize::pushSaveBtn(kite::Ref*) {
    UserDeckView* panel = getUserDeckView();
    // Checks the rules again at the moment of the press instead of relying on the button's state
    // from the last frame.
    if (!panel || !saveButtonCheckSub()) return;
    setSaveBtnEnable(false);
    saveDeck();
    panel->update3x3CardTextureSub(panel->getCurrentDeck());
    panel->setDragFlag(true);
    // Nothing on the scene takes touches until pushSaveBtnEnd, so the deck cannot change while it
    // is being sent. The lock is taken before the request goes out because the callback releases
    // it.
    touchLock_->beginInteractionExclusiveControl(true, kNoLayer, this);
    postDeck(false, callfuncO_selector(SceneDeckOrganize::pushSaveBtnEnd),
             createDeckJson(DeckOrganizeRules::kAllDecks, DeckOrganizeRules::MODE_SAVE));
}

// The answer is not examined; its arrival ends the lock and returns to confirm mode.
void SceneDeckOrganize::pushSaveBtnEnd(kite::Ref*) {
    touchLock_->endInteractionExclusiveControl();
    toDeckConfirm();
}

void SceneDeckOrganize::stopOrganize(kite::Ref*) {
    UserDeckView* panel = getUserDeckView();
    if (dragLock_ || !panel) return;
    // Brings back the decks from the moment organize mode began. The pictures, lines and info are
    // then redrawn from them, before the panel changes its layout.
    panel->setUserDeck(backupDeck_);
    panel->update3x3CardTextureSub(panel->getCurrentDeck());
    panel->update3x3LineDetail();
    panel->updateDeckInfo(panel->getCurrentDeck());
    toDeckConfirm();
}

// ---------------------------------------------------------------- windows

void SceneDeckOrganize::createWindow(const UtilFunc::BundleCommonWindowDesc& desc) {
    removeChildByTag(kTagWindow, true);
    removeChildByTag(kTagWindowDark, true);
    // Taken before the window exists, so each way out has to release it: the failure branch just
    // below, or exitWindowFinishCallback once the window has closed.
    touchLock_->beginInteractionExclusiveControl(true, kTagWindow, this);
    kite::Layer* window = UtilFunc::makeBundleCommonWindow(desc);
    window_ = window;
    if (!window) {
        touchLock_->endInteractionExclusiveControl();
        return;
    }
    if (DarkLayer* dark = DarkLayer::create()) {
        addChild(dark, kZWindowDark, kTagWindowDark);
        dark->start();
    }
    addChild(window, kZWindow, kTagWindow);
    UtilFunc::setCommonWindowInEaseAction(window, nullptr, UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
}

// Describes a window with two buttons: the first calls the given handler, the second closes the
// window. The tags have to be the ones exitWindowSub and autoDeckCopySub search for, or the menu
// would stay active while the window closes.
UtilFunc::BundleCommonWindowDesc SceneDeckOrganize::confirmWindow(int title, int text, float margin,
                                                                  kite::SEL_MenuHandler ok) {
    UtilFunc::BundleCommonWindowDesc d;
    d.windowTag = kTagWindow;
    d.menuTag = kTagWindowMenu;
    d.titleType = 3;
    d.title = message(title);
    d.message = message(text);
    d.alignment = 0;
    d.margin = margin;
    d.button1Type = 1;
    d.button1Text = "cmm_btn_ok.png";
    d.button1Target = this;
    d.button1Selector = ok;
    d.button2Type = 1;
    d.button2Text = "cmm_cancelbtn.png";
    d.button2Target = this;
    d.button2Selector = menu_selector(SceneDeckOrganize::exitWindow);
    return d;
}

// Plays the cancel sound itself and passes false, so it is heard once.
void SceneDeckOrganize::exitWindow(kite::Ref*) {
    WidgetSound::playSE(kSeCancel);
    exitWindowSub(false);
}

void SceneDeckOrganize::exitWindowSub(bool sound) {
    if (sound) WidgetSound::playSE(kSeCancel);
    kite::Node* window = getChildByTag(kTagWindow);
    // With no window there is no animation to wait for; the final step is called directly so that
    // the touch lock is still released.
    if (!window) {
        exitWindowFinishCallback();
        return;
    }
    if (kite::Node* menu = window->getChildByTag(kTagWindowMenu))
        if (auto* m = dynamic_cast<kite::Layer*>(menu)) m->setTouchEnabled(false);
    UtilFunc::setCommonWindowOutEaseAction(
        window, kite::CallFunc::create(this, callfunc_selector(SceneDeckOrganize::exitWindowFinishCallback)),
        UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
}

// The last step of closing, after the movement. It releases the lock from createWindow and only
// then removes the dark layer and the window.
void SceneDeckOrganize::exitWindowFinishCallback() {
    touchLock_->endInteractionExclusiveControl();
    removeChildByTag(kTagWindowDark, true);
    removeChildByTag(kTagWindow, true);
    window_ = nullptr;
}

void SceneDeckOrganize::autoDeckCopy(kite::Ref*) {
    UserDeckView* panel = getUserDeckView();
    // Offered in confirm mode only; in organize mode it would change a deck that is just being
    // edited.
    if (!panel || panel->getMode() == 1) return;
    createWindow(confirmWindow(kAutoTitle, kAutoText, kAutoMargin, menu_selector(SceneDeckOrganize::autoDeckCopySub)));
}

void SceneDeckOrganize::autoDeckCopySub(kite::Ref*) {
    UserDeckView* panel = getUserDeckView();
    if (!panel) return;
    WidgetSound::playSE(kSeAuto);
    // The copy is made and stored locally first, then only the current deck is sent. The window
    // stays open with its menu switched off until autoDeckCopyEnd closes it on the answer.
    panel->autoDeckCopy();
    saveDeck();
    if (kite::Node* window = getChildByTag(kTagWindow))
        if (auto* menu = dynamic_cast<kite::Layer*>(window->getChildByTag(kTagWindowMenu))) menu->setTouchEnabled(false);
    postDeck(false, callfuncO_selector(SceneDeckOrganize::autoDeckCopyEnd),
             createDeckJson(panel->getCurrentDeck(), DeckOrganizeRules::MODE_AUTO));
}

void SceneDeckOrganize::autoDeckCopyEnd(kite::Ref*) { exitWindowSub(false); }

// Only asks; clearDeckSub does the work after the player confirms. Refused during a drag.
void SceneDeckOrganize::clearDeck(kite::Ref*) {
    UserDeckView* panel = getUserDeckView();
    if (!panel || dragLock_) return;
    panel->update3x3CardTextureSub(panel->getCurrentDeck());
    panel->setDragFlag(true);
    createWindow(confirmWindow(kClearTitle, kClearText, kClearMargin, menu_selector(SceneDeckOrganize::clearDeckSub)));
}

void SceneDeckOrganize::clearDeckSub(kite::Ref*) {
    UserDeckView* panel = getUserDeckView();
    if (!panel) return;
    WidgetSound::playSE(kSeClear);
    // Empties the panel's deck; nothing is stored or sent at this point. The strip is rebuilt
    // afterwards so that the removed cards appear in it again.
    panel->clearDeck();
    exitWindowSub(false);
    resetScroll();
}

// ---------------------------------------------------------------- sort

void SceneDeckOrganize::visibleSort(kite::Ref*) {
    UserDeckView* panel = getUserDeckView();
    kite::Node* root = getChildByTag(kTagRoot);
    if (dragLock_ || !panel || !root) return;
    panel->update3x3CardTextureSub(panel->getCurrentDeck());
    panel->setDragFlag(true);
    SortWindow* sort = SortWindow::create();
    // The window is created before the lock is taken, so a failure can simply return without
    // anything to undo.
    if (!sort) return;
    sort->createUI(this, menu_selector(SceneDeckOrganize::setSortType));
    touchLock_->beginInteractionExclusiveControl(true, kTagSort, this);
    // Removes a sort window left from an earlier visit, so the tag leads to the new one.
    root->removeChildByTag(kTagSort, true);
    root->addChild(sort, kZSort, kTagSort);
    sort->rootIn();
    root->removeChildByTag(kTagSortDark, true);
    if (DarkLayer* dark = DarkLayer::create()) {
        root->addChild(dark, kZSortDark, kTagSortDark);
        dark->start();
    }
    // The slots stay insensitive until setSortType switches them on again.
    panel->set3x3TouchEnable(false);
}

void SceneDeckOrganize::setSortType(kite::Ref*) {
    UserDeckView* panel = getUserDeckView();
    DeckScrollView* list = getDeckScroll();
    kite::Node* root = getChildByTag(kTagRoot);
    if (panel) panel->set3x3TouchEnable(true);
    if (SortWindow* sort = getSortWindow()) {
        // Ends the lock from visibleSort. It is inside the test for the window so that it is
        // released only if a window is there.
        touchLock_->endInteractionExclusiveControl();
        sort->rootOut();
        const int order = sort->getSelectedID();
        // A negative id means no choice: order and label stay as they are. Otherwise the
        // comparison, the strip and the label change together, and the items are then placed anew.
        if (order >= 0 && list) {
            sortCompare_ = UtilFunc::getCompFairyFunc(order);
            list->sort(sortCompare_);
            if (sortLabel_) sortLabel_->setString(UtilFunc::getSortText(order));
            list->plugItem();
        }
    }
    if (root) root->removeChildByTag(kTagSortDark, true);
    if (list) {
        list->setTouchEnabled(false);
        list->setTouchEnabled(true);
        list->reset();
    }
}

// ---------------------------------------------------------------- ways out

void SceneDeckOrganize::toSceneArena(kite::Ref*) {
    // Stores the decks in gameData; sending them to the server is left to termScene, which the
    // scene change runs.
    saveDeck();
    switch (_directJump) {
        case DECK_RETURN_MYPAGE:
            SceneRoutes::replace(SceneId::Mypage);
            return;
        case DECK_RETURN_QUEST_SELECT:
            // The event id has to be back before the change, as initScene had set it to 0 for this
            // scene.
            gameData::getInstance()->eventId = savedEventId_;
            savedEventId_ = 0;
            SceneRoutes::replace(SceneId::QuestSelect);
            return;
        default:
            SceneRoutes::replace(SceneId::BattleArena);
            return;
    }
}

void SceneDeckOrganize::toSceneBattle() {
    saveDeck();
    SceneRoutes::replace(SceneId::Battle);
}

// Every way out comes here once: the back button and the header's home
// (the template's replace), the footer (before its direct replace), the
// card detail's reinforce button (the replace callback).
void SceneDeckOrganize::termScene() {
    // Several ways out can reach this during a single exit; without the flag the decks would be
    // posted more than once.
    if (terminated_) return;
    terminated_ = true;
    UtilFunc::clearMeasureInfo();
    // Stops the state machine first, so that no later frame works on layers that are being taken
    // down.
    unschedule(schedule_selector(SceneDeckOrganize::updateScene));
    removeScriptLayer();
    saveDeck();
    // The answer is not read; nobody is called back once the scene is gone.
    postDeck(false, nullptr, createDeckJson(DeckOrganizeRules::kAllDecks, DeckOrganizeRules::MODE_LEAVE));
    setVisible(false);
    HttpConnection::cancel();
}

}  // namespace mivet
