// My page: the home hub launches end on and screens return to. It loads the
// player's cards and decks, downloads what it shows, asks the game server
// for the banners and the home message, and then shows the main deck line
// by line with the line's leader speaking in a balloon, a carousel of
// banners with page dots, an optional animated event banner, the news
// button and list, a red tint that grows as the player's gauge falls, and
// the header and footer that lead everywhere else.
//
//   SceneRoutes::replace(SceneId::Mypage);   // the start-up, the header's home button, the arena's back...
//
// Modes of updateScene (_Set_MyMode sets one and clears its sub-step):
//   12 owned cards -> 13 first-start voices (only until homeVoicesReady)
//   -> 2 GET "banners" -> 3 GET "users/message" -> 1 the main download ->
//   0 the screen (initScene2), then the one-shot page or -> 4 the intro ->
//   6 idle (9 first when the server forces the news), with 7 the deck
//   panel, 9 the news list and 11 a banner tapped (waiting for the next
//   touch). Modes 5, 8 and 10 are never entered. Modes 12, 13, 6, 7, 9 and
//   11 end in the common tail: a pending deck-panel tap opens mode 7, the
//   carousel turns by itself, the moves step, and without a finger down the
//   touch points are cleared.
//
// Ways out, each through the navigation unit (termScene first): quest
// select, the arena hub, the room, the bath, the two exchanges, the deck
// organize scene (returning here), the footer's and the header's
// destinations; pages through UtilFunc::callWebView (then this scene's
// termScene), which sends the session only to the game server's own pages;
// the store's review page through the shell (execReview).
//
// The library reports the moment "mypage-idle" (engine/Screenshot.h) the
// first time the screen goes idle after its intro, so the host can play
// and end touch scripts from there.
//
// Sources: the flow, replies, downloads, build and intro (SceneMypage.cpp);
// the lines, the carousel and their touches (SceneMypageLines.cpp); the news
// button and list (SceneMypageNews.cpp); banner, news and deck-panel
// targets (SceneMypageTargets.cpp). The touch rules are MypageGesture, the
// decisions MypageRules, the replies MypageReplyCodec.
//
// Node tags: the constants below; card sprites take tags from 24 (one a
// slot, line by line), the banner sprites the tags after them.
//
// Ownership: nodes belong to the tree. The scene owns its touch lock, its
// SimpleAnimation and SpriteManager and the running download layer (made
// with new, deleted when done). Every call runs on the game thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Common/OrderTable.h"
#include "Scene/MypageGesture.h"
#include "Scene/MypageReplyCodec.h"
#include "Scene/MypageRules.h"
#include "engine/Types.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class GlobalFotter;
class ResourcesDownloadLayer;
class SimpleAnimation;
class SpriteManager;
class SSPlayer;
class r4StatusBar;
namespace kite {
class LabelTTF;
class Sprite;
}  // namespace kite

namespace mivet {

class SceneMypage : public zephraBase::ZPScene<SceneMypage> {
public:
    static constexpr const char* kSceneName = "mivet::SceneMypage";
    static constexpr const char* kIdleMoment = "mypage-idle";

    // ---- records
    typedef MypageReply::HTTP_INFO_BANNER HTTP_INFO_BANNER;
    typedef MypageReply::HTTP_INFO_NEWS HTTP_INFO_NEWS;
    typedef MypageReply::HTTP_INFO_MARQUEE HTTP_INFO_MARQUEE;
    typedef MypageReply::HTTP_INFO HTTP_INFO;
    typedef MypageGesture::BTN_INFO BTN_INFO;
    // The carousel.
    struct BANNER_INFO {
        int current = 0;      // index into the sprites
        int spriteCount = 0;  // 2n
        int count = 0;        // n banners
        int lastChange = 0;   // the second of the clock noted at step 0
        int step = 0;         // 0 to 3
        std::vector<int> tags;
        bool pressed = false;
        bool autoRotate = true;
        bool present() const { return spriteCount >= 1; }
    };

    // ---- modes
    static constexpr int kModeBuild = 0;
    static constexpr int kModeDownload = 1;
    static constexpr int kModeBanners = 2;
    static constexpr int kModeMessage = 3;
    static constexpr int kModeIntro = 4;
    static constexpr int kModeUnused = 5;
    static constexpr int kModeIdle = 6;
    static constexpr int kModeDeck = 7;
    static constexpr int kModeHelp = 8;
    static constexpr int kModeNews = 9;
    static constexpr int kModeMenu = 10;
    static constexpr int kModeBannerTapped = 11;
    static constexpr int kModeCards = 12;
    static constexpr int kModeFirstVoices = 13;

    // ---- layout rows of "mypage.ini" (tag = row index)
    static constexpr const char* kLayout = "mypage.ini";
    static constexpr const char* kNewsLayout = "myp_news.ini";
    static constexpr int kRowNews = 2;
    static constexpr int kRowArrowRight = 3;
    static constexpr int kRowArrowLeft = 4;
    static constexpr int kRowEvent = 5;
    static constexpr int kRowCurrentDot = 8;
    static constexpr int kRowDot = 11;
    static constexpr int kRowBalloon = 15;
    static constexpr int kRowColumn2 = 16;  // base positions of columns 2, 0 and 1
    static constexpr int kRowColumn0 = 17;
    static constexpr int kRowColumn1 = 18;
    static constexpr int kRowTabLine1 = 21;  // line i's tab: 21 - i
    static constexpr int kRowBackground = 22;

    // ---- the scene's other children
    static constexpr int kTagMessage = 500;       // the balloon's label
    static constexpr int kTagLabel1 = 501;
    static constexpr int kTagLabel2 = 502;
    static constexpr int kTagRedTint = 522;
    static constexpr int kTagDark = 800;          // under the deck panel
    static constexpr int kTagDeckPanel = 1000;
    static constexpr int kTagNews = 3000;         // the news list's dark layer
    static constexpr int kTagNewsMenu = 1000;     // on the news layer
    static constexpr int kTagNewsClose = 15;      // on the news layer
    static constexpr int kTagTestHelp = 5000;     // never shown
    static constexpr int kTagTestMenu = 2000;     // never shown
    static constexpr int kTagBalloonItem = 8000;  // the balloon's invisible item and its menu
    static constexpr int kTagAnimBase = 7000;     // + animation number
    static constexpr int kTagNewsAnim = 120;      // on the news button
    static constexpr int kTagEventBanner = kTagAnimBase + 121;
    static constexpr int kTagHeader = 9000;
    static constexpr int kTagFooter = 9001;
    static constexpr int kTagDownload = 9002;
    static constexpr int kFirstCardTag = 24;
    static constexpr int kMaxDots = 10;
    static constexpr int kTestMessage = 1245;
    // ---- z orders
    static constexpr int kZBars = 400;
    static constexpr int kZDownload = 1000;
    static constexpr int kZLabel = 300;
    static constexpr int kZLabels = 3100;
    static constexpr int kZBanner = 300;
    static constexpr int kZEvent = 1000;
    static constexpr int kZDark = 800;
    static constexpr int kZPanel = 1000;
    static constexpr int kZNews = 3000;
    // ---- animations (number = slot)
    static constexpr int kAnimCharaIn = 116;
    static constexpr int kAnimBase = 117;
    static constexpr int kAnimBottom = 118;
    static constexpr int kAnimTop = 119;
    static constexpr int kAnimNews = 120;
    static constexpr int kAnimEvent = 121;
    static constexpr const char* kCharaTexture = "fairy_00000000_c1.png";
    static constexpr const char* kEventTexture = "banner_00000_l.png";
    static constexpr const char* kEventPart = "btn";
    static constexpr const char* kRedTint = "myp_bg_red.png";
    static constexpr const char* kUnknownCard = "fairy_unknown_w.jpg";
    static constexpr int kMusicMain = 2;
    static constexpr int kMaxNews = 11;

    SceneMypage();
    ~SceneMypage() override;

    // ================= flow (SceneMypage.cpp) =================
    void initScene() override;
    void termScene() override;
    void visit(kite::RenderState& rs) override;
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;
    void touchesCancelled(const kite::TouchSet& touches) override;

    void updateScene(float dt);
    void _Set_MyMode(int mode);
    void _Load_CardInfo();
    void responseCardInfo();
    void _Init_Download();
    void httpResponseBanner(kite::Ref* reply);
    void httpResponse(kite::Ref* reply);
    // The same from the replies' texts (null: a failed request).
    void applyBannerReply(const char* text);
    void applyMessageReply(const char* text);
    void startResourceDownload();
    void initScene2();
    void skbStatusView();
    void checkOneShotParams();
    void rootIn();
    void animFinishCharaIn();
    void userDataCallback(kite::Node* player, void* data);
    void setBackAnim(bool on);
    void playLeaderVoiceInfo();
    // The current line's leader voice (not restarted when it was the last).
    void playLineVoice(int line);

    // ================= news (SceneMypageNews.cpp) =================
    void newsUpdate(bool force);
    void toNews(kite::Ref* sender = nullptr);
    void createNews();
    void rootOutNews(kite::Ref* sender = nullptr);
    void rootOutNewsEnd();
    void tapNewsInfo1(kite::Ref* sender);
    void tapNewsInfoSub(int index);

    // ================= targets (SceneMypageTargets.cpp) =================
    // The current banner was tapped.
    void tapBanner();
    bool _Check_NativeBanner(const std::string& word);
    void toEvent();
    void deck();
    void toSceneDeck(kite::Ref* sender = nullptr);
    void toQuest();
    void toBattleArena();
    void toMivetRoom();
    void callWebView(const std::string& url);
    // A target of the rules: a screen, a page, the review page.
    void go(const MypageRules::Tap& tap);

    // ================= lines and carousel (SceneMypageLines.cpp) =================
    void updateLineBaseOffset();
    void resetParameter();
    void _Reset_Point();
    int touchPlace(const kite::Vec2& p) const { return MypageGesture::touchPlace(p.y); }
    bool isMoveTouch() const { return gesture_.isMoveTouch(); }
    void createLines();
    void createBanners();
    void updateLineSub();
    kite::Vec2 getBaseBannerPos(int sprite) const;
    void _Update_Banner();
    void _Check_Touch();
    void checkFlickEff();
    void checkTouchMoving();
    bool checkFlick();
    void flickMoving();
    void flickMovingBack();
    bool flickMovingEnd();
    void bannerInvisible(bool backward);
    void messageOut();
    void messageIn();
    void messageInEnd();
    void _Check_Banner();
    void checkTapBanner();
    void bannerMoveStart();
    bool bannerMoveEnd() const;
    // The event banner's "btn" part holds the point (the player shown).
    bool onEventButton(const kite::Vec2& p) const;

    // ---- what tests, benchmarks and the host read
    int getMode() const { return mode_; }
    int getSubStep() const { return subStep_; }
    const HTTP_INFO& getInfo() const { return info_; }
    int getCurrentLine() const { return currentLine_; }
    float getLineOffset(int line) const { return lineOffset_[line]; }
    int getCardTag(int line, int column) const { return cardTags_[line][column]; }
    const std::vector<BTN_INFO>& getButtons() const { return buttons_; }
    const BANNER_INFO& getBanner() const { return banner_; }
    const MypageGesture& getGesture() const { return gesture_; }
    int getArea() const { return area_; }
    int getSwipeStep() const { return swipeStep_; }
    int getTappedSlot() const { return tappedSlot_; }
    bool isLeaderEntered() const { return leaderEntered_; }
    bool isCardsLoaded() const { return cardsLoaded_; }
    int getNewsShown() const { return newsShown_; }
    ResourcesDownloadLayer* getDownloadLayer() const { return download_; }
    r4StatusBar* getHeader() const { return header_; }
    GlobalFotter* getFooter() const { return footer_; }
    kite::Sprite* getCurrentDot() const { return currentDot_; }
    kite::Sprite* getDot(int i) const { return i >= 0 && i < kMaxDots ? dots_[i] : nullptr; }
    SSPlayer* getEventBanner() const { return eventAnim_; }
    // The files the main download queued, in order (type, name).
    const std::vector<std::pair<int, std::string>>& getQueued() const { return queued_; }

private:
    void dropDownload();
    // Step 12 and the other parts of initScene2.
    void buildArrows();
    void buildTestLayers();
    void buildEventBanner();
    void buildNewsButton();
    kite::Sprite* cardSprite(int tag) const;
    void placeLineCards(int line, float dx);
    void leaveFor(SceneId next);
    void reportIdle();

    // ---- flow
    int mode_ = kModeCards;
    int subStep_ = 0;
    bool cardsLoaded_ = false;
    bool leaderEntered_ = false;
    int tappedSlot_ = 1;
    int newsShown_ = -1;
    bool bannerReply_ = false;
    bool messageReply_ = false;
    bool idleReported_ = false;
    bool leaving_ = false;
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchLock_;
    r4StatusBar* header_ = nullptr;
    GlobalFotter* footer_ = nullptr;
    ResourcesDownloadLayer* download_ = nullptr;  // owned
    std::unique_ptr<SimpleAnimation> anim_;
    std::unique_ptr<SpriteManager> sprites_;
    OrderTable table_;
    HTTP_INFO info_;
    std::vector<std::pair<int, std::string>> queued_;
    kite::Vec2 balloonBase_;
    SSPlayer* eventAnim_ = nullptr;
    kite::Node* newsButton_ = nullptr;
    kite::Sprite* currentDot_ = nullptr;
    kite::Sprite* dots_[kMaxDots] = {};
    int dotCount_ = 0;

    // ---- lines
    int currentLine_ = 0;
    float lineOffset_[3] = {0, 0, 0};
    int cardTags_[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    kite::Vec2 columnBase_[3];
    int columnZ_[3] = {0, 0, 0};
    int cardElement_[3] = {-1, -1, -1};  // the element of each line's centre card (-1 empty)
    std::vector<BTN_INFO> buttons_;
    int nextTag_ = kFirstCardTag;

    // ---- touches
    MypageGesture gesture_;
    int area_ = MypageGesture::kAreaNone;
    int swipeStep_ = 0;
    bool moved_ = false;
    bool balloonOut_ = false;
    bool eventPressed_ = false;
    float flickDirection_ = 0;  // the last move's sign at the flick: < 0 left

    // ---- carousel
    BANNER_INFO banner_;
};

}  // namespace mivet
