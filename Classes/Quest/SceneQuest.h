// The quest map: the scene of a running stage, a grid of squares joined by
// path pieces that the player walks with a die, with the area picture
// above it and the player's header on top.
//
//   // quest select, once the stage started (or resumed) and its files are in:
//   SceneRoutes::replace(SceneId::Quest);
//
// What it reads. Everything comes through the game state: the stage data
// (the start reply, gameData::questJson[0]), the stage's numbers
// (stageId, questDeckIndex, supporterUserId, questStartLevel, stageName),
// the decks, the player record, the tutorial flag, and the quest record of
// an earlier visit when gameData::resumeStored says there is one (then the
// map resumes where it stood).
//
// The flow. initScene builds nothing: 0.1 s later _Init_Scene reads the
// game state (_Get_GameData), builds the nodes (_Create_MemuBase,
// _Create_Map, _Create_Other1, _Create_Other2, in SceneQuestScreen.cpp) and
// schedules updateScene, which each frame fills the header's bars, steps
// the scene's SimpleAnimation and runs one state handler (state), keeping
// what it returns; an empty state waits for a callback to set the next. A
// fresh stage opens with the white cover fading out and the start
// animation (or the stage's start script first), records its first square
// and saves the quest (resume state 2), then waits in setIdle for a tap on
// the map window, which rolls the die; at the die's end the walk begins
// (_Set_MovePoint). The opening, the die and the Go button are in
// SceneQuestOpening.cpp.
//
// A step (SceneQuestWalk.cpp, SceneQuestSquares.cpp). _Set_MovePoint walks
// one square on (the gimmick's or the square's direction) and the piece
// moves along the path; on arrival the chain of states runs: every gimmick
// ticks (setGimmick), every symbol steps (setSymbol), a symbol standing on
// the player's square is met (setSymbolAfterInterrupt), the square does
// what its type says (setMoveEffectForEncounter), and _Get_ClassFunc
// decides how the walk goes on: the next step, the fork's arrows (a tap
// walks on, _Click_SelectArraw), a warp, a switch's reveal, or waiting.
// Each die step and each arrow spends one step; a warp none. A square
// without a gimmick saves the quest (resume state 3) before going on. The
// decisions are QuestStepRules'. A callback that a handler sets off at
// once may install the next state while the handler runs: updateScene
// keeps it when the handler returns empty.
//
// Refused stages. The three map arrays and the deck index are outside
// input, checked before anything is built (QuestMapCheck); a stage that
// fails is logged at level 2, its resume data dropped (resumeStored
// cleared, the quest saved with state 0) and the error dialog opens; its
// OK leaves for my page (the start scene in the tutorial).
//
// Still to come (the later parts of the map; their call sites are here,
// each recording its name in laterCalls until it is built, see
// SceneQuestLater.cpp): encounters, effects and gains (the encounter
// starters, _Get_ChipEvent, _Get_RivalEncount, SkipFriendEncount,
// slideOutFriendPop), resuming and finishing
// (_Resume_DataCheck, _Resume_Map, _Get_MapResumeData, the resuming end of
// the opening, setClearEnd, _Set_FinishEffect), and the menus, balloons,
// dialogs and voices (_Set_DeckChara, removeDeckChara, pushMenuButton,
// pushListButton, setErrorDialog, voiceCardInfosSetting, vo_quest,
// vo_quest_start). A step that reaches one of them stands until it is
// built (its state stays empty). What the squares give on screen (their
// effects, drops, EXP, level-ups, the great success) is
// SceneQuestEffects.cpp's.
//
// Ownership: the scene owns its quest record, the map model (chip), the
// three raw arrays, the animation stepper, the sprite manager, the touch
// lock and the script layers; nodes belong to the tree. The file-level
// values below are shared by the scene's files: one map scene exists at a
// time, and the one that set them clears them when it goes. Every call
// runs on the game thread: the update, touches, menu, action and
// animation callbacks and the server's replies.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/PrintMsg.h"
#include "Common/QuestInfo_.h"
#include "Common/UserDeck.h"
#include "Common/UserProfile.h"
#include "Common/VoiceCardInfo.h"
#include "Quest/ChipInfo.h"
#include "Quest/QuestGainRules.h"
#include "Quest/QuestLeaveRules.h"
#include "Quest/QuestStageData.h"
#include "Quest/RivalInfo.h"
#include "Quest/SymbolInfo.h"
#include "Quest/r4QuestChip.h"
#include "engine/Types.h"
#include "zephra/base/scene/StateScene.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class SSPlayer;
class ScriptLayer;
class ScrollView;
class SimpleAnimation;
class SpriteManager;
class TutorialLayer;
class r4SkeExpBar;
namespace kite {
class Layer;
class Node;
class Sprite;
}  // namespace kite

namespace mivet {

class SceneQuest : public zephraBase::ZPScene<SceneQuest> {
public:
    static constexpr const char* kSceneName = "mivet::SceneQuest";
    static constexpr const char* kSourcePath = PRINT_MSG_SOURCE("Quest/SceneQuest.cpp");
    typedef StateScene<SceneQuest> State;

    // ---- node tags: the scene's children unless a comment says otherwise
    static constexpr int kTagWhiteCover = 0;
    static constexpr int kTagMapContainer = 1;     // in topScrollView
    static constexpr int kTagAreaPicture = 2;      // in mapContainer
    static constexpr int kTagAreaCopy = 3;         // in mapContainer: a passing copy of the picture
    static constexpr int kTagMeeting = 3;          // in the square layer: a met symbol's picture
    static constexpr int kTagScript = 5;           // the start, boss or rival script
    static constexpr int kTagHeader = 6;
    static constexpr int kTagTitle = 7;
    static constexpr int kTagPlayerName = 8;       // in the header
    static constexpr int kTagLevel = 9;
    static constexpr int kTagPoints = 12;
    static constexpr int kTagMoney = 13;
    static constexpr int kTagStageTitle = 15;      // in the title
    static constexpr int kTagEventItem = 17;       // in mapContainer
    static constexpr int kTagEventItemLabel = 18;  // in the event item counter
    static constexpr int kTagMapFrame = 24;
    static constexpr int kTagMapSprite = 26;       // in mapLayer
    static constexpr int kTagSquareLayer = 27;     // in the map sprite
    static constexpr int kTagDarkMapCover = 28;
    static constexpr int kTagPiece = 37;           // in the square layer
    static constexpr int kTagArrowFirst = 38;      // 38 to 45 in the arrow menu
    static constexpr int kTagArrowGlowFirst = 46;  // 46 to 53
    static constexpr int kTagGo = 54;
    static constexpr int kTagGoGlow = 55;
    static constexpr int kTagExpAnimation = 56;    // in mapContainer
    static constexpr int kTagGreetingBox = 57;     // in effectLayer
    static constexpr int kTagGreetingLeader = 61;  // in mapContainer
    static constexpr int kTagWhiteBalloon = 62;
    static constexpr int kTagBlueBalloon = 63;
    static constexpr int kTagWhiteBalloonLabel = 64;
    static constexpr int kTagBlueBalloonLabel = 65;
    static constexpr int kTagGreatSuccess = 66;    // in mapContainer
    static constexpr int kTagLevelUp = 67;         // in mapContainer
    static constexpr int kTagLevelUpText = 68;     // in mapContainer
    static constexpr int kTagEncounter = 69;       // the opening's animation (the scene), encounters (mapContainer)
    static constexpr int kTagHiddenEffect = 69;    // in the square layer: a hidden switch's animation
    static constexpr int kTagEncounter2 = 70;
    static constexpr int kTagWarp = 71;            // in the square layer
    static constexpr int kTagWarpFlight = 72;      // in the square layer
    static constexpr int kTagMapBox = 73;
    static constexpr int kTagArrowMenu = 74;
    static constexpr int kTagHeaderMenu = 75;
    static constexpr int kTagDropListBar = 76;     // in the drop list
    static constexpr int kTagDropList = 77;
    static constexpr int kTagAreaTexture = 81;     // in mapContainer
    static constexpr int kTagMenuButton = 82;      // in the header menu
    static constexpr int kTagDropListButton = 83;  // in the header menu
    static constexpr int kTagDialog = 84;
    static constexpr int kTagLeaderBalloon = 86;
    static constexpr int kTagLeaderLine = 87;      // in the leader's balloon
    static constexpr int kTagLeaderName = 88;
    static constexpr int kTagDarkLayer = 89;
    static constexpr int kTagDropIconFirst = 90;   // 90 to 92 in the drop-list button
    static constexpr int kTagFaceFirst = 128;      // 128 to 130
    static constexpr int kTagSwitchMarkFirst = 128;  // in the square layer: a switch's reveal marks
    static constexpr int kTagBadgeFirst = 192;     // 192 to 194 in the title: badges won
    static constexpr int kTagBadgeEmptyFirst = 195;  // 195 to 197
    static constexpr int kTagCounterFirst = 198;   // 198 to 200 in the drop-list button
    static constexpr int kTagDie = 260;
    static constexpr int kTagMasuBar = 261;
    // ---- z orders the scene's layers keep
    static constexpr int kZDarkLayer = 5;
    static constexpr int kZEffectLayer = 5;
    static constexpr int kZTutorialGuide = 6;
    // ---- animations: data numbers and the slots they play in
    static constexpr int kAnimOpening = 8;
    static constexpr int kSlotOpening = 2;
    static constexpr int kAnimSymbol = 72;         // kagami and miko symbols, slot 94 + i
    static constexpr int kAnimMiniMivet = 76;      // mini characters, after the symbols' slots
    static constexpr int kSlotSymbolFirst = 94;
    static constexpr int kAnimDie = 215;
    static constexpr int kSlotDie = 215;
    static constexpr int kUVTableDie = 11;
    static constexpr const char* kDiePart = "R5";
    static constexpr const char* kChibiPlaceholder = "chibi_h_00000000_l.png";
    static constexpr int kAnimWarpIn = 18;         // slot 5
    static constexpr int kAnimWarpOut = 19;        // slot 5
    static constexpr int kAnimWarpFlight = 20;     // slot 6
    static constexpr int kAnimHidden = 22;         // slot 4
    static constexpr int kAnimHiddenAppear = 23;   // slots 32 + i
    static constexpr int kSlotHidden = 4;
    static constexpr int kSlotWarp = 5;
    static constexpr int kSlotWarpFlight = 6;
    static constexpr int kSlotAppearFirst = 32;
    // ---- sounds
    static constexpr int kSeMapTouch = 4;
    static constexpr int kSeArrowTaken = 2;
    static constexpr int kSeArrowRefused = 3;
    static constexpr int kSeWalk = 44;
    static constexpr int kSeArrow = 65;
    // ---- the tutorial guide's lines the walk shows
    static constexpr int kGuideFork1 = 4, kGuideFork2 = 5, kGuideOnlyRight = 6;
    static constexpr int kGuideBoss1 = 17, kGuideBoss2 = 18, kGuideBoss3 = 19;
    static constexpr int kJingleStart = 3;
    static constexpr int kJingleEventStart = 5;
    // ---- the tutorial stage, whose menu button is off
    static constexpr int kTutorialStage = 300101;

    SceneQuest();
    ~SceneQuest() override;

    // ================= the scene (SceneQuest.cpp) =================
    void initScene() override;
    void termScene() override;
    // The children only, in their stored order: the layer draws no colour of
    // its own and applies no transform; a null child ends the pass.
    void visit(kite::RenderState& rs) override;
    using kite::Node::visit;
    void touchesBegan(const kite::TouchSet& touches) override { ccTouchesBegan(touches); }
    void touchesEnded(const kite::TouchSet& touches) override { ccTouchesEnded(touches); }
    void ccTouchesBegan(const kite::TouchSet& touches);
    void ccTouchesEnded(const kite::TouchSet& touches);
    // Every frame once built: the header's bars, the drop list's bar, the
    // SimpleAnimation, then one state handler.
    void updateScene(float dt);

    // ---- building
    // Clears the quest record: counters, flags, lists, texts, the route,
    // the level-up words, the moving state, the square effects and the
    // battle drops; finishing 0.
    void _Init_Quest();
    // Reads the game state into the scene and the record (its nine steps);
    // false when the stage cannot be played (a deck index outside 0 to 4).
    bool _Get_GameData();
    // 0.1 s after initScene: the game state, the area view and the nodes.
    void _Init_Scene(float dt);
    // The area picture's render texture (tag 81), drawn once.
    void _Copy_TexInfo(kite::Sprite* picture);
    // Drops a stage that cannot be played: logs why at level 2, clears the
    // resume data, saves the quest with state 0 and shows the error dialog.
    void _Refuse_Stage(const std::string& why);
    bool isRefused() const { return refused_; }

    // ---- states (SceneQuest.cpp, SceneQuestOpening.cpp)
    State setInitialEffect();
    State setIdle() { return State(&SceneQuest::setIdle); }
    State setClear() { return State(&SceneQuest::setClear); }
    State setQuitEnd();
    State scriptRunWait();

    // ---- the record's route and moving state
    // Appends (chip id, column, row) to the route; at 200 entries logs at
    // level 1 and records nothing.
    void _Set_RouteData(uint32_t chipId, int x, int y);
    // Every gimmick's reverse and count, every symbol's count and present
    // flag into the record's lists (32 each).
    void _Set_MapResumeData();

    // ---- the stage data (QuestStageData over SQJson)
    ChipInfo _Get_Chip(int x, int y) const { return stage.chipAt(x, y); }
    ChipInfo _Get_ChipByID(uint32_t id) const { return stage.chipById(id); }
    SymbolInfo symbolCheck(int seq) const { return stage.symbolCheck(seq); }
    bool isBossActive() const { return stage.bossActive(questInfo->leaveReason); }
    int getEventID() const { return stage.eventId(); }
    int getChallengeCount() const { return stage.challengeCount(); }
    int getItemNum() const;
    int getNormalCardNum() const;
    int getRareCardNum() const;

    // ================= the opening, the die, the Go button (SceneQuestOpening.cpp) =================
    void setInitialEffectAnime();
    void setInitialEffectEnd();
    // The start script over the map (tag 5 in mapContainer).
    void _Set_ScriptRun();
    void _Start();
    // Animation data 8 in slot 2 over the map, then `then` at its end.
    void playOpeningAnimation(kite::SEL_CallFunc then);
    void _Dice_AnimeStart();
    void _Dice_AnimeEnd();
    void _Go_AnimeStart();
    void _Go_AnimeLoop();
    void _Go_AnimeEnd();
    // Scrolls the map view over 1 s so that the last stop is centred
    // (the view's middle alone without one), held to the content.
    void setMoveEffectForMap();
    // Every animation's user-data commands go to the kit's interpreter.
    void userDataCallback(kite::Node* node, void* data);

    // ================= the screen (SceneQuestScreen.cpp) =================
    void _Create_MemuBase();
    void _Create_Map();
    // False when the map arrays are refused (nothing is built then).
    bool _Generate_Map(kite::Sprite* mapSprite);
    kite::Sprite* _Create_BGBottom();
    kite::Sprite* _Create_BGTile();
    void _Create_Other1();
    void _Create_Other2();
    void setSymbols();
    void _Display_QuestInfo();
    void _Display_MasuEffect();
    int getEventItemID() const { return stage.eventItemId(); }
    int getEventItemNum() const;
    kite::Sprite* getEventItemBase();
    static kite::Rect getMaskingRect();
    static bool hitMaskingInside(const kite::Vec2& point);
    // A sprite of a picture the app carries; null with the level-2 line
    // "Create sprite error" when it cannot be made.
    static kite::Sprite* makeSprite(const char* name);
    static kite::Sprite* makeSprite(const char* name, const kite::Rect& cut);
    // A sprite of a picture named by the server (resource type `type`),
    // fetched when missing; null, logged as above, when it cannot be had.
    static kite::Sprite* makeResourceSprite(int type, const std::string& name);
    // Shows another picture the app carries on a sprite; false (logged,
    // the old picture kept) when it cannot be made.
    static bool changePicture(kite::Node* sprite, const char* name);

    // ================= the walk and the fork arrows (SceneQuestWalk.cpp) =================
    // A step: the leader's balloon, the Go button and the greeting go; with
    // steps left the walk in the gimmick's or the square's direction (one
    // step used), else the Go button and setIdle.
    State _Set_MovePoint();
    // Walks from the current point (its pieces' trails, their route
    // entries, the destination's EXP or great success, the scroll) and
    // moves the piece along the stops, setMoveEffectEnd at the end.
    void _Display_MoveEffect(int direction);
    // The piece arrived: the current point, its route entry, the arrival chain.
    void setMoveEffectEnd();
    // A trail mark of a piece type's trail picture at the passed piece.
    void setMovedLine(int type, kite::Node* piece);
    // A copy of the area picture grows and fades over it.
    void setMoveEffectForView();
    void _Arrow_AnimeStart();
    void _Arrow_AnimeLoop();
    void _Arrow_AnimeEnd();
    void _Arrow_BtnEnable();
    void _Arrow_Sound();
    // A fork arrow tapped: one step used; in the tutorial only right walks.
    void _Click_SelectArraw(kite::Ref* item);
    void clearSelectWay();
    // Each leg of the walk under way (its stops in order), for the tests.
    std::vector<float> lastLegs;

    // ================= squares, gimmicks and symbols (SceneQuestSquares.cpp) =================
    // The arrival chain, one state after another (each returns the next
    // or empty while a callback is awaited).
    State setGimmick();
    State setSymbolBeforeInterrupt();
    State setSymbol();
    State setSymbolAfterInterrupt();
    State setEncounter();
    State setMoveEffectForEncounter();
    State _Get_ClassFunc();
    State setWarpEffect();
    void setMoveEffectForGimmickEnd();
    void setMoveEffectForSymbolEnd();
    void setMoveEffectForSymbolAfterInterruptEnd();
    void setMoveEffectForEncounterEnd();
    void setWarpEffectEnd();
    void setWarpEffectEnd2();
    void setVisibleSwichEffect();
    void setVisibleSwichEffectEnd();
    void hiddenUppearEffectEnd();
    void hiddenEffectEnd();
    // The current square's icon shrinks away; its holder goes.
    void _Set_GetEffect();
    // The gimmick on the current square, and that square's cell.
    MapObj* currentGimmick() const;
    MapObj* currentCell() const;
    // A picture laid on a square (scale 0.45, z order 3); null, logged, without it.
    kite::Sprite* laySquarePicture(int x, int y, const char* name);
    // Where a cell's tile stands on the square layer.
    kite::Vec2 tileAt(int x, int y) const;

    // ---- the record's flags of a running step
    bool& levelUpPending() { return questInfo->popupFlags[0]; }
    bool& successPending() { return questInfo->popupFlags[1]; }
    bool& symbolDeferred() { return questInfo->popupFlags[2]; }
    bool& chipEventDone() { return questInfo->popupFlags[3]; }

    // ================= encounters and leaving the map (SceneQuestEncounter.cpp) =================
    // Rival rivalIndex (the record's battleCounter) of the stage data.
    RivalInfo _Get_RivalInfo() const { return stage.rivalAt(questInfo->battleCounter); }
    // The current rival is due: its "encounter" is not 0 and below the
    // moves since the last rival (the record's moveCounter).
    bool _Get_RivalEncount();
    // The current square's chip event started; 1 when it has none.
    int _Get_ChipEvent();
    void setNpcBattleEncount(int x, int y);
    void setRivalEcffect();
    void rivalEcffectEnd();
    void npcBattleEncountEnd();
    void gotoBattleScene();
    void setScriptRun3();
    State scriptRun3Wait();
    // An encounter's script over the map: its text when cached, then the
    // title dimmed, the drop list and scrolling held and the music stopped
    // while it plays; released gives them back and uncovers the squares.
    void startEncounterScript(ScriptLayer* layer, const std::string& name);
    void releaseEncounterScript();
    void setEventRaidEffect();
    void eventRaidEffectEnd();
    void setKagamiBattleEncount(int x, int y);
    void setRaidBossEncount(int x, int y);
    void gotoKagamiBattleScene();
    void setMikoShopEncount(int x, int y);
    void mikoShopEncountEnd();
    // Leaving: the reason, the moving state into the record, the record
    // into the game state (with the quest-battle flag when it is a
    // battle's or the kagami page's), then the suspend call.
    void leaveMap(int reason);
    // A kagami symbol still standing on the player's square; null without.
    const MapObj* kagamiHere() const;
    void httpSendSuspend();
    // The stage's and the record's numbers the suspend and finish calls send.
    QuestLeaveRules::SuspendIn progressNumbers() const;
    void httpResponse3(kite::Ref* reply);
    void httpUpdateOK(kite::Ref* reply);
    // The last suspend body sent (for the tests).
    std::string lastSuspendBody;

    // ================= the stage boss and the finish scripts (SceneQuestBoss.cpp) =================
    // The boss on the player's square.
    void callStageBoss();
    // The boss's number and level into the record, its two pictures
    // fetched off the game thread when missing (one after the other; one
    // that cannot be had leaves the animation's own), then its animation
    // over the map and, at its end, stageBossEncountEnd.
    void setStageBossEncount(int x, int y);
    void stageBossEncountEnd();
    // A story script over the map, then scriptRun2Wait: kind 1 the stage's
    // boss script (then the boss battle), 2 the rival's finish script and
    // 3 the met symbol's (then the rewards of the encounter). A script that
    // is not cached is skipped: the layer still runs and ends.
    void setScriptRun2(int kind);
    State scriptRun2Wait();
    // The boss's two pictures ("boss_%05d_c.png", "boss_%05d_n.png").
    static std::string bossPicture(int bossId, char kind);
    // The boss pictures still to fetch, the first one under way.
    std::vector<std::string> bossFetches;
    void fetchBossPicture();
    void bossPictureArrived(kite::Ref* reply);
    void playStageBossEncount();

    // ================= gains (SceneQuestGains.cpp) =================
    // The stage data's level table entry of a level (levelBase the record's levelKey).
    QuestGainRules::LevelInfo _Get_LevelInfo(int level) const;
    // EXP and money into the player and the record; a level-up fills the
    // record's level-up words and sets levelUpPending.
    void _Add_Exp(int exp, int point);
    // Levels while the level's need is below the EXP, then the reached
    // level's maxima (stamina and AP refilled).
    void _Check_LevelUp();
    // A drop into the record's list; false (logged) when its 50 are full.
    bool _Add_Card(uint32_t sequence, const std::string& type, const std::string& name, int rarity, int id, int exp,
                   int quantity, const std::string& hash);

    // ================= greetings and rewards (SceneQuestGreeting.cpp, SceneQuestRewards.cpp) =================
    // The greeting box (effectLayer tag 57) holds its menu (58) with the
    // hello (59) and friend request (60) buttons; the box's slide in is its
    // action 1, the greeted player's leader picture's fade and move its
    // action 2. setFriendEncount, SkipFriendEncount, slideOutFriendPop,
    // _Pop_Message, _Pop_MessageHalf and the rewards are declared above.
    static constexpr int kTagGreetingMenu = 58;
    static constexpr int kTagHelloButton = 59;
    static constexpr int kTagFriendButton = 60;
    static constexpr int kActionGreetingBox = 1;
    static constexpr int kActionGreetingLeader = 2;
    static constexpr int kSeGreeting = 54;
    static constexpr int kSeGreetingCall = 117;
    void _Pop_SlideEndA();
    void _Pop_SlideEndC();
    void greetingBoxGone();
    void greetingArrived(int kind, State next);
    // The three calls: each plays its sound, locks every touch until its
    // reply and works once (its button disabled).
    void _Click_HelloFriend(kite::Ref* item = nullptr);
    void _Click_Hello(kite::Ref* item = nullptr);
    void clickFriend(kite::Ref* item = nullptr);
    bool sendGreetingCall(kite::Ref* item, const std::string& path, const char* body, kite::SEL_CallFuncO reply);
    void httpResponseTicket(kite::Ref* reply);
    void httpResponseEndHello(kite::Ref* reply);
    void httpResponseEndFriend(kite::Ref* reply);
    // A balloon's text of kind 0 to 7.
    std::string balloonText(int kind) const;
    // The greeting call's body: the greeted player's id with every digit.
    std::string greetingBody() const;
    void setGetBadgeEnd();
    void addBadge(const std::string& json);
    void setBtCardGetEffect(const std::string& json);
    void specialBtGetEffectGoList();
    void btCardGetEffectEnd();
    void setGetBattleDropEnd();
    void setKizunaUpEnd();
    void setMikoByeByeEnd();
    // The symbol standing (or met) on the player's square; found false without.
    SymbolInfo symbolHere() const;
    int greetingKind = -1;        // 0 a greeting symbol, 2 a greeting chip, -1 none shown
    ChipInfo::User greetingUser;  // who is greeted
    int rivalDropIndex = 0;       // the rival's next drop to show
    SymbolInfo rewardSymbol;      // the symbol whose bond-up is playing
    bool greetingLocked = false;  // a greeting call holds every touch

    // ================= square effects, drops, EXP and level-ups on screen (SceneQuestEffects.cpp) =================
    // Each presentation plays its animation (in effectLayer unless said
    // otherwise) and goes on from the animation's end; one that cannot be
    // loaded is logged "Create sprite error" and goes on at once, so a
    // missing file never holds the walk.
    // A coloured square (types 4 to 11): its effect flies up from the
    // piece, then masuEffectEnd does what the type says.
    void _Set_MasuEffect(int type);
    void masuEffectEnd();
    // The die square's roll into the record's MasuEffect slots, its icon bar.
    void _Chip_MasuEffectSet();
    int _Get_RandMasu(bool first);
    void masuEffectRollEnd();
    void _Chip_MasuEffect();
    void _Clear_MasuEffect();
    void _Set_ApEffectEnd();
    // The current square's drop, shown and flown to its counter, then stored.
    void _Get_CardEffect(const ChipInfo& at);
    void cardGetEffectGoList();
    void specialGetEffectGoList();
    void cardGetEffectEnd();
    // The AP recovery item: recorded as a drop; the player's AP is not changed.
    void _Set_ApEffect();
    void _Set_ApEffectGo();
    // The purple square's random effect, by the chip's drop kind.
    void _Chip_RandEffectSet();
    void _Chip_RandEffect();
    // The EXP of a square reached (tag 56 in mapContainer), then its level-up.
    void _Exp_EffectStart(int exp, int point);
    void _Exp_EffectEnd();
    void _LevelUp_EffectStart();
    void _LevelUp_EffectEnd();
    // Ends a running level-up display (tag 67): the arrival chain goes on.
    void deleteFriendPopChara2();
    // The great success of a destination chip with "success" 1: its EXP
    // comes after the display.
    void setDaiseikoEffect();
    void daiseikoEffectEnd();
    void deleteDaiseikoChara();
    void deleteDaiseikoChara2();
    // A card lost (nothing selects it): the map shakes and one of the last
    // six drops goes.
    void setCardLostEffect();
    void cardLostEffectEnd();
    // The drop being presented (its square's chip), kept from the
    // presentation's start to its end.
    ChipInfo effectChip;
    QuestGainRules::DropShow effectShow;
    int effectSquareType = 0;                 // the coloured square's type
    int effectRoll = 0, effectRollSlot = 0;   // the die square's roll and its slot
    ChipInfo successChip;                     // the great success's destination
    // A display that ends goes on with the arrival chain: at once when the
    // piece has arrived, else the chain finds the display over on arrival.
    void resumeArrival();
    // Plays data `data` once in `slot` at `at` in `parent` (z order, tag),
    // `end` at its end (with the scene's user-data commands); without the
    // animation or the parent it logs "Create sprite error", runs `end` at
    // once and gives null.
    SSPlayer* playEffect(kite::Node* parent, int slot, int data, const char* const* images, const kite::Vec2& at,
                         int z, int tag, kite::SEL_CallFunc end);

    // ================= the leader's balloon (SceneQuestBalloon.cpp) =================
    // Face 128 jumps in (the die hidden), then the balloon 86 shows a line
    // in label 87: kind 0 the character's list 0 (else message 1131), 7 its
    // list 2 (else 1136), 8 message 1137.
    void _Set_DeckChara(int kind);
    void _Set_MessWindow(kite::Node* node, void* kind);
    void removeDeckChara();
    void clearCharFace();
    std::string leaderLine(int kind) const;
    std::vector<int> balloonsShown;  // the kinds _Set_DeckChara showed, in order

    // ================= the drop list (SceneQuestDropList.cpp) =================
    // The drops so far (the first on top, rows 42 apart) under the EXP and
    // money won; it slides in from the right and out again.
    static constexpr float kDropRowPitch = 42;
    void pushListButton(kite::Ref* item);
    void setListData(const QuestInfo_::Card& drop, int row);
    void listSelClose(kite::Ref* item = nullptr);
    // The slide's end: kind null stops the actions, else the list goes.
    void listSlideEnd(kite::Node* node, void* kind);
    ScrollView* dropListView() const;
    bool listClosing = false;

    // ================= the deck's voices (SceneQuestVoices.cpp) =================
    // The voice list of the deck used's voiced cards, rebuilt at the start;
    // the quest (2000), quest-start (3000), quest-end (3001) and the
    // leader's happy (1000) voices are drawn from it. A deck without voiced
    // cards plays none.
    void voiceCardInfosSetting();
    void vo_quest();
    void vo_quest_start();
    void vo_quest_end();
    // The animation player's "vo_happy" command (installed while the map runs).
    static void vo_happy();
    std::vector<int> deckCards() const;
    std::vector<VoiceCardInfo> voiceCards;
    void playVoice(const std::string& file);
    std::vector<std::string> voicesPlayed;  // the files asked for, in order

    // ================= the dialogs (SceneQuestMenus.cpp) =================
    // MENU, the retire confirmation and the error dialog: one at a time,
    // tag 84 (its button menu 82), over the dark layer, the touches held to
    // it; chip->menuOpen says one is up. While finishing, MENU and retire
    // only close what is open.
    static constexpr int kZDialog = 7;
    // A common window with its title, message, up to two buttons (label,
    // callback on the scene) and a close button, centred, hidden at scale
    // 0, in place of the dialog that was; null (logged) without its frame.
    kite::Node* initAskDialog(int height, int tag, const char* title, const char* message, const char* label1,
                              kite::SEL_MenuHandler selector1, const char* label2, kite::SEL_MenuHandler selector2,
                              bool closeButton);
    void pushMenuButton(kite::Ref* item);
    void menuSelRetire(kite::Ref* item = nullptr);
    void menuSelRetireEnd();
    // Closes whichever dialog is open (when it is shown and not closing).
    void _Menu_SelClose();
    void menuSelCloseEnd();
    // The refusal: message 10 / 16 (tutorial) or 17, its OK leaves the map
    // for the start scene (tutorial) or my page.
    void setErrorDialog();
    void menuSelOK(kite::Ref* item = nullptr);
    void menuSelOKEnd();
    void menuSelCloseButton(kite::Ref* item);
    void menuSelRetireOKButton(kite::Ref* item);
    void openDialog(const kite::Vec2& from, const kite::Vec2& to);
    void closeDialog(const kite::Vec2& to, kite::SEL_CallFunc then);
    void darkLayer(bool on);
    bool dialogClosing = false;  // the dialog's closing animation runs
    bool errorShown = false;     // the error dialog was opened


    // ================= resuming (SceneQuestResume.cpp) =================
    // The stored record fits the map just built: the route at most 200
    // entries, each on the grid, the last on a square, the moving state
    // within its gimmicks' and symbols' ranges. Otherwise the resume data
    // goes (state 0) and the error dialog opens.
    bool _Resume_DataCheck();
    // The record replayed onto the map: trails, lit squares, icons taken,
    // gimmicks fired, the piece and the view on the last square, then the
    // moving state (_Get_MapResumeData).
    void _Resume_Map();
    void _Get_MapResumeData();
    // The opening's end on a resumed map: what the departure left to do.
    void resumeOpeningEnd();
    // The moving state and the record into the game state, saved with `resumeState`.
    void saveResumePoint(int resumeState);

    // ================= the stage's end: cleared or retired (SceneQuestFinish.cpp) =================
    static constexpr int kTagHintWindow = 85;
    static constexpr int kTagHintText = 1;      // in the hint window
    static constexpr int kTagRetireCover = 99;  // the retire's white cover
    // The stage cleared: its animation (none on a finish-page stage), the
    // jingle and voice, then the finish call with status 1.
    State _Set_FinishEffect();
    void _Set_FinishEffectEnd();
    // POST "stages/<id>/finish.json" (status 1 cleared, 2 retired), its
    // body whole; its reply to httpResponse or httpResponse2.
    void httpSendFinish(int status);
    void httpResponse(kite::Ref* reply);
    void httpResponse2(kite::Ref* reply);
    // The stage opens a finish page and the finish reply names one.
    bool _Is_FinishEdge() const;
    bool finishEdgeStage() const;
    void resultRarudHint();
    void toClearEnd(kite::Ref* item);
    // Reason 7 into the record, stored, and the quest result replaces the map.
    State setClearEnd();
    // The retire confirmation's OK: the white cover fades in over 1 s,
    // then menuSelRetireOKEnd sends the finish with status 2.
    void menuSelRetireOK();
    void menuSelRetireOKEnd();
    std::string lastFinishBody;      // the last finish body sent (for the tests)
    picojson::object finishReply;    // the cleared stage's finish reply

    // ================= still to come (SceneQuestLater.cpp) =================
    void _Pop_MessageHalf(int kind);
    void slideOutFriendPop();
    void setFriendEncount(int kind, int x, int y);
    void SkipFriendEncount();
    // Rewards after an encounter (reached from the boss script's end, the
    // greeting's ticket and the resume after a battle or a page).
    void setGetBadge();
    void setGetBattleDrop();
    void setKizunaUp();
    void getTicket();
    void setMikoByeBye();
    void _Pop_Message(int kind);
    // The names of the later parts' calls made so far, in order.
    std::vector<std::string> laterCalls;
    void later(const std::string& name) { laterCalls.push_back(name); }

    // ================= the scene's state =================
    std::unique_ptr<QuestInfo_> questInfo;
    std::unique_ptr<r4QuestChip> chip;
    // Copies of "stage_dat", "gimmick_dat" and "symbol_dat": each text's
    // bytes and a terminating zero byte; empty when the text was.
    std::vector<uint8_t> mapRaw, gimmickRaw, symbolRaw;
    UserProfile* profile = nullptr;
    r4SkeExpBar* expBar = nullptr;
    State state{&SceneQuest::setInitialEffect};
    bool resuming = false;   // the game state held the quest's resume data
    bool mapTouch = false;   // taps on the map window count
    bool dragging = false;   // the touch began in the map window while they did
    bool moved = false;      // the touch moved more than 10 points
    kite::Vec2 touchStart, touchPoint;
    bool waitTap = false;    // a step waits for a tap on the map
    bool finishing = false;  // the cleared stage's finish call is under way
    std::unique_ptr<SimpleAnimation> animation;
    std::unique_ptr<SpriteManager> sprites;
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock;
    QuestStageData stage;    // SQJson, read once

    // The raw arrays as the map's tables read them (text length, no zero byte).
    static RawWords wordsOf(const std::vector<uint8_t>& raw);

    // ---- file-level values shared by the scene's files
    static picojson::object SQJson;            // the stage data
    static UserDeck userDeck;                  // the game state's decks
    static kite::Node* mapContainer;           // tag 1, inside topScrollView
    static kite::Layer* effectLayer;           // over everything
    static kite::Node* mapLayer;               // holds the map sprite
    static ScrollView* topScrollView;          // 320 x 205, the area picture
    static ScrollView* mapScrollView;          // 320 x 240, the map
    static bool tutorialRunning;
    static TutorialLayer* tutorialGuide;
    static int guideCharacterId;               // the deck leader's character: the guide's lines
    static int guideCardId;                    // and picture
    static ScriptLayer* scriptLayer;           // the start or boss script (owned by the scene)
    static ScriptLayer* rivalScriptLayer;      // a rival's script (owned by the scene)
    static int scriptKind;
    static float legDuration;                  // 0.4 s
    static float gimmickTurnDuration;          // 0.1 s
    static float symbolMoveDuration;           // 0.1 s

    // ---- small node helpers the scene's files share
    static void setMenuItemEnabled(kite::Node* scene, int menuTag, int itemTag, bool on);
    static void show(kite::Node* parent, int tag, bool visible);

    // ---- nodes other code finds
    kite::Sprite* mapSprite() const;
    kite::Node* squareLayer() const;

private:
    int gimmickEnds_ = 0;     // gimmicks of this step still turning
    int symbolEnds_ = 0;      // symbols of this step still moving
    bool appearCalls_ = false;  // a reveal's animation will call hiddenUppearEffectEnd
    void clearFileLevel();
    void freeScript(ScriptLayer*& layer);
    static inline SceneQuest* owner_ = nullptr;  // the scene the file-level values belong to
    bool refused_ = false;
};

}  // namespace mivet
