// The character room's flow: the start (owned cards, then the room, the
// themes and the mini characters), the per-frame states, the requests and
// their reply flags, the downloads, the fades between the room's screens,
// the touch lock, the first-visit script and the touches.
#include "Scene/SceneMivvetRoom.h"

#include <cstdio>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Common/AppDatabase.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Http/ReplayCall.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Scene/room/TakeData.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Screenshot.h"
#include "engine/String.h"
#include "engine/Touch.h"
#include "zephra/base/net/WebRequest.h"

namespace {

using zephraBase::Net::WebRequest;

// The order matters: the script (200) lies under a fade (900), the download display (10000) over
// both, and the curtain (100000) over everything while the room is put together.
constexpr int kZFade = 900;
constexpr int kZDownload = 10000;
constexpr int kZStory = 200;
constexpr int kZCurtain = 100000;

// The voice categories the room's mini character speaks, in download order.
const int kVoiceCategories[] = {1400, 1500, 1600, 1700, 1000, 1002, 1001, 1003, 1006, 1007};
// The sound effects it plays that are downloaded with it.
const int kRoomEffects[] = {102, 91, 106, 104, 103, 105};

// Gives null for a null reply or one that is not a string, and that null goes on to the parser.
// The text belongs to the reply.
const char* replyText(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    return text ? text->getCString() : nullptr;
}

}  // namespace

// These are static, so they outlive one visit to the room; initSceneHttp sets them again from the
// saved record.
int SceneMivvetRoom::newestRoomId_ = 0;
int SceneMivvetRoom::newestMiniId_ = 0;

SceneMivvetRoom::SceneMivvetRoom() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

// The voice callback is cleared first because it points at this scene. The download and script
// layers were made with new, so they are deleted here and not left to the node tree.
SceneMivvetRoom::~SceneMivvetRoom() {
    AppSoundPlayer::clearVoiceCallFinish(this);
    releaseDownload();
    removeJobDownload();
    deleteStory();
}

// A missing message becomes an empty string, so callers can use the result without a null test.
std::string SceneMivvetRoom::message(int id) {
    const char* text = r4MessageManager::Get_Message(id);
    return text ? text : "";
}

// The first call is scaled as seconds and the second as microseconds: 12 s and 345678 us give
// 12345.678 ms.
double SceneMivvetRoom::nowMilliseconds() {
    return static_cast<double>(UtilFunc::getCurrentTime(false)) * 1000.0 +
           static_cast<double>(UtilFunc::getCurrentTime(true)) / 1000.0;
}

// ---------------------------------------------------------------- start and end

void SceneMivvetRoom::initScene() {
    // touchOpen_ has to be true before the first lock, because setSceneTouch ignores a request for
    // the state it already holds. The start goes on in initSceneHttp once the card data has
    // arrived, and initLoad later queues pictures for those cards.
    touchOpen_ = true;
    AppDatabase::Get_HttpCardData(this, callfunc_selector(SceneMivvetRoom::initSceneHttp));
}

void SceneMivvetRoom::initSceneHttp() {
    // Nothing of an earlier run may remain: updateScene would take an old reply flag for a fresh
    // reply, and saveGameData relies on roomLoaded_ being false until a room reply has been
    // parsed.
    for (int32_t& v : roomState_) v = 0;
    clearReplyFlags();
    grid_ = RoomGrid();
    rank_ = RoomRankState();
    roomLoaded_ = false;

    std::string saved;
    // Without a record, or with an empty one, both ids start at 0 and a zero record is stored for
    // the next visit to read.
    if (!AppDatabase::DB_GetData(save_data_mivet_room, save_data_newFlag, saved) || saved.empty()) {
        newestRoomId_ = 0;
        newestMiniId_ = 0;
        AppDatabase::DB_SaveJson(RoomReplyCodec::newRecordValue({0, 0}), save_data_mivet_room, save_data_newFlag);
    } else {
        const RoomReplyCodec::NewRecord seen =
            RoomReplyCodec::readNewRecord(AppDatabase::DB_GetJson(save_data_mivet_room, save_data_newFlag));
        newestRoomId_ = seen.roomId;
        newestMiniId_ = seen.miniId;
    }

    // The state is set before the request goes out, so the reply flag is awaited by the right
    // case. Touches stay locked until kStateBuild opens them.
    setState(kStateRoom);
    httpStart(kRequestRoom);
    setSceneTouch(false, kTagFade);
    // The guard keeps a repeated start from scheduling the frame update twice.
    if (!isScheduled(schedule_selector(SceneMivvetRoom::updateScene)))
        schedule(schedule_selector(SceneMivvetRoom::updateScene));
}

// The voice callback goes first, so a voice that ends during the teardown does not call into the
// leaving scene. The room is saved before the frame update and the animations are let go.
void SceneMivvetRoom::termScene() {
    AppSoundPlayer::stopVOICE();
    AppSoundPlayer::clearVoiceCallFinish(this);
    saveGameData();
    unschedule(schedule_selector(SceneMivvetRoom::updateScene));
    SSController::release();
    HttpConnection::cancel();
}

void SceneMivvetRoom::saveGameData() {
    // Before a parsed room reply roomState_ holds zeros, and copying those would overwrite the
    // player's stored room.
    if (!roomLoaded_) return;
    // This runs before the copy, so the values copied and sent are the ones that stand after it.
    takeFromField();
    gameData* gd = gameData::getInstance();
    for (int i = 0; i < kRoomValues; ++i) gd->userRoomCopy[i] = roomState_[i];
    httpDataUpdate();
}

void SceneMivvetRoom::clearReplyFlags() {
    for (bool& flag : replyFlags_) flag = false;
}

// ---------------------------------------------------------------- requests

void SceneMivvetRoom::httpStart(int kind) {
    // Sends the request of the given kind and returns; the named handler receives the reply. The
    // chosen theme, mini or job has to be set beforehand, since its id is written into the path.
    // The longest path, the job finish with an 11-character number, is 48 characters and fits the
    // buffer.
    char path[96];
    // Recorded for every kind passed in, including those that send nothing.
    lastRequest_ = kind;
    switch (kind) {
        case kRequestRoom:
            HttpConnection::request(this, WebRequest::kGET, "user_room.json", nullptr, this,
                                    callfuncO_selector(SceneMivvetRoom::httpResponseRoom));
            break;
        case kRequestThemes:
            HttpConnection::request(this, WebRequest::kGET, "user_room_themes.json", nullptr, this,
                                    callfuncO_selector(SceneMivvetRoom::httpResponseRoomList));
            break;
        case kRequestThemeSet:
            std::snprintf(path, sizeof path, "user_room_themes/%d/set_default.json", chosenUserTheme_);
            HttpConnection::request(this, WebRequest::kPOST, path, nullptr, this,
                                    callfuncO_selector(SceneMivvetRoom::httpResponseRoomSet));
            break;
        case kRequestMinis:
            HttpConnection::request(this, WebRequest::kGET, "user_mini_mivets.json", nullptr, this,
                                    callfuncO_selector(SceneMivvetRoom::httpResponseMivetList));
            break;
        case kRequestMiniSet:
            std::snprintf(path, sizeof path, "user_mini_mivets/%d.json", chosenUserMini_);
            HttpConnection::request(this, WebRequest::kPOST, path, nullptr, this,
                                    callfuncO_selector(SceneMivvetRoom::httpResponseMivetSet));
            break;
        case kRequestJobList:
            HttpConnection::request(this, WebRequest::kGET, "parttimes.json", nullptr, this,
                                    callfuncO_selector(SceneMivvetRoom::httpResponseArbeitList));
            break;
        case kRequestJobStart: {
            std::snprintf(path, sizeof path, "parttimes/%d/user_parttimes.json", chosenJob_.id);
            int32_t members[ArbeitRules::kMembers];
            // The members are read from consecutive places of roomState_ beginning at
            // kRoomJobMember, so the deck has to be written there before this request is made.
            for (int i = 0; i < ArbeitRules::kMembers; ++i) members[i] = roomState_[kRoomJobMember + i];
            const std::string body = ArbeitRules::startBody(members);
            // This call is given the full address and the body as text, where the plain requests
            // above pass a relative path and no body.
            ReplayCall::call(this, "job_start", WebRequest::kPOST, gameData::Get_HostUrl() + path, body.c_str(), this,
                             callfuncO_selector(SceneMivvetRoom::httpResponseArbeitStart));
            break;
        }
        case kRequestJobFinish:
            // The silent form: a refusal (before the end) reaches the handler
            // as an error text, without a dialog and without a resend.
            std::snprintf(path, sizeof path, "parttimes/%d/user_parttimes/finish.json", chosenJob_.id);
            HttpConnection::connect(this, WebRequest::kPOST, gameData::Get_HostUrl().c_str(), path, nullptr, this,
                                    callfuncO_selector(SceneMivvetRoom::httpResponseArbeitEnd), HttpResultKind_Text, true,
                                    true, false, 0);
            break;
        case kRequestJobState:
            HttpConnection::request(this, WebRequest::kGET, "user_parttimes.json", nullptr, this,
                                    callfuncO_selector(SceneMivvetRoom::httpResponseArbeitState));
            break;
        default:
            // Kinds 5 and 6 send nothing here.
            break;
    }
}

void SceneMivvetRoom::httpResponseRoom(kite::Ref* reply) { applyRoomReply(replyText(reply)); }

void SceneMivvetRoom::applyRoomReply(const char* text) {
    const RoomReplyCodec::Room room = RoomReplyCodec::parseRoom(text);
    // A reply that does not parse changes none of the room's values and leaves roomLoaded_ as it
    // was.
    if (room.parsed) {
        bathRestTime_ = room.restBathTime;
        // The remaining seconds become an end time on the clock in milliseconds: 90 s left gives
        // now + 90000. Comparing with a fixed end needs no counting down.
        bathEnd_ = nowMilliseconds() + bathRestTime_ * 1000.0;
        setUpSegmentData(room.userRoom);
        roomRank_ = room.roomRank;
        roomState_[kRoomSegment] = room.segment;
        roomState_[kRoomTotal] = room.totalSegment;
        setRoomLvTable(room.totalSegment);
        roomState_[kRoomTheme] = room.roomThemeId;
        roomState_[kRoomMini] = room.miniMivetId;
        roomLoaded_ = true;
    }
    // The flag is raised for a failed parse too; otherwise updateScene would wait in kStateRoom
    // for good.
    replyFlags_[kRequestRoom] = true;
}

void SceneMivvetRoom::httpResponseRoomList(kite::Ref* reply) { applyRoomListReply(replyText(reply)); }

// Replaces the whole theme list, which initLoad later walks to queue the room pictures. The flag
// says that a reply came, not that it held themes.
void SceneMivvetRoom::applyRoomListReply(const char* text) {
    themes_ = RoomReplyCodec::parseThemes(text);
    replyFlags_[kRequestThemes] = true;
}

void SceneMivvetRoom::httpResponseMivetList(kite::Ref* reply) { applyMiniListReply(replyText(reply)); }

// The same pattern for the minis; this is the last of the three lists the start waits for.
void SceneMivvetRoom::applyMiniListReply(const char* text) {
    minis_ = RoomReplyCodec::parseMinis(text);
    replyFlags_[kRequestMinis] = true;
}

void SceneMivvetRoom::httpResponseRoomSet(kite::Ref* reply) {
    (void)reply;
    replyFlags_[kRequestThemeSet] = true;
    // The state changes before initLoad has made a download layer. That is fine because isLoading
    // answers true while there is none, so updateScene waits in kStateDownload until the fade's
    // callback has run and the downloads are done.
    setState(kStateDownload);
    setSceneTouch(true, kTagFade);
    startFade(callfunc_selector(SceneMivvetRoom::initLoad));
}

void SceneMivvetRoom::httpResponseMivetSet(kite::Ref* reply) {
    (void)reply;
    replyFlags_[kRequestMiniSet] = true;
    // As with a new theme, a new mini goes through download and build again, since its voices and
    // pictures may not be on the device yet.
    setState(kStateDownload);
    setSceneTouch(true, kTagFade);
    startFade(callfunc_selector(SceneMivvetRoom::initLoad));
}

// ---------------------------------------------------------------- states

void SceneMivvetRoom::updateScene(float dt) {
    (void)dt;
    // One state is handled per frame. The start runs room, themes, minis, download and build in
    // that order, each request going out after the reply before it. A flag is cleared as soon as
    // it is used, so a later request of the same kind waits for its own reply.
    switch (state_) {
        case kStateRoom:
            if (replyFlags_[kRequestRoom]) {
                replyFlags_[kRequestRoom] = false;
                setState(kStateThemes);
                httpStart(kRequestThemes);
            }
            break;
        case kStateThemes:
            if (replyFlags_[kRequestThemes]) {
                replyFlags_[kRequestThemes] = false;
                setState(kStateMinis);
                httpStart(kRequestMinis);
            }
            break;
        case kStateMinis:
            if (replyFlags_[kRequestMinis]) {
                replyFlags_[kRequestMinis] = false;
                setState(kStateDownload);
                initLoad();
            }
            break;
        case kStateDownload:
            if (!isLoading()) setState(kStateBuild);
            break;
        case kStateBuild:
            // Touches are opened before the room is built because initMivetTop may lock them again
            // for the script; the other order would undo that lock.
            setSceneTouch(true, kTagFade);
            initMivetTop();
            break;
        case kStateTop:
            procRoom();
            break;
        case kStateJobList:
            procArbeitList();
            break;
        case kStateJobChosen:
            procArbeit();
            break;
        case kStateJobDeck:
            break;
        case kStateSettings:
            procRoomConfig();
            break;
        case kStateBath:
            procBathCheck();
            break;
        default:
            break;
    }
    // A touch is seen by one frame's state handler at most, and one that no handler used does not
    // carry over to the next state.
    touchBegan_ = false;
}

// ---------------------------------------------------------------- touch lock and fades

void SceneMivvetRoom::setSceneTouch(bool open, int tag) {
    // Locks do not nest. touchOpen_ pairs one begin with one end, so closing twice and opening
    // once leaves touches open. The tag matters when closing and is not used when opening.
    if (!open) {
        if (!touchOpen_) return;
        touchLock_->beginInteractionExclusiveControl(true, tag, this);
        touchOpen_ = false;
        return;
    }
    if (touchOpen_) return;
    touchLock_->endInteractionExclusiveControl();
    touchOpen_ = true;
}

// Covers the scene in black and then runs the callback. The black layer stays afterwards, until
// endFade or another startFade removes it.
void SceneMivvetRoom::startFade(kite::SEL_CallFunc callback) {
    removeChildByTag(kTagFade, true);
    kite::LayerColor* fade = kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), 320, 480);
    // Without a layer the callback is still run, since the flow continues inside it.
    if (!fade) {
        (this->*callback)();
        return;
    }
    addChild(fade, kZFade, kTagFade);
    fade->runAction(kite::Sequence::create(kite::FadeIn::create(0), kite::CallFunc::create(this, callback), nullptr));
}

// Replaces whatever fade is there with a fresh opaque one, so it also works when no startFade came
// before. The new layer removes itself through removeFade when its action ends.
void SceneMivvetRoom::endFade() {
    removeChildByTag(kTagFade, true);
    kite::LayerColor* fade = kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), 320, 480);
    if (!fade) return;
    addChild(fade, kZFade, kTagFade);
    fade->runAction(kite::Sequence::create(kite::FadeOut::create(0),
                                           kite::CallFuncN::create(this, callfuncN_selector(SceneMivvetRoom::removeFade)),
                                           nullptr));
}

void SceneMivvetRoom::removeFade(kite::Node* layer) {
    if (layer) layer->removeFromParentAndCleanup(true);
}

// This lookup and the ones below search by tag on each call and give null while the top layer does
// not exist, so callers test the result and no pointer goes stale when the room is rebuilt.
kite::Node* SceneMivvetRoom::getMivettopLayer() const { return getChildByTag(kTagTop); }

kite::Node* SceneMivvetRoom::backgroundLayer() const {
    kite::Node* top = getMivettopLayer();
    return top ? top->getChildByTag(kTagBackground) : nullptr;
}

kite::Node* SceneMivvetRoom::interfaceLayer() const {
    kite::Node* top = getMivettopLayer();
    return top ? top->getChildByTag(kTagInterface) : nullptr;
}

TakeData* SceneMivvetRoom::getTakeData() const {
    kite::Node* top = getMivettopLayer();
    return top ? dynamic_cast<TakeData*>(top->getChildByTag(kTagGrid)) : nullptr;
}

r4StatusBar* SceneMivvetRoom::getHeader() const { return dynamic_cast<r4StatusBar*>(getChildByTag(kTagHeader)); }

// ---------------------------------------------------------------- downloads

void SceneMivvetRoom::releaseDownload() {
    // Returning on null lets initLoad, isLoading and the destructor call this in any order. The
    // layer is detached from the scene before it is deleted, so the tree keeps no pointer to it.
    if (!downloadLayer_) return;
    downloadLayer_->release();
    downloadLayer_->removeFromParentAndCleanup(true);
    delete downloadLayer_;
    downloadLayer_ = nullptr;
}

void SceneMivvetRoom::initLoad() {
    // Queues the files the room needs and starts the download. It has to run after the room, theme
    // and mini replies, because it reads roomState_, themes_ and minis_. An earlier download is
    // dropped first.
    releaseDownload();
    downloadLayer_ = new ResourcesDownloadLayer();
    downloadLayer_->create(4);
    // The current mini decides the character, and the character decides the voice lists, so these
    // lines depend on one another in this order.
    const MasterData::MiniMivetInfo mini = AppDatabase::Get_MiniMivetInfo(roomState_[kRoomMini]);
    miniId_ = roomState_[kRoomMini];
    miniName_ = mini.name;
    charaId_ = mini.mivetId;
    voices_ = AppDatabase::Get_VoiceMivetInfo(charaId_);

    for (int category : kVoiceCategories) {
        const int list = VoiceMivetInfo::listOfCategory(category);
        // A category without a list is skipped, as a negative number cannot index the lists.
        if (list < 0) continue;
        for (const std::string& file : voices_.lists[list])
            downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_VOICE, file.c_str());
    }
    for (const FairyCardInfo& card : gameData::getInstance()->ownedCards)
        downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_CARD, UtilFunc::getFairyFilename(card, 1));
    downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_SOUND, kMusicFile);
    downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_SOUND, kJingleFile);
    for (int effect : kRoomEffects) {
        // A number outside the known effects falls back to effect 1, so getSeName is asked for a
        // valid one.
        const int id = effect >= 1 && effect <= AppSoundPlayer::kSeCount ? effect : 1;
        downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_SOUND, AppSoundPlayer::getSeName(id));
    }
    // Three files per mini and four per theme: 3 minis and 2 themes add 9 + 8 = 17 requests.
    for (const CHIBI_DATA& m : minis_) {
        downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_CHIBI, getChibiMivetFilename(m.mini_mivet_id));
        downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_CHIBI, getMivetBaseFile(m.mini_mivet_id, 0));
        downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_CHIBI, getMivetBaseFile(m.mini_mivet_id, 1));
    }
    for (const ROOM_DATA& t : themes_)
        for (int kind = 0; kind < 4; ++kind)
            downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_ROOM, getRoomFile(t.room_theme_id, kind));
    // Started once the queue is complete, so the end check does not report a finished download
    // while files are still being added.
    downloadLayer_->start();
    downloadLayer_->setPosition({0, 0});
    addChild(downloadLayer_, kZDownload);
}

bool SceneMivvetRoom::isLoading() {
    // No layer counts as loading, which covers the frames between a theme or mini change and the
    // fade's callback.
    if (!downloadLayer_) return true;
    // More than a query: a finished or cancelled download is released here, so after a true end a
    // second call would answer from the null test above.
    const int end = downloadLayer_->checkEnd();
    if (end == DownloadQueueState_Done) {
        releaseDownload();
        return false;
    }
    // A cancel still returns true. With false, updateScene would set kStateBuild over the -1 and
    // build a room that is being left.
    if (end == DownloadQueueState_Cancelled) {
        releaseDownload();
        // The room is left by the navigation unit, which ends it once.
        setState(-1);
        SceneRoutes::replace(SceneId::Mypage);
    }
    return true;
}

// ---------------------------------------------------------------- the first-visit script

void SceneMivvetRoom::deleteStory() {
    // Safe to repeat, because the pointer is null after the first call. The layer leaves the tree
    // before it is released and deleted.
    if (!scriptLayer_) return;
    scriptLayer_->removeFromParentAndCleanup(true);
    scriptLayer_->release();
    delete scriptLayer_;
    scriptLayer_ = nullptr;
}

void SceneMivvetRoom::demoEnd(kite::Ref* reply) {
    (void)reply;
    // Gives back the lock taken under kTagStory; the different tag has no effect when opening. The
    // script layer itself is not deleted here but by deleteStory.
    setSceneTouch(true, kTagFade);
    AppSoundPlayer::playBGM(kMusicRoom);
}

// Runs at the end of the start and again after a theme or mini change, so it has to cope with what
// an earlier build left behind.
void SceneMivvetRoom::initMivetTop() {
    setTouchEnabled(true);
    jobPoll_ = kJobPollIdle;
    createMivetTop();
    // The cover lies above the other layers and takes itself away after its fade; if it cannot be
    // made, the room simply appears without it.
    if (kite::LayerColor* cover = kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), 320, 480)) {
        addChild(cover, kZCurtain);
        cover->runAction(kite::Sequence::create(kite::FadeOut::create(0), kite::RemoveSelf::create(true), nullptr));
    }
    UserProfile& profile = gameData::getInstance()->userProfile;
    if (profile.tutorialDemo[kTutorialDemoId]) {
        // Cleared before the script starts, so a rebuild of the room does not play it a second
        // time.
        profile.tutorialDemo[kTutorialDemoId] = false;
        deleteStory();
        scriptLayer_ = new ScriptLayer();
        scriptLayer_->create();
        const float height = kite::Director::getInstance()->getWinSize().height;
        // Centres the layer vertically: a 568 point window and a 480 point layer give 284 - 240 =
        // 44.
        scriptLayer_->setPosition({0, height / 2 - scriptLayer_->getContentSize().height / 2});
        scriptLayer_->setTag(kTagStory);
        // Held until demoEnd opens touches again, so the room behind the script does not react.
        setSceneTouch(false, kTagStory);
        addChild(scriptLayer_, kZStory, kTagStory);
        int size = 0;
        unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, kTutorialScript, size);
        // The script has to be loaded before Start runs it; size is filled in by the load above.
        scriptLayer_->Load_Script(bytes, size);
        scriptLayer_->Start();
    }
    AppSoundPlayer::playBGM(kMusicRoom);
    kite::markMoment("room-top");  // a run's touch script waits for it
}

// ---------------------------------------------------------------- touches and animation commands

void SceneMivvetRoom::touchesBegan(const kite::TouchSet& touches) {
    // With several fingers the last one in the set decides touchPoint_. The state handlers pick it
    // up at the next updateScene, which then clears the flag.
    for (kite::Touch* touch : touches) {
        if (!touch) continue;
        touchPoint_ = touch->getLocation();
        touchBegan_ = true;
    }
}

void SceneMivvetRoom::touchesMoved(const kite::TouchSet& touches) { (void)touches; }

void SceneMivvetRoom::touchesEnded(const kite::TouchSet& touches) {
    // Called for each finger lifted, without its position.
    for (kite::Touch* touch : touches)
        if (touch) SSController::touchEnded();
}

void SceneMivvetRoom::userDataCallback(kite::Node* node, void* data) {
    // A node that is not an SSPlayer arrives as null. The data pointer is cast unchecked, so this
    // callback may be given to animation players only.
    SSUserDataManager::userDataCtrl(this, dynamic_cast<SSPlayer*>(node), static_cast<const SSUserData*>(data));
}
