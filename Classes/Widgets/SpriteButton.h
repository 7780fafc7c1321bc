// A button node laid out from a layout row: one picture shown normally and
// tinted (166, 166, 166) while pressed, inside a MenuEx that drops the press
// when the finger slides off.
//
//   SpriteButton::Data d{this, menu_selector(MyScene::onStart)};
//   SpriteButton* b = SpriteButton::createUI(layer, table.Data[3], d);   // z 200 - Prio, tag Tag
//   b->setSE(3);
//   if (b->getMenu() && b->getMenu()->m_isTouchHold) ...
//
// Tree: the button node at the centre of the row's box; child tag 0 the
// MenuEx at (0, 0); its child tag 0 the MenuItemSpriteEx, whose children
// tag 1 and 2 are the normal and the pressed picture. A button whose
// picture cannot be made stays an empty, unplaced node: its accessors give
// null, its setters do nothing and getColor gives white.
//
// Picture names come from downloaded layout files; only plain file names
// are opened. Autoreleased, owned by the parent it is added to. Game thread
// only.
#pragma once
#include "Common/OT_INFO.h"
#include "engine/Node.h"

class MenuEx;
class MenuItemSpriteEx;
namespace kite {
class MenuItemSprite;
class Sprite;
}  // namespace kite

class SpriteButton : public kite::Node {
public:
    struct Data {
        kite::Ref* target = nullptr;               // not retained; null: no call
        kite::SEL_MenuHandler selector = nullptr;  // receives the pressed item
    };
    // Resource type (of the resource catalogue) of the pictures to load.
    typedef int ResType;
    // The ResType forms get their pictures from the resource catalogue's
    // loadSprite (downloaded first when missing).

    static SpriteButton* create();
    bool init() override { return true; }

    // Built from the row's picture, then added to parent with z 200 - Prio
    // and tag Tag (even when the picture cannot be made).
    static SpriteButton* createUI(kite::Node* parent, const OT_INFO& row, Data data);
    static SpriteButton* createUI(kite::Node* parent, const OT_INFO& row, Data data, ResType type);
    // Built, not added.
    static SpriteButton* createUI(const OT_INFO& row, Data data);
    static SpriteButton* createUIFromExcel(const char* fileName, const OT_INFO& row, Data data);
    static SpriteButton* createUIFromExcelRM(const char* fileName, const OT_INFO& row, Data data, ResType type);
    // Built at the point (x, y) in the engine frame, without a row.
    static SpriteButton* createUI(const char* fileName, float x, float y);
    static SpriteButton* createUI(const char* fileName, float x, float y, Data data);

    MenuEx* getMenu() const;
    MenuItemSpriteEx* getMenuItemSpriteEx() const;
    kite::MenuItemSprite* getMenuItemSprite() const;
    kite::Node* getNormalSprite() const;
    kite::Node* getSelectedSprite() const;

    void setTarget(kite::Ref* target, kite::SEL_MenuHandler selector);
    void setSE(int seId);
    void setAlpha(uint8_t opacity);
    // Tints the normal picture only.
    void setColor(const kite::Color3B& colour) override;
    // The item's colour; white without an item.
    const kite::Color3B& getColor() const override;
    // Enables or disables the menu; with recolour, the normal picture turns
    // white (enabled) or (185, 185, 185) (disabled).
    void setTouchEnable(bool enable, bool recolour);

private:
    // Steps 1 to 4 of the build: false (node left empty) when a picture is missing.
    bool build(kite::Sprite* normal, kite::Sprite* pressed, const OT_INFO& row, const Data& data);
    static SpriteButton* fromFile(const char* fileName, const OT_INFO& row, const Data& data);
    static SpriteButton* fromResource(ResType type, const char* fileName, const OT_INFO& row, const Data& data);
};
