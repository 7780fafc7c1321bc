// The options scene's account tab against the local server: the device
// checks, the registration through the check popup, the change form, the
// server's refusals and a reply that is no answer, the secret question
// list, the texts kept while a list or the footer's menu covers the boxes,
// and where the player's secrets go (the request body, nowhere else).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "Graphic/GlobalFotter.h"
#include "Manager/r4MessageManager.h"
#include "OptionsKit.h"
#include "Widgets/ScrollViewMenu.h"
#include "Widgets/SortWindow.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "support/TestSupport.h"
#include "zephra/base/io/ZPDirectory.h"

using options_test::OptionsTest;

namespace {

// Expected texts are looked up by the same message ids the client uses, so the tests don't depend
// on the wording.
std::string msg(int id) { return r4MessageManager::Get_Message(id); }

std::string labelText(kite::Node* parent, int tag) {
    auto* label = parent ? dynamic_cast<kite::LabelTTF*>(parent->getChildByTag(tag)) : nullptr;
    return label ? label->getString() : "<none>";
}

// What a player types into the registration form.
struct Entries {
    // An empty text means that fillRegistration leaves that box untouched.
    std::string email, password, confirmation, answer;
    // Counted from 0 and not the question's id: with the fixture's list, row 1 is stored as id 5
    // and row 2 as id 8.
    int question = 1;  // the list's row
};

class OptionsAccountTest : public OptionsTest {
protected:
    // The account is put into the world before the scene is entered, because the scene takes its
    // starting state from the server's reply. A scene that does not settle is only recorded as a
    // failure; the pointer is returned all the same.
    SceneOption* accountOnly(bool registered = false) {
        if (registered) withOptions([](devserver::World::OptionsState& o) { o.account = o.fixtureAccount; });
        SceneOption* s = enterOptions(true);
        EXPECT_TRUE(settled(s, 3));
        return s;
    }
    kite::EditBox* box(SceneOption* s, int panel, int tag) { return s->accountBox(panel, tag); }
    // ASSERT_NE leaves only this helper when the item is missing: the failure is recorded and the
    // calling test runs on without the tap.
    void press(SceneOption* s, int panel, int item) {
        kite::MenuItem* i = s->panelItem(panel, item);
        ASSERT_NE(i, nullptr) << panel << " " << item;
        tapAt(centreOf(i));
    }
    // Goes through the form as a player would. The question is chosen between the passwords and
    // the answer, so each use also has the list cover boxes that already hold text and relies on
    // the scene putting those texts back.
    void fillRegistration(SceneOption* s, const Entries& e) {
        const int form = SceneOption::kTagRegisterForm;
        if (!e.email.empty()) typeInto(box(s, form, SceneOption::kTagEmailBox), e.email);
        if (!e.password.empty()) typeInto(box(s, form, SceneOption::kTagPasswordBox), e.password);
        if (!e.confirmation.empty()) typeInto(box(s, form, SceneOption::kTagConfirmationBox), e.confirmation);
        press(s, form, SceneOption::kItemQuestion);
        chooseRow(s, e.question);
        if (!e.answer.empty()) typeInto(box(s, form, SceneOption::kTagAnswerBox), e.answer);
    }
    // The check popup slid in, its buttons live.
    kite::Node* checkPopup(SceneOption* s) {
        // The popup moves in, so the scene has to settle before its buttons are tapped. The result
        // is null when the device checks refused the entries and no popup came, which is why
        // callers assert on it first.
        settle();
        return s->getChildByTag(SceneOption::kTagCheckPopup);
    }
    // False stands both for a disabled menu and for a missing popup. A test that means the first
    // also has to check that the popup is there.
    bool checkMenuEnabled(SceneOption* s) {
        kite::Node* popup = s->getChildByTag(SceneOption::kTagCheckPopup);
        auto* menu = popup ? dynamic_cast<kite::Menu*>(popup->getChildByTag(SceneOption::kTagPlayerMenu)) : nullptr;
        return menu && menu->isEnabled();
    }
    // Returns a copy made under the world's lock, so the caller can compare its fields without
    // holding it. Don't call it while already holding world->lock(): a std::mutex can't be locked
    // twice by one thread.
    devserver::World::OptionsState::Account account() {
        std::lock_guard<std::mutex> hold(world->lock());
        return world->optionsState->account;
    }
};

// Passes every device check: nothing is empty and both passwords are equal. Row 1 is the question
// that the server stores as id 5.
const Entries kGood{"new@mivet.example", "secret-1", "secret-1", "高雄", 1};

}  // namespace

TEST_F(OptionsAccountTest, TheDeviceChecksListEveryMissingEntryAndGiveTheTypedOnesBack) {
    SceneOption* s = accountOnly();
    const int form = SceneOption::kTagRegisterForm;
    // Confirm on the untouched form. Each message is put after a line break of its own, so the
    // popup's text starts with one.
    press(s, form, SceneOption::kItemConfirm);
    // Two empty passwords are equal: no 1128.
    EXPECT_EQ(errorPopupText(s), "\n" + msg(1124) + "\n" + msg(1125) + "\n" + msg(1126) + "\n" + msg(1127));
    // The popup has to go before anything is typed, as the boxes are emptied and their texts held
    // aside while it is open.
    closeErrorPopup(s);

    typeInto(box(s, form, SceneOption::kTagEmailBox), "a@b.example");
    typeInto(box(s, form, SceneOption::kTagPasswordBox), "one");
    typeInto(box(s, form, SceneOption::kTagConfirmationBox), "two");
    // Only the answer is still missing, which leaves 1127 from the first round, and "one" against
    // "two" adds 1128 after it.
    press(s, form, SceneOption::kItemConfirm);
    EXPECT_EQ(errorPopupText(s), "\n" + msg(1127) + "\n" + msg(1128));
    // The boxes are empty while the popup covers them, and hold the texts again after.
    EXPECT_EQ(box(s, form, SceneOption::kTagEmailBox)->getText(), "");
    closeErrorPopup(s);
    EXPECT_EQ(box(s, form, SceneOption::kTagEmailBox)->getText(), "a@b.example");
    EXPECT_EQ(box(s, form, SceneOption::kTagConfirmationBox)->getText(), "two");
    EXPECT_TRUE(box(s, form, SceneOption::kTagEmailBox)->isTouchEnabled());
    // Both confirms were stopped on the device, before any call was made.
    EXPECT_EQ(requestsTo("/accounts"), 0u);
}

// Follows one registration from the form through the popup to the display, then compares the
// scene's labels with what the server stored. The popup is the only place where the answer is
// readable; the display masks it.
TEST_F(OptionsAccountTest, ARegistrationGoesThroughTheCheckPopupToTheAccountDisplay) {
    SceneOption* s = accountOnly();
    fillRegistration(s, kGood);
    EXPECT_EQ(labelText(s->getChildByTag(SceneOption::kTagRegisterForm), SceneOption::kTagQuestionLabel),
              "出生的城市是？");
    press(s, SceneOption::kTagRegisterForm, SceneOption::kItemConfirm);
    kite::Node* popup = checkPopup(s);
    ASSERT_NE(popup, nullptr);
    EXPECT_FLOAT_EQ(popup->getPositionX(), 18.5f);
    EXPECT_NE(s->getChildByTag(SceneOption::kTagCheckDark), nullptr);
    EXPECT_EQ(labelText(popup, SceneOption::kTagEmailLabel), "new@mivet.example");
    // Ten stars for the eight characters of "secret-1": the mask does not give away the password's
    // length.
    EXPECT_EQ(labelText(popup, SceneOption::kTagPasswordLabel), "**********");
    EXPECT_EQ(labelText(popup, SceneOption::kTagQuestionText), "出生的城市是？");
    EXPECT_EQ(labelText(popup, SceneOption::kTagAnswerLabel), "高雄");  // for the player to confirm
    // Behind the popup nothing takes a touch.
    EXPECT_FALSE(box(s, SceneOption::kTagRegisterForm, SceneOption::kTagEmailBox)->isTouchEnabled());

    press(s, SceneOption::kTagCheckPopup, SceneOption::kItemConfirm);
    // First the call has to finish, then the movement it sets off; only after both can the popup
    // and its dark layer be expected to be gone.
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(s->getChildByTag(SceneOption::kTagCheckPopup), nullptr);
    EXPECT_EQ(s->getChildByTag(SceneOption::kTagCheckDark), nullptr);
    EXPECT_TRUE(s->isRegistered());
    EXPECT_TRUE(s->heldPasswordsEmpty());
    kite::Node* info = s->getChildByTag(SceneOption::kTagAccountInfo);
    EXPECT_TRUE(info->isVisible());
    // The form stays a child of the scene and is only hidden, so looking it up by tag still finds
    // it.
    EXPECT_FALSE(s->getChildByTag(SceneOption::kTagRegisterForm)->isVisible());
    EXPECT_EQ(labelText(info, SceneOption::kTagEmailLabel), "new@mivet.example");
    EXPECT_EQ(labelText(info, SceneOption::kTagPasswordLabel), "**********");
    EXPECT_EQ(labelText(info, SceneOption::kTagQuestionText), "出生的城市是？");
    EXPECT_EQ(labelText(info, SceneOption::kTagAnswerLabel), "**********");
    // The server's own record, so this also proves what the masked labels can't show: the password
    // and the answer arrived unchanged.
    const auto stored = account();
    EXPECT_TRUE(stored.registered);
    EXPECT_EQ(stored.email, "new@mivet.example");
    EXPECT_EQ(stored.password, "secret-1");
    // The id of the chosen question is sent, not its row: row 1 became 5.
    EXPECT_EQ(stored.question, 5);
    EXPECT_EQ(stored.answer, "高雄");
    // The display's button leads to the change form again.
    EXPECT_TRUE(dynamic_cast<kite::Menu*>(info->getChildByTag(SceneOption::kTagPlayerMenu))->isTouchEnabled());
}

TEST_F(OptionsAccountTest, TheChangeFormStartsFromTheRegisteredAccountAndItsCancelGoesBack) {
    // Has to come before accountOnly(true), which copies fixtureAccount into the account the scene
    // will load.
    withOptions([](devserver::World::OptionsState& o) { o.fixtureAccount.question = 42; });  // not in the list
    SceneOption* s = accountOnly(true);
    ASSERT_TRUE(s->isRegistered());
    // An id that is missing from the list falls back to index 0, so the display and the change
    // form both show the first question instead of an empty label.
    EXPECT_EQ(SceneOption::textList2Index(42), 0);
    EXPECT_EQ(s->registeredQuestion(), 0);
    kite::Node* info = s->getChildByTag(SceneOption::kTagAccountInfo);
    EXPECT_EQ(labelText(info, SceneOption::kTagEmailLabel), "player@mivet.example");
    EXPECT_EQ(labelText(info, SceneOption::kTagQuestionText), "第一隻寵物的名字是？");

    press(s, SceneOption::kTagAccountInfo, SceneOption::kItemConfirm);
    const int change = SceneOption::kTagChangeForm;
    EXPECT_FALSE(info->isVisible());
    ASSERT_TRUE(s->getChildByTag(change)->isVisible());
    // The email and the question are filled in from the account; the current password is not and
    // has to be typed.
    EXPECT_EQ(box(s, change, SceneOption::kTagEmailBox)->getText(), "player@mivet.example");
    EXPECT_EQ(box(s, change, SceneOption::kTagCurrentPasswordBox)->getText(), "");
    EXPECT_EQ(labelText(s->getChildByTag(change), SceneOption::kTagQuestionLabel), "第一隻寵物的名字是？");
    // Everything but the current password: 1129 alone.
    typeInto(box(s, change, SceneOption::kTagPasswordBox), "n");
    typeInto(box(s, change, SceneOption::kTagConfirmationBox), "n");
    typeInto(box(s, change, SceneOption::kTagAnswerBox), "a");
    press(s, change, SceneOption::kItemConfirm);
    EXPECT_EQ(errorPopupText(s), "\n" + msg(1129));
    closeErrorPopup(s);

    // Cancel drops what was typed: the new password's box is empty afterwards, and it is disabled
    // along with the hidden form. This differs from cancelling the check popup, which gives the
    // texts back.
    press(s, change, SceneOption::kItemCancel);
    EXPECT_TRUE(info->isVisible());
    EXPECT_FALSE(s->getChildByTag(change)->isVisible());
    EXPECT_EQ(box(s, change, SceneOption::kTagPasswordBox)->getText(), "");
    EXPECT_FALSE(box(s, change, SceneOption::kTagPasswordBox)->isEnabled());
    EXPECT_EQ(requestsTo("/accounts/update"), 0u);
}

// The device only checks for empty entries and for two different passwords, so an email without an
// at sign and a wrong current password get past it and are refused by the server.
TEST_F(OptionsAccountTest, TheServersRefusalsShowOnePerLineAndKeepTheCheckPopup) {
    SceneOption* s = accountOnly(true);
    press(s, SceneOption::kTagAccountInfo, SceneOption::kItemConfirm);
    const int change = SceneOption::kTagChangeForm;
    // The form starts with the registered email, so the box is cleared first to hold nothing but
    // the new text.
    box(s, change, SceneOption::kTagEmailBox)->setText("");
    typeInto(box(s, change, SceneOption::kTagEmailBox), "no-at-sign");
    typeInto(box(s, change, SceneOption::kTagCurrentPasswordBox), "wrong");
    typeInto(box(s, change, SceneOption::kTagPasswordBox), "next");
    typeInto(box(s, change, SceneOption::kTagConfirmationBox), "next");
    typeInto(box(s, change, SceneOption::kTagAnswerBox), "ans");
    press(s, change, SceneOption::kItemConfirm);
    ASSERT_NE(checkPopup(s), nullptr);
    press(s, SceneOption::kTagCheckPopup, SceneOption::kItemConfirm);
    ASSERT_TRUE(idle());
    // Two errors in one reply give two lines, each after its own line break, in the same form as
    // the device checks' text.
    EXPECT_EQ(errorPopupText(s), std::string("\n") + devserver::options::kErrorEmailForm + "\n" +
                                     devserver::options::kErrorCurrentPassword);
    // While the error popup is open the check popup below must not react, or a tap could send the
    // request again. The menu comes back on when the error is closed, and the assertion in between
    // shows that the popup itself stayed.
    EXPECT_FALSE(checkMenuEnabled(s));
    closeErrorPopup(s);
    ASSERT_NE(s->getChildByTag(SceneOption::kTagCheckPopup), nullptr);
    EXPECT_TRUE(checkMenuEnabled(s));
    // A refusal changes neither side: the scene keeps the old email and the server the old
    // password.
    EXPECT_EQ(s->registeredEmail(), "player@mivet.example");
    EXPECT_EQ(account().password, "fixture-pass");

    // Cancel: the form holds what was typed.
    press(s, SceneOption::kTagCheckPopup, SceneOption::kItemCancel);
    settle();
    EXPECT_EQ(s->getChildByTag(SceneOption::kTagCheckPopup), nullptr);
    EXPECT_EQ(box(s, change, SceneOption::kTagEmailBox)->getText(), "no-at-sign");
    EXPECT_EQ(box(s, change, SceneOption::kTagCurrentPasswordBox)->getText(), "wrong");
    EXPECT_TRUE(box(s, change, SceneOption::kTagEmailBox)->isTouchEnabled());
}

TEST_F(OptionsAccountTest, AReplyThatIsNoObjectIsNoSuccessButAnEmptyObjectIs) {
    devserver::Fault page;
    // Status 200 makes the call succeed as HTTP, so only the body can tell the scene that this is
    // no answer. With times at 1, the fault serves a single request.
    page.status = 200;
    page.body = "<html><body>gateway</body></html>";
    page.times = 1;
    server->fault("/accounts", page);
    SceneOption* s = accountOnly();
    fillRegistration(s, kGood);
    press(s, SceneOption::kTagRegisterForm, SceneOption::kItemConfirm);
    ASSERT_NE(checkPopup(s), nullptr);
    press(s, SceneOption::kTagCheckPopup, SceneOption::kItemConfirm);
    ASSERT_TRUE(idle());
    // The client's communication-error texts; nothing registered.
    EXPECT_EQ(errorPopupText(s), msg(7));
    EXPECT_FALSE(s->isRegistered());
    closeErrorPopup(s);
    // The check popup is still there with its buttons on, so the next press can send the same
    // entries without typing them again.
    EXPECT_TRUE(checkMenuEnabled(s));

    // {} is an answer: the scene takes the account as registered.
    devserver::Fault empty;
    empty.status = 200;
    empty.body = "{}";
    empty.times = 1;
    server->fault("/accounts", empty);
    press(s, SceneOption::kTagCheckPopup, SceneOption::kItemConfirm);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_TRUE(s->isRegistered());
    EXPECT_TRUE(s->getChildByTag(SceneOption::kTagAccountInfo)->isVisible());
    EXPECT_EQ(s->getChildByTag(SceneOption::kTagErrorPopup), nullptr);
}

// Covers two rules: twelve questions from the server are cut to ten, and the form's texts outlive
// whatever covers the boxes, first the question list and then the footer's menu window.
TEST_F(OptionsAccountTest, AtMostTenQuestionsAreTakenAndAChoiceKeepsTheTypedTextsAsTheFooterMenuDoes) {
    withOptions([](devserver::World::OptionsState& o) {
        o.questions.clear();
        for (int i = 1; i <= 12; ++i) {
            picojson::object q;
            // The ids are sent as texts, not as numbers.
            q["id"] = picojson::value(std::to_string(i));
            q["question"] = picojson::value("問題" + std::to_string(i));
            o.questions.push_back(picojson::value(q));
        }
    });
    SceneOption* s = accountOnly();
    EXPECT_EQ(SceneOption::questionCount(), 10);
    EXPECT_STREQ(SceneOption::questionText(9), "問題10");
    const int form = SceneOption::kTagRegisterForm;
    typeInto(box(s, form, SceneOption::kTagEmailBox), "keep@mivet.example");
    typeInto(box(s, form, SceneOption::kTagPasswordBox), "kept");

    press(s, form, SceneOption::kItemQuestion);
    auto* list = dynamic_cast<SortWindow*>(s->getChildByTag(SceneOption::kTagChoice));
    ASSERT_NE(list, nullptr);
    // Rows count from 0, so ten questions fill rows 0 to 9 and row 10 must not exist.
    EXPECT_NE(list->getScrollViewMenu()->getItem(9), nullptr);
    EXPECT_EQ(list->getScrollViewMenu()->getItem(10), nullptr);
    EXPECT_EQ(box(s, form, SceneOption::kTagEmailBox)->getText(), "");
    // Row 3 is the fourth question, hence the label 問題4.
    chooseRow(s, 3);
    EXPECT_EQ(s->chosenQuestion(), 3);
    EXPECT_EQ(labelText(s->getChildByTag(form), SceneOption::kTagQuestionLabel), "問題4");
    EXPECT_EQ(box(s, form, SceneOption::kTagEmailBox)->getText(), "keep@mivet.example");
    EXPECT_EQ(box(s, form, SceneOption::kTagPasswordBox)->getText(), "kept");

    // The footer's menu window: boxes empty while it is open, the texts back after.
    GlobalFotter* footer = s->getFooter();
    ASSERT_NE(footer, nullptr);
    tapAt(centreOf(footer->getButtonMenu()->getChildByTag(5)));
    settle();
    ASSERT_TRUE(footer->isPopup());
    EXPECT_EQ(box(s, form, SceneOption::kTagEmailBox)->getText(), "");
    EXPECT_EQ(box(s, form, SceneOption::kTagPasswordBox)->getText(), "");
    // Closed through the footer's own handler instead of a tap; what matters here is that the
    // texts return once the window is gone.
    footer->_On_CloseWin(nullptr);
    settle();
    EXPECT_FALSE(footer->isPopup());
    EXPECT_EQ(box(s, form, SceneOption::kTagEmailBox)->getText(), "keep@mivet.example");
    EXPECT_EQ(box(s, form, SceneOption::kTagPasswordBox)->getText(), "kept");
}

// The secrets go into the account calls' bodies and nowhere else: not the
// diagnostic log, not the posted errors (every line posted here, and a
// failed first attempt makes some), not the server's request log, not the
// save database, not the player record; the held passwords are gone once
// the server took them and when the scene ends.
TEST_F(OptionsAccountTest, ThePlayersSecretsArriveIntactAndAreKeptNowhereElse) {
    // Quotes, backslashes and CJK text are what JSON escaping and encoding could damage, so an
    // exact match on the server proves that they arrive intact.
    const std::string password = "pa\"ss\\密碼1";
    const std::string answer = "答案\"\\台北";
    const std::string password2 = "新\"密\\碼2";
    const std::string answer2 = "第二\\答\"案";
    HttpConnection::registerLogSender();
    iAccType = 1;
    devserver::Fault failed;  // the registration is taken, its answer lost
    failed.status = 502;
    failed.times = 1;
    server->fault("/accounts", failed);
    devserver::Fault page;    // the change's first answer is no answer
    page.status = 200;
    page.body = "<html>gateway</html>";
    page.times = 1;
    server->fault("/accounts/update", page);

    SceneOption* s = accountOnly();
    // Row 2 this time, which the server stores as id 8.
    fillRegistration(s, {"secret@mivet.example", password, password, answer, 2});
    press(s, SceneOption::kTagRegisterForm, SceneOption::kItemConfirm);
    ASSERT_NE(checkPopup(s), nullptr);
    press(s, SceneOption::kTagCheckPopup, SceneOption::kItemConfirm);
    // The 502: the client's dialog, whose Retry sends the same request again.
    ASSERT_TRUE(stepUntil([] { return HttpConnectionTestPeer::getDialog() != nullptr; }));
    // Calls the Retry handler directly. The account is only taken as registered after the second
    // answer, so the test waits for that state.
    HttpConnectionTestPeer::clickRetry(nullptr);
    settle();
    ASSERT_TRUE(stepUntil([&] { return s->isRegistered(); }));
    settle();
    EXPECT_TRUE(s->heldPasswordsEmpty());
    EXPECT_EQ(account().password, password);
    EXPECT_EQ(account().answer, answer);
    EXPECT_EQ(account().question, 8);

    // The change, with the new secrets.
    press(s, SceneOption::kTagAccountInfo, SceneOption::kItemConfirm);
    const int change = SceneOption::kTagChangeForm;
    typeInto(box(s, change, SceneOption::kTagCurrentPasswordBox), password);
    typeInto(box(s, change, SceneOption::kTagPasswordBox), password2);
    typeInto(box(s, change, SceneOption::kTagConfirmationBox), password2);
    typeInto(box(s, change, SceneOption::kTagAnswerBox), answer2);
    press(s, change, SceneOption::kItemConfirm);
    ASSERT_NE(checkPopup(s), nullptr);
    press(s, SceneOption::kTagCheckPopup, SceneOption::kItemConfirm);
    // The change's first answer was the HTML page, so an error popup is open now and has to be
    // closed before the check popup's Confirm can be pressed again.
    ASSERT_TRUE(idle());
    closeErrorPopup(s);
    EXPECT_FALSE(s->heldPasswordsEmpty());  // kept for the second try
    press(s, SceneOption::kTagCheckPopup, SceneOption::kItemConfirm);
    ASSERT_TRUE(idle());
    settle();
    EXPECT_EQ(account().password, password2);
    EXPECT_EQ(account().answer, answer2);
    {
        // Both calls were sent twice, yet each counts once on the server.
        std::lock_guard<std::mutex> hold(world->lock());
        EXPECT_EQ(world->optionsState->registrations, 1);
        EXPECT_EQ(world->optionsState->accountUpdates, 1);
    }
    // Leaving the scene comes before the searches, so anything it might write on its way out is
    // covered too. The step gives the change of scene a frame to happen.
    zephraBase::replaceCurrentScene(&zephraBase::ZPScene<kit_test::KitScene>::scene);  // the scene ends
    step();
    // Closed before it is read, so that lines still buffered are in the file.
    PrintMsg::closeLogFile();
    iAccType = 0;

    // The short pieces catch copies that a search for the whole text would miss. JSON escaping
    // changes the quote and the backslash in a password, but 密碼1 has neither and stays findable;
    // the beginning 新"密 finds a copy that was cut short.
    const std::vector<std::string> secrets = {password, answer, password2, answer2, "密碼1", "台北", "新\"密"};
    auto holdsNone = [&](const std::string& where, const std::string& bytes) {
        for (const std::string& secret : secrets)
            EXPECT_EQ(bytes.find(secret), std::string::npos) << where << " holds " << secret;
    };
    const std::string log =
        testing_support::readFile(zephraBase::IO::Directory::getDocumentsDirectory() + "/DebugLog.txt");
    EXPECT_NE(log.find("no JSON object"), std::string::npos);  // the failure was logged, and posted
    holdsNone("DebugLog.txt", log);
    size_t posted = 0;
    std::string requestLog;
    // Puts target, head and body of each request into one text, so a secret in an address or a
    // header is found as well. The account calls' bodies must show the withheld mark; the secrets'
    // arrival was already proven from the account record.
    for (const devserver::Request& r : server->requests()) {
        if (r.path == "/errors") ++posted;
        requestLog += r.target + "\n" + r.head + "\n" + r.body + "\n";
        if (r.path == "/accounts" || r.path == "/accounts/update") {
            EXPECT_NE(r.body.find(" bytes withheld>"), std::string::npos) << r.body;
        }
    }
    // Without a posted error the search would have nothing to look through and would pass for no
    // reason.
    EXPECT_GT(posted, 0u);
    holdsNone("the request log and the posted errors", requestLog);
    holdsNone("the save database", testing_support::readFile(AppDatabase::Get_SaveDBPath()));
    // The record is searched as raw bytes, which covers every text stored inside the struct
    // itself, whatever its field.
    const UserProfile& profile = gameData::getInstance()->userProfile;
    holdsNone("the player record",
              std::string(reinterpret_cast<const char*>(&profile), sizeof profile));
}
