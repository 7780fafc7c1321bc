// The reinforce scene: set-up and tear-down, the per-frame modes, loading,
// the three server exchanges and the way out to the outcome page.
#include "Scene/SceneReinforce.h"

#include <string>

#include "Animation/SSController.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Common/OrderTableDisplay.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/ReinforceCodec.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/SortWindow.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/String.h"

namespace mivet {

namespace {

using zephraBase::Net::WebRequest;

// Null when the reply is missing or is no kite::String, which is how the response handlers tell
// that there is nothing to read. The pointer belongs to the string, so it is used only while the
// reply lives.
const char* replyText(kite::Ref* reply) {
    auto* s = dynamic_cast<kite::String*>(reply);
    return s ? s->getCString() : nullptr;
}

// The scene is passed both as the request's scene and as the callback's target, so a reply comes
// back to a method of that same object. The callers here wait on a received flag set by the
// callback, not on the returned bool.
bool send(SceneReinforce* scene, WebRequest::tagMETHOD method, const std::string& path, const char* body,
          kite::SEL_CallFuncO callback) {
    const std::string host = gameData::Get_HostUrl();
    return HttpConnection::connect(scene, method, host.c_str(), path.c_str(), body, scene, callback,
                                   HttpResultKind_Text, true, false, true, -1);
}

}  // namespace

SceneReinforce::SceneReinforce() : touchLock_(new zephraBase::ZPInteractionControl<void>()) {
    // The flag is cleared once both settings are initialised; a constructor that finds it false
    // leaves the settings as they stand.
    if (filter_init) {
        sozaiSettingInit();
        motoSettingInit();
        filter_init = false;
    }
}

// A scene destroyed in the middle of loading still has its download layer, made with new. After a
// finished load the pointer is null and the call does nothing.
SceneReinforce::~SceneReinforce() { removeDownloadLayer(); }

// ---------------------------------------------------------------- set-up and tear-down

void SceneReinforce::initScene() {
    // updateScene picks its function by mode_, and that function picks its work by step_, so the
    // two are set as a pair here and at each change of mode.
    mode_ = MODE_LOAD;
    step_ = STEP_BUILD;
    setColor({0, 0, 0});
    setOpacity(255);
    setTouchEnabled(true);
    schedule(schedule_selector(SceneReinforce::updateScene));
    r4StatusBar* header = r4StatusBar::create(this);
    if (header) {
        header->Create_UI(r4StatusBar::STATUS_BAR_MODE_NORMAL, false, false);
        addChild(header, kZBars, kTagHeader);
    }
    // Made after the header because the header's refresh callback targets the footer. If either
    // could not be created, the other is still shown, without the link.
    if (GlobalFotter* footer = GlobalFotter::create(this)) {
        addChild(footer, kZBars, kTagFooter);
        footer->Create_UI();
        if (header) header->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
    }
    addPicture(this, "cmm_bg2.jpg", kite::Vec2(160, 240), -1, kTagBackground);
    // Starts hidden. setDimming finds it by its tag, and the touch lock is handed the same tag
    // when an exchange begins.
    if (kite::LayerColor* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480)) {
        dim->setVisible(false);
        addChild(dim, kZBars, kTagDimming);
    }
    AppSoundPlayer::playBGM(kMusic);
}

// Every way out passes here once: the outcome or an event page (toWebView),
// my page after a cancelled download, the header's home button, the footer.
void SceneReinforce::termScene() {
    // A second call returns here, so the update is unscheduled and the requests are cancelled
    // once, whichever route leads out.
    if (terminated_) return;
    terminated_ = true;
    AppSoundPlayer::stopVOICE();
    unschedule(schedule_selector(SceneReinforce::updateScene));
    SSController::release();
    // Requests carry this scene as their callback target, so they are cancelled while it still
    // exists.
    HttpConnection::cancel();
}

// Runs one mode function per tick. Each does a small piece and returns, so waiting for a reply or
// a download means coming back on a later tick with the same step_.
void SceneReinforce::updateScene(float) {
    switch (mode_) {
        case MODE_LOAD: loadProc(); return;
        case MODE_BASE: KyokaBase(); return;
        case MODE_SOZAI: KyokaSozai(); return;
        case MODE_FILTER: KyokaFilter(); return;
        case MODE_TOP: KyokaConfirm(); return;
        case MODE_EXECUTE: KyokaResult(); return;
        default: return;
    }
}

// ---------------------------------------------------------------- loading

void SceneReinforce::loadProc() {
    // Step 0 locks touches and asks for the top data, 1 waits for the reply, 2 waits for the
    // pictures, and 3 unlocks and hands over to MODE_TOP. One step at most is taken per tick.
    switch (step_) {
        case 0:
            touchLock_->beginInteractionExclusiveControl(true, kTagDimming, this);
            // Cleared before sending; cleared afterwards, it could wipe out the mark of a reply
            // that had already come in.
            topReceived_ = false;
            httpTop();
            step_ = 1;
            return;
        case 1:
            // The flag says that the exchange is over, not that it succeeded: after an unreadable
            // reply the loading goes on with the model as it was.
            if (!topReceived_) return;
            loadCardImage();
            step_ = 2;
            return;
        case 2:
            // 0 also stands for a cancelled download, so step 3 still releases the touch lock if
            // the scene gets another tick.
            if (isLoading() == 0) step_ = 3;
            return;
        case 3:
            // Pairs with the begin in step 0; without it the scene would stay locked after
            // loading.
            touchLock_->endInteractionExclusiveControl();
            mode_ = MODE_TOP;
            step_ = STEP_BUILD;
            return;
        default:
            return;
    }
}

void SceneReinforce::loadCardImage() {
    // Drops a layer left from an earlier load, since the pointer is about to be overwritten and is
    // the only handle for deleting it.
    removeDownloadLayer();
    downloadLayer_ = new ResourcesDownloadLayer();
    downloadLayer_->create(4);
    // Three sizes are queued for each candidate, so 5 candidates make 15 requests. The limit break
    // count is part of the file name look-up.
    for (const FairyCardInfo& c : model_.baseCandidates)
        for (int size : {UtilFunc::CARD_SIZE_T1, UtilFunc::CARD_SIZE_L3, UtilFunc::CARD_SIZE_L2})
            downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_CARD,
                                             UtilFunc::getMasterFairyFilename(c.fairyId, size, c.limitBreakCount));
    for (const EvButtonInfo& b : model_.buttons)
        if (b.present) downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_BANNER_COMPOSITION, b.image.c_str());
    for (const EventReward& r : model_.rewards)
        for (const std::string& icon : r.image_icons)
            if (!icon.empty()) downloadLayer_->Add_QueueRequest(RESOURCE_TYPE_PATH, icon.c_str());
    // Started only after the cards, banners and reward icons have all been queued.
    downloadLayer_->start();
    downloadLayer_->setPosition(kite::Vec2(0, 0));
    addChild(downloadLayer_, kZDownload, kTagDownload);
}

// Returns 1 while pictures are loading and 0 once that is over. Having no layer counts as loading,
// so it needs loadCardImage before it, and it gives 0 only once: loadProc must leave step 2 on
// that first 0, as a further call would return 1.
int SceneReinforce::isLoading() {
    if (!downloadLayer_) return 1;
    const int state = downloadLayer_->checkEnd();
    if (state == DownloadQueueState_Done) {
        removeDownloadLayer();
        return 0;
    }
    if (state == DownloadQueueState_Cancelled) {
        removeDownloadLayer();
        // A replace, not a push: a pushed scene is never popped, so every
        // cancelled visit would leave one more scene on the stack.
        SceneRoutes::replace(SceneId::Mypage);
        return 0;
    }
    return 1;
}

void SceneReinforce::removeDownloadLayer() {
    if (!downloadLayer_) return;
    downloadLayer_->release();
    downloadLayer_->removeFromParentAndCleanup(true);
    delete downloadLayer_;
    // Nulled so that a second call, such as the destructor's after isLoading has finished, returns
    // at the top.
    downloadLayer_ = nullptr;
}

// ---------------------------------------------------------------- server

void SceneReinforce::httpTop() {
    send(this, WebRequest::kGET, kTopPath, nullptr, callfuncO_selector(SceneReinforce::httpTopResponse));
}

void SceneReinforce::httpTopResponse(kite::Ref* reply) {
    if (const char* text = replyText(reply))
        model_.applyTop(ReinforceCodec::readTop(text), gameData::getInstance()->reinforceCardId);
    // Set outside the if, so a failed exchange ends the wait in loadProc as well.
    topReceived_ = true;
}

void SceneReinforce::httpCoinset() {
    // Without a base card there is nothing to ask for. The flag is set here because no reply will
    // come to set it.
    if (model_.base.userFairyId <= 0) {
        costsReceived_ = true;
        return;
    }
    costsReceived_ = false;
    // The path keeps its leading "/" after the base URL's own: the server
    // answers it as sent.
    const std::string path = "/compositions/" + std::to_string(model_.base.userFairyId) + "/elements";
    send(this, WebRequest::kGET, path, nullptr, callfuncO_selector(SceneReinforce::httpCoinsetResponse));
}

void SceneReinforce::httpCoinsetResponse(kite::Ref* reply) {
    if (const char* text = replyText(reply)) model_.applyCosts(ReinforceCodec::readCosts(text));
    // As with the top data, set whether or not the costs could be read; an unreadable reply leaves
    // the model's costs unchanged.
    costsReceived_ = true;
}

// The base card's id goes into the path and the chosen ids into the body: id 42 posts to
// "compositions/42/execute". KyokaResult clears resultReceived_ before calling this.
void SceneReinforce::httpResult() {
    const std::string path = "compositions/" + std::to_string(model_.base.userFairyId) + "/execute";
    const std::string body = ReinforceCodec::executeBody(model_.executeIds());
    send(this, WebRequest::kPOST, path, body.c_str(), callfuncO_selector(SceneReinforce::httpResultResponse));
}

void SceneReinforce::httpResultResponse(kite::Ref* reply) {
    // Written only when there is a text; KyokaResult then decides by whether returnUrl is empty.
    if (const char* text = replyText(reply)) model_.returnUrl = ReinforceCodec::readReturnUrl(text);
    resultReceived_ = true;
}

void SceneReinforce::toWebView(const char* path) {
    if (!path) return;
    // Stops the updates and pending requests before the web view is called. path may point into
    // model_.returnUrl, as it does from KyokaResult, so termScene must not change that string
    // before the URL is built from it.
    termScene();
    // Whole: a URL cut to a fixed length would open another page.
    const std::string url = gameData::Get_HostUrl() + path;
    UtilFunc::callWebView(url.c_str(), UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);
}

// ---------------------------------------------------------------- execute

void SceneReinforce::KyokaResult() {
    // Step 0 locks touches and posts the request, step 2 waits for the reply, STEP_LEAVE unlocks
    // and opens the page. STEP_SWITCH has no case of its own and is where the mode comes to rest.
    switch (step_) {
        case 0:
            touchLock_->beginInteractionExclusiveControl(true, kTagDimming, this);
            // Step and flag are both set before the request goes out, so a reply arriving early is
            // not lost.
            step_ = 2;
            resultReceived_ = false;
            httpResult();
            return;
        case 2:
            if (resultReceived_) step_ = STEP_LEAVE;
            return;
        case STEP_LEAVE:
            touchLock_->endInteractionExclusiveControl();
            // Set before leaving, so the unlock and the page call happen once even if the scene
            // keeps being updated.
            step_ = STEP_SWITCH;
            // Without a page to go to the scene stays as it is; the footer
            // still leads away.
            if (!model_.returnUrl.empty()) toWebView(model_.returnUrl.c_str());
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------- shared pieces

r4StatusBar* SceneReinforce::getHeader() const { return dynamic_cast<r4StatusBar*>(getChildByTag(kTagHeader)); }

// Looked up by tag on each call instead of being held, so the result is null when the footer was
// not created or has been removed; callers check for that.
GlobalFotter* SceneReinforce::getFooter() const { return dynamic_cast<GlobalFotter*>(getChildByTag(kTagFooter)); }

SortWindow* SceneReinforce::getChoiceWindow() const { return dynamic_cast<SortWindow*>(getChildByTag(kTagChoiceWindow)); }

// Returns null when the parent is missing or no sprite can be made from the name, and then adds
// nothing. The position given is where the anchor point lands, so the same coordinates place a
// picture differently under another anchor.
kite::Node* SceneReinforce::addPicture(kite::Node* parent, const char* name, const kite::Vec2& at, int z, int tag,
                                       const kite::Vec2& anchor) {
    if (!parent) return nullptr;
    kite::Sprite* s = OrderTableDisplay::createSprite(name);
    if (!s) return nullptr;
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    parent->addChild(s, z, tag);
    return s;
}

void SceneReinforce::setDimming(bool shown) {
    // The layer may be absent, as initScene adds it only when its creation succeeds.
    if (kite::Node* dim = getChildByTag(kTagDimming)) dim->setVisible(shown);
}

}  // namespace mivet
