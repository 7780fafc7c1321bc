// The quest result: what a cleared stage gave. Dropped cards, ovals and
// items are put on the result panel one after the other as animations, the
// cards are turned over (new ones fly to the middle first), cards the server
// fused into one of the player's cards are absorbed into it, and an
// information window lists everything else the finish reply reports. The
// next button then offers a friend request to a supporter who is not yet a
// friend, and the scene leaves for quest select or a page the server named.
//
//   SceneRoutes::replace(SceneId::QuestResult);   // the quest map's finish, start-up at state 10/11, a page
//
// Everything shown comes from the game state: the finish reply
// (gameData::questJson[2]), the supporter's record (questJson[1], only when
// the supporter is no friend), the quest record's drop rows and the
// tutorial flag. The entry (0.1 s after initScene) copies them into the
// statics below; resume state 11 skips the screen and goes back to the
// tutorial at once.
//
// Order: white fade-out and the downloads; in the tutorial without
// small-area rewards the ending story; then the passes, each moved on only
// by an animation's end (a pass whose animation cannot be loaded moves on as
// if it had ended): card put, item put (at most five), card open with the
// enhancement markers, the automatic enhancement (once per entry, last
// first); the info window; the next button; fade to white; the friend
// request; quest select or the page in "next_url". A touch makes every later
// put start at its skip frame and lets running animations jump to theirs.
//
// Decisions apart from nodes live in QuestResultRules (drop marks, places,
// which animation, the ways out).
//
// Sources: the scene and its passes (SceneQuestResult.cpp); the info window
// (SceneQuestResultInfo.cpp); the friend request (SceneQuestResultFriend.cpp).
//
// Ownership: nodes belong to the tree. The scene owns its touch lock, its
// download queue (until its downloads end) and its event rewards. Game
// thread only: the entry, the update, touches, actions, replies.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Common/MessageFormat.h"
#include "Quest/QuestResultRules.h"
#include "zephra/base/scene/StateScene.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class FadeLayer;
class QuestInfo_;
class ResourcesDownloadLayer;
class SSPlayer;
class ScriptLayer;
class TutorialLayer;
class r4StatusBar;
namespace kite {
class Layer;
class Node;
class Ref;
class ScrollView;
}  // namespace kite

class SceneQuestResult : public zephraBase::ZPScene<SceneQuestResult> {
public:
    static constexpr const char* kSceneName = "SceneQuestResult";

    // One of the finish reply's "event_rewards".
    struct EventReward {
        static constexpr int32_t kText = 1;       // the message alone
        static constexpr int32_t kIcons = 2;      // the icons alone
        static constexpr int32_t kIconsText = 3;  // the icons, then the message
        int32_t type = 0;
        std::string message;                 // may carry colour tags
        std::vector<std::string> imageIcons;  // resource paths
    };

    // A card the server enhanced with dropped cards.
    using AutoEnhance = QuestResultRules::Enhance;
    static constexpr int kAutoEnhanceRoom = static_cast<int>(QuestResultRules::kEnhanceRoom);

    // ---- the scene's children
    static constexpr int kTagStory = 1;        // the ending story's script layer, z 2
    static constexpr int kTagBackground = 2;
    static constexpr int kTagStoryBackdrop = 3;  // z 1
    static constexpr int kTagFade = 4;         // z 1 (z 2 on the friend screen)
    static constexpr int kTagPanel = 6;        // 283 x 170 at (20, 90)
    static constexpr int kTagInfoWindow = 7;
    static constexpr int kTagNextMenu = 9;     // also the friend window's menu
    static constexpr int kTagFriendWindow = 11;
    static constexpr int kTagHeader = 12;
    static constexpr int kTagFooter = 13;
    static constexpr int kTagDark = 14;
    static constexpr int kTagTitle = 15;       // message 1041
    // ---- children of the result panel
    static constexpr int kTagEnhanced = 10;    // the enhanced card
    static constexpr int kTagDrop = 128;       // + drop row
    // Markers and absorbed cards have a range of their own: with 138 + row a
    // row's marker would carry the tag of the card ten rows later.
    static constexpr int kTagMarker = 1128;    // + drop row
    // ---- children of the info window
    static constexpr int kTagInfoBar = 8;
    static constexpr float kInfoBarLength = 230;

    // ---- animations (number) and slots
    static constexpr int kAnimTitle = 59;
    static constexpr int kAnimPutNormal = 53;
    static constexpr int kAnimPutRare = 54;
    static constexpr int kAnimPutItem = 52;
    static constexpr int kAnimOpenNormal = 47;
    static constexpr int kAnimOpenNormalNew = 49;
    static constexpr int kAnimOpenRare = 50;
    static constexpr int kAnimOpenRareNew = 51;
    static constexpr int kAnimMarker = 55;
    static constexpr int kAnimAbsorbed = 56;
    static constexpr int kAnimEnhanced = 57;
    static constexpr int kUVTableSuccess = 10;
    static constexpr int kSlotEnhanced = 1;
    static constexpr int kSlotTitle = 2;
    static constexpr int kSlotDrop = 3;        // + drop row
    // With 13 + row the marker slots would meet the put slots of row 10 and
    // later; they start past every drop row (50) instead.
    static constexpr int kSlotMarker = 60;     // + drop row
    static constexpr int kSkipFrame = 9;
    static constexpr int kMusicMain = 2;
    static constexpr int kSeSlide = 16;
    static constexpr int kMessageTitle = 1041;
    static constexpr int kMessageFriendTitle = 1057;
    static constexpr int kMessageNoSkill = 1058;
    static constexpr int kMessageFriendsFull = 1059;
    static constexpr int kTutorialMessageStart = 45;
    static constexpr int kTutorialMessageNext = 46;

    SceneQuestResult();
    ~SceneQuestResult() override;

    // ================= the scene (SceneQuestResult.cpp) =================
    void initScene() override;
    void termScene() override;
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;

    void initScene2(float dt);
    void updateScene(float dt);
    StateScene<SceneQuestResult> setIdle();
    void slideSound();
    bool isHidden_item(int32_t id) const;
    // The drops' new and auto flags and the auto-enhance entry from the finish reply.
    void setCardStatus();
    void setResult();
    void userDataCallback(kite::Node* player, void* data);
    // The enhanced card's user data, with the result panel as their target.
    void panelUserDataCallback(kite::Node* player, void* data);
    void clearEventRewards();
    // The finish reply's event rewards (clearjson_obj) into the list the
    // downloads and the info window take them from.
    void readEventRewards();

    // ---- the passes
    void setCardAddEffect();
    void cardAddEffectEnd();
    void setItemAddEffect();
    void itemAddEffectEnd();
    void setCardOpenEffect();
    void cardOpenEffectEnd();
    void setAutoEnhance();
    void setAutoEnhanceEnd();

    // ---- the next button and the ways out
    void setNextButton();
    void clickNext(kite::Ref* sender = nullptr);
    void clickNextTutorial(kite::Ref* sender = nullptr);
    void nextFadeEnd();
    // A message of the master data filled through MessageFormat, at most
    // 255 bytes cut on a character.
    static std::string message(int id, const char* fallback, std::initializer_list<MessageFormat::Arg> args);
    // A message shown as it stands (never a format), cut the same way.
    static std::string plainMessage(int id);
    void gotoQuestSelect();
    void goBackTutorial();
    void goBackTutorialLater(float dt);

    // ================= the info window (SceneQuestResultInfo.cpp) =================
    void setInfoWindow();
    // Fills layer with the content; its height (0 without a layer).
    float _Set_Infometion(kite::Layer* layer);
    kite::Node* makeInfoWindow(float height);
    void infoSelClose(kite::Ref* sender = nullptr);
    void listSlideEnd(kite::Node* window);

    // ================= the friend request (SceneQuestResultFriend.cpp) =================
    void setfriendPopup();
    void clickGotoFriend(kite::Ref* sender = nullptr);
    void gotoFriend();
    void httpResponseEndFriend(kite::Ref* reply);
    void closeFriendPopup();

    // ================= statics, filled on entry =================
    static picojson::object clearjson_obj;    // the finish reply
    static picojson::object supportjson_obj;  // the supporter's record (empty: none or a friend)
    static int32_t supportID;
    static bool tutorialFlag;
    static kite::ScrollView* infoScrollView;  // the info window's, while shown

    // ================= what tests and the host read =================
    QuestInfo_* getQuest() const { return quest_; }
    const std::vector<AutoEnhance>& getAutoEnhance() const { return autoEnhance_; }
    const std::vector<EventReward*>& getEventRewards() const { return eventRewards_; }
    ResourcesDownloadLayer* getQueue() const { return queue_; }
    bool isSkipping() const { return skip_; }
    int getPlacedCount() const { return placed_; }
    kite::Layer* getPanel() const;
    TutorialLayer* getTutorialLayer() const { return tutorialLayer_; }

private:
    void buildScreen();
    void queueDownloads();
    void dropQueue();
    void dropStory();
    void playEndingStory();
    void startPasses();
    int rowCount() const;
    // An animation of a pass on the result panel (replacing the node of
    // its tag); null, logged, when it cannot be loaded: the pass then goes
    // on as if it had ended.
    SSPlayer* putOnPanel(int slot, int anim, const char* const* images, const QuestResultRules::Place& at, int tag,
                         int loop, kite::SEL_CallFunc end);
    // The enhancement marker on an opened card the server used up.
    void markCard(int row);
    // The tutorial's two messages first, then the info window.
    void passesEnded();
    // The next button's action: menus hidden, the friend window out, fade to white.
    void leaveThroughFade();

    StateScene<SceneQuestResult> state_;
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    QuestInfo_* quest_ = nullptr;
    int putIndex_ = 0;       // card put
    int itemIndex_ = 0;      // item put
    int openIndex_ = 0;      // card open
    int placed_ = 0;         // animations the running pass has placed
    bool skip_ = false;
    std::vector<AutoEnhance> autoEnhance_;
    ResourcesDownloadLayer* queue_ = nullptr;
    std::vector<EventReward*> eventRewards_;
    TutorialLayer* tutorialLayer_ = nullptr;
    ScriptLayer* story_ = nullptr;
    FadeLayer* fade_ = nullptr;
    r4StatusBar* header_ = nullptr;

    // ---- info window
    // The touch lock records every layer's touch flag when the window
    // opens; these are the scene's own, given back when it closes.
    bool infoTouchStored_ = false;
    bool infoTouchWasEnabled_ = false;
    // info window: shown 1 s after it is built (the slide sound, the dimming
    // layer); closing from the first OK on, so a second tap does nothing.
    void infoWindowIn();
    bool infoClosing_ = false;
};
