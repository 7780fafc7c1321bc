#include "Battle/r4BattlePvPMenu.h"

#include "Common/OrderTable.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Widgets/MenuEx.h"
#include "Widgets/SpriteButton.h"
#include "engine/kite.h"

r4BattlePvPMenu* r4BattlePvPMenu::create() { return kite::createNode<r4BattlePvPMenu>(); }

void r4BattlePvPMenu::Create_UI() {
    decks_ = *gameData::getInstance()->getUserDeck();
    setCurrentDeck(decks_.offensiveDeckIndex);
    setTouchEnabled(true);
    OrderTable table;
    if (!table.Load_IniFile(kLayout)) return;
    for (int i = 0; i < table.NumData; ++i) {
        const OT_INFO& row = table.Data[i];
        if (row.Tag != kTagStart && row.Tag != kTagChange) continue;
        SpriteButton::Data data;
        data.target = this;
        data.selector = row.Tag == kTagStart ? menu_selector(r4BattlePvPMenu::startBattle)
                                             : menu_selector(r4BattlePvPMenu::change);
        SpriteButton* b = SpriteButton::createUI(this, row, data);
        if (b) b->setSE(row.Tag == kTagStart ? 23 : 2);
    }
}

void r4BattlePvPMenu::setInfo(HTTP_PRE_BATTLE info) { info_ = info; }

void r4BattlePvPMenu::setCurrentDeck(int deck) { currentDeck_ = UserDeck::validDeck(deck) ? deck : 0; }

SpriteButton* r4BattlePvPMenu::button(int tag) const { return dynamic_cast<SpriteButton*>(getChildByTag(tag)); }

void r4BattlePvPMenu::startBattle(kite::Ref*) {
    if (startEnabled_) startRequested_ = true;
}

void r4BattlePvPMenu::change(kite::Ref*) { changeRequested_ = info_.change_count > 0 && changeEnabled_; }

bool r4BattlePvPMenu::isChange() {
    if (!changeRequested_) return false;
    changeRequested_ = false;
    return true;
}

bool r4BattlePvPMenu::isSpriteButtonSelected() const {
    for (int tag : {kTagStart, kTagChange}) {
        SpriteButton* b = button(tag);
        if (b && b->getMenu() && b->getMenu()->m_isTouchHold) return true;
    }
    return false;
}

void r4BattlePvPMenu::startButtonEnable(bool enable) {
    if (isSpriteButtonSelected()) return;
    startEnabled_ = enable;
    if (SpriteButton* b = button(kTagStart)) {
        b->setTouchEnable(enable, true);
        b->setAlpha(enable ? 255 : 100);
    }
}

void r4BattlePvPMenu::startButtonEnable() {
    const bool complete = UtilFunc::isEnableDeck(*gameData::getInstance()->getUserDeck(), currentDeck_);
    startButtonEnable(complete);
    deckComplete_ = complete;
}

void r4BattlePvPMenu::changeButtonEnable(bool enable) {
    if (isSpriteButtonSelected()) return;
    changeEnabled_ = enable;
    if (SpriteButton* b = button(kTagChange)) b->setTouchEnable(enable, true);
}

void r4BattlePvPMenu::setEnableSpriteButton(bool enable) {
    changeEnabled_ = info_.change_count > 0 ? enable : false;
    if (SpriteButton* b = button(kTagChange)) b->setTouchEnable(changeEnabled_, info_.change_count <= 0);
    if (!enable || deckComplete_) {
        startEnabled_ = enable;
        if (SpriteButton* b = button(kTagStart)) b->setTouchEnable(enable, false);
    }
}
