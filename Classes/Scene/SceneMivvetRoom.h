// The character room: the room picture of the chosen theme, the 7 x 5 data
// field the player swipes to collect data (TakeData) with its counter and
// rank gauge, the walking mini character, the bath board, and the ways to
// the data exchange, the bath, the room settings (themes and mini
// characters) and, later, the part-time jobs. All of it lives in this one
// scene, chosen by a per-frame state.
//
//   SceneRoutes::replace(SceneId::MivvetRoom);   // the footer, my page, the data exchange, the bath...
//
// Entry: the owned cards ("user_cards"), then the room ("user_room.json"),
// the themes ("user_room_themes.json"), the mini characters
// ("user_mini_mivets.json"), the downloads, and the top screen:
//   1 room asked -> 4 themes asked -> 5 minis asked -> 6 downloading ->
//   7 building -> 8 the top screen (procRoom)
//   8 -> 0 (data exchange) | 15 (settings) | 16 (bath check) | 12-14 (jobs)
//   15 -> 6 (a theme or mini character set: download, rebuild) | 1 (back: reload)
//   16 -> 8 | the bath room
// Each reply sets its kind's flag (replyFlag), which the state machine
// consumes. Moves between the screens inside the room go through
// startFade, so the next one is built behind an opaque layer.
//
// Collections are reported (POST "user_room.json", httpDataUpdate) when the
// player leaves the top screen: the settings button, the data exchange,
// the bath and every scene replacement (termScene); the segment comes from
// the field's counter first. A report never blocks the frame: it is sent
// like every other request, what it reports counts as sent (the received
// grid becomes the current one) and the field takes no touch until its
// reply refills it. A report sent by termScene runs on after the client's
// cancel. saveGameData copies the room state into gameData::userRoomCopy
// before it reports.
//
// Part-time jobs (room/SceneMivvetRoomArbeit.cpp): the jobs button asks
// the server for the job state (request 4); a job it names is finished
// (request 3) and its return played, or, with the grid too full, the
// collect-first alert shows; no job: the offers (request 1), the job list
// (state 12), the chosen job (13) and its deck (14), whose start (request
// 2) goes back to the top screen with the job's end time. The job board
// counts down; past the end the poll asks for the state once and the
// job-end notice plays. No job request blocks the frame: the state machine
// waits on their reply flags with the touch closed. Only a finish answered
// 200 plays the return and clears the end time; a refused one leaves the
// board on the state's end time.
//
// Sources: room/SceneMivvetRoom.cpp (flow, requests, touches, fades),
// room/SceneMivvetRoomTop.cpp (the top screen, its buttons and boards),
// room/SceneMivvetRoomGrid.cpp (the grid records, the report, the rank
// gauge), room/SceneMivvetRoomBath.cpp (the bath check and dialog),
// room/SceneMivvetRoomConfig.cpp (themes and mini characters),
// room/SceneMivvetRoomChibi.cpp (the mini character),
// room/SceneMivvetRoomUserData.cpp (the animation command " room_change").
//
// Ownership: nodes belong to the tree; the scene owns its touch lock, the
// story layer and the download queue (made with new, deleted when done).
// Every call runs on the game thread: the update, touches, menus, actions,
// reply and voice callbacks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/OrderTable.h"
#include "Common/RoomFiles.h"
#include "Common/RoomGrid.h"
#include "Common/RoomReplyCodec.h"
#include "Common/RoomRules.h"
#include "Common/VoiceMivetInfo.h"
#include "Scene/room/ArbeitRules.h"
#include "engine/Types.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class ResourcesDownloadLayer;
class SSPlayer;
class ScriptLayer;
class TakeData;
class r4StatusBar;
namespace mivetRoom {
class ScrollItemView;
}

class SceneMivvetRoom : public zephraBase::ZPScene<SceneMivvetRoom> {
public:
    static constexpr const char* kSceneName = "SceneMivvetRoom";

    // ---- states of updateScene
    static constexpr int kStateExchange = 0;
    static constexpr int kStateRoom = 1;
    static constexpr int kStateThemes = 4;
    static constexpr int kStateMinis = 5;
    static constexpr int kStateDownload = 6;
    static constexpr int kStateBuild = 7;
    static constexpr int kStateTop = 8;
    static constexpr int kStateJobList = 12;    // jobs
    static constexpr int kStateJobChosen = 13;  // jobs
    static constexpr int kStateJobDeck = 14;    // jobs
    static constexpr int kStateSettings = 15;
    static constexpr int kStateBath = 16;

    // ---- request kinds (httpStart) and reply flags
    static constexpr int kRequestRoom = 0;
    static constexpr int kRequestJobList = 1;
    static constexpr int kRequestJobStart = 2;
    static constexpr int kRequestJobFinish = 3;
    static constexpr int kRequestJobState = 4;
    static constexpr int kRequestReport = 6;  // marks itself; it sets no flag
    static constexpr int kRequestThemes = 7;
    static constexpr int kRequestThemeSet = 8;
    static constexpr int kRequestMinis = 9;
    static constexpr int kRequestMiniSet = 10;
    static constexpr int kReplyFlags = 12;

    // ---- the room state (16 values, copied into gameData::userRoomCopy)
    static constexpr int kRoomValues = 16;
    static constexpr int kRoomSegment = 0;
    static constexpr int kRoomTotal = 1;
    static constexpr int kRoomRankMax = 2;
    static constexpr int kRoomRankMin = 3;
    static constexpr int kRoomRank = 4;
    static constexpr int kRoomTheme = 5;
    static constexpr int kRoomMini = 6;
    static constexpr int kRoomJobEnd = 7;      // jobs: clock seconds, 0 no job
    static constexpr int kRoomJobMember = 8;   // jobs: three user card ids, 8 to 10

    // ---- the job screens' children and steps
    static constexpr int kTagJobList = 400;       // the list's layer; the list tag 1 in it
    static constexpr int kTagJobListView = 1;
    static constexpr int kTagJobDeck = 200;       // z 2
    static constexpr int kTagJobDialog = 100021;  // the running-job dialog, z 310
    static constexpr int kTagJobDialogContent = 500;
    static constexpr int kTagJobDialogTime = 324;
    static constexpr int kTagJobReturn = 1231;    // z 200
    static constexpr int kTagJobPopup = 1232;
    static constexpr int kTagJobMessage = 1200;
    static constexpr int kTagJobCatcher = 9000;   // z 200
    static constexpr int kTagJobAlert = 33000;    // z 10000
    static constexpr int kTagJobAlertBox = 1300;
    static constexpr int kTagJobNotice = 1230;    // in the interface layer, z 200
    static constexpr int kJobPollIdle = 0, kJobPollDue = 1, kJobPollAsked = 2, kJobPollFinished = 5;
    static constexpr int kAnimJobComp = 110;      // SS_MIVVETROOM_ARBEIT_COMP, slot 2
    static constexpr int kAnimJobArrow = 111;     // SS_MIVETROOM_ARROW, slot 4
    static constexpr int kAnimJobNotice = 112;    // SS_MIVETROOM_ARBEIT_NOTICE, slot 2
    static constexpr int kAnimJobCard = 113;      // SS_MIVETROOM_ARBEIT_CARD, slot 10 + member slot
    static constexpr const char* kJobCardPlaceholder = "fairy_00000000_l2.jpg";
    static constexpr const char* kJobListLayout = "job_top.ini";
    static constexpr const char* kJobWaitLayout = "job_wait.ini";
    static constexpr const char* kJobPopLayout = "job_pop.ini";

    // ---- the scene's children
    static constexpr int kTagTop = 90000;        // z 0
    static constexpr int kTagHeader = 30000;     // z 5
    static constexpr int kTagFooter = 30001;     // z 5
    static constexpr int kTagFade = 121732;      // z 900
    static constexpr int kTagStory = 100027;     // z 200
    static constexpr int kTagBathDialog = 5000;  // z 310
    static constexpr int kTagSettings = 5000;    // the settings layer
    static constexpr int kTagItemUse = 5040;     // z 200
    static constexpr int kTagConfirm = 653;      // z 201
    static constexpr int kTagConfirmDark = 15000;  // z 200
    static constexpr int kTagDataUp = 33001;     // z 199
    static constexpr int kTagRankFlash = 830;    // z 3
    static constexpr int kTagRankFlash2 = 831;   // z 3
    static constexpr int kTagLevelUp = 1230;     // z 299
    static constexpr int kTagBathGo = 160000;    // z 299
    static constexpr int kTagRoomChangeGuard = 650;  // while the scene has this child the settings do not open
    // In the top layer.
    static constexpr int kTagBackground = 100022;  // z 0
    static constexpr int kTagInterface = 100023;   // z 5
    static constexpr int kTagGrid = 100000;        // z 3
    static constexpr int kTagGauge = 5556;         // z 3
    static constexpr int kTagFigure = 9998;        // z 2
    static constexpr int kTagCurtain = 810;        // z 4
    static constexpr int kTagOldRoom = 811;        // z 0
    static constexpr int kTagRoomPicture = 22;     // on the background layer, z 178
    // In the interface layer.
    static constexpr int kTagButtonMenu = 100024;  // z 183
    static constexpr int kTagBathReady = 160001;   // z 200
    static constexpr int kTagBoardLabel = 1;       // in a board
    // In the gauge.
    static constexpr int kTagGaugeTimer = 99;
    static constexpr int kTagGaugeLabel = 5557;
    // In the bath dialog.
    static constexpr int kTagBathFrame = 5001;
    static constexpr int kTagBathTime = 5030;
    static constexpr int kTagBathStamina = 5010;
    static constexpr int kTagBathClose = 5011;
    static constexpr int kTagBathMenu = 5020;
    // In the settings layer and its tabs.
    static constexpr int kTagThemeTab = 651;
    static constexpr int kTagThemeView = 652;
    static constexpr int kTagThemeCell = 655;   // + k
    static constexpr int kTagMiniView = 670;
    static constexpr int kTagMiniTab = 671;
    static constexpr int kTagMiniCell = 672;    // + k
    static constexpr int kTagTabMenu = 5001;
    static constexpr int kTagCellFigure = 98171;  // + k
    static constexpr int kTagArrowLeft = 4;     // "roomselect.ini" / "charaselect.ini" rows
    static constexpr int kTagArrowRight = 3;

    // ---- the save database's "new" record: table and column
    static constexpr const char* save_data_mivet_room = "save_mivetroom";
    static constexpr const char* save_data_newFlag = "new_flag";

    // ---- layout rows and buttons
    static constexpr const char* kTopLayout = "mivetroom.ini";
    static constexpr const char* kThemeLayout = "roomselect.ini";
    static constexpr const char* kMiniLayout = "charaselect.ini";
    static constexpr const char* kPopupLayout = "room_popup.ini";
    static constexpr int kButtonExchange = 17;
    static constexpr int kButtonJobs = 16;
    static constexpr int kButtonBath = 15;
    static constexpr int kButtonSettings = 14;
    static constexpr int kRowGauge = 1;        // background
    static constexpr int kRowFigureStart = 4;  // background
    static constexpr int kRowBathBoard = 8;    // interface
    static constexpr int kRowJobBoard = 9;     // interface
    static constexpr int kRowNewBadge = 10;    // interface

    // ---- sounds, music, animations
    static constexpr int kMusicRoom = 13;  // "BGM_MivetRoom.m4a"
    static constexpr const char* kMusicFile = "BGM_MivetRoom.m4a";
    static constexpr const char* kJingleFile = "JIN_Level.m4a";
    static constexpr const char* kTutorialScript = "tutorial_02.sc";
    static constexpr int kTutorialDemoId = 1;
    static constexpr int kAnimBathReady = 95;  // SS_BATHROOM_ICON_EFFECT, slot 95
    static constexpr int kAnimDataUp = 114;    // SS_MIVETROOM_GETDATA, slot 5
    static constexpr int kAnimLevelUp = 103;   // SS_MIVETROOM_LVUP, slot 3
    static constexpr int kAnimCurtain = 101;   // SS_MIVETROOM_CURTAIN, slot 3
    static constexpr int kAnimBathGo = 84;     // SS_MIVETROOM_BATHGO, slot 3
    static constexpr int kAnimIdle = 72;       // SS_CHIBICHARA_IDL
    static constexpr int kAnimAppear = 80;     // SS_CHIBICHARA_9
    static constexpr int kSlotFigure = 1;
    static constexpr int kSlotEffect = 3;
    static constexpr int kSlotDataUp = 5;
    static constexpr int kSlotCellFigure = 5;  // + k
    static constexpr int kSlotPreview = 30;

    SceneMivvetRoom();
    ~SceneMivvetRoom() override;

    // ================= flow (room/SceneMivvetRoom.cpp) =================
    void initScene() override;
    void termScene() override;
    void initSceneHttp();
    void saveGameData();
    void httpStart(int kind);
    void updateScene(float dt);
    // close: let only layers tagged tag take touches (when open); open:
    // give the recorded flags back (when closed).
    void setSceneTouch(bool open, int tag);
    // An opaque black layer (kTagFade, z 900) whose zero-length fade-in
    // calls callback on the next frame.
    void startFade(kite::SEL_CallFunc callback);
    // That layer replaced by one that fades out at once and removes itself.
    void endFade();
    void removeFade(kite::Node* layer);
    kite::Node* getMivettopLayer() const;
    void initLoad();
    bool isLoading();
    void demoEnd(kite::Ref* reply);
    void userDataCallback(kite::Node* node, void* data);

    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;

    // ---- replies (each sets its kind's flag, even for an empty reply)
    void httpResponseRoom(kite::Ref* reply);
    void httpResponseRoomList(kite::Ref* reply);
    void httpResponseMivetList(kite::Ref* reply);
    void httpResponseRoomSet(kite::Ref* reply);
    void httpResponseMivetSet(kite::Ref* reply);
    // The same from the reply texts (tests and the handlers).
    void applyRoomReply(const char* text);

    // ================= the top screen (room/SceneMivvetRoomTop.cpp) =================
    void initMivetTop();
    void createMivetTop();
    void procRoom();
    void procTime();
    void onUnderButton(kite::Ref* sender);
    void onBackButton(kite::Ref* sender);
    void toDataExchange();
    void newFlagCheck();

    // ================= the grid (room/SceneMivvetRoomGrid.cpp) =================
    static void setResultRoom(UserRoom& room, const picojson::object& userRoom) {
        RoomGrid::setResultRoom(room, userRoom);
    }
    void setUpSegmentData(const UserRoom& room);
    void setDataRound() { RoomGrid::setDataRound(grid_.current); }
    static int getDataRoundIndex(int i) { return RoomGrid::getDataRoundIndex(i); }
    void httpDataUpdate();
    void httpResponseDataUpadate(kite::Ref* reply);
    void applyReportReply(const char* text);
    void setRoomLvTable(int64_t total);
    void setRoomLevelGage();
    void removeLvUpAnim();
    void animEndDataUp();

    // ================= part-time jobs (room/SceneMivvetRoomArbeit.cpp) =================
    void createArbeitList();
    void updateArbeitList();
    void procArbeitList();
    void pushArbeitSelect();
    void procArbeit();
    void createArbeitMember();
    void arbeitDeckCallBack(kite::Ref* object);
    void openArbeitDialog();
    void onCloseArbeitDialog(kite::Ref* sender);
    void closeAnimArbeitDailog();
    void checkTimer();
    void animArbeitEndNotice();
    void animArbeitAlart();
    void procGrid();
    void animArbeitComp();
    void animArbeitCard(float dt);
    void pushArbeitCompStep(kite::Ref* sender);
    void animArbeitMessage();
    void createArbeitCompDailog();
    void pushArbeitCompDailog(kite::Ref* sender);
    void animeArbeitGetData(float dt);
    void setParttime(ARBEIT_DATA& job, const picojson::object& object);
    void setResultPart(UserParttime& job, const picojson::object& object);
    void httpResponseArbeitList(kite::Ref* reply);
    void httpResponseArbeitStart(kite::Ref* reply);
    void httpResponseArbeitEnd(kite::Ref* reply);
    void httpResponseArbeitState(kite::Ref* reply);
    // The same from the reply texts (tests and the handlers).
    void applyArbeitListReply(const char* text);
    void applyArbeitStateReply(const char* text);
    void applyArbeitEndReply(const char* text);
    // The jobs button's replies, consumed each frame of the top screen.
    void procJobRequests();
    void removeJobDownload();

    // ================= the bath (room/SceneMivvetRoomBath.cpp) =================
    void procBathCheck();
    void httpResponseBathStatus(kite::Ref* reply);
    void httpResponseUseStamina(kite::Ref* reply);
    void applyBathReply(const char* text, bool useStamina);
    void openDialogBathIn();
    void pushBathDialog(kite::Ref* sender);
    void removeBathDialog();
    void bathItemUseViewEnd();
    void toBathRoom();

    // ================= themes and mini characters (room/SceneMivvetRoomConfig.cpp) =================
    static const char* getRoomFile(int themeId, int kind) { return RoomFiles::getRoomFile(themeId, kind); }
    static const char* getMivetBaseFile(int miniId, int kind) { return RoomFiles::getMivetBaseFile(miniId, kind); }
    static const char* getChibiMivetFilename(int miniId) { return RoomFiles::getChibiMivetFilename(miniId); }
    void createRoomConfig();
    void procRoomConfig();
    void pushTabRoomConfig(kite::Ref* sender);
    void pushConfigSelect(kite::Ref* sender);
    void createRoomDiag();
    void createMivetDiag();
    void createRoomPopupWindow(kite::Node* layer);
    // The confirmation's dimming and content with the frame, its two lines
    // (messages firstLine and firstLine + 1), the preview hung at previewTop
    // and the other tab's title removed; null when it cannot be made.
    kite::Node* openConfirm(int otherTitle, int firstLine, int type, const char* preview, float previewTop);
    void pushDialogBt(kite::Ref* sender);
    void removeConfirm(kite::Node* content);
    void saveRoomNewFlag();
    void changeRoom(kite::Ref* ignored);
    void changeRoomImg();
    void changeRoomEnd();

    // ================= the mini character (room/SceneMivvetRoomChibi.cpp) =================
    void startChibichara(const kite::Vec2& point, bool greeting);
    void setChibichara();
    void endChibiRoulette();
    // The requested kind, then setChibichara.
    void requestChibichara(int kind);
    // The tap test and the idle clock, each frame of the top screen.
    void procChibichara();
    void playChibiVoice(int category);
    void callFuncVoiceEnd();
    // An animation of the mini character with its figure in place of the
    // placeholder, loaded into slot.
    static SSPlayer* loadChibiAnimation(int slot, int animation, int miniId);

    // ---- the animation command " room_change" (room/SceneMivvetRoomUserData.cpp)
    static int room_change_open;
    static void userDataRoomChange();

    // ---- what tests and the host read
    int getState() const { return state_; }
    int getJobPoll() const { return jobPoll_; }
    int getJobResultStep() const { return resultStep_; }
    int getJobMemberCount() const { return memberCount_; }
    const std::vector<ARBEIT_DATA>& getJobOffers() const { return offers_; }
    const ARBEIT_DATA& getChosenJob() const { return chosenJob_; }
    const ARBEIT_RESULT_DATA& getJobResult() const { return arbeitResult_; }
    const char* getJobBoardText() const { return jobBoardText_; }
    int getJobWait() const { return jobWait_; }
    int getBathStep() const { return bathStep_; }
    bool replyFlag(int kind) const { return kind >= 0 && kind < kReplyFlags && replyFlags_[kind]; }
    int getLastRequest() const { return lastRequest_; }
    int32_t getRoomValue(int index) const { return index >= 0 && index < kRoomValues ? roomState_[index] : 0; }
    const RoomGrid& getGrid() const { return grid_; }
    const RoomRankState& getRank() const { return rank_; }
    TakeData* getTakeData() const;
    r4StatusBar* getHeader() const;
    const std::vector<ROOM_DATA>& getThemes() const { return themes_; }
    const std::vector<CHIBI_DATA>& getMinis() const { return minis_; }
    int getReturnMarker() const { return returnMarker_; }
    int getPreviousTheme() const { return prevThemeId_; }
    int getSettingsTab() const { return settingsTab_; }
    int getChibiKind() const { return currentKind_; }
    bool isVoicePlaying() const { return voicePlaying_; }
    // The voice file the mini character last started ("" before any).
    const std::string& getLastVoice() const { return lastVoice_; }
    const RoomRules::TapCount& getTapCount() const { return taps_; }
    double getBathEnd() const { return bathEnd_; }
    const RoomReplyCodec::Bath& getBath() const { return bath_; }
    bool isTouchOpen() const { return touchOpen_; }
    bool isReportPending() const { return reportsOut_ > 0; }
    ResourcesDownloadLayer* getDownloadLayer() const { return downloadLayer_; }
    ScriptLayer* getScriptLayer() const { return scriptLayer_; }
    mivetRoom::ScrollItemView* getSettingsView(int tab) const;
    static int newestSeenTheme() { return newestRoomId_; }
    static int newestSeenMini() { return newestMiniId_; }
    // Now in milliseconds: the clock's seconds x 1000 + its microseconds / 1000.
    static double nowMilliseconds();

private:
    void clearReplyFlags();
    void setState(int state) { state_ = state; }
    void deleteStory();
    void releaseDownload();
    kite::Node* interfaceLayer() const;
    kite::Node* backgroundLayer() const;
    void applyRoomListReply(const char* text);
    void applyMiniListReply(const char* text);
    void buildSettingsTab(int tab);
    // The field's counter and running total into the room state (its
    // flying particles landed first): the segment a report sends, and the
    // total a rebuilt field starts from.
    void takeFromField();
    // A text of the message table ("" when absent).
    static std::string message(int id);

    // ---- members, in the room's order
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    bool replyFlags_[kReplyFlags] = {};
    int lastRequest_ = -1;
    int64_t gaugeTotals_[2] = {0, 0};  // the earlier and the later of the two previous frames
    int state_ = -1;
    int bathStep_ = 0;
    int32_t roomState_[kRoomValues] = {};
    RoomGrid grid_;
    RoomRankState rank_;
    RoomRank roomRank_;           // the reply's "room_rank", kept only
    UserRoom resultRoom_;         // the last report's room (the jobs' result record)
    char jobBoardText_[32] = {};
    // part-time jobs
    std::vector<ARBEIT_DATA> offers_;
    ARBEIT_DATA chosenJob_;
    ARBEIT_RESULT_DATA arbeitResult_;
    int jobPoll_ = 0;
    int resultStep_ = 0;
    int memberCount_ = 0;
    int32_t returnMembers_[ArbeitRules::kMembers] = {0, 0, 0};
    // What the jobs button waits for: 0 nothing, 6 its report, 1 the state,
    // 2 the finish, 3 the offers, 4 the members' pictures of a return; 5
    // the poll's state.
    int jobWait_ = 0;
    bool finishAccepted_ = false;
    bool compEnded_ = false;      // the return's animation reached its end before the taps
    ResourcesDownloadLayer* jobDownload_ = nullptr;
    OrderTable jobTable_;
    char bathBoardText_[32] = {};
    ResourcesDownloadLayer* downloadLayer_ = nullptr;
    VoiceMivetInfo voices_;
    int32_t miniId_ = 1;
    std::string miniName_;
    int32_t charaId_ = 1;
    kite::Vec2 touchPoint_;
    bool voicePlaying_ = false;
    std::string lastVoice_;
    bool charaTouched_ = false;
    RoomReplyCodec::Bath bath_;
    double countdownEnd_ = 0;     // the bath dialog's countdown, milliseconds
    std::vector<ROOM_DATA> themes_;
    std::vector<CHIBI_DATA> minis_;
    double bathRestTime_ = 0;     // seconds
    double bathEnd_ = 0;          // milliseconds
    int returnMarker_ = 0;        // 1 a theme changed, 2 a mini character changed
    int prevThemeId_ = 0;
    // the mini character's behaviour
    int requestedKind_ = 0;
    int lastKind_ = 0;
    int currentKind_ = 0;
    kite::Vec2 charaPos_;
    RoomRules::TapCount taps_;
    long lastDataReaction_ = 0;
    bool touchBegan_ = false;     // a touch began this frame
    bool firstEntry_ = true;
    bool dataUpPlaying_ = false;
    bool touchOpen_ = false;
    bool bathReplyArrived_ = false;
    // the settings screen
    int settingsTab_ = 0;
    int themeIndex_ = -1;
    int miniIndex_ = -1;
    int chosenUserTheme_ = 0;
    int chosenUserMini_ = 0;
    int reportsOut_ = 0;           // reports sent and not yet answered
    bool roomLoaded_ = false;      // the room reply was applied: a report may go
    OrderTable topTable_;        // "mivetroom.ini"
    ScriptLayer* scriptLayer_ = nullptr;

    // The "new" record's contents (the save database's "save_mivetroom"/"new_flag").
    static int newestRoomId_;
    static int newestMiniId_;
};
