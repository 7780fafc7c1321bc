// The arena hub: the player's arena rank, record, points and combo timer,
// the rank, reward, reward-detail and history windows, and the challenge
// that starts an arena battle with AP, a free rank or a free attack.
//
//   SceneRoutes::replace(SceneId::BattleArena);   // the footer, the battle, the deck scene, my page...
//
// Entry: the owned cards are refreshed ("user_cards"), then GET
// "battle_arena" is asked; its reply (ArenaReply, a failure reply reads as
// all zeros and is shown so) drives a per-frame machine:
//   0 waiting for the reply -> 1 the music and the optional entry-button
//   image download -> (2 "tutorial_01.sc" on the first visit, then
//   "tutorials/read_demo?tutorial_demo_id=0") -> 3 the hub: combo timer,
//   window upkeep, the deck panel.
// A cancelled download in state 1 goes back to my page (nothing is built
// yet that could be shown).
//
// Ways out, each through the navigation unit (termScene runs first): the
// battle (entry dialog OK, or an AP recovery item used), the deck organize
// scene, the point exchange, my page (header back), the help page and the
// shop page (web pages: termScene runs before the page opens). The busy flag
// lets help, point exchange and deck start one transition only.
//
// Defence histories: the highest defence id of the reply is compared with
// the id the player saw last ("save_battle_arena"/"last_history_id",
// {"last_def_his_id": id}); newer rows make the badge count. Opening the
// defence tab saves the highest id as seen. A saved id ahead of every row
// is lowered to the highest one, only when the reply has rows.
//
// The views and windows (the second half of the methods below) are built
// in SceneBattleArenaViews.cpp; the flow, the reply and the dialogs in
// SceneBattleArena.cpp.
//
// Node tags. The scene's children: fade layers 0 to 6 (tag = z = index;
// 0 the top view, header (tag 2) and footer (tag 3); 1 the windows'
// dimming; 2 the windows by their node tags), the item-use dialog tag 4,
// the entry dialog tag 5 (z 11000000) over its dimming tag 1000, the deck
// panel tag 6 (z 200), the download layer (z 10000000), the script layer
// (z 90000).
//
// Ownership: nodes belong to the tree; the scene owns the touch lock and
// the script layer (allocated with new, deleted when done). Every call runs
// on the game thread: the update, touches, menu, action and reply
// callbacks.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Battle/ArenaReplyCodec.h"
#include "Common/OrderTable.h"
#include "engine/Types.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class ResourcesDownloadLayer;
class ScriptLayer;
class ScrollView;
class r4StatusBar;
namespace kite {
class LabelTTF;
class Sprite;
}  // namespace kite

namespace mivet {

class SceneBattleArena : public zephraBase::ZPScene<SceneBattleArena> {
public:
    static constexpr const char* kSceneName = "mivet::SceneBattleArena";

    // ---- reply records (ArenaReplyCodec)
    typedef ArenaReply::HTTP_INFO_TOP HTTP_INFO_TOP;
    typedef ArenaReply::HTTP_INFO_RANKS HTTP_INFO_RANKS;
    typedef ArenaReply::HTTP_INFO_RANKS_REWARDS HTTP_INFO_RANKS_REWARDS;
    typedef ArenaReply::HTTP_INFO_RANKS_STAY_REWARDS HTTP_INFO_RANKS_STAY_REWARDS;
    typedef ArenaReply::HTTP_INFO_ATTACK_HISTORIES HTTP_INFO_ATTACK_HISTORIES;
    typedef ArenaReply::HTTP_RECOVERY HTTP_RECOVERY;

    // ---- states of updateScene
    static constexpr int kStateWaitReply = 0;
    static constexpr int kStateDownload = 1;
    static constexpr int kStateTutorial = 2;
    static constexpr int kStateHub = 3;

    // ---- the scene's children
    static constexpr int kFadeLayers = 7;         // tags and z 0 to 6
    static constexpr int kTagFadeTop = 0;         // top view, header, footer
    static constexpr int kTagFadeDark = 1;        // the windows' dimming
    static constexpr int kTagFadeWindows = 2;     // the windows
    static constexpr int kTagHeader = 2;          // in fade layer 0, z 10
    static constexpr int kTagFooter = 3;          // in fade layer 0, z 10
    static constexpr int kTagItemUse = 4;         // ItemUseView, z 200
    static constexpr int kTagEntryDialog = 5;     // z 11000000; also the recovery dialog
    static constexpr int kTagDeckPanel = 6;       // z 200
    static constexpr int kTagDark = 1000;         // DarkLayer under a dialog or the deck panel
    static constexpr int kTagDialogMenu = 89;     // the entry dialog's buttons
    static constexpr int kTagScriptLock = 90000;  // the touch lock's tag during the script
    static constexpr int kZEntryDialog = 11000000;
    static constexpr int kZDownload = 10000000;
    static constexpr int kZScript = 90000;
    // ---- window types and their nodes (children of fade layer 2)
    static constexpr int kWindowHistory = 0;
    static constexpr int kWindowReward = 1;
    static constexpr int kWindowRank = 2;
    static constexpr int kWindowRewardDetail = 3;
    static constexpr int kTagHistoryWindow = 20140419;
    static constexpr int kTagRewardWindow = 20140420;
    static constexpr int kTagRankWindow = 20140421;
    static constexpr int kTagRewardDetailWindow = 20140422;
    static constexpr int kTagWindowScroll = 998;      // in the history and rank windows
    static constexpr int kTagWindowScrollBar = 999;   // in every window with a list
    static constexpr int kTagDetailHolder = 15;       // the reward detail's layer holding its scroll view
    static constexpr int kTagDetailScroll = 218;      // in kTagDetailHolder
    // ---- top view (child tag 0 of fade layer 0) and its nodes
    static constexpr int kTagTopView = 0;
    static constexpr int kTagBalloon = 0;            // in the top view
    static constexpr int kTagTopDefenceBadge = 17;   // in the top view
    static constexpr int kTagHistoryDefenceBadge = 32;  // in the history window
    // Top-view buttons (layout rows of "battle_arena_top.ini").
    static constexpr int kButtonDeck = 13;
    static constexpr int kButtonExchange = 12;
    static constexpr int kButtonHelp = 11;
    static constexpr int kButtonEntry = 8;
    static constexpr int kButtonEntryRankUp = 9;
    static constexpr int kButtonHistory = 2;
    static constexpr int kButtonReward = 3;
    static constexpr int kButtonRank = 4;
    static constexpr int kButtonLeader = 14;
    static constexpr int kMusicArena = 12;            // AppSoundPlayer music id
    static constexpr int kTutorialDemoId = 0;
    static constexpr const char* kMusicFile = "BGM_BattleAreana.m4a";
    static constexpr const char* kTutorialScript = "tutorial_01.sc";

    SceneBattleArena();
    ~SceneBattleArena() override;

    // ================= flow and server (SceneBattleArena.cpp) =================
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;
    void initScene() override;
    void termScene() override;

    void initSceneCardLoaded();
    void httpStart();
    void httpStartResponse(kite::Ref* reply);
    // The same from the reply's text (null: only the reply-arrived flag).
    void applyStartReply(const char* text);
    void updateScene(float dt);
    void initScene2();

    // ---- challenge
    void selectChallenge(kite::Ref* sender = nullptr);
    void createEntryDialog();
    void pushEntryDialog(kite::Ref* sender);
    void removeEntryDialog();
    void entryExcute();
    void callUseItemWindowEnd();

    // ---- deck panel
    void toMyDeck(kite::Ref* sender = nullptr);
    void createMyDeck();
    void myDeck();
    void closeMyDeck();

    // ---- ways out
    void selectHelp(kite::Ref* sender = nullptr);
    void selectVchip(kite::Ref* sender = nullptr);
    void toDeck(kite::Ref* sender = nullptr);
    void backSceneMypage(kite::Ref* sender = nullptr);
    void setBackFunc(int kind);

    // ---- tutorial
    void demoEnd(kite::Ref* reply);

    // ---- the AP recovery dialog (no screen opens it)
    void createRecoveryDialog();
    void pushRecoveryDialog(kite::Ref* sender);
    void removeRecoveryDialog();
    void httpStartUseItem();
    void httpUseItemResponse(kite::Ref* reply);
    void createRecoveryDialogOK();
    // One label, or three side by side when the text holds two "#" marks
    // (the middle part coloured); the node's size is (total width, size + 1).
    kite::Node* setLabelColorTag(const std::string& text, int size);

    // ---- replies nothing asks for (empty)
    void httpConfirmResponse(kite::Ref* reply);
    void httpResultResponse(kite::Ref* reply);
    void httpExchangeResponse(kite::Ref* reply);
    void httpExchangeResultResponse(kite::Ref* reply);
    void httpItemUseResponse(kite::Ref* reply);

    // ---- defence bookkeeping
    // The defence tab was opened: the highest id is saved and becomes the
    // seen id, the new-defence count becomes 0 (the badges are the views').
    void markDefencesSeen();
    // Writes {"last_def_his_id": id} to the save database.
    static void saveSeenDefenceId(int64_t id);

    // ---- what tests and the host read
    int getState() const { return state_; }
    bool isReplyArrived() const { return httpResponse_; }
    bool isCardLoaded() const { return cardLoaded_; }
    bool isBusy() const { return busy_; }
    const HTTP_INFO_TOP& getInfo() const { return info_; }
    int64_t getMaxDefenceId() const { return maxDefHisId_; }
    int64_t getSeenDefenceId() const { return lastDefHisId_; }
    int64_t getNewDefenceCount() const { return newDefCount_; }
    bool isStayRewardEnabled() const { return stayRewardEnabled_; }
    bool isRankBonusEnabled() const { return rankBonusEnabled_; }
    const std::vector<HTTP_INFO_RANKS_REWARDS>& getRankUpRewards() const { return rankUpRewards_; }
    int getWindowType() const { return windowType_; }
    bool isDeckPanelOpen() const { return deckPanelOpen_; }
    ScriptLayer* getScriptLayer() const { return scriptLayer_; }
    ResourcesDownloadLayer* getDownloadLayer() const { return downloadLayer_; }
    kite::LabelTTF* getComboTimerLabel() const { return comboTimerLabel_; }
    // The entry-button image the top view uses: the reply's name when it
    // is a safe plain file name, else "" (the built-in image).
    std::string entryButtonImage() const;
    // The header (fade layer 0's child tag 2), null before the views exist.
    r4StatusBar* getHeader() const;

    // ================= views and windows (SceneBattleArenaViews.cpp) =================
    void createBattleArenaTop();
    void visibleBattleArenaTop(bool visible);
    kite::Node* createNumber(int value, int font);
    // A label of the views and windows ("Arial"), placed and coloured.
    static kite::LabelTTF* viewLabel(const std::string& text, float size, const kite::Vec2& at,
                                     const kite::Vec2& anchor,
                                     const kite::Color3B& colour = kite::Color3B(255, 255, 255));
    void rankUpAnimSet(kite::Node* node);
    void rankDownAnimSet(kite::Node* node);
    void rankUpAnimEnd();
    void rankDownAnimEnd();
    kite::Sprite* getSpriteByContentIdAndType(int contentId, const std::string& type);
    void toRank(kite::Ref* sender = nullptr);
    void toReward(kite::Ref* sender = nullptr);
    void toHistory(kite::Ref* sender = nullptr);
    void toRewardDetail(kite::Ref* sender = nullptr);
    void backReward(kite::Ref* sender = nullptr);
    void backArenaTopSub(kite::Ref* sender = nullptr);
    void backArenaTop(kite::Ref* sender = nullptr);
    void visibleRank(bool visible);
    void visibleReward(bool visible);
    void visibleRewardDetail(bool visible);
    void visibleHistory(bool visible);
    void invisibleRank();
    void invisibleReward();
    void invisibleRewardDetail();
    void invisibleHistory();
    ScrollView* getRankScrollView();
    ScrollView* getRewardDetailView();
    ScrollView* getHistoryView();
    void layerBaseDark(bool dark);
    void createWindowClose(kite::Node* layer, kite::SEL_MenuHandler callback);
    int rewardDetailSwitchTag(int tag);
    void rewardDetailSelectedTab(int tab);
    void checkRewardDetailCellTouch(const kite::Vec2& point);
    void createRewardDetail();
    void createRank();
    void createReward();
    void createHistory();
    void changeHistoryContents(bool attack);
    void changeHistoryContentsAttack(kite::Ref* sender = nullptr);
    void changeHistoryContentsDeffence(kite::Ref* sender = nullptr);
    void transitionWindowZoom(bool open, int type);
    void transitionWindowZoomCallback();
    // State 3's window upkeep, every frame: the rank window's scroll view
    // fitted to its zoom, the windows' scroll bars following their views,
    // the next-rank emblem tinted while the rank button is pressed.
    void fitRankScrollView();
    void updateWindowScrollBars();
    void tintNextRankEmblem();
    // The window node of a type (child of fade layer 2), null when absent.
    kite::Node* getWindowNode(int type);

private:
    void setState(int state);
    void startDownloads();
    void pollDownloads();
    void startTutorial();
    // The hub built and taking touches (the game's moment "arena-hub-idle").
    void hubIdle();
    void updateComboTimer();
    void leaveForWebPage(const std::string& url);
    kite::Node* fadeLayer(int index) const;

    // ---- members, in the hub's order
    HTTP_INFO_TOP info_;
    bool httpResponse_ = false;  // the "battle_arena" reply arrived
    int32_t useItemId_ = 0;      // the recovery item in use
    std::string useItemName_;
    std::string useItemType_;
    int32_t useItemBeforeAp_ = 0;
    int32_t useItemAfterAp_ = 0;
    bool cardLoaded_ = false;
    int32_t state_ = kStateWaitReply;
    int64_t maxDefHisId_ = 0;   // the highest defence id of the reply
    int64_t lastDefHisId_ = 0;  // the last one the player saw (save database)
    int64_t newDefCount_ = 0;   // defences newer than the seen id
    bool busy_ = false;
    int32_t windowType_ = kWindowHistory;  // the open window
    kite::Size rankViewSize_;
    kite::Size rankContentSize_;
    OrderTable topTable_;     // "battle_arena_top.ini"
    OrderTable detailTable_;  // "btl_list_pos.ini"
    kite::LabelTTF* comboTimerLabel_ = nullptr;  // null until the top view makes it
    kite::Node* popupWindow_ = nullptr;          // the entry or recovery dialog
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    ScriptLayer* scriptLayer_ = nullptr;
    ResourcesDownloadLayer* downloadLayer_ = nullptr;  // states 0 and 1 only
    std::vector<HTTP_INFO_RANKS_REWARDS> rankUpRewards_;
    bool deckPanelOpen_ = false;
    bool stayRewardEnabled_ = false;
    bool rankBonusEnabled_ = false;

    // ---- kept for the views
    kite::Size historyViewSize_;
    kite::Size historyContentSize_;
};

}  // namespace mivet
