/*
 * Builds tappable picture buttons and reaches into their parts afterwards. The createUI forms
 * differ in where the picture comes from, a file or the resource catalogue, and in whether they
 * add or tag the node; they meet in fromFile or fromResource, which make an empty node and hand
 * two sprites to build. No pointer to a part is stored: the accessors look up menu, item and
 * pictures by tag on each call, so the setters work only while the tags given in build stay as
 * they are.
 */
#include "Widgets/SpriteButton.h"

#include "Resources/ResourceManager.h"

#include "Common/OrderTableDisplay.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "engine/Sprite.h"

namespace {

constexpr kite::Color3B kPressedTint{166, 166, 166};
constexpr kite::Color3B kDisabledTint{185, 185, 185};

kite::Sprite* loadResource(SpriteButton::ResType type, const char* name) {
    return ResourceManager::loadSprite(type, name);
}

OT_INFO pointRow(float x, float y) {
    // A zero-sized box whose centre lands on (x, y) in the engine frame.
    OT_INFO row;
    row.x = x;
    // Layout rows count y from the opposite edge to the engine frame, so y is mirrored here and
    // positionOf turns it back in build.
    row.y = OrderTable::kFrameHeight - y;
    return row;
}

}  // namespace

SpriteButton* SpriteButton::create() {
    auto* b = new SpriteButton();
    if (b->init()) return static_cast<SpriteButton*>(b->autorelease());
    delete b;
    return nullptr;
}

// Each failure returns before the node gets a child. The callers drop the result and hand out the
// node either way, so a non-null button does not prove that its picture was made.
bool SpriteButton::build(kite::Sprite* normal, kite::Sprite* pressed, const OT_INFO& row, const Data& data) {
    if (!normal || !pressed) return false;
    pressed->setColor(kPressedTint);
    MenuItemSpriteEx* item = MenuItemSpriteEx::create(normal, pressed, nullptr);
    if (!item) return false;
    // The callback goes in only as a complete pair; with either half null the item is left without
    // one, and setTarget can supply it later.
    if (data.target && data.selector) item->setTarget(data.target, data.selector);
    setPosition(OrderTable::positionOf(row.x, row.y, row.w, row.h));
    // getMenuItemSpriteEx finds the item by this tag, and getMenu finds the menu by the tag 0
    // given to addChild below.
    item->setTag(0);
    MenuEx* menu = MenuEx::create(item, nullptr);
    if (!menu) return false;
    menu->setPosition(kite::Vec2(0, 0));
    addChild(menu, 0, 0);
    return true;
}

SpriteButton* SpriteButton::fromFile(const char* fileName, const OT_INFO& row, const Data& data) {
    SpriteButton* b = create();
    if (!b) return nullptr;
    // The picture is made twice because the two states need separate sprites: each carries its own
    // tint and both hang under the same item.
    b->build(OrderTableDisplay::createSprite(fileName), OrderTableDisplay::createSprite(fileName), row, data);
    return b;
}

SpriteButton* SpriteButton::fromResource(ResType type, const char* fileName, const OT_INFO& row, const Data& data) {
    SpriteButton* b = create();
    if (!b) return nullptr;
    kite::Sprite* normal = loadResource(type, fileName);
    // When the first load fails the second is not tried, and build turns the null pair down.
    kite::Sprite* pressed = normal ? loadResource(type, fileName) : nullptr;
    b->build(normal, pressed, row, data);
    return b;
}

SpriteButton* SpriteButton::createUI(kite::Node* parent, const OT_INFO& row, Data data) {
    SpriteButton* b = fromFile(row.Filename, row, data);
    if (b && parent) parent->addChild(b, OrderTable::zOrderOf(row.Prio), row.Tag);
    return b;
}

SpriteButton* SpriteButton::createUI(kite::Node* parent, const OT_INFO& row, Data data, ResType type) {
    SpriteButton* b = fromResource(type, row.Filename, row, data);
    if (b && parent) parent->addChild(b, OrderTable::zOrderOf(row.Prio), row.Tag);
    return b;
}

SpriteButton* SpriteButton::createUI(const OT_INFO& row, Data data) { return fromFile(row.Filename, row, data); }

// The picture is fileName, not row.Filename; the row gives only the box and the tag. Prio is not
// used, so the caller chooses the z when adding the button.
SpriteButton* SpriteButton::createUIFromExcel(const char* fileName, const OT_INFO& row, Data data) {
    SpriteButton* b = fromFile(fileName, row, data);
    if (b) b->setTag(row.Tag);
    return b;
}

SpriteButton* SpriteButton::createUIFromExcelRM(const char* fileName, const OT_INFO& row, Data data, ResType type) {
    SpriteButton* b = fromResource(type, fileName, row, data);
    if (b) b->setTag(row.Tag);
    return b;
}

SpriteButton* SpriteButton::createUI(const char* fileName, float x, float y) {
    return fromFile(fileName, pointRow(x, y), Data{});
}

SpriteButton* SpriteButton::createUI(const char* fileName, float x, float y, Data data) {
    SpriteButton* b = fromFile(fileName, pointRow(x, y), Data{});
    if (b && data.target) b->setTarget(data.target, data.selector);
    return b;
}

MenuEx* SpriteButton::getMenu() const { return dynamic_cast<MenuEx*>(getChildByTag(0)); }

MenuItemSpriteEx* SpriteButton::getMenuItemSpriteEx() const {
    MenuEx* m = getMenu();
    return m ? dynamic_cast<MenuItemSpriteEx*>(m->getChildByTag(0)) : nullptr;
}

kite::MenuItemSprite* SpriteButton::getMenuItemSprite() const { return getMenuItemSpriteEx(); }

kite::Node* SpriteButton::getNormalSprite() const {
    kite::MenuItemSprite* item = getMenuItemSprite();
    return item ? item->getChildByTag(kite::kMenuItemNormalTag) : nullptr;
}

kite::Node* SpriteButton::getSelectedSprite() const {
    kite::MenuItemSprite* item = getMenuItemSprite();
    return item ? item->getChildByTag(kite::kMenuItemSelectedTag) : nullptr;
}

void SpriteButton::setTarget(kite::Ref* target, kite::SEL_MenuHandler selector) {
    if (auto* item = getMenuItemSprite()) item->setTarget(target, selector);
}

void SpriteButton::setSE(int seId) {
    if (auto* item = getMenuItemSpriteEx()) item->m_SE = seId;
}

void SpriteButton::setAlpha(uint8_t opacity) {
    if (auto* item = getMenuItemSprite()) item->setOpacity(opacity);
}

// The pressed picture keeps kPressedTint, so the press still shows on a recoloured button.
void SpriteButton::setColor(const kite::Color3B& colour) {
    if (kite::Node* normal = getNormalSprite()) normal->setColor(colour);
}

const kite::Color3B& SpriteButton::getColor() const {
    // The result is a reference, so the fallback white has to be static to outlive the call.
    static const kite::Color3B kWhite = kite::Color3B::white();
    kite::MenuItemSprite* item = getMenuItemSprite();
    return item ? item->getColor() : kWhite;
}

void SpriteButton::setTouchEnable(bool enable, bool recolour) {
    MenuEx* menu = getMenu();
    if (!menu) return;
    menu->setEnabled(enable);
    if (!recolour) return;
    // Recolouring replaces whatever setColor put there: a button tinted red, then disabled and
    // enabled with recolour, comes back white.
    if (kite::Node* normal = getNormalSprite()) normal->setColor(enable ? kite::Color3B::white() : kDisabledTint);
}
