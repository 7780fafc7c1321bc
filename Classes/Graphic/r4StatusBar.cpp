/*
 * Builds the status header from a layout table and keeps it in step with the shared user profile.
 * Create_UI has to run once after create; it adds the children, which later calls find again by
 * tag, and starts a timer. That timer first waits for a pending profile request, then copies the
 * gauge values on each tick, while labels and badge change in Update_Status. Server replies are
 * written to the profile first and read back from there. The bond-up banner is a separate chain of
 * timed steps, each starting the next, drawn over the finished bar.
 */
#include "Graphic/r4StatusBar.h"

#include <cstdio>
#include <cstdlib>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Common/JSON.h"
#include "Common/OrderTable.h"
#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UserProfile.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/r4SkeExpBar.h"
#include "Http/HttpConnection.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/NewsTicker.h"
#include "Widgets/WidgetSound.h"
#include "engine/String.h"
#include "engine/kite.h"

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Graphic/r4StatusBar");

constexpr float kDesignHeight = 480;
// The Part gives the labels no z order: they go over the layout rows
// (z 200 - Prio) and the home button (194), under the badge (200).
constexpr int kLabelZ = 195;
constexpr int kHomeZ = 194;
constexpr int kBadgeZ = 200;
constexpr int kBackSpriteZ = 200;
constexpr int kBackMenuZ = 300;
constexpr int kGaugeZ = 300;
constexpr int kTickerZ = 196;
constexpr int kBannerZ = 900000;
constexpr float kBannerSeconds = 0.3f;
// Vertical scale of a folded picture: one 44 high shrinks to about 1.3, thin enough to swap it for
// another unnoticed.
constexpr float kBannerSquash = 0.03f;
// The ticker's strip along the bottom of the bar (lower left corner, size).
constexpr float kTickerX = 66, kTickerY = 430, kTickerW = 248, kTickerH = 11;
const kite::Color3B kGaugeBaseTint{100, 100, 100};

const char* const kTitleImages[] = {nullptr, "title_suport.png", "title_room.png", "title_decktop.png",
                                    "title_job.png"};

// One row per text label. The rows of kLabels must stay in the order of labelTexts, because
// Update_Status pairs the two by index.
struct LabelSpec {
    int tag;
    float size;
    kite::Vec2 anchor;
    kite::Vec2 at;
    const char* placeholder;
};
// Placeholders as the bar is built; Update_Status replaces them at once.
const LabelSpec kLabels[7] = {
    {r4StatusBar::kTagLevel, 15, {0, 0}, {68, 461}, "100"},
    {r4StatusBar::kTagName, 8, {0, 0.5f}, {98, 470}, "あああああ"},
    {r4StatusBar::kTagPoint, 11, {1, 0}, {244, 457}, "1000"},
    {r4StatusBar::kTagMoney, 11, {1, 0}, {308, 457}, "100000"},
    {r4StatusBar::kTagStamina, 9, {1, 1}, {133, 456.5f}, "999/999"},
    {r4StatusBar::kTagAp, 9, {1, 1}, {223, 456.5f}, "999/999"},
    {r4StatusBar::kTagCards, 11, {1, 1}, {311, 455}, "999/999"},
};

// The format must take exactly one int. A 32-bit value needs at most 11 characters and the
// terminator, so 32 bytes do not cut it.
std::string formatted(const char* format, int a) {
    char text[32];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

// Two 32-bit numbers and the slash take at most 23 characters, which fits the buffer with its
// terminator.
std::string fraction(int a, int b) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", a, b);
    return text;
}

// Takes the wide type so that the value is limited to 0..100 before it is narrowed to int.
int clampPercent(long long p) { return p < 0 ? 0 : p > 100 ? 100 : static_cast<int>(p); }

}  // namespace

// ---- rules ----------------------------------------------------------------------------

std::array<std::string, 7> r4StatusBar::labelTexts(const UserProfile& p) {
    // The order is a contract with kLabels: level, name, points, money, stamina, AP, cards. A new
    // entry needs the same place in both and a new array size.
    return {formatted("%d", p.level), std::string(p.name), formatted("%d", p.dpoint), formatted("%d", p.money),
            fraction(p.stamina, p.maxStamina), fraction(p.ap, p.maxAp), fraction(p.fairyCount, p.maxFairyCount)};
}

// Percentages are whole numbers, rounded down: stamina 50 of 60 gives 5000 / 60 = 83. A maximum of
// 0 or less skips the division and leaves the field at its initial value.
r4StatusBar::Gauges r4StatusBar::gaugePercents(const UserProfile& p) {
    Gauges g;
    // 64-bit products: 100 x a large value must not wrap.
    if (p.maxStamina > 0) g.stamina = clampPercent(100LL * p.stamina / p.maxStamina);
    if (p.maxAp > 0) g.ap = clampPercent(100LL * p.ap / p.maxAp);
    // The width of the current level, widened before subtracting. With minExp 1000, maxExp 1500
    // and exp 200 the range is 500 and the bar stands at 40.
    const long long range = static_cast<long long>(p.maxExp) - p.minExp;
    // Above level 998 the 999 is clamped to 100, so the bar is full whatever exp holds, provided
    // the range is positive.
    if (range > 0) g.exp = clampPercent(p.level > 998 ? 999 : 100LL * p.exp / range);
    g.skb = clampPercent(p.skbGauge);
    return g;
}

// Gate in front of Set_UserData for both request paths: an answer without all three keys must not
// overwrite the profile. Only the presence of the keys is tested, not their values.
bool r4StatusBar::isPlayerRecord(const char* text) {
    if (!text || !*text) return false;
    picojson::object o = JSON::JSONParse(text);
    return o.count("level") && o.count("stamina") && o.count("ap");
}

// ---- creation ---------------------------------------------------------------------------

r4StatusBar* r4StatusBar::create(kite::Layer* owner) {
    // The object returned has no header children yet; Create_UI adds them. The owner is used later
    // as the root for touch control and as the condition for going to my page.
    auto* bar = new r4StatusBar();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->owner_ = owner;
    return static_cast<r4StatusBar*>(bar->autorelease());
}

r4StatusBar::~r4StatusBar() {
    stopActionByTag(kBannerAction);
    // A request may still be under way with this object as its target. It is cancelled with the
    // same target and selector it was started with, so no reply reaches a destroyed bar.
    HttpConnection::cancel(this, callfuncO_selector(r4StatusBar::_Callback_HttpUserInfo), false);
}

void r4StatusBar::onEnter() {
    kite::Layer::onEnter();
    // Refreshes values that changed while the bar was off the scene. Before Create_UI there is
    // nothing to refresh.
    if (built_) Update_Status();
}

void r4StatusBar::Create_UI(int mode, bool fetch, bool asynchronous) {
    mode_ = mode;
    // 1. The layout, and the player record when asked.
    OrderTable table;
    // A missing layout is only logged; the build goes on, and the lookups by tag below cope with
    // absent rows.
    if (!table.Load_IniFile(kLayout)) Print_Msg(3, kSource, __LINE__, "no header layout %s", kLayout);
    // A synchronous fetch finishes here, before any label exists. Its Update_Status therefore
    // shows nothing yet, and the call in step 6 brings the new values on screen.
    if (fetch) Get_HttpUserInfo(asynchronous);

    // 2. Base rows, the badge, the home button, the labels, the gauge rows.
    OrderTableDisplay::Display_ByIndex(table, this, 0);
    OrderTableDisplay::Display_ByIndex(table, this, 6);
    // Has to be stored before _Place_NewsBadge, which reads badgeAt_ each time it rebuilds the
    // badge.
    badgeAt_ = table.Get_Position(2);
    _Place_NewsBadge(0);

    MenuItemImageEx* home = MenuItemImageEx::create("header_back_on.png", "header_back_on.png",
                                                    "header_back_blank.png", this,
                                                    menu_selector(r4StatusBar::_To_MyPage));
    if (home) {
        // Makes the normal image fully transparent, so the button shows no picture of its own
        // until its state changes.
        if (home->getNormalImage()) home->getNormalImage()->setOpacity(0);
        kite::Vec2 at = table.Get_Position(1);
        home->setPosition(kite::Vec2(at.x - 0.5f, at.y + 0.5f));
        home->setTag(kTagHome);
        // Menu and item carry the same tag on two levels: getHomeMenu looks for it among the bar's
        // children, getHomeItem among the menu's.
        if (MenuEx* menu = MenuEx::create(home, nullptr)) addChild(menu, kHomeZ, kTagHome);
    }

    for (const LabelSpec& spec : kLabels) {
        kite::LabelTTF* label = kite::LabelTTF::create(spec.placeholder, "Arial", spec.size);
        if (!label) continue;
        label->setAnchorPoint(spec.anchor);
        label->setPosition(spec.at);
        label->setColor(kite::Color3B(255, 255, 255));
        addChild(label, kLabelZ, spec.tag);
    }
    // These rows come before steps 3 and 4, which look up children by the tags 3 to 6 and build
    // bars on the sprites they find.
    OrderTableDisplay::Display_ByIndex(table, this, 3);
    OrderTableDisplay::Display_ByIndex(table, this, 4);
    OrderTableDisplay::Display_ByIndex(table, this, 5);

    // 3. The experience and skill-gauge bars when the layout asks for them.
    if (getChildByTag(6)) {
        expBars_ = r4SkeExpBar::create();
        if (expBars_) {
            addChild(expBars_, 300);
            // If child 5 is missing or not a sprite, the cast gives null, which is ignored: the
            // skill gauge then appears without an experience bar.
            expBars_->addExpBarReqularBase(dynamic_cast<kite::Sprite*>(getChildByTag(5)));
            expBars_->addSkbBarReqularBase(OrderTableDisplay::createSprite("header_skbbar.png"));
        }
    }

    // 4. Stamina and AP gauges over their rows.
    staminaGauge_ = _Make_Gauge(4, kTagStaminaGauge);
    apGauge_ = _Make_Gauge(3, kTagApGauge);

    // 5. The back button.
    if (kite::Sprite* back = OrderTableDisplay::createSprite("cmm_backbtn.png")) {
        back->setPosition(kite::Vec2(36, 421));
        addChild(back, kBackSpriteZ, kTagBack);
        // The sprite must already be a child under kTagBack, since the helper is given the layer
        // and the tags but not the sprite itself.
        _Set_ButtonOnlayer();
    }

    // The ticker scenes write into (Set_TextString), unless one was placed.
    if (!getChildByTag(kTagTicker)) {
        if (NewsTicker* ticker = NewsTicker::create(kite::Size(kTickerW, kTickerH))) {
            ticker->setPosition(kite::Vec2(kTickerX, kTickerY));
            addChild(ticker, kTickerZ, kTagTicker);
        }
    }

    // 6. Mode, values, the first step, then every 0.03 s.
    built_ = true;
    // built_ is set first because Update_Status places the badge only on a built bar. The mode
    // comes after the buttons it switches.
    _Apply_Mode();
    Update_Status();
    _Update_Percentage();
    // Runs state 0 at once instead of one interval later, so a needed request starts right away.
    update(0);
    schedule(schedule_selector(r4StatusBar::update), kUpdateInterval);
}

// Lays a full bar of the row's own texture over the row and returns it; null when the row is
// missing or a step fails. _Update_Percentage tests the pointers before use.
kite::ProgressTimer* r4StatusBar::_Make_Gauge(int spriteTag, int gaugeTag) {
    auto* base = dynamic_cast<kite::Sprite*>(getChildByTag(spriteTag));
    if (!base) return nullptr;
    kite::Sprite* fill = kite::Sprite::createWithTexture(base->getTexture(), base->getTextureRect());
    kite::ProgressTimer* gauge = fill ? kite::ProgressTimer::create(fill) : nullptr;
    if (!gauge) return nullptr;
    gauge->setType(kite::kProgressTimerTypeBar);
    gauge->setMidpoint(kite::Vec2(0, 0));
    gauge->setBarChangeRate(kite::Vec2(1, 0));
    gauge->setPercentage(100);
    const kite::Size& size = base->getContentSize();
    // The gauge is a child of the row, so its position is in the row's coordinates: a 60 x 10 row
    // puts it at (30, 5).
    gauge->setPosition(kite::Vec2(size.width / 2, size.height / 2));
    // Dimmed only once the gauge exists, so a row whose gauge could not be made keeps its full
    // colour.
    base->setColor(kGaugeBaseTint);
    base->addChild(gauge, kGaugeZ, gaugeTag);
    return gauge;
}

void r4StatusBar::_Set_ButtonOnlayer() {
    MenuItemSpriteEx* item = UtilFunc::setButtonOnLayer(this, kBackMenuZ, kTagBack, kTagBack);
    if (!item) return;
    // Presses go through _Callback_BackButton rather than straight to the scene's handler, so that
    // held touches are cancelled first.
    item->setTarget(this, menu_selector(r4StatusBar::_Callback_BackButton));
    item->m_SE = WidgetSound::kCancelSE;
}

// The back button shows in one mode and home is disabled in one other; any further mode value
// hides back and leaves home enabled.
void r4StatusBar::_Apply_Mode() {
    Back_ButtonEnabled(mode_ == STATUS_BAR_MODE_BACK);
    if (kite::MenuItem* home = getHomeItem()) home->setEnabled(mode_ != STATUS_BAR_MODE_NO_HOME);
}

void r4StatusBar::_Place_NewsBadge(int count) {
    // The badge is rebuilt rather than edited. The old one is removed before the pointer is
    // overwritten, and a null result is stored too, so the next call never removes a stale node.
    if (newsBadge_) removeChild(newsBadge_, true);
    newsBadge_ = UtilFunc::Create_NewsCount(count);
    if (!newsBadge_) return;
    newsBadge_->setPosition(badgeAt_);
    addChild(newsBadge_, kBadgeZ, kTagNewsBadge);
}

// ---- values -----------------------------------------------------------------------------

void r4StatusBar::Update_Status() {
    // Reads the profile afresh, so whoever changes it must do so before calling this.
    const UserProfile& profile = gameData::getInstance()->userProfile;
    const std::array<std::string, 7> texts = labelTexts(profile);
    for (int i = 0; i < 7; ++i)
        if (auto* label = dynamic_cast<kite::LabelTTF*>(getChildByTag(kLabels[i].tag))) label->setString(texts[i]);
    // Skipped during the synchronous fetch in Create_UI, when badgeAt_ has not been read from the
    // layout yet.
    if (built_) _Place_NewsBadge(profile.newsCount);
    // Called after labels and badge are current, on each refresh including the one in onEnter.
    // Target and selector must both be set.
    if (m_pRefreshTarget && m_pfnRefreshSelector) (m_pRefreshTarget->*m_pfnRefreshSelector)();
}

void r4StatusBar::_Update_Percentage() {
    const Gauges g = gaugePercents(gameData::getInstance()->userProfile);
    // A negative percentage means no value was computed, and the gauge then keeps its last
    // position.
    if (staminaGauge_ && g.stamina >= 0) staminaGauge_->setPercentage(static_cast<float>(g.stamina));
    if (apGauge_ && g.ap >= 0) apGauge_->setPercentage(static_cast<float>(g.ap));
    if (expBars_) {
        if (g.exp >= 0) expBars_->updateExpBar(static_cast<float>(g.exp));
        // Needs no such test, because the skill gauge always passes through clampPercent and lies
        // in 0..100.
        expBars_->Update_SkbBar(static_cast<float>(g.skb));
    }
}

void r4StatusBar::update(float) {
    // State 0 starts a request if one is wanted, state 1 waits for it to end, and the default
    // state does the regular work and is not left here.
    switch (updateState_) {
        case 0:
            // Covers a fetch wanted through m_isFetch but not yet answered. If one is already
            // under way, Get_HttpUserInfo returns without starting another.
            if (!replyReceived_ && m_isFetch) Get_HttpUserInfo(true);
            // Nothing to wait for without a request under way.
            updateState_ = replyReceived_ || !requestPending_ ? 2 : 1;
            break;
        case 1:
            // Both flags are tested so that a failed request ends the wait just as a good one
            // does.
            if (replyReceived_ || !requestPending_) updateState_ = 2;
            break;
        default:
            // Polls the profile, so the gauges follow a changed value by the next tick without a
            // call to Update_Status; the labels do not.
            _Update_Percentage();
            if (auto* ticker = dynamic_cast<NewsTicker*>(getChildByTag(kTagTicker))) ticker->setRunning(m_isTickerRun);
            break;
    }
}

// ---- the player record from the server ------------------------------------------------------

void r4StatusBar::Get_HttpUserInfo(bool asynchronous) {
    if (asynchronous) {
        // One request at a time: the first reply refreshes everything.
        if (requestPending_) return;
        // The result of the start is the pending flag: if no request got going it stays false, and
        // update does not wait for a reply.
        requestPending_ = HttpConnection::request(this, zephraBase::Net::WebRequest::kGET, "users/home.json", nullptr,
                                                  this, callfuncO_selector(r4StatusBar::_Callback_HttpUserInfo));
        return;
    }
    const std::string url = gameData::Get_HostUrl() + "users/home.json";
    int length = 0, status = 0;
    // Blocks the caller until the answer is there. Unlike the asynchronous path, this one needs
    // the full address with the host in front.
    char* body = HttpConnection::connect_s(zephraBase::Net::WebRequest::kGET, url.c_str(), nullptr, &length, &status,
                                           true, false);
    if (status == 200 && isPlayerRecord(body)) {
        UtilFunc::Set_UserData(body, false);
        Update_Status();
    }
    // The body belongs to this method and is freed whether it was used or not; free accepts null.
    std::free(body);
    // Set after a failure as well, so that update does not follow a failed synchronous fetch with
    // another request.
    replyReceived_ = true;
}

void r4StatusBar::_Callback_HttpUserInfo(kite::Ref* reply) {
    // Cleared before the reply is handled: the refresh callback run by Update_Status may ask for a
    // new request, which would otherwise be turned away as a duplicate.
    requestPending_ = false;
    auto* text = dynamic_cast<kite::String*>(reply);
    // A null reply or one that is not a string gives null here and takes the same path as a record
    // without the expected keys.
    if (text && isPlayerRecord(text->getCString())) {
        UtilFunc::Set_UserData(text->getCString(), false);
        Update_Status();
    } else {
        Print_Msg(3, kSource, __LINE__, "the player record was not refreshed");
    }
    replyReceived_ = true;
}

// ---- title, buttons, ticker ------------------------------------------------------------------

void r4StatusBar::Set_Title(int title) {
    // Both parts go first, so repeated calls never stack pictures, and title 0 simply clears the
    // heading.
    removeChildByTag(kTagTitleBase, true);
    removeChildByTag(kTagTitle, true);
    if (title == 0) return;
    if (kite::Sprite* base = OrderTableDisplay::createSprite("cmm_ttlheader.png")) {
        base->setPosition(kite::Vec2(160, 419.5f));
        addChild(base, 0, kTagTitleBase);
    }
    // Guards the index into kTitleImages, whose entry 0 is null. Any other nonzero title keeps the
    // base without a caption.
    if (title < 1 || title > 4) return;
    if (kite::Sprite* image = OrderTableDisplay::createSprite(kTitleImages[title])) {
        image->setPosition(kite::Vec2(160, 419.5f));
        addChild(image, 0, kTagTitle);
    }
}

kite::Menu* r4StatusBar::getHomeMenu() const { return dynamic_cast<kite::Menu*>(getChildByTag(kTagHome)); }
kite::Menu* r4StatusBar::getBackMenu() const { return dynamic_cast<kite::Menu*>(getChildByTag(kTagBack)); }

// Null when the menu or the item is absent, for example before Create_UI; the switches below test
// for it and then do nothing.
kite::MenuItem* r4StatusBar::getHomeItem() const {
    kite::Menu* menu = getHomeMenu();
    return menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(kTagHome)) : nullptr;
}

kite::MenuItem* r4StatusBar::getBackItem() const {
    kite::Menu* menu = getBackMenu();
    return menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(kTagBack)) : nullptr;
}

void r4StatusBar::Back_ButtonEnabled(bool shown) {
    // Switches the menu, while setTouchEnabled switches the item inside it. The two flags are
    // independent: with the menu hidden by the mode, making the item visible does not bring the
    // button back.
    if (kite::Menu* menu = getBackMenu()) menu->setVisible(shown);
}

void r4StatusBar::Set_BackButton(kite::Ref* target, kite::SEL_MenuHandler selector) {
    backTarget_ = target;
    backSelector_ = selector;
}

void r4StatusBar::setTouchEnabled(int enabled) {
    if (kite::MenuItem* home = getHomeItem()) home->setEnabled(enabled != 0);
    if (kite::MenuItem* back = getBackItem()) back->setVisible(enabled != 0);
}

void r4StatusBar::Set_ButtonEnable(bool home, bool back) {
    if (kite::MenuItem* h = getHomeItem()) h->setEnabled(home);
    if (kite::MenuItem* b = getBackItem()) b->setEnabled(back);
}

void r4StatusBar::Set_ButtonVisible(bool home, bool back) {
    // The home flag sets whether the item can be pressed, not whether it is drawn. For back, menu
    // and item are both set below, so an earlier call to either switch cannot keep it hidden.
    if (kite::MenuItem* h = getHomeItem()) h->setEnabled(home);
    if (kite::Menu* menu = getBackMenu()) menu->setVisible(back);
    if (kite::MenuItem* b = getBackItem()) b->setVisible(back);
}

void r4StatusBar::Set_TextString(const char* text) {
    kite::Node* n = getChildByTag(kTagTicker);
    // The label sits three levels below the ticker, each reached by tag 1. If a level is missing
    // the walk ends at null and the text is dropped; a change to the ticker's nesting must be
    // matched here.
    for (int depth = 0; n && depth < 3; ++depth) n = n->getChildByTag(1);
    if (auto* label = dynamic_cast<kite::LabelTTF*>(n)) label->setString(text ? text : "");
}

void r4StatusBar::setRefreshCallback(kite::Ref* target, kite::SEL_CallFunc selector) {
    m_pRefreshTarget = target;
    m_pfnRefreshSelector = selector;
}

// ---- leaving ------------------------------------------------------------------------------------

void r4StatusBar::_Callback_BackButton(kite::Ref* item) {
    // Touch control needs a root that spans the scene's menus: the owner if there is one,
    // otherwise the bar's parent.
    kite::Node* root = owner_ ? static_cast<kite::Node*>(owner_) : getParent();
    if (root) {
        // Taking the touches and giving them back at once cancels a menu
        // item still held somewhere under the scene.
        if (!touchControl_) touchControl_.reset(new zephraBase::ZPInteractionControl<void>());
        touchControl_->beginInteractionExclusiveControl(true, kTagBack, root);
        touchControl_->endInteractionExclusiveControl();
    }
    // Last on purpose: the handler may leave the scene, and nothing of this object is used after
    // it.
    if (backTarget_ && backSelector_) (backTarget_->*backSelector_)(item);
}

void r4StatusBar::_To_MyPage(kite::Ref*) {
    // Disables the whole menu before the scene change, so a second press cannot ask for it again.
    // Enabling the item through the other switches does not undo this.
    if (kite::Menu* menu = getHomeMenu()) menu->setEnabled(false);
    // The template's replace: the scene left is marked inactive and runs
    // its termScene before my page is built.
    if (!owner_) return;
    SceneRoutes::replace(SceneId::Mypage);
}

// ---- the bond-up banner ---------------------------------------------------------------------------

void r4StatusBar::kizunaUp(const char* text, float delay, float hold) {
    // Two tests cover two phases: the tagged action exists during the initial delay, and
    // bannerRunning_ holds from _Banner_Start to _Banner_Finish. A call in either phase is
    // dropped, not queued.
    if (bannerRunning_ || getActionByTag(kBannerAction)) return;
    // Copied, because the text is first needed after the delay, when the caller's buffer may be
    // gone.
    bannerText_ = text ? text : "";
    bannerDelay_ = delay;
    bannerHold_ = hold;
    // With all pictures present, delay 1 and hold 2 take 1 + 0.3 fold + (0.3 + 2 + 0.3) banner +
    // 0.3 unfold = 4.2 seconds.
    kite::Action* start = kite::Sequence::create(kite::DelayTime::create(delay),
                                                 kite::CallFunc::create(this, callfunc_selector(r4StatusBar::_Banner_Start)),
                                                 nullptr);
    start->setTag(kBannerAction);
    runAction(start);
}

kite::Sprite* r4StatusBar::_Banner_Copy(const char* file) {
    kite::Sprite* s = OrderTableDisplay::createSprite(file);
    if (!s) return nullptr;
    // Aligns the picture with the top of the 480-high screen: a height of 44 puts its centre at
    // 458. All copies share kTagBanner, so each stage can remove the one before it.
    s->setPosition(kite::Vec2(160, kDesignHeight - s->getContentSize().height / 2));
    addChild(s, kBannerZ, kTagBanner);
    return s;
}

void r4StatusBar::_Banner_Start() {
    bannerRunning_ = true;
    kite::Sprite* copy = _Banner_Copy("header_regular_base.png");
    const float h = copy ? copy->getContentSize().height : 44;
    // A black strip just below the copy in z order hides the real bar while the pictures are
    // folded. Its height follows the copy, or 44 without one.
    if (kite::LayerColor* shade = kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), 320, h)) {
        shade->setPosition(kite::Vec2(0, kDesignHeight - h));
        addChild(shade, kBannerZ - 1, kTagBannerShade);
    }
    kite::FiniteTimeAction* squash = kite::EaseBackIn::create(kite::ScaleTo::create(kBannerSeconds, 1, kBannerSquash));
    kite::FiniteTimeAction* next = kite::CallFunc::create(this, callfunc_selector(r4StatusBar::_Banner_Show));
    // Without a picture the layer itself waits the same 0.3 seconds, so the later stages keep
    // their timing.
    if (copy)
        copy->runAction(kite::Sequence::create(squash, next, nullptr));
    else
        runAction(kite::Sequence::create(kite::DelayTime::create(kBannerSeconds), next, nullptr));
}

void r4StatusBar::_Banner_Show() {
    WidgetSound::playSE(kBannerSE);
    removeChildByTag(kTagBanner, true);
    kite::Sprite* banner = _Banner_Copy("header_kizuna.png");
    kite::FiniteTimeAction* next = kite::CallFunc::create(this, callfunc_selector(r4StatusBar::_Banner_End));
    if (!banner) {
        // Stands in for unfold, hold and fold: a hold of 2 gives 2.6 seconds, the same as with the
        // picture.
        runAction(kite::Sequence::create(kite::DelayTime::create(2 * kBannerSeconds + bannerHold_), next, nullptr));
        return;
    }
    const kite::Size size = banner->getContentSize();
    if (SSPlayer* anim = SSController::load(kBannerSlot, kBannerSlot, nullptr)) {
        anim->setLoop(1);
        anim->setPosition(kite::Vec2(size.width / 2, size.height / 2));
        banner->addChild(anim, 1, kTagBannerAnimation);
    }
    if (!bannerText_.empty()) {
        if (kite::LabelTTF* label = kite::LabelTTF::create(bannerText_.c_str(), "Arial", 12)) {
            label->setColor(kite::Color3B(0, 0, 0));
            label->setPosition(kite::Vec2(size.width / 2, size.height / 2));
            banner->addChild(label, 2);
        }
    }
    // Starts at the scale where the header copy stopped, so the swap looks like one strip turning
    // over.
    banner->setScaleY(kBannerSquash);
    // The last step removes the node this sequence runs on, so nothing may be added after it.
    banner->runAction(kite::Sequence::create(
        kite::EaseBackIn::create(kite::ScaleTo::create(kBannerSeconds, 1, 1)), kite::DelayTime::create(bannerHold_),
        kite::EaseBackIn::create(kite::ScaleTo::create(kBannerSeconds, 1, kBannerSquash)), next, nullptr));
}

void r4StatusBar::_Banner_End() {
    removeChildByTag(kTagBanner, true);
    kite::Sprite* copy = _Banner_Copy("header_regular_base.png");
    kite::FiniteTimeAction* done = kite::CallFunc::create(this, callfunc_selector(r4StatusBar::_Banner_Finish));
    if (!copy) {
        // With no copy to unfold, the chain still has to be closed here, or the shade would stay
        // and later banners would be refused.
        _Banner_Finish();
        return;
    }
    copy->setScaleY(kBannerSquash);
    copy->runAction(kite::Sequence::create(kite::ScaleTo::create(kBannerSeconds, 1, 1), done, nullptr));
}

void r4StatusBar::_Banner_Finish() {
    removeChildByTag(kTagBanner, true);
    // Removing the shade uncovers the real bar, which the banner steps left untouched and which
    // kept its values current meanwhile.
    removeChildByTag(kTagBannerShade, true);
    bannerRunning_ = false;
}
