// The quest result's flow: the entry, the screen, the downloads, the passes
// and the ways out. The info window is in SceneQuestResultInfo.cpp, the
// friend request in SceneQuestResultFriend.cpp.
#include "Quest/SceneQuestResult.h"

#include <algorithm>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUVController.h"
#include "Animation/SSUserDataManager.h"
#include "Animation/SSimageListTemp.h"
#include "Common/DarkLayer.h"
#include "Common/ItemInfo.h"
#include "Common/MessageFormat.h"
#include "Common/PrintMsg.h"
#include "Common/RestoreState.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Quest/QuestResultInfoRules.h"
#include "Quest/QuestResultRules.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/FadeLayer.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/ScrollView.h"
#include "Widgets/TutorialLayer.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"

namespace rules = QuestResultRules;
namespace infoRules = QuestResultInfoRules;

// The replies, the supporter and the tutorial flag are static, so they outlive one scene object.
// initScene2 fills them afresh, except when it leaves early for the end of the tutorial.
picojson::object SceneQuestResult::clearjson_obj;
picojson::object SceneQuestResult::supportjson_obj;
int32_t SceneQuestResult::supportID = 0;
bool SceneQuestResult::tutorialFlag = false;
// A plain pointer to a view in the scene's tree. It is set to null on each way out, because
// updateScene reads through it every frame.
kite::ScrollView* SceneQuestResult::infoScrollView = nullptr;

namespace {

constexpr const char* kSource = "Classes/Quest/SceneQuestResult.cpp";
constexpr float kEntryDelay = 0.1f;
constexpr int kQueueMode = 4;
// The downloads ask for each card in the size types 0 to 7.
constexpr int kCardSizeTypes = 8;
constexpr int kSizeLarge = 2;  // the open animation's big picture ("_l1")
constexpr int kSizeCard = 1;   // the card picture the put and open animations show ("_l3")
constexpr size_t kMessageBytes = 255;
// These names stand in the animations' image lists, where Replace_Name swaps them for the real
// picture. A name that doesn't match the list's entry would leave the placeholder showing.
constexpr const char* kPlaceholderItemLarge = "item_00000_l1.jpg";
constexpr const char* kPlaceholderItemSmall = "item_00000_t1.jpg";
constexpr const char* kPlaceholderCard = "fairy_00000000_l3.jpg";
constexpr const char* kPlaceholderCardLarge = "fairy_00000000_l1.jpg";
constexpr const char* kEndingStory = "area_ed_3001.sc";
constexpr float kToMiddle = 0.25f;
constexpr float kBackFromMiddle = 0.3f;
// The stacking of the scene's own children: the story over its backdrop, the bars over both, then
// the dark layer, the download queue above that and the tutorial on top.
constexpr int kZFade = 1;
constexpr int kZStoryBackdrop = 1;
constexpr int kZStory = 2;
constexpr int kZBars = 3;
constexpr int kZQueue = 5;
constexpr int kZDark = 4;
constexpr int kZTutorial = 100;

// The variant is the limit break for an enhanced card and 0 for a dropped one. Callers hand the
// returned pointer straight on and don't keep it.
const char* cardFile(int32_t fairyId, int sizeType, int variant) {
    return UtilFunc::getMasterFairyFilename(fairyId, sizeType, variant);
}

}  // namespace

SceneQuestResult::SceneQuestResult()
    : state_(&SceneQuestResult::setIdle), touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

// The queue, the story and the rewards are made with new and held by plain pointers, so they are
// freed here by hand.
SceneQuestResult::~SceneQuestResult() {
    dropQueue();
    dropStory();
    clearEventRewards();
}

// Does nothing without a queue and sets the pointer to null at the end. That null is what stops
// updateScene from polling, and it lets queueDownloads and the destructor call this at any time.
void SceneQuestResult::dropQueue() {
    if (!queue_) return;
    queue_->release();
    queue_->removeFromParentAndCleanup(true);
    delete queue_;
    queue_ = nullptr;
}

// The same contract as dropQueue: harmless without a story, and the null pointer ends the polling
// of Check_End.
void SceneQuestResult::dropStory() {
    if (!story_) return;
    story_->removeFromParentAndCleanup(true);
    story_->release();
    delete story_;
    story_ = nullptr;
}

StateScene<SceneQuestResult> SceneQuestResult::setIdle() { return StateScene<SceneQuestResult>(&SceneQuestResult::setIdle); }

void SceneQuestResult::clearEventRewards() {
    // The vector holds pointers, so clearing it alone would lose the objects that readEventRewards
    // made.
    for (EventReward* r : eventRewards_) delete r;
    eventRewards_.clear();
}

// Looked up by tag on each call and not cached; it is null until setResult has run, which is why
// the passes check it.
kite::Layer* SceneQuestResult::getPanel() const { return dynamic_cast<kite::Layer*>(getChildByTag(kTagPanel)); }

// The text is filled first and cut afterwards, so the limit of 255 bytes covers the inserted
// values too.
std::string SceneQuestResult::message(int id, const char* fallback, std::initializer_list<MessageFormat::Arg> args) {
    return QuestResultInfoRules::cut(MessageFormat::fill(r4MessageManager::Get_Message(id), fallback, args),
                                      kMessageBytes);
}

// For texts without values to fill in. A null message becomes an empty string, since a std::string
// can't be built from null.
std::string SceneQuestResult::plainMessage(int id) {
    const char* text = r4MessageManager::Get_Message(id);
    return QuestResultInfoRules::cut(text ? text : "", kMessageBytes);
}

// ---------------------------------------------------------------- entry and leaving

void SceneQuestResult::initScene() { scheduleOnce(schedule_selector(SceneQuestResult::initScene2), kEntryDelay); }

// Also called directly by the ways out that open a web page, so it has to work outside a scene
// change. Stopping the update comes first, before the players it may touch are released.
void SceneQuestResult::termScene() {
    unschedule(schedule_selector(SceneQuestResult::updateScene));
    HttpConnection::cancel();
    SSController::release();
    infoScrollView = nullptr;
}

void SceneQuestResult::initScene2(float) {
    SSController::release();
    gameData* gd = gameData::getInstance();
    // The result was already seen and just the end of the tutorial is outstanding. No screen is
    // built; goBackTutorial follows after another short delay.
    if (gd->Get_RestoreState() == RESTORE_TUTORIAL_RESULT) {
        scheduleOnce(schedule_selector(SceneQuestResult::goBackTutorialLater), kEntryDelay);
        return;
    }
    infoScrollView = nullptr;
    // Points at the game state's own record and is no copy, so it must not be used once that
    // record is filled for another quest.
    quest_ = &gd->questResume;
    gd->resumeStored = false;
    // These copies come before the calls below: the drops, the rewards and the hidden items are
    // read from the finish reply, and tutorialFlag decides in buildScreen whether there is a
    // footer.
    clearjson_obj = gd->questJson[2];
    supportjson_obj = gd->questJson[1];
    supportID = gd->supporterUserId;
    tutorialFlag = gd->tutorialInProgress;
    setCardStatus();
    setTouchEnabled(true);
    // The order counts: setCardStatus and readEventRewards come before queueDownloads, which asks
    // for the pictures of what they found. The update is scheduled last, when the queue it polls
    // exists.
    buildScreen();
    readEventRewards();
    queueDownloads();
    schedule(schedule_selector(SceneQuestResult::updateScene));
}

void SceneQuestResult::setCardStatus() {
    // Covers a call made before initScene2 has set the quest.
    if (!quest_) quest_ = &gameData::getInstance()->questResume;
    rules::markDrops(*quest_, clearjson_obj, autoEnhance_);
}

bool SceneQuestResult::isHidden_item(int32_t id) const { return rules::isHiddenItem(clearjson_obj, id); }

void SceneQuestResult::slideSound() { AppSoundPlayer::playSE(kSeSlide); }

void SceneQuestResult::userDataCallback(kite::Node* player, void* data) {
    SSUserDataManager::userDataCtrl(this, dynamic_cast<SSPlayer*>(player), static_cast<const SSUserData*>(data));
}

// Like userDataCallback, but the animation's user data is applied to the panel instead of the
// scene. The enhancement animation uses it, as it is a child of the panel.
void SceneQuestResult::panelUserDataCallback(kite::Node* player, void* data) {
    SSUserDataManager::userDataCtrl(getPanel(), dynamic_cast<SSPlayer*>(player), static_cast<const SSUserData*>(data));
}

void SceneQuestResult::touchesBegan(const kite::TouchSet&) {}

void SceneQuestResult::touchesMoved(const kite::TouchSet&) {}

// A touch anywhere sets skip_, which stays set: the put animations started after it begin at
// kSkipFrame. The open animations don't look at it.
void SceneQuestResult::touchesEnded(const kite::TouchSet& touches) {
    for (size_t i = 0; i < touches.size(); ++i) SSController::touchEnded();
    skip_ = true;
}

// ---------------------------------------------------------------- the screen

void SceneQuestResult::buildScreen() {
    // Each part of the screen is optional. A picture or animation that can't be made is left out
    // and the rest is still built.
    if (kite::Sprite* bg = kite::Sprite::create("stageclear_bg.jpg")) {
        bg->setAnchorPoint(kite::Vec2(0, 0));
        bg->setPosition(0, 0);
        addChild(bg, 0, kTagBackground);
    }
    if (SSPlayer* title = SSController::load(kSlotTitle, kAnimTitle, nullptr)) {
        title->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
        title->setPosition(0, 0);
        title->setLoop(0);
        title->setCallbackForUserdata(this, callfuncND_selector(SceneQuestResult::userDataCallback));
        addChild(title, 0);
    }
    const std::string name = quest_ ? quest_->questTexts[0] : std::string();
    const std::string text = message(kMessageTitle, "%s", {MessageFormat::Arg(name)});
    if (kite::LabelTTF* label = kite::LabelTTF::create(text.c_str(), "Arial", 14)) {
        label->setColor(kite::Color3B::white());
        label->setPosition(160, 350);
        addChild(label, 0, kTagTitle);
    }
    // The panel has to be there before any pass runs, because putOnPanel loads nothing without it.
    setResult();
    tutorialLayer_ = new TutorialLayer();
    tutorialLayer_->create(0);
    tutorialLayer_->autorelease();  // the tree keeps it
    addChild(tutorialLayer_, kZTutorial);
    if (FadeLayer* fade = FadeLayer::create()) {
        addChild(fade, kZFade, kTagFade);
        fade->start();
    }
    header_ = r4StatusBar::create(this);
    if (header_) {
        header_->Create_UI(r4StatusBar::STATUS_BAR_MODE_NO_HOME, true, true);
        addChild(header_, kZBars, kTagHeader);
    }
    // The tutorial has no footer, which leaves the next button as the way on.
    if (!tutorialFlag) {
        if (GlobalFotter* footer = GlobalFotter::create(this)) {
            addChild(footer, kZBars, kTagFooter);
            footer->Create_UI();
            footer->setTouchEnabled(false);
            // Ties the gacha count in the footer to the header's refresh; it needs both bars,
            // hence the check.
            if (header_) header_->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
        }
    }
}

// The parent of the drop animations. The places in the rules are relative to it, so moving the
// panel moves the cards and items with it.
void SceneQuestResult::setResult() {
    kite::Layer* panel = kite::Layer::create();
    if (!panel) return;
    panel->setContentSize(kite::Size(283, 170));
    panel->setPosition(20, 90);
    addChild(panel, 0, kTagPanel);
}

void SceneQuestResult::readEventRewards() {
    clearEventRewards();
    // The parsed list is a temporary of this loop, so its strings and icons can be moved out
    // instead of copied.
    for (infoRules::EventReward& r : infoRules::readEventRewards(clearjson_obj)) {
        auto* reward = new EventReward();
        reward->type = r.type;
        reward->message = std::move(r.message);
        reward->imageIcons = std::move(r.icons);
        eventRewards_.push_back(reward);
    }
}

// Gathers every picture the passes may show and starts loading them; the passes wait until
// updateScene sees the queue done. A new picture used in a pass has to be added here as well.
void SceneQuestResult::queueDownloads() {
    dropQueue();
    queue_ = new ResourcesDownloadLayer();
    queue_->create(kQueueMode);
    queue_->Add_QueueRequest(RESOURCE_TYPE_ITEM, kPlaceholderItemLarge);
    queue_->Add_QueueRequest(RESOURCE_TYPE_ITEM, kPlaceholderItemSmall);
    queue_->Add_QueueRequest(RESOURCE_TYPE_CARD, kPlaceholderCard);
    queue_->Add_QueueRequest(RESOURCE_TYPE_CARD, kPlaceholderCardLarge);
    for (const AutoEnhance& e : autoEnhance_)
        for (int size = 0; size < kCardSizeTypes; ++size)
            queue_->Add_QueueRequest(RESOURCE_TYPE_CARD, cardFile(e.fairyId, size, e.limitBreak));
    // Limits the count to the array: a count of -1 gives no rows, and one above kMaxCards stops at
    // the last element.
    const int rows = quest_ ? std::clamp(quest_->cardCount, 0, QuestInfo_::kMaxCards) : 0;
    for (int i = 0; i < rows; ++i) {
        const QuestInfo_::Card& row = quest_->cards[i];
        // A "Fairy" row asks for its card in all eight sizes, an "Oval" row for nothing, and any
        // other kind is taken as an item with two pictures. One fairy, one oval and one item thus
        // add 8 + 0 + 2 = 10 requests.
        if (row.entryKind == "Fairy") {
            for (int size = 0; size < kCardSizeTypes; ++size)
                queue_->Add_QueueRequest(RESOURCE_TYPE_CARD, cardFile(row.entryValue1, size, 0));
        } else if (row.entryKind != "Oval") {
            const ItemInfo item = UtilFunc::getItemInfo(row.entryValue1);
            queue_->Add_QueueRequest(RESOURCE_TYPE_ITEM, item.thumbImage.c_str());
            queue_->Add_QueueRequest(RESOURCE_TYPE_ITEM, item.largeImage.c_str());
        }
    }
    for (const EventReward* r : eventRewards_)
        for (const std::string& icon : r->imageIcons)
            if (!icon.empty()) queue_->Add_QueueRequest(RESOURCE_TYPE_PATH, icon.c_str());
    queue_->start();
    queue_->setPosition(0, 0);
    addChild(queue_, kZQueue);
    // Added hidden; it is made here so that it lies in the tree below the queue.
    if (DarkLayer* dark = DarkLayer::create()) {
        dark->setVisible(false);
        addChild(dark, kZDark, kTagDark);
    }
}

// ---------------------------------------------------------------- per frame

void SceneQuestResult::updateScene(float) {
    if (queue_) {
        // Read once into a local, because dropQueue deletes the queue before the branches are
        // finished.
        const int end = queue_->checkEnd();
        if (end == DownloadQueueState_Done) {
            dropQueue();
            // With an ending story the passes don't start here but when the story has ended,
            // further down. Exactly one of the two places starts them.
            if (rules::playsEndingStory(tutorialFlag, clearjson_obj)) playEndingStory();
            else startPasses();
        } else if (end == DownloadQueueState_Cancelled) {
            dropQueue();
            if (tutorialFlag) {
                // Stops the updates before the scene is replaced; gotoQuestSelect does the same
                // for the other way out.
                unschedule(schedule_selector(SceneQuestResult::updateScene));
                SceneRoutes::replace(SceneId::Start);
            } else {
                gotoQuestSelect();
            }
            // The scene is being left, so the story, the scroll bar and the state are not touched
            // any more.
            return;
        }
    }
    // The end is asked for before dropStory deletes the layer. The fade is started again so that
    // the result screen fades in after the story.
    if (story_ && story_->Check_End()) {
        removeChildByTag(kTagStoryBackdrop);
        dropStory();
        if (auto* fade = dynamic_cast<FadeLayer*>(getChildByTag(kTagFade))) fade->start();
        startPasses();
    }
    if (infoScrollView && infoScrollView->isVisible()) {
        kite::Node* window = getChildByTag(kTagInfoWindow);
        kite::Node* bar = window ? window->getChildByTag(kTagInfoBar) : nullptr;
        // The height that can be scrolled. Content exactly as high as the bar gives 0, and the
        // check below then skips the division.
        const float range = infoScrollView->getContentSize().height - kInfoBarLength;
        if (bar && range != 0) UtilFunc::setScrollBar(bar, infoScrollView->getContentOffset().y / range);
    }
    // The handler returns the state for the next frame; with setIdle that is setIdle again.
    state_ = state_.updateScene(this);
}

void SceneQuestResult::playEndingStory() {
    if (kite::Sprite* backdrop = kite::Sprite::create("cmm_bg2.jpg")) {
        backdrop->setAnchorPoint(kite::Vec2(0, 0));
        backdrop->setPosition(0, 0);
        addChild(backdrop, kZStoryBackdrop, kTagStoryBackdrop);
    }
    // Frees a story that may be left over, as story_ is about to be overwritten.
    dropStory();
    story_ = new ScriptLayer();
    story_->create();
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    // Centres the layer vertically: a window 480 high and a layer 400 high give y = 40.
    story_->setPosition(0, (win.height - story_->getContentSize().height) / 2);
    addChild(story_, kZStory, kTagStory);
    // If the script isn't there or doesn't load, the layer is started without it.
    if (ResourceManager::check(RESOURCE_TYPE_SCRIPT, kEndingStory)) {
        int size = 0;
        if (unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, kEndingStory, size))
            story_->Load_Script(bytes, size);
    }
    story_->Start();
}

void SceneQuestResult::startPasses() {
    AppSoundPlayer::playBGM(kMusicMain);
    setCardAddEffect();
}

// ---------------------------------------------------------------- the passes

int SceneQuestResult::rowCount() const { return quest_ ? std::clamp(quest_->cardCount, 0, QuestInfo_::kMaxCards) : 0; }

// The shared step of the passes. It returns null when the panel is missing or the animation can't
// be loaded. No end callback comes then, so the caller must go on to the next row itself or the
// flow would stop.
SSPlayer* SceneQuestResult::putOnPanel(int slot, int anim, const char* const* images, const rules::Place& at, int tag,
                                       int loop, kite::SEL_CallFunc end) {
    kite::Layer* panel = getPanel();
    SSPlayer* p = panel ? SSController::load(slot, anim, images) : nullptr;
    if (!p) {
        Print_Msg(2, kSource, __LINE__, "animation %d not loaded: the pass goes on", anim);
        return nullptr;
    }
    p->setPosition(at.x, at.y);
    p->setLoop(loop);
    p->setCallbackForUserdata(this, callfuncND_selector(SceneQuestResult::userDataCallback));
    // Markers and absorbed cards pass no callback, since nothing waits for them.
    if (end) p->Set_EndCallback(this, end);
    // The new player takes over the tag, so whatever held it must go first; later lookups by tag
    // then find the new one.
    panel->removeChildByTag(tag);
    panel->addChild(p, 0, tag);
    return p;
}

// Puts one card down per call and returns; the animation's end callback calls it again, and
// putIndex_ remembers where it was. With the rows card, item, card, the calls place row 0, then
// row 2, and the third falls through to the items.
void SceneQuestResult::setCardAddEffect() {
    const int rows = rowCount();
    if (rows == 0) {
        setInfoWindow();
        return;
    }
    while (putIndex_ < rows) {
        // Advanced before the kind is checked, so a skipped row isn't looked at again.
        const int row = putIndex_++;
        const QuestInfo_::Card& card = quest_->cards[row];
        if (!rules::isCard(card.entryKind)) continue;
        SSPlayer* p = putOnPanel(kSlotDrop + row, rules::putAnimation(card.rarity), nullptr, rules::cardPlace(placed_),
                                 kTagDrop + row, 1, callfunc_selector(SceneQuestResult::cardAddEffectEnd));
        // Counted even if the animation failed. setCardOpenEffect counts the same way, so both
        // passes agree on each card's place.
        ++placed_;
        if (!p) continue;
        if (skip_) p->setFrameNo(kSkipFrame);
        return;
    }
    // The items are counted from place 0 again.
    placed_ = 0;
    setItemAddEffect();
}

void SceneQuestResult::cardAddEffectEnd() { setCardAddEffect(); }

// Works like setCardAddEffect, with two further limits: it stops at kMaxItems, and a hidden item
// is passed over without using up a place.
void SceneQuestResult::setItemAddEffect() {
    const int rows = rowCount();
    while (itemIndex_ < rows && placed_ < rules::kMaxItems) {
        const int row = itemIndex_++;
        const QuestInfo_::Card& drop = quest_->cards[row];
        if (!rules::isItem(drop.entryKind) || isHidden_item(drop.entryValue1)) continue;
        const ItemInfo item = UtilFunc::getItemInfo(drop.entryValue1);
        // The image list is one shared work copy: copy the animation's names, replace the
        // placeholder, then load with it at once. Another Copy_List in between would lose the
        // replacement.
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimPutItem));
        SSimageListTemp::Replace_Name(kPlaceholderItemSmall, item.thumbImage.c_str());
        SSPlayer* p = putOnPanel(kSlotDrop + row, kAnimPutItem, SSimageListTemp::Get_ImageList(),
                                 rules::itemPlace(placed_), kTagDrop + row, 1,
                                 callfunc_selector(SceneQuestResult::itemAddEffectEnd));
        ++placed_;
        if (!p) continue;
        if (skip_) p->setFrameNo(kSkipFrame);
        return;
    }
    placed_ = 0;
    setCardOpenEffect();
}

void SceneQuestResult::itemAddEffectEnd() { setItemAddEffect(); }

// Goes through the cards in the same order as the put pass, with placed_ back at 0, so each card
// opens where it was laid down.
void SceneQuestResult::setCardOpenEffect() {
    const int rows = rowCount();
    kite::Layer* panel = getPanel();
    while (openIndex_ < rows) {
        const int row = openIndex_++;
        const QuestInfo_::Card& card = quest_->cards[row];
        if (!rules::isCard(card.entryKind)) continue;
        // putOnPanel clears the tag too, but not when loading fails. Removing the put animation
        // here makes sure it goes in both cases.
        if (panel) panel->removeChildByTag(kTagDrop + row);
        const rules::Place at = rules::cardPlace(placed_);
        const bool isNew = card.entryFlag1;
        const int anim = rules::openAnimation(card.rarity, isNew);
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(anim));
        // The big picture is swapped in for a new card alone, whose animation differs from that of
        // a known one.
        if (isNew) SSimageListTemp::Replace_Name(kPlaceholderCardLarge, cardFile(card.entryValue1, kSizeLarge, 0));
        SSimageListTemp::Replace_Name(kPlaceholderCard, cardFile(card.entryValue1, kSizeCard, 0));
        SSPlayer* p = putOnPanel(kSlotDrop + row, anim, SSimageListTemp::Get_ImageList(), at, kTagDrop + row, 1,
                                 callfunc_selector(SceneQuestResult::cardOpenEffectEnd));
        ++placed_;
        // Without a player cardOpenEffectEnd isn't called, so its marker is set here and the loop
        // goes on to the next card.
        if (!p) {
            markCard(row);
            continue;
        }
        // A new card travels to the middle, waits there by its rarity and returns to its place.
        // With a wait of 1 second that takes 0.25 + 1 + 0.3 = 1.55 seconds.
        if (isNew) {
            p->runAction(kite::Sequence::create(
                kite::MoveTo::create(kToMiddle, kite::Vec2(rules::kMiddle.x, rules::kMiddle.y)),
                kite::DelayTime::create(rules::middleWait(card.rarity)),
                kite::MoveTo::create(kBackFromMiddle, kite::Vec2(at.x, at.y)), nullptr));
        }
        return;
    }
    setAutoEnhance();
}

// Shows the marker animation over an opened card if the rules want one. Both callers come here
// after placed_ was advanced for this row, which the fallback position below depends on.
void SceneQuestResult::markCard(int row) {
    kite::Layer* panel = getPanel();
    if (!panel || row < 0 || row >= rowCount()) return;
    const QuestInfo_::Card& card = quest_->cards[row];
    if (!rules::wantsMarker(card)) return;
    kite::Node* shown = panel->getChildByTag(kTagDrop + row);
    // Follows the card as it stands. If its animation is missing, its place is worked out instead:
    // after the third card placed_ is 3, so the place is 2.
    const kite::Vec2 at = shown ? shown->getPosition() : kite::Vec2(rules::cardPlace(placed_ - 1).x, rules::cardPlace(placed_ - 1).y);
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimMarker));
    SSimageListTemp::Replace_Name(kPlaceholderCard, cardFile(card.entryValue1, kSizeCard, 0));
    if (SSPlayer* marker = putOnPanel(kSlotMarker + row, kAnimMarker, SSimageListTemp::Get_ImageList(),
                                      rules::Place{at.x, at.y}, kTagMarker + row, 0, nullptr)) {
        if (shown) marker->setScale(shown->getScale());
    }
}

void SceneQuestResult::cardOpenEffectEnd() {
    // openIndex_ already points past the card that has just opened.
    markCard(openIndex_ - 1);
    setCardOpenEffect();
}

// Shows one enhancement per call, taken from the back of the list. setAutoEnhanceEnd removes it
// and calls this again, until the list is empty and passesEnded takes over.
void SceneQuestResult::setAutoEnhance() {
    kite::Layer* panel = getPanel();
    if (autoEnhance_.empty() || !panel) {
        autoEnhance_.clear();
        passesEnded();
        return;
    }
    const AutoEnhance e = autoEnhance_.back();
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const QuestInfo_::Card& card = quest_->cards[row];
        // The cards with entryFlag2 get the absorbed animation in place of their marker. It uses
        // the marker's slot and tag, so the marker is removed first.
        if (!rules::isCard(card.entryKind) || !card.entryFlag2) continue;
        panel->removeChildByTag(kTagMarker + row);
        kite::Node* shown = panel->getChildByTag(kTagDrop + row);
        if (!shown) continue;
        if (SSPlayer* p = putOnPanel(kSlotMarker + row, kAnimAbsorbed, nullptr,
                                     rules::Place{shown->getPosition().x, shown->getPosition().y}, kTagMarker + row, 1,
                                     nullptr))
            p->setAnchorPoint(shown->getAnchorPoint());
    }
    panel->removeChildByTag(kTagEnhanced);
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimEnhanced));
    SSimageListTemp::Replace_Name(kPlaceholderCardLarge, cardFile(e.fairyId, kSizeLarge, e.limitBreak));
    SSPlayer* p = SSController::load(kSlotEnhanced, kAnimEnhanced, SSimageListTemp::Get_ImageList());
    if (!p) {
        Print_Msg(2, kSource, __LINE__, "animation %d not loaded: the pass goes on", kAnimEnhanced);
        // Called directly, since no end callback will come. It takes the entry off the list, so
        // the repeated calls come to an end even if no animation loads.
        setAutoEnhanceEnd();
        return;
    }
    // The success cell is set on the slot after the player has been loaded into it, with the table
    // chosen first.
    SSUVController::Set_UVTable(kUVTableSuccess);
    SSUVController::Set_UVChange(kSlotEnhanced, "success_base", rules::successCell(e.success));
    p->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    p->setPosition(rules::kEnhancedPlace.x, rules::kEnhancedPlace.y);
    p->setScale(1);
    p->setLoop(1);
    p->setCallbackForUserdata(this, callfuncND_selector(SceneQuestResult::panelUserDataCallback));
    p->Set_EndCallback(this, callfunc_selector(SceneQuestResult::setAutoEnhanceEnd));
    panel->addChild(p, 1, kTagEnhanced);
    SSUserDataManager::setWorkData(1, e.message.c_str());
}

void SceneQuestResult::setAutoEnhanceEnd() {
    if (kite::Layer* panel = getPanel()) panel->removeChildByTag(kTagEnhanced);
    // Checked, because pop_back on an empty vector is undefined.
    if (!autoEnhance_.empty()) autoEnhance_.pop_back();
    setAutoEnhance();
}

// In the tutorial two messages come first and the info window is opened by the layer's function
// request after them; otherwise it opens at once.
void SceneQuestResult::passesEnded() {
    if (!tutorialFlag || !tutorialLayer_) {
        setInfoWindow();
        return;
    }
    tutorialLayer_->setWindowPos(1);
    tutorialLayer_->setBackground(0);
    tutorialLayer_->setMesRequest(0, kTutorialMessageStart);
    tutorialLayer_->setMesRequest(0, kTutorialMessageNext);
    tutorialLayer_->setFuncRequest(this, callfunc_selector(SceneQuestResult::setInfoWindow));
    tutorialLayer_->start();
}

// ---------------------------------------------------------------- the next button and the ways out

void SceneQuestResult::setNextButton() {
    // Clears an earlier button, so that a repeated call leaves one menu under the tag.
    removeChildByTag(kTagNextMenu);
    MenuItemImageEx* next = MenuItemImageEx::create(
        "stageclear_button.png", "stageclear_button.png", this,
        tutorialFlag ? menu_selector(SceneQuestResult::clickNextTutorial) : menu_selector(SceneQuestResult::clickNext));
    if (!next) {
        Print_Msg(2, kSource, __LINE__, "Create sprite error: stageclear_button.png");
        return;
    }
    UtilFunc::setButtonSetting(next);
    next->setPosition(160, 70);
    MenuEx* menu = MenuEx::create(next, nullptr);
    menu->setPosition(0, 0);
    addChild(menu, kZBars, kTagNextMenu);
}

void SceneQuestResult::clickNext(kite::Ref*) { leaveThroughFade(); }

void SceneQuestResult::clickNextTutorial(kite::Ref*) { leaveThroughFade(); }

void SceneQuestResult::leaveThroughFade() {
    // The buttons are hidden before the fade starts, so a second press can't start leaving again.
    // The friend window has its own menu under the same tag and is handled separately.
    if (kite::Node* menu = getChildByTag(kTagNextMenu)) menu->setVisible(false);
    if (kite::Node* window = getChildByTag(kTagFriendWindow))
        if (kite::Node* menu = window->getChildByTag(kTagNextMenu)) menu->setVisible(false);
    closeFriendPopup();
    auto* fade = dynamic_cast<FadeLayer*>(getChildByTag(kTagFade));
    // Without a fade layer there is no callback to wait for, so the next step is taken directly.
    if (!fade) {
        nextFadeEnd();
        return;
    }
    fade->end(this, callfunc_selector(SceneQuestResult::nextFadeEnd));
}

// The tutorial comes before the friend request, and that comes before the quest select. The friend
// request is offered when the support reply has any content.
void SceneQuestResult::nextFadeEnd() {
    if (tutorialFlag) goBackTutorial();
    else if (!supportjson_obj.empty()) setfriendPopup();
    else gotoQuestSelect();
}

// Stops the updates and lets go of the scroll view before either way out, then follows what the
// rules read from the finish reply: a scene or a web page.
void SceneQuestResult::gotoQuestSelect() {
    unschedule(schedule_selector(SceneQuestResult::updateScene));
    infoScrollView = nullptr;
    const rules::WayOut out = rules::wayOut(clearjson_obj);
    if (!out.page) {
        // An event id of 0 or less leaves the stored one untouched.
        if (out.eventId > 0) gameData::getInstance()->eventId = out.eventId;
        SceneRoutes::replace(SceneId::QuestSelect);
        return;
    }
    // This way requests no scene change, so the players and any running request are cleaned up
    // here.
    termScene();
    UtilFunc::callWebView(out.url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
}

void SceneQuestResult::goBackTutorialLater(float) { goBackTutorial(); }

// Reached after the fade in a normal run, or from initScene2 when the game restarts at the
// tutorial's result.
void SceneQuestResult::goBackTutorial() {
    unschedule(schedule_selector(SceneQuestResult::updateScene));
    infoScrollView = nullptr;
    gameData* gd = gameData::getInstance();
    // The finish reply as the game state holds it: an entry at resume state
    // 11 never fills the scene's copy.
    if (rules::tutorialBackToQuestSelect(gd->questJson[2])) {
        // The flag is cleared before the restore state is saved and the scene replaced, so the
        // quest select opens outside the tutorial.
        gd->tutorialInProgress = false;
        gd->Save_RestoreState(RESTORE_TUTORIAL_RESULT);
        SceneRoutes::replace(SceneId::QuestSelect);
        return;
    }
    termScene();
    UtilFunc::callWebView((gameData::Get_HostUrl() + "tutorials/finish").c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_NONE,
                          false);
}
