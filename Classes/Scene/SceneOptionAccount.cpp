// The options scene's account tab: the registration form, the account
// display, the change form and the check popup, the device checks and the
// two account calls.
#include <cstring>

#include "Common/DarkLayer.h"
#include "Common/FixedText.h"
#include "Common/OrderTableDisplay.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneOption.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Screenshot.h"
#include "engine/String.h"
#include "engine/kite.h"

using zephraBase::Net::WebRequest;
namespace Rules = SceneOptionRules;
namespace Codec = SceneOptionCodec;

namespace {

// Two layers work together here: panels built once and hidden, and entries held in held_ while
// something covers the native boxes. Confirming a form moves its texts into held_, checks them,
// and either shows an error or slides in a check popup built from held_. OK there sends the held
// entries, and a successful reply turns them into the registered account and goes back to the
// account tab. Cancel puts them back into the form that is still visible. The question list is
// process-wide, and chosenQuestion_ and registeredQuestion_ are positions in it, not the server's
// ids.
const char* const kSource = PRINT_MSG_SOURCE("Scene/SceneOptionAccount");

// The secret questions of the last account reply that had some.
char textList2_work[Rules::kMaxQuestions][Rules::kHeldBytes + 1];
// Each pointer refers to the row of textList2_work with the same index. They are null until
// storeQuestions or resetStatics first runs, which is why questionText tests the pointer too.
const char* textList2[Rules::kMaxQuestions];
// The server's id for the question at the same index. Ids are needed only at the edges:
// textList2Index turns one into a position when a reply arrives, and questionId turns a position
// back when a request is built.
int32_t textList2_ID[Rules::kMaxQuestions];
// Number of filled entries at the front of the arrays. Readers must stay below it, because the
// rows after it are blank.
int textListSize2 = 0;

// Position 320 is the right edge of the 320 wide design frame, so the popup starts just outside it
// and slides left.
const kite::Vec2 kCheckHidden{320, 79.5f};
const kite::Vec2 kCheckShown{18.5f, 79.5f};
constexpr float kCheckSlideSeconds = 0.2f;
constexpr int kCheckHeight = 321;
// The middle of the popup in its own coordinates, while the full-screen panels centre their parts
// on 160.
constexpr float kPopupCentre = 141.5f;

// Has the shape Rules::errorText expects of its lookup, so confirmAccount can pass it to turn
// failed checks into text.
std::string message(int id) { return r4MessageManager::Get_Message(id); }

// Gives null both for a null reply and for an object that is not a string, so the reply handlers
// have one case to deal with. The text still belongs to the reply object and must not be kept
// beyond it.
const char* textOf(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    return text ? text->getCString() : nullptr;
}

// A section title of a form's plate with the line under it.
void formTitle(kite::Node* panel, const char* file, float y) {
    for (const char* name : {file, "option_line.png"}) {
        kite::Sprite* s = OrderTableDisplay::createSprite(name);
        if (!s) continue;
        // Comparing pointers is enough, since the first round's name is file itself. A title at
        // 328 gets its line at 318.
        s->setPosition(kite::Vec2(160, name == file ? y : y - 10));
        panel->addChild(s, 1);
    }
}

}  // namespace

// ---------------------------------------------------------------- the question list

int SceneOption::textList2Index(int id) { return Rules::questionIndex(textList2_ID, textListSize2, id); }

int SceneOption::questionCount() { return textListSize2; }

// An index outside the list yields an empty text instead of null, so labels can take the result
// directly, even when no question has been loaded.
const char* SceneOption::questionText(int index) {
    return index >= 0 && index < textListSize2 && textList2[index] ? textList2[index] : "";
}

// With an empty list the default choice 0 is already outside, so the request then carries question
// id 0.
int SceneOption::questionId(int index) { return index >= 0 && index < textListSize2 ? textList2_ID[index] : 0; }

// Points every entry at its own blank row, so after a reset the pointers are valid though the list
// is empty.
void SceneOption::resetStatics() {
    std::memset(textList2_work, 0, sizeof textList2_work);
    for (int i = 0; i < Rules::kMaxQuestions; ++i) {
        textList2[i] = textList2_work[i];
        textList2_ID[i] = 0;
    }
    textListSize2 = 0;
    sliderMemory() = Rules::SliderMemory();
}

// Replaces the whole list and never merges. Clearing all the rows first keeps texts of a longer
// earlier list from surviving behind a shorter new one. Positions saved before this call may mean
// another question afterwards.
void SceneOption::storeQuestions(const Codec::AccountReply& reply) {
    std::memset(textList2_work, 0, sizeof textList2_work);
    for (int i = 0; i < Rules::kMaxQuestions; ++i) {
        textList2[i] = textList2_work[i];
        textList2_ID[i] = 0;
    }
    int count = 0;
    for (const Codec::Question& q : reply.questions) {
        // Questions beyond kMaxQuestions are dropped, because the arrays have no room for them.
        if (count >= Rules::kMaxQuestions) break;
        // The text is copied into static storage since the reply is gone once applyAccountReply
        // returns, while the list outlives the scene.
        FixedText::copy(textList2_work[count], q.text);
        textList2_ID[count] = q.id;
        ++count;
    }
    textListSize2 = count;
}

// ---------------------------------------------------------------- the account reply

void SceneOption::applyAccountReply(const char* text) {
    const Codec::AccountReply reply = Codec::readAccount(text);
    if (reply.parsed) {
        // The questions must be stored before the account is read, because textList2Index below
        // looks the account's question id up in the list just received.
        if (reply.hasQuestions) storeQuestions(reply);
        if (reply.hasAccount) {
            registeredEmail_ = reply.email;
            // An account without an e-mail address counts as not registered, and the registered
            // question then keeps its earlier value.
            registered_ = !registeredEmail_.empty();
            if (registered_) registeredQuestion_ = textList2Index(reply.secretQuestion);
        }
    }
    // Runs for unreadable replies as well, so a failed account call still ends with a tab on the
    // screen.
    _Load_SoundSetting();
    _Set_OptionTab(accountOnly_ ? Rules::kTabAccount : Rules::kTabSound);
    kite::markMoment("option-ready");  // a run's touch script waits for it
}

// ---------------------------------------------------------------- panels

void SceneOption::buildAccountPanels() {
    _Show_AccountEdit();
    _Show_AccountInfo();
    setUserChange();
}

// The registration and change forms differ only in their places: a table each.
struct SceneOption::Form {
    // Doubles as the panel's node tag and as the switch for its heading picture, so it must be
    // kTagRegisterForm or kTagChangeForm.
    int tag;
    float sectionY[3];  // the e-mail, password and question section titles
    const char* plate;
    float plateY;
    std::vector<std::pair<const char*, float>> rowTitles;  // at x 80
    std::vector<std::pair<int, float>> boxes;             // tag and y; the e-mail box at x 160, the others at 213
    std::vector<Button> buttons;
    float questionLabelY;
};

// Builds one form from its table and leaves it hidden. The boxes and the question label start
// empty and are filled when the form is shown or its entries are restored.
void SceneOption::buildForm(const Form& f) {
    kite::Layer* panel = kite::Layer::create();
    if (!panel) return;
    addChild(panel, 1, f.tag);
    // Tag -1 marks pictures that are never looked up again, as opposed to the boxes, label and
    // menu, which later code finds by tag.
    addPicture(panel, f.tag == kTagRegisterForm ? "option_ttl_mitouroku.png" : "option_ttl_tourokuzumi.png",
               kite::Vec2(160, 360), 1, -1);
    addPicture(panel, f.plate, kite::Vec2(160, f.plateY), 0, -1);
    formTitle(panel, "option_ttl_mailadd.png", f.sectionY[0]);
    formTitle(panel, "option_ttl_pass.png", f.sectionY[1]);
    formTitle(panel, "option_ttl_question.png", f.sectionY[2]);
    for (const auto& row : f.rowTitles) addPicture(panel, row.first, kite::Vec2(80, row.second), 1, -1);
    for (const auto& b : f.boxes) {
        if (b.first == kTagEmailBox) {
            addBox(panel, b.first, "option_txbox1.png", kite::Vec2(160, b.second), 50, kite::kEditBoxInputModeEmailAddr,
                   false);
        } else {
            // The answer is the only narrow box with readable text. All the others with a limit of
            // 20 are passwords and hide what is typed.
            const bool answer = b.first == kTagAnswerBox;
            addBox(panel, b.first, answer ? "option_txbox3.png" : "option_txbox2.png", kite::Vec2(213, b.second), 20,
                   kite::kEditBoxInputModeSingleLine, !answer);
        }
    }
    addMenu(panel, f.buttons);
    // Shows the chosen question beside the pull-down button. Only setQuestionLabel writes to it,
    // from chosenQuestion_.
    addLabel(panel, kTagQuestionLabel, "", 11, kite::Size(155, 15), kite::Vec2(213, f.questionLabelY), true);
    panel->setVisible(false);
}

// The registration form has no box for a current password, so holdFormEntries and
// restoreFormEntries skip that tag for it.
void SceneOption::_Show_AccountEdit() {
    buildForm({kTagRegisterForm,
               {328, 275, 194},
               "option_bg_user_touroku.jpg",
               230,
               {{"option_ttl_newpass.jpg", 248},
                {"option_ttl_passkakunin.jpg", 221},
                {"option_ttl_question.jpg", 165},
                {"option_ttl_anser.jpg", 135}},
               {{kTagEmailBox, 302}, {kTagPasswordBox, 248}, {kTagConfirmationBox, 221}, {kTagAnswerBox, 135}},
               {{kItemQuestion, "cmm_pulldown.png", {213, 165}, menu_selector(SceneOption::clickSecret)},
                {kItemConfirm, "option_btn_kakunin.png", {160, 80}, menu_selector(SceneOption::clickUserOK)}},
               163});
}

// Differs from the registration form by a current password row and a cancel button. The extra row
// pushes the question part down by 30, for example the answer box from 135 to 105.
void SceneOption::setUserChange() {
    buildForm({kTagChangeForm,
               {328, 275, 164},
               "option_bg_user2.jpg",
               216,
               {{"option_ttl_pass.jpg", 248},
                {"option_ttl_newpass.jpg", 221},
                {"option_ttl_passkakunin.jpg", 194},
                {"option_ttl_question.jpg", 135},
                {"option_ttl_anser.jpg", 105}},
               {{kTagEmailBox, 302},
                {kTagCurrentPasswordBox, 248},
                {kTagPasswordBox, 221},
                {kTagConfirmationBox, 194},
                {kTagAnswerBox, 105}},
               {{kItemQuestion, "cmm_pulldown.png", {213, 135}, menu_selector(SceneOption::clickSecret2)},
                {kItemConfirm, "option_btn_kakunin.png", {102, 68}, menu_selector(SceneOption::clickUserOK2)},
                {kItemCancel, "cmm_cancelbtn.png", {218, 68}, menu_selector(SceneOption::clickUserCancel)}},
               133});
}

// The e-mail and question labels stay empty until showAccountInfo fills them. The two masked
// labels are fixed text and hold nothing of the real values.
void SceneOption::_Show_AccountInfo() {
    kite::Layer* panel = kite::Layer::create();
    if (!panel) return;
    addChild(panel, 1, kTagAccountInfo);
    addPicture(panel, "option_ttl_tourokuzumi.png", kite::Vec2(160, 360), 1, -1);
    setPlate(panel, -1, "option_bg1.jpg", "option_ttl_mailadd.png", kite::Vec2(160, 310));
    setPlate(panel, -1, "option_bg1.jpg", "option_ttl_pass.png", kite::Vec2(160, 230));
    setPlate(panel, -1, "option_bg2.jpg", "option_ttl_question.png", kite::Vec2(160, 140));
    const kite::Size box(250, 40);
    addLabel(panel, kTagEmailLabel, "", 14, box, kite::Vec2(160, 300), true);
    addLabel(panel, kTagPasswordLabel, kMasked, 14, box, kite::Vec2(160, 217), true);
    addLabel(panel, kTagQuestionText, "", 14, box, kite::Vec2(160, 140), true);
    addLabel(panel, kTagAnswerLabel, kMasked, 14, box, kite::Vec2(160, 113), true);
    addMenu(panel, {{kItemConfirm, "option_btn_henkou.png", {160, 70}, menu_selector(SceneOption::_Click_AccChange)}});
    panel->setVisible(false);
}

// Built anew for each confirmation, because its labels take their texts from held_ and
// chosenQuestion_ at creation and are not updated later. The caller must therefore have held the
// form's entries first.
void SceneOption::_Show_CheckAccount() {
    // Keeps the tag unique, since menuOf and checkPopupClose find the popup through it.
    removeChildByTag(kTagCheckPopup, true);
    kite::Layer* popup = UtilFunc::makeWindow(kCheckHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!popup) return;
    addPicture(popup, "option_ttl_tourokunaiyou.png", kite::Vec2(kPopupCentre, 304), 1, -1);
    setPlate(popup, -1, "option_bg1_pop.jpg", "option_ttl_mailadd.png", kite::Vec2(kPopupCentre, 253));
    setPlate(popup, -1, "option_bg1_pop.jpg", "option_ttl_pass.png", kite::Vec2(kPopupCentre, 176));
    setPlate(popup, -1, "option_bg2_pop.jpg", "option_ttl_question.png", kite::Vec2(kPopupCentre, 91));
    const kite::Size box(250, 40);
    addLabel(popup, kTagEmailLabel, held_.email.c_str(), 14, box, kite::Vec2(kPopupCentre, 242), true);
    addLabel(popup, kTagPasswordLabel, kMasked, 14, box, kite::Vec2(kPopupCentre, 162), true);
    addLabel(popup, kTagQuestionText, questionText(chosenQuestion_), 14, box, kite::Vec2(kPopupCentre, 92), true);
    // The answer in clear, for the player to confirm.
    addLabel(popup, kTagAnswerLabel, held_.answer.c_str(), 14, box, kite::Vec2(kPopupCentre, 68), true);
    addMenu(popup, {{kItemConfirm, "cmm_btn_ok.png", {89, 26}, menu_selector(SceneOption::clickCheckOK)},
                    {kItemCancel, "cmm_cancelbtn.png", {194, 26}, menu_selector(SceneOption::clickCheckCancel)}});
    popup->setPosition(kCheckHidden);
    addChild(popup, kZPopup, kTagCheckPopup);
    popup->runAction(kite::MoveTo::create(kCheckSlideSeconds, kCheckShown));
}

// ---------------------------------------------------------------- showing

void SceneOption::showAccountInfo() {
    kite::Node* panel = getChildByTag(kTagAccountInfo);
    if (!panel) return;
    panel->setVisible(true);
    if (auto* email = dynamic_cast<kite::LabelTTF*>(panel->getChildByTag(kTagEmailLabel)))
        email->setString(registeredEmail_);
    if (auto* question = dynamic_cast<kite::LabelTTF*>(panel->getChildByTag(kTagQuestionText)))
        question->setString(questionText(registeredQuestion_));
    if (kite::Menu* menu = menuOf(kTagAccountInfo)) menu->setEnabled(true);
}

void SceneOption::setQuestionLabel(kite::Node* form) {
    if (!form) return;
    if (auto* label = dynamic_cast<kite::LabelTTF*>(form->getChildByTag(kTagQuestionLabel)))
        label->setString(questionText(chosenQuestion_));
}

kite::EditBox* SceneOption::accountBox(int panelTag, int boxTag) const {
    kite::Node* panel = getChildByTag(panelTag);
    return panel ? dynamic_cast<kite::EditBox*>(panel->getChildByTag(boxTag)) : nullptr;
}

// Looks only at the two forms that have edit boxes. The account display does not count, so null
// means there are no entries to hold or restore.
kite::Node* SceneOption::shownPanel() const {
    for (int tag : {kTagRegisterForm, kTagChangeForm}) {
        kite::Node* form = getChildByTag(tag);
        if (form && form->isVisible()) return form;
    }
    return nullptr;
}

// Moves the boxes' texts into held_ and empties the boxes. Each hold needs a restore before the
// next one: a second hold in a row would read the emptied boxes and replace the held entries with
// nothing.
void SceneOption::holdFormEntries(kite::Node* form) {
    if (!form) return;
    const int panel = form->getTag();
    auto hold = [&](int tag, std::string& into) {
        kite::EditBox* box = accountBox(panel, tag);
        if (!box) return;
        // The old value is wiped before the assignment, which by itself could leave an earlier
        // password in the string's released memory.
        Rules::wipe(into);
        into = Rules::cut(box->getText(), Rules::kHeldBytes);
        box->setText("");
    };
    hold(kTagEmailBox, held_.email);
    if (panel == kTagChangeForm) hold(kTagCurrentPasswordBox, held_.currentPassword);
    hold(kTagPasswordBox, held_.password);
    hold(kTagConfirmationBox, held_.confirmation);
    hold(kTagAnswerBox, held_.answer);
}

// Copies the texts back but leaves held_ as it is, so the passwords stay in memory until they are
// wiped or the next hold replaces them.
void SceneOption::restoreFormEntries(kite::Node* form) {
    if (!form) return;
    const int panel = form->getTag();
    auto put = [&](int tag, const std::string& text) {
        if (kite::EditBox* box = accountBox(panel, tag)) box->setText(text.c_str());
    };
    put(kTagEmailBox, held_.email);
    if (panel == kTagChangeForm) put(kTagCurrentPasswordBox, held_.currentPassword);
    put(kTagPasswordBox, held_.password);
    put(kTagConfirmationBox, held_.confirmation);
    put(kTagAnswerBox, held_.answer);
}

// The e-mail address is left out on purpose of being a secret here: only the passwords and both
// copies of the answer are wiped.
void SceneOption::wipeHeldSecrets() {
    Rules::wipe(held_.currentPassword);
    Rules::wipe(held_.password);
    Rules::wipe(held_.confirmation);
    Rules::wipe(held_.answer);
    Rules::wipe(registeredAnswer_);
}

bool SceneOption::heldPasswordsEmpty() const {
    return held_.currentPassword.empty() && held_.password.empty() && held_.confirmation.empty();
}

// ---------------------------------------------------------------- questions

void SceneOption::clickSecret(kite::Ref*) {
    if (tab_ != Rules::kTabAccount) return;
    kite::Node* form = getChildByTag(kTagRegisterForm);
    if (!form || !form->isVisible()) return;
    // The entries are held before the list opens, because the native boxes would otherwise draw on
    // top of it.
    holdFormEntries(form);
    std::vector<std::string> rows;
    // Rows are added in list order without skipping any, so the chosen row number can be used
    // directly as chosenQuestion_.
    for (int i = 0; i < textListSize2; ++i) rows.push_back(questionText(i));
    openChoice(rows, menu_selector(SceneOption::clickSecretOK));
}

void SceneOption::clickSecret2(kite::Ref*) {
    kite::Node* form = getChildByTag(kTagChangeForm);
    if (!form || !form->isVisible()) return;
    holdFormEntries(form);
    std::vector<std::string> rows;
    for (int i = 0; i < textListSize2; ++i) rows.push_back(questionText(i));
    openChoice(rows, menu_selector(SceneOption::clickSecretOK2));
}

void SceneOption::clickSecretOK(kite::Ref*) {
    // Once the list is gone a further tap must not get through, or restoreFormEntries would
    // overwrite newer typing with the old held texts.
    if (!getChildByTag(kTagChoice)) return;
    kite::Node* form = getChildByTag(kTagRegisterForm);
    // closeChoice writes the chosen row into chosenQuestion_. When it reports no choice the label
    // stays, but the entries come back either way.
    if (closeChoice(chosenQuestion_, textListSize2)) setQuestionLabel(form);
    restoreFormEntries(form);
}

void SceneOption::clickSecretOK2(kite::Ref*) {
    if (!getChildByTag(kTagChoice)) return;
    kite::Node* form = getChildByTag(kTagChangeForm);
    if (closeChoice(chosenQuestion_, textListSize2)) setQuestionLabel(form);
    restoreFormEntries(form);
}

// ---------------------------------------------------------------- confirm and check

void SceneOption::clickUserOK(kite::Ref*) {
    if (tab_ != Rules::kTabAccount) return;
    confirmAccount(false);
}

void SceneOption::clickUserOK2(kite::Ref*) { confirmAccount(true); }

void SceneOption::confirmAccount(bool change) {
    kite::Node* form = getChildByTag(change ? kTagChangeForm : kTagRegisterForm);
    // An existing check popup also blocks this while it is still sliding out, so a quick second
    // tap cannot start another confirmation on top of it.
    if (!form || !form->isVisible() || getChildByTag(kTagCheckPopup)) return;
    // The checks, the popup and the request all work on held_, so this must come first. It also
    // clears the boxes from under whichever popup follows.
    holdFormEntries(form);
    // An empty text means that every check passed. Otherwise nothing is sent, and the entries wait
    // in held_ while the error is shown.
    const std::string text = Rules::errorText(Rules::accountChecks(change, held_), message);
    if (!text.empty()) {
        touchLock_.beginInteractionExclusiveControl(true, kTagErrorPopup, this);
        setErrorPopup(text.c_str());
        return;
    }
    removeChildByTag(kTagCheckDark, true);
    if (DarkLayer* d = DarkLayer::create()) {
        addChild(d, kZDark, kTagCheckDark);
        d->start();
    }
    touchLock_.beginInteractionExclusiveControl(true, kTagCheckPopup, this);
    _Show_CheckAccount();
}

void SceneOption::clickCheckOK(kite::Ref*) {
    kite::Menu* menu = menuOf(kTagCheckPopup);
    if (!menu || !menu->isEnabled()) return;
    // The disabled menu is the guard against sending twice: a second tap on OK, or a cancel during
    // the request, fails the test above.
    menu->setEnabled(false);
    httpAccountUpdate();
}

void SceneOption::httpAccountUpdate() {
    // The form holds second copies of the passwords and the answer, which is why they are wiped as
    // soon as the body has been built.
    Codec::AccountForm form;
    form.email = held_.email;
    form.currentPassword = held_.currentPassword;
    form.password = held_.password;
    form.confirmation = held_.confirmation;
    form.answer = held_.answer;
    // The server gets the question's own id. If the player picked row 2 and that entry has id 7,
    // the request carries 7.
    form.question = questionId(chosenQuestion_);
    std::string body = Codec::accountBody(form, registered_);
    Rules::wipe(form.currentPassword);
    Rules::wipe(form.password);
    Rules::wipe(form.confirmation);
    Rules::wipe(form.answer);
    // Only ever in this body, to the game server's own base URL.
    if (registered_)
        HttpConnection::request(this, WebRequest::kPOST, "accounts/update", body.c_str(), this,
                                callfuncO_selector(SceneOption::httpSetUserSettingOK));
    else
        HttpConnection::request(this, WebRequest::kPOST, "accounts", body.c_str(), this,
                                callfuncO_selector(SceneOption::httpSetAccountSettingOK));
    // Must stay after the request calls, which are given a pointer into this string.
    Rules::wipe(body);
}

void SceneOption::httpSetAccountSettingOK(kite::Ref* reply) { applyAccountUpdateReply(textOf(reply)); }

void SceneOption::httpSetUserSettingOK(kite::Ref* reply) { applyAccountUpdateReply(textOf(reply)); }

// Only a Done result touches the registered account. The other two leave it and the held entries
// unchanged and show a popup, and the log gets only a size or a count, never the reply's text.
void SceneOption::applyAccountUpdateReply(const char* text) {
    const Codec::UpdateResult result = Codec::readAccountUpdate(text);
    switch (result.kind) {
        case Codec::UpdateResult::Unreadable:
            // A page or an empty text is no answer: nothing was registered.
            Print_Msg(3, kSource, __LINE__, "the account call's reply is no JSON object (%u bytes)",
                      static_cast<unsigned>(text ? std::strlen(text) : 0));
            setErrorPopup(message(kMessageCommunicationText).c_str(), kMessageCommunicationTitle);
            return;
        case Codec::UpdateResult::Refused:
            Print_Msg(3, kSource, __LINE__, "the account call was refused (%u errors)",
                      static_cast<unsigned>(result.errors.size()));
            setErrorPopup(Rules::errorText(result.errors).c_str());
            return;
        case Codec::UpdateResult::Done: httpAccountUpdateEnd(); return;
    }
}

// Takes over the entries that were sent, with no new account request. This relies on held_ and
// chosenQuestion_ staying unchanged between sending and the reply.
void SceneOption::httpAccountUpdateEnd() {
    registered_ = true;
    registeredQuestion_ = chosenQuestion_;
    registeredEmail_ = held_.email;
    Rules::wipe(registeredAnswer_);
    registeredAnswer_ = held_.answer;
    // Comes after the registered fields are set, because the account display reads its address and
    // question from them.
    _Set_OptionTab(Rules::kTabAccount);
    checkPopupClose();
}

void SceneOption::clickCheckCancel(kite::Ref*) {
    kite::Menu* menu = menuOf(kTagCheckPopup);
    if (!menu || !menu->isEnabled()) return;
    menu->setEnabled(false);
    // confirmAccount never hides the form, so the visible one is the form the entries came from. A
    // null result is harmless, as restoreFormEntries returns at once.
    restoreFormEntries(shownPanel());
    checkPopupClose();
}

void SceneOption::checkPopupClose() {
    // The dimming goes at once, while the popup itself needs another 0.2 seconds to slide out.
    removeChildByTag(kTagCheckDark, true);
    kite::Node* popup = getChildByTag(kTagCheckPopup);
    if (!popup) return;
    // Ends a slide-in that may still be running, which would otherwise pull the popup towards the
    // middle while the new move pushes it out.
    popup->stopAllActions();
    popup->runAction(kite::Sequence::create(
        kite::MoveTo::create(kCheckSlideSeconds, kCheckHidden),
        kite::CallFunc::create(this, callfunc_selector(SceneOption::checkPopupRemove)), nullptr));
}

void SceneOption::checkPopupRemove() {
    // The touch lock from confirmAccount is given back only here, at the end of the slide, so the
    // form below gets no touches while the popup is leaving.
    touchLock_.endInteractionExclusiveControl();
    removeChildByTag(kTagCheckPopup, true);
}

// ---------------------------------------------------------------- change

void SceneOption::_Click_AccChange(kite::Ref*) {
    // Without a registered account there is nothing to change, and httpAccountUpdate picks its
    // call by the same flag.
    if (tab_ != Rules::kTabAccount || !registered_) return;
    if (kite::Node* info = getChildByTag(kTagAccountInfo)) info->setVisible(false);
    kite::Node* form = getChildByTag(kTagChangeForm);
    if (!form) return;
    form->setVisible(true);
    // Only the address is filled in beforehand. The passwords and the answer must be typed again,
    // as showBox gives the other boxes its default empty text.
    showBox(accountBox(kTagChangeForm, kTagEmailBox), true, registeredEmail_.c_str());
    for (int box : {kTagCurrentPasswordBox, kTagPasswordBox, kTagConfirmationBox, kTagAnswerBox})
        showBox(accountBox(kTagChangeForm, box), true);
    if (kite::Menu* menu = menuOf(kTagChangeForm)) menu->setEnabled(true);
    // Drops a choice left over from an earlier, cancelled change. It must precede
    // setQuestionLabel, which reads chosenQuestion_.
    chosenQuestion_ = registeredQuestion_;
    setQuestionLabel(form);
}

// Discards the typed entries by hiding and emptying the boxes. The registered fields were never
// touched, so the display shows the old account again.
void SceneOption::clickUserCancel(kite::Ref*) {
    if (kite::Node* form = getChildByTag(kTagChangeForm)) {
        form->setVisible(false);
        for (int box : {kTagEmailBox, kTagCurrentPasswordBox, kTagPasswordBox, kTagConfirmationBox, kTagAnswerBox})
            showBox(accountBox(kTagChangeForm, box), false);
        if (kite::Menu* menu = menuOf(kTagChangeForm)) menu->setEnabled(false);
    }
    showAccountInfo();
}
