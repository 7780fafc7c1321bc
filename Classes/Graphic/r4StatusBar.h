// The header bar at the top of most screens: the player's level, name,
// points, money, stamina, AP and card count with the stamina and AP gauges,
// the experience and skill-gauge bars, the news badge and ticker, a screen
// title, the home button back to my page, an optional back button and the
// bond-up banner. It shows the player record (gameData::userProfile) and
// refreshes it with GET "users/home.json".
//
//   r4StatusBar* header = r4StatusBar::create(this);      // this: the scene layer
//   header->Create_UI(r4StatusBar::STATUS_BAR_MODE_BACK, false, false);
//   header->Set_Title(3);                                 // "title_decktop.png"
//   header->Set_BackButton(this, menu_selector(SceneFoo::clickBack));
//   header->Set_TextString(gameData::Get_MarqueeText(1)); // the ticker
//   header->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
//   addChild(header, 3, 9999);
//   ...
//   header->kizunaUp("絆等級提升！");                       // the bond-up banner, once at a time
//
// Create_UI(mode, fetch, asynchronous): fetch asks for the player record at
// once (asynchronously or blocking on the game thread); without it the
// first update sends one asynchronous request (while m_isFetch is on). At
// most one asynchronous request is in flight: a second ask while one is
// pending sends nothing. A reply is stored as the player record only when
// it is a JSON object with the player's keys ("level", "stamina", "ap"); an
// error text ("{ error: code=%d}") leaves the record as it was. A blocking
// fetch stores only a status-200 body; either way the reply counts as
// received.
//
// Labels: level "%d" (tag 1000), name (1001), dpoint "%d" (1002), money
// "%d" (1003), stamina "%d/%d" (1004), AP "%d/%d" (1005), cards "%d/%d"
// (1006). Gauges: 100 x value / maximum with integer division when the
// maximum is above 0 (else left as they are), the experience bar 100 x exp
// / (maxExp - minExp) (999 above level 998), each clamped to 0-100 before
// it reaches the bar.
//
// Leaving: the home button disables itself and leaves for my page through
// the navigation unit's template replace (the screen left is marked
// inactive and runs its termScene first); a header without an owner does
// not leave. The back button cancels any pressed menu item
// under the owner (a touch lock taken and given back at once), then calls
// the back callback.
//
// The owner and the callback targets are not retained and must outlive the
// header (it is their child, or their sibling in the scene). Destruction
// stops the banner and cancels the header's pending request. Game thread
// only.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "engine/Layer.h"
#include "zephra/base/scene/ZPInteractionControl.h"

struct UserProfile;
class MenuItemSpriteEx;
class NewsTicker;
class r4SkeExpBar;
namespace kite {
class LabelTTF;
class Menu;
class MenuItem;
class ProgressTimer;
class Sprite;
}  // namespace kite

class r4StatusBar : public kite::Layer {
public:
    enum StatusBarMode {
        STATUS_BAR_MODE_NORMAL = 0,    // back button hidden
        STATUS_BAR_MODE_BACK = 1,      // back button shown
        STATUS_BAR_MODE_NO_HOME = 2,   // back button hidden, home button disabled
    };

    // ---- node tags
    static constexpr int kTagLevel = 1000;
    static constexpr int kTagName = 1001;
    static constexpr int kTagPoint = 1002;
    static constexpr int kTagMoney = 1003;
    static constexpr int kTagStamina = 1004;
    static constexpr int kTagAp = 1005;
    static constexpr int kTagCards = 1006;
    static constexpr int kTagNewsBadge = 0;
    static constexpr int kTagHome = 530000;        // the menu and its item
    static constexpr int kTagBack = 20000;         // the menu and its item
    static constexpr int kTagStaminaGauge = 10002;
    static constexpr int kTagApGauge = 10003;
    static constexpr int kTagTitleBase = 530001;
    static constexpr int kTagTitle = 530002;
    static constexpr int kTagBanner = 530003;
    static constexpr int kTagBannerShade = 530004;
    static constexpr int kTagBannerAnimation = 530005;
    static constexpr int kTagTicker = 201;
    static constexpr int kBannerAction = 500;
    static constexpr int kBannerSlot = 122;        // animation slot and number of the banner
    static constexpr int kBannerSE = 78;
    static constexpr float kUpdateInterval = 0.03f;
    static constexpr const char* kLayout = "statusbar_regular.ini";

    // Autoreleased, remembering its owning scene layer (may be null).
    static r4StatusBar* create(kite::Layer* owner);
    ~r4StatusBar() override;
    void onEnter() override;

    void Create_UI(int mode, bool fetch, bool asynchronous);
    // Labels and badge from the player record, then the refresh callback.
    void Update_Status();
    void Get_HttpUserInfo(bool asynchronous);
    // 0 none; 1-4 the title base with a title image; any other value the
    // title base alone.
    void Set_Title(int title);
    void Back_ButtonEnabled(bool shown);
    void Set_BackButton(kite::Ref* target, kite::SEL_MenuHandler selector);
    // Enables the home button and shows the back item, or disables and
    // hides them. Not the layer's touch switch: the touch lock flips that
    // on every layer it walks and must not re-enable a home button mode 2
    // disabled, so this takes an int and hides the engine's virtual
    // instead of overriding it.
    void setTouchEnabled(int enabled);
    void Set_ButtonEnable(bool home, bool back);
    void Set_ButtonVisible(bool home, bool back);
    // The ticker's text (child 201, its child 1, its child 1, its child 1).
    void Set_TextString(const char* text);
    void setRefreshCallback(kite::Ref* target, kite::SEL_CallFunc selector);
    void kizunaUp(const char* text, float delay, float hold);
    void kizunaUp(const char* text) { kizunaUp(text, 1.0f, 1.0f); }

    // The 0.03 s step: asks for the record once, then keeps the gauges and
    // the ticker going.
    void update(float dt) override;

    // ---- the rules, callable without a header
    // The seven label texts in tag order.
    static std::array<std::string, 7> labelTexts(const UserProfile& profile);
    struct Gauges {
        int stamina = -1;   // -1: left as it is (maximum 0)
        int ap = -1;
        int exp = -1;
        int skb = 0;
    };
    static Gauges gaugePercents(const UserProfile& profile);
    static bool isPlayerRecord(const char* text);

    // ---- state
    int getMode() const { return mode_; }
    int getUpdateState() const { return updateState_; }
    bool isReplyReceived() const { return replyReceived_; }
    bool isRequestPending() const { return requestPending_; }
    bool isBannerRunning() const { return bannerRunning_; }
    kite::Layer* getOwner() const { return owner_; }
    kite::ProgressTimer* getStaminaGauge() const { return staminaGauge_; }
    kite::ProgressTimer* getApGauge() const { return apGauge_; }
    r4SkeExpBar* getExpBars() const { return expBars_; }
    kite::Menu* getHomeMenu() const;
    kite::Menu* getBackMenu() const;
    kite::MenuItem* getHomeItem() const;
    kite::MenuItem* getBackItem() const;

    // Fetch on the first update when no reply came yet (always on, as the
    // screens expect); the ticker runs while m_isTickerRun is set.
    bool m_isFetch = true;
    bool m_isTickerRun = true;
    // Run by Update_Status after the labels (the footer's gacha count).
    kite::Ref* m_pRefreshTarget = nullptr;
    kite::SEL_CallFunc m_pfnRefreshSelector = nullptr;

private:
    void _Callback_HttpUserInfo(kite::Ref* reply);
    void _Callback_BackButton(kite::Ref* item);
    void _To_MyPage(kite::Ref* item);
    void _Update_Percentage();
    void _Set_ButtonOnlayer();
    void _Apply_Mode();
    kite::ProgressTimer* _Make_Gauge(int spriteTag, int gaugeTag);
    void _Place_NewsBadge(int count);
    // The bond-up banner's three steps.
    void _Banner_Start();
    void _Banner_Show();
    void _Banner_End();
    void _Banner_Finish();
    kite::Sprite* _Banner_Copy(const char* file);

    kite::Layer* owner_ = nullptr;
    kite::Ref* backTarget_ = nullptr;
    kite::SEL_MenuHandler backSelector_ = nullptr;
    r4SkeExpBar* expBars_ = nullptr;             // children: owned by the tree
    kite::ProgressTimer* staminaGauge_ = nullptr;
    kite::ProgressTimer* apGauge_ = nullptr;
    kite::Node* newsBadge_ = nullptr;
    kite::Vec2 badgeAt_{0, 0};
    int updateState_ = 0;
    bool replyReceived_ = false;
    bool requestPending_ = false;
    std::string bannerText_;
    float bannerHold_ = 1.0f;
    float bannerDelay_ = 1.0f;
    bool bannerRunning_ = false;
    std::unique_ptr<zephraBase::ZPInteractionControl<void>> touchControl_;
    int mode_ = STATUS_BAR_MODE_NORMAL;
    bool built_ = false;
};
