/*
 * Runs the options screen, whose tabs cover sound, push notices, player and account. initScene
 * builds the nodes once, and changing tab then hides them, shows the chosen tab's by tag and
 * refills them from the stored values. Those values arrive through a chain of requests, push
 * first, then user, then account, where a reply handler stores its part and sends the next
 * request. Push and player changes are posted under a touch lock that is released after the reply,
 * or when an error popup closes, while sound changes go straight to AppSoundPlayer and are saved
 * in termScene.
 */
#include "Scene/SceneOption.h"

#include <cstdlib>

#include "Common/DarkLayer.h"
#include "Common/FixedText.h"
#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/GlobalFotter.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Widgets/FadeLayer.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/RadioMenu.h"
#include "Widgets/SortWindow.h"
#include "Widgets/WidgetSound.h"
#include "engine/ControlSlider.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItemImage.h"
#include "engine/Scale9Sprite.h"
#include "engine/String.h"
#include "engine/kite.h"

using zephraBase::Net::WebRequest;
namespace Rules = SceneOptionRules;
namespace Codec = SceneOptionCodec;

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Scene/SceneOption");

// The sliders' memory: one for the three of them.
Rules::SliderMemory g_slider;

// The tab tables are indexed by tab number, so their order has to match the kTab constants that
// buildTabs and showTabNodes compare with.
const char* const kInactiveTabs[Rules::kTabs] = {"option_tab_sounoff.png", "option_tab_pushoff.png",
                                                 "option_tab_playeroff.png", "option_tab_accountoff.png"};
const char* const kActiveTabs[Rules::kTabs] = {"option_tab_sound.png", "option_tab_push.png",
                                               "option_tab_player.png", "option_tab_account.png"};
const char* const kActiveAccountOnly = "option_tab_account2.png";
// Left edges, 78 points apart. The active pictures need no such table because they are placed at x
// 0.
const float kInactiveTabX[Rules::kTabs] = {7, 85, 163, 241};
constexpr float kInactiveTabTop = 403, kActiveTabTop = 404;

// One background plate with its title picture. The x is fixed at 160 when the plates are built, so
// y alone is kept here.
struct Plate {
    int tag;
    const char* plate;
    const char* title;
    float y;
};
// The tags run from 192 to 198 without a gap. kTabPlates names them by first tag and count, and
// hideAllTabNodes hides seven in a row, so a new plate means changing both.
const Plate kPlates[] = {
    {192, "option_bg1.jpg", "option_ttl_sound.png", 333},      {193, "option_bg1.jpg", "option_ttl_bgm.png", 253},
    {194, "option_bg1.jpg", "option_ttl_se.png", 174},         {195, "option_bg1.jpg", "option_ttl_voice.png", 93},
    {196, "option_bg_push.jpg", "option_ttl_pushtuuchi.png", 213}, {197, "option_bg2.jpg", "option_ttl_playername.png", 324},
    {198, "option_bg1.jpg", "option_ttl_age.png", 234},
};
// The plates of each tab (first tag, count).
const int kTabPlates[Rules::kTabs][2] = {{192, 4}, {196, 1}, {197, 2}, {0, 0}};
// Distances down from the plate's upper edge: on a plate 100 points high the title sits at y 87
// and the line at y 76.
constexpr float kPlateTitleBelowTop = 13, kPlateLineBelowTop = 24;
// In the order BGM, SE, voice, which the handlers in buildSound and the levels in
// setSlidersQuietly follow too.
const kite::Vec2 kSliderAt[3] = {{160, 242}, {160, 163}, {160, 82}};
// Rows go down from the top by the pitch, so row 0 is at y 318 and row 2 at 318 - 68 = 250.
constexpr float kPushTop = 318, kPushPitch = 34, kPushSwitchX = 265, kPushLabelX = 130;
const kite::Color3B kWhite{255, 255, 255};
const kite::Color3B kBlack{0, 0, 0};

std::string message(int id) { return r4MessageManager::Get_Message(id); }

// Gives null for a missing reply or one that is not a string, so the apply methods have to cope
// with null. The text belongs to the reply and must be used while that is alive.
const char* textOf(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    return text ? text->getCString() : nullptr;
}

}  // namespace

SceneOption::SceneOption() : state_(&SceneOption::setIdle) {}

// termScene wipes too; this covers a scene that is destroyed without having gone through it.
SceneOption::~SceneOption() { wipeHeldSecrets(); }

Rules::SliderMemory& SceneOption::sliderMemory() { return g_slider; }

// ---------------------------------------------------------------- building

kite::Sprite* SceneOption::addPicture(kite::Node* parent, const char* file, const kite::Vec2& at, int z, int tag) {
    // A null parent or a missing picture gives null and the screen goes on without it, so callers
    // test the result before using it.
    if (!parent) return nullptr;
    kite::Sprite* s = OrderTableDisplay::createSprite(file);
    if (!s) {
        Print_Msg(3, kSource, __LINE__, "options picture %s missing", file);
        return nullptr;
    }
    s->setPosition(at);
    parent->addChild(s, z, tag);
    return s;
}

// Title and line are children of the plate, so hiding or showing the plate by its tag takes them
// along.
void SceneOption::setPlate(kite::Node* parent, int tag, const char* plate, const char* title, const kite::Vec2& at) {
    kite::Sprite* p = addPicture(parent, plate, at, 0, tag);
    if (!p) return;
    const kite::Size s = p->getContentSize();
    addPicture(p, title, kite::Vec2(s.width / 2, s.height - kPlateTitleBelowTop), 1, -1);
    addPicture(p, "option_line.png", kite::Vec2(s.width / 2, s.height - kPlateLineBelowTop), 1, -1);
}

kite::EditBox* SceneOption::addBox(kite::Node* parent, int tag, const char* frame, const kite::Vec2& at,
                                   int maxLength, kite::EditBoxInputMode mode, bool password, float extraHeight) {
    kite::Scale9Sprite* background = kite::Scale9Sprite::create(frame);
    // Without the frame picture the box is still made, with no background and a stand-by size of
    // 160 by 24 before the extra height.
    kite::Size size = background ? background->getContentSize() : kite::Size(160, 24);
    size.height += extraHeight;
    kite::EditBox* box = kite::EditBox::create(size, background);
    if (!box) return nullptr;
    box->setPosition(at);
    box->setMaxLength(maxLength);
    box->setInputMode(mode);
    if (password) box->setInputFlag(kite::kEditBoxInputFlagPassword);
    box->setReturnType(kite::kKeyboardReturnTypeDone);
    box->setFontColor(kBlack);
    // Boxes made here share this delegate, which is why the editBox handlers first compare the box
    // with nameBox().
    box->setDelegate(this);
    parent->addChild(box, 1, tag);
    return box;
}

kite::LabelTTF* SceneOption::addLabel(kite::Node* parent, int tag, const char* text, float size, const kite::Size& box,
                                      const kite::Vec2& at, bool centred) {
    // Null text becomes an empty label, so that the text can be set later.
    kite::LabelTTF* label = kite::LabelTTF::create(text ? text : "", "Arial", size, box,
                                                   centred ? kite::kTextAlignmentCenter : kite::kTextAlignmentLeft,
                                                   kite::kVerticalTextAlignmentCenter);
    if (!label) return nullptr;
    label->setColor(kWhite);
    label->setPosition(at);
    parent->addChild(label, 2, tag);
    return label;
}

kite::Menu* SceneOption::addMenu(kite::Node* parent, const std::vector<Button>& buttons) {
    kite::Menu* menu = kite::Menu::create();
    if (!menu) return nullptr;
    menu->setPosition(kite::Vec2(0, 0));
    for (const Button& b : buttons) {
        MenuItemImageEx* item = MenuItemImageEx::create(b.file, b.file, b.file, this, b.selector);
        // A button that cannot be made is logged and left out, and the rest of the menu is still
        // built.
        if (!item) {
            Print_Msg(3, kSource, __LINE__, "options button %s missing", b.file);
            continue;
        }
        UtilFunc::setButtonSetting(item);
        item->setPosition(b.at);
        menu->addChild(item, 0, b.tag);
    }
    // The same tag is used under whichever parent is given. menuOf tells the menus apart by
    // parent, so a parent should hold one such menu.
    parent->addChild(menu, 1, kTagPlayerMenu);
    return menu;
}

void SceneOption::initScene() {
    gameData* gd = gameData::getInstance();
    // Read before anything is built, because the title picture, the tab pictures and the first
    // request depend on it.
    accountOnly_ = gd->optionsAccountOnly;
    setTouchEnabled(true);
    voices_ = gd->systemVoices;
    if (kite::LayerColor* black = kite::LayerColor::create(kite::Color4B(0, 0, 0, 255), 320, 480))
        addChild(black, 0, kTagBackdrop);
    if (FadeLayer* fade = FadeLayer::create(kite::Color4B(255, 255, 255, 255))) {
        addChild(fade, 1, kTagFade);
        fade->start();
    }
    addPicture(this, "option_mainbg.jpg", kite::Vec2(160, 240), 0, -1);
    if (kite::Sprite* title = OrderTableDisplay::createSprite(accountOnly_ ? "option_ttl_account.png"
                                                                           : "option_ttl_option.png")) {
        // Keeps the title's upper edge at y 430 whatever its height: a picture 40 points high is
        // centred at 410.
        title->setPosition(kite::Vec2(160, 430 - title->getContentSize().height / 2));
        addChild(title, 0);
    }
    buildTabs();
    for (const Plate& p : kPlates) setPlate(this, p.tag, p.plate, p.title, kite::Vec2(160, p.y));
    buildSound();
    buildPush();
    buildPlayer();
    buildAccountPanels();

    // With no tab chosen the nodes just built are hidden, since their settings have not been
    // fetched yet.
    _Set_OptionTab(Rules::kTabNone);
    // The account-only screen goes straight to the last request of the chain; the full one starts
    // at the first, with push.
    if (accountOnly_)
        HttpConnection::request(this, WebRequest::kGET, "options/account", nullptr, this,
                                callfuncO_selector(SceneOption::_Callback_HttpAccountSetting));
    else
        HttpConnection::request(this, WebRequest::kGET, "options/push_notifications", nullptr, this,
                                callfuncO_selector(SceneOption::_Callback_HttpPushSetting));

    // Header and footer under the dimming, which covers them too.
    GlobalFotter* footer = GlobalFotter::create(this);
    if (r4StatusBar* header = r4StatusBar::create(this)) {
        header->Create_UI(r4StatusBar::STATUS_BAR_MODE_NORMAL, false, false);
        // The header's refresh calls into the footer, so the footer has to be created before it.
        if (footer) header->setRefreshCallback(footer, callfunc_selector(GlobalFotter::setGachaCount));
        addChild(header, 0, kTagHeader);
    }
    if (footer) {
        addChild(footer, 0, kTagFooter);
        footer->Create_UI();
        // The footer's popups have the text entries emptied while they are open and filled again
        // when they close.
        footer->setOpenCallback(this, callfunc_selector(SceneOption::CBMenuOpen));
        footer->setCloseCallback(this, callfunc_selector(SceneOption::CBMenuClose));
    }
    if (DarkLayer* d = DarkLayer::create()) addChild(d, kZDark, kTagDark);
    // Records the number alone. No nodes are shown by this; that takes a call to _Set_OptionTab.
    tab_ = Rules::kTabSound;
    AppSoundPlayer::playBGM(kMusic);
    schedule(schedule_selector(SceneOption::updateScene));
}

void SceneOption::buildTabs() {
    // Both pictures of a tab are built, and _Set_OptionTab picks which one is seen. They are
    // anchored at the upper left corner, so the table values are edges and not centres.
    for (int i = 0; i < Rules::kTabs; ++i) {
        const char* active = (i == Rules::kTabAccount && accountOnly_) ? kActiveAccountOnly : kActiveTabs[i];
        if (kite::Sprite* s = addPicture(this, active, kite::Vec2(0, kActiveTabTop), 1, kTagActiveTab + i))
            s->setAnchorPoint(kite::Vec2(0, 1));
        if (kite::Sprite* s = addPicture(this, kInactiveTabs[i], kite::Vec2(kInactiveTabX[i], kInactiveTabTop), 2,
                                         kTagInactiveTab + i))
            s->setAnchorPoint(kite::Vec2(0, 1));
    }
}

void SceneOption::buildSound() {
    kite::MenuItemImage* on = kite::MenuItemImage::create("option_btnon_off.png", "option_btnon.png", this,
                                                          menu_selector(SceneOption::clickSound));
    kite::MenuItemImage* off = kite::MenuItemImage::create("option_btnoff_off.png", "option_btnoff.png", this,
                                                           menu_selector(SceneOption::clickSound));
    std::vector<kite::MenuItem*> items;
    // The radio menu is made from whichever of the two buttons could be created, so later code
    // looks the items up by tag and tests them.
    if (on) {
        on->setTag(kItemOn);
        on->setPosition(kite::Vec2(105, 320));
        items.push_back(on);
    }
    if (off) {
        off->setTag(kItemOff);
        off->setPosition(kite::Vec2(215, 320));
        items.push_back(off);
    }
    if (RadioMenu* menu = RadioMenu::createWithArray(items)) {
        menu->setPosition(kite::Vec2(0, 0));
        addChild(menu, 1, kTagSoundMenu);
    }
    const kite::SEL_ControlHandler handlers[3] = {control_selector(SceneOption::clickBGM),
                                                  control_selector(SceneOption::clickSE),
                                                  control_selector(SceneOption::clickVoice)};
    for (int i = 0; i < 3; ++i) {
        kite::ControlSlider* s =
            kite::ControlSlider::create("option_bar_bg.png", "option_bar_on.png", "option_bar_point.png");
        if (!s) {
            Print_Msg(3, kSource, __LINE__, "options slider %d cannot be made", i);
            continue;
        }
        // The knob moves freely between 0 and kLevels - 1; Rules::slide turns its position into a
        // whole level.
        s->setMinimumValue(0);
        s->setMaximumValue(Rules::kLevels - 1);
        s->setPosition(kSliderAt[i]);
        // The event also comes when the code itself sets the value, which is what settingSliders_
        // guards against.
        s->addTargetWithActionForControlEvents(this, handlers[i], kite::kControlEventValueChanged);
        addChild(s, 1, kTagBgmSlider + i);
    }
}

void SceneOption::buildPush() {
    // The rows are built before the reply tells how many are needed. Labels start empty, and rows
    // without an entry in push_ stay hidden.
    for (int i = 0; i < kPushRows; ++i) {
        const float y = kPushTop - kPushPitch * i;
        kite::MenuItemImage* on = kite::MenuItemImage::create("option_onbtn_s.png", "option_onbtn_s.png", this,
                                                              menu_selector(SceneOption::clickPush));
        kite::MenuItemImage* off = kite::MenuItemImage::create("option_offbtn_s.png", "option_offbtn_s.png", this,
                                                               menu_selector(SceneOption::clickPush));
        kite::Menu* menu = kite::Menu::create();
        if (!menu) continue;
        for (kite::MenuItemImage* item : {on, off}) {
            if (!item) continue;
            // On and off share one spot, so exactly one of them should be visible in a shown row.
            item->setPosition(kite::Vec2(kPushSwitchX, y));
            menu->addChild(item, 0, item == on ? kItemOn : kItemOff);
        }
        menu->setPosition(kite::Vec2(0, 0));
        // clickPush works out the row from this tag, so the tags must stay consecutive.
        addChild(menu, 1, kTagPushSwitch + i);
        if (kite::LabelTTF* label = kite::LabelTTF::create("", "Arial", 14, kite::Size(200, 17),
                                                           kite::kTextAlignmentLeft,
                                                           kite::kVerticalTextAlignmentCenter)) {
            label->setColor(kWhite);
            label->setPosition(kite::Vec2(kPushLabelX, y));
            addChild(label, 1, kTagPushLabel + i);
        }
    }
}

void SceneOption::buildPlayer() {
    // The player tab has no panel of its own: its nodes hang directly on the scene, and its menu
    // is therefore menuOf(0).
    addPicture(this, "option_txbox4.png", kite::Vec2(160, 318), 1, kTagNameFrame);
    // The box is the picture and 8 points taller.
    addBox(this, kTagNameBox, "option_txbox4a.png", kite::Vec2(160, 320), Rules::kNameBoxCharacters,
           kite::kEditBoxInputModeSingleLine, false, 8);
    addLabel(this, kTagNameHint, message(kMessageNameHint).c_str(), 10, kite::Size(170, 15), kite::Vec2(160, 294),
             true);
    addMenu(this, {{kItemAge, "cmm_pulldown.png", {160, 220}, menu_selector(SceneOption::clickAge)},
                   {kItemDecide, "option_btn_ketei.png", {160, 172}, menu_selector(SceneOption::clickPlayerOK)}});
    // Lies over the pull-down picture and stays empty until _Set_OptionData or clickAgeOK writes
    // the age group.
    addLabel(this, kTagAgeLabel, "", 14, kite::Size(150, 15), kite::Vec2(160, 220), true);
}

// ---------------------------------------------------------------- the scene

StateScene<SceneOption> SceneOption::setIdle() { return StateScene<SceneOption>(&SceneOption::setIdle); }

// The state that a step returns is the one run next; setIdle returns itself, so the scene stays
// idle.
void SceneOption::updateScene(float) { state_ = state_.updateScene(this); }

void SceneOption::touchesBegan(const kite::TouchSet& touches) {
    if (touches.empty() || !touches[0]) return;
    // The first finger alone counts, and hidden tab pictures are passed over. The first tab hit
    // ends the search, so one touch changes the tab once.
    const kite::Vec2 at = touches[0]->getLocation();
    for (int i = 0; i < Rules::kTabs; ++i) {
        kite::Node* tab = getChildByTag(kTagInactiveTab + i);
        if (!tab || !tab->isVisible() || !tab->boundingBox().containsPoint(at)) continue;
        WidgetSound::playSE(kSeTab);
        _Set_OptionTab(i);
        return;
    }
}

void SceneOption::touchesMoved(const kite::TouchSet&) {}

// The slider memory outlives a single drag, so its direction is cleared when the finger lifts and
// the next drag starts fresh.
void SceneOption::touchesEnded(const kite::TouchSet&) { g_slider.direction = 0; }

// Saves the sound settings, then cuts the ties that could call back into the scene: the running
// request and the end-of-voice callback. Held entries are wiped last.
void SceneOption::termScene() {
    AppSoundPlayer::saveSoundSetting();
    HttpConnection::cancel();
    AppSoundPlayer::clearVoiceCallFinish(this);
    wipeHeldSecrets();
}

// ---------------------------------------------------------------- loading chain

void SceneOption::_Callback_HttpPushSetting(kite::Ref* reply) { applyPushReply(textOf(reply)); }

// Takes plain text, apart from the callback that unwraps the reply. The user request follows
// whatever the text held, so the chain does not wait for a good answer.
void SceneOption::applyPushReply(const char* text) {
    push_ = Codec::readPush(text);
    HttpConnection::request(this, WebRequest::kGET, "options/user", nullptr, this,
                            callfuncO_selector(SceneOption::_Callback_HttpUserSetting));
}

void SceneOption::_Callback_HttpUserSetting(kite::Ref* reply) { applyUserReply(textOf(reply)); }

// Generation and name are stored as the confirmed values. The player tab copies them into its
// working fields when it is opened.
void SceneOption::applyUserReply(const char* text) {
    const Codec::UserReply user = Codec::readUser(text);
    generation_ = user.generation;
    name_ = user.name;
    HttpConnection::request(this, WebRequest::kGET, "options/account", nullptr, this,
                            callfuncO_selector(SceneOption::_Callback_HttpAccountSetting));
}

void SceneOption::_Callback_HttpAccountSetting(kite::Ref* reply) { applyAccountReply(textOf(reply)); }

// Turns the player's volumes into slider levels, the opposite way to Rules::volumeOfLevel in
// slide().
void SceneOption::_Load_SoundSetting() {
    bgmLevel_ = Rules::levelOfVolume(AppSoundPlayer::getBGMVolume());
    seLevel_ = Rules::levelOfVolume(AppSoundPlayer::getSEVolume());
    voiceLevel_ = Rules::levelOfVolume(AppSoundPlayer::getVoiceVolume());
    soundFlag_ = AppSoundPlayer::getSoundFlag() ? 1 : 0;
}

// ---------------------------------------------------------------- tabs

void SceneOption::showBox(kite::EditBox* box, bool shown, const char* text) {
    if (!box) return;
    // The keyboard has to go before the box is hidden, or it would stay open for a box that can no
    // longer be seen.
    if (!shown && box->isEditing()) box->closeKeyboard();
    box->setVisible(shown);
    box->setEnabled(shown);
    // The text is replaced on hiding as well as on showing, so whoever needs the typed text must
    // keep it beforehand.
    box->setText(text);
}

// Puts the whole screen into a known hidden state so that showTabNodes has only to switch things
// on. Controls are disabled as well as hidden, so that they take no touches.
void SceneOption::hideAllTabNodes() {
    if (auto* menu = dynamic_cast<kite::Menu*>(getChildByTag(kTagSoundMenu))) {
        menu->setVisible(false);
        menu->setEnabled(false);
    }
    for (int i = 0; i < 3; ++i)
        if (kite::ControlSlider* s = slider(kTagBgmSlider + i)) {
            s->setVisible(false);
            s->setEnabled(false);
        }
    // Counts on the seven plates having consecutive tags.
    for (int tag = kTagPlate; tag < kTagPlate + 7; ++tag)
        if (kite::Node* plate = getChildByTag(tag)) plate->setVisible(false);
    for (int i = 0; i < kPushRows; ++i) {
        if (auto* menu = dynamic_cast<kite::Menu*>(getChildByTag(kTagPushSwitch + i))) {
            menu->setVisible(false);
            menu->setEnabled(false);
        }
        if (kite::Node* label = getChildByTag(kTagPushLabel + i)) label->setVisible(false);
    }
    for (int tag : {kTagNameHint, kTagNameFrame, kTagAgeLabel})
        if (kite::Node* n = getChildByTag(tag)) n->setVisible(false);
    showBox(nameBox(), false);
    if (kite::Menu* menu = menuOf(0)) {
        menu->setVisible(false);
        menu->setEnabled(false);
    }
    for (int panel : {kTagRegisterForm, kTagAccountInfo, kTagChangeForm}) {
        kite::Node* p = getChildByTag(panel);
        if (!p) continue;
        p->setVisible(false);
        // Boxes are handled one by one although their panel is hidden already, because showBox
        // also closes the keyboard, disables the box and clears what was typed. A box that a panel
        // lacks comes back null and is skipped.
        for (int box : {kTagEmailBox, kTagCurrentPasswordBox, kTagPasswordBox, kTagConfirmationBox, kTagAnswerBox})
            showBox(accountBox(panel, box), false);
        if (kite::Menu* menu = menuOf(panel)) menu->setEnabled(false);
    }
}

void SceneOption::showTabNodes(int tab) {
    // The range check keeps kTabNone out of the table. An entry such as {197, 2} shows the plates
    // 197 and 198, and a count of 0 shows none.
    if (tab >= 0 && tab < Rules::kTabs)
        for (int k = 0; k < kTabPlates[tab][1]; ++k)
            if (kite::Node* plate = getChildByTag(kTabPlates[tab][0] + k)) plate->setVisible(true);
    switch (tab) {
        case Rules::kTabSound:
            if (auto* menu = dynamic_cast<kite::Menu*>(getChildByTag(kTagSoundMenu))) {
                menu->setVisible(true);
                menu->setEnabled(true);
                for (int item : {kItemOn, kItemOff})
                    if (kite::Node* n = menu->getChildByTag(item)) n->setVisible(true);
            }
            for (int i = 0; i < 3; ++i)
                if (kite::ControlSlider* s = slider(kTagBgmSlider + i)) {
                    s->setVisible(true);
                    s->setEnabled(true);
                }
            break;
        case Rules::kTabPush:
            // Bounded by both the reply and the rows built: with 3 entries rows 0 to 2 appear, and
            // entries beyond kPushRows are not shown.
            for (std::size_t i = 0; i < push_.size() && static_cast<int>(i) < kPushRows; ++i) {
                if (auto* menu = dynamic_cast<kite::Menu*>(getChildByTag(kTagPushSwitch + static_cast<int>(i)))) {
                    menu->setVisible(true);
                    menu->setEnabled(true);
                    if (kite::Node* on = menu->getChildByTag(kItemOn)) on->setVisible(push_[i].permitted);
                    if (kite::Node* off = menu->getChildByTag(kItemOff)) off->setVisible(!push_[i].permitted);
                }
                if (kite::Node* label = getChildByTag(kTagPushLabel + static_cast<int>(i))) label->setVisible(true);
            }
            break;
        case Rules::kTabPlayer:
            for (int tag : {kTagNameHint, kTagNameFrame, kTagAgeLabel})
                if (kite::Node* n = getChildByTag(tag)) n->setVisible(true);
            showBox(nameBox(), true, name_.c_str());
            if (kite::Menu* menu = menuOf(0)) {
                menu->setVisible(true);
                menu->setEnabled(true);
            }
            // Opening the tab starts again from the confirmed values, so an age or name left
            // undecided earlier is dropped. heldName_ refills the box after a popup, acceptedName_
            // is what refused typing falls back to, and chosenAge_ is the age to be sent.
            heldName_ = name_;
            acceptedName_ = name_;
            chosenAge_ = generation_;
            break;
        case Rules::kTabAccount:
            // A registered account gets its information panel, an unregistered one the empty
            // registration form.
            if (registered_) {
                showAccountInfo();
            } else if (kite::Node* form = getChildByTag(kTagRegisterForm)) {
                form->setVisible(true);
                for (int box : {kTagEmailBox, kTagPasswordBox, kTagConfirmationBox, kTagAnswerBox})
                    showBox(accountBox(kTagRegisterForm, box), true);
                if (kite::Menu* menu = menuOf(kTagRegisterForm)) menu->setEnabled(true);
            }
            // Entries left from an earlier visit are discarded: the passwords are wiped, while
            // question, email and answer go back to the registered ones.
            chosenQuestion_ = registeredQuestion_;
            Rules::wipe(held_.currentPassword);
            Rules::wipe(held_.password);
            Rules::wipe(held_.confirmation);
            held_.email = registeredEmail_;
            held_.answer = registeredAnswer_;
            break;
        default: break;
    }
}

void SceneOption::_Set_OptionTab(int tab) {
    tab_ = tab;
    for (int i = 0; i < Rules::kTabs; ++i) {
        if (kite::Node* active = getChildByTag(kTagActiveTab + i)) active->setVisible(Rules::activeTabShown(i, tab));
        if (kite::Node* inactive = getChildByTag(kTagInactiveTab + i))
            inactive->setVisible(Rules::inactiveTabShown(i, tab, accountOnly_));
    }
    // The order matters: hide everything, show the chosen tab, then fill in the data. Showing
    // first would have the new tab hidden again.
    hideAllTabNodes();
    showTabNodes(tab);
    _Set_OptionData();
}

void SceneOption::setSlidersQuietly() {
    // Setting a value raises the same event as a drag. Without the flag, slide() would take it for
    // a finger and might change a volume and play a sample.
    settingSliders_ = true;
    const int levels[3] = {bgmLevel_, seLevel_, voiceLevel_};
    for (int i = 0; i < 3; ++i)
        if (kite::ControlSlider* s = slider(kTagBgmSlider + i)) s->setValue(static_cast<float>(levels[i]));
    settingSliders_ = false;
}

void SceneOption::_Set_OptionData() {
    if (auto* menu = dynamic_cast<RadioMenu*>(getChildByTag(kTagSoundMenu))) {
        const int chosen = soundFlag_ == 1 ? kItemOn : kItemOff;
        // The other button is released before the chosen one is selected, so that one of the two
        // remains lit.
        menu->setUnselected(chosen == kItemOn ? kItemOff : kItemOn);
        menu->setSelected(chosen);
    }
    for (std::size_t i = 0; i < push_.size() && static_cast<int>(i) < kPushRows; ++i) {
        const int row = static_cast<int>(i);
        if (auto* menu = dynamic_cast<kite::Menu*>(getChildByTag(kTagPushSwitch + row))) {
            if (kite::Node* on = menu->getChildByTag(kItemOn)) on->setVisible(push_[i].permitted);
            if (kite::Node* off = menu->getChildByTag(kItemOff)) off->setVisible(!push_[i].permitted);
        }
        auto* label = dynamic_cast<kite::LabelTTF*>(getChildByTag(kTagPushLabel + row));
        // An entry with an empty name leaves the label as it was.
        if (label && !push_[i].name.empty()) label->setString("・" + push_[i].name);
    }
    setSlidersQuietly();
    if (auto* age = dynamic_cast<kite::LabelTTF*>(getChildByTag(kTagAgeLabel))) {
        // Shows the confirmed generation, not a choice still undecided. Message number 0 stands
        // for no age group and gives an empty label.
        const int id = Rules::ageMessage(generation_);
        age->setString(id ? message(id) : std::string());
    }
    setQuestionLabel(getChildByTag(kTagRegisterForm));
}

// ---------------------------------------------------------------- sound

void SceneOption::clickSound(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (!item) return;
    // Played before the flag changes, so the tap is sounded under the setting in force until now.
    WidgetSound::playSE(kSeTap);
    if (item->getTag() == kItemOn) {
        soundFlag_ = 1;
        // The flag goes on before the music is started, and goes off before it is stopped in the
        // other branch.
        AppSoundPlayer::setSoundFlag(true);
        AppSoundPlayer::playBGM(kMusic);
    } else {
        soundFlag_ = 0;
        AppSoundPlayer::setSoundFlag(false);
        AppSoundPlayer::stopBGM();
    }
}

void SceneOption::playSample(int which) {
    // BGM and SE are sampled with the tap sound; 2 stands for voice, which plays a random system
    // voice.
    if (which != 2) {
        WidgetSound::playSE(kSeTap);
        return;
    }
    // One voice sample at a time: level changes during a sample set the volume without starting
    // another.
    if (voicePlaying_) return;
    const int list = SystemVoiceInfo::listOf(kVoiceCategory, 0);
    if (list < 0 || voices_.lists[list].empty()) return;  // no voice to sample
    const std::vector<std::string>& files = voices_.lists[list];
    // The list is known to be non-empty here, so the remainder is a valid index: 7 with 3 files
    // picks file 1.
    const std::string& file = files[static_cast<std::size_t>(lrand48()) % files.size()];
    AppSoundPlayer::playVOICE(file.c_str(), false);
    // A voice that could not start never ends: nothing to wait for.
    if (!AppSoundPlayer::isVoicePlaying()) return;
    voicePlaying_ = true;
    AppSoundPlayer::setVoiceCallFinish(this, callfunc_selector(SceneOption::voiceEnd));
}

// Called by the player when the sample finishes, which lets the next level change play a voice
// again.
void SceneOption::voiceEnd() { voicePlaying_ = false; }

// Shared by the three sliders. The level is passed by reference, so the caller's own member is
// updated, and the number picks the volume to set: 0 BGM, 1 SE, anything else voice.
void SceneOption::slide(kite::Ref* sender, int& level, int which) {
    auto* s = dynamic_cast<kite::ControlSlider*>(sender);
    // The scene's own placing of the knob is no move of the finger.
    if (!s || settingSliders_) return;
    const Rules::SliderStep step = Rules::slide(s->getValue(), level, g_slider);
    // A level change and a snap are separate answers: the knob can need putting back on its level
    // although the level stayed the same, and then no volume is set and no sample is played.
    if (step.changed) {
        level = step.level;
        const int volume = Rules::volumeOfLevel(level);
        if (which == 0) AppSoundPlayer::setBGMVolume(volume);
        else if (which == 1) AppSoundPlayer::setSEVolume(volume);
        else AppSoundPlayer::setVoiceVolume(volume);
        playSample(which);
    }
    if (step.snap) {
        // The knob jumps to the whole level, for example to 3.0 for level 3, with the flag raised
        // so that this does not come back in as another drag.
        settingSliders_ = true;
        s->setValue(static_cast<float>(level));
        settingSliders_ = false;
    }
}

void SceneOption::clickBGM(kite::Ref* sender, kite::ControlEvent) { slide(sender, bgmLevel_, 0); }
void SceneOption::clickSE(kite::Ref* sender, kite::ControlEvent) { slide(sender, seLevel_, 1); }
void SceneOption::clickVoice(kite::Ref* sender, kite::ControlEvent) { slide(sender, voiceLevel_, 2); }

// ---------------------------------------------------------------- push

void SceneOption::clickPush(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    kite::Node* menu = item ? item->getParent() : nullptr;
    if (!menu) return;
    // Recovers the row from the menu's tag: kTagPushSwitch + 2 is row 2. The range check keeps the
    // index inside push_.
    const int row = menu->getTag() - kTagPushSwitch;
    if (row >= 0 && row < static_cast<int>(push_.size())) {
        WidgetSound::playSE(kSeTap);
        // The switch flips at once in the stored list and on screen, ahead of the server's answer.
        push_[static_cast<std::size_t>(row)].permitted = !push_[static_cast<std::size_t>(row)].permitted;
        const bool permitted = push_[static_cast<std::size_t>(row)].permitted;
        if (kite::Node* on = menu->getChildByTag(kItemOn)) on->setVisible(permitted);
        if (kite::Node* off = menu->getChildByTag(kItemOff)) off->setVisible(!permitted);
    }
    // The switches of every row are disabled until the reply, so that a second change cannot be
    // posted while one is under way.
    for (int i = 0; i < kPushRows; ++i)
        if (auto* m = dynamic_cast<kite::Menu*>(getChildByTag(kTagPushSwitch + i))) m->setEnabled(false);
    touchLock_.beginInteractionExclusiveControl(true, -1, this);
    // The body is made from the whole list, not just from the row that was tapped.
    const std::string body = Codec::pushUpdateBody(push_);
    HttpConnection::request(this, WebRequest::kPOST, "options/push_notifications/update", body.c_str(), this,
                            callfuncO_selector(SceneOption::httpSetPushSettingOK));
}

void SceneOption::httpSetPushSettingOK(kite::Ref*) {
    // Whatever the reply holds.
    touchLock_.endInteractionExclusiveControl();
    // Rows with an entry get their switches back; the unused ones stay disabled as hideAllTabNodes
    // left them.
    for (int i = 0; i < kPushRows && i < static_cast<int>(push_.size()); ++i)
        if (auto* m = dynamic_cast<kite::Menu*>(getChildByTag(kTagPushSwitch + i))) m->setEnabled(true);
}

// ---------------------------------------------------------------- player

void SceneOption::editBoxTextChanged(kite::EditBox* box, const std::string& text) {
    if (box != nameBox()) return;
    // Remembers the latest acceptable text while typing goes on. A refused text is left in the box
    // for now and dealt with in editBoxReturn.
    if (Rules::acceptsName(text.c_str())) acceptedName_ = text;
}

void SceneOption::editBoxReturn(kite::EditBox* box) {
    if (box != nameBox()) return;
    // If "ab" was accepted and what was typed after it is refused, the box goes back to "ab".
    if (!Rules::acceptsName(box->getText().c_str())) box->setText(acceptedName_.c_str());
}

void SceneOption::openChoice(const std::vector<std::string>& rows, kite::SEL_MenuHandler selector) {
    // Clears a list left from before, so that closeChoice finds the new one under the tag.
    removeChildByTag(kTagChoice, true);
    // The lock first: the list's own menus, added after it, keep their touch.
    touchLock_.beginInteractionExclusiveControl(true, kTagChoice, this);
    SortWindow* window = SortWindow::create();
    if (!window) return;
    // These pointers borrow from the caller's rows and are good only while those strings live
    // unchanged.
    std::vector<const char*> texts;
    for (const std::string& r : rows) texts.push_back(r.c_str());
    window->createUI(this, selector, texts.data(), static_cast<int>(texts.size()));
    addChild(window, kZChoice, kTagChoice);
    window->rootIn();
    if (DarkLayer* d = dark(kTagDark)) d->start();
}

// Closes the list and releases the lock whether or not the pick was valid. The result tells
// whether chosen was written: with a count of 5, id 4 is stored, while -1 or 5 leaves the earlier
// choice alone.
bool SceneOption::closeChoice(int& chosen, int count) {
    auto* window = dynamic_cast<SortWindow*>(getChildByTag(kTagChoice));
    if (!window) return false;
    // Has to be read before the window is removed below.
    const int id = window->getSelectedID();
    const bool valid = id >= 0 && id < count;
    if (valid) chosen = id;
    touchLock_.endInteractionExclusiveControl();
    removeChildByTag(kTagChoice, true);
    if (DarkLayer* d = dark(kTagDark)) d->end();
    return valid;
}

void SceneOption::clickAge(kite::Ref*) {
    if (tab_ != Rules::kTabPlayer) return;
    std::vector<std::string> rows;
    // Rows follow the age groups in order from consecutive messages, so the row picked is the
    // group number itself.
    for (int i = 0; i < Rules::kAgeGroups; ++i) rows.push_back(message(Rules::kMessageAgeFirst + i));
    if (kite::EditBox* box = nameBox()) {
        // The name is put aside and the box emptied while the list is open; clickAgeOK puts it
        // back.
        heldName_ = box->getText();
        box->setText("");
    }
    openChoice(rows, menu_selector(SceneOption::clickAgeOK));
}

void SceneOption::clickAgeOK(kite::Ref*) {
    // Without an open list there is nothing to close, and the held name must not overwrite the
    // box.
    if (!getChildByTag(kTagChoice)) return;
    // The pick goes to chosenAge_ and the label. generation_ changes later, once the server has
    // taken the update.
    if (closeChoice(chosenAge_, Rules::kAgeGroups))
        if (auto* age = dynamic_cast<kite::LabelTTF*>(getChildByTag(kTagAgeLabel)))
            age->setString(message(Rules::ageMessage(chosenAge_)));
    if (kite::EditBox* box = nameBox()) box->setText(heldName_.c_str());
}

void SceneOption::clickPlayerOK(kite::Ref*) {
    if (tab_ != Rules::kTabPlayer) return;
    kite::EditBox* box = nameBox();
    if (!box) return;
    if (box->getText().empty()) {
        // The popup needs the lock as well; menuSelCloseEnd releases it when the popup has closed.
        touchLock_.beginInteractionExclusiveControl(true, kTagErrorPopup, this);
        setErrorPopup(message(kMessageNameEmpty).c_str());
        return;
    }
    touchLock_.beginInteractionExclusiveControl(true, -1, this);
    // The menu stays disabled until the update succeeds or the popup about a refused name is
    // closed.
    if (kite::Menu* menu = menuOf(0)) menu->setEnabled(false);
    const std::string body = Codec::userUpdateBody(box->getText(), chosenAge_);
    HttpConnection::request(this, WebRequest::kPOST, "options/user/update", body.c_str(), this,
                            callfuncO_selector(SceneOption::httpSetPlayerSettingOK));
}

void SceneOption::httpSetPlayerSettingOK(kite::Ref* reply) { applyPlayerUpdateReply(textOf(reply)); }

void SceneOption::applyPlayerUpdateReply(const char* text) {
    kite::EditBox* box = nameBox();
    if (Codec::nameRefused(text)) {
        // The lock is kept on purpose: it now serves the popup and ends in menuSelCloseEnd. The
        // stored name and age keep their old values.
        if (box) box->setText("");
        setErrorPopup(message(kMessageNameRefused).c_str());
        return;
    }
    // The chosen age and the name become the confirmed values here and not at the tap, so a
    // refused name leaves both untouched.
    generation_ = chosenAge_;
    // Cut to the byte limit before it is stored, so name_ and the shared profile hold the same
    // shortened name.
    if (box) name_ = Rules::cut(box->getText(), Codec::kPlayerNameBytes);
    gameData* gd = gameData::getInstance();
    FixedText::copy(gd->userProfile.name, name_);
    // Refreshed after the profile has been written, so that the new name is there for it.
    if (r4StatusBar* header = getHeader()) header->Update_Status();
    touchLock_.endInteractionExclusiveControl();
    if (kite::Menu* menu = menuOf(0)) menu->setEnabled(true);
}

// ---------------------------------------------------------------- error popup

void SceneOption::setErrorPopup(const char* text, int titleMessage) {
    removeChildByTag(kTagErrorPopup, true);
    // Kept in a local because the description holds a bare pointer into it until the window is
    // made.
    const std::string title = message(titleMessage);
    UtilFunc::BundleCommonWindowDesc d;
    d.windowTag = kTagErrorPopup;
    d.titleType = 3;
    d.title = title.c_str();
    d.message = text;
    d.fontSize = 10;
    d.alignment = 0;
    d.hasCloseButton = 1;
    d.closeTarget = this;
    d.closeSelector = menu_selector(SceneOption::menuSelClose);
    kite::Layer* window = UtilFunc::makeBundleCommonWindow(d);
    if (!window) return;
    const float height = window->getContentSize().height;
    window->setPosition(kite::Vec2(160, 240));
    // The window grows from nothing at the screen's centre while it slides to its final corner. x
    // ends at 160 - 141.5 = 18.5, and a window 200 points high ends at y 140.
    window->setScale(0);
    addChild(window, kZPopup, kTagErrorPopup);
    window->runAction(kite::Spawn::create(kite::FadeIn::create(0.3f),
                                          kite::MoveTo::create(0.3f, kite::Vec2(160 - 141.5f, 240 - height / 2)),
                                          kite::ScaleTo::create(0.3f, 1.0f), nullptr));
    if (DarkLayer* d = dark(kTagDark)) d->start();
}

void SceneOption::menuSelClose(kite::Ref*) {
    DarkLayer* d = dark(kTagDark);
    kite::Node* window = getChildByTag(kTagErrorPopup);
    // Closing needs both the dimming and the popup in place; otherwise the tap is ignored.
    if (!d || !d->isVisible() || !window) return;
    // The opening played backwards. The popup is removed in menuSelCloseEnd, after the 0.3
    // seconds, so that the shrinking can be seen.
    window->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::FadeOut::create(0.3f), kite::MoveTo::create(0.3f, kite::Vec2(160, 240)),
                            kite::ScaleTo::create(0.3f, 0.0f), nullptr),
        kite::CallFunc::create(this, callfunc_selector(SceneOption::menuSelCloseEnd)), nullptr));
    d->end();
}

// What happens next depends on what lies under the popup. A check popup gets its menu back and
// keeps the lock, while a form gets its entries back and the lock is released.
void SceneOption::menuSelCloseEnd() {
    kite::Node* check = getChildByTag(kTagCheckPopup);
    if (check && check->isVisible()) {
        if (kite::Menu* menu = menuOf(kTagCheckPopup)) menu->setEnabled(true);
    } else if (kite::Node* form = shownPanel()) {
        restoreFormEntries(form);
        touchLock_.endInteractionExclusiveControl();
    }
    kite::EditBox* box = nameBox();
    // A visible name box means that the player tab is open, where the lock was taken by
    // clickPlayerOK.
    if (box && box->isVisible()) {
        touchLock_.endInteractionExclusiveControl();
        // A refused name leaves the decide button usable again.
        if (kite::Menu* menu = menuOf(0)) menu->setEnabled(true);
    }
    removeChildByTag(kTagErrorPopup, true);
}

// ---------------------------------------------------------------- the footer's popups

void SceneOption::CBMenuOpen() {
    // The name box exists whichever tab is open, so its text is held in each case; on the other
    // tabs that text is simply empty.
    if (kite::EditBox* box = nameBox()) {
        menuHeldName_ = true;
        heldName_ = box->getText();
        box->setText("");
    }
    // Remembers which panel was put aside, so that closing can tell whether the same one is still
    // shown.
    menuHeldForm_ = shownPanel();
    if (menuHeldForm_) holdFormEntries(menuHeldForm_);
}

void SceneOption::CBMenuClose() {
    if (menuHeldName_)
        if (kite::EditBox* box = nameBox()) box->setText(heldName_.c_str());
    menuHeldName_ = false;
    // The entries go back only into the panel they were taken from; if another panel is shown by
    // now, they are not written into it.
    if (menuHeldForm_ && menuHeldForm_ == shownPanel()) restoreFormEntries(menuHeldForm_);
    menuHeldForm_ = nullptr;
    // The sound buttons get their chosen state back after the footer's popup.
    if (auto* menu = dynamic_cast<RadioMenu*>(getChildByTag(kTagSoundMenu))) menu->selectedRestore();
}

// ---------------------------------------------------------------- observers

r4StatusBar* SceneOption::getHeader() const { return dynamic_cast<r4StatusBar*>(getChildByTag(kTagHeader)); }
// These lookups give null when the node is absent or of another type, so callers test the result
// instead of assuming that building succeeded.
GlobalFotter* SceneOption::getFooter() const { return dynamic_cast<GlobalFotter*>(getChildByTag(kTagFooter)); }
kite::EditBox* SceneOption::nameBox() const { return dynamic_cast<kite::EditBox*>(getChildByTag(kTagNameBox)); }
kite::ControlSlider* SceneOption::slider(int tag) const {
    return dynamic_cast<kite::ControlSlider*>(getChildByTag(tag));
}
DarkLayer* SceneOption::dark(int tag) const { return dynamic_cast<DarkLayer*>(getChildByTag(tag)); }

kite::Menu* SceneOption::menuOf(int panelTag) const {
    // Panel 0 stands for the scene itself, which holds the player tab's menu. The cast is needed
    // because the method is const while the parent pointer is not.
    kite::Node* parent = panelTag == 0 ? const_cast<SceneOption*>(this) : getChildByTag(panelTag);
    return parent ? dynamic_cast<kite::Menu*>(parent->getChildByTag(kTagPlayerMenu)) : nullptr;
}

kite::MenuItem* SceneOption::panelItem(int panelTag, int itemTag) const {
    // Goes through menuOf, so panel 0 reaches the player tab's buttons, and a missing menu or item
    // gives null.
    kite::Menu* menu = menuOf(panelTag);
    return menu ? dynamic_cast<kite::MenuItem*>(menu->getChildByTag(itemTag)) : nullptr;
}
