// The read-only deck panel: one stored deck's nine cards in a 3 x 3 grid
// with the deck's totals, a detail line for the card picked, a close button
// and an edit button that leads wherever its owner says.
//
//   MypageDeckView* panel = MypageDeckView::create();
//   SpriteButton::Data edit{this, menu_selector(SceneFoo::toDeck)};
//   panel->createUI(edit, gameData::getInstance()->userDeck.offensiveDeckIndex);
//   panel->selectCard(1);                 // the leader's detail
//   addChild(panel, 200, kTagDeckPanel);
//   ... the owner polls: a hidden panel was closed (close() only hides it)
//
// The panel reads the game state's UserDeck and owned cards and changes
// nothing. Card pictures come from the resource catalogue (resource type 1;
// a missing one is fetched, blocking). Game thread only.
#pragma once
#include "Widgets/SpriteButton.h"
#include "engine/Layer.h"

namespace kite {
class LabelTTF;
}

class MypageDeckView : public kite::Layer {
public:
    static constexpr int kTagFrame = 1;
    static constexpr int kTagMenu = 2;
    static constexpr int kTagDetail = 3;
    static constexpr int kTagTotals = 4;
    static constexpr int kTagEdit = 30;   // in the menu
    static constexpr int kTagClose = 31;  // in the menu
    static constexpr int kTagCard = 100;  // + slot, in the menu

    // Autoreleased, or null.
    static MypageDeckView* create();

    // Builds the panel for deck deckIndex (0 to 4; any other index shows
    // empty slots) with the edit button calling edit.
    void createUI(SpriteButton::Data edit, int deckIndex);
    // Marks the slot (0 to 8) and shows its card in the detail line.
    void selectCard(int slot);
    void updateCardDetail(int slot);
    // Only hides the panel; the owner removes it.
    void close(kite::Ref* sender = nullptr);

    int getDeckIndex() const { return deckIndex_; }
    int getSelectedSlot() const { return selected_; }

private:
    void clickCard(kite::Ref* sender);
    void clickEdit(kite::Ref* sender);

    int deckIndex_ = 0;
    int selected_ = -1;
    SpriteButton::Data edit_;
};
