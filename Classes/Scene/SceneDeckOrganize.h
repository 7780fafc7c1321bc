// The deck organize scene: the five decks in the deck panel (UserDeckView)
// and, in organize mode, the strip of owned cards (DeckScrollView) under
// them. Confirm mode: the pages swipe, a card opens its detail, the main,
// offensive and defensive deck are chosen, the auto deck fills the shown
// deck (posted at once, mode 2). Organize mode: cards are dragged from the
// strip into slots, between slots and out of the deck, the strip is
// filtered and sorted, the deck cleared; save posts every complete deck
// (mode 1), stop throws the changes away. Leaving posts every complete
// deck again (mode 0), whatever the way out.
//
//   SceneRoutes::setDeckReturnTarget(2);           // 2 my page, 3 quest select, else the arena
//   SceneRoutes::replace(SceneId::DeckOrganize);
//
// Entry: the quest select's event id is kept aside (gameData::eventId back
// to 0; return target 3 puts it back); GET "user_cards"; a download queue
// (display mode 4) fetches the stored decks' and the owned cards' pictures
// and sound effects 21 to 23; the reply starts the per-frame machine:
//   0 the queue ends -> 1 confirm panel -> 2 the deck panel -> 3 its staged
//   build -> 4 the main deck shown -> 5 the organize panel and the strip ->
//   6 footer, header, music; the deck tutorial ("tutorial_03.sc") when the
//   player's demo flag 2 is set (7, then GET "tutorials/read_demo?
//   tutorial_demo_id=2") -> 8 the confirm buttons live -> 9 the strip, the
//   sort window and the save button each frame.
//
// Node tags. The scene: the root layer 0, the loading animation -9998 (z
// 999, animation 4 in slot 1023), the download queue (z 1000), the script
// layer 90000 (z 90000), a common window 12345 (z 300) over its dark layer
// 12344 (z 299). The root: the deck panel 0 (z 400; y -82 in confirm mode,
// 0 in organize mode), the strip 1 (z 290 at (0, 20)), the sort window 2
// (z 500) and its dark layer 3 (z 499), the organize panel 5 and the
// confirm panel 6 (z 200), the footer -9996 (z 300) holding the header
// -9997, the list arrows (kTagLeftArrow, kTagRightArrow; z 291), the
// no-card label (kTagNoCard, z 200), the floating drag menu (kTagFloating,
// z 1000).
//
// Posts go asynchronously through the client (busy indicator, its own
// retry dialog); their answers are not read. The leave post is queued in
// termScene before the pending callbacks are forgotten, so it is sent
// after any save still on its way (one worker keeps their order). A
// repeat is harmless: the server stores the same decks again.
//
// Ownership: nodes belong to the tree; the scene owns its touch lock, the
// script layer and the download queue (allocated with new). Game thread
// only: update, touches, menu, action and reply callbacks.
#pragma once
#include <memory>
#include <string>

#include "Common/OrderTable.h"
#include "Common/UserDeck.h"
#include "Common/UtilFunc.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class CardDetail;
class DeckDragMenu;
class DragMenu;
class ResourcesDownloadLayer;
class ScriptLayer;
class SortWindow;
class SpriteButton;
class UserDeckView;
class r4StatusBar;
class GlobalFotter;
class SSPlayer;
namespace kite {
class LabelTTF;
class Layer;
class Sprite;
}  // namespace kite

namespace mivet {

class DeckScrollView;

// Where the deck organize scene goes when it is left.
enum DeckReturnTarget { DECK_RETURN_ARENA = 0, DECK_RETURN_MYPAGE = 2, DECK_RETURN_QUEST_SELECT = 3 };

class SceneDeckOrganize : public zephraBase::ZPScene<SceneDeckOrganize> {
public:
    static constexpr const char* kSceneName = "mivet::SceneDeckOrganize";

    // Where the scene goes when it is left (DeckReturnTarget): 2 my page, 3
    // quest select, any other value the arena hub. Set by the scene that
    // opens it (SceneRoutes::setDeckReturnTarget). Game thread only.
    static int _directJump;

    // ---- states of updateScene
    enum {
        STATE_DOWNLOAD = 0, STATE_CONFIRM_PANEL = 1, STATE_DECK_PANEL = 2, STATE_DECK_BUILD = 3, STATE_MAIN_DECK = 4,
        STATE_ORGANIZE_PANEL = 5, STATE_BARS = 6, STATE_TUTORIAL = 7, STATE_BUTTONS = 8, STATE_IDLE = 9,
        STATE_WAIT = -1,
    };
    // ---- tags
    static constexpr int kTagRoot = 0;
    static constexpr int kTagLoading = -9998;
    static constexpr int kTagScript = 90000;
    static constexpr int kTagWindow = 12345;
    static constexpr int kTagWindowDark = 12344;
    static constexpr int kTagWindowMenu = 12346;
    static constexpr int kTagPanel = 0;       // in the root
    static constexpr int kTagList = 1;
    static constexpr int kTagSort = 2;
    static constexpr int kTagSortDark = 3;
    static constexpr int kTagOrganize = 5;
    static constexpr int kTagConfirm = 6;
    static constexpr int kTagFooter = -9996;
    static constexpr int kTagHeader = -9997;  // in the footer
    static constexpr int kTagLeftArrow = 7;
    static constexpr int kTagRightArrow = 8;
    static constexpr int kTagNoCard = 9;
    static constexpr int kTagFloating = 10;
    static constexpr int kTagSortLabel = 300;  // in the organize panel
    // ---- buttons (layout boxes they replace)
    static constexpr int kButtonSave = 0, kButtonStop = 1, kButtonSort = 15;
    static constexpr int kButtonTabAll = 23, kButtonTab1 = 22, kButtonTab2 = 21, kButtonTab3 = 24;
    static constexpr int kButtonOrganize = 1, kButtonAuto = 0;  // confirm panel
    static constexpr int kBoxLeftArrow = 3, kBoxRightArrow = 2;
    // ---- geometry, sounds, files
    static constexpr float kConfirmY = -82;
    static constexpr int kLoadingSlot = 1023;
    static constexpr int kLoadingAnimation = 4;
    static constexpr int kMusic = 2;
    static constexpr int kTutorialDemo = 2;
    static constexpr int kTitle = 3;
    static constexpr int kMarqueeKind = 5;
    static constexpr int kSeSave = 23, kSeStop = 3, kSeTab = 4, kSeDrop = 21, kSeClear = 22, kSeAuto = 23,
                         kSeReturn = 3, kSeCancel = 3;
    static constexpr int kNoCardMessage = 1246;
    static constexpr int kAutoTitle = 1146, kAutoText = 1147, kClearTitle = 1039, kClearText = 1040;
    static constexpr float kAutoMargin = 24, kClearMargin = 31;
    static constexpr const char* kOrganizeLayout = "deck_organize_scroll.ini";
    static constexpr const char* kConfirmLayout = "deck_organize_confirm.ini";
    static constexpr const char* kTutorialScript = "tutorial_03.sc";
    static constexpr const char* kPostPath = "decks/bulk_update.json";

    SceneDeckOrganize();
    ~SceneDeckOrganize() override;

    // ---- the template's operations
    void initScene() override;
    void termScene() override;
    virtual void initSceneIni();
    void updateScene(float dt);
    void demoEnd(kite::Ref* reply);

    // ---- modes
    void toDeckConfirm();
    void toDeckOrganize(kite::Ref* sender = nullptr);

    // ---- save, stop, auto deck, clear
    void pushSaveBtn(kite::Ref* sender = nullptr);
    void pushSaveBtnEnd(kite::Ref* reply);
    void stopOrganize(kite::Ref* sender = nullptr);
    void autoDeckCopy(kite::Ref* sender = nullptr);
    void autoDeckCopySub(kite::Ref* sender = nullptr);
    void autoDeckCopyEnd(kite::Ref* reply);
    void clearDeck(kite::Ref* sender = nullptr);
    void clearDeckSub(kite::Ref* sender = nullptr);

    // ---- common windows
    void exitWindow(kite::Ref* sender = nullptr);
    void exitWindowSub(bool sound);
    void exitWindowFinishCallback();
    void createWindow(const UtilFunc::BundleCommonWindowDesc& desc);
    // The auto deck's and the clear's window: a text title, a left-aligned
    // message narrowed by margin, OK (ok) and cancel (exitWindow).
    UtilFunc::BundleCommonWindowDesc confirmWindow(int title, int text, float margin, kite::SEL_MenuHandler ok);

    // ---- sort and filter
    void visibleSort(kite::Ref* sender = nullptr);
    void setSortType(kite::Ref* sender = nullptr);
    void listChangeAll(kite::Ref* sender = nullptr) { listChangeSub(0, true); }
    void listChange1(kite::Ref* sender = nullptr) { listChangeSub(1, true); }
    void listChange2(kite::Ref* sender = nullptr) { listChangeSub(2, true); }
    void listChange3(kite::Ref* sender = nullptr) { listChangeSub(3, true); }
    void listChangeSub(int tab, bool toStart);

    // ---- the strip
    void setCardList();
    void resetScroll();
    void checkListNum();
    void listDragUpdate();
    void changeFromListToDeck(int slot, const FairyCardInfo& card);
    void toCardDetailForList();
    void disableTouchMode();
    void enableTouchMode();

    // ---- the save button and the server
    void saveButtonCheck();
    bool saveButtonCheckSub() const;
    void setSaveBtnEnable(bool on);
    void saveDeck();
    std::string createDeckJson(int deck, int mode) const;
    void postDeck(bool synchronous, kite::SEL_CallFuncO callback, const std::string& body);

    // ---- ways out
    void toSceneArena(kite::Ref* sender = nullptr);
    void toSceneBattle();

    // ---- accessors
    UserDeckView* getUserDeckView() const;
    DeckScrollView* getDeckScroll() const;
    kite::Node* getLayer(int tag) const;
    DeckDragMenu* getDeckMenu(int slot) const;
    CardDetail* getCardDetail() const;
    UserDeckSub getCurrentDeckSub(int slot) const;
    int getState() const { return state_; }
    int getFilterTab() const { return filterTab_; }
    bool isDragLocked() const { return dragLock_; }
    int getSavedEventId() const { return savedEventId_; }
    const UserDeck& getBackupDeck() const { return backupDeck_; }
    SpriteButton* getButton(int panelTag, int buttonTag) const;
    kite::Node* getOpenWindow() const;
    SortWindow* getSortWindow() const;
    DragMenu* getFloatingMenu() const;

private:
    void createDeckConfirm();
    void createDeckScroll();
    void setOrganizeButtonsEnabled(bool on);
    void removeScriptLayer();
    void removeDownloadLayer();
    void startTutorial();
    SpriteButton* replaceByButton(kite::Node* layer, const OrderTable& table, int box, kite::SEL_MenuHandler handler,
                                  int se);

    UserDeck backupDeck_;
    UtilFunc::CompFairyFunc sortCompare_ = nullptr;
    kite::LabelTTF* sortLabel_ = nullptr;
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    OrderTable organizeTable_;
    OrderTable confirmTable_;
    kite::Node* window_ = nullptr;
    int filterTab_ = 0;
    kite::Sprite* leftArrow_ = nullptr;
    kite::Sprite* rightArrow_ = nullptr;
    kite::LabelTTF* noCardLabel_ = nullptr;
    ResourcesDownloadLayer* downloadLayer_ = nullptr;
    int state_ = STATE_WAIT;
    ScriptLayer* scriptLayer_ = nullptr;
    SSPlayer* loading_ = nullptr;
    bool dragLock_ = false;
    int savedEventId_ = 0;
    bool terminated_ = false;
};

}  // namespace mivet
