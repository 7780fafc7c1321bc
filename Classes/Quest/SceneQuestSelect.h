// Quest select: where every stage starts. The player scrolls the areas of
// the game or of an event in the list window (the area map above it), opens
// an area, picks one of its stages, then a supporter, and the stage starts
// in the quest map.
//
//   SceneRoutes::replace(SceneId::QuestSelect);   // my page's quest button, the footer, the quest result...
//   gameData::getInstance()->eventId = 5;         // before: open the event's lists (taken on entry)
//
// Entry (0.1 s after initScene, _Init_Scene): the event id is taken from
// gameData::eventId, which becomes 0; then one of four ways
// (QuestSelectRules::entryBranch): a stage under way resumes, the tutorial
// plays its first stage, a player over the card limit sees only the
// too-many-cards popup, everyone else gets the lists: the owned cards are
// refreshed ("user_cards"), the deck copied, and "stages" asked (the server
// chooses the first list).
//
// One list at a time (AreaList): a reply is read (AreaListReader), its files
// queued (the list queue, tag 4, which alone takes touches meanwhile), then
// the list is laid out with its last active row centred and selected. The
// centred row follows the scroll (checkListCellMoved, every frame); a
// settled scroll snaps to the nearest row (autoSnap). A tap on the centred
// row opens it: an area its stage list, a stage the stage start; a tap on
// another row scrolls it to the centre. Each move between lists runs
// mapTransition (the list background played backwards, touch off, a cover)
// and requests the next list; the stage list's back button goes back to
// its area list. A cancelled list download leads to my page.
//
// Touches: the scene layer's own handlers, while the scene's touch flag is
// on (set once a list is laid out, cleared by every move); a touch that
// travels more than 10 points along x or along y is no tap.
//
// The library reports moments (engine/Screenshot.h) a touch script waits
// for: "quest-select-list" each time a laid-out list starts taking taps
// (after its cover, or after the story it played), "quest-select-supporters"
// each time the supporter screen shows its rows, "quest-start-saved" once a
// started stage is saved.
//
// Ways out, each through the navigation unit: my page (clickBack, fading to
// black first, and a cancelled download), the deck organize scene
// (_Click_Deck: it comes back here, to the same event), the quest map (a
// stage's downloads done), the start scene, web pages.
//
// Node tags and z orders: the constants below. The download queues are
// tagged 4 (kTagQueue), which no other layer of the scene carries, so the
// touch lock leaves touch to them alone.
//
// A chosen stage: the stamina checks (the recovery-item dialog when short,
// the stamina error window above the maximum), the supporter screen (the
// stage's supporters, one group a tab, in the order the save database
// keeps; a supporter's details), the final check, the start call (its
// reply the stage data: the game state set, the stamina lowered, the quest
// saved with resume state 1), the stage's files, the quest map. A start
// reply that is no stage goes the way of a failed request (the error
// dialog; nothing taken or saved).
//
// Sources: the flow, touches and navigation here (SceneQuestSelect.cpp);
// the lists (SceneQuestSelectList.cpp); the area map and the end of a
// layout (SceneQuestSelectMap.cpp); the area reward, the stories and the
// event links (SceneQuestSelectStory.cpp); the supporters
// (SceneQuestSelectHelper.cpp); the stamina checks, the final check, the
// stage start, resume, the tutorial and the too-many-cards popup
// (SceneQuestSelectStart.cpp). Decisions apart from nodes: QuestSelectRules,
// QuestSelectMapRules, HelperListRules, QuestStartRules; the stage's files: QuestStageDownloads.
//
// Ownership: nodes belong to the tree. The scene owns its touch lock, its
// two script layers and its three download queues (each made with new,
// deleted when done). The lists live inside the object. Every call runs on
// the game thread: the entry, the update, touches, actions, replies.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/UserDeck.h"
#include "Common/VoiceCardInfo.h"
#include "Quest/AreaList.h"
#include "Quest/HelperList.h"
#include "engine/ScrollView.h"
#include "zephra/base/scene/StateScene.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class GlobalFotter;
class ResourcesDownloadLayer;
class ScriptLayer;
class r4StatusBar;
class DarkLayer;
namespace kite {
class Menu;
}

class SceneQuestSelect : public zephraBase::ZPScene<SceneQuestSelect>, public kite::ScrollViewDelegate {
public:
    static constexpr const char* kSceneName = "SceneQuestSelect";

    // ---- the scene's children (tags from 100; 4 is the queues')
    static constexpr int kTagQueue = 4;            // every download queue (display mode 4), z 6
    static constexpr int kTagAreaSelectBg = 100;
    static constexpr int kTagBottomBg = 101;
    static constexpr int kTagMapView = 102;        // 320 x 190 at (0, 267), moved by the scene only
    static constexpr int kTagMapBackground = 103;  // holder at (0, 267)
    static constexpr int kTagMapOverlay = 104;     // holder at (0, 267), does not scroll
    static constexpr int kTagListView = 105;       // 320 x 170 at (0, 100)
    static constexpr int kTagCover = 106;          // the scene's black cover
    static constexpr int kTagSupporterBg = 107;    // "cmm_bg2.jpg"; the tab backgrounds follow
    static constexpr int kTagSupporterTabBg = 108;
    static constexpr int kTagSupporterTabTop = 109;
    static constexpr int kTagSupporterTabUnder = 110;
    static constexpr int kTagSupporterLabel = 111;  // the text of an empty group
    static constexpr int kTagSupporterTabs = 112;   // the six tab images: 112 + 2 x tab (+1: inactive)
    static constexpr int kTagSupporterView = 120;  // 283 x 240 at (20, 90)
    static constexpr int kTagSupporterBar = 121;   // at (300, 110)
    static constexpr int kTagListRoof = 122;
    static constexpr int kTagListFloor = 123;
    static constexpr int kTagDark = 124;
    static constexpr int kTagHeader = 125;
    static constexpr int kTagFooter = 126;
    static constexpr int kTagButtonMenu = 127;     // story and deck buttons
    static constexpr int kTagBackMenu = 128;       // the stage list's back button, in a menu at (0, 267)
    static constexpr int kTagTitlePlate = 129;
    static constexpr int kTagEventMenu = 130;
    static constexpr int kTagListBackground = 131;  // animation 70 on an area list
    static constexpr int kTagMapCover = 132;        // over the map at the end of a layout
    static constexpr int kTagFade = 133;            // clickBack's fade to black
    static constexpr int kTagStoryLayer = 134;
    static constexpr int kTagHelperButtons = 135;   // the supporter screen's deck and sort buttons
    static constexpr int kTagHelperPop = 136;       // a supporter's details
    static constexpr int kTagSortWindow = 137;
    static constexpr int kTagFinalCheck = 138;
    static constexpr int kTagStaminaError = 139;
    static constexpr int kTagItemUse = 140;         // the recovery-item dialog
    static constexpr int kTagDeckOver = 141;        // the too-many-cards popup
    static constexpr int kTagStartFade = 142;       // the final check's fade to black, kept until the map
    static constexpr int kTagTutorialBar = 143;     // the header that fetches the player record in the tutorial
    static constexpr int kTagTutorialLayer = 144;
    static constexpr int kTagEventPop = 145;        // the links popup
    static constexpr int kTagRewardDark = 146;      // the area reward's black layer
    static constexpr int kTagRewardAnim = 147;      // animation 71
    // ---- children of a supporter row (in the supporter content; the row's tag is its index)
    static constexpr int kTagHelperCard = 1;
    // ---- children of a row (tag: its index, in the list content)
    static constexpr int kTagRowSelected = 1;
    static constexpr int kTagRowPlain = 2;
    static constexpr int kTagRowMark = 3;           // clear mark or new animation
    static constexpr int kTagRowName = 4;
    static constexpr int kTagRowGauge = 5;
    // ---- z orders
    static constexpr int kZBackground = 0;
    static constexpr int kZMap = 1;
    static constexpr int kZList = 2;
    static constexpr int kZFrame = 3;
    static constexpr int kZBars = 4;
    static constexpr int kZStory = 5;
    static constexpr int kZQueue = 6;
    static constexpr int kZCover = 7;
    static constexpr int kZItemUse = 200;
    static constexpr int kZSortWindow = 500;
    // ---- animations (number, slot)
    static constexpr int kAnimNew = 60;
    static constexpr int kSlotNew = 384;            // + row index
    static constexpr int kAnimListBackground = 70;
    static constexpr int kSlotListBackground = 0;
    // the area map's (a slot + row index; past 64 rows they meet, so the
    // pieces are kept by kind and row, never looked up by slot)
    static constexpr int kAnimStageMarker = 61, kSlotStageMarker = 128;
    static constexpr int kAnimGauge = 62, kSlotGauge = 256;
    static constexpr int kAnimSelection = 63, kSlotSelection = 64;
    static constexpr int kAnimCursor = 64, kSlotCursor = 320;
    static constexpr int kAnimExtraMarker = 65;       // in kSlotStageMarker + i
    static constexpr int kAnimEvent = 66, kSlotEvent = 2;
    static constexpr int kAnimEventPressed = 67, kSlotEventPressed = 3;
    static constexpr int kAnimReward = 71, kSlotReward = 1;
    static constexpr int kUVTableStage = 4;
    static constexpr int kMusicDefault = 2;
    static constexpr int kSeSelect = 12;            // the centre moved; one supporter row scrolled
    static constexpr int kSeTap = 2;
    static constexpr float kSupporterRowPitch = 66;
    static constexpr float kFirstListCover = 0.2f;  // seconds the map stays covered after the first layout
    static constexpr int kMessageNoSupporter = 1234;
    static constexpr int kSupporterTitle = 1;
    static constexpr const char* kListMoment = "quest-select-list";
    static constexpr const char* kSupportersMoment = "quest-select-supporters";

    SceneQuestSelect();
    ~SceneQuestSelect() override;

    // ================= the scene (SceneQuestSelect.cpp) =================
    void initScene() override;
    void termScene() override;
    void scrollViewDidScroll(kite::ScrollView* view) override;
    void scrollViewDidZoom(kite::ScrollView* view) override;
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;

    void _Init_Scene(float dt);
    void _Update_QSScene(float dt);
    StateScene<SceneQuestSelect> setIdle();
    // The owned cards are in: the deck copy, then the first list.
    void _Callback_HttpCardData();

    // ---- navigation
    void clickBack(kite::Ref* sender = nullptr);
    void _Select_Mypage();
    void _Goto_Title();
    void _Click_Deck(kite::Ref* sender = nullptr);
    void _Map_FadeEnd(kite::Node* node, void* parent);
    void listSlideEnd(kite::Node* node, void* data);
    void userDataCallback(kite::Node* player, void* data);

    // ================= the lists (SceneQuestSelectList.cpp) =================
    void _Get_HttpAreaList();
    void _Callback_HttpAreaList(kite::Ref* reply);
    // The same from the reply's text.
    void applyAreaListReply(const char* text);
    void setAreaList(AreaList& list, int selectedId);
    void setAreaListCell(const AreaCell& record, int index);
    void _Clear_AreaList();
    void setListFrame(bool on);
    void setListSelect(kite::Node* row, bool on);
    static int _Get_SelectIndex(const AreaList& list, int id);
    void checkListCellTouch(AreaList& list, const kite::Vec2& point);
    void checkListCellMoved(AreaList& list);
    void autoSnap();
    void _Check_ListCellClick(AreaList& list, const kite::Vec2& point);
    // kind -1: the supporter screen. then: the follow-up (a member of this scene).
    void mapTransition(int kind, AreaList& list, int selectedId, kite::SEL_CallFunc then);
    void _Click_AreaBack(kite::Ref* sender = nullptr);
    void _Display_Button(AreaList& list);

    // ================= area map (SceneQuestSelectMap.cpp); reward, stories, links (SceneQuestSelectStory.cpp) =================
    void setAreaMapCell(const AreaCell& record, int index);
    // The map's background and path lines; its place for the selection; the
    // map following row index; the map pieces hidden while the centre moves.
    void setMapBackground(AreaList& list);
    void setMapPosition(AreaList& list, int selectedIndex);
    void followMap(AreaList& list, int index);
    // The markers and overlays of every row but keep (-1: all).
    void hideMapSelection(AreaList& list, int keep);
    void hideMapCursor();
    // A tap on the selected row of an area list: the map scrolls to it.
    void scrollMapToRow(AreaList& list, int index);
    // Leaving a list: the cursor and path lines, and a stage list's markers,
    // gauges, boss panels and overlays.
    void hideMapPieces(AreaList& list, bool stageList);
    void setEventButton(AreaList& list);
    // The end of a layout: the map cover, then mapTouchEnable.
    void coverMap(bool firstList);
    void mapTouchEnable();
    // The area reward, the story-complete tutorial, a prologue or an
    // epilogue when due; true when one of them started.
    bool playPendingStory();
    void setBadgeCompAnime();
    void setBadgeCompAnimeEnd();
    void clickStorySt(kite::Ref* sender = nullptr);
    void clickStoryEd(kite::Ref* sender = nullptr);
    void clickStoryComp(kite::Ref* sender = nullptr);
    void _Click_Event(kite::Ref* sender = nullptr);
    // item: a banner or button of the popup (its tag: link x 4 + 0 banner, 1 or 2 a button).
    void _Click_EventLink(kite::Ref* item);
    void clickEventPopClose(kite::Ref* sender = nullptr);
    void clickEventPopCloseEnd();

    // ================= supporters (SceneQuestSelectHelper.cpp) =================
    // The stage is recorded in the game state, the lists leave, the supporters are asked.
    void _Select_Helper();
    void _http_GetHelper();
    void _Callback_GetHelper(kite::Ref* reply);
    // The same from the reply's text (null: no reply, nothing changes).
    void applyHelperReply(const char* text, size_t length);
    // The stored reply alone, without its downloads (a benchmark's tabs).
    void setHelperReply(const picojson::object& reply) { helperReply_ = reply; }
    void _Display_HelperList();
    void _Display_HelperButton();
    void _Set_HelperListData(HelperList& list, int mask);
    // 0 others, 1 friends, 2 members; -1 hides the tabs and lists nothing.
    void _Set_HelperTab(int tab);
    void _Sort_HelperList(int order);
    void _Sort_HelperListLoginTime();
    void _Sort_HelperListRegist();
    void _Sort_HelperListTrademark();
    void _Sort_HelperListLv();
    void _Sort_HelperListAtk();
    void _Sort_HelperListHp();
    void _Sort_HelperListPoint();
    // Count friends (members) into the scene; the sum of their points.
    int _Get_HelperFriendPoint();
    int _Get_HelperMemberPoint();
    void _Set_HelperList(HelperList& list);
    void _Set_HelperCell(const HelperCell& record, int index);
    void _Clear_HelperList();
    void _Check_HelperCellTouch(HelperList& list, const kite::Vec2& point);
    void _Check_HelperCellClick(HelperList& list, const kite::Vec2& point);
    void clickSort(kite::Ref* sender = nullptr);
    void clickSortOK(kite::Ref* sender = nullptr);
    void _Set_HelperPop(HelperList& list);
    void _Click_HelperPopOK(kite::Ref* sender = nullptr);
    void _Click_HelperPopClose(kite::Ref* sender = nullptr);
    void _Callback_HelperPopOKEnd();
    void _Callback_HelperPopClose();
    void _Click_HelperBack(kite::Ref* sender = nullptr);
    void _Callback_HelperBack();

    // ================= the stage start, resume, tutorial (SceneQuestSelectStart.cpp) =================
    // A tap on the selected stage: the stamina checks, then the supporters.
    void checkStageStart(const AreaCell& stage);
    void maxStaminaError();
    void maxStaErrorClose(kite::Ref* sender = nullptr);
    void maxStaErrorCloseEnd();
    void setDeckOverPopup();
    void initAskDialog();
    void clickCancel(kite::Ref* sender = nullptr);
    void clickRetry(kite::Ref* sender = nullptr);
    // sell: the card sale page, else the reinforce scene.
    void menuSelClose(bool sell);
    void menuSelCloseEnd1();
    void menuSelCloseEnd2();
    void _Display_FinalCheck(AreaList& list, HelperList& supporters);
    void _Click_FinalCheckOK(kite::Ref* sender = nullptr);
    void _Callback_FinalCheckOK();
    void _Click_FinalCheckClose(kite::Ref* sender = nullptr);
    void _Callback_FinalCheckClose();
    void _Get_HttpStage();
    void _Callback_HttpStage(kite::Ref* data);
    static picojson::object _Get_SupportData(const HelperCell& record);
    // The stage-start queue over the stage in the game state.
    void _Download_Data();
    void _Resume_Stage(float dt);
    void _Callback_ResumeStage(float dt);
    void Init_Tutorial(kite::Ref* reply);
    void _Init_Tutorial();
    // The header's refresh after the tutorial's player record: its script starts.
    void _Callback_TutorialUserInfo();
    void _Update_Tutorial(float dt);
    void _Get_HttpTutorialStage();
    void _Callback_HttpTutorialStage(kite::Ref* data);
    void _Finish_Tutorial();

    // ================= what tests and the host read =================
    AreaList& getAreaList() { return areaList_; }
    const picojson::array& getLinks() const { return links_; }
    const UserDeck& getDeckCopy() const { return deck_; }
    int getListKind() const { return listKind_; }
    int getPathId() const { return pathId_; }
    int getSelectedId() const { return selectedId_; }
    int getEventId() const { return eventId_; }
    bool isAreaBackLocked() const { return areaBackLock_; }
    bool acceptsTouches() const { return touchEnabled_; }
    bool isSnapping() const { return snapping_; }
    bool isMusicStarted() const { return musicStarted_; }
    ResourcesDownloadLayer* getListQueue() const { return listQueue_; }
    kite::ScrollView* getListView() const { return listView_; }
    kite::ScrollView* getMapView() const { return mapView_; }
    kite::ScrollView* getSupporterView() const { return helperView_; }
    r4StatusBar* getHeader() const { return header_; }
    // Row index of the list content (null when none).
    kite::Node* getRow(int index) const;
    HelperList& getHelperList() { return helperList_; }
    int getSortOrder() const { return sortOrder_; }
    int getHelperTab() const { return helperTab_; }
    int32_t getFriendCount() const { return friendCount_; }
    int32_t getMemberCount() const { return memberCount_; }
    ResourcesDownloadLayer* getHelperQueue() const { return helperQueue_; }
    ResourcesDownloadLayer* getStageQueue() const { return stageQueue_; }
    ScriptLayer* getTutorialLayer() const { return tutorialLayer_; }
    ScriptLayer* getStoryLayer() const { return storyLayer_; }
    // The area map's pieces of row index (null when none).
    kite::Node* getMapMarker(int index) const;   // marker 63, boss panel or area placeholder
    kite::Node* getMapPicture(int index) const;  // stage marker 61/65 or area picture
    kite::Node* getMapGauge(int index) const;
    kite::Node* getMapOverlay(int index) const;
    kite::Node* getMapCursor() const { return mapCursor_; }
    const std::vector<kite::Node*>& getPathLines() const { return pathLines_; }
    kite::Node* getMapBackgroundPicture() const { return mapPicture_; }
    // Supporter row index of the supporter content (null when none).
    kite::Node* getHelperRow(int index) const;
    // The screen's parts but the header and the footer (which ask the
    // server for the player record): the backgrounds, the map, the list
    // window, the supporter screen's hidden parts, the list frame, the
    // dimming layer. The entry builds them once; a benchmark alone.
    void buildListWindow();

private:
    void buildParts();
    // The header (back button to clickBack, the ticker, its refresh running
    // the footer's gacha count) and the footer.
    void buildBars(bool headerTouch);
    void buildSupporterParts();
    // The entry after the resume check: the tutorial, the too-many-cards
    // popup or the lists.
    void enterWithoutResume();
    // A start reply (text or bytes) as stage data; false (refused) when it is none.
    bool takeStageReply(kite::Ref* data, const char* path, const char* body, kite::SEL_CallFuncO again,
                        picojson::object& stage);
    void showHelperButtons(bool shown);
    void setHelperTouch(bool on);
    void dropQueue(ResourcesDownloadLayer*& queue);
    // A queue that has ended (done or cancelled) is dropped, giving the
    // touches it held back first; its end, or 0 while it runs.
    int takeFinished(ResourcesDownloadLayer*& queue, bool heldTouches);
    void dropScript(ScriptLayer*& layer);
    void scrollListTo(int index, bool animated);
    void selectRow(kite::Node* row, bool selected, float scale);
    kite::Rect rowBox(const kite::Node* row) const;
    void playListMusic();

    // ---- members, in the scene's order
    StateScene<SceneQuestSelect> state_;
    AreaList areaList_;
    picojson::array links_;            // the list reply's "links"
    HelperList helperList_;
    picojson::object helperReply_;     // the supporters reply, whole
    int32_t friendCount_ = 0;
    int32_t memberCount_ = 0;
    int32_t sortOrder_ = 0;            // 0 ... 6
    int32_t helperTab_ = -1;
    UserDeck deck_;                    // the player's deck when the lists were asked for
    int32_t listKind_ = 0;             // QuestListKind
    int32_t pathId_ = 1;               // the id in the list path
    int32_t selectedId_ = -1;          // -1: the list's default row
    int32_t eventId_ = 0;
    bool areaBackLock_ = false;        // a chosen stage is moving on to the supporters
    bool touchEnabled_ = false;
    bool touchDown_ = false;
    bool moved_ = false;
    kite::Vec2 touchBegan_;
    kite::Vec2 touchNow_;
    bool snapping_ = false;
    float lastOffset_ = 0;             // the list's offset at the last scroll report
    float lastHelperOffset_ = 0;       // the supporter list's, at its last tick
    bool musicStarted_ = false;
    bool mapCovered_ = false;          // a layout has covered the map once
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    std::vector<VoiceCardInfo> voices_;
    ScriptLayer* storyLayer_ = nullptr;
    ScriptLayer* tutorialLayer_ = nullptr;
    ResourcesDownloadLayer* stageQueue_ = nullptr;
    ResourcesDownloadLayer* listQueue_ = nullptr;
    ResourcesDownloadLayer* helperQueue_ = nullptr;

    // ---- area map: the pieces of each row, by kind (owned by the tree;
    // forgotten with the holders' children in _Clear_AreaList)
    struct MapPiece {
        kite::Node* marker = nullptr;   // selection marker, boss panel or area placeholder
        kite::Node* picture = nullptr;  // stage marker or area picture
        kite::Node* gauge = nullptr;
        kite::Node* overlay = nullptr;  // in the overlay holder
    };
    MapPiece mapPieces_[AreaList::kMaxRecords];
    kite::Node* mapCursor_ = nullptr;
    kite::Node* mapPicture_ = nullptr;  // the list's background (or its placeholder)
    std::vector<kite::Node*> pathLines_;
    void forgetMapPieces();
    const MapPiece* mapPiece(int index) const;
    void showOverlay(int index, bool atOnce);
    void placeCursor(int index, bool animated, bool enabled);
    void playStory(const char* file);
    // The popup's links: what each menu item opens (empty: nothing).
    std::vector<std::string> linkPages_;

    // ---- nodes of the screen parts (owned by the tree)
    kite::ScrollView* mapView_ = nullptr;   // the game's scroll views (Widgets/ScrollView.h)
    kite::Node* mapHolder_ = nullptr;
    kite::Node* mapBackground_ = nullptr;
    kite::Node* mapOverlay_ = nullptr;
    kite::ScrollView* listView_ = nullptr;
    kite::Node* listHolder_ = nullptr;
    kite::ScrollView* helperView_ = nullptr;
    kite::Node* helperBar_ = nullptr;
    DarkLayer* dark_ = nullptr;
    r4StatusBar* header_ = nullptr;
    GlobalFotter* footer_ = nullptr;
};
