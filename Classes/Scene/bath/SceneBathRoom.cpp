// The bath room's flow: the start (owned cards, then the bath's script and
// its downloads), the outer modes, the phase machine with its steps and the
// wait-or-touch rule, the two server calls, the item choice and the way
// back to the room.
#include "Scene/SceneBathRoom.h"

#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSimageListTemp.h"
#include "Common/AppDatabase.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/ScriptLayer.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ColorLabelTTF.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/GLProgram.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItemSprite.h"
#include "engine/ProgressTimer.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/String.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "zephra/base/net/WebRequest.h"

namespace mivet {

namespace {

using zephraBase::Net::WebRequest;

constexpr int kZDownload = 10;
constexpr int kZStory = 200;
constexpr int kZEffect = 200;
// This value is used among the message layer's children, so it ranks item buttons and thumbnails
// above the use and character effects that share that layer at kZEffect. It says nothing about
// their order against nodes added straight to the scene.
constexpr int kZItemMenu = 300;
constexpr int kZEye = 1000;
// The Ms constants are added to nowMilliseconds(), so they are in milliseconds. The durations
// handed to the engine's actions are in seconds, for example 0.3f, and the two must not be mixed.
constexpr double kOpeningGuideMs = 1600;
constexpr double kStepMs = 1000;
constexpr double kPlayerBoxMs = 3000;
constexpr double kBondRiseMs = 5000;
constexpr double kGaugeMs = 4000;
constexpr double kGaugeFillMs = 2000;
// The x of each item slot, indexed by the item's position in info_.items. The button, its name
// window and the thumbnail that later replaces the button read the same entry, so they line up.
const float kItemX[bath::BathInfo::kMaxItemsShown] = {94, 228};

// Returns null when the reply is not a string object. The characters belong to the reply, so they
// have to be parsed before the callback returns and must not be stored.
const char* replyText(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    return text ? text->getCString() : nullptr;
}

// Both a missing and an empty text lead to the fallback, so the result can always be used as a
// string.
std::string message(int id, const char* fallback) {
    const char* text = r4MessageManager::Get_Message(id);
    return text && *text ? text : fallback;
}

kite::LabelTTF* label(const std::string& text, float size, const kite::Vec2& at) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (l) l->setPosition(at);
    return l;
}

}  // namespace

// A chosenItem of -1 means that nothing is chosen; the question phase tests for a negative value
// before it uses the number as an index.
SceneBathRoom::SceneBathRoom() {
    info_.chosenItem = -1;
    blur_ = new kite::GLProgram();
}

SceneBathRoom::~SceneBathRoom() {
    // The sound player may still hold a finish callback that points at this object, so it is
    // dropped before the members go away.
    AppSoundPlayer::clearVoiceCallFinish(this);
    releaseDownload();
    deleteStory();
    if (blur_) blur_->release();
    // Slots may be null when no picture was baked for them, so each one is checked before its
    // reference is given up.
    for (kite::Texture2D*& source : bakedSources_)
        if (source) source->release();
}

// Joins a count of seconds and a count of microseconds into one number of milliseconds: 12 seconds
// and 345000 microseconds give 12000 + 345 = 12345. Deadlines, marks and the gauge's speed all use
// this scale.
double SceneBathRoom::nowMilliseconds() {
    return static_cast<double>(UtilFunc::getCurrentTime(false)) * 1000.0 +
           static_cast<double>(UtilFunc::getCurrentTime(true)) / 1000.0;
}

// ---------------------------------------------------------------- start and end

void SceneBathRoom::initScene() {
    // Only the card request starts here. The frame loop is scheduled by initLoadCard, the
    // request's callback, so no mode runs before the cards have answered.
    setTouchEnabled(true);
    AppDatabase::Get_HttpCardData(this, callfunc_selector(SceneBathRoom::initLoadCard));
}

void SceneBathRoom::initLoadCard() {
    boxOpened_ = false;
    boxClosed_ = false;
    mode_ = kModeStart;
    // The check keeps a second callback from scheduling the update again; it would merely put the
    // flow back to kModeStart.
    if (!isScheduled(schedule_selector(SceneBathRoom::updateScene)))
        schedule(schedule_selector(SceneBathRoom::updateScene));
}

void SceneBathRoom::termScene() {
    // The voice, its callback, the frame update, the animations and the open request can all reach
    // back into this scene or outlast it, so each is ended here.
    AppSoundPlayer::stopVOICE();
    AppSoundPlayer::clearVoiceCallFinish(this);
    unschedule(schedule_selector(SceneBathRoom::updateScene));
    SSController::release();
    HttpConnection::cancel();
}

void SceneBathRoom::leave() {
    // A negative mode means the scene is already being replaced. procBathMain may ask to leave
    // from several places, and this guard makes sure that the scene is replaced once.
    if (mode_ < 0) return;
    mode_ = -1;
    SceneRoutes::replace(SceneId::MivvetRoom);
}

void SceneBathRoom::callBackForApplicationWillEnterForeground() {
    // Only flags are set here; the pictures are rebuilt by updateScene, and only in kModeMain. A
    // return noticed in another mode is forgotten at the end of that frame, because foreground_ is
    // cleared there.
    foreground_ = true;
    blurBuilt_ = false;
}

// ---------------------------------------------------------------- replies

void SceneBathRoom::httpResponseBathroom(kite::Ref* reply) {
    // The reply is parsed into info_ before the flag is raised, since kModeStartWait goes on to
    // read info_ as soon as it sees startParsed_. The flow itself is not advanced from the
    // callback.
    BathReplyCodec::readStart(replyText(reply), info_);
    startParsed_ = true;
}

void SceneBathRoom::httpResponseFinish(kite::Ref* reply) {
    BathReplyCodec::readFinish(replyText(reply), info_);
    finishParsed_ = true;
}

void SceneBathRoom::httpResponseReadDemo(kite::Ref* reply) {
    (void)reply;
    // The content of the reply does not matter, only its arrival. Phase 1 waits for this flag, and
    // a player who has no demo to watch gets it set directly.
    demoDone_ = true;
}

// ---------------------------------------------------------------- downloads

void SceneBathRoom::releaseDownload() {
    // Does nothing without a layer, so it can be called ahead of every new download. The null left
    // behind matters as well: isLoading takes it to mean that nothing is pending.
    if (!downloadLayer_) return;
    downloadLayer_->release();
    downloadLayer_->removeFromParentAndCleanup(true);
    delete downloadLayer_;
    downloadLayer_ = nullptr;
}

// Serves two moments. In phase 8 of the main mode it queues the voices that came with the finish
// reply; at any other time it queues what the opening, the talk, the question and the items need.
// A layer left from an earlier download is dropped first.
void SceneBathRoom::initLoad() {
    releaseDownload();
    downloadLayer_ = new ResourcesDownloadLayer();
    downloadLayer_->create(4);
    if (phase_ == 8 && mode_ == kModeMain) {
        for (const MIVET_MESSAGE& m : info_.resultLines)
            if (!m.voice.empty()) downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_VOICE, m.voice.c_str());
        for (const std::string& v : info_.afterVoices) downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_VOICE, v.c_str());
    } else {
        for (int i = 0; i < info_.characterCount; ++i)
            if (!info_.characters[i].image.empty())
                downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_CARD, info_.characters[i].image.c_str());
        for (const MIVET_MESSAGE& m : info_.freeTalk) {
            // Character 0 keeps the portrait shown: it has none of its own.
            if (m.mivetId != 0)
                downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_MIVET, getBathMivetFilename(m.mivetId, 1).c_str());
            if (!m.voice.empty()) downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_VOICE, m.voice.c_str());
        }
        for (const MIVET_MESSAGE& m : info_.questions) {
            // The question's speakers come on screen too.
            if (m.mivetId != 0)
                downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_MIVET, getBathMivetFilename(m.mivetId, 1).c_str());
            if (!m.voice.empty()) downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_VOICE, m.voice.c_str());
        }
        for (const BATH_ITEM& item : info_.items) {
            downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_BATH_ITEM, item.info.thumbImage.c_str());
            downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_BATH_ITEM, item.info.largeImage.c_str());
        }
        // These two pictures do not depend on the reply, so the first download has something to
        // fetch even when the server sent no cards, lines or items.
        downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_BATH_UI, "bathglass_00001.png");
        downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_BATH_UI, "bathbg_00001.jpg");
    }
    downloadLayer_->start();
    downloadLayer_->setPosition({0, 0});
    addChild(downloadLayer_, kZDownload);
}

// More than a query: it also frees the layer when the queue is done or cancelled. Callers poll it
// once a frame and go on when it returns false.
bool SceneBathRoom::isLoading() {
    if (!downloadLayer_) return false;
    const int end = downloadLayer_->checkEnd();
    if (end == DownloadQueueState_Done) {
        releaseDownload();
        return false;
    }
    if (end == DownloadQueueState_Cancelled) {
        releaseDownload();
        // Abandoned: no finish is sent; my page takes over once.
        mode_ = -1;
        SceneRoutes::replace(SceneId::Mypage);
    }
    // True is returned after a cancel too. Otherwise kModeLoading would take the answer as
    // finished and overwrite the -1 in mode_ with kModeBuild, carrying on with a scene that is
    // being replaced.
    return true;
}

// ---------------------------------------------------------------- the frame

void SceneBathRoom::updateScene(float dt) {
    (void)dt;
    if (dropEnded_) {
        // Cleared before the call, so that if the call leads to the flag being raised again, the
        // new request survives until the next frame.
        dropEnded_ = false;
        waterDropCall();
    }
    switch (mode_) {
        case kModeStart:
            mode_ = kModeStartWait;
            // The flag is reset before the request goes out. Doing it afterwards could wipe out a
            // reply that had already arrived, and kModeStartWait would then wait forever.
            startParsed_ = false;
            HttpConnection::request(this, WebRequest::kPOST, "baths/start", nullptr, this,
                                    callfuncO_selector(SceneBathRoom::httpResponseBathroom));
            break;
        case kModeStartWait:
            if (!startParsed_) break;
            mode_ = kModeLoading;
            initLoad();
            break;
        case kModeLoading:
            if (!isLoading()) mode_ = kModeBuild;
            break;
        case kModeBuild:
            procBathMainInit();
            mode_ = kModeMain;
            break;
        case kModeMain:
            if (foreground_ && !blurBuilt_) {
                blurBuilt_ = true;  // one rebuild per return
                if (kite::Node* layer = getCharacterLayer())
                    for (int i = 0; i < BATH_INFO::kMaxCharacters; ++i) layer->removeChildByTag(kTagPicture + i, true);
                // A rebuild still waiting out its 0.3 seconds is stopped before a new one is
                // queued, so leaving and returning twice in quick succession runs setBlur once,
                // counted from the later return.
                stopActionByTag(kTagRebuild);
                kite::Action* rebuild =
                    kite::Sequence::create(kite::DelayTime::create(0.3f),
                                           kite::CallFunc::create(this, callfunc_selector(SceneBathRoom::setBlur)), nullptr);
                rebuild->setTag(kTagRebuild);
                runAction(rebuild);
            }
            procBathMain();
            // A touch counts for a single main frame. It is cleared after the phase has run, so a
            // step sees it once and the next step needs a touch of its own; an expired deadline,
            // which also sets touched_, is cleared the same way.
            touched_ = false;
            break;
        default:
            break;
    }
    // Cleared in every mode, so the return to the foreground is seen by one frame only.
    foreground_ = false;
}

void SceneBathRoom::touchesBegan(const kite::TouchSet& touches) {
    for (kite::Touch* touch : touches)
        if (touch) touched_ = true;
}

// An expired deadline is turned into a touch, so callers handle both alike. A deadline_ of 0 means
// there is none, and an expired one is set to 0 so that it fires once. With boxRule the touch
// counts only once the text box has finished opening; without it, as in the bond and gauge phases,
// it counts at once.
bool SceneBathRoom::waitOrTouch(bool boxRule) {
    if (deadline_ > 0 && nowMilliseconds() >= deadline_) {
        touched_ = true;
        deadline_ = 0;
    }
    return touched_ && (!boxRule || boxOpened_);
}

void SceneBathRoom::openLine(const MIVET_MESSAGE& line, bool fadePortrait) {
    // The flag is handed on inverted: setMessageVisible gets true when the portrait should not
    // fade in. Free talk and the question ask for the fade on their first line, the lines after it
    // do not.
    setMessageVisible(true, !fadePortrait, line);
}

void SceneBathRoom::hideMessage() {
    // Hides the portrait and the balloon but leaves the message layer visible, because the item
    // choice and its effects are children of that same layer. procBondRise is where the whole
    // layer is hidden.
    kite::Node* layer = getMessageLayer();
    if (!layer) return;
    if (kite::Node* portrait = layer->getChildByTag(kTagPortrait)) portrait->setVisible(false);
    if (kite::Node* balloon = layer->getChildByTag(kTagBalloon)) balloon->setVisible(false);
}

// Runs one phase per frame. The handlers do their setup when step_ is 0, so a phase has to be
// entered with step_ at 0. Numbers without a case, such as the 14 set by procGauge, reach the
// default and end the visit.
void SceneBathRoom::procBathMain() {
    switch (phase_) {
        case 0:
            if (!fading_) setPhase(1);
            break;
        case 1: {
            if (step_ == 0) {
                step_ = 1;
                UserProfile& profile = gameData::getInstance()->userProfile;
                // The local flag is cleared before the demo plays, so the demo is not started
                // again in this session. The server learns of it only after the script has ended.
                if (profile.tutorialDemo[kTutorialDemoId]) {
                    profile.tutorialDemo[kTutorialDemoId] = false;
                    deleteStory();
                    scriptLayer_ = new ScriptLayer();
                    scriptLayer_->create();
                    const float height = kite::Director::getInstance()->getWinSize().height;
                    // Centres the layer vertically: on a window 568 high, a layer 480 high is
                    // placed at 284 - 240 = 44.
                    scriptLayer_->setPosition({0, height / 2 - scriptLayer_->getContentSize().height / 2});
                    scriptLayer_->setTag(kTagStory);
                    addChild(scriptLayer_, kZStory, kTagStory);
                    int size = 0;
                    unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, kTutorialScript, size);
                    scriptLayer_->Load_Script(bytes, size);  // the layer keeps the bytes
                    scriptLayer_->Start();
                } else {
                    demoDone_ = true;
                }
            }
            // scriptLayer_ is null when no demo was due, so this branch is skipped and demoDone_,
            // set above, moves the phase on in the same frame. After a demo, the phase waits for
            // the reply to this request.
            if (step_ == 1 && scriptLayer_ && scriptLayer_->Check_End()) {
                step_ = 2;
                deleteStory();
                HttpConnection::request(this, WebRequest::kGET, "tutorials/read_demo?tutorial_demo_id=3", nullptr, this,
                                        callfuncO_selector(SceneBathRoom::httpResponseReadDemo));
            }
            if (demoDone_) {
                AppSoundPlayer::playBGM(kMusicBath);
                setPhase(2);
            }
            break;
        }
        case 2:
            procOpening();
            break;
        case 3:
            procFreeTalk();
            break;
        case 6:
            procQuestion();
            break;
        case 7:
            if (step_ == 0) {
                step_ = 1;
                finishParsed_ = false;
                // The body is kept in a named string because the request is given a pointer into
                // it, which has to stay valid for the length of the call.
                const std::string body = BathReplyCodec::finishBody(info_);
                HttpConnection::request(this, WebRequest::kPOST, "baths/finish", body.c_str(), this,
                                        callfuncO_selector(SceneBathRoom::httpResponseFinish));
            } else if (finishParsed_) {
                setPhase(8);
            }
            break;
        case 8:
            if (step_ == 0) {
                step_ = 1;
                initLoad();
            } else if (!isLoading()) {
                // A cancelled download sets mode_ to -1, and the phase must not move on in that
                // case, since the scene is already being replaced.
                if (mode_ == kModeMain) setPhase(9);
            }
            break;
        case 9:
            procResultLines();
            break;
        case 10:
            if (step_ == 0) {
                step_ = 1;
                animEnded_ = false;
                kite::Sprite* wipe = kite::Sprite::create("bathfade.png");
                // Without the picture there would be no action to call animEnd and the phase would
                // never end, so it is passed over.
                if (!wipe) {
                    setPhase(11);
                    break;
                }
                // The width is a divisor below, so an empty picture counts as 1 wide. The strip
                // starts just left of the screen and is stretched to 960 from its left edge: with
                // w = 320 the scale is 3 and it ends up covering x from -320 to 640.
                const float w = wipe->getContentSize().width > 0 ? wipe->getContentSize().width : 1;
                wipe->setAnchorPoint({0, 0});
                wipe->setPosition({-w, 0});
                addChild(wipe, kZEffect, kTagWipe);
                wipe->runAction(kite::Sequence::create(kite::DelayTime::create(0.1f),
                                                       kite::ScaleTo::create(0.2f, 960.0f / w, 1.0f),
                                                       kite::CallFunc::create(this, callfunc_selector(SceneBathRoom::animEnd)),
                                                       nullptr));
            } else if (animEnded_) {
                animEnded_ = false;
                setPhase(11);
            }
            break;
        case 11:
            procClosingLine();
            break;
        case 12:
            procBondRise();
            break;
        case 13:
            procGauge();
            break;
        default:
            leave();
            break;
    }
}

// ---------------------------------------------------------------- the opening

void SceneBathRoom::procOpening() {
    kite::Node* backdrop = getBackdrop();
    switch (step_) {
        case 0: {
            if (SSPlayer* guide = SSController::load(1, kAnimOpenGuide, nullptr)) {
                // The guide is not meant to be seen; step 1 reads the place and size of one of its
                // parts and applies them to the backdrop.
                guide->setVisible(false);
                guide->setPosition({160, 240});
                addChild(guide, 0, kTagOpenGuide);
            }
            mark_ = nowMilliseconds() + kOpeningGuideMs;
            if (kite::Node* layer = getCharacterLayer()) {
                layer->setVisible(true);
                for (int i = 0; i < BATH_INFO::kMaxCharacters; ++i)
                    if (kite::Node* picture = layer->getChildByTag(kTagPicture + i)) {
                        // The pictures are made fully transparent first, so they do not flash at
                        // full strength before the fade begins.
                        picture->setOpacity(0);
                        picture->runAction(kite::Sequence::create(kite::DelayTime::create(0.01f),
                                                                  kite::FadeIn::create(0.3f), nullptr));
                    }
            }
            if (SSPlayer* eyes = SSController::load(kAnimEyeClose, kAnimEyeClose, nullptr)) {
                eyes->setLoop(1);
                eyes->setPosition({160, 240});
                addChild(eyes, kZEye, kTagEyeClose);
            }
            step_ = 1;
            break;
        }
        case 1: {
            auto* guide = dynamic_cast<SSPlayer*>(getChildByTag(kTagOpenGuide));
            SSPlayer::PartState part;
            // The backdrop follows the guide's part frame by frame, with a part width of 32
            // standing for scale 1, so a part 64 wide gives scale 2. If the guide is missing the
            // backdrop stays put, and since the step ends by time, the opening still goes on.
            if (backdrop && guide && guide->getPartState(part, "atafta_guide")) {
                backdrop->setPosition({part.x, part.y});
                backdrop->setScale(part.rect.size.width / 32.0f);
            }
            if (nowMilliseconds() >= mark_) {
                mark_ = nowMilliseconds() + kStepMs;
                step_ = 2;
            }
            break;
        }
        case 2:
            if (nowMilliseconds() < mark_) break;
            removeChildByTag(kTagOpenGuide, true);
            if (backdrop) {
                // The guide leaves the backdrop moved and scaled, so both are put back before free
                // talk uses it. It stays hidden until the player's box has closed in step 6.
                backdrop->setPosition({0, 0});
                backdrop->setScale(1.0f);
                backdrop->setVisible(false);
            }
            removeChildByTag(kTagEyeClose, true);
            step_ = 3;
            break;
        case 3: {
            removeChildByTag(kTagFade, true);
            const OT_INFO& row = layout_.Get_Info(kTagPlayerBox);
            kite::Sprite* box = row.Filename[0] ? kite::Sprite::create(row.Filename) : nullptr;
            // An empty sprite stands in when the layout names no file or the picture does not
            // load, so the box's text still has a parent to be attached to.
            if (!box) box = kite::Sprite::create();
            kite::Point at = layout_.Get_Position(kTagPlayerBox);
            at.y -= 50;
            box->setPosition(at);
            addChild(box, kZEffect, kTagPlayerBox);
            // The first line from the server wins; the stored message 1167 is used only when the
            // reply brought none.
            const std::string text = info_.beforeLines.empty() ? message(1167, "") : info_.beforeLines.front();
            setPlayerMessageVisible(box, true, text);
            deadline_ = nowMilliseconds() + kPlayerBoxMs;
            step_ = 6;
            break;
        }
        case 6:
            if (waitOrTouch(true)) setPlayerMessageVisible(getChildByTag(kTagPlayerBox), false, "");
            // Closing takes time, so the step asks for it above and then polls boxClosed_. The box
            // is removed only once that flag is set.
            if (!boxClosed_) break;
            removeChildByTag(kTagPlayerBox, true);
            if (backdrop) backdrop->setVisible(true);
            if (SSPlayer* eyes = SSController::load(kAnimEyeOpen, kAnimEyeOpen, nullptr)) {
                eyes->setLoop(1);
                eyes->setPosition({160, 240});
                addChild(eyes, kZEye, kTagEyeOpen);
            }
            // Keeps step 7 waiting for a second, so the opening eyes can be seen before step 5
            // removes them.
            mark_ = nowMilliseconds() + kStepMs;
            step_ = 7;
            break;
        case 7:
            if (nowMilliseconds() >= mark_) step_ = 5;
            break;
        case 5:
            removeChildByTag(kTagEyeOpen, true);
            setPhase(3);
            talkIndex_ = 0;
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- free talk

void SceneBathRoom::procFreeTalk() {
    // Each round asks the current line to close, waits for boxClosed_, then opens the next. The
    // first round relies on boxClosed_ still being set from the opening's player box. With two
    // lines the index goes 0, 1, and at 2 the message is hidden and phase 6 starts; an empty list
    // gets there directly.
    if (waitOrTouch(true)) setMessageVisible(false, true);
    if (!boxClosed_) return;
    if (talkIndex_ >= static_cast<int>(info_.freeTalk.size())) {
        hideMessage();
        setPhase(6);
        return;
    }
    openLine(info_.freeTalk[static_cast<size_t>(talkIndex_)], talkIndex_ == 0);
    ++talkIndex_;
}

// ---------------------------------------------------------------- question and item

kite::Sprite* SceneBathRoom::characterPicture(int i) const {
    // Null when the layer or the picture is missing; callers check for it and then skip the
    // movement or use a fixed place.
    kite::Node* layer = getCharacterLayer();
    return layer ? dynamic_cast<kite::Sprite*>(layer->getChildByTag(kTagPicture + i)) : nullptr;
}

void SceneBathRoom::procQuestion() {
    const int questions = static_cast<int>(info_.questions.size());
    switch (step_) {
        case 0: {
            info_.chosenItem = -1;
            lineIndex_ = 1;
            if (questions > 0) openLine(info_.questions.front(), true);
            if (kite::Sprite* first = characterPicture(0))
                first->runAction(kite::Spawn::create(kite::ScaleTo::create(0.5f, 1.0f),
                                                     kite::JumpBy::create(0.5f, {0, -10}, 8, 1), nullptr));
            if (SSPlayer* water = SSController::load(kAnimTubWater, kAnimTubWater, nullptr)) {
                water->setLoop(1);
                water->setCallbackForUserdata(this, callfuncND_selector(SceneBathRoom::userDataCallback));
                // The water is a child of the backdrop, not of the scene, so it keeps its place in
                // the tub if the backdrop is moved or scaled.
                if (kite::Node* backdrop = getBackdrop()) backdrop->addChild(water, 5, kTagTubWater);
            }
            // Without a question the items are offered at once.
            step_ = questions > 0 ? 3 : 4;
            // offerItems sets step_ to 5 itself, so the value 4 is gone before the switch could
            // meet it on the next frame.
            if (step_ == 4) offerItems();
            break;
        }
        case 3:
            if (waitOrTouch(true)) {
                if (lineIndex_ + 1 < questions) {
                    setMessageVisible(false, true);
                } else {
                    offerItems();
                    break;
                }
            }
            if (boxClosed_ && lineIndex_ < questions) {
                openLine(info_.questions[static_cast<size_t>(lineIndex_)], false);
                ++lineIndex_;
            }
            break;
        case 5: {
            if (!touched_) break;
            if (!BathReplyCodec::choosable(info_)) {
                // Nothing can be used: the bath ends without a report.
                leave();
                break;
            }
            // A touch beside the buttons also sets touched_, but only pushBathButton stores a
            // choice. Such a touch is ignored and the items stay on offer.
            if (info_.chosenItem < 0) break;
            kite::Node* layer = getMessageLayer();
            if (!layer) break;
            layer->removeChildByTag(kTagChoice, true);
            const size_t shown = std::min<size_t>(info_.items.size(), BATH_INFO::kMaxItemsShown);
            // Cleared before the new actions start, so an end left over from an earlier animation
            // cannot be taken for the end of the slide.
            animEnded_ = false;
            for (size_t i = 0; i < shown; ++i) {
                // The button menus hang on the message layer and not on the choice node, so
                // removing that node does not take them along. Thumbnails are put in the same
                // places, which lets the chosen one slide to the middle while the others fade.
                layer->removeChildByTag(kTagItemMenu + static_cast<int>(i), true);
                kite::Sprite* thumb = ResourceManager::loadSprite(RESOURCE_TYPE_BATH_ITEM, info_.items[i].info.thumbImage.c_str());
                if (!thumb) thumb = kite::Sprite::create();
                thumb->setPosition({kItemX[i], 111});
                layer->addChild(thumb, kZItemMenu, kTagThumbnail + static_cast<int>(i));
                // Only the chosen thumbnail reports animEnd, 0.5 + 0.3 = 0.8 seconds later. The
                // others finish their fade before that, so one callback is enough to end the step.
                if (static_cast<int>(i) == info_.chosenItem)
                    thumb->runAction(kite::Sequence::create(
                        kite::MoveTo::create(0.5f, {160, 111}), kite::DelayTime::create(0.3f),
                        kite::CallFunc::create(this, callfunc_selector(SceneBathRoom::animEnd)), nullptr));
                else
                    thumb->runAction(kite::FadeOut::create(0.5f));
            }
            step_ = 6;
            break;
        }
        case 6:
        case 7:
        case 8:
            if (!animEnded_) break;
            // The flag is cleared before the next effect is started, because playItemEffect sets
            // it again itself when an animation cannot be loaded. Clearing it afterwards would
            // lose that and stop the chain.
            animEnded_ = false;
            playItemEffect(step_);
            break;
        case 2:
            if (kite::Node* layer = getMessageLayer()) {
                for (int i = 0; i < BATH_INFO::kMaxItemsShown; ++i) layer->removeChildByTag(kTagThumbnail + i, true);
                layer->removeChildByTag(kTagUseEffect, true);
            }
            setPhase(7);
            break;
        default:
            break;
    }
}

void SceneBathRoom::offerItems() {
    // The step changes even if the message layer is missing, so procQuestion does not come back
    // here on the next touch.
    step_ = 5;
    kite::Node* layer = getMessageLayer();
    if (!layer) return;
    layer->removeChildByTag(kTagChoice, true);
    kite::Node* choice = kite::Node::create();
    layer->addChild(choice, 0, kTagChoice);
    if (kite::Layer* frame = UtilFunc::makeWindow(160, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        frame->setPosition({18.5f, 22});
        choice->addChild(frame);
    }
    if (kite::Sprite* title = kite::Sprite::create("select_ttl.png")) {
        title->setPosition({160, 180});
        choice->addChild(title, 1);
    }
    const size_t shown = std::min<size_t>(info_.items.size(), BATH_INFO::kMaxItemsShown);
    for (size_t i = 0; i < shown; ++i) {
        const BATH_ITEM& item = info_.items[i];
        const float x = kItemX[i];
        // The button has three states and each needs a sprite of its own, since a node can have
        // only one parent. Pressed and disabled use the same picture, darkened to 166 of 255,
        // about 65 percent.
        kite::Sprite* normal = ResourceManager::loadSprite(RESOURCE_TYPE_BATH_ITEM, item.info.thumbImage.c_str());
        kite::Sprite* pressed = ResourceManager::loadSprite(RESOURCE_TYPE_BATH_ITEM, item.info.thumbImage.c_str());
        kite::Sprite* disabled = ResourceManager::loadSprite(RESOURCE_TYPE_BATH_ITEM, item.info.thumbImage.c_str());
        // If one of the sprites fails to load, the item gets no button and cannot be picked,
        // though its window with name and count is still drawn.
        if (normal && pressed && disabled) {
            pressed->setColor({166, 166, 166});
            disabled->setColor({166, 166, 166});
            kite::MenuItemSprite* button = kite::MenuItemSprite::create(
                normal, pressed, disabled, this, menu_selector(SceneBathRoom::pushBathButton));
            if (button) {
                UtilFunc::setButtonSetting(button);
                button->setTag(kTagItemMenu + static_cast<int>(i));
                button->setPosition({x, 111});
                // Only a quantity of exactly 0 disables the button, so a negative one can be
                // picked. pushBathButton applies the same test, and the two have to stay in step.
                button->setEnabled(item.quantity != 0);
                kite::Menu* menu = kite::Menu::create();
                menu->setPosition({0, 0});
                menu->addChild(button);
                layer->addChild(menu, kZItemMenu, kTagItemMenu + static_cast<int>(i));
            }
        }
        if (kite::Sprite* window = kite::Sprite::create("select_window.png")) {
            window->setPosition({x, 50});
            const kite::Size size = window->getContentSize();
            if (kite::LabelTTF* name = label(item.name, 12, {size.width / 2, size.height - 16})) window->addChild(name);
            if (ColorLabelTTF* count = ColorLabelTTF::create(BathReplyCodec::quantityText(item.quantity).c_str(), "Arial", 12)) {
                count->setPosition({size.width / 2, 12});
                window->addChild(count);
            }
            choice->addChild(window, 1);
        }
    }
    kite::markMoment("bath-items");  // a run's touch script waits for the choice
}

// Starts the animation that follows the finished step and moves step_ on: 6 plays the item's use,
// 7 plays the effect on the first character, and 8 leads to the clean-up in step 2. Each animation
// reports its end through animEnd, which lets procQuestion call this again.
void SceneBathRoom::playItemEffect(int step) {
    kite::Node* layer = getMessageLayer();
    if (!layer) return;
    // The favourite animations depend on the slot alone: index 1, the second item, gets them
    // whatever the item is.
    const bool favourite = info_.chosenItem == 1;
    if (step == 6) {
        const int file = favourite ? kAnimUseFavourite : kAnimUseNormal;
        const BATH_ITEM& item = info_.items[static_cast<size_t>(info_.chosenItem)];
        // The image list is a shared work copy, so the order counts: copy the animation's own
        // list, swap the placeholder for the chosen item's large image, then load with the result.
        // Loading earlier would show the placeholder.
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(file));
        SSimageListTemp::Replace_Name(kItemPlaceholder, item.info.largeImage.c_str());
        SSPlayer* use = SSController::load(file, file, SSimageListTemp::Get_ImageList());
        for (int i = 0; i < BATH_INFO::kMaxItemsShown; ++i) layer->removeChildByTag(kTagThumbnail + i, true);
        step_ = 7;
        if (!use) {
            // No animation means no callback, so the end is reported here and the next step
            // follows on the next frame.
            animEnded_ = true;
            return;
        }
        use->setLoop(1);
        use->setPosition({160, 111});
        use->Set_EndCallback(this, callfunc_selector(SceneBathRoom::animEnd));
        use->setCallbackForUserdata(this, callfuncND_selector(SceneBathRoom::userDataCallback));
        layer->addChild(use, kZEffect, kTagUseEffect);
    } else if (step == 7) {
        const int file = favourite ? kAnimCharaFavourite : kAnimCharaNormal;
        SSPlayer* effect = SSController::load(file, file, nullptr);
        step_ = 8;
        if (!effect) {
            animEnded_ = true;
            return;
        }
        kite::Sprite* first = characterPicture(0);
        // Played where the first character stands, or at a fixed point when there is no such
        // picture.
        effect->setPosition(first ? first->getPosition() : kite::Vec2(160, 280));
        effect->setLoop(1);
        effect->Set_EndCallback(this, callfunc_selector(SceneBathRoom::animEnd));
        effect->setCallbackForUserdata(this, callfuncND_selector(SceneBathRoom::userDataCallback));
        layer->removeChildByTag(kTagCharaEffect, true);
        layer->addChild(effect, kZEffect, kTagCharaEffect);
    } else {
        step_ = 2;
    }
}

void SceneBathRoom::pushBathButton(kite::Ref* item) {
    auto* node = dynamic_cast<kite::Node*>(item);
    // A press counts only while the items are on offer. One that arrives after the choice was
    // taken must not change chosenItem, which the effects and the finish request still read.
    if (!node || phase_ != 6 || step_ != 5) return;
    // offerItems tagged the button with kTagItemMenu plus the item's index, so the subtraction
    // gives the index back: a tag of kTagItemMenu + 1 means item 1. The result is checked against
    // the list before it is used.
    const int chosen = node->getTag() - kTagItemMenu;
    if (chosen < 0 || chosen >= static_cast<int>(info_.items.size()) || info_.items[chosen].quantity == 0) return;
    info_.chosenItem = chosen;
    // procQuestion looks at the choice only in a frame that has a touch, so the press supplies one
    // itself.
    touched_ = true;
}

// ---------------------------------------------------------------- after the finish

void SceneBathRoom::procResultLines() {
    const int count = static_cast<int>(info_.resultLines.size());
    if (step_ == 0) {
        step_ = 1;
        lineIndex_ = 0;
        // Without result lines no box would open and none would close, so the phase ends right
        // here.
        if (count == 0) {
            hideMessage();
            setPhase(10);
            return;
        }
        openLine(info_.resultLines.front(), false);
        // The first result line's portrait shows at once.
        if (kite::Node* layer = getMessageLayer())
            if (kite::Node* portrait = layer->getChildByTag(kTagPortrait)) {
                // A fade still running would write its own opacity over the 255 on the next frame,
                // so the actions are stopped first.
                portrait->stopAllActions();
                portrait->setOpacity(255);
            }
        lineIndex_ = 1;
        return;
    }
    if (waitOrTouch(true)) setMessageVisible(false, true);
    if (!boxClosed_) return;
    if (lineIndex_ < count) {
        openLine(info_.resultLines[static_cast<size_t>(lineIndex_)], false);
        ++lineIndex_;
        return;
    }
    hideMessage();
    setPhase(10);
}

void SceneBathRoom::playAfterVoices() {
    // Called every frame by the closing and bond phases. It starts a voice only when there is one,
    // none is playing and mark_ has been reached; the check for an empty list also keeps the
    // division below from being one by zero.
    if (info_.afterVoices.empty() || voicePlaying_ || nowMilliseconds() < mark_) return;
    mark_ = nowMilliseconds() + kStepMs;
    voicePlaying_ = true;
    // The remainder turns a random number into an index: with 3 voices, a draw of 7 gives 7 % 3 =
    // 1. Nothing keeps the same voice from coming twice in a row.
    const size_t pick = static_cast<size_t>(lrand48()) % info_.afterVoices.size();
    // The callback is registered before the voice starts, so that even the end of a very short
    // voice is reported.
    AppSoundPlayer::setVoiceCallFinish(this, callfunc_selector(SceneBathRoom::callFuncVoiceEnd));
    AppSoundPlayer::playVOICE(info_.afterVoices[pick].c_str());
}

void SceneBathRoom::procClosingLine() {
    if (step_ == 0) {
        step_ = 1;
        kite::Node* layer = getMessageLayer();
        kite::Node* place = layer ? layer->getChildByTag(kTagPlayerBox) : nullptr;
        kite::Sprite* balloon = kite::Sprite::create("bath_hukidashib.png");
        if (!balloon) balloon = kite::Sprite::create();
        // The place is stored in the message layer's coordinates while the balloon is a child of
        // the scene, so it is converted first.
        if (place && layer) balloon->setPosition(layer->convertToWorldSpace(place->getPosition()));
        addChild(balloon, kZEffect, kTagClosing);
        const std::string text = info_.afterLines.empty() ? message(1162, "") : info_.afterLines.front();
        setPlayerMessageVisible(balloon, true, text);
        deadline_ = nowMilliseconds() + kPlayerBoxMs;
        // Lets the first voice start in this very frame; after that playAfterVoices moves mark_ on
        // by a second each time.
        mark_ = nowMilliseconds();
    }
    playAfterVoices();
    if (waitOrTouch(true)) setPlayerMessageVisible(getChildByTag(kTagClosing), false, "");
    if (!boxClosed_) return;
    removeChildByTag(kTagClosing, true);
    setPhase(12);
}

void SceneBathRoom::procBondRise() {
    if (step_ == 0) {
        step_ = 1;
        if (kite::Node* layer = getMessageLayer()) layer->setVisible(false);
        // If the animation does not load, the phase still ends by touch or after the five seconds
        // set below, since nothing here waits for the animation's end.
        if (SSPlayer* rise = SSController::load(kTagBondRise, kAnimBondRise, nullptr)) {
            rise->setLoop(1);
            rise->setCallbackForUserdata(this, callfuncND_selector(SceneBathRoom::userDataCallback));
            addChild(rise, kZEffect, kTagBondRise);
        }
        if (!info_.bondMessage.empty())
            if (kite::Layer* popup = UtilFunc::makeWindow(80, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
                // The label's x of 141.5 inside the window plus the window's 18.5 gives 160, the x
                // on which the other pieces are centred.
                popup->setPosition({18.5f, 20});
                if (kite::LabelTTF* l = label(info_.bondMessage, 16, {141.5f, 40})) popup->addChild(l);
                addChild(popup, kZEffect, kTagBondPopup);
            }
        deadline_ = nowMilliseconds() + kBondRiseMs;
    }
    playAfterVoices();
    if (!waitOrTouch(false)) return;
    removeChildByTag(kTagBondRise, true);
    removeChildByTag(kTagBondPopup, true);
    setPhase(13);
}

// The running value is returned without a limit, so it can go beyond 100 while the bar drawn on
// screen stops at 100.
float SceneBathRoom::getGaugePercent() const { return gaugePercent_; }

void SceneBathRoom::procGauge() {
    const double now = nowMilliseconds();
    if (step_ == 0) {
        step_ = 1;
        kite::Node* gauge = kite::Node::create();
        addChild(gauge, kZEffect, kTagGauge);
        if (kite::Sprite* base = kite::Sprite::create("skbgauge_bace.png")) {
            base->setPosition({160, 270});
            gauge->addChild(base);
        }
        kite::Node* holder = kite::Node::create();
        holder->setPosition({160, 185});
        gauge->addChild(holder, 1, kTagGaugeHolder);
        gaugePercent_ = static_cast<float>(info_.bondBefore);
        if (kite::Sprite* bar = kite::Sprite::create("skbgauge_bar.png"))
            if (kite::ProgressTimer* timer = kite::ProgressTimer::create(bar)) {
                timer->setType(kite::kProgressTimerTypeBar);
                timer->setMidpoint({0, 0});
                // With the midpoint at the left edge and change allowed only along x, the bar
                // grows from left to right at full height.
                timer->setBarChangeRate({1, 0});
                timer->setPercentage(std::min(gaugePercent_, 100.0f));
                timer->setPosition({0, 0});
                holder->addChild(timer, 0, kTagGaugeBar);
            }
        if (kite::Layer* popup = UtilFunc::makeWindow(80, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
            popup->setPosition({18.5f, 30});
            popup->setVisible(false);
            if (kite::LabelTTF* l = label(message(1165, ""), 16, {141.5f, 40})) popup->addChild(l);
            gauge->addChild(popup, 2, kTagGaugePopup);
        }
        if (SSPlayer* effect = SSController::load(kAnimGauge, kAnimGauge, nullptr)) {
            effect->setLoop(1);
            addChild(effect, kZEffect, kTagGaugeEffect);
        }
        // Percent per millisecond, chosen so that the whole rise takes two seconds whatever its
        // size: from 40 to 60 the rate is 20 / 2000 = 0.01. The phase itself lasts up to four
        // seconds, which leaves about two to read the popup.
        gaugeRate_ = (info_.bondAfter - info_.bondBefore) / kGaugeFillMs;
        deadline_ = now + kGaugeMs;
        mark_ = now;
        return;
    }
    kite::Node* gauge = getChildByTag(kTagGauge);
    if (gauge) {
        if (gaugePercent_ < info_.bondAfter) {
            // The time since the last frame times the rate is added, so the speed does not depend
            // on the frame rate: at 0.01, a frame of 16 ms adds 0.16. The minimum stops it at
            // bondAfter, which is the value the popup test below waits for.
            gaugePercent_ = static_cast<float>(std::min<double>(gaugePercent_ + (now - mark_) * gaugeRate_, info_.bondAfter));
            kite::Node* holder = gauge->getChildByTag(kTagGaugeHolder);
            if (auto* timer = holder ? dynamic_cast<kite::ProgressTimer*>(holder->getChildByTag(kTagGaugeBar)) : nullptr)
                timer->setPercentage(std::min(gaugePercent_, 100.0f));
        }
        // When the bond did not rise, this already holds on the first frame after the setup, so
        // the popup appears at once and the bar stays still.
        if (gaugePercent_ >= info_.bondAfter)
            if (kite::Node* popup = gauge->getChildByTag(kTagGaugePopup)) popup->setVisible(true);
    }
    // Here mark_ is the time of the previous frame, not a time to wait for as in the other phases,
    // so it has to be renewed every frame.
    mark_ = now;
    if (!waitOrTouch(false)) return;
    removeChildByTag(kTagGauge, true);
    removeChildByTag(kTagGaugeEffect, true);
    // No case handles 14; procBathMain's default takes it on the next frame and leads back to the
    // room.
    setPhase(14);
}

// ---------------------------------------------------------------- the story layer

void SceneBathRoom::deleteStory() {
    // May be called without a layer, as the destructor and the start of the demo do. Phase 1
    // relies on the pointer being null afterwards, or it would go on asking a deleted layer for
    // its end.
    if (!scriptLayer_) return;
    scriptLayer_->removeFromParentAndCleanup(true);
    scriptLayer_->release();
    delete scriptLayer_;
    scriptLayer_ = nullptr;
}

}  // namespace mivet
