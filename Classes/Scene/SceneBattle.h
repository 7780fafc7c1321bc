// The scene of every three-lane battle: a quest battle against a computer
// deck (an encounter, a rival, the stage's boss) or an arena battle against
// another player's defensive deck. A per-frame machine over an integer mode:
// pre-battle, start call, downloads, opening, startup skills, the
// supporter's strike, the line choice and the exchange of each phase, the
// result.
//
//   // the quest map after its suspend reply (gameData::battleFromQuest set),
//   // the arena hub (cleared), the start-up for resume states 12 to 18:
//   SceneRoutes::replace(SceneId::Battle);
//
// The way in decides the road: a quest battle posts its start call at once;
// an arena battle first asks "battle_arena/confirm" for its opponent and
// shows the pre-battle panel; a battle the start-up resumes is read back
// from "restore2.rd" (or the arena's panel from "restore3.rd") without a
// second start call. Every step of the battle saves itself (see the save
// and resume banner), so a battle killed at any point comes back where it
// stood. A resume file that is missing or damaged drops the battle's resume
// state and leaves by the battle kind's normal exit (quest select, or the
// arena hub).
//
// The rules are plain code beside the scene (Battle/BattleServerCodec,
// BattleSaveCodec, BattleRouting, r4BattleCal, r4BattleSkill, r4BattleLog);
// the scene holds the battle's state, shows it and is the rules' host
// (r4BattleHost) and view (r4BattleSkillView).
//
// Ownership: the scene owns its six components, the sprite manager and the
// touch lock; nodes belong to the tree; the timelines are children of the
// scene and kept in their slots until removed. Every call runs on the game
// thread: the update, touches, menu, action and timeline callbacks and the
// server's replies.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Battle/BATTLE_SUPPORT_DATA.h"
#include "Battle/BATTLE_TUNING.h"
#include "Battle/BattleRouting.h"
#include "Battle/BattleExchange.h"
#include "Battle/BattlePhaseSkills.h"
#include "Battle/BattleSaveCodec.h"
#include "Battle/PLAYER_INFO.h"
#include "Battle/r4BattleHost.h"
#include "Battle/r4BattleSkillView.h"
#include "Common/HTTP_BATTLE_RESULT.h"
#include "Common/HTTP_PRE_BATTLE.h"
#include "Common/ItemInfo.h"
#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "Common/QuestInfo_.h"
#include "Common/UserDeck.h"
#include "Widgets/r4TutorialInfo.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class ResourcesDownloadLayer;
class SSPlayer;
class SSTimelineManager;
class SpriteManager;
class TutorialLayer;
class r4BattleCal;
class r4BattleHPBar;
class r4BattleLog;
class r4BattlePvPMenu;
class r4BattleSkill;
class r4BattleSkillWindow;
class r4BattleVoice;
class r4Counter;
namespace kite {
class FiniteTimeAction;
class LabelTTF;
class RenderTexture;
}  // namespace kite

// The touch tracker: points in the 320 x 480 design frame, y up.
struct SB_TOUCH_INFO {
    bool pressed = false;
    kite::Vec2 begin;
    kite::Vec2 current;
    kite::Vec2 delta;  // the distance moved by the last move event
    kite::Vec2 end;
};

class SceneBattle : public zephraBase::ZPScene<SceneBattle>, public r4BattleHost, public r4BattleSkillView {
public:
    static constexpr const char* kSceneName = "SceneBattle";
    static constexpr const char* kSourcePath = PRINT_MSG_SOURCE("Scene/SceneBattle.cpp");

    // ---- node tags and z orders of the scene's own children
    static constexpr int kTagPanelLayer = 0;     // white fade layer holding the arena pre-battle panel
    static constexpr int kTagResultLayer = 1;
    static constexpr int kTagHeaderFooter = 2;
    static constexpr int kTagOverlay = 3;
    static constexpr int kTagDark = 4;           // the give-up dialog's dimming
    static constexpr int kTagDialog = 5;         // the give-up dialog
    static constexpr int kTagFadeOut = 6;        // the opaque white fade of the result
    static constexpr int kTagMenuButton = 8888;
    static constexpr int kTagFooter = -9996;     // under kTagHeaderFooter
    static constexpr int kTagHeader = -9997;
    static constexpr int kZDialog = 15;
    static constexpr int kZCounter = 8;
    static constexpr int kZDownload = 10000000;
    static constexpr int kZTutorial = 100000000;
    // The animation-slot base of each timeline slot.
    static const int kTimelineBase[TIMELINE_COUNT];

    SceneBattle();
    ~SceneBattle() override;

    // ---- the scene template
    bool init() override;
    void initScene() override;
    void termScene() override;
    void visit(kite::RenderState& rs) override;
    using kite::Node::visit;
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;
    // Every frame: the HP bars, the mode's work, then the move delta cleared.
    void updateScene(float dt);

    // ---- data other code reads
    PLAYER_INFO& Get_Player() { return player_; }
    PLAYER_INFO& Get_Enemy() { return enemy_; }
    int Get_Mode() const { return mode_; }
    int Get_SubStep() const { return subStep_; }
    int Get_Phase() const { return phase_; }
    int Get_EndKind() const { return endKind_; }
    int Get_UserDeckNo() const { return userDeckNo_; }
    int Get_RestoreState() const { return restoreState_; }
    bool isRestored() const { return restored_; }
    bool isGaveUp() const { return gaveUp_; }
    bool isResultRestored() const { return resultRestored_; }
    const BATTLE_TUNING& Get_Tuning() const { return tuning_; }
    const HTTP_PRE_BATTLE& Get_PreBattle() const { return preBattle_; }
    const HTTP_BATTLE_RESULT& Get_Result() const { return result_; }
    const std::string& Get_FinishUrl() const { return finishUrl_; }
    const std::string& Get_ContinueUrl() const { return continueUrl_; }
    const std::string& Get_BgmName() const { return bgm_; }
    const std::string& Get_Background() const { return background_; }
    const picojson::object& Get_SkillEffects() const { return skillEffects_; }
    const picojson::object& Get_SupportJson() const { return supportJson_; }
    bool Get_EnemySlot(int place) const { return place >= 0 && place < 9 && enemySlots_[place]; }
    r4BattleCal* Get_Cal() { return cal_; }
    r4BattleSkill* Get_Skill() { return skill_; }
    r4BattleHPBar* Get_HPBar() { return hpBar_; }
    r4BattleVoice* Get_Voice() { return voice_; }
    r4BattleSkillWindow* Get_SkillWindow() { return skillWindow_; }
    r4Counter* Get_PhaseCounter() { return phaseCounter_; }
    ResourcesDownloadLayer* Get_DownloadLayer() { return download_; }
    TutorialLayer* Get_TutorialLayer() { return tutorialLayer_; }
    r4TutorialInfo& Get_TutorialInfo() { return tutorial_; }
    const SB_TOUCH_INFO& Get_Touch() const { return touch_; }
    // Index of the first card of the side at that place, or -1.
    int Get_CardListIndex(PLAYER_INFO* side, int place) const;
    SB_CARD_INFO* _Get_EnemyCardInfo(int place);
    SB_CARD_INFO* _Get_PlayerCardInfo(int place);
    // Timeline slot 0..8; null for any other slot or an empty one.
    SSTimelineManager* Get_Timeline(int slot) const;

    // ---- r4BattleHost: what the rules ask of the scene
    bool Is_Tutorial() const override { return tutorial_.flag != 0; }
    // The battle was entered from the quest map.
    bool isQuest() const override;
    bool Check_MasuNo(int n) const override;
    bool Has_QuestSupporter() const override;
    const BATTLE_SUPPORT_DATA& Get_SupportData() const override { return supporter_; }
    r4BattleLog* Get_BattleLog() override { return log_; }
    void Damage_HP(PLAYER_INFO* side, int damage, bool showCritical, int shown, int line) override;
    bool Heal_HP(PLAYER_INFO* side, int amount, STATUS_INFO_SUB* filter, int timelineSlot, bool allLines,
                 int line) override;

    // ---- r4BattleSkillView: the icons and sounds the skill rules drive
    void Set_StatusIcon(PLAYER_INFO* side, SB_CARD_INFO* card, int group, bool visible) override;
    void Restart_StatusIcon(PLAYER_INFO* side, SB_CARD_INFO* card, int group) override;
    bool Has_StartupIcons(PLAYER_INFO* side, SB_CARD_INFO* card) override;
    void Create_StartupIcons(PLAYER_INFO* side, SB_CARD_INFO* card, int attackAnim, int hpAnim, int shieldAnim) override;
    void Show_StartupIcon(PLAYER_INFO* side, SB_CARD_INFO* card, int icon) override;
    void Play_Effect(int soundId) override;

    // ---- modes
    // Runs the mode's entry action, then mode := mode, subStep := 0. Entering
    // MODE_PRE_RESULT while its own entry runs does nothing.
    void Next_Mode(int mode);
    // The mode without an entry action (the give-up menu's MODE_MENU).
    void Set_ModeDirect(int mode) { mode_ = mode; }
    void _Pre_Battle();
    void _Download();
    void _Resource_Wait();
    void _Save_Start();        // MODE_SAVE
    void _Start_Battle();      // MODE_OPENING
    // The win and lose tests (both false while judging is off).
    bool _Is_Win() const;
    bool _Is_Lose() const;
    void Set_Judging(bool on) { judging_ = on; }
    bool Is_Judging() const { return judging_; }
    // Stops the exchange timeline, its players slowed to half a step and
    // their user-data callbacks removed.
    void _Battle_End();
    void _Play_BGM();
    void _Debug_Label(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int _Get_EventID() const;

    // ---- the line choice (SceneBattleLineChoice.cpp): one step a frame.
    // 0 entry (save 13, lesson, screen), 1 phase banner, 2, 3, 4 tutorial
    // starts, 5 the player's drag or tap, 6 the launched line's flight, 7
    // the skill window open, 8 a unique skill playing, 9, 10, 11 back to 5
    // (save 14) or the result when the skill won.
    void _Select_Line();
    // A timeline slot filled with a set, refused (null, one log line) when
    // its records would run into the next slot's window.
    SSTimelineManager* _Create_TimeLine(int index, const char* name);
    // Opens the skill window over the side's current line (step 7).
    void _Show_SkillWindow(PLAYER_INFO* side);
    // The window's close button: step 11, the window gone, the tracked
    // points (0, 0).
    void Close_SkillWindow(kite::Ref* sender = nullptr);
    void SkillWindow_UserDataCallback(kite::Node* player, void* data);
    // Tutorial line locks (left, centre, right), rewritten at every entry.
    bool Get_TutorialLock(int line) const { return PLAYER_INFO::validLine(line) && tutorialLocks_[line]; }
    void Clear_TutorialLocks() { tutorialLocks_[0] = tutorialLocks_[1] = tutorialLocks_[2] = false; }
    int Get_DraggedLine() const { return draggedLine_; }
    SSPlayer* Get_PhaseBanner() const { return phaseBanner_; }
    SSPlayer* Get_PlayerGauge(int slot) const { return slot >= 0 && slot < 9 ? playerGauges_[slot] : nullptr; }
    SSPlayer* Get_EnemyGauge(int centre) const { return centre >= 0 && centre < 3 ? enemyGauges_[centre] : nullptr; }
    SSPlayer* Get_EnemyReadyMark(int centre) const { return centre >= 0 && centre < 3 ? enemyReady_[centre] : nullptr; }
    // The idle voice's counter and latch (shared by every battle scene).
    static int Get_IdleVoiceCounter();
    static bool Get_IdleVoiceLatch();
    void _Pre_Result();
    void _Result();
    void _Result_Item();

    // ---- the result screens (SceneBattleResult.cpp)
    // A result button's deferred action, run by the result step once set.
    using ResultAction = void (SceneBattle::*)();
    ResultAction Get_PendingResultAction() const { return pendingResult_; }
    // True while a result action is pending (the timeline's "Tap_btn1" and
    // "Tap_btn3" wait on it).
    bool resultBtn();
    // Empties the process-wide slot of the lose screen's capture (removed
    // from its scene and released); nothing when it is empty.
    static void _Release_LoseCapture();
    // The capture a lost quest battle took of its screen (null: none). A
    // defeat finding a capture of another scene in the slot releases it and
    // takes its own.
    static kite::RenderTexture* Get_LoseCapture();
    // The touch callback of the result timeline's button: the next step
    // (resultToNext) becomes the pending action, once, with the tap sound.
    void resultWinBtn();
    // The quest map after the stage boss or the tutorial, else the reward
    // or record screen (MODE_RESULT_ITEM).
    void resultToNext();
    // The arena record's button: the arena hub, or the finish reply's
    // "next_url" page on the game server.
    void _To_ArenaTopResult();
    // The music of a won battle, in the result modes only.
    void _Play_BGMResult();
    // The reward screen of a quest battle or the record screen of an arena
    // battle, in the layer at kTagResultLayer.
    void _Create_Result();
    // Quest rewards: the dropped card or item (the no-drop text while the
    // quest record's drop count is 0 or below); flag shows the rival
    // screen's node tag 4.
    void createResultRivalWinCard(FairyCardInfo card, bool flag);
    void createResultRivalWinItem(ItemInfo item, bool flag);
    void createResultKagamiWinCard(FairyCardInfo card);
    void createResultKagamiWinItem(ItemInfo item);
    // The arena's record screens; both end with _Check_ArenaResultPopup.
    void _Create_ResultArenaWin();
    void _Create_ResultArenaLose();
    // The next arena popup (level-up, then rank-up, then the bond message
    // in the header): true while one is shown.
    bool _Check_ArenaResultPopup();
    void levelupEffectEnd();
    void _Create_ArenaResultRankup();
    void _Invisible_Rankup();
    void _Arena_ResultButtonEnable(bool on);
    void setHeaderKizunaMessage();
    SSPlayer* Get_LevelupPlayer() const { return levelupPlayer_; }
    // The win screen's points: "after(<col=5>+gain<col=1>)", the gain never
    // below 0.
    static std::string resultPointsText(int before, int after);
    // Frames the result timeline could not be made on (see kResultTimelineTries).
    int Get_ResultTimelineFailures() const { return resultTimelineFailures_; }
    // A result timeline refused this many frames running gives way to a
    // screen with its button only.
    static constexpr int kResultTimelineTries = 3;
    static constexpr int kTagResultPopupDark = 8889;
    static constexpr int kTagRankupLayer = 88888;
    static constexpr int kTagResultFallback = 8890;  // the button-only result screen
    static constexpr int kZResultTimeline = 8;
    static constexpr int kNextUrlBytes = 256;        // the page address with the base URL, terminator included

    // ---- the continue after a defeat (SceneBattleContinue.cpp)
    // A lost quest battle's continue screen (in the result step, with no
    // result timeline): give up (a confirmation, then the advice with one
    // hint, then quest select), continue with a recovery item (the blocking
    // "continue_url" call, the item's use, the battle back at the line
    // choice with full lines and phase 1), or, without an item, the shop
    // offer (the battle kept in the game state, the shop page, and a new
    // battle scene that shows this screen again). The screen's buttons only
    // set the pending result action (once); the result step runs it, so no
    // way out is taken from inside a touch.
    static constexpr int kZContinue = 10000;        // the continue layer and the drop list
    static constexpr int kZSideWindow = 1000000;    // the shop offer or the give-up advice
    static constexpr int kTagDropList = 7777;
    static constexpr int kTagDropListBar = 7778;
    // Where the drop list rests (design frame).
    static constexpr float kDropListX = 160 - 141.5f;
    static constexpr float kDropListY = 240 - 182;
    // GET "items/recover_item_list/continue"; clears the received flag.
    void _Check_HttpContItem();
    void _Callback_CheckHttpContItem(kite::Ref* reply);
    bool isContinueReplyReceived() const { return continueReceived_; }
    int Get_ContinueItemId() const { return continueItem_; }
    int Get_ContinueItemCount() const { return continueCount_; }
    // Builds the screen again (the old one removed) and slides it in.
    void createResultContinue();
    // The game state's from-shop flag.
    bool fromShop() const;
    // A slide in from the right or out to the right, then the callback.
    void resultWindowTransition(bool in, kite::Node* layer, kite::FiniteTimeAction* callback);
    // The side window centred in the frame, on the scene, slid in.
    void openSideWindow(kite::Node* window);
    // The screen's buttons (tags 0, 1, 2) and the windows' buttons.
    void resultContinueConfirm(kite::Ref* sender = nullptr);
    void resultContinueConfirmSub();
    void resultContinue(kite::Ref* sender = nullptr);
    void resultGiveupAdvise(kite::Ref* sender = nullptr);
    void resultGiveupAdviseSub();
    void resultGiveup(kite::Ref* sender = nullptr);
    void resultAgainCheck(kite::Ref* sender = nullptr);
    void resultAgain();
    void _Result_ContinueShop();
    // The shop offer's first button: toShop becomes the pending action
    // (nothing while the continue item id is 0).
    void _Result_ShopButton(kite::Ref* sender = nullptr);
    // The battle stored, the from-shop flag set, the scene left for the
    // shop page (its termScene first); MODE_IDLE.
    void toShop();
    void _Release_SBWindow();
    // The drop list.
    void createMoreWindow(kite::Ref* sender = nullptr);
    void pushListButton();
    // Row `row` of the list (rows from the list's bottom) for one drop.
    void setListData(const QuestInfo_::Card& entry, int row);
    void listSelClose(kite::Ref* sender = nullptr);
    // Ends a slide of the drop list; data non-null: the node is removed.
    void listSlideEnd(kite::Node* node, void* remove);
    // The pending action of the continue: the blocking "continue_url" call
    // (only on the game server's origin), then POST
    // "items/<id>/use_recover_item"; MODE_CONTINUE_WAIT.
    void httpStartContinue();
    // Whatever the reply: the battle again, the lose capture released, the
    // line choice.
    void httpResponseContinue(kite::Ref* reply);
    void _Battle_Again();
    kite::Node* Get_ContinueLayer() const { return continueLayer_; }
    kite::LabelTTF* Get_ContinueLabel() const { return continueLabel_; }
    kite::Node* Get_SideWindow() const { return sideWindow_; }

private:
    kite::Node* continueLayer_ = nullptr;    // the continue screen (a child of the scene)
    kite::LabelTTF* continueLabel_ = nullptr;
    kite::Node* sideWindow_ = nullptr;

public:
    void _Startup_EffVisible(bool visible);

    // ---- startup skills and the supporter (SceneBattleSkills.cpp)
    void _Startup_Skill();
    bool _Check_StartupSkill1(PLAYER_INFO* side, int tag);
    bool _Check_StartupSkill2(PLAYER_INFO* side, int tag);
    bool _Startup_Effect(PLAYER_INFO* side);
    // The card's "IDL" node name in the opening timeline.
    const char* Get_StartupSkillIdlName(PLAYER_INFO* side, SB_CARD_INFO* card);
    void _Refresh_StartupSkillPhase();
    void _Support_Attack();
    // ---- the enemy's unique skills, from the return timeline's
    // "EnemyActiveSkill" (true: nothing to play)
    bool _Enemy_UniqueSkill();
    bool _Check_EnemyUniqueSkill();
    bool _Get_EnemyUseSkill(int index);
    void _Call_EnemyUniqueSkill();
    void _Enemy_UniqueSkillEffect();
    void _Enemy_UniqueSkillFinish();
    void _Cal_EnemyUniqueSkill();

    // ---- the player's unique skills, from the skill window's buttons: the
    // card of the window's line at column 1 (the leader), 2 or 0
    void Click_UnSkillLoc1(kite::Ref* sender = nullptr);
    void Click_UnSkillLoc2(kite::Ref* sender = nullptr);
    void Click_UnSkillLoc3(kite::Ref* sender = nullptr);
    void _Setup_Skill();
    bool _TimeLine_CallSkill();
    bool _Player_UniqueSkillAdim();

    // ---- the exchange (SceneBattleExchange.cpp)
    // The line choice's swipe: the player's current line is used, the
    // exchange begins.
    void _Slide_Attack();
    void _Create_TimeLineBattle();
    // MODE_EXCHANGE: true once the exchange is over and not decided by one
    // of its callbacks.
    bool _Display_Attack(PLAYER_INFO* side);
    BATTLE_LOG_INFO _Attack(PLAYER_INFO* attacker, PLAYER_INFO* defender);
    bool _Heal_HP(PLAYER_INFO* side, int amount, bool useRegenFilter);
    bool _Heal_HPPer(PLAYER_INFO* side, float percent, int element);
    bool _Check_RegeneSub(PLAYER_INFO* side, STATUS_INFO_SUB* regen, int timelineSlot, bool allLines);
    bool _Check_RegeneSub(PLAYER_INFO* side);
    bool _Check_Regene();
    // The exchange timeline's functions.
    bool _Enemy_Damaged();
    bool _Enemy_Attack();
    bool _User_Attack();
    bool _User_Damaged();
    bool _Attack_SetPosition();
    bool _Attack_Regene();
    void _Check_Turn();
    void _Check_Dead();
    void _Create_DeadAction();
    void _Create_DeadAction(PLAYER_INFO* side, SSTimelineManager* tl, const char* const* names, int line);
    void _Visible_DeadAction();
    void _Dead_Effect();
    void _Defend_Effect();
    void _Defend_EffectFinish();
    // The line choice's defence: the chosen line shields instead of striking.
    void Set_Defending(bool on) { defending_ = on; }
    bool isDefending() const { return defending_; }
    BattleExchange& Get_Exchange() { return exchange_; }
    const std::pair<SSPlayer*, SSPlayer*>* Get_DeathPairs() const { return deathPairs_; }

    // ---- server (SceneBattleServer.cpp)
    // The first server step: one choice among the shop's return, a resume,
    // a quest's start and the arena's confirm (BattleRouting::firstStep).
    void _Get_HttpPvPBattle(bool first);
    void _Callback_HttpPvPBattleFirst(kite::Ref* reply);
    void _Callback_HttpPvPBattleChange(kite::Ref* reply);
    void _Set_PvPBattle(bool first, const char* text);
    void _Set_PvPBattleRes(bool first, const char* text);
    void _Create_PvPMenu();
    r4BattlePvPMenu* Get_PvPMenu() const;
    void _To_BattleStart();
    // A start call kept from before a restart waits to be sent again (the
    // arena's panel is then skipped: the start went out with its deck).
    bool isStartKept() const;
    // Sends the start call: the kept one when there is one, else a new one,
    // kept before it goes out (Http/ReplayCall).
    void _Get_HttpStart();
    void _Callback_HttpStart(kite::Ref* reply);
    // A refused start reply: the client's error dialog, whose Retry sends the
    // start call again.
    void _Refuse_StartReply(const std::string& reason);
    void _Set_CardInfo(const picojson::object& reply, PLAYER_INFO* side, const char* key);
    void _Set_StartupSkill(const picojson::object& skillEffects, PLAYER_INFO* side);
    void _Set_SupportData(const picojson::object& supportMaster);
    // Keeps the finish call, saves the verdict (15 won, 16 lost: the finish
    // is out, its reply awaited), then sends what was kept.
    void _Send_Finish();
    // The kept finish sent again, as it was (a restart in state 15 or 16
    // before its reply was taken in).
    void _Resend_Finish();
    void _Callback_FinishEnd(kite::Ref* reply);
    void _Set_ResultResponse(const char* text);
    // Marks the continue-item reply received and takes the first item's id
    // and count from it (both kept when it lists none). The text itself is
    // kept for the save by the callers.
    void _Set_ContItem(const char* text);

    // ---- save and resume (SceneBattleSave.cpp)
    // Snapshot, "restore2.rd", then the resume state; nothing in a tutorial
    // battle unless the state is 15. A file that cannot be written leaves
    // the last good one and the state that names it as they were (false;
    // the player is told once). True otherwise.
    bool _Save_BattleFile(int state);
    // The storage message over the battle, once per scene.
    void _Tell_StorageFailure();
    void _Store_BattleInfo();
    void _Restore_BattleInfo();
    // From "restore2.rd": false (and the battle left) when the file is
    // missing or damaged.
    bool _Load_BattleFile(int state);
    // The file's content as the scene would write it now.
    BattleSaveData _Make_SaveData() const;
    // "restore3.rd": the pre-battle reply written back; true when written.
    bool _Save_PreBattleFile(const picojson::object& reply);
    // A resume that cannot be read: the resume state goes, one line is
    // logged, the battle leaves by its normal exit.
    void _Leave_UnreadableResume(const char* file, const std::string& why);
    static std::string Get_DocumentsFile(const char* name);

    // ---- opening (its timeline's functions answer whether to go on)
    bool waitTapToLineSelect();
    bool startLineSelectPhase();
    bool setEnemyDeck_L();
    bool setEnemyDeck_C();
    bool setEnemyDeck_R();
    bool fillEnemyHP();
    bool setUserDeck_L();
    bool setUserDeck_C();
    bool fillUserHP();
    void _Fill_UserHP(float from = 0.0f);
    void _Fill_EnemyHP(float from = 0.0f);
    int Get_OpeningStartTime() const { return openingStartTime_; }

    // ---- the line-select screen and the texture helpers
    void _Create_TimeLineSelectline();
    void _Update_TimeLineSelectline();
    void _Create_TimeLineReturnSelect();
    void _Select_LinePhase();
    void Display_SelectLine();
    void _Set_SelectLinePos();
    // "setPosition" of the return timeline.
    bool _Set_Position();
    void _Change_TimeLineUserLine123(int index);
    void _Change_UserLine123(const int* slots);
    // -1 when a line record is missing.
    int Change_TimeLineUserLineArrow(int index);
    void _Change_UserLineArrow(const int* slots);
    void _Set_TimeLineEnemyCardBright(int index, const char* const* names);
    void _Update_EnemyAura(bool on);
    void _Set_SelectLineStatusInfo(PLAYER_INFO* side, const char* const* names);
    SSPlayer* _TimeLine_ChangeBigFairyTex(const char* name, int index, int animation, int cardId, int limitBreak);
    SSPlayer* _Set_ImageListBigFairyTex(int animation, int cardId, int limitBreak);
    void _Remove_TimeLine(int index);
    void _Set_LeaderTex(int index, const int* numbers, const char* const* names);
    void _Set_LeaderTexLine(int index, int line, const int* numbers, const char* const* names);
    void _Set_EnemyTexture(int index, const int* numbers, const char* const* names, int mode, bool currentLineOnly);
    void setLeaderTasukiSub(int slot, bool isPlayer, bool isLeader, bool isSubLeader);
    void _TimeLine_ChangeBGTex(const char* name, int index, int animation, const char* from, const char* to);
    // The enemy element display ("roll"): the attribute gauge's labels by
    // the elements of the enemy's line leaders; its frame stays where the
    // roll last stopped.
    void _Set_EnemyAttrRoll();
    void User_DataCallback(kite::Node* player, void* data);
    void User_AttrCallback(kite::Node* player, void* data);
    // Card place names: lane + "_target_" + "card" or "enemy" + "_" + column
    // + "_" + state, slot 0..8 column-major by lane.
    static const char* const* Get_NameTable(bool enemy, const char* state);

    // ---- give-up menu
    void _Menu_Button(kite::Ref* sender);
    void _Menu_SelGiveUp(kite::Ref* sender);
    void _Menu_SelGiveUpEnd();
    void _Menu_ConfirmGiveUp(kite::Ref* sender);
    void _Menu_ConfirmGiveUpEnd();
    void _Menu_SelClose(kite::Ref* sender);
    void _Menu_SelCloseEnd();
    // A dialog of the common window, centred, scaled to 0 and hidden, in
    // place of any child tag kTagDialog, at z kZDialog with the given tag;
    // size is the window's height for its place.
    kite::Node* initAskDialog(int size, int tag, const char* title, const char* text, const char* label1,
                              kite::SEL_MenuHandler selector1, const char* label2, kite::SEL_MenuHandler selector2,
                              bool closeButton);

    // ---- ways out (each replaces the scene through the navigation unit)
    void _To_SceneQuest();
    void _To_ArenaTop();
    void _To_QuestSelect();
    void _GiveUp();

private:
    void createCounters();
    void createMenuButton();
    void openDialog(kite::Node* dialog, float height);
    void closeDialog(const kite::Vec2& to, kite::SEL_CallFunc then, int sound);
    bool enemyCardLine(int line) const;
    SSPlayer* cardAnimation(int index, const char* name) const;
    kite::Vec2 touchPoint(kite::Touch* touch) const;
    void prepareDeckVoices();
    // A node of a timeline replaced by an animation with the node's place,
    // hidden and looping, one picture and one texture swapped.
    SSPlayer* replaceTimelinePlayer(int index, const char* name, int animation, const char* imageFrom,
                                    const std::string& imageTo, const char* textureFrom, const char* textureTo);
    std::string playerLargeImage(const SB_CARD_INFO& card) const;
    void showStunMarkers(PLAYER_INFO* side, bool visible);
    void Click_UnSkillLoc(int column);
    // The line choice's parts (SceneBattleLineChoice.cpp).
    void lineChoiceEntry();
    void phaseBanner();
    void lineChoiceWait();
    void tapTest();
    void dragTest();
    bool releaseTouch();
    void flight();
    void queueLesson(int lesson);
    void playChosenSkill();
    void afterSkillWindow();
    void placeStartupIcons(int line, float y);
    void untintTappedCard();
    SSPlayer* selectCard(int slot) const;
    // Lines chosen so far in the running phase (the banner shows before
    // the first).
    int choicesInPhase() const;
    void lineSelectGauges();
    void lineSelectReadyMarks();
    // Damage_HP's and Heal_HP's display: the HP counter, the bars, the icons.
    void showHpChange(PLAYER_INFO* side, const BattleExchange::HpChange& change);
    void startHpBars(PLAYER_INFO* side, const BattleExchange::HpChange& change);
    void refreshStatusIcons(PLAYER_INFO* side);
    int supporterAttack() const;
    bool enemyCounterSettled() const;
    static std::vector<std::string> characterLines(const SB_CARD_INFO& card);
    // Builds a card of the battle from a stored one.
    SB_CARD_INFO restoredCard(const BATTLE_STORE_CARD_INFO& stored, bool withHpUp) const;

    // ---- components
    r4BattleLog* log_ = nullptr;
    r4BattleCal* cal_ = nullptr;
    r4BattleSkill* skill_ = nullptr;
    r4BattleHPBar* hpBar_ = nullptr;
    r4BattleVoice* voice_ = nullptr;
    r4BattleSkillWindow* skillWindow_ = nullptr;
    SpriteManager* sprites_ = nullptr;
    zephraBase::ZPInteractionControl<void>* touchLock_ = nullptr;

    // ---- data, in the order the battle rules know it
    std::pair<SSPlayer*, SSPlayer*> deathPairs_[9] = {};
    picojson::object skillEffects_;
    SSPlayer* skillOverlay_ = nullptr;
    std::vector<STARTUP_INFO_LIST> startupOrder_;
    picojson::object supportJson_;
    BATTLE_SUPPORT_DATA supporter_;
    int restoreState_ = 0;
    bool restored_ = false;
    int continueItem_ = 0;
    int continueCount_ = 0;
    bool continueReceived_ = false;
    ResultAction pendingResult_ = nullptr;
    bool gaveUp_ = false;
    int subStep_ = 0;
    int phase_ = 0;
    int mode_ = MODE_IDLE;
    int draggedLine_ = -1;
    int elementRollFrame_ = -1;
    int userDeckNo_ = 0;
    UserDeck userDeck_;
    bool judging_ = true;
    std::string background_;
    PLAYER_INFO enemy_;
    PLAYER_INFO player_;
    SB_TOUCH_INFO touch_;
    SSTimelineManager* timelines_[TIMELINE_COUNT] = {};
    bool enemySlots_[9] = {};
    std::string finishUrl_;
    std::string continueUrl_;
    std::string bgm_;
    BATTLE_TUNING tuning_;
    r4Counter* phaseCounter_ = nullptr;
    r4TutorialInfo tutorial_;
    TutorialLayer* tutorialLayer_ = nullptr;
    HTTP_PRE_BATTLE preBattle_;
    HTTP_BATTLE_RESULT result_;
    ResourcesDownloadLayer* download_ = nullptr;
    bool refusalSound_ = false;
    bool tutorialLocks_[3] = {};
    SSPlayer* phaseBanner_ = nullptr;
    int phaseChoices_ = -1;  // lines chosen in the running phase; -1: read from the line flags
    SSPlayer* playerGauges_[9] = {};
    SSPlayer* enemyGauges_[3] = {};
    SSPlayer* enemyReady_[3] = {};
    double skillWaitSince_ = -1.0;  // game time step 8 began waiting for the skill's timeline
    bool skillWaitLogged_ = false;
    SSPlayer* enemySkillCutIn_ = nullptr;
    bool defending_ = false;
    SSPlayer* defendEffect_ = nullptr;
    bool resultRestored_ = false;
    // ---- the result screens' own state
    bool resultSaved_ = false;         // step 3's save and log are done for this result
    int resultTimelineFailures_ = 0;
    SSPlayer* levelupPlayer_ = nullptr;
    void buildResultTimeline(bool won);
    void buildResultFallback();
    void takeLoseCapture();
    void ensureResultBars();
    void resultBarsTouch(bool on);
    void resultQuestButton(kite::Ref* sender);
    void resultArenaButton(kite::Ref* sender);
    void resultRankupButton(kite::Ref* sender);
    void resultFallbackButton(kite::Ref* sender);
    void placeRankupRewards(kite::Node* layer);
    int openingStartTime_ = 0;
    int endKind_ = END_NONE;
    BattleExchange exchange_;
    int startupPlay_ = -1;
    BattlePhaseSkills::SupportStrike strike_;
    int enemySkillStep_ = 0;
    SSPlayer* enemyShot_ = nullptr;
    int deathCount_ = 0;

    // ---- the scene's own bookkeeping
    std::string resultText_;    // the finish reply as received
    std::string continueText_;  // the continue-item reply as received
    bool enteringPreResult_ = false;
    bool startSent_ = false;    // the start call of this battle has been posted
    bool storageTold_ = false;  // the storage message has been shown
    bool leaving_ = false;      // a way out has been taken
    // An exit decided while the scene was still being set up, taken at its
    // first frame (BattleRouting::Exit; -1 none).
    int pendingExit_ = -1;
};
