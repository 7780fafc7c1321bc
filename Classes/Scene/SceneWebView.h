// The web page scene: one page of the game server in the shell's native web
// view (view id 1) laid over the game, with the header bar above it and the
// footer below it when the page's menu type asks for them. Pages steer the
// game by navigating to native calls: "edgeready" and "edgefinish" (the
// full-screen edge rectangle and back), "sound" (sounds at once) and
// "webview" (an entry of page commands, run one entry a frame:
// SceneWebViewCommands.cpp, decided by SceneWebViewRules).
//
//   UtilFunc::callWebView(url, UtilFunc::WEB_VIEW_MENU_TYPE_ALL, false);   // the only way in
//   ... a page navigates to "webview://stages;mypage": the quest map opens
//
// Start: initScene fades in from white, builds header (tag 3) and footer
// (tag 4) by the menu type (gameData::webViewMenuType; the flag
// gameData::webViewFlag starts the page in the edge rectangle) and, 0.1 s
// later, creates the page at gameData::webViewUrl and starts the frame
// update (Update_Scene). Leaving: a command or the retry popup replaces the
// scene through the navigation unit (termScene runs first), and so do the
// header's home button and the footer's buttons; the review reply and
// "tutorial_quest", which leave directly, run termScene themselves.
// termScene also removes the page, so a page replaced by another leaves
// exactly one view 1; the destructor removes what is left, unless a newer
// web page scene owns view 1 by then.
//
// Whose calls count. Native calls are honoured only from a page of the game
// server's own origin (HttpRequestHeaders' origin of gameData::Get_HostUrl()).
// The page is the last address the view loaded: the scene's own loads (the
// first page, the next page after a resource check or a story script, a
// retry) and every navigation the should-start callback let through;
// pushBackButton ("history.back()") returns to the one before. A call from
// any other page is neither loaded nor acted on: one log line naming the
// page without its query.
//
// Threads. The three shell callbacks arrive on the shell's threads; they
// only parse. Under one lock they read the running scene, the page and the
// native-call map and store "webview" entries in the ring (ten slots, at
// most nine waiting: a further entry is dropped and logged, never written
// over unread ones). Everything else (the "sound", "edgeready" and
// "edgefinish" calls, the busy and load flags) is posted to the game thread
// (handlerPost, or the poster tests install), where it acts only when the
// scene that posted it is still the running one. With no web page scene
// running, a callback does nothing. Everything else: game thread only.
//
// Ownership: nodes belong to the tree; the download layers and the script
// layer are the scene's (new / delete), kept in statics so a new web page
// scene releases what a previous one left. Names from pages reach files only
// through the sound player, the download layer and the resource catalogue,
// which refuse names that are not plain file names.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Common/FairyCardInfo.h"
#include "Common/SystemVoiceInfo.h"
#include "Scene/SceneWebViewRules.h"
#include "zephra/base/android/ZPWebViewBridge.h"
#include "zephra/base/net/ZPHandlerPost.h"
#include "zephra/base/scene/StateScene.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class ResourcesDownloadLayer;
class ScriptLayer;
class SortWindow;
class r4StatusBar;
class GlobalFotter;

class SceneWebView : public zephraBase::ZPScene<SceneWebView>,
                     public zephraBase::ZPWebViewDelegate<SceneWebView>,
                     public zephraBase::ZPWebViewNativeCallDelegate<SceneWebView> {
public:
    static constexpr const char* kSceneName = "SceneWebView";

    // ---- node tags (children of the scene layer unless said)
    static constexpr int kTagFade = 2;
    static constexpr int kTagHeader = 3;
    static constexpr int kTagFooter = 4;
    static constexpr int kTagScript = 6;
    static constexpr int kTagRetryPopup = 7;
    static constexpr int kTagRetryMenu = 8;  // in the retry popup
    static constexpr int kTagHeaderBar = 9;
    static constexpr int kTagCheckView = 10;
    static constexpr int kTagLoading = 32;  // 32 + n: loading indicator n
    static constexpr int kTagTimer = 100;
    static constexpr int kTagCardDetail = 132;  // on the dark mask
    static constexpr int kTagListWindow = 200;
    static constexpr int kTagDarkMask = 10500;
    static constexpr int kWebViewId = 1;

    // The scene's own scripts for the page.
    static constexpr const char* kPlayScript = "edgeEx._fromServerAction('play');";
    static constexpr const char* kNextButtonScript = "edgeEx._showObject('Stage_btn_Next');";
    static constexpr int kIndicatorAnimation = 4;  // "cmm_indicator_anim.ssd"
    static constexpr float kSeChainSeconds = 0.2f;
    static constexpr int kTapSE = 2;
    static constexpr int kMsgRetryTitle = 11, kMsgRetryText = 7, kMsgToTitle = 3;
    static constexpr size_t kPageHistory = 64;  // pages remembered for pushBackButton

    // The work the callbacks hand to the game thread goes through this
    // (null: handlerPost).
    typedef bool (*Poster)(ZPPostedFunction fn, void* context, int flag);
    static void setPoster(Poster poster);

    SceneWebView();
    ~SceneWebView() override;

    void initScene() override;
    void termScene() override;

    // ---- the shell's callbacks (its threads; registered by attach)
    static bool callbackForWebViewShouldStartLoadWithRequest(const char* url, int reserved, int viewId);
    static void callbackForWebViewDidFinishLoad(int viewId);
    static void callbackForWebViewDidFailLoadWithError(const char* text);

    // ---- native calls: take the argument (null when none), return false
    // (handled: the view does not load the URL). Called by the should-start
    // callback under the lock.
    bool _Call_EdgeReady(void* argument);
    bool _Call_EdgeFinish(void* argument);
    bool _Call_Sound(void* argument);
    bool _Call_WebView(void* argument);

    // ---- frame and page
    void _Set_WebView();
    static SceneWebViewRules::ViewRect _Get_WebviewSize();
    void Update_Scene(float dt);
    StateScene<SceneWebView> setIdle() { return StateScene<SceneWebView>(&SceneWebView::setIdle); }
    void pushBackButton(kite::Ref* sender);

    // ---- indicators, mask and popups
    void _Show_Loading(int n);
    void _Remove_Loading(int n);
    void _Show_DarkMask();
    void _Hide_DarkMask();
    bool isDarkMask() const;
    void _Show_MessagePopUp(const char* title, const char* text, kite::SEL_MenuHandler button);
    void _Show_MessagePopUpMask(const char* title, const char* text);
    void _Release_MessagePopUpMask(kite::Ref* sender);
    void setRetryPopup();
    void initAskDialog();
    void clickCancel(kite::Ref* sender);
    void clickRetry(kite::Ref* sender);
    void menuSelClose(int button);
    void _Retry_Closed();

    // ---- commands (SceneWebViewCommands.cpp)
    void _Call_SceneExec(const std::string& entry);
    int _Exec_Scheme1(const std::string& command, const std::string& name);
    int _Exec_Scheme2(const std::string& command, const std::string& name);
    int _Exec_Scheme3(const std::string& command, const std::string& name);
    int _Exec_Scheme4(const std::string& command, const std::string& name);
    int _Exec_Scheme5(const std::string& command, const std::string& name);
    int _Exec_Scheme6(const std::string& command, const std::string& name);
    void execCardDetail(const SceneWebViewRules::Action& a);
    void _Create_CardDetail();
    void _Close_CardDetail(kite::Ref* sender);
    void _Remove_CardDetail();
    void _Create_ListWindow(const std::vector<std::string>& rows);
    void pushListWindow(kite::Ref* sender);
    void removeListWindow();
    void _Handle_ClipboardCommand(const std::string& text);
    void _Command_HeaderNotice(const SceneWebViewRules::Action& a);
    void _Check_Resource(const SceneWebViewRules::Action& a);
    void _Check_ResourceEnd();
    void _Set_ScriptStory(const std::string& name, const std::string& next);
    void _Tutorial_Download1();
    void _Tutorial_Download2();
    void _SE_NextPlay(float dt);
    void _Execute_PlayVoice(const std::string& file);
    void _Set_StatusBar();
    void _Callback_ReviewCommit(kite::Ref* reply);
    void _Call_FuncVoiceEnd();

    // ---- observers
    r4StatusBar* header() const;
    GlobalFotter* footer() const;
    bool isLeft() const { return left_; }
    int menuType() const { return menuType_; }
    bool isCardDetailRequested() const { return cardDetailRequest_; }
    const FairyCardInfo& detailCard() const { return card_; }
    // The page the scene takes calls from (empty before the first).
    static std::string currentPage();
    static int waitingEntries();

    // ---- statics of the running web page scene (game thread unless said)
    static SceneWebView* web_view_scene;  // under the lock
    static int top_inset;
    static int height_cut;
    static bool edge_page;
    static bool first_load;
    static bool page_busy;
    static bool page_loading;
    static bool edge_active;
    static bool edge_rect;
    static bool next_button_wait;
    static bool load_error;
    static std::string failed_url;
    static SceneWebViewRules::CommandRing command_ring;  // under the lock
    static std::string next_url;
    static std::string script_name;
    static std::string script_next_url;
    static ResourcesDownloadLayer* resource_download;
    static ResourcesDownloadLayer* script_download;
    static ResourcesDownloadLayer* tutorial_download1;
    static ResourcesDownloadLayer* tutorial_download2;
    static ScriptLayer* script_layer;
    static std::vector<std::string> g_textList;
    static std::vector<std::string> se_name_que;
    static int se_que_play;

private:
    struct Posted;
    static void runPosted(void* context);
    static void post(int kind, const std::string& text);
    void _Enter_Edge(bool hideBars);
    void _Leave_Edge(bool showBars);
    void _Normal_Rect();
    void _Bars_ByMenuType(bool show);
    void _Play_Sound(const std::string& argument);
    void _Loaded_Page(const std::string& url);
    void _Poll_Downloads();
    void _Set_HeaderFooterTouch(bool header, bool footer);
    void _Page_Touch(bool on);
    void _Leave(SceneId next);
    // One group's actions; 0 when the entry ends (the scene was left).
    int _Run_Group(int group, const std::string& command, const std::string& name);
    void _Run_Action(const SceneWebViewRules::Action& a);
    void _Initial();
    void _Play_SeList(const SceneWebViewRules::Action& a);
    void _Random_Voice(const char* file);
    static void releaseLayer(ResourcesDownloadLayer*& layer);

    StateScene<SceneWebView> state_;
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    SystemVoiceInfo voices_;
    FairyCardInfo card_;
    int detailKind_ = 2;
    bool cardDetailRequest_ = false;
    bool tutorialVoice_ = false;
    kite::Node* messagePopup_ = nullptr;
    SortWindow* listWindow_ = nullptr;
    int menuType_ = 0;
    bool busyShown_ = false;
    bool loadingShown_ = false;
    bool left_ = false;
    bool termed_ = false;
    bool retryClosing_ = false;
    int retryButton_ = 0;
    unsigned serial_ = 0;
};
