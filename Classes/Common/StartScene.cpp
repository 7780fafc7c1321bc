/*
 * Runs the start of the game as a numbered state machine: it installs packaged files, opens a
 * session, asks whether an update is needed, checks resources, shows the title, downloads data and
 * leaves for the next scene. updateScene acts on startState, while replies, fades and taps move it
 * on from the states in which updateScene does nothing. TutorialMode, set from the session reply,
 * decides between registration, tutorial and normal start. The pointers to the download layers and
 * the menu are static and outlive a scene object, so they must be cleared between scenes. State
 * changes and notable events are also written to a trace.
 */
#include "Common/StartScene.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Common/AppDatabase.h"
#include "Common/MivetNotificationContext.h"
#include "Common/MivetUpdateContext.h"
#include "Common/PrintMsg.h"
#include "Common/StorageMessage.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Http/HttpConnection.h"
#include "Http/ReplayCall.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceCheckView.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/FadeLayer.h"
#include "Widgets/StorageNotice.h"
#include "engine/LabelTTF.h"
#include "engine/String.h"
#include "engine/Layer.h"
#include "engine/MenuItemSprite.h"
#include "zephra/base/android/ZPWebViewBridge.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace mivet {

using zephraBase::Net::WebRequest;
namespace rules = StartSceneRules;

int StartScene::TutorialMode = 0;
// Points at a child of the running scene. Each place that removes the menu also sets this to null,
// because showButton may still be called by the animation afterwards.
kite::Menu* StartScene::_menu = nullptr;
ResourcesDownloadLayer* StartScene::res_mgr = nullptr;
ResourcesDownloadLayer* StartScene::res_mgr2 = nullptr;
// Filled from the reply's resource list by the session and registration callbacks, and read later
// by _Download_Resources when the first batch is queued.
picojson::array StartScene::resources_array;
const std::vector<std::string>& StartScene::tutorialSnd = StartSceneRules::tutorialVoices();
const char* const* const StartScene::charaTex = StartSceneRules::kCharaTex;

namespace {

// A function-local static is built on first use, so the trace can be written at any point of the
// start. It outlives scenes and grows until clearTrace empties it.
std::vector<std::string>& traceLines() {
    static std::vector<std::string> lines;
    return lines;
}

// The pointer belongs to the reply object and is valid only while that lives. A null reply or one
// of another type yields the empty string, so callers can read the result without a null check.
const char* textOf(kite::Ref* reply) {
    auto* s = dynamic_cast<kite::String*>(reply);
    return s ? s->getCString() : "";
}

// The returned function keeps the bare layer pointer, so it must not be used after
// removeDownloadLayer has deleted that layer. The callers here pass it straight to a queue
// function.
rules::Enqueue queueOn(ResourcesDownloadLayer* layer) {
    return [layer](int type, const char* name) { layer->Add_QueueRequest(type, name); };
}

kite::MenuItemSprite* invisibleButton(float w, float h, float x, float y, kite::Ref* target,
                                      kite::SEL_MenuHandler selector) {
    kite::LayerColor* normal = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), w, h);
    kite::LayerColor* pressed = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0), w, h);
    kite::MenuItemSprite* item = kite::MenuItemSprite::create(normal, pressed, target, selector);
    if (!item) return nullptr;
    item->setContentSize(kite::Size(w, h));
    item->setPosition(kite::Vec2(x, y));
    return item;
}

}  // namespace

// ---- trace

const std::vector<std::string>& StartScene::trace() { return traceLines(); }

// Rebuilds the visited states from the trace: a line such as "state 18" matches the six-character
// prefix and the number is read from behind it, giving 18.
std::vector<int> StartScene::stateTrace() {
    std::vector<int> states;
    for (const std::string& line : traceLines())
        if (line.compare(0, 6, "state ") == 0) states.push_back(std::atoi(line.c_str() + 6));
    return states;
}

void StartScene::clearTrace() { traceLines().clear(); }

void StartScene::resetStatics() {
    TutorialMode = 0;
    _menu = nullptr;
    removeDownloadLayer(res_mgr);
    removeDownloadLayer(res_mgr2);
    resources_array.clear();
    rules::resetReviewSwitch();
    clearTrace();
}

// Setting the current state again leaves no trace line, so apart from the opening "state 0", which
// initScene writes directly, stateTrace lists changes only.
void StartScene::setState(int state) {
    if (state == startState) return;
    startState = state;
    traceLines().push_back("state " + std::to_string(state));
}

void StartScene::note(const std::string& event) {
    traceLines().push_back(event);
    Print_Msg(4, __FILE__, __LINE__, "start: %s", event.c_str());
}

// ---- lifecycle

StartScene::StartScene() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {}

StartScene::~StartScene() { delete touchLock_; }

void StartScene::initScene() {
    ZP_android_log(3, "mivet", "initScene %s", kSceneName);
    setColor(kite::Color3B(255, 255, 255));
    setOpacity(255);
    zephraBase::removeWebView(1);
    traceLines().push_back("state 0");
    _Copy_File();
    gameData::getInstance()->Load_RestoreState();
    setTouchEnabled(true);
    FadeLayer* f = FadeLayer::create(kite::Color4B(255, 255, 255, 255));
    if (f) {
        f->setPosition(kite::Vec2(0, 0));
        addChild(f, 1, kTagFade);
    }
    // The stored function can outlive this object if termScene is not run, so it captures nothing
    // and looks up the running scene at the time of the call.
    SSUserDataManager::setFunction(kTitleCallFunction, [] {
        if (StartScene* s = runningInstance()) s->voTitleCall();
    });
    SSUserDataManager::setFunction(kShowButtonFunction, [] {
        if (StartScene* s = runningInstance()) s->showButton();
    });
    // A start scene the client's Cancel replaced directly never ran its
    // termScene: its download layers would stop this one at state 18.
    removeDownloadLayer(res_mgr);
    removeDownloadLayer(res_mgr2);
    _menu = nullptr;
    downloadsStarted = false;
    schedule(schedule_selector(StartScene::updateScene));
}

void StartScene::termScene() {
    ZP_android_log(3, "mivet", "termScene %s", kSceneName);
    setColor(kite::Color3B(0, 0, 0));
    setOpacity(255);
    unschedule(schedule_selector(StartScene::updateScene));
    // Nothing this scene asked may answer into it once it is gone; the
    // requests of others (the push token's upload) go on.
    HttpConnection::cancel(this);
    removeDownloadLayer(res_mgr);
    removeDownloadLayer(res_mgr2);
    removeDownloadLayer(masterFetch_);
    _menu = nullptr;
    SSUserDataManager::setFunction(kTitleCallFunction, nullptr);
    SSUserDataManager::setFunction(kShowButtonFunction, nullptr);
    SSController::release();
}

FadeLayer* StartScene::fade() const { return dynamic_cast<FadeLayer*>(getChildByTag(kTagFade)); }

// Does one step per call and moves on with setState, so the next case runs on a later call. States
// without a case, such as 6, 10, 13, 15 and 17, wait for a fade, a reply, a check or a tap.
void StartScene::updateScene(float dt) {
    // A negative value means no wait is running. When the countdown drops below zero, state 9 asks
    // the update question again, and for a player still without a user its callback can lead
    // through titleEnd to another registration.
    if (registrationWait_ >= 0) {
        registrationWait_ -= dt;
        if (registrationWait_ < 0) setState(9);
    }
    switch (startState) {
        case 0: setState(1); break;
        case 1: if (!downloadsStarted) setState(3); break;
        case 3: if (!downloadsStarted) setState(5); break;
        case 5:
            if (!downloadsStarted) {
                // State 6 has no case here, so the fade-out is started once; its end calls
                // openingEffectWhiteOutEnd, which goes on to the session.
                setState(6);
                if (FadeLayer* f = fade()) f->end(this, callfunc_selector(StartScene::openingEffectWhiteOutEnd));
            }
            break;
        case 7:
            _Create_Session();
            // Under maintenance _Create_Session has already set 16. Without this check 8 would
            // overwrite it and the title would not appear.
            if (startState == 7) setState(8);
            break;
        case 9: _Check_HttpNeedUpdate(); break;
        case 11: _Change_Review(); break;
        case 12: _Update_Confirm(); break;
        case 14: _Set_CheckLayer(); break;
        case 16: _Display_Title(); break;
        case 18: _Check_Resource(); break;
        case 19: _Load_Resource1(); break;
        case 20: _Load_Resource2(); break;
        case 21:
            // Not ready means staying in 21 and asking again on the next call. The messages are
            // loaded and the resume is decided only once the database can be read.
            if (!masterDatabaseReady()) break;
            r4MessageManager::Load_DB();
            // 23 waits for _Callback_Restore; 22 starts without a resume.
            setState(_Check_Restore() ? 23 : 22);
            break;
        case 22: startWithoutResume(); break;
        default: break;
    }
}

// ---- installation and opening

void StartScene::_Copy_File() {
    rules::queueInstalls([](int type, const char* name) { ResourceManager::Install(type, name); });
}

void StartScene::openingEffectWhiteOutEnd() {
    removeChildByTag(kTagOpening, true);
    _Create_Session();
}

// Under maintenance no session is asked for yet: the title comes first, and its start button
// reaches _Get_HttpSession through titleRegEnd.
void StartScene::_Create_Session() {
    if (gameData::getInstance()->maintenance) {
        setState(16);
        return;
    }
    _Get_HttpSession();
}

namespace {

// Built afresh for each use, so a refused reply can hand over the same body that was first sent.
// registrationBody works the same way.
std::string sessionBody() {
    picojson::object body;
    JSON::setObject(body, "uuid", UtilFunc::Get_UUID());
    return JSON::serialize(body);
}

std::string registrationBody() {
    picojson::object body;
    JSON::setObject(body, "uuid", UtilFunc::Get_UUID());
    JSON::setObject(body, "push_notification_token", "");
    return JSON::serialize(body);
}

}  // namespace

void StartScene::_Get_HttpSession() {
    HttpConnection::setZP159Key(nullptr);
    note("POST users/sessions");
    HttpConnection::request(this, WebRequest::kPOST, "users/sessions", sessionBody().c_str(), this,
                            callfuncO_selector(StartScene::_Callback_HttpSession));
}

// Hands path, body and callback back to HttpConnection, so that a repeated request matches the
// first one and its answer returns to the same callback. The method is fixed to POST, so a GET
// must call HttpConnection::refuseReply itself, as masterDatabaseReady does.
void StartScene::refuseReply(const char* path, const std::string& body, kite::SEL_CallFuncO callback,
                             const std::string& why) {
    note(std::string("reply refused: ") + path + ": " + why);
    HttpConnection::refuseReply(this, WebRequest::kPOST, (gameData::Get_HostUrl() + path).c_str(), body.c_str(), this,
                                callback);
}

void StartScene::applyUserReply(const rules::SessionReply& reply) {
    // A reply without a key leaves the current setting as it is.
    if (!reply.key.empty()) HttpConnection::setZP159Key(reply.key.c_str());
}

// Sorts the reply three ways: an invalid one goes to refuseReply, one with a user fills in the
// player's data, and a valid one without a user marks a new player. The last two both continue
// with the update check in state 9.
void StartScene::_Callback_HttpSession(kite::Ref* replyText) {
    const rules::SessionReply reply = rules::readSessionReply(textOf(replyText));
    if (!reply.valid) {
        // Not a reply at all (a portal's page, a cut body): asked again, and
        // nothing of the player's is dropped on its word.
        refuseReply("users/sessions", sessionBody(), callfuncO_selector(StartScene::_Callback_HttpSession), reply.fault);
        return;
    }
    applyUserReply(reply);
    gameData* gd = gameData::getInstance();
    gd->setSessionId(reply.sessionId.c_str());
    if (reply.hasUser()) {
        UtilFunc::Set_UserData(reply.userJson.c_str(), true);
        resources_array = reply.resources;
        // A user still flagged tutee continues the tutorial, which later selects the tutorial
        // downloads and skips the second batch.
        TutorialMode = gd->userProfile.tutee ? rules::kTutorialRunning : rules::kTutorialNone;
        NotificationContext::getInstance()->startRegistNotification();
    } else {
        gd->Save_QuestData(0);
        // Registration is not sent here; it waits for titleEnd, which looks at this mode.
        TutorialMode = rules::kTutorialNewUser;
    }
    note("session tutorial " + std::to_string(TutorialMode));
    setState(9);
}

// ---- update check

void StartScene::_Check_HttpNeedUpdate() {
    note("GET client_requirements/need_update");
    HttpConnection::request(this, WebRequest::kGET, "client_requirements/need_update", nullptr, this,
                            callfuncO_selector(StartScene::_Callback_HttpNeedUpdate));
    // State 10 has no case in updateScene, so the question goes out once and the callback decides
    // what follows.
    setState(10);
}

// The tests run in order of precedence: no text goes on to the resource check, then comes the
// server switch, then a needed update, then a new player, who registers without seeing the title.
// Anyone else goes to the resource check.
void StartScene::_Callback_HttpNeedUpdate(kite::Ref* replyText) {
    const char* text = textOf(replyText);
    if (!*text) {
        setState(14);
        return;
    }
    const picojson::object reply = JSON::JSONParse(text);
    // The review pair is taken once: a review server that asks again starts as normal.
    if (JSON::getBool(reply, "app_review") && rules::takeReviewSwitch()) {
        setState(11);
        return;
    }
    if (JSON::getBool(reply, "need_update")) {
        setState(12);
        AppDatabase::DB_Init();
        return;
    }
    if (TutorialMode == rules::kTutorialNewUser) {
        titleEnd();
        return;
    }
    setState(14);
    AppDatabase::DB_Init();
}

// Both hosts are changed before state 7, because that state opens a new session and the update
// question follows from it again.
void StartScene::_Change_Review() {
    gameData::Set_HostUrl(gameData::Get_ReviewHostUrl());
    gameData::Set_HostResUrl(gameData::Get_ReviewHostResUrl());
    gameData::getInstance()->Save_QuestData(0);
    note("review servers");
    setState(7);
}

void StartScene::_Update_Confirm() {
    // storeInteraction must come before exclusive control is set, so that loadInteraction in
    // hideUpdateConfirm brings back the state from before the dialog.
    touchLock_->storeInteraction(this);
    touchLock_->setInteractionExclusiveControl(true, kTagUpdateConfirm, this);
    kite::LayerColor* dark = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480);
    if (dark) {
        UtilFunc::BundleCommonWindowDesc d;
        d.titleType = 3;
        d.title = r4MessageManager::Get_Message(23);
        d.message = r4MessageManager::Get_Message(24);
        d.button1Type = 1;
        d.button1Text = "cmm_btn_ok.png";
        d.button1Target = this;
        d.button1Selector = menu_selector(StartScene::_Start_Update);
        if (kite::Layer* window = UtilFunc::makeBundleCommonWindow(d)) {
            const kite::Size s = window->getContentSize();
            // Centres the window in the 320 by 480 layer: a window 280 wide gets x = 20.
            window->setPosition(kite::Vec2((320 - s.width) / 2, (480 - s.height) / 2));
            dark->addChild(window);
        }
        addChild(dark, 300, kTagUpdateConfirm);
        dark->setTouchEnabled(true);
        updateConfirm_ = dark;
    }
    UpdateContext::getInstance()->requested = true;
    note("update confirm");
    // State 13 has no case in updateScene, so the dialog is built once and the scene waits for its
    // button.
    setState(13);
}

void StartScene::hideUpdateConfirm() {
    if (updateConfirm_) {
        updateConfirm_->removeFromParentAndCleanup(true);
        updateConfirm_ = nullptr;
    }
    touchLock_->loadInteraction(this);
}

// Goes back to state 9 after the store page is asked for, so the server is asked again and the
// dialog returns for as long as an update is still needed.
void StartScene::_Start_Update(kite::Ref*) {
    hideUpdateConfirm();
    UpdateContext::getInstance()->startUpdate(this, &StartScene::notifyExecUpdateResult);
    note("store page");
    setState(9);
}

// The result is not used: _Start_Update sets state 9 by itself, and the server's next answer
// decides what happens.
void StartScene::notifyExecUpdateResult(void*, int) {}

// ---- resource check and title

void StartScene::_Set_CheckLayer() {
    // Set before the check starts, so that a callback moving on to 16 is not overwritten and
    // updateScene does not add a second view.
    setState(15);
    if (FadeLayer* f = fade()) f->setColor(kite::Color3B(0, 0, 0));
    ResourceCheckView* check = ResourceCheckView::create();
    if (!check) return;
    addChild(check, 300, kTagCheck);
    check->Start_Check(this, callfunc_selector(StartScene::_Callback_CheckResource));
}

void StartScene::_Callback_CheckResource() {
    gameData* gd = gameData::getInstance();
    gd->homeVoicesReady = false;
    // If the flag is still set here, titleEnd runs directly and no title is shown; after a
    // maintenance title this spares the player a second one.
    if (gd->maintenance) {
        gd->maintenance = false;
        titleEnd();
        return;
    }
    setState(16);
}

void StartScene::_Display_Title() {
    gameData* gd = gameData::getInstance();
    // A saved restore state outside the tutorial goes straight to the downloads, so a player who
    // is being resumed does not have to pass the title.
    if (gd->Get_RestoreState() != 0 && !gd->tutorialInProgress) {
        note("title skipped");
        setState(18);
        return;
    }
    if (FadeLayer* f = fade()) f->start();
    const bool registered = gd->userProfile.emailRegistered;
    SSPlayer* title = SSController::load(kTitleAnimation, kTitleAnimation, nullptr);
    if (title) {
        title->setLoop(0);
        title->setPosition(kite::Vec2(160, 240));
        title->setCallbackForUserdata(this, callfuncND_selector(StartScene::userDataCallback));
        // Hides this part for a registered player, who also gets no account button in the menu
        // below; the two conditions must stay alike.
        title->setChildVisible(!registered, "btn_data");
        addChild(title, 0, kTagTitle);
    }
    std::vector<kite::MenuItem*> items;
    if (gd->maintenance) {
        items.push_back(invisibleButton(170, 65, 160, 100, this, menu_selector(StartScene::_Click_MaintainStart)));
    } else {
        items.push_back(invisibleButton(170, 65, 160, 100, this, menu_selector(StartScene::_Click_Start)));
        if (!registered)
            items.push_back(invisibleButton(135, 40, 250, 36, this, menu_selector(StartScene::_Click_AccConvert)));
    }
    _menu = kite::Menu::createWithArray(items);
    if (_menu) {
        _menu->setPosition(kite::Vec2(0, 0));
        _menu->setEnabled(false);
        _menu->setVisible(false);
        addChild(_menu, 0, kTagMenu);
    }
    // The animation's "showbtn" reveals the buttons; without the animation
    // they are there at once, or the title could never be left.
    if (!title) {
        note("title without its animation");
        showButton();
    }
    // Files the game could not keep (the packaged ones just installed,
    // say): the player is told before going on.
    if (StorageMessage::failures() > 0) StorageNotice::show(this);
    char text[64];
    std::snprintf(text, sizeof text, "Version %s", gameData::kAppVersion);
    if (kite::LabelTTF* v = kite::LabelTTF::create(text, "Arial", 11, kite::Size(80, 15), kite::kTextAlignmentRight,
                                                   kite::kVerticalTextAlignmentTop)) {
        v->setAnchorPoint(kite::Vec2(1, 1));
        v->setPosition(kite::Vec2(317, 477));
        v->setColor(kite::Color3B(0, 0, 0));
        addChild(v, 1);
    }
    if (!gd->maintenance && gd->userProfile.code[0]) {
        // atoi stops at the first non-digit, so a code of 1234 shows as "ID: 81234", and a code
        // without a leading number shows as 80000.
        std::snprintf(text, sizeof text, "ID: %d", std::atoi(gd->userProfile.code) + 80000);
        if (kite::LabelTTF* id = kite::LabelTTF::create(text, "Arial", 11, kite::Size(150, 15),
                                                        kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentTop)) {
            id->setAnchorPoint(kite::Vec2(0, 1));
            id->setPosition(kite::Vec2(3, 477));
            id->setColor(kite::Color3B(0, 0, 0));
            addChild(id, 1);
        }
    }
    AppSoundPlayer::playBGM(1);
    note(gd->maintenance ? "title maintenance" : "title");
    setState(17);
}

// Forwards user data met in the title animation to SSUserDataManager, where initScene registered
// its functions. The cast to SSPlayer relies on this callback being set on an SSPlayer only, as
// _Display_Title does.
void StartScene::userDataCallback(kite::Node* player, void* data) {
    if (!player || !data) return;
    SSUserDataManager::userDataCtrl(this, static_cast<SSPlayer*>(player), static_cast<const SSUserData*>(data));
}

void StartScene::voTitleCall() {
    // lrand48 is never negative, so the remainder is a valid index as long as the count matches
    // the array.
    AppSoundPlayer::playVOICE(rules::kTitleCallVoices[lrand48() % rules::kTitleCallVoiceCount]);
}

void StartScene::showButton() {
    // The animation may still ask for the buttons after a tap has removed the menu.
    if (!_menu) return;
    _menu->setEnabled(true);
    _menu->setVisible(true);
}

void StartScene::_Click_Start(kite::Ref*) {
    // The menu goes at once, so a second tap during the fade cannot start this again. Its pointer
    // is cleared in the same step because the node may be freed.
    removeChildByTag(kTagMenu, true);
    _menu = nullptr;
    AppSoundPlayer::playSE(1);
    AppSoundPlayer::playVOICE(rules::kStartVoices[lrand48() % rules::kStartVoiceCount]);
    note("start tapped");
    if (FadeLayer* f = fade()) f->end(this, callfunc_selector(StartScene::titleEnd));
}

void StartScene::_Click_MaintainStart(kite::Ref*) {
    removeChildByTag(kTagMenu, true);
    _menu = nullptr;
    AppSoundPlayer::playSE(1);
    note("maintenance start tapped");
    // No session was opened before a maintenance title, so the fade ends in titleRegEnd, which
    // asks for one, and not in titleEnd.
    if (FadeLayer* f = fade()) f->end(this, callfunc_selector(StartScene::titleRegEnd));
}

void StartScene::_Click_AccConvert(kite::Ref*) {
    removeChildByTag(kTagMenu, true);
    _menu = nullptr;
    AppSoundPlayer::playSE(1);
    if (FadeLayer* f = fade()) f->end(this, callfunc_selector(StartScene::_To_AccConvert));
}

void StartScene::titleRegEnd() {
    removeChildByTag(kTagTitle, true);
    _Get_HttpSession();
}

void StartScene::_To_AccConvert() {
    const std::string url = gameData::Get_HostUrl() + "accounts/sign_in";
    note("route account page");
    UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
}

// Reached from the title, from the update check of a new player and from the resource check under
// maintenance. A player without a user must register before the downloads of state 18, which
// httpResponseReg then sets.
void StartScene::titleEnd() {
    removeChildByTag(kTagTitle, true);
    if (TutorialMode != rules::kTutorialNewUser) {
        setState(18);
        return;
    }
    askRegistration();
}

void StartScene::askRegistration() {
    HttpConnection::setZP159Key(nullptr);
    note("POST users/register");
    HttpConnection::request(this, WebRequest::kPOST, "users/register", registrationBody().c_str(), this,
                            callfuncO_selector(StartScene::httpResponseReg));
}

// TutorialMode is left at kTutorialNewUser after success, so the downloads that follow are the
// tutorial's and startWithoutResume asks for tutorials/prepare_start.
void StartScene::httpResponseReg(kite::Ref* replyText) {
    const rules::SessionReply reply = rules::readSessionReply(textOf(replyText));
    if (!reply.valid) {
        refuseReply("users/register", registrationBody(), callfuncO_selector(StartScene::httpResponseReg), reply.fault);
        return;
    }
    applyUserReply(reply);
    if (reply.hasUser()) {
        gameData::getInstance()->setSessionId(reply.sessionId.c_str());
        UtilFunc::Set_UserData(reply.userJson.c_str(), true);
        resources_array = reply.resources;
        NotificationContext::getInstance()->startRegistNotification();
        registrationAttempts_ = 0;
        note("registered");
        setState(18);
        return;
    }
    scheduleRegistrationAgain();
}

// The attempt count is passed on before it is raised: the first failure uses 0, the second 1.
// updateScene counts the wait down, and a successful registration sets the count back to 0.
void StartScene::scheduleRegistrationAgain() {
    // Asked again after the client's back-off, not at once for ever.
    registrationWait_ = rules::registrationDelay(registrationAttempts_++);
    note("registration without a user");
}

// ---- downloads

void StartScene::_Check_Resource() {
    // An existing layer means the batch is already under way. Otherwise the whole first batch goes
    // into one layer: the tutorial or full set, then layouts, the session's resources and the
    // master database. An unusable database must be dropped before it is queued. State 19 then
    // polls the layer.
    if (res_mgr) return;
    if (FadeLayer* f = fade()) f->setColor(kite::Color3B(0, 0, 0));
    res_mgr = new ResourcesDownloadLayer();
    res_mgr->create(rules::firstBatchMode(TutorialMode));
    dropMasterDatabaseIfUnusable();
    if (TutorialMode != rules::kTutorialNone)
        _Download_Tutorial();
    else
        rules::queueFullSet(queueOn(res_mgr));
    GlobalFotter::setDownloadResource(res_mgr);
    _Download_Ini();
    _Download_Resources();
    rules::queueMasterDatabase(queueOn(res_mgr));
    note("first batch " + std::to_string(res_mgr->getQueuedCount()));
    res_mgr->start();
    res_mgr->setPosition(kite::Vec2(0, 0));
    addChild(res_mgr, 10, kTagDownload);
    setState(19);
    // updateScene holds states 1, 3 and 5 while this is true, which is why initScene resets it.
    downloadsStarted = true;
}

void StartScene::_Download_Tutorial() { rules::queueTutorialSet(queueOn(res_mgr)); }
void StartScene::_Download_Ini() { rules::queueLayouts(queueOn(res_mgr)); }
void StartScene::_Download_Resources() { rules::queueSessionResources(resources_array, queueOn(res_mgr)); }

void StartScene::dropMasterDatabaseIfUnusable() {
    const std::string path = AppDatabase::Get_MasterDBPath();
    if (!AppDatabase::MasterDBExists() || rules::masterDatabaseUsable(path)) return;
    // An empty or broken file would count as cached and never be fetched again.
    ResourceManager::remove(RESOURCE_TYPE_DB, ResourceManager::kMasterDbName);
    note("master database dropped");
}

// Polled from state 21; false means ask again later. An unreadable file is removed and fetched
// once more, and if that copy is unreadable too the dialog is asked for and masterRefused_ keeps
// the answer at false until its callback runs.
bool StartScene::masterDatabaseReady() {
    if (masterFetch_) {
        const int s = masterFetch_->checkEnd();
        // A cancelled fetch counts as finished too: the file itself decides below.
        if (s != DownloadQueueState_Done && s != DownloadQueueState_Cancelled) return false;
        removeDownloadLayer(masterFetch_);
    }
    if (masterRefused_) return false;  // the dialog's Retry fetches again
    const std::string path = AppDatabase::Get_MasterDBPath();
    if (rules::masterDatabaseReadable(path)) return true;
    ResourceManager::remove(RESOURCE_TYPE_DB, ResourceManager::kMasterDbName);
    if (masterFetches_ == 0) {
        // Not a database (a proxy's page, bytes that mean nothing): once more.
        ++masterFetches_;
        note("master database unreadable: fetched again");
        masterFetch_ = new ResourcesDownloadLayer();
        masterFetch_->create(3);
        rules::queueMasterDatabase(queueOn(masterFetch_));
        masterFetch_->start();
        masterFetch_->setPosition(kite::Vec2(0, 0));
        addChild(masterFetch_, 10, kTagDownload);
        return false;
    }
    // No start on a broken database: the client's dialog, whose Retry
    // fetches it again and whose Cancel goes back to the title.
    note("master database unreadable: refused");
    masterRefused_ = true;
    const std::string url = ResourceManager::getResourceUrl(RESOURCE_TYPE_DB, ResourceManager::kMasterDbName);
    HttpConnection::refuseReply(this, WebRequest::kGET, url.c_str(), nullptr, this,
                                callfuncO_selector(StartScene::_Callback_MasterRetry));
    return false;
}

void StartScene::_Callback_MasterRetry(kite::Ref*) {
    // The text reply is only the dialog's way back: the file is fetched
    // whole by a download layer.
    masterRefused_ = false;
    // With the count back at 0, the next poll starts a new fetch if the file is still unreadable,
    // and the dialog follows again if that fetch does not help.
    masterFetches_ = 0;
}

// Takes the pointer by reference so that the static or member itself becomes null, and accepts
// null, so callers need no check. The layer leaves its parent before the delete; otherwise the
// parent would keep a pointer to a dead node.
void StartScene::removeDownloadLayer(ResourcesDownloadLayer*& layer) {
    if (!layer) return;
    layer->release();
    if (layer->getParent()) layer->removeFromParentAndCleanup(true);
    delete layer;
    layer = nullptr;
}

// Polls the first batch; a result that is neither done nor cancelled leaves the state unchanged
// for the next call. When it is done, a normal start queues a second batch and goes to 20, while a
// tutorial goes to 21. A cancelled batch also goes to 21, where the database check decides whether
// the start can continue.
void StartScene::_Load_Resource1() {
    if (!res_mgr) return;
    const int s = res_mgr->checkEnd();
    if (s == DownloadQueueState_Done) {
        removeDownloadLayer(res_mgr);
        if (TutorialMode == rules::kTutorialNone) {
            res_mgr2 = new ResourcesDownloadLayer();
            res_mgr2->create(3);
            rules::queueSecondBatch(queueOn(res_mgr2));
            note("second batch " + std::to_string(res_mgr2->getQueuedCount()));
            res_mgr2->start();
            res_mgr2->setPosition(kite::Vec2(0, 0));
            addChild(res_mgr2, 10, kTagDownload);
            downloadsStarted = true;
            setState(20);
        } else {
            setState(21);
        }
    } else if (s == DownloadQueueState_Cancelled) {
        removeDownloadLayer(res_mgr);
        note("first batch cancelled");
        setState(21);
    }
}

void StartScene::_Load_Resource2() {
    if (!res_mgr2) {
        setState(21);
        return;
    }
    const int s = res_mgr2->checkEnd();
    if (s != DownloadQueueState_Done && s != DownloadQueueState_Cancelled) return;
    if (s == DownloadQueueState_Cancelled) note("second batch cancelled");
    removeDownloadLayer(res_mgr2);
    setState(21);
}

// ---- routing

void StartScene::prepareRestore() {
    // Set_MasterTable comes before the card request here as in startWithoutResume. The difference
    // is the way back: here the answer goes to _Callback_Restore, there to toMyPage.
    AppDatabase::Set_MasterTable();
    AppDatabase::Get_HttpCardData(this, callfunc_selector(StartScene::_Callback_Restore));
}

// Returns whether a resume is attempted. The rules also say how many times to prepare; zero sends
// no request.
bool StartScene::_Check_Restore() {
    gameData* gd = gameData::getInstance();
    const rules::RestoreCheck c = rules::checkRestore(gd->Get_RestoreState(), gd->tutorialInProgress);
    for (int i = 0; i < c.prepares; ++i) prepareRestore();
    if (c.prepares > 0) note("GET user_cards");
    return c.resume;
}

void StartScene::startWithoutResume() {
    // Once per scene: a resume whose load fails after this ran must not
    // send the tutorial request again.
    if (noResumeRan_) {
        setState(25);
        return;
    }
    noResumeRan_ = true;
    gameData* gd = gameData::getInstance();
    // Nothing is resumed: no call kept for a resume can be awaited.
    ReplayCall::forgetAll();
    if (TutorialMode == rules::kTutorialNone) {
        gd->tutorialInProgress = false;
        // With the saved state at 0, _Display_Title shows the title at the next start instead of
        // skipping it.
        gd->Save_RestoreState(0);
        AppDatabase::Set_MasterTable();
        note("GET user_cards");
        AppDatabase::Get_HttpCardData(this, callfunc_selector(StartScene::toMyPage));
        setState(25);
        gd->battleFromQuest = false;
    } else {
        // While this flag is set, _Display_Title shows the title even when a restore state is
        // saved.
        gd->tutorialInProgress = true;
        setState(25);
        note("GET tutorials/prepare_start");
        HttpConnection::request(this, WebRequest::kGET, "tutorials/prepare_start", nullptr, this,
                                callfuncO_selector(StartScene::httpResponse));
    }
    gameData::Save_AppVersion();
}

void StartScene::httpResponse(kite::Ref* replyText) {
    const picojson::object reply = JSON::JSONParse(textOf(replyText));
    // Held to 255 bytes: a 300-byte address loses its last 45.
    const std::string url = JSON::getString(reply, "tutorial_url").substr(0, 255);
    note("route tutorial");
    UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
    AppSoundPlayer::playBGM(13);
}

void StartScene::toMyPage() {
    note("route my page");
    SceneRoutes::replace(SceneId::Mypage);
}

// Decides where the resume goes once the card request calls back. 24 has no case in updateScene,
// so the scene stays put while leaveFor acts; if nothing can be resumed, state 22 takes the start
// without a resume.
void StartScene::_Callback_Restore() {
    gameData* gd = gameData::getInstance();
    const int s = gd->Get_RestoreState();
    setState(24);
    // Quest data is loaded through the lambda, so the load happens only if routeRestore calls it.
    const rules::RouteResult r =
        rules::routeRestore(s, gd->tutorialInProgress, gd->battleFromQuest, [gd] { return gd->Load_QuestData(); });
    // The flag is only raised here; a result that does not ask for it leaves the present value.
    if (r.setBattleFromQuest) gd->battleFromQuest = true;
    if (r.route == rules::Route::NoResume) {
        note("resume failed");
        setState(22);
        return;
    }
    // The version is saved at this final step as at state 22, so a first
    // start that resumes does not install the packaged files again next time.
    gameData::Save_AppVersion();
    leaveFor(r.route);
}

// Four routes replace the scene, while the shop route opens a web page and replaces nothing. Stay
// and routes without a case leave the scene as it is.
void StartScene::leaveFor(rules::Route route) {
    if (route == rules::Route::Stay) {
        note("route stay");
        return;
    }
    note(std::string("route ") + rules::routeName(route));
    switch (route) {
        case rules::Route::CharacterRoom: SceneRoutes::replace(SceneId::MivvetRoom); break;
        case rules::Route::Battle: SceneRoutes::replace(SceneId::Battle); break;
        case rules::Route::QuestResult: SceneRoutes::replace(SceneId::QuestResult); break;
        case rules::Route::QuestSelect: SceneRoutes::replace(SceneId::QuestSelect); break;
        case rules::Route::MikoShop: {
            char path[256];
            // snprintf cuts the path to the buffer, and the joined address is then held to 255
            // bytes. A stageId of 12 ends it with "stage_id=12".
            std::snprintf(path, sizeof path, "effects/qst_encounter_mikoshop.html?stage_id=%d",
                          gameData::getInstance()->stageId);
            const std::string url = (gameData::Get_HostUrl() + path).substr(0, 255);
            UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_NONE, false);
            break;
        }
        default: break;
    }
}

// ---- debug paths (no caller in the game)

#ifndef NDEBUG
void StartScene::_Debug_Tutorial(kite::Ref*) {
    removeChildByTag(kTagMenu, true);
    _menu = nullptr;
    // Forces the tutorial path: titleEnd then goes to state 18, where the tutorial set is queued.
    TutorialMode = rules::kTutorialRunning;
    AppSoundPlayer::playSE(1);
    if (FadeLayer* f = fade()) f->end(this, callfunc_selector(StartScene::titleEnd));
}

void StartScene::_Debug_GuestLogin(kite::Ref*) {
    if (TutorialMode == rules::kTutorialNewUser) {
        int length = 0, status = 0;
        const std::string url = gameData::Get_HostUrl() + "users/register";
        // connect_s hands its answer back directly instead of through a callback. The bytes are
        // freed right after parsing, so the reply must hold its own copies: its strings are used
        // afterwards.
        char* bytes = HttpConnection::connect_s(WebRequest::kPOST, url.c_str(), registrationBody().c_str(), &length,
                                                &status, false, false);
        if (bytes) {
            const rules::SessionReply reply = rules::readSessionReply(bytes);
            std::free(bytes);
            applyUserReply(reply);
            if (reply.hasUser()) {
                gameData::getInstance()->setSessionId(reply.sessionId.c_str());
                UtilFunc::Set_UserData(reply.userJson.c_str(), true);
            }
        }
    }
    gameData::getInstance()->tutorialInProgress = false;
    HttpConnection::request(this, WebRequest::kGET, "users/home.json", nullptr, this,
                            callfuncO_selector(StartScene::_Debug_CallbackHome));
}

// The home reply itself is not read; its arrival sets the mode to a normal start, and the fade
// leads to titleEnd.
void StartScene::_Debug_CallbackHome(kite::Ref*) {
    TutorialMode = rules::kTutorialNone;
    AppSoundPlayer::playSE(1);
    if (FadeLayer* f = fade()) f->end(this, callfunc_selector(StartScene::titleEnd));
}

void StartScene::toDebug(kite::Ref*) { SceneRoutes::replace(SceneId::Debug); }
#endif

}  // namespace mivet
