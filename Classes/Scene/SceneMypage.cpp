// My page's flow: construction and tear-down, the per-frame modes, the two
// server calls and their replies, the downloads, the screen build, the
// gauge's tint, the one-shot page, the intro and the leaders' voices.
#include "Scene/SceneMypage.h"

#include <cstdlib>
#include <ctime>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Animation/SSimageListTemp.h"
#include "Common/AppDatabase.h"
#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceCheckView.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/SimpleAnimation.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/SpriteManager.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/String.h"
#include "engine/Touch.h"
#include "zephra/base/net/WebRequest.h"
#include "zephra/base/platform/ZPAndroid.h"

namespace mivet {

namespace {

using zephraBase::Net::WebRequest;

constexpr int kDownloadMode = 4;
constexpr int kMarqueeType = 0;
constexpr uint8_t kDarkAlpha = 200;
constexpr float kArrowFade = 0.5f, kArrowMove = 0.2f, kArrowRest = 1.5f, kArrowStep = 10;

// The record's array holds the path plus its terminating zero, hence the + 1. If either side
// changes alone the build stops here, before a path the reply reader accepts could outgrow the
// array.
static_assert(sizeof(UserProfile::oneshotPath) == MypageReply::kOneshotPathMax + 1,
              "the one-shot path's limit is the player record's");

kite::LabelTTF* label(const std::string& text, float size, const kite::Color3B& colour, const kite::Vec2& at,
                      const kite::Vec2& anchor) {
    // Only the creation can fail, and then the caller gets null. The label has no parent yet: each
    // caller tests the pointer and adds it to its own node.
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (!l) return nullptr;
    l->setColor(colour);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    return l;
}

const char* textOf(kite::Ref* reply) {
    // A null reply and a reply that is not a string both come out as null, which the two apply
    // methods take as a failed request. The characters still belong to the reply, so they may be
    // read only while it lives.
    auto* text = dynamic_cast<kite::String*>(reply);
    return text ? text->getCString() : nullptr;
}

}  // namespace

SceneMypage::SceneMypage() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {
    srand48(static_cast<long>(std::time(nullptr)));
}

// Covers a scene destroyed while a download layer is still up: the layer was made with new, so the
// scene has to delete it.
SceneMypage::~SceneMypage() { dropDownload(); }

// The layer leaves its parent before the delete, so the tree keeps no pointer to a freed child.
// Clearing the pointer makes a second call harmless and lets the polling code read "no layer" as
// "finished".
void SceneMypage::dropDownload() {
    if (!download_) return;
    download_->release();
    download_->removeFromParentAndCleanup(true);
    delete download_;
    download_ = nullptr;
}

// ---------------------------------------------------------------- lifecycle

void SceneMypage::initScene() {
    ZP_android_log(3, "mivet", "initScene %s", kSceneName);
    _Set_MyMode(kModeCards);
    // Both bars are built now but stay hidden until initScene2 shows them, so they do not appear
    // over the loading modes.
    header_ = r4StatusBar::create(this);
    if (header_) {
        header_->Create_UI(r4StatusBar::STATUS_BAR_MODE_NORMAL, false, false);
        header_->setVisible(false);
        addChild(header_, kZBars, kTagHeader);
    }
    footer_ = GlobalFotter::create(this);
    if (footer_) {
        addChild(footer_, kZBars, kTagFooter);
        footer_->Create_UI();
        footer_->setVisible(false);
    }
    // The header calls back into the footer, so the link is made only when both exist.
    if (header_ && footer_) header_->setRefreshCallback(footer_, callfunc_selector(GlobalFotter::setGachaCount));
    setColor(kite::Color3B(0, 0, 0));
    setOpacity(255);
    setTouchEnabled(true);
    schedule(schedule_selector(SceneMypage::updateScene));
}

void SceneMypage::termScene() {
    ZP_android_log(3, "mivet", "termScene %s", kSceneName);
    // Set before anything is torn down: a mode handler can leave the scene from inside
    // updateScene, which tests this flag after its switch and then keeps away from the objects
    // released below.
    leaving_ = true;
    unschedule(schedule_selector(SceneMypage::updateScene));
    touchLock_.reset();
    anim_.reset();
    sprites_.reset();
    SSController::release();
    // The touch handlers and onEventButton test this pointer, so clearing it right after the
    // animation release turns their event banner code off.
    eventAnim_ = nullptr;
    AppSoundPlayer::stopVOICE();
    setVisible(false);
    // The banner and message requests name this scene as their callback target, so they must not
    // outlive it.
    HttpConnection::cancel();
}

void SceneMypage::visit(kite::RenderState& rs) { zephraBase::ZPScene<SceneMypage>::visit(rs); }

void SceneMypage::_Set_MyMode(int mode) {
    // Go through this method instead of assigning mode_: the modes with a sub-step do their
    // one-time work at 0, and a value left from the previous mode would make them skip it.
    mode_ = mode;
    subStep_ = 0;
    if (mode == kModeIdle) reportIdle();
}

void SceneMypage::reportIdle() {
    // Idle is entered again after panels and banner taps, but the moment is meant for the first
    // time only, so the flag is never lowered.
    if (idleReported_) return;
    idleReported_ = true;
    kite::markMoment(kIdleMoment);
}

// ---------------------------------------------------------------- the frame

void SceneMypage::updateScene(float dt) {
    // Each frame runs one mode. A case that ends in break goes on to the common tail; one that
    // returns skips it, as the request, download, build and intro modes do.
    switch (mode_) {
        case kModeCards: _Load_CardInfo(); break;
        case kModeFirstVoices: _Init_Download(); break;
        case kModeBanners:
            // Lowered before the request goes out. Done afterwards, it could wipe out a reply
            // delivered during the call, and the next mode would wait for ever.
            bannerReply_ = false;
            HttpConnection::request(this, WebRequest::kGET, "banners", nullptr, this,
                                    callfuncO_selector(SceneMypage::httpResponseBanner));
            _Set_MyMode(kModeMessage);
            return;
        case kModeMessage:
            // Each mode waits for what the one before it started, so the two requests and the
            // download run strictly one after the other. A failed request raises the flag too and
            // does not hold up the chain.
            if (!bannerReply_) return;
            messageReply_ = false;
            HttpConnection::request(this, WebRequest::kGET, "users/message", nullptr, this,
                                    callfuncO_selector(SceneMypage::httpResponse));
            _Set_MyMode(kModeDownload);
            return;
        case kModeDownload:
            if (!messageReply_) return;
            // Must follow the message reply, because the list of files is worked out from info_,
            // which both replies have filled by now.
            startResourceDownload();
            _Set_MyMode(kModeBuild);
            return;
        case kModeBuild: {
            // No layer counts as finished, and a cancelled download lets the screen be built just
            // as a complete one does.
            const int end = download_ ? download_->checkEnd() : DownloadQueueState_Done;
            if (end != DownloadQueueState_Done && end != DownloadQueueState_Cancelled) return;
            dropDownload();
            initScene2();
            newsUpdate(true);
            // Decides how this mode ends: it either moves on to the intro or opens the one-shot
            // page. The build above therefore runs once.
            checkOneShotParams();
            return;
        }
        case kModeIntro:
            rootIn();
            return;
        case kModeIdle:
            _Check_Touch();
            checkFlickEff();
            checkTapBanner();
            newsUpdate(false);
            break;
        case kModeDeck: deck(); break;
        case kModeNews:
            if (subStep_ == 0) {
                createNews();
                subStep_ = 1;
            }
            break;
        case kModeBannerTapped:
            // The next finger down only brings the screen back to idle; the idle handlers start on
            // the following frame.
            if (gesture_.down) _Set_MyMode(kModeIdle);
            break;
        default:  // 5, 8 and 10: never entered
            break;
    }
    // The switch may have called termScene, after which anim_ is gone and no new mode should be
    // set.
    if (leaving_) return;
    // The common tail.
    if (gesture_.tapEvent == MypageGesture::kEventDeckPanel) {
        // The event is consumed here so that one tap opens the panel once. The switch has already
        // run, so deck() gets its first call on the next frame.
        tappedSlot_ = gesture_.tapSlot;
        gesture_.tapEvent = MypageGesture::kEventNone;
        _Set_MyMode(kModeDeck);
    }
    _Check_Banner();
    // The cards and first-voices modes reach this tail before initScene2 has made anim_, hence the
    // test.
    if (anim_) anim_->update();
    // Kept last, so that this frame's handlers have seen a finished touch before its points are
    // cleared.
    if (!gesture_.down) _Reset_Point();
}

// ---------------------------------------------------------------- cards and first voices

void SceneMypage::_Load_CardInfo() {
    // The first frame sends the request and later frames poll the flag that responseCardInfo
    // raises. Flag and sub-step are set before the call, so a callback arriving inside it is not
    // lost.
    if (subStep_ == 0) {
        cardsLoaded_ = false;
        subStep_ = 1;
        AppDatabase::Get_HttpCardData(this, callfunc_selector(SceneMypage::responseCardInfo));
        return;
    }
    if (cardsLoaded_) _Set_MyMode(kModeFirstVoices);
}

void SceneMypage::responseCardInfo() { cardsLoaded_ = true; }

void SceneMypage::_Init_Download() {
    gameData* gd = gameData::getInstance();
    if (subStep_ == 0) {
        // The flag sits in the shared gameData, not in the scene, so while it is set a newly made
        // my page goes straight to the banners.
        if (gd->homeVoicesReady) {
            _Set_MyMode(kModeBanners);
            return;
        }
        // The queue is filled before start(). The layer stays in download_ across frames, and the
        // second half of this method polls it until it is done or cancelled, then deletes it.
        download_ = new ResourcesDownloadLayer();
        download_->create(kDownloadMode);
        for (const std::string& voice : AppDatabase::Get_GachaVoiceList())
            download_->Add_QueueRequest(RESOURCE_TYPE_VOICE, voice.c_str());
        ResourceCheckView::Download_Resource(download_);
        download_->start();
        download_->setPosition(kite::Vec2(0, 0));
        addChild(download_, kZDownload, kTagDownload);
        subStep_ = 1;
        return;
    }
    const int end = download_ ? download_->checkEnd() : DownloadQueueState_Done;
    if (end != DownloadQueueState_Done && end != DownloadQueueState_Cancelled) return;
    dropDownload();
    // Reached after a cancelled download as well, so cancelling also counts as having dealt with
    // the first voices.
    gd->homeVoicesReady = true;
    _Set_MyMode(kModeBanners);
}

// ---------------------------------------------------------------- replies

void SceneMypage::httpResponseBanner(kite::Ref* reply) { applyBannerReply(textOf(reply)); }

void SceneMypage::applyBannerReply(const char* text) {
    MypageReply::readBanners(text, info_);
    // Raised whatever the text was, null included; otherwise a failed request would leave the flow
    // stuck in the message mode.
    bannerReply_ = true;
}

void SceneMypage::httpResponse(kite::Ref* reply) { applyMessageReply(textOf(reply)); }

void SceneMypage::applyMessageReply(const char* text) {
    MypageReply::readMessage(text, info_, *gameData::getInstance());
    messageReply_ = true;
}

// ---------------------------------------------------------------- the main download

void SceneMypage::startResourceDownload() {
    gameData* gd = gameData::getInstance();
    // Frees a layer left from an earlier step before the pointer is overwritten, as nothing else
    // would delete it.
    dropDownload();
    download_ = new ResourcesDownloadLayer();
    download_->create(kDownloadMode);
    queued_.clear();
    MypageRules::queueMainDownloads(gd->userDeck, info_, gd->systemVoices, [this](int type, const std::string& name) {
        // The list mirrors the layer's queue entry for entry, so getQueued() shows what was asked
        // for and in which order.
        queued_.emplace_back(type, name);
        download_->Add_QueueRequest(type, name.c_str());
    });
    download_->start();
    download_->setPosition(kite::Vec2(0, 0));
    addChild(download_, kZDownload, kTagDownload);
}

// ---------------------------------------------------------------- the screen

void SceneMypage::initScene2() {
    // Needs both replies and the finished download, since it shows their texts and files. The
    // layout rows have to be displayed before the build steps below, which look nodes up by row
    // tag.
    gameData* gd = gameData::getInstance();
    // 1.
    setTouchEnabled(true);
    anim_.reset(new SimpleAnimation(this));
    sprites_.reset(new SpriteManager(this));
    resetParameter();
    // 2. Leader, news and guild texts are shown as they are, never as formats.
    if (kite::LabelTTF* l = label(info_.leaderMessage[0], 12, kite::Color3B(0, 0, 0), kite::Vec2(16, 340), kite::Vec2(0, 0)))
        addChild(l, kZLabel, kTagMessage);
    if (kite::LabelTTF* l = label("", 8, kite::Color3B(255, 255, 255), kite::Vec2(279, 251), kite::Vec2(0.5f, 0.5f)))
        addChild(l, kZLabels, kTagLabel1);
    if (kite::LabelTTF* l = label("", 8, kite::Color3B(255, 255, 255), kite::Vec2(279, 221), kite::Vec2(0.5f, 0.5f)))
        addChild(l, kZLabels, kTagLabel2);
    playLeaderVoiceInfo();
    // 3. The balloon twice: an invisible, silent item over it swallows its taps.
    table_.Load_IniFile(kLayout);
    OrderTableDisplay::Display(table_, this);
    OrderTableDisplay::Display_ByIndex(table_, this, kRowBalloon);
    if (MenuItemSpriteEx* item = UtilFunc::setButtonOnLayer(this, kRowBalloon, kRowBalloon, kTagBalloonItem)) {
        item->setOpacity(0);
        item->m_SE = 0;
    }
    // 4. to 6.
    buildEventBanner();
    buildNewsButton();
    createLines();
    createBanners();
    // 7.
    if (kite::Node* balloon = getChildByTag(kRowBalloon)) balloonBase_ = balloon->getPosition();
    updateLineSub();
    // This is the first line's centre card. It stays hidden while the entrance animation plays the
    // same character, and rootIn shows it when that ends.
    if (kite::Sprite* leader = cardSprite(cardTags_[0][1])) leader->setVisible(false);
    _Update_Banner();
    // 8. to 10.
    buildArrows();
    // Alpha 200 of 255 is about 78 per cent black, so the screen stays faintly visible behind the
    // panel.
    if (kite::LayerColor* dark = kite::LayerColor::create(kite::Color4B(0, 0, 0, kDarkAlpha), 320, 480)) {
        dark->setVisible(false);
        addChild(dark, kZDark, kTagDark);
    }
    buildTestLayers();
    // 11.
    skbStatusView();
    // 12.
    if (header_) {
        header_->Set_TextString(gd->Get_MarqueeText(kMarqueeType).c_str());
        header_->Get_HttpUserInfo(true);
        header_->setVisible(true);
    }
    if (footer_) footer_->setVisible(true);
    AppSoundPlayer::playBGM(kMusicMain);
}

void SceneMypage::buildEventBanner() {
    // Without an image eventAnim_ stays null, and every touch test for the event button then
    // answers false.
    if (info_.eventBanner.image_file.empty()) return;
    const kite::Vec2 at = table_.Get_Position(kRowEvent);
    // The image list is a shared temporary: copy the animation's own list, swap the one texture
    // name, then load at once. rootIn refills the same list for the leader, so nothing may come
    // between these steps.
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimEvent));
    SSimageListTemp::Replace_Name(kEventTexture, info_.eventBanner.image_file.c_str());
    eventAnim_ = SSController::load(kAnimEvent, kAnimEvent, SSimageListTemp::Get_ImageList());
    if (eventAnim_) {
        eventAnim_->setLoop(0);
        eventAnim_->setPosition(at);
        addChild(eventAnim_, kZEvent, kTagEventBanner);
    }
    // The layout's node only marked the place, which was read from the table above. It goes even
    // when the animation could not be loaded.
    removeChildByTag(kRowEvent, true);
}

void SceneMypage::buildArrows() {
    const struct {
        int tag;
        float dx;
    } kArrows[] = {{kRowArrowLeft, -kArrowStep}, {kRowArrowRight, kArrowStep}};
    for (const auto& a : kArrows) {
        kite::Node* arrow = getChildByTag(a.tag);
        if (!arrow) continue;
        // Starts transparent so that the first fade-in begins from nothing, like every later
        // round.
        arrow->setOpacity(0);
        // One round lasts 0.5 + 0.2 + 0.2 + 0.5 + 1.5 = 2.9 seconds. The two moves cancel out, -10
        // then +10 for the left arrow, so the arrow does not drift however often the round
        // repeats.
        kite::ActionInterval* once = kite::Sequence::create(
            kite::FadeIn::create(kArrowFade), kite::MoveBy::create(kArrowMove, kite::Vec2(a.dx, 0)),
            kite::MoveBy::create(kArrowMove, kite::Vec2(-a.dx, 0)), kite::FadeOut::create(kArrowFade),
            kite::DelayTime::create(kArrowRest), nullptr);
        arrow->runAction(kite::RepeatForever::create(once));
    }
}

void SceneMypage::buildTestLayers() {
    // Built as the game has them, never shown by any mode.
    if (kite::LayerColor* help = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480)) {
        help->setVisible(false);
        addChild(help, kZNews, kTagTestHelp);
    }
    if (kite::LayerColor* menu = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480)) {
        menu->setVisible(false);
        const char* text = r4MessageManager::Get_Message(kTestMessage);
        // label() takes a std::string, which must not be built from a null pointer, so a missing
        // message becomes an empty text.
        if (kite::LabelTTF* l = label(text ? text : "", 12, kite::Color3B(255, 255, 255), kite::Vec2(160, 240),
                                      kite::Vec2(0.5f, 0.5f)))
            menu->addChild(l);
        addChild(menu, kZNews, kTagTestMenu);
    }
}

void SceneMypage::skbStatusView() {
    gameData* gd = gameData::getInstance();
    const int gauge = gd->userProfile.skbGauge;
    if (kite::Node* bg = getChildByTag(kRowBackground)) {
        if (kite::Sprite* red = kite::Sprite::create(kRedTint)) {
            // The tint takes the background's position and z order, so nodes on higher layers keep
            // their colours. It is added at any gauge value; only its opacity depends on the
            // gauge.
            red->setPosition(bg->getPosition());
            red->setOpacity(static_cast<uint8_t>(MypageRules::tintAlpha(gauge)));
            addChild(red, bg->getZOrder(), kTagRedTint);
        }
    }
    if (MypageRules::gaugeAlert(gauge) && footer_) {
        footer_->startBathAnim();
        footer_->setMivetAlertVisible(true);
    }
}

void SceneMypage::checkOneShotParams() {
    const UserProfile& profile = gameData::getInstance()->userProfile;
    // Both the flag and a non-empty path are needed. With a page to show no further mode is set,
    // because opening it leaves this scene.
    if (profile.oneshot && profile.oneshotPath[0]) {
        callWebView(MypageRules::oneShotUrl(gameData::Get_HostUrl(), profile.oneshotPath));
        return;
    }
    _Set_MyMode(kModeIntro);
}

// ---------------------------------------------------------------- the intro

void SceneMypage::rootIn() {
    // The first frame loads the four animations; later frames wait for leaderEntered_. The z
    // values put the entering leader (49) over the base and top animations (30) and just under the
    // bottom one (50).
    if (subStep_ == 0) {
        const struct {
            int number;
            int z;
        } kAnims[] = {{kAnimBase, 30}, {kAnimBottom, 50}, {kAnimCharaIn, 49}, {kAnimTop, 30}};
        for (const auto& a : kAnims) {
            const char* const* textures = nullptr;
            if (a.number == kAnimCharaIn) {
                const UserDeck& decks = gameData::getInstance()->userDeck;
                const int deck = UserDeck::validDeck(decks.mainDeckIndex) ? decks.mainDeckIndex : 0;
                const UserDeckSub& slot = decks.decks[deck][0][1];
                SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kAnimCharaIn));
                SSimageListTemp::Replace_Name(kCharaTexture,
                                              UtilFunc::getFairyFilename(slot.userFairyId, UtilFunc::CARD_SIZE_C1));
                textures = SSimageListTemp::Get_ImageList();
            }
            SSPlayer* p = SSController::load(a.number, a.number, textures);
            if (!p) continue;
            if (a.number == kAnimCharaIn) {
                p->setPosition(kite::Vec2(1, -1));
                // The entrance has to end for its end callback to let the screen go on, so it
                // plays once; the other three are given 0 instead.
                p->setLoop(1);
                p->Set_EndCallback(this, callfunc_selector(SceneMypage::animFinishCharaIn));
            } else {
                p->setLoop(0);
            }
            if (a.number == kAnimBase || a.number == kAnimCharaIn)
                p->setCallbackForUserdata(this, callfuncND_selector(SceneMypage::userDataCallback));
            addChild(p, a.z, kTagAnimBase + a.number);
        }
        // Without its animation the leader has nothing to enter with: it
        // stands there at once, or the screen would wait for ever.
        if (!getChildByTag(kTagAnimBase + kAnimCharaIn)) animFinishCharaIn();
        subStep_ = 1;
        return;
    }
    if (!leaderEntered_) return;
    // The animation goes and the card sprite appears in the same frame, so the leader is neither
    // missing nor drawn twice.
    removeChildByTag(kTagAnimBase + kAnimCharaIn, true);
    if (kite::Sprite* leader = cardSprite(cardTags_[0][1])) leader->setVisible(true);
    _Set_MyMode(info_.forceTopic ? kModeNews : kModeIdle);
}

void SceneMypage::animFinishCharaIn() {
    // Only a flag is set for rootIn, which removes the player on a later frame. Removing it here
    // would destroy it inside its own callback.
    leaderEntered_ = true;
    if (newsButton_) {
        // The button takes touches only from the leader's entry on, and only when there is news to
        // list.
        if (auto* button = dynamic_cast<SpriteButton*>(newsButton_)) button->setTouchEnable(!info_.news.empty(), false);
    }
}

void SceneMypage::userDataCallback(kite::Node* player, void* data) {
    if (!player || !data) return;
    // The casts are unchecked. They hold because this callback is registered only on SSPlayer
    // objects, for the base and entrance animations in rootIn; do not attach it to other nodes.
    SSUserDataManager::userDataCtrl(this, static_cast<SSPlayer*>(player), static_cast<const SSUserData*>(data));
}

void SceneMypage::setBackAnim(bool on) {
    // Freezes or resumes the moving background: ticker, animations, arrows and carousel. The event
    // banner is not in the list and keeps playing.
    if (header_) header_->m_isTickerRun = on;
    // The entrance animation is gone after the intro. Its lookup then gives null, the cast passes
    // null on and the entry is skipped.
    for (int n : {kAnimBase, kAnimBottom, kAnimCharaIn, kAnimTop})
        if (auto* p = dynamic_cast<SSPlayer*>(getChildByTag(kTagAnimBase + n))) p->setStep(on ? 1.0f : 0.0f);
    for (int tag : {kRowArrowRight, kRowArrowLeft}) {
        kite::Node* arrow = getChildByTag(tag);
        if (!arrow) continue;
        // Paused, not stopped: an arrow caught halfway through its move still has the way back
        // ahead of it and returns to its place.
        if (on)
            arrow->resumeSchedulerAndActions();
        else
            arrow->pauseSchedulerAndActions();
    }
    banner_.autoRotate = on;
}

// ---------------------------------------------------------------- voices

void SceneMypage::playLeaderVoiceInfo() {
    const std::string file = MypageRules::voiceFile(info_.mypageVoice);
    if (!file.empty()) AppSoundPlayer::playVOICE(file.c_str(), false);
}

void SceneMypage::playLineVoice(int line) {
    // The line indexes a table of three voices, so anything outside 0 to 2 is ignored.
    if (line < 0 || line > 2) return;
    const std::string file = MypageRules::voiceFile(info_.leaderVoice[line]);
    if (!file.empty()) AppSoundPlayer::playVOICE(file.c_str(), true);
}

// ---------------------------------------------------------------- touches

void SceneMypage::touchesBegan(const kite::TouchSet& touches) {
    for (kite::Touch* touch : touches) {
        if (!touch) continue;
        const kite::Vec2 p = touch->getLocation();
        gesture_.began(p);
        // Remembers whether this touch began on the event button; the grey is its pressed look,
        // and white takes it off again.
        eventPressed_ = onEventButton(p);
        if (eventPressed_ && eventAnim_) eventAnim_->setChildColorAll(kite::Color3B(185, 185, 185));
    }
}

void SceneMypage::touchesMoved(const kite::TouchSet& touches) {
    for (kite::Touch* touch : touches) {
        if (!touch) continue;
        const kite::Vec2 p = touch->getLocation();
        gesture_.moved(p);
        // Sliding off the button drops the pressed look at once. Sliding back on does not bring it
        // back, though lifting there still counts as a tap.
        if (eventAnim_ && !onEventButton(p)) eventAnim_->setChildColorAll(kite::Color3B(255, 255, 255));
    }
}

void SceneMypage::touchesEnded(const kite::TouchSet& touches) {
    for (kite::Touch* touch : touches) {
        if (!touch) continue;
        const kite::Vec2 p = touch->getLocation();
        gesture_.ended(p);
        // Both ends of the touch must lie on the button, so a swipe that merely starts or finishes
        // there does not open the event.
        if (eventAnim_ && onEventButton(p) && onEventButton(gesture_.begin)) {
            eventAnim_->setChildColorAll(kite::Color3B(255, 255, 255));
            toEvent();
            // toEvent() can tear the scene down, so the remaining touches are left alone.
            return;
        }
    }
}

// A touch the system takes away ends where it was: otherwise the screen
// would think a finger stays down and never clear its points.
void SceneMypage::touchesCancelled(const kite::TouchSet& touches) {
    // The event button is not tested here, so a cancelled touch cannot open the event.
    for (kite::Touch* touch : touches)
        if (touch) gesture_.ended(touch->getLocation());
}

bool SceneMypage::onEventButton(const kite::Vec2& p) const {
    if (!eventAnim_ || !eventAnim_->isVisible()) return false;
    SSPlayer::PartState part;
    // The part is read afresh on each call, so the touch area follows the animation. An animation
    // without that part has no touch area.
    if (!eventAnim_->getPartState(part, kEventPart)) return false;
    // The part's position is relative to the player, and its rectangle is centred on it. A player
    // at (160, 100) with the part at (10, -5) and a size of 80 by 40 gives the centre (170, 95),
    // so x from 130 to 210 and y from 75 to 115 count as the button.
    const kite::Vec2 centre = eventAnim_->getPosition() + kite::Vec2(part.x, part.y);
    const kite::Size size = part.rect.size;
    return kite::Rect(centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height).containsPoint(p);
}

}  // namespace mivet
