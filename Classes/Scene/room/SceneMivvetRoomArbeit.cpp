// The character room's part-time jobs: the jobs button and its replies,
// the job list, the job deck and its start, the job board and the poll
// past the end, the running-job dialog, the collect-first alert, and the
// return of the cards with their lines, the result popup and the grid's
// refill.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSimageListTemp.h"
#include "Common/FixedText.h"
#include "Common/JSON.h"
#include "Common/MessageFormat.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Http/ReplayCall.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneMivvetRoom.h"
#include "Scene/SceneRoutes.h"
#include "Scene/room/ArbeitDeck.h"
#include "Scene/room/TakeData.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/ScrollViewMenu.h"
#include "Widgets/TimeLabel.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/String.h"
#include "zephra/base/net/WebRequest.h"

namespace {

using zephraBase::Net::WebRequest;

// Name the start call is filed under in ReplayCall; httpResponseArbeitStart passes it to forget
// once the reply is in.
constexpr const char* kStartCall = "job_start";
constexpr int kSeChoose = 2;
constexpr int kSeFirstCard = 91;
constexpr int kSeClose = 3;
constexpr int kZJobDialog = 310;
constexpr int kZJobReturn = 200;
constexpr int kZAlert = 10000;
// The result animation and the end notice share player slot 2. That works because animArbeitComp
// takes the notice off the screen before procJobRequests loads the result animation into the slot.
constexpr int kSlotJobComp = 2;
constexpr int kSlotJobNotice = 2;
constexpr int kSlotJobArrow = 4;
// First of a run of slots: the card of return slot k plays in 10 + k, so three cards take 10, 11
// and 12. animArbeitMessage finds the players again by the same sum.
constexpr int kSlotJobCard = 10;
constexpr int kMarqueeJobs = 2;
constexpr int kTitleJobs = 4;
// Seconds between two card launches. A card flies for 0.3 s, so the flights overlap: they start at
// 0, 0.15 and 0.30.
constexpr float kCardStep = 0.15f;
// Counted from the launch of the last card, not from the start of the return.
constexpr float kRefillDelay = 2.5f;
// Frames that a tap jumps to once the lines are read: this one for the result animation, the next
// one for the cards.
constexpr int kCompSkipFrame = 161;
constexpr int kCardSkipFrame = 201;
constexpr int kMessageLine = 1172;
constexpr int kMessageAlert = 1173;
// the running-job dialog's rows ("job_wait.ini")
constexpr int kWaitFrame = 17, kWaitBox = 3, kWaitClose = 14;
// Indexed by member slot, so an empty slot leaves its own place bare and the other cards do not
// move up.
const int kWaitMember[3] = {8, 7, 6};
// the result popup's rows ("job_pop.ini")
constexpr int kPopFrame = 13, kPopDrops = 7, kPopDropCard = 9, kPopDropName = 8;
const int kPopButtons[2] = {11, 10};

// Gives null when the reply is null or not a string, which isErrorReply counts as a refusal. The
// text belongs to the reply, so it must be used while the reply is alive.
const char* replyText(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    return text ? text->getCString() : nullptr;
}

kite::LayerColor* dimLayer(int alpha) { return kite::LayerColor::create(kite::Color4B(0, 0, 0, alpha), 320, 480); }

// The label comes back even when it was not attached for want of a parent, and it may be null, so
// callers that go on to tag it test it first.
kite::LabelTTF* label(kite::Node* parent, const std::string& text, int size, const kite::Vec2& at,
                      const kite::Vec2& anchor, int z) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", static_cast<float>(size));
    if (!l || !parent) return l;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, z);
    return l;
}

// 24 bytes are ample: the longest 32-bit value, -2147483648, takes 11 characters and the closing
// zero.
std::string number(int v) {
    char text[24];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

// The client's silent form calls back with this text for a refused call.
bool isErrorReply(const char* text) { return !text || std::strncmp(text, "{ error:", 8) == 0; }

}  // namespace

// ---------------------------------------------------------------- replies

void SceneMivvetRoom::httpResponseArbeitList(kite::Ref* reply) { applyArbeitListReply(replyText(reply)); }

// Replaces the previous offers as a whole. The list is not built here; the flag lets step 3 of
// procJobRequests fade over to it.
void SceneMivvetRoom::applyArbeitListReply(const char* text) {
    offers_ = ArbeitRules::parseOffers(text);
    replyFlags_[kRequestJobList] = true;
}

// The reply's content is not read: the end time and the members were already stored by
// arbeitDeckCallBack when the player confirmed the deck.
void SceneMivvetRoom::httpResponseArbeitStart(kite::Ref* reply) {
    (void)reply;
    ReplayCall::forget(kStartCall);
    replyFlags_[kRequestJobStart] = true;
    kite::markMoment("job-started");  // a run's touch script waits for it
}

void SceneMivvetRoom::httpResponseArbeitState(kite::Ref* reply) { applyArbeitStateReply(replyText(reply)); }

// Turns the object back into text so that there is one parser for a job, whichever form it arrives
// in.
void SceneMivvetRoom::setParttime(ARBEIT_DATA& job, const picojson::object& object) {
    ArbeitRules::setParttime(job, JSON::serialize(object).c_str());
}

// parseJobState reads a whole reply, so the part is wrapped in one, next to a job entry with id 1.
// Just the parsed part is kept; the made-up job is dropped.
void SceneMivvetRoom::setResultPart(UserParttime& job, const picojson::object& object) {
    ArbeitRules::JobState state = ArbeitRules::parseJobState(
        JSON::serialize(picojson::object{{"user_parttime", picojson::value(object)},
                                         {"parttime", picojson::value(picojson::object{{"id", picojson::value(int64_t(1))}})}})
            .c_str());
    job = state.part;
}

// Takes over the server's view of the running job. When the state is not known, the chosen job,
// members and end time stay as they were; the lock is cleared and the flag is set either way, so
// the waiting step can go on.
void SceneMivvetRoom::applyArbeitStateReply(const char* text) {
    const ArbeitRules::JobState state = ArbeitRules::parseJobState(text);
    arbeitResult_.lock = false;
    arbeitResult_.known = state.known;
    if (state.known) {
        chosenJob_ = state.job;
        arbeitResult_.lock = state.lock;
        arbeitResult_.unlock_data = state.unlockData;
        for (int i = 0; i < ArbeitRules::kMembers; ++i) roomState_[kRoomJobMember + i] = state.members[i];
        // The reply's time has 64 bits and the room state 32, so it is clamped: -5 becomes 0,
        // which checkTimer reads as no job, and anything above 2147483647 becomes that value
        // instead of wrapping to a negative.
        roomState_[kRoomJobEnd] = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(INT32_MAX, state.endTime)));
        // Without a job id the earlier result part is kept.
        if (chosenJob_.id > 0) arbeitResult_.part = state.part;
    }
    replyFlags_[kRequestJobState] = true;
}

void SceneMivvetRoom::httpResponseArbeitEnd(kite::Ref* reply) { applyArbeitEndReply(replyText(reply)); }

// Accepted means that the text is no refusal and that parseFinish could read it. The test order
// matters: for a refusal parseFinish is not run, so arbeitResult_ keeps what the state reply put
// there.
void SceneMivvetRoom::applyArbeitEndReply(const char* text) {
    finishAccepted_ = !isErrorReply(text) && ArbeitRules::parseFinish(text, arbeitResult_);
    jobPoll_ = finishAccepted_ ? kJobPollFinished : kJobPollIdle;
    replyFlags_[kRequestJobFinish] = true;
}

// ---------------------------------------------------------------- the jobs button's way

void SceneMivvetRoom::procJobRequests() {
    // jobWait_ names the reply being waited for; 0 is idle. The jobs button's way is 6, 1, then 2
    // for a known job or 3 for none, and an accepted finish leads on to 4. Step 5 belongs to the
    // poll. A step returns until its condition holds, and clears its reply flag so that the same
    // reply is not taken twice.
    switch (jobWait_) {
        case 1:  // the job state
            if (!replyFlags_[kRequestJobState]) return;
            replyFlags_[kRequestJobState] = false;
            jobWait_ = 0;
            // Gives back the touch taken for the request. The branches that send another request
            // take it again under the same tag, while the alert leaves it free so the player can
            // collect.
            setSceneTouch(true, kTagFade);
            if (arbeitResult_.known) {
                // The lock counts only while there is a field to collect from; without one the
                // finish is asked for straight away.
                if (getTakeData() && arbeitResult_.lock) {
                    animArbeitAlart();
                } else {
                    jobWait_ = 2;
                    setSceneTouch(false, kTagFade);
                    httpStart(kRequestJobFinish);
                }
            } else {
                jobWait_ = 3;
                setSceneTouch(false, kTagFade);
                httpStart(kRequestJobList);
            }
            break;
        case 2:  // the finish
            if (!replyFlags_[kRequestJobFinish]) return;
            replyFlags_[kRequestJobFinish] = false;
            jobWait_ = 0;
            setSceneTouch(true, kTagFade);
            if (finishAccepted_) animArbeitComp();
            else jobPoll_ = kJobPollIdle;  // the board shows what the state said is left
            break;
        case 3:  // the offers
            if (!replyFlags_[kRequestJobList]) return;
            replyFlags_[kRequestJobList] = false;
            jobWait_ = 0;
            setSceneTouch(true, kTagFade);
            // The state changes at once, but the screen is swapped by the fade's callback, which
            // builds the list from the offers just received.
            setState(kStateJobList);
            startFade(callfunc_selector(SceneMivvetRoom::createArbeitList));
            break;
        case 4:  // the members' pictures of a return
            // No download means the pictures were already there, and the return starts on this
            // very pass.
            if (jobDownload_) {
                const int end = jobDownload_->checkEnd();
                if (end != DownloadQueueState_Done && end != DownloadQueueState_Cancelled) return;
                // Both outcomes need the layer gone, so it is removed before they part; end keeps
                // the result for the test below.
                removeJobDownload();
                if (end == DownloadQueueState_Cancelled) {
                    // As the room's own download: a cancel leaves for my page, ended once.
                    jobWait_ = 0;
                    setState(-1);
                    SceneRoutes::replace(SceneId::Mypage);
                    return;
                }
            }
            jobWait_ = 0;
            resultStep_ = 1;
            // The direct call below launches the first card without waiting for the first tick.
            // The schedule has to come before it, because with a single member that call is also
            // the last one and unschedules the repetition.
            schedule(schedule_selector(SceneMivvetRoom::animArbeitCard), kCardStep);
            animArbeitCard(0);
            if (kite::Node* layer = getChildByTag(kTagJobReturn)) {
                if (SSPlayer* comp = SSController::load(kSlotJobComp, kAnimJobComp, nullptr)) {
                    comp->setPosition(0, 0);
                    comp->setLoop(1);
                    // Cleared before the callback is set, so that an end remembered from an
                    // earlier return cannot open this popup early.
                    compEnded_ = false;
                    comp->Set_EndCallback(this, callfunc_selector(SceneMivvetRoom::createArbeitCompDailog));
                    comp->setCallbackForUserdata(this, callfuncND_selector(SceneMivvetRoom::userDataCallback));
                    layer->addChild(comp, 300, kAnimJobComp);
                }
            }
            // An invisible 320 x 480 item that turns a tap anywhere into pushArbeitCompStep. Its
            // menu has the same z as the return layer but is added later, so it lies on top of it.
            if (auto* item = kite::MenuItem::create(this, menu_selector(SceneMivvetRoom::pushArbeitCompStep))) {
                item->setContentSize(kite::Size(320, 480));
                item->setAnchorPoint(kite::Vec2(0, 0));
                item->setPosition(kite::Vec2(0, 0));
                if (kite::Menu* menu = kite::Menu::create(item, nullptr)) {
                    item->setTag(kTagJobCatcher);
                    menu->setPosition(kite::Vec2(0, 0));
                    addChild(menu, kZJobReturn, kTagJobCatcher);
                }
            }
            break;
        case 6:  // the jobs button's report, then the state
            // The state is asked for after the outstanding reports are in, so that the answer can
            // take them into account.
            if (reportsOut_ > 0) return;
            jobWait_ = 1;
            httpStart(kRequestJobState);
            break;
        case 5:  // the poll's state
            if (!replyFlags_[kRequestJobState]) return;
            replyFlags_[kRequestJobState] = false;
            jobWait_ = 0;
            setSceneTouch(true, kTagFade);
            // The end time may have just been replaced by the reply, so the timer is judged again
            // with the new value.
            checkTimer();
            break;
        default:
            break;
    }
}

// Does nothing when there is no download, so callers need not ask first. The pointer must end up
// null because step 4 of procJobRequests reads it as "still something to wait for".
void SceneMivvetRoom::removeJobDownload() {
    if (!jobDownload_) return;
    jobDownload_->release();
    jobDownload_->removeFromParentAndCleanup(true);
    delete jobDownload_;
    jobDownload_ = nullptr;
}

// ---------------------------------------------------------------- the job list

void SceneMivvetRoom::createArbeitList() {
    // The count is stored while the field can still be looked up; the removal of all children
    // follows below.
    if (TakeData* field = getTakeData()) roomState_[kRoomSegment] = field->getDataCount();
    takeFromField();
    removeAllChildrenWithCleanup(true);
    endFade();
    kite::Layer* layer = kite::Layer::create();
    if (!layer) return;
    addChild(layer, 1, kTagJobList);
    if (kite::Sprite* bg = kite::Sprite::create("bg.jpg")) {
        bg->setPosition(kite::Vec2(160, 240));
        layer->addChild(bg, 0);
    }
    const int n = static_cast<int>(offers_.size());
    std::vector<ScrollViewMenu::SpriteSetting> rows;
    for (const ARBEIT_DATA& job : offers_) rows.push_back({ArbeitRules::listImage(job.parttime_group_id)});
    // Rows are 60 high, so 10 jobs make a content of 600 in a view of 282.
    const float height = 60.0f * static_cast<float>(n);
    // Entry i at (160, 30 + 60 i) of the content, counted from its top.
    ScrollViewMenu* list = ScrollViewMenu::create(rows.data(), kite::Vec2(160, height - 30), kite::Vec2(0, -60), n,
                                                  kite::Size(320, 282));
    if (list) {
        list->setDirection(kite::kScrollViewDirectionVertical);
        list->setContentSize(kite::Size(320, height));
        // The smallest offset puts the top of the content at the top of the view, so the list
        // opens on its first job.
        list->setContentOffset(list->minContainerOffset());
        list->setTappedCallback(this, callfunc_selector(SceneMivvetRoom::pushArbeitSelect));
        list->setPosition(kite::Vec2(0, 110));
        layer->addChild(list, 1, kTagJobListView);
    }
    // Looks the list up by tag from the scene, so it can run only after both the layer and the
    // list have been added.
    updateArbeitList();
    jobTable_.Load_IniFile(kJobListLayout);
    // Holds from 5 jobs on: 5 rows are 300 high and overflow the view of 282, while 4 rows, 240
    // high, fit. Shorter lists get no arrows, and procArbeitList then returns early.
    if (60 * n >= 300) {
        jobTable_.Display_ByIndex(layer, 2);
        jobTable_.Display_ByIndex(layer, 3);
    }
    if (r4StatusBar* header = r4StatusBar::create(this)) {
        header->Create_UI(1, false, false);
        header->Set_Title(kTitleJobs);
        header->Set_BackButton(this, menu_selector(SceneMivvetRoom::onBackButton));
        header->Set_TextString(gameData::getInstance()->Get_MarqueeText(kMarqueeJobs).c_str());
        addChild(header, 5, kTagHeader);
    }
    if (GlobalFotter* footer = GlobalFotter::create(this)) {
        addChild(footer, 4, kTagFooter);
        footer->Create_UI();
    }
    setState(kStateJobList);
    kite::markMoment("job-list");
}

// Puts the texts on the row buttons. It adds labels without removing earlier ones, so it belongs
// once to a freshly built list; a second call would lay new labels over the old.
void SceneMivvetRoom::updateArbeitList() {
    kite::Node* layer = getChildByTag(kTagJobList);
    auto* list = layer ? dynamic_cast<ScrollViewMenu*>(layer->getChildByTag(kTagJobListView)) : nullptr;
    if (!list) return;
    for (size_t i = 0; i < offers_.size(); ++i) {
        kite::MenuItem* item = list->getItem(static_cast<int>(i));
        if (!item) continue;
        const ARBEIT_DATA& job = offers_[i];
        if (kite::LabelTTF* group = kite::LabelTTF::create(job.parttime_group_name, "Arial", 12, kite::Size(56, 30),
                                                           kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentCenter)) {
            group->setPosition(kite::Vec2(36, 20));
            item->addChild(group, 1);
        }
        label(item, job.name, 16, kite::Vec2(128, 30), kite::Vec2(0.5f, 0.5f), 1);
        // exec_time is in hours and the label is given seconds: 3 becomes 10800.
        if (TimeLabel* time = TimeLabel::create(job.exec_time * 3600, TimeLabel::kFont42)) {
            time->setScale(0.65f);
            time->setPosition(kite::Vec2(198, 7));
            item->addChild(time, 1);
        }
        label(item, number(job.hourly_point), 12, kite::Vec2(140, 12), kite::Vec2(0.5f, 0.5f), 1);
    }
}

void SceneMivvetRoom::procArbeitList() {
    kite::Node* layer = getChildByTag(kTagJobList);
    auto* list = layer ? dynamic_cast<ScrollViewMenu*>(layer->getChildByTag(kTagJobListView)) : nullptr;
    kite::Node* up = layer ? layer->getChildByTag(2) : nullptr;
    kite::Node* down = layer ? layer->getChildByTag(3) : nullptr;
    // The arrows are children 2 and 3 of the layer, and they exist only when createArbeitList
    // found the list too long for its view.
    if (!list || !up || !down) return;
    const float y = list->getContentOffset().y;
    if (y != list->maxContainerOffset().y) {
        up->setVisible(true);
        down->setVisible(y != list->minContainerOffset().y);
    } else {
        up->setVisible(true);
        down->setVisible(false);
    }
}

void SceneMivvetRoom::pushArbeitSelect() {
    kite::Node* layer = getChildByTag(kTagJobList);
    auto* list = layer ? dynamic_cast<ScrollViewMenu*>(layer->getChildByTag(kTagJobListView)) : nullptr;
    const int i = list ? list->getSelectedID() : -1;
    // Covers a missing list, no selection (-1) and an index beyond the offers.
    if (i < 0 || i >= static_cast<int>(offers_.size())) return;
    AppSoundPlayer::playSE(kSeChoose);
    // Blocks further taps until createArbeitMember gives the touch back under the same tag.
    setSceneTouch(false, kTagJobDeck);
    // A copy, so the job outlives the list and any later change of the offers.
    chosenJob_ = offers_[static_cast<size_t>(i)];
    // Leaves the deck to procArbeit. Building it here would remove all children, among them the
    // list whose tap callback is still running.
    setState(kStateJobChosen);
}

// Acts on the choice made in pushArbeitSelect. The state moves on right after the deck is built,
// so one choice builds one deck.
void SceneMivvetRoom::procArbeit() {
    if (state_ != kStateJobChosen) return;
    createArbeitMember();
    setState(kStateJobDeck);
}

// ---------------------------------------------------------------- the job deck

void SceneMivvetRoom::createArbeitMember() {
    // Pairs with the block in pushArbeitSelect; it comes before the early return, so a deck that
    // cannot be made does not leave the touch blocked.
    setSceneTouch(true, kTagJobDeck);
    removeAllChildrenWithCleanup(true);
    mivetRoom::ArbeitDeck* deck = mivetRoom::ArbeitDeck::create();
    if (!deck) return;
    deck->setArbeitData(chosenJob_);
    addChild(deck, 2, kTagJobDeck);
    deck->createUI(this);
    deck->setCallBack(this, callfuncO_selector(SceneMivvetRoom::arbeitDeckCallBack));
    deck->setDetailCallBack(this, callfunc_selector(SceneMivvetRoom::termScene));
    if (r4StatusBar* header = r4StatusBar::create(this)) {
        header->Create_UI(0, false, false);
        header->Set_TextString(gameData::getInstance()->Get_MarqueeText(kMarqueeJobs).c_str());
        addChild(header, 5, kTagHeader);
    }
    if (GlobalFotter* footer = GlobalFotter::create(this)) {
        addChild(footer, 5, kTagFooter);
        footer->Create_UI();
    }
}

// The deck answers with a string: 1 starts the job. Any other number, or an object that is null or
// not a string, goes back to the list, which is rebuilt from the offers already held, with no new
// request.
void SceneMivvetRoom::arbeitDeckCallBack(kite::Ref* object) {
    auto* value = dynamic_cast<kite::String*>(object);
    if (!value || value->intValue() != 1) {
        setState(kStateJobList);
        createArbeitList();
        return;
    }
    auto* deck = dynamic_cast<mivetRoom::ArbeitDeck*>(getChildByTag(kTagJobDeck));
    startFade(callfunc_selector(SceneMivvetRoom::createMivetTop));
    // The end is worked out on this side so the board has a time before the server answers. A
    // 2-hour job confirmed at 1000000 ends at 1007200. A later state reply overwrites it, and the
    // members below as well.
    roomState_[kRoomJobEnd] = static_cast<int32_t>(UtilFunc::getCurrentTime(false) + chosenJob_.exec_time * 3600L);
    if (deck)
        for (int i = 0; i < ArbeitRules::kMembers; ++i) roomState_[kRoomJobMember + i] = deck->getArbeitMember()[i];
    httpStart(kRequestJobStart);
}

// ---------------------------------------------------------------- the board, the poll, the notice

void SceneMivvetRoom::checkTimer() {
    const long now = UtilFunc::getCurrentTime(false);
    const int32_t end = roomState_[kRoomJobEnd];
    kite::Node* ui = interfaceLayer();
    // An end of 0 or less means no job; an end equal to now already counts as over.
    if (end > now || end <= 0) {
        jobPoll_ = kJobPollIdle;
        return;  // procTime shows the board while the end is ahead
    }
    // Clearing the end makes the notice appear once per job: the next call stops at the test
    // above.
    roomState_[kRoomJobEnd] = 0;
    animArbeitEndNotice();
    if (kite::Node* board = ui ? ui->getChildByTag(kRowJobBoard) : nullptr) board->setVisible(false);
    for (int row : {13, 12, kRowNewBadge})
        if (kite::Node* badge = ui ? ui->getChildByTag(row) : nullptr) badge->setVisible(false);
}

void SceneMivvetRoom::animArbeitEndNotice() {
    kite::Node* ui = interfaceLayer();
    if (!ui) return;
    // Drops an earlier notice, so repeated calls leave a single one over the button.
    ui->removeChildByTag(kTagJobNotice, true);
    if (SSPlayer* notice = SSController::load(kSlotJobNotice, kAnimJobNotice, nullptr)) {
        notice->setPosition(topTable_.Get_Position(kButtonJobs) - kite::Vec2(0, 1));
        ui->addChild(notice, 200, kTagJobNotice);
    }
}

// ---------------------------------------------------------------- the running-job dialog

void SceneMivvetRoom::openArbeitDialog() {
    // One dialog at a time: a second one would take the touch again and share the tag by which the
    // first is found and closed.
    if (getChildByTag(kTagJobDialog)) return;
    setSceneTouch(false, kTagJobDialog);
    kite::LayerColor* dim = dimLayer(128);
    kite::Layer* content = kite::Layer::create();
    if (!dim || !content) {
        // The touch is already blocked by now, and with no dialog there is no close button to give
        // it back, so it is returned here.
        setSceneTouch(true, kTagJobDialog);
        return;
    }
    addChild(dim, kZJobDialog, kTagJobDialog);
    dim->addChild(content, 0, kTagJobDialogContent);
    OrderTable wait;
    wait.Load_IniFile(kJobWaitLayout);
    const kite::Rect box = wait.Get_Rect(kWaitFrame);
    const kite::Vec2 at = wait.Get_Position(kWaitFrame);
    if (kite::Layer* frame = UtilFunc::makeWindow(static_cast<int>(box.size.height) + 20, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        // The row gives the centre of the box while the frame is placed by its corner, hence half
        // the width and height off, plus 8 more to the left for the border.
        frame->setPosition(kite::Vec2(at.x - box.size.width / 2 - 8, at.y - box.size.height / 2));
        content->addChild(frame);
    }
    wait.Display_ByType(content, 1);
    mivetRoom::ArbeitDeck::addJobBox(content, chosenJob_, ArbeitRules::dialogImage(chosenJob_.parttime_group_id),
                                     wait.Get_Position(kWaitBox), 300);
    // Starts at a fixed text; the tag is what lets the label be found and given the real time.
    if (kite::LabelTTF* time = kite::LabelTTF::create("0:00", "Arial", 16)) {
        time->setPosition(kite::Vec2(210, 230));
        content->addChild(time, 300, kTagJobDialogTime);
    }
    if (MenuItemSpriteEx* close = UtilFunc::Create_MenuItem(content, 300, kWaitClose, kWaitClose)) {
        close->m_SE = kSeClose;
        close->setTarget(this, menu_selector(SceneMivvetRoom::onCloseArbeitDialog));
        if (kite::Menu* menu = kite::Menu::create(close, nullptr)) {
            menu->setPosition(kite::Vec2(0, 0));
            content->addChild(menu, 300);
        }
    }
    for (int s = 0; s < ArbeitRules::kMembers; ++s) {
        const int id = roomState_[kRoomJobMember + s];
        // Zero or less marks an empty slot.
        if (id <= 0) continue;
        if (kite::Sprite* card = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, UtilFunc::getFairyFilename(id, 1))) {
            card->setPosition(wait.Get_Position(kWaitMember[s]));
            content->addChild(card, 300);
        }
    }
    // The dialog grows in 0.1 s out of a small image towards the lower left; onCloseArbeitDialog
    // plays the same way back. Content is a child of the dimming layer, so the dimming itself does
    // not scale.
    content->setScale(0.1f);
    content->setPosition(kite::Vec2(-40, -150));
    content->runAction(kite::Spawn::create(kite::MoveTo::create(0.1f, kite::Vec2(0, 0)), kite::ScaleTo::create(0.1f, 1), nullptr));
}

void SceneMivvetRoom::onCloseArbeitDialog(kite::Ref* sender) {
    (void)sender;
    kite::Node* dim = getChildByTag(kTagJobDialog);
    kite::Node* content = dim ? dim->getChildByTag(kTagJobDialogContent) : nullptr;
    if (!content) return;
    // The dialog is taken down at the end of the sequence, not here, so that it can be seen
    // shrinking. closeAnimArbeitDailog removes it and gives back the touch taken on opening.
    content->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::MoveTo::create(0.1f, kite::Vec2(-40, -150)), kite::ScaleTo::create(0.1f, 0.03f), nullptr),
        kite::CallFunc::create(this, callfunc_selector(SceneMivvetRoom::closeAnimArbeitDailog)), nullptr));
}

void SceneMivvetRoom::closeAnimArbeitDailog() {
    setSceneTouch(true, kTagJobDialog);
    removeChildByTag(kTagJobDialog, true);
}

// ---------------------------------------------------------------- the collect-first alert

void SceneMivvetRoom::animArbeitAlart() {
    // A second press of the jobs button replaces the alert instead of stacking another.
    removeChildByTag(kTagJobAlert, true);
    kite::Layer* layer = kite::Layer::create();
    if (!layer) return;
    addChild(layer, kZAlert, kTagJobAlert);
    if (SSPlayer* arrow = SSController::load(kSlotJobArrow, kAnimJobArrow, nullptr)) {
        arrow->setPosition(160, 220);
        arrow->setLoop(1000);
        layer->addChild(arrow, 1);
    }
    if (kite::LayerColor* box = kite::LayerColor::create(kite::Color4B(0, 0, 0, 100), 280, 40)) {
        box->setPosition(kite::Vec2(20, 120));
        layer->addChild(box, 200, kTagJobAlertBox);
        const char* text = r4MessageManager::Get_Message(kMessageAlert);
        label(box, text ? text : "", 12, kite::Vec2(140, 20), kite::Vec2(0.5f, 0.5f), 1);
        if (kite::LayerColor* shade = kite::LayerColor::create(kite::Color4B(0, 0, 0, 160), 320, 120)) {
            // Placed relative to the box: (20, 120) plus (-20, -130) is (0, -10) on the screen, so
            // the shade spans the full width from 10 below the edge up to 110.
            shade->setPosition(kite::Vec2(-20, -130));
            box->addChild(shade, 0);
        }
    }
}

void SceneMivvetRoom::procGrid() {
    TakeData* field = getTakeData();
    if (!field || !getChildByTag(kTagJobAlert)) return;
    // The alert goes once what is left on the field is no more than the limit from the state
    // reply. With a limit of 500 it stays at 501 and goes at 500. The finish is not sent from
    // here; the player presses the jobs button again.
    if (arbeitResult_.unlock_data >= field->getSumSegment()) {
        arbeitResult_.lock = false;
        removeChildByTag(kTagJobAlert, true);
    }
}

// ---------------------------------------------------------------- the return

void SceneMivvetRoom::animArbeitComp() {
    resultStep_ = 1;
    // Held through the whole return; pushArbeitCompDailog gives it back when the popup is closed.
    setSceneTouch(false, kTagJobReturn);
    removeChildByTag(kTagJobReturn, true);
    if (kite::Layer* layer = kite::Layer::create()) addChild(layer, kZJobReturn, kTagJobReturn);
    int32_t members[ArbeitRules::kMembers];
    for (int i = 0; i < ArbeitRules::kMembers; ++i) members[i] = roomState_[kRoomJobMember + i];
    // Fills returnMembers_ from the three slots and tells how many entries count. The card, line
    // and download loops stay below memberCount_.
    memberCount_ = ArbeitRules::returnMembers(members, returnMembers_);
    if (kite::Node* ui = interfaceLayer()) ui->removeChildByTag(kTagJobNotice, true);
    // Only a finish answered 200 gets here: the job is over on both sides.
    roomState_[kRoomJobEnd] = 0;
    // The members' big pictures come first; the cards fly once they are in.
    removeJobDownload();
    // One missing picture is enough to start the download, which then queues the pictures of all
    // returning members.
    bool missing = false;
    for (int k = 0; k < memberCount_; ++k)
        missing |= !ResourceManager::check(RESOURCE_TYPE_CARD, UtilFunc::getFairyFilename(returnMembers_[k], 3));
    if (missing) {
        jobDownload_ = new ResourcesDownloadLayer();
        jobDownload_->create(4);
        for (int k = 0; k < memberCount_; ++k)
            jobDownload_->Add_QueueRequest(RESOURCE_TYPE_CARD, UtilFunc::getFairyFilename(returnMembers_[k], 3));
        jobDownload_->start();
        jobDownload_->setPosition({0, 0});
        addChild(jobDownload_, 10000);
    }
    // Set with or without a download; step 4 of procJobRequests tells the two apart by
    // jobDownload_.
    jobWait_ = 4;
}

void SceneMivvetRoom::animArbeitCard(float dt) {
    (void)dt;
    int card = -1;
    bool last = false;
    // One card per call, with resultStep_ going 1, 3, 4 and then 2 after the last. With two
    // members the first call flies card 0 and leaves 3, the second flies card 1, sees that it is
    // the last and ends at 2. With no members the first call flies nothing but still goes on to 2
    // and the refill.
    switch (resultStep_) {
        case 1:
            AppSoundPlayer::playSE(kSeFirstCard);
            resultStep_ = 3;
            card = 0;
            last = memberCount_ <= 1;
            break;
        case 3:
            resultStep_ = 4;
            card = 1;
            last = memberCount_ <= 2;
            break;
        case 4:
            resultStep_ = 5;
            card = 2;
            last = true;
            break;
        default:
            // Not flying cards (any more): the repetition has nothing to do.
            unschedule(schedule_selector(SceneMivvetRoom::animArbeitCard));
            return;
    }
    kite::Node* layer = getChildByTag(kTagJobReturn);
    if (card >= 0 && card < memberCount_ && layer) {
        // Turns the launch number into a member slot and a resting x for this number of cards.
        // From here on slot, not card, picks the member, the player and the tag, so the lines and
        // the skip reach the same card.
        const ArbeitRules::CardPlace place = ArbeitRules::cardPlace(memberCount_, card);
        const int id = returnMembers_[place.slot];
        // The image list is copied anew for each card, since the next line swaps the placeholder's
        // name in the copy. Without a fresh copy the placeholder would already be gone after the
        // first card.
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimJobCard));
        SSimageListTemp::Replace_Name(kJobCardPlaceholder, UtilFunc::getFairyFilename(id, 3));
        if (SSPlayer* p = SSController::load(kSlotJobCard + place.slot, kAnimJobCard, SSimageListTemp::Get_ImageList())) {
            p->setLoop(1);
            p->setCallbackForUserdata(this, callfuncND_selector(SceneMivvetRoom::userDataCallback));
            // Starts left of the screen and slides in to x while sinking from 400 to 335.
            p->setPosition(-40, 400);
            p->runAction(kite::MoveTo::create(0.3f, kite::Vec2(place.x, 335)));
            layer->addChild(p, 299, kAnimJobCard * 10 + place.slot);
        }
    }
    if (last) {
        // Step 2 means the cards are launched and a tap may bring up the first line; until then
        // pushArbeitCompStep ignores taps.
        resultStep_ = 2;
        unschedule(schedule_selector(SceneMivvetRoom::animArbeitCard));
        scheduleOnce(schedule_selector(SceneMivvetRoom::animeArbeitGetData), kRefillDelay);
    }
}

void SceneMivvetRoom::animeArbeitGetData(float dt) {
    (void)dt;
    // The field is looked up again because 2.5 s have passed since the last card was launched and
    // it may be gone. The data is the room that came with the finish reply.
    if (getTakeData()) setUpSegmentData(arbeitResult_.room);
}

void SceneMivvetRoom::pushArbeitCompStep(kite::Ref* sender) {
    (void)sender;
    // Steps 3 and 4, with cards still to launch, are left out, and so is 9, where the popup is
    // already on its way.
    if (resultStep_ == 1 || resultStep_ == 2 || resultStep_ == 6 || resultStep_ == 7 || resultStep_ == 8) animArbeitMessage();
}

void SceneMivvetRoom::animArbeitMessage() {
    kite::Node* layer = getChildByTag(kTagJobReturn);
    if (!layer) return;
    using Arg = MessageFormat::Arg;
    // Builds the line for one member. An unknown card gives an empty name rather than no line, and
    // the experience is the same for each member. The text is cut with a limit of 127.
    auto line = [&](int slot) {
        const FairyCardInfo* card = UtilFunc::getFairyParam(returnMembers_[slot]);
        std::string text = MessageFormat::fill(r4MessageManager::Get_Message(kMessageLine), "%s獲得了%d經驗值！",
                                               {Arg(card ? card->name : ""), Arg(arbeitResult_.part.exp)});
        return text.substr(0, FixedText::cutLength(text.c_str(), text.size(), 127));
    };
    bool end = false;
    // The first tap opens the message window with member 0. The label gets tag 1 so that later
    // taps change its text in place.
    if (resultStep_ == 2) {
        layer->removeChildByTag(kTagJobMessage, true);
        if (kite::Layer* frame = UtilFunc::makeWindow(60, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
            frame->setPosition(kite::Vec2(18.5f, 130));
            layer->addChild(frame, 200, kTagJobMessage);
            if (kite::LabelTTF* l = label(frame, line(0), 12, kite::Vec2(141.5f, 30), kite::Vec2(0.5f, 0.5f), 1))
                l->setTag(1);
        }
        resultStep_ = 6;
        return;
    }
    if (resultStep_ == 6 || resultStep_ == 7) {
        const int slot = resultStep_ == 6 ? 1 : 2;
        if (slot >= memberCount_) {
            end = true;
        } else {
            kite::Node* frame = layer->getChildByTag(kTagJobMessage);
            if (auto* l = frame ? dynamic_cast<kite::LabelTTF*>(frame->getChildByTag(1)) : nullptr) l->setString(line(slot).c_str());
            resultStep_ = resultStep_ == 6 ? 7 : 8;
            return;
        }
    }
    if (resultStep_ == 8 || end || resultStep_ == 1) {
        SSPlayer* comp = SSController::Get_Player(kSlotJobComp);
        // Jumps the result animation and the cards ahead to their closing part, so the player does
        // not sit through the rest after reading the lines.
        if (comp) comp->setFrameNo(kCompSkipFrame);
        for (int k = 0; k < memberCount_; ++k)
            if (SSPlayer* p = SSController::Get_Player(kSlotJobCard + k)) p->setFrameNo(kCardSkipFrame);
        // Must be set before createArbeitCompDailog runs, which opens the popup at step 9 and no
        // other.
        resultStep_ = 9;
        layer->removeChildByTag(kTagJobMessage, true);
        // The popup opens at the animation's end; one that already ended opens it now.
        if (!comp || compEnded_) createArbeitCompDailog();
    }
}

void SceneMivvetRoom::createArbeitCompDailog() {
    // Reached from two sides: the animation's end callback and the last tap. If the animation ends
    // while lines are still being read, that is merely noted in compEnded_, and animArbeitMessage
    // opens the popup when the lines are done.
    if (resultStep_ != 9) {
        compEnded_ = true;
        return;
    }
    kite::Node* layer = getChildByTag(kTagJobReturn);
    // Keeps a second call from building another popup over the first.
    if (!layer || layer->getChildByTag(kTagJobPopup)) return;
    // Clears the animation, the cards and the message window; the popup then takes their place on
    // the same layer.
    layer->removeAllChildrenWithCleanup(true);
    if (kite::LayerColor* dim = dimLayer(128)) layer->addChild(dim, 0);
    kite::Layer* popup = kite::Layer::create();
    if (!popup) return;
    layer->addChild(popup, 1, kTagJobPopup);
    OrderTable pop;
    pop.Load_IniFile(kJobPopLayout);
    const kite::Rect box = pop.Get_Rect(kPopFrame);
    // The frame is 16 higher than the row and centred on the screen's middle, 240: a row height of
    // 284 gives 300 and a lower edge at 90.
    const int frameHeight = static_cast<int>(box.size.height) + 16;
    if (kite::Layer* frame = UtilFunc::makeWindow(frameHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        frame->setPosition(kite::Vec2(18.5f, 240 - frameHeight / 2.0f));
        popup->addChild(frame);
    }
    pop.Display_ByType(popup, 1);
    pop.Display_ByIndex(popup, 11);
    if (kite::Menu* menu = kite::Menu::create()) {
        // Both rows lead to the same callback, so either one closes the popup.
        for (int row : kPopButtons)
            if (MenuItemSpriteEx* b = UtilFunc::Create_MenuItem(popup, 200, row, row)) {
                b->setTarget(this, menu_selector(SceneMivvetRoom::pushArbeitCompDailog));
                menu->addChild(b);
            }
        menu->setPosition(kite::Vec2(0, 0));
        popup->addChild(menu, 200);
    }
    // With this anchor the positions below are the upper left corners of the texts, so longer
    // values grow to the right.
    const kite::Vec2 topLeft(0, 1);
    label(popup, chosenJob_.name, 12, kite::Vec2(110, 367), topLeft, 200);
    label(popup, number(chosenJob_.hourly_point), 12, kite::Vec2(100, 344), topLeft, 200);
    label(popup, number(arbeitResult_.part.point), 12, kite::Vec2(140, 306), topLeft, 200);
    label(popup, number(arbeitResult_.part.segment) + " KB", 12, kite::Vec2(150, 285), topLeft, 200);
    // Both the total and the list must show something; of several drops the first is the one
    // displayed.
    if (arbeitResult_.total > 0 && !arbeitResult_.part.drops.empty()) {
        pop.Display_ByIndex(popup, kPopDrops);
        const ARBEIT_DROP& drop = arbeitResult_.part.drops.front();
        // The kind is found by a part of the type's text, and a card wins if both words occur. A
        // type with neither word shows the drops row without picture, name or description.
        const bool card = drop.content_type.find("Fairy") != std::string::npos;
        const bool item = drop.content_type.find("Item") != std::string::npos;
        if (card || item) {
            pop.Display_ByIndex(popup, kPopDropCard);
            kite::Sprite* picture = nullptr;
            std::string name = drop.name, description = drop.description;
            if (card) {
                picture = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, UtilFunc::getMasterFairyFilename(drop.content_id, 0, 0));
            } else {
                // For an item the name and description come from the item data and replace those
                // of the drop; a card keeps the drop's own.
                const ItemInfo info = UtilFunc::getItemInfo(drop.content_id);
                picture = ResourceManager::loadSprite(RESOURCE_TYPE_ITEM, info.thumbImage.c_str());
                name = info.name;
                description = info.description;
            }
            if (picture) {
                picture->setPosition(pop.Get_Position(kPopDropCard));
                popup->addChild(picture, 200);
            }
            // The row's position is its centre; taking off half the size gives the lower left
            // corner, which fits the anchor (0, 0) used for the name.
            const kite::Vec2 nameAt = pop.Get_Position(kPopDropName) - kite::Vec2(pop.Get_Rect(kPopDropName).size.width / 2,
                                                                                 pop.Get_Rect(kPopDropName).size.height / 2);
            label(popup, name, 12, nameAt, kite::Vec2(0, 0), 200);
            if (kite::LabelTTF* d = kite::LabelTTF::create(description.c_str(), "Arial", 12, kite::Size(146, 85),
                                                           kite::kTextAlignmentLeft)) {
                d->setAnchorPoint(topLeft);
                d->setPosition(kite::Vec2(137, 190));
                popup->addChild(d, 200);
            }
        }
    }
    // Starts one screen width to the right and slides in; pushArbeitCompDailog slides it out the
    // same way.
    popup->setPosition(kite::Vec2(320, 0));
    popup->runAction(kite::MoveTo::create(0.15f, kite::Vec2(0, 0)));
    // The full-screen tap catcher stays until OK, but deaf: the popup's
    // buttons take the taps now.
    if (auto* catcher = dynamic_cast<kite::Layer*>(getChildByTag(kTagJobCatcher))) catcher->setTouchEnabled(false);
}

void SceneMivvetRoom::pushArbeitCompDailog(kite::Ref* sender) {
    (void)sender;
    kite::Node* layer = getChildByTag(kTagJobReturn);
    kite::Node* popup = layer ? layer->getChildByTag(kTagJobPopup) : nullptr;
    // The popup slides out first and then the whole return layer is removed, so the dimming behind
    // it goes too. With no popup there is nothing to animate and the layer is removed at once.
    if (popup)
        popup->runAction(kite::Sequence::create(kite::MoveTo::create(0.2f, kite::Vec2(320, 0)),
                                                kite::CallFunc::create(layer, callfunc_selector(kite::Node::removeFromParent)),
                                                nullptr));
    else if (layer)
        layer->removeFromParentAndCleanup(true);
    // Touch comes back without waiting for the 0.2 s slide. The catcher has to go as well, since
    // it is a child of the scene and not of the return layer.
    setSceneTouch(true, kTagJobReturn);
    removeChildByTag(kTagJobCatcher, true);
    // Zero is outside the steps that pushArbeitCompStep accepts, and a card repetition still
    // running would stop itself on it.
    resultStep_ = 0;
}
