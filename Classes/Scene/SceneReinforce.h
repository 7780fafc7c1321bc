// The reinforce scene: the player strengthens one owned card, the base, by
// fusing up to 20 other owned cards, the materials, into it on the game
// server. It fetches the candidates and their costs, lets the player pick a
// base and materials from filtered, sorted grids, checks the money, posts
// the composition and hands over to the server's page of the outcome.
//
//   gameData::getInstance()->reinforceCardId = 41;   // optional: the base to start with
//   SceneRoutes::replace(SceneId::Reinforce);
//
// Modes (updateScene): 0 load (GET "compositions", then the candidates',
// buttons' and rewards' pictures), 1 base list, 2 material list, 3 filter
// window, 4 top screen, 5 execute (POST "compositions/%d/execute", then the
// web page scene at the game server + "return_url"). Steps inside a mode:
// 0 build, 1 wait for the slide-in, 2 idle (the only step in which buttons
// act), 3 to 6 the top screen's popups, 99 leaving, 100 switching. Leaving
// the base list for the top screen asks GET "/compositions/%d/elements"
// (leading "/" and all) for the materials' costs and waits for them.
//
// Split by concern: SceneReinforce.cpp (scene, modes, server),
// SceneReinforceConfirm.cpp (top screen and popups), SceneReinforceLists.cpp
// (base and material lists, card panels, card detail),
// SceneReinforceFilter.cpp (filter window, indicators). What it knows and
// decides without a screen is ReinforceModel's; where things go,
// ReinforceLayout's; what the server says, ReinforceCodec's.
//
// Node tags. The scene: background, header 500108 and footer 500109 (z
// 100), the dimming layer 500104 (z 100), the top view 134, the base view
// 1, the material view 100 (z 0), the filter window 117, popups 500103 and
// the card detail 500107 (z 200), the choice window 1202 (z 200), the
// download queue (z 10000). The top view: menu 135, compose pictures 307
// and 308, material prompt 306, skill icons 301 (leader), 303 (unique), 302
// (free). The list views: grids 8 and 108, scroll bars 500000, panels 12
// and 113, menus 2 and 101, labels 13 and 110 to 116, pictures 400 to 404,
// indicators 500 to 536. Grid containers: pictures 5000 + entry, menus
// tagged by entry, the base marker 10000, material markers 500001 + slot,
// the focus frame 500100.
//
// Server-named pictures (banners, type 24; reward icons, type 0 paths)
// load only through the resource manager, which refuses names that are
// not plain; server texts are shown as texts, never used as formats.
//
// Ownership: nodes belong to the tree; the scene owns its model, its touch
// lock and the download queue (allocated with new). Game thread only:
// update, menus, actions and reply callbacks.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "Common/FairyCardInfo.h"
#include "Scene/FilterState.h"
#include "Scene/ReinforceModel.h"
#include "engine/Types.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class GlobalFotter;
class MenuItemSpriteEx;
class ResourcesDownloadLayer;
class SortWindow;
class r4StatusBar;
namespace kite {
class LabelTTF;
class Layer;
class Menu;
class Node;
class Sprite;
}  // namespace kite

namespace mivet {

class ReainforceScrollViewMenu;

// The list views' grids and the reward popup's list.
inline const kite::Size viewSizeBase(320, 182);
inline const kite::Size viewSize(320, 200);
inline const kite::Size popupViewSize(273, 200);

class SceneReinforce : public zephraBase::ZPScene<SceneReinforce> {
public:
    static constexpr const char* kSceneName = "mivet::SceneReinforce";
    typedef ReinforceEventReward EventReward;

    enum Mode { MODE_LOAD = 0, MODE_BASE = 1, MODE_SOZAI = 2, MODE_FILTER = 3, MODE_TOP = 4, MODE_EXECUTE = 5 };
    enum Step {
        STEP_BUILD = 0, STEP_SLIDE_IN = 1, STEP_IDLE = 2, STEP_REWARD_POPUP = 3, STEP_WARNING_POPUP = 4,
        STEP_POPUP_OPEN = 5, STEP_POPUP_CLOSED = 6, STEP_LEAVE = 99, STEP_SWITCH = 100,
    };
    // Where a list view goes when it is left.
    enum Exit { EXIT_NONE = 0, EXIT_TOP = 1, EXIT_FILTER = 2 };

    // ---- scene tags
    static constexpr int kTagBackground = 500110;
    static constexpr int kTagHeader = 500108;
    static constexpr int kTagFooter = 500109;
    static constexpr int kTagDimming = 500104;
    static constexpr int kTagPopup = 500103;
    static constexpr int kTagPopupList = 500106;
    static constexpr int kTagPopupFrameButton = 500105;
    static constexpr int kTagScrollBar = 500000;
    static constexpr int kTagCardDetail = 500107;
    static constexpr int kTagChoiceWindow = 1202;
    static constexpr int kTagDownload = 500111;
    // ---- the top view
    static constexpr int kTagTopView = 134, kTagTopMenu = 135;
    static constexpr int kTagTopBackground = 300;
    static constexpr int kTagSkillLeader = 301, kTagSkillFree = 302, kTagSkillUnique = 303;
    static constexpr int kTagTopBasePanel = 304, kTagTopBasePicture = 305;
    static constexpr int kTagMaterialPrompt = 306, kTagCompose = 307, kTagComposeActive = 308;
    static constexpr int kTagTopCostLabel = 111;
    static constexpr int kButtonCompose = 136, kButtonBase = 137, kButtonMaterials = 138;
    static constexpr int kButtonEventLeft = 139, kButtonEventCentre = 140;
    static constexpr int kPopupOk = 0, kPopupCancel = 1;
    // ---- the list views
    static constexpr int kTagBaseView = 1, kTagBaseMenu = 2, kTagBaseGrid = 8, kTagBasePanel = 12, kTagNoBase = 13;
    static constexpr int kButtonBaseSort = 3, kButtonBaseDecide = 4, kButtonBaseBack = 5, kButtonBaseDetail = 7;
    static constexpr int kTagSozaiView = 100, kTagSozaiMenu = 101, kTagSozaiGrid = 108, kTagSozaiPanel = 113;
    static constexpr int kButtonSozaiSort = 102, kButtonSozaiDecide = 103, kButtonClearAll = 104,
                         kButtonSelectAll = 105, kButtonSozaiBack = 106, kButtonSozaiDetail = 107;
    static constexpr int kTagCountLabel = 110, kTagCostCaption = 111, kTagCostLabel = 112, kTagFullCount = 114,
                         kTagShortCost = 115, kTagNoSozai = 116;
    static constexpr int kTagCountCaption = 109;
    static constexpr int kTagDecide = 400, kTagDecideActive = 401, kTagBack = 402, kTagSelectAll = 403,
                         kTagClearAll = 404, kTagSlotPicture = 405;
    static constexpr int kTagEntryPicture = 5000;  // + entry
    static constexpr int kTagBaseMarker = 10000;
    static constexpr int kTagSozaiMarker = 500001;  // + slot
    static constexpr int kTagFocus = 500100;
    // ---- the filter window
    static constexpr int kTagFilterWindow = 117, kTagFilterMenu = 118;
    static constexpr int kButtonFilterOk = 119, kButtonHideMax = 120, kButtonLevelOne = 121, kButtonMaterialOnly = 122,
                         kButtonHideDeck = 123, kButtonHideFree = 124, kButtonHideTwins = 125, kButtonRarity = 126,
                         kButtonSortOrder = 128, kButtonElementAll = 130, kButtonElementPower = 131,
                         kButtonElementTechnique = 132, kButtonElementSpeed = 133;
    static constexpr int kTagRarityLabel = 127, kTagSortLabel = 129;
    static constexpr int kTagFilterBackground = 200;  // in the window
    static constexpr int kTagCheckOn = 0;             // a check box's "on" picture
    static constexpr int kTagCheckBoxBase = 1000;     // + the box's button tag: its picture in the window
    // ---- indicators on both list views
    static constexpr int kTagIndicatorBg = 500, kTagIndicatorElement = 501, kTagIndicatorMaterialOnly = 505,
                         kTagIndicatorHideDeck = 507, kTagIndicatorLevelOne = 509, kTagIndicatorTwins = 511,
                         kTagIndicatorFreeSkill = 513, kTagIndicatorMaxLevel = 515, kTagIndicatorSort = 521;
    // ---- messages, sounds, geometry
    static constexpr int kMusic = 2;
    static constexpr int kMsgCount = 1216, kMsgCost = 1217, kMsgNoBase = 1218, kMsgWarning = 1220,
                         kMsgNoSozai = 1222, kMsgSortCaption = 1223, kMsgHideMax = 1224, kMsgRarityCaption = 1225,
                         kMsgLevelOne = 1226, kMsgMaterialOnly = 1227, kMsgHideDeck = 1228, kMsgHideFree = 1229,
                         kMsgHideTwins = 1230, kMsgRarityFirst = 1207;
    static constexpr int kCancelSE = 3;
    static constexpr float kSlideSeconds = 0.1f;
    static constexpr int kZView = 0, kZBars = 100, kZPopup = 200, kZDownload = 10000;
    static constexpr const char* kTopPath = "compositions";

    SceneReinforce();
    ~SceneReinforce() override;

    // ---- the template's operations
    void initScene() override;
    void termScene() override;
    void updateScene(float dt);

    // ---- modes (updateScene)
    void loadProc();
    void KyokaBase();
    void KyokaSozai();
    void KyokaFilter();
    void KyokaConfirm();
    void KyokaResult();

    // ---- server
    void httpTop();
    void httpTopResponse(kite::Ref* reply);
    void httpCoinset();
    void httpCoinsetResponse(kite::Ref* reply);
    void httpResult();
    void httpResultResponse(kite::Ref* reply);
    // Ends the scene and opens the game server's page at path (nothing for
    // a null path): the whole URL, however long.
    void toWebView(const char* path);
    void loadCardImage();
    int isLoading();

    // ---- rules (the model's)
    void calcCoin() { model_.calcCoin(); }
    int checkConfirm() const { return model_.checkConfirm(); }

    // ---- top screen and popups
    void createComfirm();
    void setComfirmBaseMivet(const FairyCardInfo& card);
    void createEventPopup();
    void createConfirmPopup();
    void pushConfirmBt(kite::Ref* sender);
    void pushConfirmPopup(kite::Ref* sender);
    void funcPopupOut();

    // ---- card lists
    void createKyokaView();
    void createSozaiView();
    void updateKyokaList();
    void updateSozaiList();
    void updateKyokaScrollView(bool initial);
    void updateSozaiScrollView(bool initial);
    void pushKyokaBt(kite::Ref* sender);
    void pushSozaiBt(kite::Ref* sender);
    void pushKyokaScrollView();
    void pushSozaiScrollView();
    bool setSozai(const FairyCardInfo& card) { return model_.setSozai(card); }
    int getSozaiSelectIndex() const { return model_.getSozaiSelectIndex(); }
    int checkSozaiSetIndex(int userFairyId) const { return model_.checkSozaiSetIndex(userFairyId); }
    void allSelect(bool select);
    void switchAllBt(bool showSelectAll);
    void checkBox();
    void setCardSelect(int index, bool placed);
    void checkCursor(int index);
    kite::Node* addLayerBaseMivet(const FairyCardInfo& card);
    void setKyokaBaseTop();
    void addLayerSozaiTop(int index);
    void setCardDetail(const FairyCardInfo& card);
    void funcCardDetail(kite::Ref* sender = nullptr);
    void removeCardDetail();
    // An invisible button of the size centred at the position.
    static MenuItemSpriteEx* createDummyButton(const kite::Vec2& position, const kite::Size& size);

    // ---- filters
    void sozaiSettingInit();
    void motoSettingInit();
    bool checkFilterSettingMoto(const FairyCardInfo& card) const { return model_.checkFilterSettingMoto(card); }
    bool checkFilterSettingSozai(const FairyCardInfo& card) const { return model_.checkFilterSettingSozai(card); }
    bool checkFilterSozaiLimitbreak(const FairyCardInfo& card) const { return model_.checkFilterSozaiLimitbreak(card); }
    bool cmpFilter(const FilterState& filter) const { return model_.cmpFilter(filter); }
    void createFilterView();
    void addFilterCheckBox(kite::Node* window, kite::Menu* menu, int tag, const char* text, const kite::Vec2& at);
    void pushFilterBt(kite::Ref* sender);
    void pushSortRair(kite::Ref* sender);
    void pushSortType(kite::Ref* sender);
    void setFilterVisible();
    void setSortVisible(bool baseView);

    // ---- observers (and the tests' handles)
    ReinforceModel& model() { return model_; }
    const ReinforceModel& model() const { return model_; }
    int getMode() const { return mode_; }
    int getStep() const { return step_; }
    int getNextMode() const { return nextMode_; }
    int getExit() const { return exit_; }
    int getMadeEntries() const { return made_; }
    int getPressedPopupButton() const { return pressedButton_; }
    bool isTopReceived() const { return topReceived_; }
    bool isCostsReceived() const { return costsReceived_; }
    bool isResultReceived() const { return resultReceived_; }
    bool isGridTaller() const { return gridTaller_; }
    kite::Node* getView(int tag) const { return getChildByTag(tag); }
    ReainforceScrollViewMenu* getGrid() const;  // the open list view's
    r4StatusBar* getHeader() const;
    GlobalFotter* getFooter() const;
    SortWindow* getChoiceWindow() const;
    ResourcesDownloadLayer* getDownloadLayer() const { return downloadLayer_; }

private:
    // ---- list protocol
    void listStep(bool base);
    void slideView(kite::Node* view, float toX, bool in);
    void viewSlidIn();
    void viewSlidOut();
    void leaveList(bool base);
    void emptyGrid(kite::Node* view, int gridTag);
    void updateScrollView(bool base, bool initial);
    void makeEntry(bool base, int i);
    void placeBaseMarker(int i);
    void updateScrollBar(kite::Node* view, int gridTag);
    void showIndicators(kite::Node* view, bool baseView);
    void addIndicators(kite::Node* view, bool baseView);
    void setHeaderForLists();
    void forgetGridNodes();
    ReainforceScrollViewMenu* gridOf(bool base) const;
    kite::Node* gridContainer(bool base) const;
    // ---- top screen
    void popupStep();
    void removePopup();
    void addFrameButton(kite::Node* window, float windowWidth);
    void addTopLabels(kite::Node* view);
    // ---- filter window
    void openChoiceWindow(bool rarity);
    void closeChoiceWindow(bool rarity);
    // ---- shared pieces
    kite::Node* addPicture(kite::Node* parent, const char* name, const kite::Vec2& at, int z, int tag,
                           const kite::Vec2& anchor = kite::Vec2(0.5f, 0.5f));
    kite::LabelTTF* addLabel(kite::Node* parent, const std::string& text, float size, const kite::Vec2& at,
                             const kite::Vec2& anchor, int tag, int z = 10);
    void setDimming(bool shown);
    void removeDownloadLayer();

    ReinforceModel model_;
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    ResourcesDownloadLayer* downloadLayer_ = nullptr;
    int mode_ = MODE_LOAD;
    int step_ = STEP_BUILD;
    int nextMode_ = MODE_TOP;
    int exit_ = EXIT_NONE;
    bool topReceived_ = false;
    bool costsReceived_ = false;
    bool resultReceived_ = false;
    bool slidIn_ = false;
    bool slidOut_ = false;
    bool popupOut_ = false;
    int pressedButton_ = -1;
    bool gridTaller_ = false;
    bool choiceOpen_ = false;
    bool terminated_ = false;
    // The open grid: entries 0 .. made_ - 1 exist; its markers (nodes of
    // the grid's container, forgotten whenever the container is emptied or
    // the view rebuilt).
    int made_ = 0;
    std::array<kite::Node*, ReinforceModel::kSlots> markers_{};
    kite::Node* focus_ = nullptr;
    kite::Node* baseMarker_ = nullptr;
};

}  // namespace mivet
