// One deck slot that a finger can pick up: a DragMenu holding the card's
// picture (item 0) and a transparent hit item of the same size (item 1),
// both at the slot's home position, and the slot value it carries. The
// deck panel builds one per slot; the character room's slot derives from it.
//
//   auto* picture = kite::MenuItemSprite::create(cardSprite, nullptr);
//   auto* hit = kite::MenuItemSprite::create(clearSprite, nullptr);
//   DeckDragMenu* slot = DeckDragMenu::create(picture, hit, home);   // menu at (0, 0)
//   slot->setUserDeckSub(value);
//   slot->m_isDragEnable = true; slot->setTouchEnabled(true);
//   page->addChild(slot, 299, 1000 + n);
//   ... every frame of the owner:
//   if (slot->isTouchEnded()) { if (slot->isMoved()) drop(slot->getItemPos(0)); ...; slot->update(); }
//
// Touches: a touch is taken only when the engine menu takes it and the
// slot holds a card (user card id above 0), then sound 5 plays; a refused
// touch leaves the menu waiting. Moves count once the signed sum of the
// two offsets from the touch start reaches 5 points (equal moves up and
// left cancel out); from then on, with dragging on and the picture shown,
// the picture follows the finger while the finger stays inside the window
// inset by half the picture's unscaled size. The end sets the touch-ended
// flag, which update() clears; moved stays set until the next touch.
//
// The picture's file name is kept for the owner (at most 63 bytes). A
// derived slot overrides touchBegan to take touches differently.
// Autoreleased, owned by its page. Game thread only.
#pragma once
#include "Common/UserDeckSub.h"
#include "Widgets/DragMenu.h"

class DeckDragMenu : public DragMenu {
public:
    enum ItemType { ITEM_TYPE_IMAGE = 0, ITEM_TYPE_HIT = 1 };
    static constexpr float kMoveStart = 5.0f;  // signed sum of the two offsets
    static constexpr int kPickSE = 5;
    static constexpr int kFileNameSize = 64;

    // Items tagged 0 and 1 at home; the menu at (0, 0). Null when the menu
    // cannot be made; a null item is left out.
    static DeckDragMenu* create(kite::MenuItem* image, kite::MenuItem* hit, const kite::Vec2& home);

    bool touchBegan(kite::Touch* touch) override;
    void touchMoved(kite::Touch* touch) override;
    void touchEnded(kite::Touch* touch) override;
    void touchCancelled(kite::Touch* touch) override;

    // Clears the touch-ended flag (the owner has handled the release).
    void update();
    using DragMenu::update;
    bool isTouchEnded() const { return m_isTouchEnded; }
    bool isMoved() const { return m_isMoved; }
    bool isMoving() const { return m_isMoving; }

    const kite::Vec2& getItemBasePos() const { return m_basePos; }
    void setItemBasePos(const kite::Vec2& p) { m_basePos = p; }

    kite::MenuItem* getItem(int type) const;
    // The item's bounding box in the menu's space; empty without the item.
    kite::Rect getItemBoundingBox(int type) const;
    kite::Vec2 getItemPos(int type) const;
    void setItemPos(int type, const kite::Vec2& p);
    // Removes the item of that type; a new item (may be null) is added at
    // the home position under that type's tag.
    void spriteChange(int type, kite::MenuItem* item);

    void setSpriteFilename(const char* name);
    // Copies the name into buffer (size bytes, NUL-terminated).
    void getSpriteFilename(char* buffer, int size) const;
    const char* spriteFilename() const { return m_fileName; }

    void setUserDeckSub(const UserDeckSub& slot) { m_deckSub = slot; }
    const UserDeckSub& getUserDeckSub() const { return m_deckSub; }

    bool m_isDragEnable = false;

protected:
    // Whether the slot carries a card (a derived slot may take empty ones).
    bool holdsCard() const { return m_deckSub.userFairyId > 0; }
    // The engine menu's began; the drag origin recorded.
    bool menuTouchBegan(kite::Touch* touch);

    bool m_isTouchEnded = false;
    bool m_isMoved = false;
    bool m_isMoving = false;
    kite::Vec2 m_basePos{0, 0};
    UserDeckSub m_deckSub;
    char m_fileName[kFileNameSize] = {};
};
