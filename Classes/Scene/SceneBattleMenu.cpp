// The give-up menu (its two dialogs over the line choice) and the touch
// tracker.
#include "Animation/SSController.h"
#include "Common/DarkLayer.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneBattle.h"
#include "engine/kite.h"

// ---- give-up menu

kite::Node* SceneBattle::initAskDialog(int size, int tag, const char* title, const char* text, const char* label1,
                                       kite::SEL_MenuHandler selector1, const char* label2,
                                       kite::SEL_MenuHandler selector2, bool closeButton) {
    UtilFunc::BundleCommonWindowDesc d =
        UtilFunc::askDialogDesc(this, title, text, label1, selector1, label2, selector2,
                                closeButton ? menu_selector(SceneBattle::_Menu_SelClose) : nullptr);
    d.windowTag = tag;
    kite::Layer* window = UtilFunc::makeBundleCommonWindow(d);
    // Leaving here on a failed build keeps a dialog that is already up, because the old one is
    // removed further down.
    if (!window) return nullptr;
    (void)size;
    window->setPosition(160, 240);
    // Starts hidden at the centre with scale 0. openDialog makes it visible and grows it, so a
    // window from here shows nothing until it is passed there.
    window->setScale(0);
    window->setVisible(false);
    // Clears the way for the new window under the shared tag. closeDialog and the handlers find
    // the dialog by kTagDialog and expect a single one.
    removeChildByTag(kTagDialog, true);
    addChild(window, kZDialog, tag);
    return window;
}

// Takes the null that initAskDialog returns on failure. While the window grows it slides from the
// centre by half its size: a height of 110 ends at (18.5, 185), one of 168 at (18.5, 156).
void SceneBattle::openDialog(kite::Node* dialog, float height) {
    if (!dialog) return;
    dialog->setVisible(true);
    dialog->runAction(kite::Spawn::create(kite::FadeIn::create(0.3f),
                                          kite::MoveTo::create(0.3f, kite::Vec2(160 - 141.5f, 240 - height / 2)),
                                          kite::ScaleTo::create(0.3f, 1.0f), nullptr));
}

// Shrinks the dialog towards the given point and calls the handler after 0.3 s. The dialog is
// still a child of the scene then, so the handler has to remove it. The check on running actions
// also refuses taps during the opening animation.
void SceneBattle::closeDialog(const kite::Vec2& to, kite::SEL_CallFunc then, int sound) {
    kite::Node* dialog = getChildByTag(kTagDialog);
    // A second tap while the dialog closes changes nothing.
    if (!dialog || dialog->numberOfRunningActions() > 0) return;
    AppSoundPlayer::playSE(sound);
    dialog->runAction(kite::Sequence::create(
        kite::Spawn::create(kite::FadeOut::create(0.3f), kite::MoveTo::create(0.3f, to), kite::ScaleTo::create(0.3f, 0.0f),
                            nullptr),
        kite::CallFunc::create(this, then), nullptr));
}

void SceneBattle::_Menu_Button(kite::Ref*) {
    // The menu opens just in step 5 of the line choice. Setting MODE_MENU below makes this test
    // refuse a second press while a dialog is up.
    if (Is_Tutorial() || mode_ != MODE_SELECT_LINE || subStep_ != 5) return;
    AppSoundPlayer::playSE(2);
    touchLock_->beginInteractionExclusiveControl(true, kTagDialog, this);
    mode_ = MODE_MENU;
    openDialog(initAskDialog(110, kTagDialog, "MENU", nullptr, r4MessageManager::Get_Message(1012),
                             menu_selector(SceneBattle::_Menu_SelGiveUp), nullptr, nullptr, true),
               110);
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDark))) dark->start();
}

// First of two steps: nothing is given up yet. The mode, the dark layer and the touch lock stay as
// they are while the confirm dialog takes the place of this one.
void SceneBattle::_Menu_SelGiveUp(kite::Ref*) {
    closeDialog(kite::Vec2(160, 240), callfunc_selector(SceneBattle::_Menu_SelGiveUpEnd), 2);
}

void SceneBattle::_Menu_SelGiveUpEnd() {
    removeChildByTag(kTagDialog, true);
    mode_ = MODE_MENU;
    kite::Node* confirm = initAskDialog(168, kTagDialog, r4MessageManager::Get_Message(1012),
                                        r4MessageManager::Get_Message(1011), r4MessageManager::Get_Message(1012),
                                        menu_selector(SceneBattle::_Menu_ConfirmGiveUp),
                                        r4MessageManager::Get_Message(1008), menu_selector(SceneBattle::_Menu_SelClose),
                                        false);
    // The touch lock was taken over the first dialog's children.
    touchLock_->setInteractionExclusiveControl(true, kTagDialog, this);
    openDialog(confirm, 168);
}

void SceneBattle::_Menu_ConfirmGiveUp(kite::Ref*) {
    kite::Node* dialog = getChildByTag(kTagDialog);
    // The same test as in closeDialog, needed earlier here: a tap during an animation would
    // otherwise end the dark layer and set gaveUp_ although closeDialog then refuses to close.
    if (!dialog || dialog->numberOfRunningActions() > 0) return;
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDark))) dark->end();
    gaveUp_ = true;
    closeDialog(kite::Vec2(160, 240), callfunc_selector(SceneBattle::_Menu_ConfirmGiveUpEnd), 2);
}

// Runs once the confirm dialog has shrunk. The menu state is undone first (mode, dialog, touch
// lock), then the total and each line's HP go to 0 before the result begins, so the result finds
// the player beaten.
void SceneBattle::_Menu_ConfirmGiveUpEnd() {
    mode_ = MODE_SELECT_LINE;
    removeChildByTag(kTagDialog, true);
    touchLock_->endInteractionExclusiveControl();
    player_.hp = 0.0f;
    for (float& hp : player_.lineHp) hp = 0.0f;
    Next_Mode(MODE_RESULT);
}

// Serves both the close button of the first dialog and the second button of the confirm dialog. It
// tests for running actions before ending the dark layer, for the same reason as
// _Menu_ConfirmGiveUp.
void SceneBattle::_Menu_SelClose(kite::Ref*) {
    kite::Node* dialog = getChildByTag(kTagDialog);
    if (!dialog || dialog->numberOfRunningActions() > 0) return;
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDark))) dark->end();
    closeDialog(kite::Vec2(0, 0), callfunc_selector(SceneBattle::_Menu_SelCloseEnd), 3);
}

// Gives control back to the line choice. The menu leaves subStep_ alone, so it is still 5 and the
// menu button works again.
void SceneBattle::_Menu_SelCloseEnd() {
    mode_ = MODE_SELECT_LINE;
    removeChildByTag(kTagDialog, true);
    touchLock_->endInteractionExclusiveControl();
}

// ---- touches

kite::Vec2 SceneBattle::touchPoint(kite::Touch* touch) const { return touch->getLocation(); }

// One record serves all touches: with several in a set, the last one handled is what remains in
// touch_.
void SceneBattle::touchesBegan(const kite::TouchSet& touches) {
    for (kite::Touch* t : touches) {
        touch_.end = kite::Vec2(0, 0);
        touch_.pressed = true;
        touch_.begin = touch_.current = touchPoint(t);
        touch_.delta = kite::Vec2(0, 0);
    }
}

void SceneBattle::touchesMoved(const kite::TouchSet& touches) {
    for (kite::Touch* t : touches) {
        const kite::Vec2 at = touchPoint(t);
        // Measured from the previous point and not from the start of the touch, so it must be
        // worked out before current is overwritten. From (100, 200) to (103, 198) it is (3, -2).
        touch_.delta = kite::Vec2(at.x - touch_.current.x, at.y - touch_.current.y);
        touch_.current = at;
    }
}

// The last current and delta stay readable after the release; the next touchesBegan resets them.
void SceneBattle::touchesEnded(const kite::TouchSet& touches) {
    for (kite::Touch* t : touches) {
        touch_.pressed = false;
        touch_.end = touchPoint(t);
        refusalSound_ = false;
        SSController::touchEnded();
    }
}
