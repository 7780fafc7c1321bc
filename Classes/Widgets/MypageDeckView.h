// The read-only deck popup of my page and the arena hub: one stored deck's
// nine cards as buttons in a 3 x 3 grid, the element of each line's
// leader, line and deck totals, and a detail area (name, level, cost,
// attack, HP, the three skills, the big picture, rarity and limit breaks)
// for the card tapped. A button of the caller's leads on (to the deck
// scene); the close button only hides the view.
//
//   MypageDeckView* view = MypageDeckView::create();
//   SpriteButton::Data edit{this, menu_selector(SceneFoo::toDeck)};
//   view->createUI(edit, gameData::getInstance()->userDeck.offensiveDeckIndex);   // or createUI(edit): the main deck
//   addChild(view, 200, kTagDeckPanel);
//   view->updateCardDetail(1);
//   view->selectCard(1);                 // the slot to show first
//   ... the owner polls: a hidden view was closed (close() only hides it)
//
// Children: tag 0 the panel layer (the 283 x 436 popup frame centred at y
// (480 - 436) / 2 + 13 and the layout "myp_deck_confirm.ini" without its
// rows 27 to 29), tag 1 the detail layer (value labels tagged by row 0 to
// 7, captions kTagCaption + row, the name label 1000), and the totals
// (kTagDeckHp, kTagDeckAtk, kTagLeaderSkill, kTagLine... + line). In the
// panel layer: box 5 the caller's button and 30 the close button (sound
// 3), each in place of its box; boxes 14 down to 6 the selection frames of
// slots 0 to 8, with a card button (scale 0.67, z 201, sound 2) on each
// filled slot; boxes 21-23, 18-20 and 15-17 the element marks 0, 1, 2 of
// lines 0, 1 and 2 (shown for the element stored in the line's middle
// slot; none for an empty middle slot or element 3); box 25 the big
// picture (scale 1.3; "fairy_unknown_l3.jpg" for an empty slot); box 1
// shown for slot 1, box 0 for slots 4 and 7; box 26 holding the rarity
// display (child 1025, RarityLimitBreak at (233, 100)).
//
// Line HP comes from gameData::getDeckLineHP (card HP plus the ovals'
// bonus, as the deck panel counts it). The view reads the game state's
// decks and owned cards and changes nothing; pictures are resource type 1,
// fetched when missing. Autoreleased, owned by its parent; the button
// target is not retained. Game thread only.
#pragma once
#include "Common/OrderTable.h"
#include "Widgets/SpriteButton.h"
#include "engine/Layer.h"

namespace kite {
class LabelTTF;
}

class MypageDeckView : public kite::Layer {
public:
    static constexpr int kTagPanel = 0;
    static constexpr int kTagDetail = 1;
    static constexpr int kTagName = 1000;      // the FairyNameLabel, in the detail layer
    static constexpr int kTagCaption = 100;    // + row, in the detail layer
    static constexpr int kTagDeckHp = 2;
    static constexpr int kTagDeckAtk = 3;
    static constexpr int kTagLeaderSkill = 4;
    static constexpr int kTagLineHp = 10;      // + line
    static constexpr int kTagLineAtk = 13;     // + line
    static constexpr int kTagLineCost = 16;    // + line
    // ---- boxes of the panel layer
    static constexpr int kBoxButton = 5;
    static constexpr int kBoxClose = 30;
    static constexpr int kBoxFirstSlot = 14;   // slot s: box 14 - s
    static constexpr int kBoxPicture = 25;
    static constexpr int kBoxRarity = 26;
    static constexpr int kTagRarity = 1025;    // in box 26
    static constexpr int kBoxDeckLeader = 1;
    static constexpr int kBoxLineLeader = 0;
    static constexpr int kRows = 8;
    static constexpr int kCardZ = 201;
    static constexpr float kCardScale = 0.67f;
    static constexpr float kPictureScale = 1.3f;
    static constexpr int kFrameHeight = 436;
    static constexpr const char* kLayout = "myp_deck_confirm.ini";
    static constexpr const char* kUnknownPicture = "fairy_unknown_l3.jpg";

    struct LineInfo {
        int hp = 0, attack = 0, cost = 0;
    };

    // Autoreleased, or null.
    static MypageDeckView* create();

    // Builds the view for deck deckIndex (0 to 4; another index shows no
    // card) with the caller's button on box 5.
    void createUI(SpriteButton::Data button, int deckIndex);
    void createUI(SpriteButton::Data button);
    // Shows only the slot's selection frame and fills the detail.
    void selectCard(int slot);
    void selectCard1(kite::Ref* = nullptr) { selectCard(0); }
    void selectCard2(kite::Ref* = nullptr) { selectCard(1); }
    void selectCard3(kite::Ref* = nullptr) { selectCard(2); }
    void selectCard4(kite::Ref* = nullptr) { selectCard(3); }
    void selectCard5(kite::Ref* = nullptr) { selectCard(4); }
    void selectCard6(kite::Ref* = nullptr) { selectCard(5); }
    void selectCard7(kite::Ref* = nullptr) { selectCard(6); }
    void selectCard8(kite::Ref* = nullptr) { selectCard(7); }
    void selectCard9(kite::Ref* = nullptr) { selectCard(8); }
    void updateCardDetail(int slot);
    // Only hides the view.
    void close(kite::Ref* sender = nullptr);
    LineInfo getLineInfo(int line) const;

    kite::Node* getLayer(int tag) const { return getChildByTag(tag); }
    kite::LabelTTF* getCardDetailText(int tag) const;
    int getDeckIndex() const { return deckIndex_; }
    int getSelectedSlot() const { return selected_; }

    // Which of a line's three marks shows for the middle slot's stored
    // value: 0 to 2, or -1 (an empty middle slot, element 3 or another value).
    static int lineMark(int middleUserFairyId, int element);

private:
    void buildDetailLayer();
    void buildTotals();
    kite::Node* panelBox(int tag) const;

    int deckIndex_ = 0;
    int selected_ = -1;
    OrderTable table_;
};
