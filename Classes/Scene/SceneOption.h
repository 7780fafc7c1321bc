// The options: the sound switch and three volumes, each push notification,
// the player's name and age group, and the game account bound to an e-mail
// address, a password and a secret question. Opened by the footer menu in
// one of two modes (gameData::optionsAccountOnly): the four tabs (sound,
// push, player, account), or the account tab alone.
//
//   gameData::getInstance()->optionsAccountOnly = true;   // the footer, before
//   SceneRoutes::replaceDirect(SceneId::Option);
//
// Entry: GET "options/push_notifications" -> GET "options/user" -> GET
// "options/account" -> the saved sound settings -> tab 0; account only:
// GET "options/account" -> tab 3. An unreadable reply reads as empty and the
// chain goes on. Everything else happens in callbacks: the state holder
// stays on its idle function. Each request takes the touch lock until its
// reply has been handled; server failures are the client's dialogs.
//
// Native edit boxes draw above the game, so whenever a popup, a choice list
// or the footer's menu covers them their texts are held and the boxes
// emptied, and put back afterwards.
//
// Account secrets: the e-mail address, the passwords and the answer go only
// into the bodies of POST "accounts" and "accounts/update" on the game
// server's base URL. They are held in this scene alone (never logged,
// never written to a file, the save database or the player record); the
// held passwords are overwritten once the server took them and when the
// scene ends. Password boxes hide their text; the display and the check
// popup show ten asterisks (the check popup shows the answer for the
// player to confirm).
//
// Node tags (children of the scene): 1 black backdrop, 2 fade, 3 dimming,
// 4 the check popup's dimming, 8 choice popup, 9 error popup, 13-16 active
// tab pictures, 17-20 inactive ones, 21 sound switch, 22-24 the music,
// effect and voice sliders, 25 name box, 26 player menu, 27 age label, 28
// name hint, 38 registration form, 39 account display, 40 check popup, 41
// change form, 42 name box frame, 51 header, 52 footer, 128 + i push switch
// i, 160 + i push label i, 192-198 section plates. Inside the account
// panels: 26 their menu (items 34 pull-down, 48 confirm / change / OK, 50
// cancel), 31-37 their boxes, 35 the question label, 97-102 the display's
// and the check popup's labels.
//
// The account half (the panels and their operations) is SceneOptionAccount.cpp.
// Game thread only. Nodes belong to the tree; the scene owns the touch lock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/SystemVoiceInfo.h"
#include "Scene/SceneOptionCodec.h"
#include "Scene/SceneOptionRules.h"
#include "engine/Control.h"
#include "engine/EditBox.h"
#include "zephra/base/scene/StateScene.h"
#include "zephra/base/scene/ZPInteractionControl.h"
#include "zephra/base/scene/ZPScene.h"

class DarkLayer;
class GlobalFotter;
class RadioMenu;
class r4StatusBar;
namespace kite {
class ControlSlider;
class LabelTTF;
class Menu;
class MenuItem;
class Sprite;
}  // namespace kite

class SceneOption : public zephraBase::ZPScene<SceneOption>, public kite::EditBoxDelegate {
public:
    static constexpr const char* kSceneName = "SceneOption";

    // ---- node tags
    static constexpr int kTagBackdrop = 1;
    static constexpr int kTagFade = 2;
    static constexpr int kTagDark = 3;
    static constexpr int kTagCheckDark = 4;
    static constexpr int kTagChoice = 8;
    static constexpr int kTagErrorPopup = 9;
    static constexpr int kTagActiveTab = 13;    // 13 + tab
    static constexpr int kTagInactiveTab = 17;  // 17 + tab
    static constexpr int kTagSoundMenu = 21;
    static constexpr int kTagBgmSlider = 22;
    static constexpr int kTagSeSlider = 23;
    static constexpr int kTagVoiceSlider = 24;
    static constexpr int kTagNameBox = 25;
    static constexpr int kTagPlayerMenu = 26;   // also the account panels' menus
    static constexpr int kTagAgeLabel = 27;
    static constexpr int kTagNameHint = 28;
    static constexpr int kTagRegisterForm = 38;
    static constexpr int kTagAccountInfo = 39;
    static constexpr int kTagCheckPopup = 40;
    static constexpr int kTagChangeForm = 41;
    static constexpr int kTagNameFrame = 42;
    static constexpr int kTagHeader = 51;
    static constexpr int kTagFooter = 52;
    static constexpr int kTagPushSwitch = 128;  // + entry
    static constexpr int kTagPushLabel = 160;   // + entry
    static constexpr int kTagPlate = 192;       // 192 to 198
    // Items of the sound switch, of a push switch and of the player menu.
    static constexpr int kItemOn = 0, kItemOff = 1;
    static constexpr int kItemAge = 0, kItemDecide = 1;
    // Inside the account panels.
    static constexpr int kTagEmailBox = 31;
    static constexpr int kTagPasswordBox = 32;
    static constexpr int kTagConfirmationBox = 33;
    static constexpr int kItemQuestion = 34;
    static constexpr int kTagQuestionLabel = 35;
    static constexpr int kTagAnswerBox = 36;
    static constexpr int kTagCurrentPasswordBox = 37;
    static constexpr int kItemConfirm = 48;
    static constexpr int kItemCancel = 50;
    static constexpr int kTagEmailLabel = 97;
    static constexpr int kTagPasswordLabel = 99;
    static constexpr int kTagQuestionText = 101;
    static constexpr int kTagAnswerLabel = 102;

    static constexpr int kZDark = 1, kZPopup = 2, kZChoice = 500;
    static constexpr int kMusic = 2;
    static constexpr int kVoiceCategory = 400;
    static constexpr int kSeTap = 2, kSeTab = 4;
    static constexpr int kMessageNameHint = 1130;
    static constexpr int kMessageNameEmpty = 1235;
    static constexpr int kMessageNameRefused = 1236;
    static constexpr int kMessageErrorTitle = 1237;
    static constexpr int kMessageCommunicationTitle = 11;
    static constexpr int kMessageCommunicationText = 7;
    static constexpr int kPushRows = 8;
    static constexpr const char* kMasked = "**********";

    SceneOption();
    ~SceneOption() override;

    // ---- the scene
    void touchesBegan(const kite::TouchSet& touches) override;
    void touchesMoved(const kite::TouchSet& touches) override;
    void touchesEnded(const kite::TouchSet& touches) override;
    void initScene() override;
    void termScene() override;
    void editBoxReturn(kite::EditBox* box) override;
    void editBoxTextChanged(kite::EditBox* box, const std::string& text) override;
    void updateScene(float dt);
    StateScene<SceneOption> setIdle();

    // ---- loading chain
    void _Callback_HttpPushSetting(kite::Ref* reply);
    void _Callback_HttpUserSetting(kite::Ref* reply);
    void _Callback_HttpAccountSetting(kite::Ref* reply);
    // The same from the replies' texts (null: an empty reply).
    void applyPushReply(const char* text);
    void applyUserReply(const char* text);
    void applyAccountReply(const char* text);
    void _Load_SoundSetting();

    // ---- tabs
    void _Set_OptionTab(int tab);
    void _Set_OptionData();

    // ---- sound
    void clickSound(kite::Ref* sender);
    void clickBGM(kite::Ref* sender, kite::ControlEvent event);
    void clickSE(kite::Ref* sender, kite::ControlEvent event);
    void clickVoice(kite::Ref* sender, kite::ControlEvent event);
    void voiceEnd();

    // ---- push
    void clickPush(kite::Ref* sender);
    void httpSetPushSettingOK(kite::Ref* reply);

    // ---- player
    void clickAge(kite::Ref* sender);
    void clickAgeOK(kite::Ref* sender);
    void clickPlayerOK(kite::Ref* sender);
    void httpSetPlayerSettingOK(kite::Ref* reply);
    void applyPlayerUpdateReply(const char* text);

    // ---- error popup
    void setErrorPopup(const char* text, int titleMessage = kMessageErrorTitle);
    void menuSelClose(kite::Ref* sender);
    void menuSelCloseEnd();

    // ---- the footer's popups
    void CBMenuOpen();
    void CBMenuClose();

    // ================= account (SceneOptionAccount.cpp) =================
    void _Show_AccountEdit();
    void _Show_AccountInfo();
    void setUserChange();
    void _Show_CheckAccount();
    void clickUserOK(kite::Ref* sender);
    void clickUserOK2(kite::Ref* sender);
    void clickSecret(kite::Ref* sender);
    void clickSecret2(kite::Ref* sender);
    void clickSecretOK(kite::Ref* sender);
    void clickSecretOK2(kite::Ref* sender);
    void _Click_AccChange(kite::Ref* sender);
    void clickUserCancel(kite::Ref* sender);
    void clickCheckOK(kite::Ref* sender);
    void clickCheckCancel(kite::Ref* sender);
    void httpAccountUpdate();
    void httpSetAccountSettingOK(kite::Ref* reply);
    void httpSetUserSettingOK(kite::Ref* reply);
    void applyAccountUpdateReply(const char* text);
    void httpAccountUpdateEnd();
    void checkPopupClose();
    void checkPopupRemove();

    // The secret questions the last account reply with questions gave
    // (shared by every options scene of the process, at most 10).
    static int textList2Index(int id);
    static int questionCount();
    static const char* questionText(int index);  // "" outside the list
    static int questionId(int index);            // 0 outside the list
    // What the three sliders share.
    static SceneOptionRules::SliderMemory& sliderMemory();
    // Empties the question list and the sliders' memory (tests).
    static void resetStatics();

    // ---- observers
    int currentTab() const { return tab_; }
    bool isAccountOnly() const { return accountOnly_; }
    bool soundOn() const { return soundFlag_ == 1; }
    int bgmLevel() const { return bgmLevel_; }
    int seLevel() const { return seLevel_; }
    int voiceLevel() const { return voiceLevel_; }
    const std::vector<SceneOptionCodec::PushEntry>& pushEntries() const { return push_; }
    const std::string& playerName() const { return name_; }
    int ageGroup() const { return generation_; }
    int chosenAgeGroup() const { return chosenAge_; }
    const std::string& acceptedName() const { return acceptedName_; }
    bool isRegistered() const { return registered_; }
    const std::string& registeredEmail() const { return registeredEmail_; }
    int registeredQuestion() const { return registeredQuestion_; }
    int chosenQuestion() const { return chosenQuestion_; }
    bool isVoiceSamplePlaying() const { return voicePlaying_; }
    r4StatusBar* getHeader() const;
    GlobalFotter* getFooter() const;
    kite::EditBox* nameBox() const;
    // A box of an account panel (38 registration, 41 change) by its tag.
    kite::EditBox* accountBox(int panelTag, int boxTag) const;
    kite::ControlSlider* slider(int tag) const;
    // The menu item of a panel's menu (the player menu: panelTag 0).
    kite::MenuItem* panelItem(int panelTag, int itemTag) const;
    // The held passwords, all empty (once overwritten).
    bool heldPasswordsEmpty() const;

private:
    // ---- building (the 320 x 480 design frame)
    kite::Sprite* addPicture(kite::Node* parent, const char* file, const kite::Vec2& at, int z, int tag);
    void setPlate(kite::Node* parent, int tag, const char* plate, const char* title, const kite::Vec2& at);
    kite::EditBox* addBox(kite::Node* parent, int tag, const char* frame, const kite::Vec2& at, int maxLength,
                          kite::EditBoxInputMode mode, bool password, float extraHeight = 0);
    kite::LabelTTF* addLabel(kite::Node* parent, int tag, const char* text, float size, const kite::Size& box,
                             const kite::Vec2& at, bool centred);
    struct Button {
        int tag;
        const char* file;
        kite::Vec2 at;
        kite::SEL_MenuHandler selector;
    };
    // A menu tagged 26 on the parent with a picture button (tapped: the
    // tap sound, pressed and disabled grey) for each.
    kite::Menu* addMenu(kite::Node* parent, const std::vector<Button>& buttons);
    struct Form;
    void buildForm(const Form& form);
    void buildTabs();
    void buildSound();
    void buildPush();
    void buildPlayer();
    void buildAccountPanels();

    void showTabNodes(int tab);
    void hideAllTabNodes();
    static void showBox(kite::EditBox* box, bool shown, const char* text = "");
    void slide(kite::Ref* sender, int& level, int which);
    void playSample(int which);
    void setSlidersQuietly();
    DarkLayer* dark(int tag) const;
    kite::Node* shownPanel() const;  // the registration or change form when shown, else null
    void holdFormEntries(kite::Node* form);
    void restoreFormEntries(kite::Node* form);
    void openChoice(const std::vector<std::string>& rows, kite::SEL_MenuHandler selector);
    bool closeChoice(int& chosen, int count);
    void confirmAccount(bool change);
    void wipeHeldSecrets();
    void storeQuestions(const SceneOptionCodec::AccountReply& reply);
    void setQuestionLabel(kite::Node* form);
    void showAccountInfo();
    kite::Menu* menuOf(int panelTag) const;

    zephraBase::ZPInteractionControl<void> touchLock_;
    StateScene<SceneOption> state_;
    bool accountOnly_ = false;
    // sound
    uint8_t soundFlag_ = 1;
    int bgmLevel_ = 5, seLevel_ = 5, voiceLevel_ = 5;
    bool settingSliders_ = false;  // the scene's own setValue, not the finger
    // push
    std::vector<SceneOptionCodec::PushEntry> push_;
    // player
    std::string name_;
    int generation_ = 0;
    // account
    bool registered_ = false;
    std::string registeredEmail_;
    int registeredQuestion_ = 0;
    std::string registeredAnswer_;
    // held entries
    std::string heldName_, acceptedName_;
    int chosenAge_ = 0;
    SceneOptionRules::AccountEntries held_;
    int chosenQuestion_ = 0;
    bool menuHeldName_ = false;       // the footer's popup holds the name box's text
    kite::Node* menuHeldForm_ = nullptr;  // and the form whose entries it holds
    int tab_ = SceneOptionRules::kTabNone;
    SystemVoiceInfo voices_;
    bool voicePlaying_ = false;
};
