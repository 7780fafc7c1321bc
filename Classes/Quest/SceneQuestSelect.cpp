// Quest select's flow: construction, the entry, the screen parts, the
// per-frame update, touches, scrolling and the ways out. The lists are in
// SceneQuestSelectList.cpp.
#include "Quest/SceneQuestSelect.h"

#include <cmath>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Common/AppDatabase.h"
#include "Common/DarkLayer.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Quest/QuestSelectRules.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ScrollView.h"
#include "Widgets/WidgetSound.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "zephra/base/net/WebRequest.h"

namespace {

using zephraBase::Net::WebRequest;
namespace rules = QuestSelectRules;

constexpr float kEntryDelay = 0.1f;
constexpr float kResumeDelay = 0.01f;
constexpr float kBackFade = 0.5f;
constexpr int kMarqueeType = 1;

// Returns null when the image cannot be made. The callers here test for that before adding, so a
// missing picture costs its own piece and the rest of the screen is still built.
kite::Sprite* picture(const char* name, const kite::Vec2& anchor, const kite::Vec2& at) {
    kite::Sprite* s = kite::Sprite::create(name);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    return s;
}

kite::LabelTTF* emptyLabel(float size, const kite::Vec2& at) {
    kite::LabelTTF* label = kite::LabelTTF::create("", "Arial", size);
    if (label) label->setPosition(at);
    return label;
}

// The six supporter tab images: tab 0 others, 1 friends, 2 members.
struct TabImage {
    const char* file;
    float x, y;
    float labelX;  // < 0: three quarters of the width plus 1
};
// The first index is the tab, the second its state (0 active, 1 inactive), in step with the tag
// formula in buildSupporterParts: the friends' inactive image, kTabs[1][1], gets tag 112 + 2 + 1 =
// 115. Reordering the entries would put pictures under the wrong tags.
const TabImage kTabs[3][2] = {
    {{"qstfr_tab1_osu.png", 0, 390, 84}, {"qstfr_tab0_osu.png", 12, 389, -1}},
    {{"qstfr_tab1_fr.png", 0, 390, 185}, {"qstfr_tab0_fr.png", 113, 389, -1}},
    {{"qstfr_tab1_buin.png", 0, 390, 275}, {"qstfr_tab0_buin.png", 213, 389, -1}},
};

}  // namespace

SceneQuestSelect::SceneQuestSelect()
    : state_(&SceneQuestSelect::setIdle), touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

// The queues and script layers are made with new, so they are deleted by hand here; the other
// nodes go with the tree. The drop helpers accept null, so the scene can end at any stage of its
// flow.
SceneQuestSelect::~SceneQuestSelect() {
    dropQueue(stageQueue_);
    dropQueue(listQueue_);
    dropQueue(helperQueue_);
    dropScript(storyLayer_);
    dropScript(tutorialLayer_);
}

// Takes the member by reference so that it becomes null here: a second drop does nothing, and
// takeFinished then reports 0. The queue leaves the tree before the delete, or its parent would
// keep a dangling child.
void SceneQuestSelect::dropQueue(ResourcesDownloadLayer*& queue) {
    if (!queue) return;
    queue->release();
    queue->removeFromParentAndCleanup(true);
    delete queue;
    queue = nullptr;
}

// Polled every frame. Any state but done or cancelled counts as still running and gives 0. An end
// is reported once, since the queue is gone afterwards. heldTouches must be true just for a queue
// that took the touch lock: the list's and the supporters' pass true, the stage start's false.
int SceneQuestSelect::takeFinished(ResourcesDownloadLayer*& queue, bool heldTouches) {
    if (!queue) return 0;
    const int end = queue->checkEnd();
    if (end != DownloadQueueState_Done && end != DownloadQueueState_Cancelled) return 0;
    // The touches come back before the caller acts on the end, so a list laid out next is not left
    // under the lock.
    if (heldTouches) touchLock_->endInteractionExclusiveControl();
    dropQueue(queue);
    return end;
}

void SceneQuestSelect::dropScript(ScriptLayer*& layer) {
    if (!layer) return;
    layer->removeFromParentAndCleanup(true);
    layer->release();
    delete layer;
    layer = nullptr;
}

// ---------------------------------------------------------------- entry

void SceneQuestSelect::initScene() { scheduleOnce(schedule_selector(SceneQuestSelect::_Init_Scene), kEntryDelay); }

// The update stops first, so no frame polls the queues or changes scene during the teardown.
// Requests name this scene as their callback target, so they are cancelled before it goes.
void SceneQuestSelect::termScene() {
    unschedule(schedule_selector(SceneQuestSelect::_Update_QSScene));
    HttpConnection::cancel();
    SSController::release();
}

// Names itself as the next state, so the last step of the update stays here. The scene's real
// progress is held in its flags, queues and layers, not in this state.
StateScene<SceneQuestSelect> SceneQuestSelect::setIdle() { return StateScene<SceneQuestSelect>(&SceneQuestSelect::setIdle); }

void SceneQuestSelect::_Init_Scene(float dt) {
    gameData* gd = gameData::getInstance();
    musicStarted_ = false;
    eventId_ = gd->eventId;
    // Cleared once taken, so that a later entry opens the event's lists just when someone has set
    // the id again, as _Click_Deck does before leaving.
    gd->eventId = 0;
    // The two card counts are passed as 0 because this call asks one thing, whether to resume. The
    // other answers are left to enterWithoutResume, which asks again with the real counts.
    if (rules::entryBranch(gd->resumeStored, gd->Get_RestoreState(), gd->tutorialInProgress, 0, 0) == rules::Entry::Resume) {
        // The resume path skips the card refresh, so it copies the deck here; the lists copy it in
        // _Callback_HttpCardData.
        deck_ = gd->userDeck;
        scheduleOnce(schedule_selector(SceneQuestSelect::_Resume_Stage), kResumeDelay);
        return;
    }
    enterWithoutResume();
}

void SceneQuestSelect::enterWithoutResume() {
    gameData* gd = gameData::getInstance();
    const UserProfile& profile = gd->userProfile;
    // Asks the rules again with no stored resume, which leaves the tutorial, the card limit and
    // the lists to choose from.
    switch (rules::entryBranch(false, RESTORE_NONE, gd->tutorialInProgress, profile.maxFairyCount, profile.fairyCount)) {
        case rules::Entry::Resume:
            return;
        case rules::Entry::Tutorial:
            HttpConnection::request(this, WebRequest::kGET, "users/home.json", nullptr, this,
                                    callfuncO_selector(SceneQuestSelect::Init_Tutorial));
            return;
        // Returns before buildParts and the schedule: no list views, no per-frame update, and a
        // header that takes no touches. The background can use the supporter screen's tag because
        // buildSupporterParts does not run on this path.
        case rules::Entry::TooManyCards: {
            deck_ = gd->userDeck;
            const kite::Size win = kite::Director::getInstance()->getWinSize();
            if (kite::Sprite* bg = picture("cmm_bg2.jpg", {0.5f, 0.5f}, {win.width / 2, win.height / 2}))
                addChild(bg, kZBackground, kTagSupporterBg);
            buildBars(false);
            setDeckOverPopup();
            return;
        }
        case rules::Entry::Lists:
            break;
    }
    // Lets the layer receive touches, but the handlers still ignore them until touchEnabled_ is
    // set, which happens once a list is laid out.
    setTouchEnabled(true);
    buildParts();
    areaBackLock_ = false;
    listKind_ = rules::kEntryList;
    pathId_ = 1;
    selectedId_ = -1;
    // Starts a chain: the card reply calls _Callback_HttpCardData, which copies the deck and then
    // asks for the first list. The parts are built before it, so the views exist when that list
    // arrives.
    AppDatabase::Get_HttpCardData(this, callfunc_selector(SceneQuestSelect::_Callback_HttpCardData));
    state_ = StateScene<SceneQuestSelect>(&SceneQuestSelect::setIdle);
    schedule(schedule_selector(SceneQuestSelect::_Update_QSScene));
}

void SceneQuestSelect::_Callback_HttpCardData() {
    // Taken after the refresh: an older copy could hold a deck the quest map
    // would not play.
    deck_ = gameData::getInstance()->userDeck;
    _Get_HttpAreaList();
}

void SceneQuestSelect::buildParts() {
    buildListWindow();
    buildBars(true);
}

void SceneQuestSelect::buildBars(bool headerTouch) {
    // Created before the header's setup because the header's refresh callback needs it as a
    // target. With no footer, the header is built without that callback.
    footer_ = GlobalFotter::create(this);
    header_ = r4StatusBar::create(this);
    if (header_) {
        header_->Create_UI(r4StatusBar::STATUS_BAR_MODE_NORMAL, false, false);
        header_->Set_BackButton(this, menu_selector(SceneQuestSelect::clickBack));
        header_->Set_TextString(gameData::getInstance()->Get_MarqueeText(kMarqueeType).c_str());
        if (!headerTouch) header_->setTouchEnabled(0);
        if (footer_) header_->setRefreshCallback(footer_, callfunc_selector(GlobalFotter::setGachaCount));
        addChild(header_, kZBars, kTagHeader);
    }
    if (footer_) {
        addChild(footer_, kZBars, kTagFooter);
        footer_->Create_UI();
    }
}

void SceneQuestSelect::buildListWindow() {
    if (kite::Sprite* s = picture("qst_select_areaselectbg.png", {0, 0}, {0, 97})) addChild(s, kZBackground, kTagAreaSelectBg);
    if (kite::Sprite* s = picture("qst_select_bottombg1.jpg", {0, 0}, {0, 48})) addChild(s, kZBackground, kTagBottomBg);

    // The map: background, the pieces (scrolled by the scene only), the overlays.
    mapBackground_ = kite::Node::create();
    // The background, the map view and the overlay share this origin and the same z order, so
    // their stacking rests on the order in which they are added. Keep the three together when
    // moving the map.
    mapBackground_->setPosition({0, 267});
    addChild(mapBackground_, kZMap, kTagMapBackground);
    mapHolder_ = kite::Layer::create();
    mapHolder_->setContentSize({320, 190});
    mapView_ = ScrollView::create({320, 190}, mapHolder_);
    if (mapView_) {
        mapView_->setDirection(kite::kScrollViewDirectionHorizontal);
        // Unclamped: the map's offsets run past its content on both sides
        // (the first area is centred at 160); the player never drags it.
        mapView_->setBounceable(true);
        mapView_->setPosition({0, 267});
        mapView_->setTouchEnabled(false);
        addChild(mapView_, kZMap, kTagMapView);
    }
    mapOverlay_ = kite::Node::create();
    mapOverlay_->setPosition({0, 267});
    addChild(mapOverlay_, kZMap, kTagMapOverlay);

    // The list window: touch comes with the first layout.
    listHolder_ = kite::Layer::create();
    listHolder_->setContentSize({320, 170});
    listView_ = ScrollView::create({rules::kWindowW, rules::kWindowH}, listHolder_);
    if (listView_) {
        listView_->setDirection(kite::kScrollViewDirectionVertical);
        listView_->setPosition({rules::kWindowX, rules::kWindowY});
        listView_->setTouchEnabled(false);
        // Scroll reports drive the snapping in scrollViewDidScroll. The map view gets no delegate
        // here, as the scene moves it itself.
        listView_->setDelegate(this);
        addChild(listView_, kZList, kTagListView);
    }

    // Opaque and at z 7, above the lists (2), the bars (4) and the queues (6), so the half-built
    // screen stays black until this layer is hidden or removed.
    if (kite::LayerColor* cover = kite::LayerColor::create({0, 0, 0, 255})) addChild(cover, kZCover, kTagCover);
    buildSupporterParts();
    setListFrame(true);

    dark_ = DarkLayer::create();
    if (dark_) addChild(dark_, kZStory, kTagDark);
}

// The supporter screen's parts, all hidden until a stage is chosen.
void SceneQuestSelect::buildSupporterParts() {
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    struct Back {
        const char* file;
        kite::Vec2 anchor, at;
        int tag;
    };
    const Back backs[] = {
        {"cmm_bg2.jpg", {0, 0}, {0, 0}, kTagSupporterBg},
        {"qstfr_tab_bg.png", {0, 1}, {0, 381}, kTagSupporterTabBg},
        {"qstfr_tab_topbg.png", {0, 1}, {5, 337}, kTagSupporterTabTop},
        {"qstfr_tab_underbg.png", {0, 1}, {5, 113}, kTagSupporterTabUnder},
    };
    for (const Back& b : backs) {
        kite::Sprite* s = picture(b.file, b.anchor, b.at);
        if (!s) continue;
        s->setVisible(false);
        // The dividing line is a child of the lower background, so it is hidden and shown with it.
        // Placed at the picture's full height, it lies on the top edge, which is y = 113 in the
        // scene because the picture hangs from its top left corner.
        if (b.tag == kTagSupporterTabUnder) {
            const kite::Size size = s->getContentSize();
            if (kite::Sprite* line = picture("cmm_tabline.png", {0.5f, 0.5f}, {size.width / 2, size.height})) s->addChild(line);
        }
        addChild(s, kZBackground, b.tag);
    }
    if (kite::LabelTTF* label = emptyLabel(12, {win.width / 2, win.height / 2})) {
        label->setVisible(false);
        addChild(label, kZList, kTagSupporterLabel);
    }
    // Gives the tags 112 to 117, for example 112 + 2 x 2 + 1 = 117 for the members' inactive tab,
    // which stays below the supporter view's 120. A fourth tab would need 118 and 119 and use up
    // the gap.
    for (int t = 0; t < 3; ++t) {
        for (int state = 0; state < 2; ++state) {
            const TabImage& tab = kTabs[t][state];
            kite::Sprite* s = picture(tab.file, {0, 1}, {tab.x, tab.y});
            if (!s) continue;
            const kite::Size size = s->getContentSize();
            // Measured inside the tab image, since the label is its child. An inactive image 100
            // wide puts its label at 100 x 3 / 4 + 1 = 76.
            const float x = tab.labelX < 0 ? size.width * 3 / 4 + 1 : tab.labelX;
            if (kite::LabelTTF* label = emptyLabel(13, {x, size.height / 2})) s->addChild(label, 1, 0);
            s->setVisible(false);
            addChild(s, kZList, kTagSupporterTabs + 2 * t + state);
        }
    }
    kite::Layer* holder = kite::Layer::create();
    // The height 240 is used again in _Update_QSScene to work out the scroll range; change both
    // together.
    helperView_ = ScrollView::create({283, 240}, holder);
    if (helperView_) {
        helperView_->setDirection(kite::kScrollViewDirectionVertical);
        helperView_->setPosition({20, 90});
        helperView_->setDelegate(this);
        helperView_->setVisible(false);
        addChild(helperView_, kZList, kTagSupporterView);
    }
    helperBar_ = UtilFunc::makeScrollBar(200);
    if (helperBar_) {
        helperBar_->setPosition({300, 110});
        helperBar_->setVisible(false);
        addChild(helperBar_, kZFrame, kTagSupporterBar);
    }
}

// ---------------------------------------------------------------- every frame

void SceneQuestSelect::_Update_QSScene(float dt) {
    // The order matters: each step that changes the scene returns at once, so no later step works
    // on a scene that is being left.
    gameData* gd = gameData::getInstance();
    // 1. A story has ended.
    if (storyLayer_ && storyLayer_->Check_End()) {
        touchEnabled_ = true;
        dropScript(storyLayer_);
        touchLock_->endInteractionExclusiveControl();
        _Display_Button(areaList_);
        if (kite::Node* back = getChildByTag(kTagBackMenu)) back->setVisible(true);
        // After an epilogue the next list marks its own moment once it is laid out, so kListMoment
        // is reported here just when the current list stays.
        if (areaList_.epilogue) {
            // The area is done: the lists start again from the entry list.
            areaList_.epilogue = false;
            listKind_ = rules::kEntryList;
            pathId_ = 1;
            selectedId_ = -1;
            if (gd->Get_RestoreState() == RESTORE_TUTORIAL_RESULT)
                _Finish_Tutorial();
            else
                _Get_HttpAreaList();
        } else {
            kite::markMoment(kListMoment);
        }
        musicStarted_ = true;
        playListMusic();
    }
    // 2. The list follows its centre; the supporters' bar its list.
    if (!listQueue_) {
        // Skipped while the list queue runs: the new records are already read then, but their rows
        // are not laid out, so there is nothing to match them to.
        if (listView_ && listView_->isVisible()) checkListCellMoved(areaList_);
        if (helperView_ && helperView_->isVisible() && helperBar_) {
            // The distance the content can travel: 640 high in the 240 window gives 400, so an
            // offset of -400 becomes -1 and 0 stays 0. Equal heights give 0 and are skipped, as
            // the division would fail.
            const float range = helperView_->getContentSize().height - 240;
            if (range != 0) UtilFunc::setScrollBar(helperBar_, helperView_->getContentOffset().y / range);
        }
    }
    // 3. The stage start's downloads.
    switch (takeFinished(stageQueue_, false)) {
        case DownloadQueueState_Done:
            SceneRoutes::replace(SceneId::Quest);
            return;
        case DownloadQueueState_Cancelled:
            // The tutorial has no my page to fall back on here, so its cancelled download leads to
            // the start scene.
            SceneRoutes::replace(gd->tutorialInProgress ? SceneId::Start : SceneId::Mypage);
            return;
    }
    // 4. The list's downloads.
    switch (takeFinished(listQueue_, true)) {
        case DownloadQueueState_Done:
            // The reply was read into areaList_ before its files were queued; with the files in
            // place, this step does the layout alone.
            setAreaList(areaList_, selectedId_);
            break;
        case DownloadQueueState_Cancelled:
            _Select_Mypage();
            return;
    }
    // 5. The supporters' downloads.
    switch (takeFinished(helperQueue_, true)) {
        case DownloadQueueState_Done:
            _Display_HelperList();
            break;
        case DownloadQueueState_Cancelled:
            _Select_Mypage();
            return;
    }
    // 6.
    state_ = state_.updateScene(this);
}

// The length decides: a name of five characters or more is played as given, a shorter or empty one
// gives way to the default track. The name must end in a null character, as its length is counted
// up to it.
void SceneQuestSelect::playListMusic() {
    if (std::char_traits<char>::length(areaList_.music) >= 5)
        AppSoundPlayer::playBGM(areaList_.music);
    else
        AppSoundPlayer::playBGM(kMusicDefault);
}

// ---------------------------------------------------------------- touches

void SceneQuestSelect::touchesBegan(const kite::TouchSet& touches) {
    if (!touchEnabled_) return;
    for (kite::Touch* touch : touches) {
        if (!touch) continue;
        const kite::Vec2 p = touch->getLocation();
        if (listView_ && listView_->isVisible()) {
            checkListCellTouch(areaList_, p);
            // A finger on the list takes over from a running snap.
            snapping_ = false;
        }
        if (helperView_ && helperView_->isVisible()) _Check_HelperCellTouch(helperList_, p);
        // Each new touch overwrites the start point, so a second finger restarts the measurement
        // and the last touch in the set wins.
        touchBegan_ = p;
        touchNow_ = p;
        touchDown_ = true;
    }
}

void SceneQuestSelect::touchesMoved(const kite::TouchSet& touches) {
    if (!touchEnabled_) return;
    for (kite::Touch* touch : touches)
        if (touch) touchNow_ = touch->getLocation();
}

void SceneQuestSelect::touchesEnded(const kite::TouchSet& touches) {
    if (!touchEnabled_) return;
    for (kite::Touch* touch : touches) {
        if (!touch || !touchDown_) continue;
        touchNow_ = touch->getLocation();
        // Compares the start and end points alone: a finger that wanders off and comes back within
        // 10 points still taps, one that lifts 11 points away does not. It is set before the two
        // click checks and cleared after them.
        moved_ = !rules::isTap(touchBegan_.x, touchBegan_.y, touchNow_.x, touchNow_.y);
        if (listView_ && listView_->isVisible()) _Check_ListCellClick(areaList_, touchNow_);
        if (helperView_ && helperView_->isVisible()) _Check_HelperCellClick(helperList_, touchNow_);
        // The first finger to lift ends the gesture; the others are skipped until a new touch
        // begins.
        touchDown_ = false;
        moved_ = false;
    }
    SSController::touchEnded();
}

// ---------------------------------------------------------------- scrolling

void SceneQuestSelect::scrollViewDidScroll(kite::ScrollView* view) {
    if (view == listView_ && listView_->isVisible()) autoSnap();
    if (view == helperView_ && helperView_->isVisible()) {
        const float y = helperView_->getContentOffset().y;
        // One tick for more than a row's travel in either direction, counted from the last tick
        // and not from row edges. From 0, an offset of 60 is silent and 70 sounds; 70 is then the
        // new base, so the next tick downwards from there needs more than 136.
        if (std::fabs(y - lastHelperOffset_) > kSupporterRowPitch) {
            WidgetSound::playSE(kSeSelect);
            lastHelperOffset_ = y;
        }
    }
}

void SceneQuestSelect::scrollViewDidZoom(kite::ScrollView* view) {}

// ---------------------------------------------------------------- ways out

void SceneQuestSelect::clickBack(kite::Ref* sender) {
    if (getChildByTag(kTagFade)) return;  // already leaving
    kite::LayerColor* black = kite::LayerColor::create({0, 0, 0, 0});
    if (!black) {
        _Select_Mypage();
        return;
    }
    // The tag is what the test at the top looks for, so a second press during the half-second fade
    // does nothing. Without the black layer the scene is left at once, with no fade.
    addChild(black, kZCover, kTagFade);
    // The layer goes last: removing it ends the sequence.
    black->runAction(kite::Sequence::create(kite::FadeIn::create(kBackFade),
                                            kite::CallFunc::create(this, callfunc_selector(SceneQuestSelect::_Select_Mypage)),
                                            kite::CallFuncND::create(this, callfuncND_selector(SceneQuestSelect::_Map_FadeEnd), this),
                                            nullptr));
}

void SceneQuestSelect::_Select_Mypage() { SceneRoutes::replace(SceneId::Mypage); }

void SceneQuestSelect::_Goto_Title() { SceneRoutes::replace(SceneId::Start); }

void SceneQuestSelect::_Click_Deck(kite::Ref* sender) {
    SceneRoutes::setDeckReturnTarget(3);
    // The same event's lists open when the deck scene comes back here.
    gameData::getInstance()->eventId = eventId_;
    SceneRoutes::replace(SceneId::DeckOrganize);
}

void SceneQuestSelect::_Map_FadeEnd(kite::Node* node, void* parent) {
    // node is the black layer that ran the sequence, parent the scene passed by clickBack. This
    // runs after _Select_Mypage, so it relies on the scene outliving that call.
    if (node && parent) static_cast<kite::Node*>(parent)->removeChild(node, true);
}

void SceneQuestSelect::listSlideEnd(kite::Node* node, void* data) {
    // data is the node whose actions stop, not the one that made the callback.
    if (data) static_cast<kite::Node*>(data)->stopAllActions();
}

void SceneQuestSelect::userDataCallback(kite::Node* player, void* data) {
    // A node that is no SSPlayer arrives as null through the dynamic_cast. data has no such check,
    // so the callback must be given SSUserData.
    SSUserDataManager::userDataCtrl(this, dynamic_cast<SSPlayer*>(player), static_cast<const SSUserData*>(data));
}
