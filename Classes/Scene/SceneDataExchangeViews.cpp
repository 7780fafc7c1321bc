// The data exchange's views: the shop layer with its tabs, strip, total and
// info panel, the confirmation and result dialogs, and the card detail.
//
// Positions are in the 320 x 480 design frame, origin bottom left; layout
// rows come from the layout files by index. Texts from the server (names,
// descriptions, stock messages) are shown as they are: they only ever fill
// a label, never a format.
#include <string>

#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneDataExchange.h"
#include "Widgets/CardDetail.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/ExchangePriceTag.h"
#include "Widgets/ExchangeScrollViewMenu.h"
#include "Widgets/ExchangeShopRules.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/RadioMenu.h"
#include "Widgets/WidgetSound.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

using Rules = SceneDataExchangeRules;

constexpr const char* kFont = "Arial";
constexpr const char* kRarityFont = "fontRarity.fnt";
const kite::Color3B kWhite(255, 255, 255);
const kite::Vec2 kCentre(0.5f, 0.5f), kLeftMiddle(0, 0.5f), kLeftTop(0, 1);

// ---- the shop layer
const int kShopRows[] = {21, 0, 12, 13, 20, 15};
// Rows 15 and 20 are also in kShopRows, so they are on the layer before they are copied or moved.
// Row 2 is left out there because rowButton shows it itself.
constexpr int kRowMarks = 15, kRowMoved = 20, kRowBuy = 2;
constexpr float kMovedBy = 12;
const kite::Vec2 kTotalAt(290, 417);
const kite::Vec2 kListStart(51, 80);
const kite::Size kListView(320, 120);
const kite::Vec2 kListAt(0, 15);
const kite::Vec2 kEmptyAt(160, 100);
// ---- numbers: "font30.png" cells of 14 x 14 from '*'
constexpr const char* kNumberAtlas = "font30.png";
// The atlas picks a cell by character code minus the start character: '0' is 48 and '*' is 42, so
// the digit 0 is the seventh cell of the picture.
constexpr unsigned kNumberCell = 14;
const kite::Color3B kNumberColour(126, 255, 0);
constexpr float kNumberScale = 0.8f;
// ---- price tags on the strip
const kite::Vec2 kPriceDigitsAt(3.5f, 3.5f);
constexpr float kPriceDigitsScale = 0.6f;
const kite::Vec2 kPriceOnItem(58, 58), kPriceOnCard(45, 64);
constexpr int kZPrice = 100;
// ---- tabs
constexpr int kTabPriority = 20, kTabOnPriority = 4;
const kite::Size kTabSize(83, 25), kTabOnSize(320, 25);
constexpr float kTabY = 315;
// ---- the info panel
constexpr int kRowItemFrame = 3, kRowItemPicture = 1;
constexpr int kRowCardFrame = 17, kRowCardPicture = 2;
// Indexed by the card's element, and used with both the panel's card layout and the card dialog's,
// so these rows must mean the same in the two files.
const int kElementRow[3] = {16, 14, 15};  // power, technique, speed
const kite::Vec2 kInfoNameAt(165, 356), kInfoPriceAt(250, 232), kInfoTextAt(165, 337), kInfoStockAt(235, 256);
const kite::Size kInfoNameBox(130, 28), kInfoTextBox(135, 55);
const kite::Vec2 kInfoCardNameAt(182, 356), kInfoCardPriceAt(255, 232), kInfoRarityAt(196, 378);
constexpr float kInfoStatX = 192;
const float kInfoStatY[3] = {325, 302, 280};  // cost, attack, HP
constexpr int kZRarity = 192;
constexpr int kZCardButton = 198;
constexpr float kItemScale = 0.8f, kCardScale = 0.71875f;
constexpr int kZText = 150;  // over every layout row (z 200 - priority)
// ---- the dialogs
constexpr float kSlideIn = 0.15f, kSlideOut = 0.2f, kDialogOut = 320;
constexpr uint8_t kDialogDim = 100, kDetailDim = 128;
constexpr float kWindowExtra = 22;
constexpr int kZWindow = -1, kZDialogButtons = 100;
const kite::Vec2 kDialogPriceAt(227, 203);
const kite::Vec2 kBeforeAt(76, 193), kAfterAt(208, 193);
constexpr float kPictureLeft = 3;
// Describes a dialog as row indexes into its layout file, so that dialogFrame can build both
// dialogs with the same code. The button rows are missing from the two lists because rowButton
// shows them, and the item dialog's title is missing because it depends on the kind. Changing a
// layout file's row order means changing these numbers too.
struct DialogRows {
    const char* layout;
    int windowRow;
    std::vector<int> confirmRows;
    std::vector<int> resultRows;
    int resultButton;
};
const DialogRows kItemDialog = {SceneDataExchange::kItemDialogLayout, 9, {7, 6, 1}, {7, 18, 11, 12, 13, 14}, 15};
const DialogRows kCardDialog = {SceneDataExchange::kCardDialogLayout, 21, {17, 19, 18, 1}, {17, 29, 28, 23, 24, 25, 26}, 27};
// The item dialog's title rows by kind: confirmation item 5, room theme 4;
// result item 16, room theme 17; a bath item has its own picture.
constexpr const char* kBathConfirmTitle = "data_exchange_poptitle1_bathitem.png";
constexpr const char* kBathResultTitle = "data_exchange_poptitle2_bathitem.png";
const kite::Point kBathConfirmTitleAt(28, 95), kBathResultTitleAt(28, 94);
const kite::Size kBathTitleSize(265, 18);
const kite::Vec2 kDialogNameAt(150, 342), kDialogTextAt(150, 322), kDialogItemStockAt(210, 240);
const kite::Size kDialogNameBox(135, 110), kDialogTextBox(135, 70);
const kite::Vec2 kDialogCardNameAt(165, 328), kDialogRarityAt(179, 350), kDialogCardStockAt(220, 234);
constexpr float kDialogStatX = 177;
const float kDialogStatY[3] = {297, 274, 252};

std::string message(int id) {
    // A std::string must not be built from a null pointer, so an id without a text becomes an
    // empty string.
    const char* text = r4MessageManager::Get_Message(id);
    return text ? text : "";
}

void add(kite::Node* parent, kite::Node* child, int z, int tag) {
    // Lets callers pass a creator's result straight in: a label that could not be made is skipped.
    if (parent && child) parent->addChild(child, z, tag);
}

kite::LabelTTF* textLabel(const std::string& text, float size, const kite::Vec2& at, const kite::Vec2& anchor) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), kFont, size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(kWhite);
    return l;
}

kite::LabelTTF* boxLabel(const std::string& text, float size, const kite::Size& box, const kite::Vec2& at,
                         const kite::Vec2& anchor, kite::VerticalTextAlignment v) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), kFont, size, box, kite::kTextAlignmentLeft, v);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(kWhite);
    return l;
}

// A text with colour tags; one the colour label refuses is shown plainly.
kite::Node* colourLabel(const std::string& text, float size, const kite::Vec2& at) {
    kite::Node* n = ColorLabelTTF::create(text.c_str(), kFont, size, 1, 1);
    // The fallback keeps the text readable, although its colour tags then appear as ordinary
    // characters.
    if (!n) n = textLabel(text, size, at, kCentre);
    if (n) n->setPosition(at);
    return n;
}

// The node a layout row put on parent (by the row's tag); null when absent.
kite::Node* rowNode(kite::Node* parent, const OrderTable& table, int row) {
    // The row must have been shown on parent first, as the lookup goes by tag. The bounds test
    // covers a layout file with fewer rows than the code expects.
    if (!parent || row < 0 || row >= table.NumData) return nullptr;
    return parent->getChildByTag(table.Data[row].Tag);
}

void showRow(const OrderTable& table, kite::Node* parent, int row) {
    // A row of type 0 counts as blank. Together with the bounds test this lets a short or partly
    // filled layout lose pictures without reading outside the table.
    if (row >= 0 && row < table.NumData && table.Data[row].Type != 0) OrderTableDisplay::Display_ByIndex(table, parent, row);
}

// A row shown and made a button of its picture (tag itemTag, its menu the same tag).
MenuItemSpriteEx* rowButton(kite::Node* parent, const OrderTable& table, int row, int z, int itemTag, kite::Ref* target,
                            kite::SEL_MenuHandler selector, int se) {
    showRow(table, parent, row);
    if (row < 0 || row >= table.NumData) return nullptr;
    kite::Node* sprite = rowNode(parent, table, row);
    if (!sprite) return nullptr;
    // The picture must carry itemTag before the next call, since the tag is the only handle
    // setButtonOnLayer gets to it. Where the tags differ, rowNode can no longer find this row
    // afterwards.
    if (sprite->getTag() != itemTag) sprite->setTag(itemTag);
    MenuItemSpriteEx* item = UtilFunc::setButtonOnLayer(parent, z, itemTag, itemTag);
    if (!item) return nullptr;
    item->setTarget(target, selector);
    item->m_SE = se;
    return item;
}

kite::Sprite* picture(const Rules::Picture& p) {
    // An empty name is how getContantFilename says that a kind has no picture, so nothing is
    // loaded and callers have to test for null.
    return p.name.empty() ? nullptr : ResourceManager::loadSprite(p.type, p.name.c_str());
}

kite::Node* rarityLabel(int rarity) {
    if (!ExchangeShopRules::rarityShown(rarity)) return nullptr;
    return kite::LabelBMFont::create(UtilFunc::getCardRarityName(rarity), kRarityFont);
}

// The master card's name (nameTag), cost, attack and HP (statTag and the
// next two), rarity (statTag + 3) and element box.
void cardTexts(kite::Node* parent, const OrderTable& table, const FairyCardInfo& card, const kite::Vec2& nameAt,
               float statX, const float statY[3], const kite::Vec2& rarityAt, int nameTag, int statTag) {
    if (FairyNameLabel* name = FairyNameLabel::create(card, 5, 12, 1, 0)) {
        name->setPosition(nameAt);
        parent->addChild(name, kZText, nameTag);
    }
    // The order has to match statY. The labels take statTag, statTag + 1 and statTag + 2 and the
    // rarity takes statTag + 3, so four consecutive tags must be free from statTag on.
    const int values[3] = {card.cost, card.attack, card.hp};
    for (int i = 0; i < 3; ++i)
        add(parent, textLabel(std::to_string(values[i]), 12, kite::Vec2(statX, statY[i]), kLeftMiddle), kZText,
            statTag + i);
    if (kite::Node* rarity = rarityLabel(card.rarity)) {
        rarity->setPosition(rarityAt);
        parent->addChild(rarity, kZRarity, statTag + 3);
    }
    // The check is asked with the element plus one, while the array is indexed with the element
    // itself: element 1 asks about 2 and shows row 14. The array has entries for 0 to 2 only, so
    // the check has to come before the index.
    if (ExchangeShopRules::trademarkShown(card.element + 1)) showRow(table, parent, kElementRow[card.element]);
}

}  // namespace

// ---------------------------------------------------------------- numbers

kite::Node* SceneDataExchange::createNumber(int value) const {
    const std::string digits = std::to_string(value);
    kite::LabelAtlas* n = kite::LabelAtlas::create(digits.c_str(), kNumberAtlas, kNumberCell, kNumberCell, '*');
    if (!n) return nullptr;
    n->setColor(kNumberColour);
    n->setScale(kNumberScale);
    // Anchored at the top right corner, so a longer number grows to the left and its last digit
    // stays in place.
    n->setAnchorPoint(kite::Vec2(1, 1));
    return n;
}

// ---------------------------------------------------------------- the shop layer

void SceneDataExchange::createShoplayer() {
    // Removing the old layer first lets this be called again to rebuild the shop under the same
    // tag.
    removeChildByTag(kTagShop, true);
    kite::Layer* shop = kite::Layer::create();
    if (!shop) return;
    addChild(shop, 0, kTagShop);
    // The new layer shows no offer, so the remembered one is dropped too. Its id falls back to 0,
    // which makes onEnterBuy refuse to open a dialog.
    selectedIndex_ = -1;
    selected_ = EXCHANGE_ITEM_INFO();

    // Loaded into a member because setDefaultInfo takes its frame and picture rows from the same
    // table later.
    shopTable_.Load_IniFile(kShopLayout);
    for (int row : kShopRows) showRow(shopTable_, shop, row);
    // The strip's end marks: row 15's picture twice more, the start's turned.
    if (kRowMarks < shopTable_.NumData && shopTable_.Data[kRowMarks].Type != 0) {
        // Both copies get row 15's own position; the tag and the half turn are what tell them
        // apart.
        const kite::Vec2 at = shopTable_.Get_Position(kRowMarks);
        for (int tag : {kTagMarkEnd, kTagMarkStart}) {
            kite::Sprite* mark = OrderTableDisplay::createSprite(shopTable_.Data[kRowMarks].Filename);
            if (!mark) continue;
            mark->setPosition(at);
            if (tag == kTagMarkStart) mark->setRotation(180);
            shop->addChild(mark, kZMarks, tag);
        }
    }
    // The shift is relative to where the layout put the picture, so it has to run after the rows
    // are shown, and only once per layer.
    if (kite::Node* moved = rowNode(shop, shopTable_, kRowMoved)) moved->setPositionY(moved->getPositionY() - kMovedBy);
    if (MenuItemSpriteEx* buy = rowButton(shop, shopTable_, kRowBuy, kZBuyButton, kTagBuyButton, this,
                                          menu_selector(SceneDataExchange::onEnterBuy), 0))
        buy->setEnabled(false);
    if (kite::Node* total = createNumber(total_)) {
        total->setPosition(kTotalAt);
        shop->addChild(total, kZTotal, kTagTotal);
    }
    // An empty container that setInfo clears and refills, so the panel can change without touching
    // the rest of the shop.
    if (kite::Layer* info = kite::Layer::create()) shop->addChild(info, kZInfo, kTagInfo);
    createShopTab();
    // Created blank and hidden because the text depends on the tab; updateList sets it and decides
    // whether it is seen.
    if (kite::LabelTTF* empty = textLabel("", 16, kEmptyAt, kCentre)) {
        empty->setHorizontalAlignment(kite::kTextAlignmentCenter);
        empty->setVisible(false);
        shop->addChild(empty, kZList + 1, kTagEmpty);
    }
    // Runs last because it looks up the buy button and the info layer made above. No offers are
    // listed yet: that takes a call of updateList.
    setInfo(-1);
}

namespace {
// One tab as two pictures: the off one is the button at its own x, and the on one is as wide as
// the screen and drawn from x 0, showing the whole bar with this tab lit.
struct TabLook {
    int tab;
    const char* off;
    int offTag;
    float x;
    const char* on;
    int onTag;
};
// Listed in screen order, which differs from tab numbers: bath items are third but have tab number
// 3, and room themes are fourth with number 2. The x values advance by 78 while an off picture is
// 83 wide, so neighbours overlap by 5.
const TabLook kTabLooks[] = {
    {Rules::TAB_ITEM, "data_exchange_tab_itemg.png", 7, 0, "data_exchange_tab_itema.png", 6},
    {Rules::TAB_FAIRY, "data_exchange_tab_mivetg.png", 9, 78, "data_exchange_tab_miveta.png", 8},
    {Rules::TAB_BATH_ITEM, "data_exchange_tab_bathitemg.png", 5, 156, "data_exchange_tab_bathitema.png", 4},
    {Rules::TAB_ROOM_THEME, "data_exchange_tab_roomg.png", 11, 234, "data_exchange_tab_rooma.png", 10},
};

void showActiveTab(kite::Node* shop, int tab) {
    if (!shop) return;
    // Setting visibility on each on picture, rather than only showing the new one, is what hides
    // the previous tab. A tab number missing from the table hides them all.
    for (const TabLook& t : kTabLooks)
        if (kite::Node* on = shop->getChildByTag(t.onTag)) on->setVisible(t.tab == tab);
}
}  // namespace

void SceneDataExchange::createShopTab() {
    kite::Node* shop = getShop();
    if (!shop) return;
    std::vector<kite::MenuItem*> items;
    for (const TabLook& t : kTabLooks) {
        // The off picture has to be on the layer before Create_MenuItem is called with its tag.
        OrderTableDisplay::Add_OtData(shop, t.off, t.offTag, kTabPriority, kite::Point(t.x, kTabY), kTabSize, true, 1, 255);
        // The item's own tag is the tab number, which onTabButton reads back from its sender.
        if (MenuItemSpriteEx* item = UtilFunc::Create_MenuItem(shop, OrderTable::zOrderOf(kTabPriority), t.offTag, t.tab)) {
            item->m_SE = kSeTab;
            item->setTarget(this, menu_selector(SceneDataExchange::onTabButton));
            items.push_back(item);
        }
        // The on picture has priority 4 against 20 for the off ones. With z as 200 minus priority
        // that is 196 against 180, so it covers the row of buttons.
        OrderTableDisplay::Add_OtData(shop, t.on, t.onTag, kTabOnPriority, kite::Point(0, kTabY), kTabOnSize, false, 1,
                                      255);
    }
    if (RadioMenu* menu = RadioMenu::createWithArray(items)) {
        menu->setPosition(kite::Vec2(0, 0));
        // For the items tab the position in the array and the tab number are both 0, so the two
        // agree. They would not for bath items, at position 2 with number 3.
        menu->setSelected(Rules::TAB_ITEM);
        shop->addChild(menu, kZTabs, kTagTabs);
    }
    showActiveTab(shop, Rules::TAB_ITEM);
}

void SceneDataExchange::onTabButton(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    // Taps are ignored unless the shop is in its normal state, so the tab cannot change while an
    // exchange is waiting for its reply.
    if (!item || state_ != STATE_SHOP) return;
    const int tab = item->getTag();
    if (tab < 0 || tab >= Rules::kTabs) return;
    showActiveTab(getShop(), tab);
    // The list is rebuilt before setInfo reads shown_. On an empty tab index 0 is out of range,
    // which setInfo answers by clearing the panel and disabling the buy button.
    updateList(tab);
    setInfo(0);
}

void SceneDataExchange::updateList(int tab) {
    kite::Node* shop = getShop();
    if (!shop) return;
    auto* empty = dynamic_cast<kite::LabelTTF*>(shop->getChildByTag(kTagEmpty));
    if (empty) empty->setVisible(false);
    tab_ = tab;
    // From here on an index means a position in this sorted copy, so the strip below has to be
    // rebuilt whenever it changes.
    shown_ = Rules::shownList(lists_, tab);
    if (empty) empty->setString(message(Rules::emptyTabMessage(tab)));
    // Done before the test for an empty list, so that an empty tab does not keep the previous
    // tab's strip.
    shop->removeChildByTag(kTagList, true);
    if (shown_.empty()) {
        if (empty) empty->setVisible(true);
        return;
    }
    const std::vector<float> steps = Rules::steps(shown_.size(), tab);
    std::vector<ScrollViewMenu::SpriteSetting2> rows;
    // One row per offer, in the same order and without skips, even where the picture name is
    // empty. That is what lets the strip's selected index be used directly on shown_.
    for (size_t i = 0; i < shown_.size(); ++i) {
        const Rules::Picture p = getContantFilename(shown_[i], true);
        ScrollViewMenu::SpriteSetting2 row;
        row.fileName = p.name;
        row.resType = p.type;
        row.step = kite::Vec2(steps[i], 0);
        rows.push_back(row);
    }
    // The rows are passed as a bare pointer and a count, so the vector must stay unchanged during
    // the call.
    ExchangeScrollViewMenu* list = ExchangeScrollViewMenu::createWithSpriteUsingResourceManager(
        rows.data(), kListStart, static_cast<int>(rows.size()), kListView);
    if (!list) return;
    list->setTappedCallback(this, callfunc_selector(SceneDataExchange::onSelect));
    list->setContentSize(kite::Size(Rules::stripWidth(steps), kListView.height));
    list->setDirection(kite::kScrollViewDirectionHorizontal);
    list->setPosition(kListAt);
    shop->addChild(list, kZList, kTagList);
    UtilFunc::scrollSeUpdate(list, 0, true);
    const bool cards = tab == Rules::TAB_FAIRY;
    for (size_t i = 0; i < shown_.size(); ++i) {
        kite::MenuItem* item = list->getItem(static_cast<int>(i));
        kite::Sprite* price = ExchangePriceTag::createNumberPrice(shown_[i].price, kPriceDigitsAt, kPriceDigitsScale);
        // An entry whose price picture could not be made stays on the strip without its tag.
        if (!item || !price) continue;
        // The top right corner is the fixed point, so a price with more digits extends to the left
        // across the picture.
        price->setAnchorPoint(kite::Vec2(1, 1));
        price->setPosition(cards ? kPriceOnCard : kPriceOnItem);
        item->addChild(price, kZPrice);
    }
}

void SceneDataExchange::onSelect() {
    ExchangeScrollViewMenu* list = getList();
    if (!list || state_ != STATE_SHOP) return;
    WidgetSound::playSE(kSeSelect);
    // The strip's index is also the index into shown_, because updateList built both in one order.
    setInfo(list->getSelectedID());
}

// ---------------------------------------------------------------- the info panel

void SceneDataExchange::setInfo(int index) {
    MenuItemSpriteEx* buy = getBuyButton();
    // Enabled for any index from 0 up as a first step; the range test and buttonEnabled below
    // switch it off again for a missing, sold-out or too expensive offer.
    if (buy) buy->setEnabled(index >= 0);
    kite::Node* info = getInfo();
    if (info) info->removeAllChildren();
    // A negative index clears only the panel. selectedIndex_ and selected_ keep their values, so a
    // caller that wants no selection resets them itself, as createShoplayer and shopBuyExec do.
    if (index < 0) return;
    if (static_cast<size_t>(index) >= shown_.size()) {
        if (buy) buy->setEnabled(false);
        return;
    }
    selectedIndex_ = index;
    // A copy, so the selection stays readable after updateList has replaced shown_.
    selected_ = shown_[static_cast<size_t>(index)];
    if (buy && !Rules::buttonEnabled(shown_, index, total_)) buy->setEnabled(false);
    // An oval has neither panel texts nor a picture, so it is recorded as selected but leaves the
    // panel blank.
    if (selected_.type == Rules::TYPE_OVAL) return;
    if (selected_.type == Rules::TYPE_FAIRY) setFairyInfo();
    else setDefaultInfo();
}

void SceneDataExchange::addPanelPicture(kite::Node* panel, const OrderTable& table, int row, float scale) {
    kite::Sprite* large = picture(getContantFilename(selected_, false));
    // The table supplies the position, so a layout without this row means no picture.
    if (!large || row >= table.NumData) return;
    large->setScale(scale);
    large->setPosition(table.Get_Position(row));
    // One step below the texts, so a large picture cannot cover them.
    panel->addChild(large, kZText - 1, kTagInfoPicture);
}

void SceneDataExchange::setDefaultInfo() {
    kite::Node* info = getInfo();
    if (!info) return;
    add(info, boxLabel(selected_.name, 12, kInfoNameBox, kInfoNameAt, kLeftMiddle, kite::kVerticalTextAlignmentCenter),
        kZText, kTagInfoName);
    if (kite::Node* price = createNumber(selected_.price)) {
        price->setPosition(kInfoPriceAt);
        info->addChild(price, kZText, kTagInfoPrice);
    }
    showRow(shopTable_, info, kRowItemFrame);
    add(info, boxLabel(selected_.description, 11, kInfoTextBox, kInfoTextAt, kLeftTop, kite::kVerticalTextAlignmentTop),
        kZText, kTagInfoText);
    // Only a positive stock has a message: 3 shows it, while -1 leaves the place empty.
    if (selected_.stock > 0) add(info, colourLabel(selected_.stock_message, 12, kInfoStockAt), kZText, kTagInfoStock);
    addPanelPicture(info, shopTable_, kRowItemPicture, selected_.type == Rules::TYPE_ITEM ? kItemScale : 1.0f);
}

void SceneDataExchange::setFairyInfo() {
    kite::Node* info = getInfo();
    if (!info) return;
    OrderTable table;
    // Cards have a layout file of their own, read anew for each selection; shopTable_ keeps the
    // shop's rows and is not touched.
    table.Load_IniFile(kCardLayout);
    showRow(table, info, kRowCardFrame);
    // A card id without master data leaves out the texts, while the price, the stock message and
    // the picture are still shown.
    if (const FairyCardInfo* card = UtilFunc::Get_MasterFairy(selected_.content_id))
        cardTexts(info, table, *card, kInfoCardNameAt, kInfoStatX, kInfoStatY, kInfoRarityAt, kTagInfoName,
                  kTagInfoCost);
    if (kite::Node* price = createNumber(selected_.price)) {
        price->setPosition(kInfoCardPriceAt);
        info->addChild(price, kZText, kTagInfoPrice);
    }
    if (selected_.stock > 0) add(info, colourLabel(selected_.stock_message, 12, kInfoStockAt), kZText, kTagInfoStock);
    // The picture is its own button: a tap opens the card's detail.
    kite::Sprite* large = picture(getContantFilename(selected_, false));
    // Returning here skips nothing else, because the picture and its button are the last parts of
    // the panel.
    if (!large || kRowCardPicture >= table.NumData) return;
    large->setPosition(table.Get_Position(kRowCardPicture));
    info->addChild(large, kZText - 1, kTagCardPicture);
    if (MenuItemSpriteEx* button = UtilFunc::setButtonOnLayer(info, kZCardButton, kTagCardPicture, kTagCardPicture)) {
        // The scale is set on the button and not on the picture, unlike in addPanelPicture.
        button->setScale(kCardScale);
        button->m_SE = 0;
        button->setTarget(this, menu_selector(SceneDataExchange::createCardDetail));
    }
}

// ---------------------------------------------------------------- the dialogs

void SceneDataExchange::onEnterBuy(kite::Ref*) {
    // An id of 0 or less means that nothing is selected. The test for an open dialog also covers
    // one that is still sliding out, when touches are already unlocked.
    if (state_ != STATE_SHOP || selected_.id <= 0 || getDialog()) return;
    // The dialogs work from this copy, because selected_ is set again by setInfo before the result
    // dialog opens.
    exchanging_ = selected_;
    openDialog(false);
}

void SceneDataExchange::openDialog(bool result) {
    removeChildByTag(kTagDialogDark, true);
    // Recorded before the dialog is added: its own menus keep their touch.
    lockTouches(kTagDialogDark);
    WidgetSound::playSE(kSeOpen);
    kite::LayerColor* dark = kite::LayerColor::create(kite::Color4B(0, 0, 0, kDialogDim));
    kite::Layer* dialog = kite::Layer::create();
    if (!dark || !dialog) return;
    addChild(dark, kZDialogDark, kTagDialogDark);
    // The dialog hangs under the dark layer, so removing kTagDialogDark takes both away.
    dark->addChild(dialog, 0, kTagDialog);
    if (exchanging_.type == Rules::TYPE_FAIRY) openFairyChangeDialog(dialog, result);
    else openItemChangeDialog(dialog, result);
    // Starts one screen width to the right and slides in to its place.
    dialog->setPosition(kite::Vec2(kDialogOut, 0));
    dialog->runAction(kite::MoveTo::create(kSlideIn, kite::Vec2(0, 0)));
}

namespace {

// What both dialogs share: the window, the rows of the step, the buttons,
// the price or the totals, and the picture.
OrderTable dialogFrame(SceneDataExchange* scene, kite::Node* dialog, const DialogRows& rows, bool result,
                       const SceneDataExchange::EXCHANGE_ITEM_INFO& offer, int32_t total, kite::Node* price) {
    OrderTable table;
    table.Load_IniFile(rows.layout);
    if (rows.windowRow < table.NumData) {
        const kite::Vec2 centre = table.Get_Position(rows.windowRow);
        // The window is the layout row's height plus 22 and is centred on the row. A row 300 high
        // gives 322, so its lower edge lies 161 below the centre.
        const float h = table.Data[rows.windowRow].h + kWindowExtra;
        if (kite::Layer* window = UtilFunc::makeWindow(static_cast<int>(h), UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
            window->setPosition(kite::Vec2(centre.x - UtilFunc::kCommonWindowWidth / 2, centre.y - h / 2));
            dialog->addChild(window, kZWindow, SceneDataExchange::kTagDialogFrame);
        }
    }
    for (int row : result ? rows.resultRows : rows.confirmRows) showRow(table, dialog, row);
    if (result) {
        rowButton(dialog, table, rows.resultButton, kZDialogButtons, SceneDataExchange::kTagDialogOk, scene,
                  menu_selector(SceneDataExchange::onDiagResultEnter), 2);
        // The total passed in has already been lowered by the price, so the earlier value is
        // rebuilt by adding it back: with 700 left after a price of 300, the texts are made from
        // 1000 before, and from 700 with a change of -300 after. The sums are widened to 64 bits
        // so that they cannot overflow.
        add(dialog, colourLabel(ExchangeShopRules::beforeText(static_cast<int64_t>(total) + offer.price), 10, kBeforeAt),
            kZText, SceneDataExchange::kTagDialogBefore);
        add(dialog, colourLabel(ExchangeShopRules::afterText(total, -static_cast<int64_t>(offer.price)), 10, kAfterAt),
            kZText, SceneDataExchange::kTagDialogAfter);
    } else {
        // The same constant serves as the layout row and as the button's tag, which onDiagEnter
        // compares. Changing one use means changing the other.
        rowButton(dialog, table, SceneDataExchange::kDialogExchange, kZDialogButtons, SceneDataExchange::kDialogExchange,
                  scene, menu_selector(SceneDataExchange::onDiagEnter), SceneDataExchange::kSeExchange);
        rowButton(dialog, table, SceneDataExchange::kDialogCancel, kZDialogButtons, SceneDataExchange::kDialogCancel,
                  scene, menu_selector(SceneDataExchange::onDiagEnter), SceneDataExchange::kSeCancel);
        // Made by the caller and placed only in the confirmation; the result step passes null.
        if (price) {
            price->setPosition(kDialogPriceAt);
            dialog->addChild(price, kZText, SceneDataExchange::kTagDialogPrice);
        }
    }
    if (table.NumData > 0) {
        if (kite::Sprite* large = picture(Rules::getContantFilename(offer, false))) {
            // Row 0 of either layout marks the picture's place. It is used only as a position
            // here, and the picture sits 3 to the left of it.
            const kite::Vec2 at = table.Get_Position(0);
            large->setScale(kCardScale);
            large->setPosition(kite::Vec2(at.x - kPictureLeft, at.y));
            dialog->addChild(large, kZText - 1, SceneDataExchange::kTagDialogPicture);
        }
    }
    // Handed back so the caller can show further rows, such as the title or the element, without
    // reading the file again.
    return table;
}

}  // namespace

void SceneDataExchange::openItemChangeDialog(kite::Node* dialog, bool result) {
    const OrderTable table = dialogFrame(this, dialog, kItemDialog, result, exchanging_, total_,
                                         result ? nullptr : createNumber(exchanging_.price));
    if (exchanging_.type == Rules::TYPE_BATH_ITEM) {
        // This title is not a layout row, so its name, place and size come from the constants
        // above.
        OrderTableDisplay::Add_OtData(dialog, result ? kBathResultTitle : kBathConfirmTitle,
                                      result ? kTagBathResultTitle : kTagBathConfirmTitle, 0,
                                      result ? kBathResultTitleAt : kBathConfirmTitleAt, kBathTitleSize, true, 1, 255);
    } else {
        const bool room = exchanging_.type == Rules::TYPE_ROOM_THEME;
        showRow(table, dialog, result ? (room ? 17 : 16) : (room ? 4 : 5));
    }
    add(dialog, boxLabel(exchanging_.name, 12, kDialogNameBox, kDialogNameAt, kLeftTop, kite::kVerticalTextAlignmentTop),
        kZText, kTagDialogName);
    add(dialog,
        boxLabel(exchanging_.description, 11, kDialogTextBox, kDialogTextAt, kLeftTop, kite::kVerticalTextAlignmentTop),
        kZText, kTagDialogText);
    // In the result step exchanging_ has been refreshed by shopBuyExec, so this shows the stock
    // after the exchange; an offer that has sold out has -1 there and shows nothing.
    if (exchanging_.stock > 0)
        add(dialog, colourLabel(exchanging_.stock_message, 12, kDialogItemStockAt), kZText, kTagDialogStock);
}

void SceneDataExchange::openFairyChangeDialog(kite::Node* dialog, bool result) {
    const OrderTable table = dialogFrame(this, dialog, kCardDialog, result, exchanging_, total_,
                                         result ? nullptr : createNumber(exchanging_.price));
    // Name, figures and rarity come from the master card, not from the offer, so the reply's name
    // and description are not used in this dialog.
    if (const FairyCardInfo* card = UtilFunc::Get_MasterFairy(exchanging_.content_id))
        cardTexts(dialog, table, *card, kDialogCardNameAt, kDialogStatX, kDialogStatY, kDialogRarityAt, kTagDialogName,
                  kTagDialogCost);
    if (exchanging_.stock > 0)
        add(dialog, colourLabel(exchanging_.stock_message, 12, kDialogCardStockAt), kZText, kTagDialogStock);
}

void SceneDataExchange::onDiagEnter(kite::Ref* sender) {
    auto* item = dynamic_cast<kite::Node*>(sender);
    kite::Node* dialog = getDialog();
    if (!item || !dialog || state_ != STATE_SHOP) return;
    if (item->getTag() == kDialogExchange) {
        // Tested once more just before the request; a price equal to the total is allowed.
        if (exchanging_.price > total_) return;
        // The state and both flags are set before the request starts, so the shop's handlers
        // already refuse taps and a result from an earlier exchange cannot be taken for this one.
        state_ = STATE_EXCHANGE;
        exchangeReceived_ = false;
        exchangeCounted_ = false;
        httpStart(HTTP_EXCHANGE);
        // Touches stay with the removed dialog's tag: nothing answers until
        // the result dialog opens.
        removeChildByTag(kTagDialogDark, true);
    } else if (item->getTag() == kDialogCancel) {
        // Touches return before the slide has ended. Until the dialog is removed, getDialog still
        // finds it and onEnterBuy opens no second one.
        unlockTouches();
        slideDialogOut();
    }
}

void SceneDataExchange::slideDialogOut() {
    kite::Node* dialog = getDialog();
    if (!dialog) return;
    for (int tag : {static_cast<int>(kDialogExchange), static_cast<int>(kDialogCancel), static_cast<int>(kTagDialogOk)})
        if (kite::Node* menu = dialog->getChildByTag(tag))
            if (auto* b = dynamic_cast<kite::MenuItem*>(menu->getChildByTag(tag))) b->setEnabled(false);
    // A slide in that is still running would pull against the slide out.
    dialog->stopAllActions();
    // The null pointer ends the argument list. The dialog is removed by the callback, only after
    // the move has finished.
    dialog->runAction(kite::Sequence::create(
        kite::MoveTo::create(kSlideOut, kite::Vec2(kDialogOut, 0)),
        kite::CallFunc::create(this, callfunc_selector(SceneDataExchange::closeDialogAction)), nullptr));
}

void SceneDataExchange::closeDialogAction() {
    removeChildByTag(kTagDialogDark, true);
    if (kite::Node* shop = getShop()) shop->setVisible(true);
}

void SceneDataExchange::shopBuyExec() {
    unlockTouches();
    // Rebuilds shown_ and the strip from lists_, so the offers have to be up to date in lists_
    // before this runs.
    updateList(tab_);
    if (shown_.empty()) {
        selectedIndex_ = -1;
        // With nothing left to select, id 0 makes onEnterBuy refuse and stock 0 makes
        // onDiagResultEnter keep the buy button off.
        selected_.id = 0;
        selected_.stock = 0;
    } else {
        // The list may have become shorter, for instance when the last piece of an offer was
        // taken, so the old index is fitted to the new size.
        selectedIndex_ = ExchangeShopRules::clampIndex(selectedIndex_, static_cast<int>(shown_.size()));
    }
    setInfo(selectedIndex_);
    if (!exchangeCounted_) return;  // no result to show: the shop as the server has it now
    bool found = false;
    // Searched by id, because the position may have moved. The match replaces the copy, giving the
    // result dialog the current stock and message.
    for (const EXCHANGE_ITEM_INFO& o : shown_)
        if (o.id == exchanging_.id) {
            exchanging_ = o;
            found = true;
            break;
        }
    // Any stock above 0 would show the message from before the exchange; -1 suppresses it.
    if (!found) exchanging_.stock = -1;  // sold out by this exchange
    openDialog(true);
}

void SceneDataExchange::onDiagResultEnter(kite::Ref*) {
    unlockTouches();
    slideDialogOut();
    if (kite::Node* shop = getShop())
        if (auto* total = dynamic_cast<kite::LabelAtlas*>(shop->getChildByTag(kTagTotal)))
            total->setString(std::to_string(total_));
    // After the exchange selected_ is the offer now under the old index, or the cleared one with
    // stock 0 when the tab is empty.
    if (selected_.stock == 0)
        if (MenuItemSpriteEx* buy = getBuyButton()) {
            buy->unselected();
            buy->setEnabled(false);
        }
}

// ---------------------------------------------------------------- the card detail

void SceneDataExchange::createCardDetail(kite::Ref*) {
    if (state_ != STATE_SHOP) return;
    // Looked up before anything is removed or locked, so an id without master data leaves the
    // screen as it was.
    const FairyCardInfo* card = UtilFunc::Get_MasterFairy(selected_.content_id);
    if (!card) return;
    removeChildByTag(kTagDetail, true);
    removeChildByTag(kTagDetailDark, true);
    // Recorded before the panel is added: its buttons keep their touch.
    lockTouches(kTagDetail);
    if (kite::LayerColor* dark = kite::LayerColor::create(kite::Color4B(0, 0, 0, kDetailDim)))
        addChild(dark, kZDetail, kTagDetailDark);
    CardDetail* detail = CardDetail::create();
    if (!detail) {
        // Without a panel there would be no close button to unlock the touches, so the normal
        // clean-up is run at once.
        removeCardDetail();
        return;
    }
    detail->createUI(CardDetail::kCloseOnly, this, menu_selector(SceneDataExchange::closeCardDetail));
    addChild(detail, kZDetail, kTagDetail);
    detail->setVisible(true);
    detail->moveIn();
    detail->updateInfo(*card, 0);
}

void SceneDataExchange::closeCardDetail(kite::Ref*) {
    // The dimming goes at once, while the panel stays until it has moved out. Touches remain
    // locked until then, because removeCardDetail unlocks them.
    removeChildByTag(kTagDetailDark, true);
    CardDetail* detail = getCardDetail();
    if (!detail) return;
    detail->moveOut(kite::CallFunc::create(this, callfunc_selector(SceneDataExchange::removeCardDetail)));
}

void SceneDataExchange::removeCardDetail() {
    // Must run on every path that ends the detail, as it undoes the lock set in createCardDetail.
    unlockTouches();
    removeChildByTag(kTagDetail, true);
    removeChildByTag(kTagDetailDark, true);
    if (ExchangeScrollViewMenu* list = getList()) {
        // Switched off and on again after the unlock, so the strip ends up accepting touches
        // whatever its state was.
        list->setTouchEnabled(false);
        list->setTouchEnabled(true);
    }
}
