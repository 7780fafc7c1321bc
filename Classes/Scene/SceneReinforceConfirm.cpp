// The reinforce scene's top screen (mode 4): the base card, the chosen
// materials, count and cost, the event buttons and the compose button; the
// reward popup on the first top screen of a visit and the warning popup
// before a composition with a material above rarity 2.
#include <map>
#include <string>

#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Graphic/r4StatusBar.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/ReainforceScrollViewMenu.h"
#include "Scene/ReinforceLayout.h"
#include "Scene/SceneReinforce.h"
#include "Widgets/CardPicture.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/ScrollBar.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

constexpr kite::Color3B kWhite{255, 255, 255};
constexpr kite::Color3B kOrange{255, 127, 1};
constexpr kite::Color3B kPink{255, 102, 153};
constexpr kite::Color3B kGreyTint{185, 185, 185};

// The compose picture and its invisible button share this centre, so moving one moves both. The
// same holds for kMaterialsAt, which places the prompt and the material button.
const kite::Vec2 kComposeAt(256, 74);
const kite::Size kComposeSize(113, 48);
const kite::Size kBaseAreaSize(306, 133);
// Buttons are placed by their centre, so this derives one from the area's lower left corner (6,
// 279) and its size 306 by 133: x = 6 + 153 = 159, y = 279 + 66.5 = 345.5.
const kite::Vec2 kBaseAreaAt(6 + 306 / 2.0f, 279 + 133 / 2.0f);
const kite::Vec2 kMaterialsAt(160, 190);
const kite::Size kMaterialsSize(304, 100);
const kite::Vec2 kArrowAt(162, 265);
const kite::Vec2 kCountCaptionAt(84, 112), kCostCaptionAt(200, 112);
// Lower left corners, unlike the centres above: the pictures come from the server in sizes not
// known here, and their buttons' centres are worked out after loading.
const kite::Vec2 kEventAt[2] = {{6, 58}, {104, 58}};
const int kEventTags[2] = {SceneReinforce::kButtonEventLeft, SceneReinforce::kButtonEventCentre};
const kite::Vec2 kBasePanelAt(0, -8);
const kite::Vec2 kBasePictureAt(12, 286);
constexpr float kBasePictureWidth = 83;
const kite::Vec2 kSkillIconAt[3] = {{110, 323}, {110, 308}, {110, 293}};  // leader, unique, free
// The popups.
const kite::Vec2 kWarningAt(18.5f, 210);
constexpr int kWarningHeight = 120;
const kite::Vec2 kWarningTextAt(141.5f, 80);
// The two buttons stand 60 points to either side of the text's centre at x 141.5.
const kite::Vec2 kOkAt(81.5f, 30), kCancelAt(201.5f, 30);
const kite::Vec2 kRewardAt(18.5f, 160);
constexpr float kListY = 10;
// The x is the width of popupViewSize, so the bar starts where the list ends.
const kite::Vec2 kBarAt(273, 20);
constexpr int kBarLength = 180;
constexpr int kTagFramePicture = 500112;  // the frame button's picture until it becomes the item
constexpr float kPulseScale = 1.3f, kPulseSeconds = 0.3f;
constexpr float kArrowStep = 3, kArrowSeconds = 0.3f;

// Turns a missing message into an empty string, because the callers pass the result straight to
// the label factories as a C string.
const char* message(int id) {
    const char* text = r4MessageManager::Get_Message(id);
    return text ? text : "";
}

// Menu callbacks hand over a plain Ref. A null sender or one that is not a node gives null, which
// both push handlers check before reading the tag.
kite::Node* nodeOf(kite::Ref* sender) { return dynamic_cast<kite::Node*>(sender); }

// The right end is the fixed point: a longer text grows to the left and leaves the place of the
// value beside it alone. Returns null, with nothing added, if the label cannot be made.
kite::LabelTTF* caption(kite::Node* parent, const char* text, const kite::Vec2& at, int tag) {
    kite::LabelTTF* l = kite::LabelTTF::create(text, "Arial", 14);
    if (!l) return nullptr;
    l->setColor(kOrange);
    l->setAnchorPoint(kite::Vec2(1, 0.5f));
    l->setPosition(at);
    parent->addChild(l, 10, tag);
    return l;
}

// A white value 5 points right of its caption's right end.
kite::LabelTTF* value(kite::Node* parent, const std::string& text, const kite::Vec2& captionAt, int tag) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", 14);
    if (!l) return nullptr;
    l->setColor(kWhite);
    l->setAnchorPoint(kite::Vec2(0, 0.5f));
    // With the count caption ending at x 84, its value starts at x 89 and grows to the right.
    l->setPosition(kite::Vec2(captionAt.x + 5, captionAt.y));
    parent->addChild(l, 10, tag);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- mode 4

void SceneReinforce::KyokaConfirm() {
    // Runs one step per update. The handlers of buttons and actions only set step_, nextMode_,
    // pressedButton_ or popupOut_, and the work follows here on a later update, so views and
    // popups are not torn down inside the callbacks of their own nodes.
    switch (step_) {
        case STEP_BUILD: {
            // Set before the view is built, so that the pending rewards below can still replace it
            // with the popup step.
            step_ = STEP_IDLE;
            nextMode_ = MODE_TOP;
            createComfirm();
            kite::Node* view = getChildByTag(kTagTopView);
            if (view) view->setVisible(true);
            // Has to follow createComfirm, which makes the coloured compose picture. Hiding that
            // one uncovers the grey copy beneath it. A WARN result keeps the colour, since
            // composing is still possible after the popup.
            if (checkConfirm() == ReinforceModel::NOT_READY && view)
                if (kite::Node* active = view->getChildByTag(kTagComposeActive)) active->setVisible(false);
            if (model_.rewardsPending) {
                // Cleared before the popup opens: closing it leads back to STEP_BUILD, which would
                // open it again and again if the flag were still set.
                model_.rewardsPending = false;
                step_ = STEP_REWARD_POPUP;
            }
            kite::markMoment("reinforce-top");  // a run's touch script waits for it
            return;
        }
        case STEP_REWARD_POPUP:
        case STEP_WARNING_POPUP: {
            const bool reward = step_ == STEP_REWARD_POPUP;
            // Paired with endInteractionExclusiveControl in STEP_POPUP_CLOSED. Any new way out of
            // a popup has to pass there, or the lock stays on.
            touchLock_->beginInteractionExclusiveControl(true, kTagDimming, this);
            popupOut_ = false;
            // Minus one means no press yet. Zero cannot serve for that, because it is the tag of
            // the OK button.
            pressedButton_ = -1;
            step_ = STEP_POPUP_OPEN;
            if (reward) createEventPopup();
            else createConfirmPopup();
            return;
        }
        case STEP_POPUP_OPEN:
            popupStep();
            return;
        case STEP_POPUP_CLOSED:
            // The closing animation takes several updates. The lock, the dimming and the window
            // stay until its final action has set popupOut_.
            if (!popupOut_) return;
            touchLock_->endInteractionExclusiveControl();
            setDimming(false);
            removePopup();
            // Only OK goes on to the composition. Cancel (1) and the frame button (500105) both
            // rebuild the top screen, and so does the reward popup, which has no OK button.
            if (pressedButton_ == kPopupOk) {
                step_ = STEP_LEAVE;
                nextMode_ = MODE_EXECUTE;
            } else {
                step_ = STEP_BUILD;
            }
            return;
        case STEP_LEAVE:
            // Leaving takes two updates: this one sets the header's buttons, the next one changes
            // the mode.
            step_ = STEP_SWITCH;
            if (r4StatusBar* header = getHeader()) {
                header->Back_ButtonEnabled(false);
                header->Set_ButtonEnable(true, false);
            }
            return;
        case STEP_SWITCH:
            // Step and mode change together, so the next mode is entered at its build step.
            step_ = STEP_BUILD;
            mode_ = nextMode_;
            // Under the execute request the top screen stays, its buttons inert.
            if (nextMode_ != MODE_EXECUTE) removeChildByTag(kTagTopView, true);
            // A copy of the picks as they stand on entry, taken before the material list can
            // change them.
            if (nextMode_ == MODE_SOZAI) model_.backup = model_.materials;
            return;
        default:
            return;
    }
}

void SceneReinforce::popupStep() {
    // Looked up by tag on each update instead of being kept as a member, so no pointer can outlive
    // the window. The warning popup has no list or bar, which makes both casts null and skips the
    // scrolling part.
    kite::Node* window = getChildByTag(kTagPopup);
    if (window) {
        auto* list = dynamic_cast<ReainforceScrollViewMenu*>(window->getChildByTag(kTagPopupList));
        auto* bar = dynamic_cast<ScrollBar*>(window->getChildByTag(kTagScrollBar));
        // The bar appears only if there is something to scroll. With the view 200 high, a list of
        // 260 shows it and a list of 150 leaves it hidden.
        if (list && bar && list->getContentSize().height > list->getViewSize().height) {
            bar->setVisible(true);
            bar->updateCursor(list->getScrollPersent());
        }
    }
    if (pressedButton_ < 0) return;
    // Changed before the animation starts, so the next update does not start a second one and
    // pushConfirmPopup ignores further presses.
    step_ = STEP_POPUP_CLOSED;
    if (!window) {
        // Without a window no animation will call funcPopupOut, so the flag is set here. Otherwise
        // STEP_POPUP_CLOSED would wait forever.
        popupOut_ = true;
        return;
    }
    UtilFunc::setCommonWindowOutEaseAction(
        window, kite::CallFunc::create(this, callfunc_selector(SceneReinforce::funcPopupOut)),
        UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
}

// Called by the window's own closing action, so it only raises the flag and leaves removing the
// window to the next update.
void SceneReinforce::funcPopupOut() { popupOut_ = true; }

void SceneReinforce::removePopup() { removeChildByTag(kTagPopup, true); }

// ---------------------------------------------------------------- the top view

void SceneReinforce::createComfirm() {
    // The view is rebuilt from the model rather than updated. The old one goes first, so that
    // lookups by kTagTopView find the new one.
    removeChildByTag(kTagTopView, true);
    if (r4StatusBar* header = getHeader()) {
        header->Set_ButtonEnable(true, false);
        header->Back_ButtonEnabled(false);
    }
    kite::Layer* view = kite::Layer::create();
    if (!view) return;
    view->setPosition(kite::Vec2(0, 0));
    // Stays hidden while it is filled; KyokaConfirm shows it when everything is in place.
    view->setVisible(false);
    // Added to the scene this early because setComfirmBaseMivet, called further down, finds the
    // view by its tag.
    addChild(view, kZView, kTagTopView);
    // 2. Pictures.
    addPicture(view, "kyouka_top_bg.jpg", kite::Vec2(160, 240), 0, kTagTopBackground);
    const char* const icons[3] = {"kyouka_top_skil_l1.png", "kyouka_top_skil_h1.png", "kyouka_top_skil_s1.png"};
    // Goes by index with the picture names above and with kSkillIconAt: leader, unique, free. The
    // icons start hidden, and setComfirmBaseMivet shows those the base has, so without a base none
    // appears.
    const int iconTags[3] = {kTagSkillLeader, kTagSkillUnique, kTagSkillFree};
    for (int i = 0; i < 3; ++i)
        if (kite::Node* n = addPicture(view, icons[i], kSkillIconAt[i], 6, iconTags[i])) n->setVisible(false);
    addPicture(view, "kyouka_top_gousei0.png", kComposeAt, 1, kTagCompose);
    addPicture(view, "kyouka_top_mivetselect2.png", kMaterialsAt, 1, kTagMaterialPrompt);
    if (kite::Node* arrow = addPicture(view, "kyouka_arrow1.png", kArrowAt, 3, kite::kNodeTagInvalid)) {
        // The three moves add up to zero (+3, -6, +3), so the arrow swings between y 268 and 262
        // and is back at 265 after 0.9 seconds. If they did not cancel out, it would drift a
        // little with each round.
        arrow->runAction(kite::RepeatForever::create(kite::Sequence::create(
            kite::MoveBy::create(kArrowSeconds, kite::Vec2(0, kArrowStep)),
            kite::MoveBy::create(kArrowSeconds, kite::Vec2(0, -2 * kArrowStep)),
            kite::MoveBy::create(kArrowSeconds, kite::Vec2(0, kArrowStep)), nullptr)));
    }
    // 3. The selected list.
    model_.rebuildSelected();
    if (!model_.selected.empty())
        if (kite::Node* prompt = view->getChildByTag(kTagMaterialPrompt)) prompt->setVisible(false);
    // 4. The buttons.
    kite::Menu* menu = kite::Menu::create();
    if (menu) {
        menu->setPosition(kite::Vec2(0, 0));
        // These buttons draw nothing; they lie over the pictures. All share pushConfirmBt, which
        // tells them apart by tag.
        const struct {
            int tag;
            kite::Vec2 at;
            kite::Size size;
        } buttons[] = {{kButtonCompose, kComposeAt, kComposeSize},
                       {kButtonBase, kBaseAreaAt, kBaseAreaSize},
                       {kButtonMaterials, kMaterialsAt, kMaterialsSize}};
        for (const auto& b : buttons) {
            if (MenuItemSpriteEx* item = createDummyButton(b.at, b.size)) {
                item->setTarget(this, menu_selector(SceneReinforce::pushConfirmBt));
                menu->addChild(item, 0, b.tag);
            }
        }
        view->addChild(menu, kZPopup, kTagTopMenu);
    }
    // 5. Event buttons 0 and 1.
    for (int i = 0; i < 2; ++i) {
        const EvButtonInfo& b = model_.buttons[static_cast<size_t>(i)];
        // A button that is absent, or whose picture cannot be loaded, is skipped as a whole: no
        // text and no touch area are left behind. The other one keeps its place, because positions
        // and tags go by index.
        if (!b.present) continue;
        kite::Sprite* picture = ResourceManager::loadSprite(RESOURCE_TYPE_BANNER_COMPOSITION, b.image.c_str());
        if (!picture) continue;
        picture->setAnchorPoint(kite::Vec2(0, 0));
        picture->setPosition(kEventAt[i]);
        view->addChild(picture, 2);
        const kite::Size s = picture->getContentSize();
        // The touch area is exactly the picture. A picture of 90 by 40 at (104, 58) has its centre
        // at (149, 78), and the text sits 5 lower, at y 73.
        const kite::Vec2 centre(kEventAt[i].x + s.width / 2, kEventAt[i].y + s.height / 2);
        if (!b.text.empty()) {
            // A text of the server's: shown as it stands (colour tags and all), never a format.
            if (ColorLabelTTF* label = ColorLabelTTF::create(b.text.c_str(), "Arial", 10, 1, 1)) {
                label->setPosition(kite::Vec2(centre.x, centre.y - 5));
                view->addChild(label, 3);
            }
        }
        if (menu) {
            if (MenuItemSpriteEx* item = createDummyButton(centre, s)) {
                item->setTarget(this, menu_selector(SceneReinforce::pushConfirmBt));
                menu->addChild(item, 0, kEventTags[i]);
            }
        }
    }
    // 6. Event button 2 gives the compose button its look.
    kite::Node* compose = view->getChildByTag(kTagCompose);
    // The built-in picture stays hidden and only lends its anchor and position to the server's
    // picture, so the look and the touch area stay aligned.
    if (compose) compose->setVisible(false);
    const EvButtonInfo& look = model_.buttons[2];
    if (look.present && compose) {
        // Two sprites of the same picture lie on top of each other: a grey one at z 2, and a
        // coloured one at z 3 that carries kTagComposeActive. KyokaConfirm can then switch the
        // look just by hiding the upper one.
        for (int copy = 0; copy < 2; ++copy) {
            kite::Sprite* picture = ResourceManager::loadSprite(RESOURCE_TYPE_BANNER_COMPOSITION, look.image.c_str());
            if (!picture) break;
            picture->setAnchorPoint(compose->getAnchorPoint());
            picture->setPosition(compose->getPosition());
            if (copy == 0) {
                picture->setColor(kGreyTint);
                view->addChild(picture, 2);
            } else {
                view->addChild(picture, 3, kTagComposeActive);
            }
        }
    }
    // 7. Count and cost.
    calcCoin();
    // Follows calcCoin, because the labels take their numbers from the model once and are not
    // updated afterwards.
    addTopLabels(view);
    // 8. The base.
    if (model_.base.userFairyId > 0) setComfirmBaseMivet(model_.base);
    // 9. Thumbnails of the materials.
    for (size_t i = 0; i < model_.selected.size(); ++i) {
        kite::Sprite* s = CardPicture::sprite(UtilFunc::getFairyFilename(model_.selected[i], UtilFunc::CARD_SIZE_L3), false);
        // A picture that cannot be made leaves a gap: the place comes from the index i, so the
        // later thumbnails do not move up.
        if (!s) continue;
        const float w = s->getContentSize().width;
        // The pictures are scaled to a common width, and the check keeps a sprite of width zero
        // from causing a division by zero.
        if (w > 0) s->setScale(ReinforceLayout::kThumbWidth / w);
        s->setAnchorPoint(kite::Vec2(0, 0.5f));
        s->setPosition(ReinforceLayout::thumbnailAt(static_cast<int>(i)));
        view->addChild(s, 4);
    }
}

void SceneReinforce::addTopLabels(kite::Node* view) {
    caption(view, message(kMsgCount), kCountCaptionAt, kite::kNodeTagInvalid);
    // With 7 materials this reads "7/20". The 20 is plain text here, so a change of the material
    // limit must be made in this line too.
    value(view, std::to_string(model_.materialCount) + "/20", kCountCaptionAt, kTagCountLabel);
    caption(view, message(kMsgCost), kCostCaptionAt, kTagTopCostLabel);
    kite::LabelTTF* cost = value(view, std::to_string(model_.cost), kCostCaptionAt, kTagCostLabel);
    // The rule for the warning look is ReinforceLayout's; this line only hands it the readiness
    // and the cost. The label then turns pink and swells to 1.3 times its size and back every 0.6
    // seconds.
    if (cost && ReinforceLayout::costPulses(checkConfirm(), model_.cost)) {
        cost->setColor(kPink);
        cost->runAction(kite::RepeatForever::create(
            kite::Sequence::create(kite::ScaleTo::create(kPulseSeconds, kPulseScale),
                                   kite::ScaleTo::create(kPulseSeconds, 1.0f), nullptr)));
    }
}

// Adds to the view without removing an earlier panel or picture, so it is meant for a freshly
// built view, as createComfirm provides.
void SceneReinforce::setComfirmBaseMivet(const FairyCardInfo& card) {
    kite::Node* view = getChildByTag(kTagTopView);
    if (!view) return;
    if (kite::Node* panel = addLayerBaseMivet(card)) {
        panel->setPosition(kBasePanelAt);
        view->addChild(panel, 5, kTagTopBasePanel);
    }
    if (kite::Sprite* picture = CardPicture::sprite(UtilFunc::getFairyFilename(card, UtilFunc::CARD_SIZE_L2), false)) {
        const float w = picture->getContentSize().width;
        // Scaled by width alone, with the height following: a picture 166 wide gets the factor 83
        // / 166 = 0.5.
        if (w > 0) picture->setScale(kBasePictureWidth / w);
        picture->setAnchorPoint(kite::Vec2(0, 0));
        picture->setPosition(kBasePictureAt);
        view->addChild(picture, 5, kTagTopBasePicture);
    }
    // An id of zero or less counts as no skill. The order must match the tags in the next array.
    const bool skills[3] = {card.leaderSkillId > 0, card.uniqueSkillId > 0, card.freeSkillId > 0};
    const int tags[3] = {kTagSkillLeader, kTagSkillUnique, kTagSkillFree};
    for (int i = 0; i < 3; ++i)
        if (kite::Node* icon = view->getChildByTag(tags[i])) icon->setVisible(skills[i]);
}

void SceneReinforce::pushConfirmBt(kite::Ref* sender) {
    kite::Node* node = nodeOf(sender);
    // The mode matters as well as the step, because the top view stays on screen during the
    // execute request. The step check makes the first press count: it moves step_ off STEP_IDLE,
    // and later presses fall through here.
    if (!node || mode_ != MODE_TOP || step_ != STEP_IDLE) return;
    switch (node->getTag()) {
        case kButtonCompose: {
            // Checked again at the press. READY leaves for the composition at once, WARN asks
            // first through the popup, whose OK sets the same step and mode, and any other result
            // makes the press do nothing.
            const int ready = checkConfirm();
            if (ready == ReinforceModel::READY) {
                step_ = STEP_LEAVE;
                nextMode_ = MODE_EXECUTE;
            } else if (ready == ReinforceModel::WARN) {
                step_ = STEP_WARNING_POPUP;
            }
            return;
        }
        case kButtonBase:
            step_ = STEP_LEAVE;
            nextMode_ = MODE_BASE;
            return;
        case kButtonMaterials:
            step_ = STEP_LEAVE;
            nextMode_ = MODE_SOZAI;
            return;
        case kButtonEventLeft:
        case kButtonEventCentre: {
            // Maps the tag back to the index createComfirm used for the button. A button without a
            // URL is shown but does nothing.
            const EvButtonInfo& b = model_.buttons[node->getTag() == kButtonEventLeft ? 0 : 1];
            if (!b.url.empty()) toWebView(b.url.c_str());
            return;
        }
        default:
            return;
    }
}

// ---------------------------------------------------------------- popups

void SceneReinforce::addFrameButton(kite::Node* window, float windowWidth) {
    // The frame button hangs centred under the window's lower edge.
    if (!addPicture(window, "cmm_framebtn.png", kite::Vec2(windowWidth / 2, 0), 0, kTagFramePicture)) return;
    MenuItemSpriteEx* item = UtilFunc::Create_MenuItem(window, 300, kTagFramePicture, kTagPopupFrameButton);
    if (!item) return;
    // Shares the handler of OK and Cancel. Its tag is neither of theirs, so it closes the popup
    // without composing.
    item->setTarget(this, menu_selector(SceneReinforce::pushConfirmPopup));
    if (kite::Menu* menu = kite::Menu::create(item, nullptr)) {
        menu->setPosition(kite::Vec2(0, 0));
        window->addChild(menu, 1);
    }
}

void SceneReinforce::createConfirmPopup() {
    setDimming(true);
    // Both popups use the same tag, and popupStep and removePopup find the window by it, so an
    // earlier one must be gone before the new one is added.
    removePopup();
    kite::Layer* window = UtilFunc::makeWindow(kWarningHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!window) return;
    window->setPosition(kWarningAt);
    addChild(window, kZPopup, kTagPopup);
    if (ColorLabelTTF* text = ColorLabelTTF::create(message(kMsgWarning), "Arial", 14, 1, 1)) {
        text->setPosition(kWarningTextAt);
        window->addChild(text, 1);
    }
    if (kite::Menu* menu = kite::Menu::create()) {
        menu->setPosition(kite::Vec2(0, 0));
        const struct {
            const char* picture;
            int tag;
            kite::Vec2 at;
            // Zero keeps the sound the item already has; only Cancel sets its own.
            int se;
        } buttons[] = {{"cmm_btn_ok.png", kPopupOk, kOkAt, 0}, {"cmm_cancelbtn.png", kPopupCancel, kCancelAt, kCancelSE}};
        for (const auto& b : buttons) {
            MenuItemImageEx* item = MenuItemImageEx::create(b.picture, b.picture, this,
                                                            menu_selector(SceneReinforce::pushConfirmPopup));
            if (!item) continue;
            UtilFunc::setButtonSetting(item);
            if (b.se > 0) item->m_SE = b.se;
            item->setPosition(b.at);
            menu->addChild(item, 0, b.tag);
        }
        window->addChild(menu, 2);
    }
    addFrameButton(window, UtilFunc::kCommonWindowWidth);
    // No callback is needed on arrival, since KyokaConfirm has set STEP_POPUP_OPEN before calling
    // this.
    UtilFunc::setCommonWindowInEaseAction(window, nullptr, UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
    pressedButton_ = -1;
}

void SceneReinforce::createEventPopup() {
    setDimming(true);
    removePopup();
    const float viewH = popupViewSize.height;
    // The window is 20 higher than the list: 200 + 20 = 220. With the list at y 10, that leaves 10
    // free above and below it.
    kite::Layer* window = UtilFunc::makeWindow(static_cast<int>(viewH + 20), UtilFunc::COMMON_WINDOW_FRAME_NORMAL);
    if (!window) return;
    window->setPosition(kRewardAt);
    addChild(window, kZPopup, kTagPopup);
    kite::Layer* container = kite::Layer::create();
    // If the container or the list cannot be made, the window comes up without rewards but still
    // goes on to get its frame button.
    ReainforceScrollViewMenu* list = container ? ReainforceScrollViewMenu::create(container, popupViewSize) : nullptr;
    if (list) {
        list->setPosition(kite::Vec2(0, kListY));
        list->setDirection(kite::kScrollViewDirectionVertical);
        window->addChild(list, 1, kTagPopupList);
        // The icons were fetched with the candidates' pictures; one that
        // cannot be shown takes no place.
        std::map<std::string, kite::Sprite*> icons;
        const ReinforceLayout::RewardLayout layout =
            ReinforceLayout::layoutRewards(model_.rewards, [&icons](const std::string& name) {
                auto it = icons.find(name);
                // Each name is loaded once and its result kept, null included, so a repeated name
                // that fails is not tried again during the layout.
                if (it == icons.end()) it = icons.emplace(name, ResourceManager::loadSprite(RESOURCE_TYPE_PATH, name.c_str())).first;
                return it->second != nullptr;
            });
        kite::Layer* content = kite::Layer::create();
        if (content) {
            // The content's origin lies at the top edge of the scrolled area, so the y of each
            // item counts from the top, whatever the total height.
            content->setPosition(kite::Vec2(0, layout.height));
            container->addChild(content);
            for (const ReinforceLayout::RewardItem& item : layout.items) {
                if (item.kind == ReinforceLayout::RewardItem::LABEL) {
                    if (ColorLabelTTF* l = ColorLabelTTF::create(item.text.c_str(), "Arial", 11, 0, 0)) {
                        l->setPosition(kite::Vec2(item.x, item.y));
                        content->addChild(l, 1);
                    }
                    continue;
                }
                // A name that comes twice needs a sprite of its own the second time.
                kite::Sprite* s = icons[item.text];
                // A node can have only one parent. The first item with a name takes the sprite
                // loaded during the layout; a later one finds it already placed and loads another.
                if (!s || s->getParent()) s = ResourceManager::loadSprite(RESOURCE_TYPE_PATH, item.text.c_str());
                if (!s) continue;
                s->setAnchorPoint(kite::Vec2(0.5f, 1));
                s->setScale(ReinforceLayout::kIconScale);
                s->setPosition(kite::Vec2(item.x, item.y));
                content->addChild(s, 1);
            }
        }
        list->setContentSize(kite::Size(320, layout.height));
        // Puts the top of the content at the top of the view. A height of 500 gives 200 - 500 =
        // -300, so the list opens at its first reward; a short list of 120 gives +80 and also
        // hangs from the top.
        list->setContentOffset(kite::Vec2(0, viewH - layout.height), false);
    }
    if (ScrollBar* bar = ScrollBar::create(kBarLength, true)) {
        bar->setPosition(kBarAt);
        // Hidden at first; popupStep shows it once it finds the list taller than its view.
        bar->setVisible(false);
        window->addChild(bar, 200, kTagScrollBar);
    }
    addFrameButton(window, UtilFunc::kCommonWindowWidth);
    UtilFunc::setCommonWindowInEaseAction(window, nullptr, UtilFunc::EASE_TYPE_EXPONENTIAL_OUT);
    pressedButton_ = -1;
}

void SceneReinforce::pushConfirmPopup(kite::Ref* sender) {
    kite::Node* node = nodeOf(sender);
    // Presses count only while the popup is open, not once it has begun to close. The tag is
    // merely noted here, and popupStep acts on it at the next update.
    if (!node || mode_ != MODE_TOP || step_ != STEP_POPUP_OPEN) return;
    pressedButton_ = node->getTag();
}

}  // namespace mivet
