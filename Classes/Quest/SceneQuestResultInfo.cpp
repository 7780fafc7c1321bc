// The quest result's info window: everything else the finish reply reports
// (QuestResultInfoRules lays it out), in a frame that slides in from the
// right, scrolls when the content is taller than the window, and hands the
// screen on to the next button when its OK slides it out again.
#include <algorithm>
#include <cmath>

#include "Common/FixedText.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Quest/QuestResultInfoRules.h"
#include "Quest/SceneQuestResult.h"
#include "Resources/ResourceManager.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/ScrollView.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"

namespace {

namespace rules = QuestResultInfoRules;

// Builds the result's info window, slides it in and takes it down again. setInfoWindow fills a
// content layer first, because the height _Set_Infometion returns decides whether there is a
// window at all, how tall its frame is and whether it scrolls. infoSelClose answers the OK button,
// and listSlideEnd then gives back the touches held by touchLock_. With or without a window, the
// way out leads to setNextButton. The touch state kept in infoTouchWasEnabled_ ties opening to
// closing, so the two must stay paired.
constexpr const char* kSource = "Classes/Quest/SceneQuestResultInfo.cpp";
constexpr float kWindowW = 300;
// Caps the frame and also sets the scroll limit: content of 270 or more goes into a scroll view,
// shorter content gets a frame of its own height.
constexpr float kWindowMaxH = 270;
constexpr float kWindowBaseY = 64;
constexpr float kOutX = 370, kInX = 10;
// In seconds. kSlideDelay serves two separate actions, the window's move and the scene's
// infoWindowIn, so that sound and dimming meet the start of the move.
constexpr float kSlideDelay = 1, kSlide = 0.15f, kCloseDelay = 0.2f;
// Placed at y 50, the view ends at 260 in a frame 270 high; the strip below it is left for the OK
// button, centred at y 25.
constexpr float kViewW = 290, kViewH = 210;
constexpr float kThumbScale = 0.6f;
constexpr int kZInfoWindow = 20;  // above the dimming layer
constexpr int kSeTap = 2;

kite::Sprite* picture(const char* name) {
    kite::Sprite* s = kite::Sprite::create(name);
    if (!s) Print_Msg(1, kSource, __LINE__, "Create sprite error: %s", name);
    return s;
}

// The piece's node on the content layer; false when it could not be made.
bool placePiece(kite::Layer* layer, const rules::Piece& p) {
    // Stays null when a create call fails; the check after the switch turns that into false for
    // the layout.
    kite::Node* node = nullptr;
    switch (p.kind) {
        case rules::PieceKind::Decoration:
            node = picture(p.text.c_str());
            break;
        case rules::PieceKind::LineLabel:
            if (kite::LabelTTF* l = kite::LabelTTF::create(p.text.c_str(), "Arial", 12, kite::Size(300, 20),
                                                           kite::kTextAlignmentCenter,
                                                           kite::kVerticalTextAlignmentCenter)) {
                l->setColor(kite::Color3B(p.r, p.g, p.b));
                node = l;
            }
            break;
        case rules::PieceKind::Header:
            if (kite::LabelTTF* l = kite::LabelTTF::create(p.text.c_str(), "Arial", 11, kite::Size(280, p.boxHeight),
                                                           kite::kTextAlignmentCenter, kite::kVerticalTextAlignmentTop)) {
                l->setColor(kite::Color3B::white());
                // Anchored at its top edge, so p.y is where the text starts and a taller box grows
                // downwards.
                l->setAnchorPoint(kite::Vec2(0.5f, 1));
                node = l;
            }
            break;
        case rules::PieceKind::ColorText:
            node = ColorLabelTTF::create(p.text.c_str(), "Arial", 11, kite::kTextAlignmentLeft,
                                         kite::kVerticalTextAlignmentTop);
            break;
        case rules::PieceKind::EventIcon:
        case rules::PieceKind::CardThumb: {
            // Server names reach the cache only as plain names (the resource
            // manager refuses others); a missing picture takes no place.
            const std::string file = p.kind == rules::PieceKind::EventIcon
                                         ? p.text
                                         : std::string(UtilFunc::getFairyFilename(p.userCardId, UtilFunc::CARD_SIZE_T1));
            // An event icon is looked up under type 0 by the name in its text, a card thumb under
            // the card type by a file name made from its user card id.
            const int type = p.kind == rules::PieceKind::EventIcon ? 0 : static_cast<int>(RESOURCE_TYPE_CARD);
            if (kite::Sprite* s = ResourceManager::loadSprite(type, file.c_str())) {
                s->setAnchorPoint(kite::Vec2(0.5f, 1));
                // The scale works from the top anchor: a picture 100 high covers the 60 below p.y.
                s->setScale(kThumbScale);
                node = s;
            } else {
                Print_Msg(1, kSource, __LINE__, "Create sprite error: %s", ResourceManager::printable(file.c_str()).c_str());
            }
            break;
        }
    }
    if (!node) return false;
    node->setPosition(p.x, p.y);
    layer->addChild(node);
    return true;
}

}  // namespace

// Returns the height the content needs, where 0 means there is nothing to show. It also stores the
// pending reward and story flags in gameData, so it has an effect even when no window follows.
float SceneQuestResult::_Set_Infometion(kite::Layer* layer) {
    if (!layer) return 0;
    // The event rewards the scene read from the reply on entry.
    std::vector<rules::EventReward> rewards;
    for (const EventReward* r : eventRewards_) rewards.push_back({r->type, r->message, r->imageIcons});
    gameData* gd = gameData::getInstance();
    const rules::Content c = rules::layout(clearjson_obj, gd->stageId, rewards,
                                           [layer](const rules::Piece& p) { return placePiece(layer, p); });
    // Handed to quest select, which shows and clears them.
    if (c.areaRewardPresent) gd->pendingRewardFlag = true;
    // The flag above needs just a reward to be present; id, name and kind are overwritten when it
    // holds at least one object, and keep their old values otherwise.
    if (c.areaRewardObjects > 0) {
        gd->pendingRewardId = c.areaRewardId;
        FixedText::copy(gd->pendingRewardName, c.areaRewardName);
        FixedText::copy(gd->pendingRewardKind, c.areaRewardType);
    }
    if (c.storyComplete) gd->storyCompletePending = true;
    return c.height;
}

// Stacks the frame from a floor at y 0, a roof hanging from the top edge and a middle stretched
// between them. A missing picture counts as height 0, so the middle grows into its place. Returns
// null when the layer itself cannot be made.
kite::Node* SceneQuestResult::makeInfoWindow(float height) {
    kite::Layer* window = kite::Layer::create();
    if (!window) return nullptr;
    window->setContentSize(kite::Size(kWindowW, height));
    float floorH = 0, roofH = 0;
    if (kite::Sprite* floor = picture("stageclear_info_floor.png")) {
        floor->setAnchorPoint(kite::Vec2(0.5f, 0));
        floor->setPosition(kWindowW / 2, 0);
        window->addChild(floor);
        floorH = floor->getContentSize().height;
    }
    if (kite::Sprite* roof = picture("stageclear_info_roof.png")) {
        roof->setAnchorPoint(kite::Vec2(0.5f, 1));
        roof->setPosition(kWindowW / 2, height);
        window->addChild(roof);
        roofH = roof->getContentSize().height;
    }
    // With a height of 200, a floor of 40 and a roof of 30, 130 is left, and a middle picture 26
    // high is stretched 5 times. When floor and roof already fill the height, no middle is made.
    const float rest = height - floorH - roofH;
    if (kite::Sprite* middle = rest > 0 ? picture("stageclear_info_middle.png") : nullptr) {
        middle->setAnchorPoint(kite::Vec2(0.5f, 0));
        middle->setPosition(kWindowW / 2, floorH);
        const float h = middle->getContentSize().height;
        if (h > 0) middle->setScaleY(rest / h);
        window->addChild(middle);
    }
    return window;
}

// Must fill the content before it builds the frame, since the frame's size comes from the content.
// Without content or without a frame it goes to the next button and takes no touch lock.
void SceneQuestResult::setInfoWindow() {
    kite::Layer* content = kite::Layer::create();
    const float contentH = content ? _Set_Infometion(content) : 0;
    kite::Node* window = contentH > 0 ? makeInfoWindow(std::min(contentH, kWindowMaxH)) : nullptr;
    if (!window) {
        // Nothing to show: the screen goes on at once.
        setNextButton();
        return;
    }
    const float h = std::min(contentH, kWindowMaxH);
    // Centres a shorter window in the 270 high band above kWindowBaseY, in whole points: a height
    // of 201 leaves 69, halved to 34, so y is 98.
    const float y = kWindowBaseY + static_cast<float>(static_cast<int>(kWindowMaxH - h) / 2);
    window->setPosition(kOutX, y);
    if (kite::Sprite* title = picture("pickup_ttl.png")) {
        const kite::Size s = title->getContentSize();
        // For a title anchored at its middle, this puts the left edge 3 outside the window and the
        // top edge 10 above it.
        title->setPosition(s.width / 2 - 3, h - s.height / 2 + 10);
        window->addChild(title);
    }
    infoScrollView = nullptr;
    ScrollView* view = h >= kWindowMaxH ? ScrollView::create(kite::Size(kViewW, kViewH), nullptr) : nullptr;
    if (view) {
        view->setPosition(0, 50);
        view->setDirection(kite::kScrollViewDirectionVertical);
        view->setContentSize(kite::Size(kViewW, contentH));
        // The pieces are placed on a layer kLayerHeight tall and filled from its top, so the layer
        // is lowered until its top meets contentH, the top of the scrolled area.
        content->setPosition(0, -(rules::kLayerHeight - contentH));
        view->getContainer()->addChild(content);
        // Starts at the top of the content: with contentH 400 the offset is -190, which brings the
        // content's upper edge to the view's 210.
        view->setContentOffset(kite::Vec2(0, kViewH - contentH));
        view->setTouchEnabled(true);
        window->addChild(view);
        infoScrollView = view;
        if (kite::Layer* bar = UtilFunc::makeScrollBar(static_cast<int>(kInfoBarLength))) {
            bar->setPosition(290, 15);
            window->addChild(bar, 1, kTagInfoBar);
        }
    } else {
        // The same shift against the window's own height. This branch also serves when no scroll
        // view could be made.
        content->setPosition(0, -(rules::kLayerHeight - h));
        window->addChild(content);
    }
    window->runAction(kite::Sequence::create(kite::DelayTime::create(kSlideDelay),
                                             kite::MoveTo::create(kSlide, kite::Vec2(kInX, y)), nullptr));
    if (MenuItemImageEx* ok = MenuItemImageEx::create("cmm_btn_ok.png", "cmm_btn_ok.png", this,
                                                      menu_selector(SceneQuestResult::infoSelClose))) {
        UtilFunc::setButtonSetting(ok);
        ok->m_SE = kSeTap;
        ok->setPosition(kWindowW / 2, 25);
        MenuEx* menu = MenuEx::create(ok, nullptr);
        menu->setPosition(0, 0);
        // Above the scroll view and the bar, which is added at 1.
        window->addChild(menu, 2);
    }
    // Only the window takes touches while it is shown; it joins the scene
    // after the lock, so its own layers keep theirs.
    infoTouchWasEnabled_ = isTouchEnabled();
    // Tells listSlideEnd that there is a touch state to put back.
    infoTouchStored_ = true;
    infoClosing_ = false;
    touchLock_->beginInteractionExclusiveControl(true, kTagInfoWindow, this);
    addChild(window, kZInfoWindow, kTagInfoWindow);
    kite::markMoment("quest-result-info");  // the window is on its way in
    runAction(kite::Sequence::create(kite::DelayTime::create(kSlideDelay),
                                     kite::CallFunc::create(this, callfunc_selector(SceneQuestResult::infoWindowIn)),
                                     nullptr));
}

// Runs on the scene after the same delay as the window's slide; the dimming layer may be absent.
void SceneQuestResult::infoWindowIn() {
    slideSound();
    if (kite::Node* dark = getChildByTag(kTagDark)) dark->setVisible(true);
}

void SceneQuestResult::infoSelClose(kite::Ref*) {
    kite::Node* window = getChildByTag(kTagInfoWindow);
    // Closed once: a second tap while it slides out saves and moves nothing.
    if (!window || infoClosing_) return;
    infoClosing_ = true;
    gameData* gd = gameData::getInstance();
    // The stored state is written before the slide out starts, so it is already up to date when
    // the next button appears.
    gd->resumeStored = false;
    if (tutorialFlag) gd->Save_RestoreState(RESTORE_TUTORIAL_RESULT);
    else gd->Save_QuestData(RESTORE_NONE);
    // A tap during the slide in would otherwise leave two moves pulling the window in opposite
    // directions.
    window->stopAllActions();
    window->runAction(kite::Sequence::create(
        kite::DelayTime::create(kCloseDelay), kite::MoveTo::create(kSlide, kite::Vec2(kOutX, window->getPosition().y)),
        kite::CallFuncN::create(this, callfuncN_selector(SceneQuestResult::listSlideEnd)), nullptr));
}

// The touch lock ends before the scene's own touch setting is restored, the reverse of the order
// in setInfoWindow. The window is removed after that, and infoClosing_ is cleared last, so it
// holds off further taps for as long as the window exists.
void SceneQuestResult::listSlideEnd(kite::Node* window) {
    if (kite::Node* dark = getChildByTag(kTagDark)) dark->setVisible(false);
    touchLock_->endInteractionExclusiveControl();
    if (infoTouchStored_) setTouchEnabled(infoTouchWasEnabled_);
    infoTouchStored_ = false;
    setNextButton();
    if (window) window->removeFromParentAndCleanup(true);
    // The view is a child of the removed window, so the pointer must not outlive it.
    infoScrollView = nullptr;
    infoClosing_ = false;
}
