// The quest map's dialogs: the MENU, the retire confirmation and the error
// dialog. One dialog exists at a time (tag 84); each animation runs on it
// through the scene's SpriteManager, and the touches are held to it while
// it is up.
#include "Common/DarkLayer.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Quest/SceneQuest.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/SpriteManager.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Layer.h"
#include "engine/Menu.h"

namespace mivet {

namespace {
constexpr float kFrameW = 320, kFrameH = 480;
constexpr float kDialogLeft = kFrameW / 2 - 141.5f;
constexpr float kAnimTime = 0.3f;

kite::ActionInterval* opening(const kite::Vec2& to) {
    return kite::Spawn::create(kite::FadeIn::create(kAnimTime), kite::MoveTo::create(kAnimTime, to),
                               kite::ScaleTo::create(kAnimTime, 1.0f), nullptr);
}
}  // namespace

kite::Node* SceneQuest::initAskDialog(int height, int tag, const char* title, const char* message,
                                      const char* label1, kite::SEL_MenuHandler selector1, const char* label2,
                                      kite::SEL_MenuHandler selector2, bool closeButton) {
    UtilFunc::BundleCommonWindowDesc d =
        UtilFunc::askDialogDesc(this, title, message, label1, selector1, label2, selector2,
                                closeButton ? menu_selector(SceneQuest::menuSelCloseButton) : nullptr);
    d.windowTag = tag;
    d.menuTag = kTagMenuButton;
    kite::Layer* window = UtilFunc::makeBundleCommonWindow(d);
    if (!window) {
        Print_Msg(1, kSourcePath, __LINE__, "Create sprite error: dialog %d", tag);
        return nullptr;
    }
    (void)height;  // the window sizes itself from its text; the callers place it by their height
    window->setPosition(kFrameW / 2, kFrameH / 2);
    window->setScale(0);
    window->setVisible(false);
    sprites->removeChildByTag(tag, true);
    sprites->addChild(window, kZDialog, tag);
    dialogClosing = false;
    return window;
}

void SceneQuest::openDialog(const kite::Vec2& from, const kite::Vec2& to) {
    kite::Node* dialog = sprites->getNodeByTag(kTagDialog);
    if (!dialog) return;
    dialog->setPosition(from);
    dialog->setVisible(true);
    sprites->runAction(kTagDialog, opening(to), false);
}

void SceneQuest::closeDialog(const kite::Vec2& to, kite::SEL_CallFunc then) {
    kite::Node* dialog = sprites->getNodeByTag(kTagDialog);
    if (!dialog) return;
    dialogClosing = true;
    if (auto* menu = dialog->getChildByTag(kTagMenuButton)) {
        if (auto* m = dynamic_cast<kite::Menu*>(menu)) m->setEnabled(false);
    }
    sprites->runAction(kTagDialog,
                       kite::Sequence::create(kite::Spawn::create(kite::FadeOut::create(kAnimTime),
                                                                  kite::MoveTo::create(kAnimTime, to),
                                                                  kite::ScaleTo::create(kAnimTime, 0.0f), nullptr),
                                              kite::CallFunc::create(this, then), nullptr),
                       false);
}

void SceneQuest::darkLayer(bool on) {
    if (auto* dark = dynamic_cast<DarkLayer*>(getChildByTag(kTagDarkLayer))) on ? dark->start() : dark->end();
}

void SceneQuest::pushMenuButton(kite::Ref*) {
    if (finishing) {
        _Menu_SelClose();
        return;
    }
    AppSoundPlayer::playSE(2);
    if (!chip || chip->menuOpen) return;
    touchLock->beginInteractionExclusiveControl(true, kTagDialog, this);
    chip->menuOpen = 1;
    initAskDialog(110, kTagDialog, "MENU", "", r4MessageManager::Get_Message(1009),
                  menu_selector(SceneQuest::menuSelRetire), nullptr, nullptr, true);
    openDialog(kite::Vec2(0, kFrameH), kite::Vec2(kDialogLeft, kFrameH / 2 - 55));
    darkLayer(true);
}

void SceneQuest::menuSelRetire(kite::Ref*) {
    if (finishing) {
        _Menu_SelClose();
        return;
    }
    kite::Node* dialog = sprites->getNodeByTag(kTagDialog);
    if (!dialog || dialogClosing) return;
    AppSoundPlayer::playSE(2);
    closeDialog(kite::Vec2(kFrameW / 2, kFrameH / 2), callfunc_selector(SceneQuest::menuSelRetireEnd));
}

void SceneQuest::menuSelRetireEnd() {
    if (finishing) {
        _Menu_SelClose();
        return;
    }
    sprites->removeChildByTag(kTagDialog, true);
    if (chip) chip->menuOpen = 1;
    // Held to the dialog's tag before the confirmation is built: the lock
    // turns off every layer it finds without that tag, the dialog's own
    // buttons among them.
    touchLock->setInteractionExclusiveControl(true, kTagDialog, this);
    initAskDialog(145, kTagDialog, r4MessageManager::Get_Message(1009), r4MessageManager::Get_Message(1010),
                  r4MessageManager::Get_Message(1008), menu_selector(SceneQuest::menuSelCloseButton),
                  r4MessageManager::Get_Message(1009), menu_selector(SceneQuest::menuSelRetireOKButton), false);
    openDialog(kite::Vec2(kFrameW / 2, kFrameH / 2), kite::Vec2(kDialogLeft, kFrameH / 2 - 72.5f));
}

void SceneQuest::menuSelRetireOKButton(kite::Ref*) {
    if (dialogClosing) return;
    menuSelRetireOK();
}

void SceneQuest::menuSelCloseButton(kite::Ref*) { _Menu_SelClose(); }

void SceneQuest::_Menu_SelClose() {
    kite::Node* dialog = sprites->getNodeByTag(kTagDialog);
    if (!dialog || !dialog->isVisible() || dialogClosing) return;
    darkLayer(false);
    closeDialog(kite::Vec2(0, kFrameH), callfunc_selector(SceneQuest::menuSelCloseEnd));
    AppSoundPlayer::playSE(3);
}

void SceneQuest::menuSelCloseEnd() {
    if (chip) chip->menuOpen = 0;
    sprites->removeChildByTag(kTagDialog, true);
    dialogClosing = false;
    touchLock->endInteractionExclusiveControl();
}

void SceneQuest::setErrorDialog() {
    touchLock->beginInteractionExclusiveControl(true, kTagDialog, this);
    AppSoundPlayer::playSE(2);
    if (chip) chip->menuOpen = 1;
    const bool tutorial = gameData::getInstance()->tutorialInProgress;
    kite::Node* dialog = initAskDialog(110, kTagDialog, r4MessageManager::Get_Message(10),
                                       r4MessageManager::Get_Message(tutorial ? 16 : 17), "OK",
                                       menu_selector(SceneQuest::menuSelOK), nullptr, nullptr, false);
    errorShown = true;
    if (!dialog) {
        // Without the window the player still has to get off the map.
        menuSelOKEnd();
        return;
    }
    // Grown from its centre, its lower-left corner where the MENU's stands:
    // the kit's windows place themselves by their anchor, so the centre is
    // what is placed (at the corner it would hang half off the screen).
    const kite::Size size = dialog->getContentSize();
    dialog->setAnchorPoint(kite::Vec2(0.5f, 0.5f));
    dialog->setPosition(kDialogLeft + size.width / 2, kFrameH / 2 - 55 + size.height / 2);
    dialog->setVisible(true);
    sprites->runAction(kTagDialog,
                       kite::Spawn::create(kite::FadeIn::create(kAnimTime), kite::ScaleTo::create(kAnimTime, 1.0f),
                                           nullptr),
                       false);
}

void SceneQuest::menuSelOK(kite::Ref*) {
    kite::Node* dialog = sprites->getNodeByTag(kTagDialog);
    if (!dialog || dialogClosing) return;
    AppSoundPlayer::playSE(2);
    // It shrinks where it stands (placed by its centre, see setErrorDialog).
    closeDialog(dialog->getPosition(), callfunc_selector(SceneQuest::menuSelOKEnd));
}

void SceneQuest::menuSelOKEnd() {
    if (chip) chip->menuOpen = 0;
    sprites->removeChildByTag(kTagDialog, true);
    dialogClosing = false;
    touchLock->endInteractionExclusiveControl();
    SceneRoutes::replace(gameData::getInstance()->tutorialInProgress ? SceneId::Start : SceneId::Mypage);
}

}  // namespace mivet
