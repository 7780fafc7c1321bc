// The web page scene's page commands: the dispatcher over an entry's
// commands and what each command does (decided by SceneWebViewRules). Game
// thread only.
#include <cstdlib>

#include "Animation/SSController.h"
#include "Common/AppDatabase.h"
#include "Common/MivetUpdateContext.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/ScriptLayer.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Resources/ResourceCheckView.h"
#include "Resources/ResourceManager.h"
#include "Resources/ResourcesDownloadLayer.h"
#include "Scene/SceneWebView.h"
#include "Widgets/CardDetail.h"
#include "Widgets/FadeLayer.h"
#include "Widgets/ScrollViewMenu.h"
#include "Widgets/SortWindow.h"
#include "engine/Screenshot.h"
#include "engine/kite.h"
#include "zephra/base/android/ZPBridges.h"

using rules = SceneWebViewRules;
using Act = SceneWebViewRules::Act;

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Scene/SceneWebViewCommands");

// Handed to SceneRoutes before a deck command leaves, so the deck scene has a target to return to.
constexpr int kDeckReturnToMypage = 2;
constexpr int kDownloadZ = 10000;
constexpr int kScriptZ = 5000;
// The check view sits above the list window (200) but under the story script (5000) and the
// download layers (10000), so a download covers whatever the scene was showing.
constexpr int kCheckViewZ = 300;
// An order within the dark mask, not the scene: the panel is added as the mask's child.
constexpr int kCardDetailZ = 10000;
constexpr int kListZ = 200;
constexpr float kListRemoveDelay = 0.1f;
// The two tutorial downloads share one gauge: the first runs it from 0 to 70, the second from 70
// to 100.
constexpr int kTutorialGaugeSplit = 70;
const char* const kCopiedTitle = "コピー完了";
const char* const kCopiedText = "クリップボードにコピーしました";
const char* const kSendFinishScript = "rw.setSendFinish(false)";
const char* const kFirstTutorialVoice = "voice_rarud_0200_01.m4a";
const char* const kLastTutorialVoice = "voice_rarud_0300_01.m4a";

// Adapts a download layer to the callback that SSController fills its queue through. The layer is
// captured as a bare pointer, so the callback must not be kept beyond the layer's life.
SSController::Enqueue queueOn(ResourcesDownloadLayer* layer) {
    return [layer](int type, const char* name) { layer->Add_QueueRequest(type, name); };
}

// Tests the prefix only, and case counts. An empty or short string compares unequal, so an unset
// next_url is not an address.
bool isWebAddress(const std::string& url) {
    return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
}

}  // namespace

// ---- the dispatcher ---------------------------------------------------------------------------

void SceneWebView::_Call_SceneExec(const std::string& entry) {
    // Each command is offered to the six groups in order, and the first zero drops the rest of the
    // entry, later commands included. With "mypage;stop_bgm", group 2 leaves the scene for the
    // first command, so the second does not run.
    for (const rules::Command& c : rules::splitEntry(entry)) {
        if (!_Exec_Scheme1(c.text, c.name)) return;
        if (!_Exec_Scheme2(c.text, c.name)) return;
        if (!_Exec_Scheme3(c.text, c.name)) return;
        if (!_Exec_Scheme4(c.text, c.name)) return;
        if (!_Exec_Scheme5(c.text, c.name)) return;
        if (!_Exec_Scheme6(c.text, c.name)) return;
    }
    // Reached when the whole entry ran through. An entry that was cut short returns above and
    // leaves page_busy as it was.
    page_busy = false;
}

// The six schemes differ just in the group number they pass on. Each returns 1 to let the entry go
// on and 0 to end it.
int SceneWebView::_Exec_Scheme1(const std::string& command, const std::string& name) {
    return _Run_Group(1, command, name);
}
int SceneWebView::_Exec_Scheme2(const std::string& command, const std::string& name) {
    return _Run_Group(2, command, name);
}
int SceneWebView::_Exec_Scheme3(const std::string& command, const std::string& name) {
    return _Run_Group(3, command, name);
}
int SceneWebView::_Exec_Scheme4(const std::string& command, const std::string& name) {
    return _Run_Group(4, command, name);
}
int SceneWebView::_Exec_Scheme5(const std::string& command, const std::string& name) {
    return _Run_Group(5, command, name);
}
int SceneWebView::_Exec_Scheme6(const std::string& command, const std::string& name) {
    return _Run_Group(6, command, name);
}

// Asks the rules for the plan first, then carries it out. The rules see nothing but the command's
// text, so whatever depends on the scene's present state is tested here, action by action.
int SceneWebView::_Run_Group(int group, const std::string& command, const std::string& name) {
    rules::Command c;
    c.text = command;
    c.name = name;
    const rules::Group plan = rules::group(group, c);
    for (const rules::Action& a : plan.actions) {
        // An action may leave the scene, and those after it must not run on a scene that is being
        // left.
        if (left_) break;
        // The mask is tested just before each action, not when the plan is made. With a panel
        // already open, a card_detail command loses both its tap sound and its request, since both
        // are marked.
        if (a.unlessMasked && isDarkMask()) continue;
        _Run_Action(a);
    }
    // Zero when the plan says so or when an action has left the scene, even if the plan itself
    // would have let the entry go on.
    return plan.endsEntry || left_ ? 0 : 1;
}

void SceneWebView::_Run_Action(const rules::Action& a) {
    gameData* gd = gameData::getInstance();
    GlobalFotter* f = footer();
    switch (a.act) {
        case Act::Tap: AppSoundPlayer::playSE(kTapSE); break;
        case Act::Scene:
            // A negative number means that the command named no event, and the stored eventId
            // stays as it was.
            if (a.number >= 0) gd->eventId = a.number;
            // Both the event id and the return target are set before _Leave, so they are in place
            // when the next scene starts.
            if (a.flag) SceneRoutes::setDeckReturnTarget(kDeckReturnToMypage);
            _Leave(a.scene);
            break;
        case Act::TutorialQuest:
            // A direct replace: the scene's own tear-down first.
            termScene();
            UtilFunc::callTutorialQuest();
            break;
        case Act::TutorialEnd:
            gd->tutorialInProgress = false;
            gd->Save_RestoreState(0);
            break;
        case Act::Maintenance: gd->maintenance = a.flag; break;
        case Act::ShowLoading: page_loading = true; break;
        case Act::HideLoading: page_loading = false; break;
        case Act::TouchEnable:
            // The page and the footer are switched together here, while the Footer actions further
            // down touch the footer alone. Menu types without a footer give a null pointer, hence
            // the test.
            _Page_Touch(true);
            if (f) f->setTouchEnabled(1);
            break;
        case Act::TouchDisable:
            _Page_Touch(false);
            if (f) f->setTouchEnabled(0);
            break;
        case Act::FooterEnable:
            if (f) f->setTouchEnabled(1);
            break;
        case Act::FooterDisable:
            if (f) f->setTouchEnabled(0);
            break;
        case Act::RebuildHeader: _Set_StatusBar(); break;
        case Act::EdgeReady: _Enter_Edge(true); break;
        case Act::EdgeFinish: _Leave_Edge(true); break;
        case Act::PlaySeList: _Play_SeList(a); break;
        case Act::PlaySeFile: AppSoundPlayer::playSE(a.text.c_str()); break;
        case Act::PlayBgmId: AppSoundPlayer::playBGM(a.number); break;
        case Act::PlayBgmFile: AppSoundPlayer::playBGM(a.text.c_str()); break;
        case Act::StopBgm: AppSoundPlayer::stopBGM(); break;
        case Act::PlayVoice: _Execute_PlayVoice(a.text); break;
        case Act::DownloadResources:
            // Set before the download is asked for, so the flag already stands when
            // _Poll_Downloads follows its progress.
            next_button_wait = true;
            _Tutorial_Download1();
            break;
        case Act::ResourceCheck: _Check_Resource(a); break;
        case Act::ScriptStory: _Set_ScriptStory(a.text, a.text2); break;
        case Act::Review:
            // The update context gets the command's whole text before the store page opens. The
            // request then records the review, and its reply leads to _Callback_ReviewCommit,
            // which goes on to the return page.
            mivet::UpdateContext::getInstance()->prepareReview(a.text);
            zephraBase::execReview(mivet::UpdateContext::getStorePage().c_str());
            HttpConnection::request(this, zephraBase::Net::WebRequest::kGET, "invitations/add_invitation_review_record",
                                    nullptr, this, callfuncO_selector(SceneWebView::_Callback_ReviewCommit));
            break;
        case Act::Browser: zephraBase::execUrlScheme(a.text.c_str()); break;
        case Act::ClipBoard: _Handle_ClipboardCommand(a.text); break;
        case Act::Initial: _Initial(); break;
        case Act::StatusUpdate:
            if (r4StatusBar* h = header()) h->Get_HttpUserInfo(true);
            break;
        case Act::HeaderNotice: _Command_HeaderNotice(a); break;
        // Only stores the request; the panel is built separately by _Create_CardDetail.
        case Act::CardDetail: execCardDetail(a); break;
        case Act::ShowList: _Create_ListWindow(a.list); break;
    }
}

// ---- edges, the header, the normal state ------------------------------------------------------

void SceneWebView::_Initial() {
    edge_active = false;
    // The view is resized only if an edge had changed its rectangle, so a plain "initial" command
    // does not move the page.
    if (edge_rect) {
        _Normal_Rect();
        edge_rect = false;
    }
    _Page_Touch(true);
    page_loading = false;
    _Bars_ByMenuType(true);
}

void SceneWebView::_Set_StatusBar() {
    if (!rules::hasHeader(menuType_)) return;
    // The old header goes before the new one is made, because both use the same tag and header()
    // must find a single one.
    removeChildByTag(kTagHeader, true);
    r4StatusBar* h = r4StatusBar::create(this);
    if (!h) return;
    h->Create_UI(r4StatusBar::STATUS_BAR_MODE_NORMAL, false, false);
    h->Set_BackButton(this, menu_selector(SceneWebView::pushBackButton));
    addChild(h, 10, kTagHeader);
    // Ties the header to the footer: when the header refreshes, the footer's gacha count is set
    // again. Without a footer there is nothing to call.
    if (GlobalFotter* f = footer()) h->setRefreshCallback(f, callfunc_selector(GlobalFotter::setGachaCount));
    // This menu type shows the header but lets it take no touches. It comes last because the
    // header has just been built anew.
    if (menuType_ & UtilFunc::WEB_VIEW_MENU_TYPE_DISABLE_HEADER) h->setTouchEnabled(0);
}

void SceneWebView::_Command_HeaderNotice(const rules::Action& a) {
    r4StatusBar* h = header();
    if (!h) return;
    // Either time being non-zero picks the timed form, with the other passed on as it is, even if
    // zero. When both are zero the header's own timing is used.
    if (a.delay != 0 || a.hold != 0) h->kizunaUp(a.text2.c_str(), static_cast<float>(a.delay), static_cast<float>(a.hold));
    else h->kizunaUp(a.text2.c_str());
}

// ---- sounds -------------------------------------------------------------------------------------

void SceneWebView::_Play_SeList(const rules::Action& a) {
    // A new list replaces a chain still running: the names, the position and the timer are all
    // reset before anything plays.
    se_name_que.clear();
    se_que_play = 0;
    unschedule(schedule_selector(SceneWebView::_SE_NextPlay));
    for (const std::string& name : a.list) {
        // Options 0 and 1 start the whole list at once, and 2 queues it to be played one by one.
        // With any other number nothing plays.
        if (a.number == 0 || a.number == 1) AppSoundPlayer::playSE(name.c_str());
        else if (a.number == 2) se_name_que.push_back(name);
    }
    if (a.number != 2 || se_name_que.empty()) return;
    AppSoundPlayer::playSE(se_name_que[0].c_str());
    // Holds the index of the next sound, not the number of the one playing. The first was played
    // directly, so the timer begins at 1, and a list of one name needs no timer.
    se_que_play = 1;
    if (se_que_play < static_cast<int>(se_name_que.size()))
        schedule(schedule_selector(SceneWebView::_SE_NextPlay), kSeChainSeconds);
}

void SceneWebView::_SE_NextPlay(float) {
    // The chain steps at a fixed interval, whatever the length of each sound. With three names the
    // first tick plays index 1 and the second plays index 2.
    if (se_que_play < static_cast<int>(se_name_que.size())) AppSoundPlayer::playSE(se_name_que[se_que_play++].c_str());
    // Tested after the step, so the timer stops on the tick that plays the last sound. It also
    // stops a timer that finds the queue already used up.
    if (se_que_play >= static_cast<int>(se_name_que.size())) unschedule(schedule_selector(SceneWebView::_SE_NextPlay));
}

void SceneWebView::_Execute_PlayVoice(const std::string& file) { AppSoundPlayer::playVOICE(file.c_str(), true); }

// The finish callback that _Random_Voice registers. Nothing in the scene waits for a voice to end,
// so it has no work.
void SceneWebView::_Call_FuncVoiceEnd() {}

// The file name serves as a key: it selects the voice list that holds it, and a random line of
// that list is played, which may be another one than the file given.
void SceneWebView::_Random_Voice(const char* file) {
    const int list = rules::listHolding(voices_.lists, SystemVoiceInfo::kListCount, file);
    // A name found in no list plays nothing. The empty test also protects the modulo below from a
    // size of zero.
    if (list < 0 || voices_.lists[list].empty()) return;
    const std::vector<std::string>& names = voices_.lists[list];
    // lrand48 does not return negative values, so the remainder is a valid index.
    const std::string& name = names[static_cast<size_t>(lrand48()) % names.size()];
    AppSoundPlayer::setVoiceCallFinish(this, callfunc_selector(SceneWebView::_Call_FuncVoiceEnd));
    AppSoundPlayer::playVOICE(name.c_str(), false);
}

// ---- card detail --------------------------------------------------------------------------------

void SceneWebView::execCardDetail(const rules::Action& a) {
    // The flag says whether the command carried a "json=" part. Without one there is no card to
    // read, and an earlier request is left untouched.
    if (!a.flag) {
        Print_Msg(3, kSource, __LINE__, "SceneWebView::execCardDetail() Error!! not JSON request");
        return;
    }
    // The starting value given to the JSON reader along with the card data; what it holds
    // afterwards decides how _Create_CardDetail builds the panel.
    int kind = CardDetail::kCloseVoice;
    card_ = AppDatabase::Get_FairyInfoFromJson(a.json, kind);
    detailKind_ = kind;
    // Raised last, when card_ and detailKind_ are both filled in.
    cardDetailRequest_ = true;
}

void SceneWebView::_Create_CardDetail() {
    // The mask comes first because the panel is added to it as a child. If either is missing, no
    // panel is shown.
    _Show_DarkMask();
    kite::Node* mask = getChildByTag(kTagDarkMask);
    CardDetail* panel = CardDetail::create();
    if (!mask || !panel) return;
    panel->createUI(detailKind_, this, menu_selector(SceneWebView::_Close_CardDetail));
    panel->setVisible(false);
    // Clears a panel left from before, so the tag that _Close_CardDetail looks up names one panel.
    mask->removeChildByTag(kTagCardDetail, true);
    mask->addChild(panel, kCardDetailZ, kTagCardDetail);
    // Cancels the scene's own offset: with the scene at (0, 43) the panel is placed at (0, -43).
    // It stays hidden until it is in place.
    const kite::Vec2 at = getPosition();
    panel->setPosition(-at.x, -at.y);
    panel->setVisible(true);
    panel->moveIn();
    // An id of zero or less means that no card was read, and the panel then opens without card
    // data.
    if (card_.fairyId > 0) panel->updateInfo(card_, 0);
    kite::markMoment("webview-card-detail");  // a run's touch script waits for it
}

void SceneWebView::_Close_CardDetail(kite::Ref*) {
    // The panel is looked up by its tags, not kept as a pointer, so a press that comes after its
    // removal finds nothing and returns.
    kite::Node* mask = getChildByTag(kTagDarkMask);
    auto* panel = mask ? dynamic_cast<CardDetail*>(mask->getChildByTag(kTagCardDetail)) : nullptr;
    if (!panel) return;
    // The panel has to outlast its exit movement, so its removal is left to the callback that runs
    // when the movement ends.
    panel->moveOut(kite::CallFunc::create(this, callfunc_selector(SceneWebView::_Remove_CardDetail)));
}

void SceneWebView::_Remove_CardDetail() {
    if (kite::Node* mask = getChildByTag(kTagDarkMask)) mask->removeChildByTag(kTagCardDetail, true);
    // The page is told once the panel is gone. The mask goes last, since it is the panel's parent
    // and the script call belongs before the screen is free again.
    zephraBase::executeJsInWebView(kSendFinishScript, kWebViewId);
    _Hide_DarkMask();
}

// ---- list window --------------------------------------------------------------------------------

void SceneWebView::_Create_ListWindow(const std::vector<std::string>& rows) {
    _Show_DarkMask();
    removeChildByTag(kTagListWindow, true);
    // Keeps a copy of the rows outside this function, because the window is given bare pointers to
    // the text. The copy must not change while those pointers are in use; a new list removes the
    // old window first.
    g_textList = rows;
    std::vector<const char*> texts;
    for (const std::string& r : g_textList) texts.push_back(r.c_str());
    SortWindow* window = SortWindow::create();
    if (!window) return;
    window->createUI(this, menu_selector(SceneWebView::pushListWindow), texts.data(), static_cast<int>(texts.size()));
    window->setVisible(false);
    addChild(window, kListZ, kTagListWindow);
    // Marks this window as the open one. pushListWindow and removeListWindow both go by this
    // pointer.
    listWindow_ = window;
    window->rootIn();
}

void SceneWebView::pushListWindow(kite::Ref*) {
    SortWindow* window = listWindow_;
    if (!window) return;
    // Cleared before anything else, so a second press during the exit does nothing. It also marks
    // the window as leaving, which is what removeListWindow tests.
    listWindow_ = nullptr;
    _Hide_DarkMask();
    ScrollViewMenu* list = window->getScrollViewMenu();
    // The window is still whole at this point, so the selection can be read. -1 stands for no list
    // or no choice.
    const int index = list ? list->getSelectedID() : -1;
    if (index != -1) Print_Msg(4, kSource, __LINE__, "SceneWebView select = %d", index);
    window->rootOut();
    // The page hears of the close in every case: choosing row 2 sends "rw.changeSelectBox(2)", and
    // no choice sends -1.
    const std::string script = "rw.changeSelectBox(" + std::to_string(index) + ")";
    zephraBase::executeJsInWebView(script.c_str(), kWebViewId);
    // The window is not removed inside its own callback. The timer node does it 0.1 seconds later,
    // after the exit has begun.
    if (kite::Node* timer = getChildByTag(kTagTimer))
        timer->runAction(kite::Sequence::create(
            kite::DelayTime::create(kListRemoveDelay),
            kite::CallFunc::create(this, callfunc_selector(SceneWebView::removeListWindow)), nullptr));
}

// Runs after a delay, in which the page may have opened another list. That list is then the one
// listWindow_ points to, so it stays.
void SceneWebView::removeListWindow() {
    // Not a window opened since: only one that is on its way out.
    if (kite::Node* w = getChildByTag(kTagListWindow))
        if (w != listWindow_) removeChildByTag(kTagListWindow, true);
}

// ---- clipboard ----------------------------------------------------------------------------------

void SceneWebView::_Handle_ClipboardCommand(const std::string& text) {
    // Empty text leaves the clipboard as it was and shows no message.
    if (text.empty()) return;
    zephraBase::setStringToClipboard(text.c_str());
    _Show_MessagePopUpMask(kCopiedTitle, kCopiedText);
}

// ---- resource check -----------------------------------------------------------------------------

void SceneWebView::_Check_Resource(const rules::Action& a) {
    // A command without next_url keeps the address from an earlier one. It is taken before the
    // test below, so a second command can still change the target of a check that is running.
    if (a.flag) next_url = a.text;
    if (getChildByTag(kTagCheckView)) return;
    if (auto* fade = dynamic_cast<kite::LayerColor*>(getChildByTag(kTagFade))) fade->setColor(kite::Color3B(0, 0, 0));
    ResourceCheckView* check = ResourceCheckView::create();
    if (!check) return;
    addChild(check, kCheckViewZ, kTagCheckView);
    check->Start_Check(this, callfunc_selector(SceneWebView::_Check_ResourceEnd));
}

void SceneWebView::_Check_ResourceEnd() {
    // Follows the finished check: what it found is queued on a new layer, and _Poll_Downloads then
    // waits for that layer. A layer from an earlier check is released first.
    releaseLayer(resource_download);
    resource_download = new ResourcesDownloadLayer();
    resource_download->create(3);
    ResourceCheckView::Download_Resource(resource_download);
    // The check calls back as its last step: it may go now.
    removeChildByTag(kTagCheckView, true);
    resource_download->setPosition(0, 0);
    resource_download->start();
    addChild(resource_download, kDownloadZ);
}

// ---- story script -------------------------------------------------------------------------------

void SceneWebView::_Set_ScriptStory(const std::string& name, const std::string& next) {
    // One story at a time, counted from the start of its download to the end of its script. A
    // command that comes in between is ignored.
    if (script_layer || script_download) return;
    // Both names are kept because the script starts only when the download is done, frames later.
    script_name = name;
    script_next_url = next;
    script_download = new ResourcesDownloadLayer();
    script_download->create(4);
    if (!name.empty()) script_download->Add_QueueRequest(RESOURCE_TYPE_SCRIPT, name.c_str());
    script_download->setPosition(0, 0);
    script_download->start();
    addChild(script_download, kDownloadZ);
    // Page and footer stay locked through the download and the story. _Poll_Downloads unlocks them
    // when either is over, unless the dark mask is up.
    _Page_Touch(false);
    if (GlobalFotter* f = footer()) f->setTouchEnabled(0);
}

// ---- tutorial downloads -------------------------------------------------------------------------

void SceneWebView::_Tutorial_Download1() {
    // Runs in the tutorial only, and not again while the first layer exists.
    if (!gameData::getInstance()->tutorialInProgress || tutorial_download1) return;
    tutorial_download1 = new ResourcesDownloadLayer();
    tutorial_download1->create(5);
    tutorial_download1->setGaugeRange(0, kTutorialGaugeSplit);
    // Animation data, the sound table's files and the checked resources all go into one queue, and
    // all must be in it before start().
    const SSController::Enqueue queue = queueOn(tutorial_download1);
    SSController::downloadSSD(queue);
    AppSoundPlayer::forEachTableFile([&queue](const char* file) { queue(RESOURCE_TYPE_SOUND, file); });
    ResourceCheckView::Download_Resource(tutorial_download1);
    tutorial_download1->setPosition(0, 0);
    tutorial_download1->start();
    addChild(tutorial_download1, kDownloadZ);
    // The voice plays only if there is something to fetch. tutorialVoice_ remembers this, so the
    // closing line is heard only after an opening one.
    if (tutorial_download1->isDownload()) {
        tutorialVoice_ = true;
        _Random_Voice(kFirstTutorialVoice);
    }
}

void SceneWebView::_Tutorial_Download2() {
    if (!gameData::getInstance()->tutorialInProgress || tutorial_download2) return;
    tutorial_download2 = new ResourcesDownloadLayer();
    tutorial_download2->create(5);
    tutorial_download2->setGaugeRange(kTutorialGaugeSplit, 100);
    // The second part fetches the animation images and moves the gauge through its last 30 of 100.
    SSController::downloadIMG(queueOn(tutorial_download2));
    tutorial_download2->setPosition(0, 0);
    tutorial_download2->start();
    addChild(tutorial_download2, kDownloadZ);
}

// ---- the frame's polls --------------------------------------------------------------------------

void SceneWebView::_Poll_Downloads() {
    // Any state other than done or cancelled means the layer is still at work, and the next frame
    // asks again. Cancelling the first part does not start the second.
    if (tutorial_download1) {
        const int s = tutorial_download1->checkEnd();
        if (s == DownloadQueueState_Done) {
            releaseLayer(tutorial_download1);
            // The second layer is made here and polled by the block below within the same frame.
            _Tutorial_Download2();
        } else if (s == DownloadQueueState_Cancelled) {
            releaseLayer(tutorial_download1);
        }
    }
    if (tutorial_download2) {
        const int s = tutorial_download2->checkEnd();
        if (s == DownloadQueueState_Done) {
            releaseLayer(tutorial_download2);
            // During an edge the page is told through a script. Otherwise the closing voice plays,
            // and its flag is cleared first so that it plays once.
            if (edge_active) {
                zephraBase::executeJsInWebView(kNextButtonScript, kWebViewId);
            } else if (tutorialVoice_) {
                tutorialVoice_ = false;
                _Random_Voice(kLastTutorialVoice);
            }
        } else if (s == DownloadQueueState_Cancelled) {
            releaseLayer(tutorial_download2);
        }
    }
    if (resource_download) {
        const int s = resource_download->checkEnd();
        if (s == DownloadQueueState_Done) {
            releaseLayer(resource_download);
            // Only a web address goes to the view; anything else is as none.
            if (isWebAddress(next_url)) _Loaded_Page(next_url);
            else _Leave(SceneId::Mypage);
        } else if (s == DownloadQueueState_Cancelled) {
            releaseLayer(resource_download);
            // A cancelled check cannot go on to the page it was for, so the scene goes to Mypage.
            _Leave(SceneId::Mypage);
        }
        // The scene may just have been left, and the story blocks below must not work on it then.
        if (left_) return;
    }
    if (script_download) {
        const int s = script_download->checkEnd();
        if (s == DownloadQueueState_Done) {
            releaseLayer(script_download);
            AppSoundPlayer::stopBGM();
            script_layer = new ScriptLayer();
            script_layer->create();
            const float height = kite::Director::getInstance()->getWinSize().height;
            // Centres the script vertically: on a screen 568 high, a layer 480 high is placed at
            // 284 - 240 = 44.
            script_layer->setPosition(0, height / 2 - script_layer->getContentSize().height / 2);
            addChild(script_layer, kScriptZ, kTagScript);
            // If the script is not among the resources, nothing is loaded, but the layer is
            // started all the same and its end is polled as usual.
            if (ResourceManager::check(RESOURCE_TYPE_SCRIPT, script_name.c_str())) {
                int size = 0;
                unsigned char* bytes = ResourceManager::load(RESOURCE_TYPE_SCRIPT, script_name.c_str(), size);
                script_layer->Load_Script(bytes, size);
            }
            script_layer->Start();
        } else if (s == DownloadQueueState_Cancelled) {
            releaseLayer(script_download);
            // With no story to come, the lock set by _Set_ScriptStory is lifted. An open panel
            // keeps it, since its mask still covers the page.
            if (!isDarkMask()) {
                _Page_Touch(true);
                if (GlobalFotter* f = footer()) f->setTouchEnabled(1);
            }
        }
    }
    if (script_layer && script_layer->Check_End()) {
        script_layer->removeFromParentAndCleanup(true);
        script_layer->release();
        delete script_layer;
        // A null pointer lets _Set_ScriptStory accept the next story.
        script_layer = nullptr;
        if (!isDarkMask()) {
            _Page_Touch(true);
            if (GlobalFotter* f = footer()) f->setTouchEnabled(1);
        }
        // Here the next address is a path added to the host's URL, whereas next_url of the
        // resource check must be a full address. An empty one stays on the current page.
        if (!script_next_url.empty()) _Loaded_Page(gameData::Get_HostUrl() + script_next_url);
    }
}

// ---- the review ---------------------------------------------------------------------------------

void SceneWebView::_Callback_ReviewCommit(kite::Ref*) {
    // Whatever the reply holds, the review return page opens; this scene
    // is torn down first, as every way out does.
    const std::string url = mivet::UpdateContext::getInstance()->reviewReturnUrl;
    // Everything callWebView needs is copied into locals before termScene tears the scene down.
    const bool flag = gameData::getInstance()->webViewFlag;
    const int type = menuType_;
    termScene();
    UtilFunc::callWebView(url.c_str(), type, flag);
}
