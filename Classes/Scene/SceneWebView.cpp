/*
 * Shows a web page in a native view inside a game scene and turns what the page does into game
 * work. initScene builds the bars and starts a short delay, after which _Set_WebView registers the
 * native calls, creates the view and schedules the frame update. The shell's callbacks then sort
 * addresses into native calls and page loads under g_lock, and hand results over as posted work or
 * as entries in command_ring. runPosted mostly sets flags, which Update_Scene turns into popups
 * and indicators once a frame. termScene takes the scene out of the callbacks' reach and removes
 * the page.
 */
#include "Scene/SceneWebView.h"

#include <atomic>
#include <mutex>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Http/HttpRequestHeaders.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Widgets/FadeLayer.h"
#include "engine/kite.h"
#include "zephra/base/android/ZPBridges.h"

using rules = SceneWebViewRules;

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Scene/SceneWebView");

constexpr float kSetViewDelay = 0.1f;
const kite::Color4B kHeaderBarColour{10, 83, 151, 255};
// The bar ends at the top edge of the 480 unit high screen: 436 + 44 = 480.
constexpr float kHeaderBarY = 436, kHeaderBarW = 320, kHeaderBarH = 44;
// The mask at 200 covers both bars at 10, and the retry popup lies above mask and loading
// indicators. kPopupZ orders a window only among the mask's own children, since message popups are
// added to the mask.
constexpr int kHeaderZ = 10, kFooterZ = 10, kMaskZ = 200, kPopupZ = 1000000, kRetryZ = 10000000;
constexpr int kLoadingZ = 1000;
constexpr uint8_t kMaskAlpha = 128;
const char* const kRetryOk = "ＯＫ";
const char* const kBackScript = "history.back()";

// Under g_lock: the running scene's serial, its pages (the last is the one
// it takes calls from), the game server's origin, the entries dropped.
std::mutex g_lock;
// Starts at 0 and is raised by each initScene, so the first scene has serial 1. It is not lowered
// when a scene ends, so a number is not used again for a later scene.
unsigned g_serial = 0;
std::vector<std::string> g_pages;
std::string g_gameOrigin;
unsigned g_dropped = 0;

// Atomic because post reads it on the shell's threads, without g_lock being taken in setPoster.
std::atomic<SceneWebView::Poster> g_poster{nullptr};

// Only kFailed (the address that failed) and kSound (the call's argument) make use of the posted
// text.
enum PostedKind { kBusy, kFinished, kFailed, kSound, kEdgeReady, kEdgeFinish };

// The caller must hold g_lock. Beyond kPageHistory the oldest address goes: the 65th push drops
// the first and leaves 64, and the last element stays the current page.
void rememberPage(const std::string& url) {
    g_pages.push_back(url);
    if (g_pages.size() > SceneWebView::kPageHistory) g_pages.erase(g_pages.begin());
}

}  // namespace

// One piece of work on its way to the game thread. post allocates it and, once it is queued,
// runPosted owns and frees it.
struct SceneWebView::Posted {
    unsigned serial;
    int kind;
    std::string text;
};

// ---- statics ----------------------------------------------------------------------------------

SceneWebView* SceneWebView::web_view_scene = nullptr;
int SceneWebView::top_inset = 0;
int SceneWebView::height_cut = 0;
bool SceneWebView::edge_page = false;
bool SceneWebView::first_load = false;
// page_busy drives indicator 0 and page_loading indicator 1. They are only wishes: Update_Scene
// compares them with busyShown_ and loadingShown_ and changes the nodes.
bool SceneWebView::page_busy = false;
bool SceneWebView::page_loading = false;
bool SceneWebView::edge_active = false;
bool SceneWebView::edge_rect = false;
bool SceneWebView::next_button_wait = false;
bool SceneWebView::load_error = false;
// Written by runPosted for a failed load and read by _Retry_Closed, which may ask for this address
// again.
std::string SceneWebView::failed_url;
SceneWebViewRules::CommandRing SceneWebView::command_ring;
std::string SceneWebView::next_url;
std::string SceneWebView::script_name;
std::string SceneWebView::script_next_url;
ResourcesDownloadLayer* SceneWebView::resource_download = nullptr;
ResourcesDownloadLayer* SceneWebView::script_download = nullptr;
ResourcesDownloadLayer* SceneWebView::tutorial_download1 = nullptr;
ResourcesDownloadLayer* SceneWebView::tutorial_download2 = nullptr;
ScriptLayer* SceneWebView::script_layer = nullptr;
std::vector<std::string> SceneWebView::g_textList;
std::vector<std::string> SceneWebView::se_name_que;
int SceneWebView::se_que_play = 0;

void SceneWebView::setPoster(Poster poster) { g_poster.store(poster); }

// ---- life ---------------------------------------------------------------------------------------

SceneWebView::SceneWebView() : state_(&SceneWebView::setIdle) { attach(); }

SceneWebView::~SceneWebView() {
    bool newerScene = false;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Only this scene's own registration is cleared, so a pointer that is still set afterwards
        // must belong to another scene.
        if (web_view_scene == this) web_view_scene = nullptr;
        newerScene = web_view_scene != nullptr;
    }
    // A newer web page scene owns view 1 by now: removing it would take its page.
    if (newerScene) return;
    zephraBase::removeWebView(kWebViewId);
    // Loops over a copy of the ids, so the loop does not depend on views() staying the same while
    // deleteWebView runs.
    for (int id : std::vector<int>(views()))
        if (id != kWebViewId) deleteWebView(id);
}

// Takes the pointer by reference so that the static itself becomes null. A second call for the
// same static then returns at once instead of deleting twice.
void SceneWebView::releaseLayer(ResourcesDownloadLayer*& layer) {
    if (!layer) return;
    layer->release();
    layer->removeFromParentAndCleanup(true);
    delete layer;
    layer = nullptr;
}

void SceneWebView::initScene() {
    // 1. flags, and what a previous web page scene left
    load_error = page_loading = page_busy = edge_active = next_button_wait = edge_rect = false;
    // Reset together with the flags they mirror; otherwise the first Update_Scene would see a
    // difference and add or remove an indicator for nothing.
    busyShown_ = loadingShown_ = false;
    releaseLayer(resource_download);
    releaseLayer(script_download);
    releaseLayer(tutorial_download1);
    releaseLayer(tutorial_download2);
    if (script_layer) {
        script_layer->release();
        script_layer->removeFromParentAndCleanup(true);
        delete script_layer;
        script_layer = nullptr;
    }
    // 2. touch lock, edge page, menu type
    gameData* gd = gameData::getInstance();
    // Lives from here to termScene. The dark mask functions return early while it is null.
    touchLock_.reset(new zephraBase::ZPInteractionControl<void>());
    edge_page = gd->webViewFlag;
    menuType_ = gd->webViewMenuType;
    // 3. the white fade
    if (FadeLayer* fade = FadeLayer::create()) {
        fade->setPosition(0, 0);
        addChild(fade, 1, kTagFade);
        fade->start();
    }
    // 4. touch, the sound queue, the running scene, the timer
    setTouchEnabled(true);
    se_name_que.clear();
    se_que_play = 0;
    {
        // From this block on the callbacks find this scene. Raising the serial in the same step
        // cuts off older work: something posted under serial 3 no longer matches once g_serial is
        // 4. Ring and history are emptied so that no entry or address of an earlier scene is taken
        // for this one's.
        std::lock_guard<std::mutex> hold(g_lock);
        web_view_scene = this;
        serial_ = ++g_serial;
        command_ring.clear();
        g_pages.clear();
        g_gameOrigin.clear();
    }
    kite::Layer* timer = kite::Layer::create();
    if (timer) addChild(timer, 1, kTagTimer);
    // 5. header
    top_inset = rules::topInset(menuType_);
    // A first value that counts the header side only; step 6 ends by replacing it with the cut for
    // the whole menu type.
    height_cut = top_inset;
    if (rules::hasHeader(menuType_)) {
        if (kite::LayerColor* bar = kite::LayerColor::create(kHeaderBarColour, kHeaderBarW, kHeaderBarH)) {
            bar->setPosition(0, kHeaderBarY);
            addChild(bar, 0, kTagHeaderBar);
        }
        if (r4StatusBar* h = r4StatusBar::create(this)) {
            h->m_isFetch = false;
            h->Create_UI(r4StatusBar::STATUS_BAR_MODE_NORMAL, false, false);
            h->Set_BackButton(this, menu_selector(SceneWebView::pushBackButton));
            addChild(h, kHeaderZ, kTagHeader);
            // The disabled bit still gives a visible header, only one that takes no touches.
            if (menuType_ & UtilFunc::WEB_VIEW_MENU_TYPE_DISABLE_HEADER) h->setTouchEnabled(0);
        }
    }
    // 6. footer
    if (rules::hasFooter(menuType_)) {
        if (GlobalFotter* f = GlobalFotter::create(this)) {
            addChild(f, kFooterZ, kTagFooter);
            f->Create_UI();
            if (menuType_ & UtilFunc::WEB_VIEW_MENU_TYPE_DISABLE_FOOTER) f->setTouchEnabled(0);
            // Needs both bars, so it has to come after the header was added in step 5; header()
            // finds it by its tag and gives null when the menu type has none.
            if (r4StatusBar* h = header()) h->setRefreshCallback(f, callfunc_selector(GlobalFotter::setGachaCount));
        }
    }
    height_cut = rules::heightCut(menuType_);
    // 7. the page, a little later
    if (timer)
        timer->runAction(kite::Sequence::create(kite::DelayTime::create(kSetViewDelay),
                                                kite::CallFunc::create(this, callfunc_selector(SceneWebView::_Set_WebView)),
                                                nullptr));
}

void SceneWebView::termScene() {
    // A command may run termScene itself before the scene is replaced, so a second call has to do
    // nothing. termed_ guards this rather than left_, because left_ can also be set by _Leave.
    if (termed_) return;
    termed_ = true;
    // Stops the paths that may still be entered: _Set_WebView from the timer, Update_Scene, and
    // runPosted.
    left_ = true;
    unschedule(schedule_selector(SceneWebView::Update_Scene));
    unschedule(schedule_selector(SceneWebView::_SE_NextPlay));
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Compared first, because a newer scene may already have registered itself. Once this is
        // null, the shell's callbacks find no scene and return.
        if (web_view_scene == this) web_view_scene = nullptr;
        command_ring.clear();
        g_pages.clear();
    }
    AppSoundPlayer::stopVOICE();
    touchLock_.reset();
    SSController::release();
    // Drops the game server client's pending callbacks, which would otherwise arrive for a scene
    // that has ended.
    HttpConnection::cancel();
    // The page goes with the scene, so the next page scene's view 1 is the only one.
    deleteWebView(kWebViewId);
}

// Leaves at most once: a second call returns on left_. The flag is not set before replace, since
// termScene, run from there, sets it as part of its own work.
void SceneWebView::_Leave(SceneId next) {
    if (left_) return;
    SceneRoutes::replace(next);
    // The navigation unit ran termScene; a scene left otherwise still stops here.
    left_ = true;
}

// Null when the menu type asked for no header or it could not be created, so callers test the
// result.
r4StatusBar* SceneWebView::header() const { return dynamic_cast<r4StatusBar*>(getChildByTag(kTagHeader)); }
GlobalFotter* SceneWebView::footer() const { return dynamic_cast<GlobalFotter*>(getChildByTag(kTagFooter)); }

std::string SceneWebView::currentPage() {
    // The copy is made under the lock, as the shell's threads may change g_pages at the same time.
    std::lock_guard<std::mutex> hold(g_lock);
    return g_pages.empty() ? std::string() : g_pages.back();
}

int SceneWebView::waitingEntries() {
    std::lock_guard<std::mutex> hold(g_lock);
    return command_ring.waiting();
}

// ---- the page -----------------------------------------------------------------------------------

SceneWebViewRules::ViewRect SceneWebView::_Get_WebviewSize() {
    // Measured from the frame, the window's real pixels, and not from the design size. Rectangles
    // from here therefore go to the view with scaled false, while those of normalRect go with
    // true.
    return rules::edgeRect(kite::GLView::sharedOpenGLView()->getFrameSize().width);
}

void SceneWebView::_Set_WebView() {
    // The scene can be left during the delay before this runs; creating the view then would leave
    // a page without a scene.
    if (left_) return;
    gameData* gd = gameData::getInstance();
    const std::string url = gd->webViewUrl;
    voices_ = gd->systemVoices;
    // Stays true until a load finishes, not merely until one starts, so that a retry can tell
    // whether any page has arrived.
    first_load = true;
    failed_url.clear();
    next_url.clear();
    // Only noted here. _Enter_Edge uses the flag once, when the edge page starts to play.
    if (url.find("tutorials/conversation") != std::string::npos) next_button_wait = true;
    {
        // Before the page exists, so its first calls find their handlers.
        std::lock_guard<std::mutex> hold(g_lock);
        setNativeCall("edgeready", &SceneWebView::_Call_EdgeReady);
        setNativeCall("edgefinish", &SceneWebView::_Call_EdgeFinish);
        setNativeCall("sound", &SceneWebView::_Call_Sound);
        setNativeCall("webview", &SceneWebView::_Call_WebView);
        g_gameOrigin = HttpRequestHeaders::originOf(gameData::Get_HostUrl().c_str());
        g_pages.clear();
        // The first address is entered by hand so that it already counts as the current page when
        // its native calls are checked.
        rememberPage(url);
    }
    rules::ViewRect r;
    bool scaled = true;
    if (edge_page) {
        r = _Get_WebviewSize();
        scaled = false;
    } else {
        const kite::Size win = kite::Director::getInstance()->getWinSize();
        r = rules::normalRect(menuType_, win.width, win.height);
    }
    // Outside the lock on purpose: the should-start callback takes g_lock too, and a std::mutex
    // must not be locked twice by one thread.
    createWebView(kite::Rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                             static_cast<float>(r.h)),
                  url.c_str(), kWebViewId, 0, scaled, zephraBase::WebViewBounces(0));
    cardDetailRequest_ = false;
    page_busy = true;
    // Scheduled last, so no frame polls commands or load errors before the view has been created.
    schedule(schedule_selector(SceneWebView::Update_Scene));
}

// Remembers the address before requesting it, so calls from the new page are judged by its own
// address. The lock is released before the bridge is called.
void SceneWebView::_Loaded_Page(const std::string& url) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        rememberPage(url);
    }
    zephraBase::requestWebView(url.c_str(), kWebViewId);
}

void SceneWebView::_Page_Touch(bool on) { zephraBase::setUserInteractionEnabled(on, kWebViewId); }

void SceneWebView::_Set_HeaderFooterTouch(bool headerOn, bool footerOn) {
    if (GlobalFotter* f = footer()) f->setTouchEnabled(footerOn ? 1 : 0);
    if (r4StatusBar* h = header()) h->setTouchEnabled(headerOn ? 1 : 0);
}

void SceneWebView::pushBackButton(kite::Ref*) {
    zephraBase::executeJsInWebView(kBackScript, kWebViewId);
    std::lock_guard<std::mutex> hold(g_lock);
    // The first address is kept, as there is nothing before it to go back to: A, B, C becomes A,
    // B, but a lone A stays.
    if (g_pages.size() > 1) g_pages.pop_back();
}

// ---- the shell's callbacks (its threads) ------------------------------------------------------

void SceneWebView::post(int kind, const std::string& text) {
    // Under g_lock: the serial is the running scene's.
    auto* work = new Posted{g_serial, kind, text};
    // Read once into a local, so the test and the call use the same function even if setPoster
    // changes it in between.
    Poster p = g_poster.load();
    const bool posted = p ? p(&SceneWebView::runPosted, work, 0) : handlerPost(&SceneWebView::runPosted, work, 0);
    // Refused work will not reach runPosted, so it is freed here; after a successful post it must
    // not be touched again.
    if (!posted) delete work;
}

void SceneWebView::runPosted(void* context) {
    // Takes ownership first, so the work is freed on every way out, including the return for a
    // scene that is gone.
    std::unique_ptr<Posted> work(static_cast<Posted*>(context));
    SceneWebView* scene = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // The lock covers only this lookup. The handlers below call into the view and the sound
        // player, and should not hold up the shell's threads meanwhile.
        if (work->serial == g_serial) scene = web_view_scene;
    }
    // Posted for a scene that is gone: nothing to do. The game thread is the
    // only one that ends scenes, so the one found stays for this call.
    if (!scene || scene->left_) return;
    switch (work->kind) {
        case kBusy: page_busy = true; break;
        case kFinished:
            first_load = false;
            page_busy = false;
            break;
        // first_load is left as it is, so _Retry_Closed can still see that no page has arrived.
        // The popup itself is left to Update_Scene.
        case kFailed:
            failed_url = work->text;
            load_error = true;
            page_busy = false;
            break;
        case kSound: scene->_Play_Sound(work->text); break;
        // The edge and sound calls end the busy state themselves: the view was told not to load
        // their address, so no finished load will do it for them.
        case kEdgeReady:
            page_busy = false;
            scene->_Enter_Edge(false);
            break;
        case kEdgeFinish:
            page_busy = false;
            scene->_Leave_Edge(false);
            break;
    }
}

bool SceneWebView::callbackForWebViewShouldStartLoadWithRequest(const char* url, int, int) {
    if (!url) return false;
    bool load = false;
    bool refused = false, dropped = false;
    std::string name, page;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        SceneWebView* scene = web_view_scene;
        if (!scene) return false;
        name = rules::nativeCallName(url);
        // Decides by the registered names alone. An address whose name is not registered is
        // treated as an ordinary page load.
        if (scene->hasNativeCall(name)) {
            page = g_pages.empty() ? std::string() : g_pages.back();
            // The check is on the page that makes the call, the last remembered one, and not on
            // the address of the call itself.
            if (!rules::isGamePage(page, g_gameOrigin)) {
                refused = true;
            } else {
                // Posted before the handler runs, so that the handler's own work, which clears
                // page_busy, comes later in the queue.
                post(kBusy, std::string());
                // _Call_WebView can only return false, so a full ring is noticed through the
                // counter: 4 before and 5 after means this entry was dropped. Both reads happen
                // under one hold of the lock.
                const unsigned before = g_dropped;
                // A copy, because executeNativeCall is handed a writable buffer and url is const.
                std::string copy = url;
                load = scene->executeNativeCall(&copy[0]);
                dropped = g_dropped != before;
            }
        } else {
            // A page the view goes on to: from now on the calls are its.
            post(kBusy, std::string());
            // Entered when the load is let through, not when it finishes, so calls made while the
            // page is still loading count as its own.
            rememberPage(url);
            load = true;
        }
    }
    // Logged outside the lock: a log line may be posted to the server.
    if (refused)
        Print_Msg(3, kSource, __LINE__, "native call \"%s\" from %s ignored: not a game server page", name.c_str(),
                  page.empty() ? "no page" : rules::withoutQuery(page).c_str());
    if (dropped) Print_Msg(3, kSource, __LINE__, "page command entry dropped: %d entries wait", rules::CommandRing::kSlots - 1);
    return load;
}

void SceneWebView::callbackForWebViewDidFinishLoad(int) {
    // post reads g_serial and relies on its caller for the lock; the same hold keeps the scene
    // found here and that serial together.
    std::lock_guard<std::mutex> hold(g_lock);
    if (web_view_scene) post(kFinished, std::string());
}

void SceneWebView::callbackForWebViewDidFailLoadWithError(const char* text) {
    std::string url;
    // Failures that the rules do not count end here and bring up no retry popup. For the others
    // this also fills in the address.
    if (!rules::countedFailure(text, &url)) return;
    std::lock_guard<std::mutex> hold(g_lock);
    if (web_view_scene) post(kFailed, url);
}

// ---- native calls (under the lock, on the shell's thread) -------------------------------------

bool SceneWebView::_Call_EdgeReady(void*) {
    post(kEdgeReady, std::string());
    return false;
}

bool SceneWebView::_Call_EdgeFinish(void*) {
    post(kEdgeFinish, std::string());
    return false;
}

bool SceneWebView::_Call_Sound(void* argument) {
    // post stores the argument as a std::string, so the pointer need not stay valid after this
    // call returns.
    if (argument) post(kSound, static_cast<const char*>(argument));
    return false;
}

bool SceneWebView::_Call_WebView(void* argument) {
    // Only counted here; the callback writes the log line once it has released the lock.
    if (argument && !command_ring.push(static_cast<const char*>(argument))) ++g_dropped;
    return false;
}

// ---- their work, on the game thread -----------------------------------------------------------

// The edge rectangle: the page over the whole screen, the bars without
// touch (the commands' form hides them too).
void SceneWebView::_Enter_Edge(bool hideBars) {
    edge_rect = true;
    const rules::ViewRect r = _Get_WebviewSize();
    // The last argument is false because the rectangle comes from the frame size; _Normal_Rect
    // passes true.
    zephraBase::setRectWebView(r.x, r.y, r.w, r.h, kWebViewId, false);
    _Set_HeaderFooterTouch(false, false);
    if (hideBars) {
        if (GlobalFotter* f = footer()) f->setVisible(false);
        if (r4StatusBar* h = header()) h->setVisible(false);
        if (kite::Node* bar = getChildByTag(kTagHeaderBar)) bar->setVisible(false);
    }
    edge_active = true;
    zephraBase::executeJsInWebView(kPlayScript, kWebViewId);
    // Asked for once per page: the flag is spent here even if a tutorial download layer exists and
    // the script is therefore not run.
    if (next_button_wait) {
        next_button_wait = false;
        if (!tutorial_download1 && !tutorial_download2) zephraBase::executeJsInWebView(kNextButtonScript, kWebViewId);
    }
}

// Undoes _Enter_Edge. With showBars false only the touch state returns, which matches an entry
// that did not hide the bars.
void SceneWebView::_Leave_Edge(bool showBars) {
    edge_active = next_button_wait = edge_rect = false;
    _Normal_Rect();
    _Bars_ByMenuType(showBars);
    if (showBars)
        if (kite::Node* bar = getChildByTag(kTagHeaderBar)) bar->setVisible(true);
}

void SceneWebView::_Normal_Rect() {
    const kite::Size win = kite::Director::getInstance()->getWinSize();
    const rules::ViewRect r = rules::normalRect(menuType_, win.width, win.height);
    zephraBase::setRectWebView(r.x, r.y, r.w, r.h, kWebViewId, true);
}

// Touch on exactly for the menu type's enabled bits; shown, when asked,
// for either bit.
void SceneWebView::_Bars_ByMenuType(bool show) {
    if (GlobalFotter* f = footer()) {
        if (show) f->setVisible(rules::hasFooter(menuType_));
        // Takes the enabled bit alone: a footer shown only because of its disabled bit gets 0
        // here.
        f->setTouchEnabled((menuType_ & UtilFunc::WEB_VIEW_MENU_TYPE_FOOTER) ? 1 : 0);
    }
    if (r4StatusBar* h = header()) {
        if (show) h->setVisible(rules::hasHeader(menuType_));
        h->setTouchEnabled((menuType_ & UtilFunc::WEB_VIEW_MENU_TYPE_HEADER) ? 1 : 0);
    }
}

void SceneWebView::_Play_Sound(const std::string& argument) {
    const rules::SoundCall s = rules::soundCall(argument);
    if (!s.seFile.empty()) AppSoundPlayer::playSE(s.seFile.c_str());
    if (s.bgmId > 0) AppSoundPlayer::playBGM(s.bgmId);
    // Comes after playBGM, so a call that carries both a track and the stop ends with the music
    // off.
    if (s.stopBgm) AppSoundPlayer::stopBGM();
    if (!s.voiceFile.empty()) AppSoundPlayer::playVOICE(s.voiceFile.c_str(), false);
    page_busy = false;
}

// ---- the frame ----------------------------------------------------------------------------------

void SceneWebView::Update_Scene(float) {
    if (left_) return;
    // 1. the state holder (idle)
    state_ = state_.updateScene(this);
    // 2. the card detail asked for by a page
    if (cardDetailRequest_) {
        // Cleared before acting, so one request gives one attempt. If the footer is missing or has
        // a popup open, the page is answered by script instead.
        cardDetailRequest_ = false;
        GlobalFotter* f = footer();
        if (f && !f->isPopup()) _Create_CardDetail();
        else zephraBase::executeJsInWebView("rw.setSendFinish(false)", kWebViewId);
    }
    // 3. downloads and the story script
    _Poll_Downloads();
    if (left_) return;
    // 4. at most one entry of page commands
    std::string entry;
    // Popped under the lock but run after it is released: a command may load a page or end the
    // scene, and both take g_lock again.
    bool got = false;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        got = command_ring.pop(&entry);
    }
    if (got) {
        _Call_SceneExec(entry);
        if (left_) return;
    }
    // 5. a failed load: the retry popup, unless an edge page plays
    if (load_error) {
        // While an edge page plays the failure is dropped, not kept for later, since load_error is
        // cleared either way.
        if (!edge_active) setRetryPopup();
        load_error = false;
    }
    // 6, 7. the loading indicators
    if (page_busy != busyShown_) {
        // Acts on changes only. If the page turns busy and idle again between two frames, no
        // indicator is built at all.
        if (page_busy) _Show_Loading(0);
        else _Remove_Loading(0);
        busyShown_ = page_busy;
    }
    if (page_loading != loadingShown_) {
        if (page_loading) _Show_Loading(1);
        else _Remove_Loading(1);
        loadingShown_ = page_loading;
    }
}

void SceneWebView::_Show_Loading(int n) {
    // Clears the tag first, so repeated calls do not stack indicators. Indicator 1, for example,
    // has tag 33, player slot 2 and z order 1001.
    removeChildByTag(kTagLoading + n, true);
    SSPlayer* p = SSController::load(n + 1, kIndicatorAnimation, nullptr);
    if (!p) return;
    p->setLoop(0);
    p->setPosition(160, 240);
    addChild(p, kLoadingZ + n, kTagLoading + n);
}

void SceneWebView::_Remove_Loading(int n) { removeChildByTag(kTagLoading + n, true); }

// ---- dark mask and popups -----------------------------------------------------------------------

bool SceneWebView::isDarkMask() const { return getChildByTag(kTagDarkMask) != nullptr; }

void SceneWebView::_Show_DarkMask() {
    // Returning when a mask is up keeps begin and end of the exclusive control paired; a second
    // begin would have no matching end.
    if (!touchLock_ || isDarkMask()) return;
    touchLock_->beginInteractionExclusiveControl(true, kTagDarkMask, this);
    if (kite::LayerColor* mask = kite::LayerColor::create(kite::Color4B(0, 0, 0, kMaskAlpha), 320, 480))
        addChild(mask, kMaskZ, kTagDarkMask);
    // The native view lies over the game and gets its touches outside the node tree, so the mask
    // cannot block them and the view is switched off separately.
    _Page_Touch(false);
}

void SceneWebView::_Hide_DarkMask() {
    if (!touchLock_) return;
    _Page_Touch(true);
    removeChildByTag(kTagDarkMask, true);
    // The popup was a child of the mask and went with it, so the pointer would dangle if it were
    // kept.
    messagePopup_ = nullptr;
    touchLock_->endInteractionExclusiveControl();
}

void SceneWebView::_Show_MessagePopUp(const char* title, const char* text, kite::SEL_MenuHandler button) {
    kite::Node* mask = getChildByTag(kTagDarkMask);
    // Without a mask nothing is shown, so callers have to run _Show_DarkMask first, as
    // _Show_MessagePopUpMask does.
    if (!mask) return;
    UtilFunc::BundleCommonWindowDesc d;
    d.titleType = 3;
    d.title = title;
    d.message = text;
    d.button1Type = 1;
    d.button1Text = "cmm_btn_ok.png";
    d.button1Target = this;
    d.button1Selector = button;
    kite::Layer* window = UtilFunc::makeBundleCommonWindow(d);
    if (!window) return;
    const kite::Size s = window->getContentSize();
    // Centres the window on the 320 by 480 screen: one 280 wide gets x = (320 - 280) / 2 = 20.
    window->setPosition((320 - s.width) / 2, (480 - s.height) / 2);
    mask->addChild(window, kPopupZ);
    messagePopup_ = window;
}

void SceneWebView::_Show_MessagePopUpMask(const char* title, const char* text) {
    _Show_DarkMask();
    _Show_MessagePopUp(title, text, menu_selector(SceneWebView::_Release_MessagePopUpMask));
}

void SceneWebView::_Release_MessagePopUpMask(kite::Ref*) {
    if (messagePopup_) messagePopup_->removeFromParentAndCleanup(true);
    messagePopup_ = nullptr;
    _Hide_DarkMask();
}

void SceneWebView::setRetryPopup() {
    // One popup at a time: further failures while it is open do not add another.
    if (getChildByTag(kTagRetryPopup)) return;
    initAskDialog();
}

void SceneWebView::initAskDialog() {
    kite::Layer* window = UtilFunc::makeAskWindow(
        kTagRetryPopup, kTagRetryMenu, r4MessageManager::Get_Message(kMsgRetryTitle),
        r4MessageManager::Get_Message(kMsgRetryText), r4MessageManager::Get_Message(kMsgToTitle), this,
        menu_selector(SceneWebView::clickCancel), kRetryOk, this, menu_selector(SceneWebView::clickRetry));
    if (!window) {
        Print_Msg(3, kSource, __LINE__, "retry popup could not be built");
        return;
    }
    // Set anew for each window, or menuSelClose would ignore its buttons.
    retryClosing_ = false;
    addChild(window, kRetryZ, kTagRetryPopup);
    window->setVisible(true);
    window->setPosition(160, 240);
    window->runAction(UtilFunc::askWindowOpening());
}

void SceneWebView::clickCancel(kite::Ref*) { menuSelClose(0); }
void SceneWebView::clickRetry(kite::Ref*) { menuSelClose(1); }

// Only records the choice and starts the closing animation; _Retry_Closed acts on it when that has
// ended.
void SceneWebView::menuSelClose(int button) {
    kite::Node* window = getChildByTag(kTagRetryPopup);
    if (!window || retryClosing_) return;  // taps after the first
    retryClosing_ = true;
    retryButton_ = button;
    // The opening animation may still be running and would otherwise play against the closing one.
    window->stopAllActions();
    window->runAction(kite::Sequence::create(
        UtilFunc::askWindowClosing(), kite::CallFunc::create(this, callfunc_selector(SceneWebView::_Retry_Closed)),
        nullptr));
}

void SceneWebView::_Retry_Closed() {
    removeChildByTag(kTagRetryPopup, true);
    retryClosing_ = false;
    // Any value but 1, the retry button, goes back to the start scene; clickCancel passes 0.
    if (retryButton_ != 1) {
        _Leave(SceneId::Start);
        return;
    }
    // The first page never arrived: ask for it again; else the page reloads.
    if (first_load) {
        _Loaded_Page(failed_url);
    } else {
        zephraBase::reloadWebView(kWebViewId);
    }
}
