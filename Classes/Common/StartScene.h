// The first screen of every run, and the one the game comes back to after a
// Cancel in the game-server client's dialog: a per-frame state machine that
// installs the packaged files, fades in, opens the session (or registers a
// new player), checks for an update, checks the resources, shows the title,
// downloads the resources, layouts and master data, reloads the message
// table and routes to the resumed scene, the tutorial page or my page.
//
//   zephraBase::runFirstScene(zephraBase::ZPScene<mivet::StartScene>::scene());   // launch
//   SceneRoutes::replace(SceneId::Start);                                          // the client's Cancel
//
// States (odd numbers act, even ones mostly wait for a reply):
//   0 -> 1 -> 3 -> 5 opening, white fade -> 6 session reply -> 9 update check
//   -> 10 reply: 11 review switch (-> 7 -> 8 new session) | 12 update demand
//   (-> 13 OK -> 9) | 14 resource check (-> 15) | the registration (new
//   player) -> 16 title (skipped when a game is to be resumed) -> 17 a title
//   button -> 18 first batch -> 19 second batch -> 20 -> 21 message table,
//   resume check -> 22 start without a resume | 23 owned cards -> 24 routed;
//   25 waiting for my page's owned cards or the tutorial page.
// Every state change is appended to a trace (stateTrace) that outlives the
// scene, with the route taken, so a run can be followed and asserted.
//
// What it decides is in StartSceneRules; this class holds the nodes and the
// requests. termScene drops the scene's own pending replies, so no reply
// reaches a freed start scene. Game thread only.
#pragma once
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/StartSceneRules.h"
#include "engine/Menu.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class ResourcesDownloadLayer;
class FadeLayer;

namespace mivet {

class StartScene : public zephraBase::ZPScene<StartScene> {
public:
    static constexpr const char* kSceneName = "mivet::StartScene";

    // Node tags.
    static constexpr int kTagFade = 0;
    static constexpr int kTagOpening = 1;
    static constexpr int kTagMenu = 2;
    static constexpr int kTagCheck = 3;
    static constexpr int kTagTitle = 4;
    static constexpr int kTagDownload = 10;
    static constexpr int kTagUpdateConfirm = 1000000;
    static constexpr int kTitleAnimation = 125;  // number and slot of "title_logo_anim.ssd"
    static constexpr int kTitleCallFunction = 6; // "vo_titlecall" in the animation commands
    static constexpr int kShowButtonFunction = 7;  // "showbtn"

    // ---- file-level values of the start-up (they outlive a scene)
    static int TutorialMode;
    static kite::Menu* _menu;
    static ResourcesDownloadLayer* res_mgr;
    static ResourcesDownloadLayer* res_mgr2;
    static picojson::array resources_array;
    static const std::vector<std::string>& tutorialSnd;
    static const char* const* const charaTex;

    StartScene();
    ~StartScene() override;

    void initScene() override;
    void termScene() override;
    void updateScene(float dt);
    void touchesEnded(const kite::TouchSet&) override {}

    // ---- steps
    void _Copy_File();
    void openingEffectWhiteOutEnd();
    void _Create_Session();
    void _Get_HttpSession();
    void _Check_HttpNeedUpdate();
    void _Change_Review();
    void _Update_Confirm();
    void hideUpdateConfirm();
    void _Start_Update(kite::Ref* sender);
    static void notifyExecUpdateResult(void* context, int result);
    void _Set_CheckLayer();
    void _Display_Title();
    void _Check_Resource();
    void _Download_Tutorial();
    void _Download_Ini();
    void _Download_Resources();
    void _Load_Resource1();
    void _Load_Resource2();
    bool _Check_Restore();
    void startWithoutResume();  // state 22

    // ---- replies and callbacks
    void _Callback_HttpSession(kite::Ref* reply);
    void _Callback_HttpNeedUpdate(kite::Ref* reply);
    void httpResponseReg(kite::Ref* reply);
    void httpResponse(kite::Ref* reply);
    void _Callback_CheckResource();
    void _Callback_Restore();
    void toMyPage();
    // The dialog's Retry after a master database that could not be read
    // twice: it is fetched once more.
    void _Callback_MasterRetry(kite::Ref* reply);

    // ---- title
    void _Click_Start(kite::Ref* sender);
    void _Click_MaintainStart(kite::Ref* sender);
    void _Click_AccConvert(kite::Ref* sender);
    void titleEnd();
    void titleRegEnd();
    void _To_AccConvert();
    void voTitleCall();
    void showButton();
    void userDataCallback(kite::Node* player, void* data);
#ifndef NDEBUG
    // Debug builds only: nothing in the game calls them.
    void _Debug_Tutorial(kite::Ref* sender);
    void _Debug_GuestLogin(kite::Ref* sender);
    void _Debug_CallbackHome(kite::Ref* reply);
    void toDebug(kite::Ref* sender);
#endif

    // ---- state, for tests and the host's trace
    int getState() const { return startState; }
    bool isDownloadsStarted() const { return downloadsStarted; }
    // Every state the scenes of this process passed, in order, and the
    // routes they took ("route battle", "route my page", "route tutorial", ...).
    static const std::vector<std::string>& trace();
    static std::vector<int> stateTrace();
    static void clearTrace();
    // Resets the file-level values as a new process has them, the download
    // layers taken down and freed (tests; call before the scenes go).
    static void resetStatics();

private:
    void setState(int state);
    void note(const std::string& event);
    void applyUserReply(const StartSceneRules::SessionReply& reply);
    // A reply that is no reply: the client's dialog, whose Retry posts the
    // same body to path again.
    void refuseReply(const char* path, const std::string& body, kite::SEL_CallFuncO callback, const std::string& why);
    void dropMasterDatabaseIfUnusable();
    // State 21's guard: true when the master database reads as one; else it
    // is deleted and fetched once more, and after a second unreadable copy
    // the client's dialog is shown (false while either runs).
    bool masterDatabaseReady();
    static void removeDownloadLayer(ResourcesDownloadLayer*& layer);
    void prepareRestore();
    void leaveFor(StartSceneRules::Route route);
    void askRegistration();
    void scheduleRegistrationAgain();
    FadeLayer* fade() const;

    int32_t startState = 0;
    bool downloadsStarted = false;
    zephraBase::ZPInteractionControl<void>* touchLock_ = nullptr;
    kite::Node* updateConfirm_ = nullptr;
    bool noResumeRan_ = false;      // state 22 acts once per scene
    int registrationAttempts_ = 0;  // replies without a user so far
    float registrationWait_ = -1;   // seconds until the update check is asked again; < 0 none
    ResourcesDownloadLayer* masterFetch_ = nullptr;  // the master database fetched again
    int masterFetches_ = 0;         // fetches after an unreadable copy
    bool masterRefused_ = false;    // the dialog for an unreadable copy is up
};

}  // namespace mivet
