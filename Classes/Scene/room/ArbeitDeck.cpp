/*
 * Lets the player fill three slots with cards for a chosen job and reports the outcome through one
 * callback. createUI extends the room deck's screen with slots, buttons and the job's box, so the
 * job must be set before it. The decide button opens a confirm dialog above the deck, and the back
 * button reports 0. Confirming copies the deck into the member list before reporting 1, so the
 * receiver can read the members inside the callback. Without a callback set, outcomes are dropped
 * silently.
 */
#include "Scene/room/ArbeitDeck.h"

#include <cstdio>

#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/room/CardDragMenu.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/TimeLabel.h"
#include "engine/ActionInterval.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MenuItemSprite.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/String.h"

namespace mivetRoom {

namespace {

const kite::Vec2 kSlotHome[3] = {{66, 313}, {160, 313}, {254, 313}};
constexpr int kZSlot = 100;
constexpr int kZPanel = 275;
constexpr int kZButtons = 180;
constexpr int kZDialog = 200;
constexpr float kDialogSlide = 0.15f;
constexpr int kRowPanel = 19;
constexpr int kRowTabs = 18;
constexpr int kRowJobBox = 22;
// the confirm dialog
constexpr int kRowFrame = 12;
constexpr int kRowCheckBox = 6;
// Slots and rows run in opposite order: slot 0 takes its place from row 2 and slot 2 from row 0.
const int kRowMember[3] = {2, 1, 0};
// Each number serves as layout row and as button tag, so they must agree with the kTag values that
// btConfirm switches on.
const int kDialogButtons[4] = {9, 8, 7, 11};

MenuItemSpriteEx* rowButton(OrderTable& table, kite::Node* layer, int row, int se, kite::Ref* target,
                            kite::SEL_MenuHandler selector) {
    MenuItemSpriteEx* item = UtilFunc::Create_MenuItem(layer, kZButtons, row, row);
    if (!item) return nullptr;
    item->m_SE = se;
    item->setTarget(target, selector);
    (void)table;
    return item;
}

}  // namespace

// The deck comes back autoreleased: it has to be added to a parent or retained before the pool is
// emptied.
ArbeitDeck* ArbeitDeck::create() {
    auto* deck = new ArbeitDeck();
    if (!deck->init()) {
        delete deck;
        return nullptr;
    }
    deck->autorelease();
    return deck;
}

void ArbeitDeck::addJobBox(kite::Node* layer, const ARBEIT_DATA& job, const char* picture, const kite::Vec2& at, int z) {
    if (!layer) return;
    kite::Sprite* box = kite::Sprite::create(picture);
    if (!box) return;
    box->setPosition(at);
    layer->addChild(box, z);
    char text[32];
    if (kite::LabelTTF* group = kite::LabelTTF::create(job.parttime_group_name, "Arial", 12, kite::Size(56, 30),
                                                       kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentCenter)) {
        group->setPosition(kite::Vec2(36, 20));
        box->addChild(group, 1);
    }
    if (kite::LabelTTF* name = kite::LabelTTF::create(job.name, "Arial", 16)) {
        name->setPosition(kite::Vec2(128, 30));
        box->addChild(name, 1);
    }
    // The duration is held in hours and the label is given seconds, so a job of 3 hours passes
    // 10800.
    if (TimeLabel* time = TimeLabel::create(job.exec_time * 3600, TimeLabel::kFont42)) {
        time->setScale(0.65f);
        time->setPosition(kite::Vec2(198, 7));
        box->addChild(time, 1);
    }
    std::snprintf(text, sizeof text, "%d", job.hourly_point);
    if (kite::LabelTTF* point = kite::LabelTTF::create(text, "Arial", 12)) {
        point->setPosition(kite::Vec2(140, 12));
        box->addChild(point, 1);
    }
}

// Once the deck is in the tree its real parent is used; before that, the scene handed to createUI
// stands in.
kite::Node* ArbeitDeck::dialogParent() const { return getParent() ? getParent() : scene_; }

void ArbeitDeck::createUI(kite::Node* scene) {
    scene_ = scene;
    // Until a start is confirmed, getArbeitMember reports three zeros, also after the screen is
    // built again.
    for (int32_t& m : members_) m = 0;
    // The base has to build first: the slot layer and the interface layer fetched by tag below are
    // expected to exist by then.
    MivetRoomDeck::createUI();
    kite::Node* slots = getChildByTag(kTagSlotLayer);
    for (int s = 0; s < kSlots && slots; ++s) {
        // Four separate sprites of the same picture are needed, because a node can have only one
        // parent and each menu item takes two.
        kite::Sprite* a = kite::Sprite::create(kEmptySlotPicture);
        kite::Sprite* b = kite::Sprite::create(kEmptySlotPicture);
        kite::Sprite* hitA = kite::Sprite::create(kEmptySlotPicture);
        kite::Sprite* hitB = kite::Sprite::create(kEmptySlotPicture);
        kite::MenuItemSprite* image = a && b ? kite::MenuItemSprite::create(a, b) : nullptr;
        kite::MenuItemSprite* hit = hitA && hitB ? kite::MenuItemSprite::create(hitA, hitB) : nullptr;
        if (image) {
            image->setVisible(false);
            image->setTarget(this, menu_selector(CardDragLayer::onEmptySlot));
        }
        if (hit) hit->setOpacity(0);
        if (CardDragMenu* slot = CardDragMenu::create(image, hit, kSlotHome[s])) {
            slot->setSpriteFilename(kEmptySlotPicture);
            slots->addChild(slot, kZSlot, kTagSlot + s);
        }
    }
    kite::Node* ui = getChildByTag(kTagInterface);
    if (!ui) return;
    select_.Load_IniFile(kSelectLayout);
    select_.Display_ByType(ui, 1);
    kite::Menu* menu = kite::Menu::create();
    if (menu) {
        // The back button's tag is 0, which btMember doesn't test for: it lands in the branch for
        // everything but decide.
        if (MenuItemSpriteEx* back = rowButton(select_, ui, kTagBack, kSeBack, this, menu_selector(ArbeitDeck::btMember)))
            menu->addChild(back);
        if (MenuItemSpriteEx* decide = rowButton(select_, ui, kTagDecide, 2, this, menu_selector(ArbeitDeck::btMember))) {
            menu->addChild(decide);
            decide_ = decide;
        }
        menu->setPosition(kite::Vec2(0, 0));
        ui->addChild(menu, kZButtons, kTagInterfaceChild);
    }
    select_.Display_ByIndex(ui, kRowPanel);
    select_.Display_ByIndex(ui, kRowTabs);
    // The layout's own panel only supplies place and size. A stretchable panel is put there
    // instead and the original is hidden at the end.
    if (kite::Node* own = ui->getChildByTag(kRowPanel)) {
        const kite::Rect box = select_.Get_Rect(kRowPanel);
        const kite::Vec2 centre = select_.Get_Position(kRowPanel);
        if (kite::Sprite* probe = kite::Sprite::create("cmm_tab_bg.png")) {
            const kite::Size s = probe->getContentSize();
            // The stretchable part covers the full width and the second half of the height, so the
            // first half, with the tab edge, keeps its shape. A picture 40 high stretches from 20
            // to 40.
            const kite::Rect insets(0, s.height / 2, s.width, s.height / 2);
            if (kite::Scale9Sprite* panel = kite::Scale9Sprite::create("cmm_tab_bg.png", kite::Rect(0, 0, s.width, s.height), insets)) {
                panel->setContentSize(kite::Size(box.size.width, box.size.height + 1));
                panel->setAnchorPoint(kite::Vec2(0.5f, 1));
                // The layout gives a centre while the panel hangs from its top edge, so half the
                // height is added. A centre at 200 and a height of 100 put the top at 250; the
                // extra unit of height then extends the bottom to 149.
                panel->setPosition(kite::Vec2(centre.x, centre.y + box.size.height / 2));
                ui->addChild(panel, kZPanel);
            }
        }
        own->setVisible(false);
    }
    if (kite::Sprite* bg = kite::Sprite::create("cmm_bg2.jpg")) {
        bg->setPosition(kite::Vec2(160, 240));
        addChild(bg, 0);
    }
    addJobBox(ui, job_, ArbeitRules::dialogImage(job_.parttime_group_id), select_.Get_Position(kRowJobBox), kZButtons);
    // Comes last, after decide_ has been set to the button made above.
    checkDeciedButton();
}

void ArbeitDeck::setCallBack(kite::Ref* target, kite::SEL_CallFuncO selector) {
    target_ = target;
    selector_ = selector;
}

void ArbeitDeck::result(int value) {
    if (!target_ || !selector_) return;
    // Whatever is not 1 is reported as "0", so the receiver sees just two outcomes.
    kite::String* object = kite::String::create(value == 1 ? "1" : "0");
    (target_->*selector_)(object);
}

// ---- the family's operations -----------------------------------------------------------------

void ArbeitDeck::btMember(kite::Ref* sender) {
    auto* node = dynamic_cast<kite::Node*>(sender);
    // A sender that isn't a node counts as going back, the outcome that starts nothing.
    if (node && node->getTag() == kTagDecide) openDialog();
    else result(0);
}

void ArbeitDeck::changeDeckDragMenu(int from, int to) {
    CardDragLayer::changeDeckDragMenu(from, to);
    AppSoundPlayer::playSE(kSePlaced);
}

bool ArbeitDeck::changeFromListToDeck(int slot, int entry) {
    // The base's answer decides only whether the sound is played; the caller gets true either way.
    if (MivetRoomDeck::changeFromListToDeck(slot, entry)) AppSoundPlayer::playSE(kSePlaced);
    return true;
}

void ArbeitDeck::toMessageSamemivet() {
    const char* text = r4MessageManager::Get_Message(kMessageSameCharacter);
    createMessageWindow(text ? text : "");
}

void ArbeitDeck::setTouchEnabled(bool on) {
    MivetRoomDeck::setTouchEnabled(on);
    // The job deck's buttons live in a menu of their own, so it is switched here along with what
    // the base handles. Left out, they would still react under an open dialog.
    if (kite::Node* ui = getChildByTag(kTagInterface))
        if (auto* menu = dynamic_cast<kite::Layer*>(ui->getChildByTag(kTagInterfaceChild))) menu->setTouchEnabled(on);
}

void ArbeitDeck::setCardInfo(kite::MenuItemSprite* image, int entry) {
    (void)image;
    (void)entry;
}

// ---- the confirm dialog ----------------------------------------------------------------------

void ArbeitDeck::openDialog() {
    kite::Node* parent = dialogParent();
    if (!parent) return;
    AppSoundPlayer::playSE(kSeOpen);
    // An earlier dialog is cleared first, so two can't lie on top of each other under the same
    // tag.
    parent->removeChildByTag(kTagMessageDim, true);
    lockTouch(kTagMessageDim);
    kite::LayerColor* dim = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 320, 480);
    kite::Layer* content = kite::Layer::create();
    if (!dim || !content) {
        // The lock was taken before the layers were made, so it is given back when there will be
        // no dialog whose buttons could release it.
        unlockTouch();
        return;
    }
    parent->addChild(dim, kZDialog, kTagMessageDim);
    // All of the dialog hangs below the dimming layer, so removing that one tag takes everything
    // with it.
    dim->addChild(content, 0, kTagDialog);
    check_.Load_IniFile(kCheckLayout);
    const kite::Rect frameBox = check_.Get_Rect(kRowFrame);
    const kite::Vec2 frameAt = check_.Get_Position(kRowFrame);
    if (kite::Layer* frame = UtilFunc::makeWindow(static_cast<int>(frameBox.size.height), UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        // The layout gives the frame's centre and the window is placed by its corner. A frame of
        // 300 by 400 centred at (160, 240) goes to (0, 40), with the 10 to the left included.
        frame->setPosition(kite::Vec2(frameAt.x - frameBox.size.width / 2 - 10, frameAt.y - frameBox.size.height / 2));
        content->addChild(frame);
    }
    check_.Display_ByType(content, 1);
    if (kite::Menu* menu = kite::Menu::create()) {
        for (int row : kDialogButtons) {
            const int se = row == kTagStart ? kSeStart : row == kTagCloseToo ? kSeBack : 2;
            if (MenuItemSpriteEx* b = rowButton(check_, content, row, se, this, menu_selector(ArbeitDeck::btConfirm)))
                menu->addChild(b);
        }
        menu->setPosition(kite::Vec2(0, 0));
        content->addChild(menu, kZButtons);
    }
    addJobBox(content, job_, ArbeitRules::dialogImage(job_.parttime_group_id), check_.Get_Position(kRowCheckBox), kZDialog);
    for (int s = 0; s < kSlots; ++s) {
        const FairyCardInfo* card = findCard(deck_[s]);
        // A slot without a matching card shows no picture; the dialog opens all the same.
        if (!card) continue;
        if (kite::Sprite* picture = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, UtilFunc::getFairyFilename(*card, 1))) {
            picture->setPosition(check_.Get_Position(kRowMember[s]));
            content->addChild(picture, kZDialog);
        }
    }
    // The content starts one screen width to the right and slides in, while the dimming layer is
    // in place from the start.
    content->setPosition(kite::Vec2(320, 0));
    content->runAction(kite::MoveTo::create(kDialogSlide, kite::Vec2(0, 0)));
}

void ArbeitDeck::btConfirm(kite::Ref* sender) {
    auto* node = dynamic_cast<kite::Node*>(sender);
    if (!node) return;
    // Pairs with the lock taken in openDialog and comes before the tag is examined, so every
    // button of the dialog releases it.
    unlockTouch();
    switch (node->getTag()) {
        case kTagBackToList:
            if (kite::Node* parent = dialogParent()) parent->removeChildByTag(kTagMessageDim, true);
            result(0);
            break;
        case kTagClose:
        case kTagCloseToo:
            closeDialog();
            break;
        case kTagStart:
            arbeitStart();
            break;
        default:
            break;
    }
}

void ArbeitDeck::arbeitStart() {
    // The members are copied before result(1), because the callback may read getArbeitMember
    // straight away. Empty slots are copied as they are.
    for (int s = 0; s < kSlots; ++s) members_[s] = deck_[s];
    setVisible(false);
    result(1);
}

}  // namespace mivetRoom
