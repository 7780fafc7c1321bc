#include "Widgets/MypageDeckView.h"

#include <cstdio>

#include "Common/UserDeck.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Resources/ResourceManager.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemImageEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"

namespace {
constexpr float kFrameX = 20, kFrameY = 90, kFrameW = 280, kFrameH = 330;
constexpr float kCell = 80;
}  // namespace

MypageDeckView* MypageDeckView::create() {
    auto* panel = new MypageDeckView();
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

void MypageDeckView::createUI(SpriteButton::Data edit, int deckIndex) {
    removeAllChildrenWithCleanup(true);
    deckIndex_ = deckIndex;
    edit_ = edit;
    selected_ = -1;

    kite::LayerColor* frame = kite::LayerColor::create({20, 20, 40, 230}, kFrameW, kFrameH);
    frame->setPosition({kFrameX, kFrameY});
    addChild(frame, 0, kTagFrame);

    MenuEx* menu = MenuEx::create();
    menu->setPosition({0, 0});
    addChild(menu, 2, kTagMenu);
    const UserDeck& set = gameData::getInstance()->userDeck;
    long long hp = 0, attack = 0;  // nine int values: no overflow
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) {
        int line = slot / 3, column = slot % 3;
        kite::Vec2 at(kFrameX + 60 + column * kCell, kFrameY + kFrameH - 50 - line * kCell);
        int userFairyId = UserDeck::validDeck(deckIndex) ? set.slot(deckIndex, slot).userFairyId : -1;
        kite::Sprite* picture = nullptr;
        if (userFairyId > 0) {
            picture = ResourceManager::loadSprite(RESOURCE_TYPE_CARD,
                                                  UtilFunc::getFairyFilename(userFairyId, UtilFunc::CARD_SIZE_T1));
            if (const FairyCardInfo* card = UtilFunc::getFairyParam(userFairyId)) {
                hp += card->hp;
                attack += card->attack;
            }
        }
        if (!picture) picture = kite::Sprite::create();
        if (!picture) continue;
        picture->setContentSize({kCell - 8, kCell - 8});
        auto* item = MenuItemSpriteEx::create(picture, nullptr, this, menu_selector(MypageDeckView::clickCard));
        if (!item) continue;
        item->m_SE = 0;
        item->setPosition(at);
        menu->addChild(item, 0, kTagCard + slot);
    }
    char totals[64];
    std::snprintf(totals, sizeof totals, "%lld / %lld", hp, attack);
    if (kite::LabelTTF* l = kite::LabelTTF::create(totals, "Arial", 12)) {
        l->setPosition({160, kFrameY + 78});
        addChild(l, 3, kTagTotals);
    }
    if (kite::LabelTTF* l = kite::LabelTTF::create("", "Arial", 11)) {
        l->setPosition({160, kFrameY + 60});
        addChild(l, 3, kTagDetail);
    }
    if (auto* item = MenuItemImageEx::create("cmm_btn_ok.png", "cmm_btn_ok.png", this,
                                             menu_selector(MypageDeckView::clickEdit))) {
        UtilFunc::setButtonSetting(item);
        item->setPosition({110, kFrameY + 25});
        menu->addChild(item, 0, kTagEdit);
    }
    if (auto* item = MenuItemImageEx::create("cmm_cancelbtn.png", "cmm_cancelbtn.png", this,
                                             menu_selector(MypageDeckView::close))) {
        UtilFunc::setButtonSetting(item);
        item->m_SE = 3;
        item->setPosition({210, kFrameY + 25});
        menu->addChild(item, 0, kTagClose);
    }
}

void MypageDeckView::selectCard(int slot) {
    if (!UserDeck::validSlot(slot)) return;
    selected_ = slot;
    updateCardDetail(slot);
}

void MypageDeckView::updateCardDetail(int slot) {
    auto* label = dynamic_cast<kite::LabelTTF*>(getChildByTag(kTagDetail));
    if (!label || !UserDeck::validSlot(slot)) return;
    const UserDeck& set = gameData::getInstance()->userDeck;
    int userFairyId = UserDeck::validDeck(deckIndex_) ? set.slot(deckIndex_, slot).userFairyId : -1;
    const FairyCardInfo* card = userFairyId > 0 ? UtilFunc::getFairyParam(userFairyId) : nullptr;
    if (!card) {
        label->setString("--");
        return;
    }
    char text[160];
    std::snprintf(text, sizeof text, "%s  %d  %d / %d", card->name, card->level, card->hp, card->attack);
    label->setString(text);
}

void MypageDeckView::close(kite::Ref* sender) { setVisible(false); }

void MypageDeckView::clickCard(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    if (item) selectCard(item->getTag() - kTagCard);
}

void MypageDeckView::clickEdit(kite::Ref* sender) {
    if (edit_.target && edit_.selector) (edit_.target->*edit_.selector)(sender);
}
