// The character room's way into the bath: the bath check ("baths/status"),
// the dialog that offers to open a closed bath for stamina
// ("baths/use_stamina"), the recovery-item dialog when stamina is short,
// and the mini character's roulette that leads into the bath room.
#include <string>

#include "Common/MessageFormat.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Graphic/r4StatusBar.h"
#include "Http/HttpConnection.h"
#include "Manager/r4MessageManager.h"
#include "Scene/SceneMivvetRoom.h"
#include "Scene/SceneRoutes.h"
#include "Widgets/ItemUseView.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "engine/ActionInstant.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/String.h"
#include "zephra/base/net/WebRequest.h"

namespace {

using zephraBase::Net::WebRequest;

// Both the dialog and the item view are children of the scene. At 310 the dialog lies above the
// item view at 200, so a dialog that is still sliding out covers an item view opened by step 3.
constexpr int kZBathDialog = 310;
constexpr int kZItemUse = 200;
constexpr int kBathFrameHeight = 180;
constexpr float kBathFrameY = 180;

// Gives null when the label cannot be made, so callers test the result before they add it to the
// frame.
kite::LabelTTF* bathLabel(const std::string& text, float size, const kite::Vec2& at) {
    kite::LabelTTF* label = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (label) label->setPosition(at);
    return label;
}

}  // namespace

// ---------------------------------------------------------------- the check

void SceneMivvetRoom::procBathCheck() {
    // One step runs per call, and a waiting step does nothing until a callback or a tap has
    // changed a field. An open bath goes 0, 1, 6, 7. A closed one goes 0, 1, 2, then 3 and 4 to
    // pay, or 3 and 5 when stamina is short. Steps 4 and 5 set 0 again, so a further call begins
    // with a new status request.
    switch (bathStep_) {
        case 0:
            bathStep_ = 1;
            setSceneTouch(false, 0);
            // Must be cleared before the request goes out: the reply handler sets it, and clearing
            // it afterwards could wipe out a reply that had already come.
            bathReplyArrived_ = false;
            HttpConnection::request(this, WebRequest::kPOST, "baths/status", nullptr, this,
                                    callfuncO_selector(SceneMivvetRoom::httpResponseBathStatus));
            break;
        case 1:
            if (!bathReplyArrived_) break;
            bathStep_ = 2;
            if (bath_.inTime) bathStep_ = 6;  // the touch stays closed
            else openDialogBathIn();
            break;
        case 2: {
            // Step 2 has no exit of its own: pushBathDialog ends it by setting step 3 or by
            // changing the state. The time left is worked out from the fixed end time, so the
            // label does not drift with the call rate. With 90500 ms left, the division gives 90.5
            // and the cast cuts it to 90.
            kite::Node* dialog = getChildByTag(kTagBathDialog);
            kite::Node* frame = dialog ? dialog->getChildByTag(kTagBathFrame) : nullptr;
            auto* label = frame ? dynamic_cast<kite::LabelTTF*>(frame->getChildByTag(kTagBathTime)) : nullptr;
            if (label) {
                const long left = static_cast<long>((countdownEnd_ - nowMilliseconds()) / 1000.0);
                label->setString(RoomRules::countdownText(left).c_str());
            }
            break;
        }
        case 3:
            bathReplyArrived_ = false;
            // Decided by the last status reply, not by the stamina in the user profile.
            if (bath_.enoughStamina) {
                HttpConnection::request(this, WebRequest::kPOST, "baths/use_stamina", nullptr, this,
                                        callfuncO_selector(SceneMivvetRoom::httpResponseUseStamina));
                bathStep_ = 4;
                break;
            }
            removeChildByTag(kTagItemUse, true);
            if (ItemUseView* view = ItemUseView::create()) {
                addChild(view, kZItemUse, kTagItemUse);
                view->needStamina = bath_.payStamina;
                // No callback is needed for a used item: closing the view is enough, because step
                // 5 leads back to the status request and its reply brings a new enoughStamina.
                view->usedCallback = {};
                view->closedCallback = {this, callfunc_selector(SceneMivvetRoom::bathItemUseViewEnd)};
                view->start(ItemUseView::ITEM_USE_TYPE_STAMINA, this, getHeader());
            } else {
                // Without a view no closed callback will come, so the flag is set here; otherwise
                // step 5 would wait for ever.
                bathReplyArrived_ = true;
            }
            bathStep_ = 5;
            break;
        case 4:
            if (!bathReplyArrived_) break;
            bathStep_ = 0;
            // If the bath is still closed after the reply, the state stays as it is and step 0
            // leads to a new check, with the dialog again if need be.
            if (bath_.inTime) {
                // Kept as the room has it: the open bath is entered from the top screen again.
                setState(kStateTop);
                setSceneTouch(true, 0);
            }
            procTime();
            // The profile is changed only when the reply carried a stamina value, and before the
            // header update, so that the bar can show the new figure.
            if (bath_.hasStamina) gameData::getInstance()->userProfile.stamina = bath_.stamina;
            if (r4StatusBar* header = getHeader()) header->Update_Status();
            break;
        case 5:
            if (!bathReplyArrived_) break;
            // The view is taken down here, on a later call, and not in its own closed callback,
            // which does no more than set the flag.
            removeChildByTag(kTagItemUse, true);
            bathStep_ = 0;
            break;
        case 6:
            bathStep_ = 7;
            // A tap during the roulette goes to the bath at once: the scene
            // layer alone listens (the rest stays closed).
            setTouchEnabled(true);
            // The roulette figure ends in endChibiRoulette, which plays the bath-go animation and
            // then calls toBathRoom. Step 7 is the shortcut by tap.
            requestChibichara(RoomRules::kKindRoulette);
            break;
        case 7:
            if (touchBegan_) toBathRoom();
            break;
        default:
            break;
    }
}

void SceneMivvetRoom::httpResponseBathStatus(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    applyBathReply(text ? text->getCString() : nullptr, false);
}

void SceneMivvetRoom::httpResponseUseStamina(kite::Ref* reply) {
    auto* text = dynamic_cast<kite::String*>(reply);
    applyBathReply(text ? text->getCString() : nullptr, true);
}

void SceneMivvetRoom::applyBathReply(const char* text, bool useStamina) {
    // Either reply replaces the whole of bath_, so the steps see the values of the latest one. A
    // null text, from a reply that is not a string, is passed on to the parser.
    bath_ = RoomReplyCodec::parseBath(text);
    // restTime is in seconds and the clock in milliseconds: 90 seconds at clock 1000000 ends at
    // 1090000.
    const double end = nowMilliseconds() + bath_.restTime * 1000.0;
    // Two end times are kept apart: the use_stamina reply sets the one for the opened bath, the
    // status reply the one the dialog counts down to.
    if (useStamina) {
        bathRestTime_ = bath_.restTime;
        bathEnd_ = end;
    } else {
        countdownEnd_ = end;
    }
    bathReplyArrived_ = true;
}

void SceneMivvetRoom::bathItemUseViewEnd() { bathReplyArrived_ = true; }

void SceneMivvetRoom::toBathRoom() {
    // A tap and the bath-go animation's end may both ask: one way out.
    if (state_ != kStateBath) return;
    // A state of -1 fails the check above, so a second caller returns before it can save or
    // replace the scene again.
    setState(-1);
    saveGameData();
    SceneRoutes::replace(SceneId::BathRoom);
}

// ---------------------------------------------------------------- the dialog

void SceneMivvetRoom::openDialogBathIn() {
    removeChildByTag(kTagBathDialog, true);
    kite::LayerColor* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480);
    kite::Layer* frame = UtilFunc::makeWindow(kBathFrameHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!dim || !frame) return;
    addChild(dim, kZBathDialog, kTagBathDialog);
    // Starts at x 320, just beyond the right edge of the 320 wide dim layer; the ease action at
    // the end brings it in.
    frame->setPosition({320, kBathFrameY});
    dim->addChild(frame, 1, kTagBathFrame);

    if (kite::LabelTTF* l = bathLabel(message(1181), 14, {141.5f, 155})) frame->addChild(l);
    if (kite::Sprite* line = kite::Sprite::create("cmm_decoline.png")) {
        line->setPosition({141.5f, 100});
        frame->addChild(line);
    }
    if (kite::Sprite* clock = kite::Sprite::create("ico_clock.png")) {
        clock->setPosition({81.5f, 130});
        frame->addChild(clock);
    }
    if (kite::LabelTTF* l = bathLabel(message(1182), 12, {121.5f, 130})) frame->addChild(l);
    const long left = static_cast<long>((countdownEnd_ - nowMilliseconds()) / 1000.0);
    // The tag lets step 2 find this label and rewrite its time.
    if (kite::LabelTTF* l = bathLabel(RoomRules::countdownText(left), 14, {181.5f, 130}))
        frame->addChild(l, 0, kTagBathTime);
    if (kite::LabelTTF* l = bathLabel(message(1183), 12, {141.5f, 80})) frame->addChild(l);
    const std::string need =
        MessageFormat::fill(r4MessageManager::Get_Message(1184), "需要體力：%d", {bath_.needStamina});
    if (kite::LabelTTF* l = bathLabel(need, 12, {141.5f, 60})) frame->addChild(l);

    kite::Menu* menu = kite::Menu::create();
    if (menu) {
        menu->setPosition({0, 0});
        if (MenuItemSpriteEx* use = UtilFunc::getMenuItemCommonButton(
                0, true, this, menu_selector(SceneMivvetRoom::pushBathDialog))) {
            UtilFunc::addCommonButtonLabel(use, message(1185).c_str(), "Arial", 15, {255, 81, 167});
            // pushBathDialog serves both buttons and tells them apart by this tag.
            use->setTag(kTagBathStamina);
            use->setPosition({141.5f, 30});
            menu->addChild(use);
        }
        if (MenuItemImageEx* close = MenuItemImageEx::create("cmm_framebtn.png", "cmm_framebtn.png", this,
                                                             menu_selector(SceneMivvetRoom::pushBathDialog))) {
            UtilFunc::setButtonSetting(close);
            close->setTag(kTagBathClose);
            close->setPosition({frame->getContentSize().width / 2, 0});
            menu->addChild(close);
        }
        frame->addChild(menu, 200, kTagBathMenu);
    }
    UtilFunc::setCommonWindowInEaseAction(frame, nullptr, UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
}

void SceneMivvetRoom::pushBathDialog(kite::Ref* sender) {
    // Either button makes this test fail for the next tap: one sets step 3, the other changes the
    // state. A double tap therefore counts once.
    if (state_ != kStateBath || bathStep_ != 2) return;
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (!item) return;
    setSceneTouch(true, 0);
    if (item->getTag() == kTagBathStamina) bathStep_ = 3;
    else if (item->getTag() == kTagBathClose) setState(kStateTop);
    kite::Node* dialog = getChildByTag(kTagBathDialog);
    kite::Node* frame = dialog ? dialog->getChildByTag(kTagBathFrame) : nullptr;
    // With no frame there is nothing to slide, and no end callback would remove the dim layer, so
    // it goes at once.
    if (!frame) {
        removeBathDialog();
        return;
    }
    // The buttons stay on screen during the slide, so the menu is switched off first.
    if (auto* menu = dynamic_cast<kite::Menu*>(frame->getChildByTag(kTagBathMenu))) menu->setEnabled(false);
    UtilFunc::setCommonWindowOutEaseAction(frame,
                                           kite::CallFunc::create(this, callfunc_selector(SceneMivvetRoom::removeBathDialog)),
                                           UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
}

void SceneMivvetRoom::removeBathDialog() { removeChildByTag(kTagBathDialog, true); }
