// The point exchange's views: the shop top with its tabs, strip, comment
// and balance, the card and item panels, the confirmation popup, the result
// page and the card detail panel.
//
// Positions are in the 320 x 480 design frame, origin bottom left; layout
// boxes come from the layout files by tag. Texts from the server (names,
// comments, stock messages, card messages) are shown as they are: they only
// ever fill a label, never a format.
#include <cstdlib>
#include <memory>
#include <string>

#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneExchange.h"
#include "Widgets/CardDetail.h"
#include "Widgets/ColorLabelTTF.h"
#include "Widgets/ExchangePriceTag.h"
#include "Widgets/ExchangeScrollViewMenu.h"
#include "Widgets/ExchangeShopRules.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/MenuItemSpriteEx.h"
#include "Widgets/RadioMenu.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/WidgetSound.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace mivet {

namespace {

constexpr const char* kFont = "Arial";
constexpr const char* kRarityFont = "fontRarity.fnt";
const kite::Color3B kBlack(0, 0, 0);
const kite::Color3B kWhite(255, 255, 255);
const kite::Vec2 kCentre(0.5f, 0.5f);

// ---- the top
constexpr int kHiddenRowFirst = 29, kHiddenRowLast = 38;  // the layout's rows not drawn
// These are box tags, unlike the hidden rows above, which are positions in the table's Data.
constexpr int kRemovedBoxFirst = 16, kRemovedBoxLast = 23;
constexpr int kTabPriority = 100;
constexpr int kTabOnPriority = 90;  // over the tab buttons: the active tab's picture
const kite::Size kTabSize(74, 30);
constexpr float kTabY = 313.5f;
const kite::Point kTabOnAt(0, 313);
const kite::Size kTabOnSize(320, 28);
constexpr int kZTopLabel = 10000;
const kite::Vec2 kCommentAt(15, 240);
const kite::Vec2 kBalanceAt(280, 417);
// ---- the strip
const kite::Vec2 kStripStart(55, 75);
const kite::Size kStripView(320, 120);
const kite::Vec2 kStripAt(0, 20);
constexpr int kZStrip = 190;
const kite::Vec2 kPriceDigitsAt(4, 4);
constexpr float kPriceDigitsScale = 0.7f;
// The top right corner of the price inside a strip entry, because the price sprite is anchored at
// (1, 1).
const kite::Vec2 kPriceOnItem(58, 58), kPriceOnCard(45, 64);
constexpr int kZPrice = 100;
const kite::Vec2 kEmptyAt(160, 95);
// ---- the card panel
const int kCardPanelBoxes[] = {27, 25, 26, 28, 40};
// Indexed directly by trademark_id. Slot 0 is only a filler, as the loops over it start at 1.
const int kCardElementBox[4] = {0, 27, 25, 26};  // by trademark 1 to 3
const kite::Vec2 kCardRarityAt(190, 389), kCardNameAt(175, 365), kCardHpAt(265, 295), kCardAttackAt(265, 315),
    kCardCostAt(265, 335), kCardPriceAt(270, 255), kCardStockAt(229, 234);
constexpr float kPanelPictureScale = 0.57f;
constexpr int kZPanelText = 300;
// ---- the item panel
constexpr int kItemHiddenBoxLast = 27;
const kite::Vec2 kItemNameAt(235, 357), kItemPriceAt(270, 296), kItemStockAt(229, 249);
const kite::Size kItemNameBox(140, 52);
// ---- the popup
constexpr int kCardPopupBoxPicture = 20, kCardPopupYes = 0, kCardPopupNo = 1;
// Indexed like kCardElementBox, but with the tags of the popup's layout.
const int kCardPopupElementBox[4] = {0, 15, 13, 14};
constexpr float kCardPopupPictureScale = 0.728f;
const kite::Vec2 kPopupNameAt(170, 308), kPopupCostAt(175, 277), kPopupAttackAt(175, 255), kPopupHpAt(175, 233),
    kPopupCardStockAt(220, 213), kPopupCardPriceAt(190, 187), kPopupRarityAt(200, 333);
constexpr int kItemPopupBoxPicture = 1, kItemPopupYes = 6, kItemPopupNo = 7, kItemPopupTitleItem = 4,
              kItemPopupTitleCard = 5;
constexpr float kItemPopupPictureScale = 0.8f;
const kite::Vec2 kPopupItemNameAt(217, 321), kPopupItemTextAt(150, 190), kPopupItemStockAt(217, 220),
    kPopupItemPriceAt(195, 187);
const kite::Size kPopupItemNameBox(120, 40), kPopupItemTextBox(130, 110);
constexpr const char* kPopupBathTitle = "vitip_poptitle_bathitem.png";
// ---- the result page
constexpr const char* kResultBathTitle = "vitip_result_bathitem.png";
const kite::Size kResultBathTitleSize(265, 18);
// Box 8 is hidden whatever was exchanged. Boxes 9 and 10 are shown for an item and for checkType
// 0; a bath item hides both and borrows the place of box 9.
constexpr int kResultBoxNever = 8, kResultBoxItems = 9, kResultBoxCards = 10;
const kite::Vec2 kResultCommentAt(140, 305), kResultItemNameAt(110, 199), kResultCardNameAt(110, 202),
    kResultTextAt(195, 161), kResultBeforeAt(160, 113), kResultAfterAt(180, 113);
const kite::Size kResultCommentBox(160, 50), kResultTextBox(180, 100);

// Turns a null text into "", since a std::string must not be built from a null pointer.
std::string message(int id) {
    const char* text = r4MessageManager::Get_Message(id);
    return text ? text : "";
}

// Gives null when the label cannot be created. Callers can hand the result straight to add, which
// ignores null.
kite::LabelTTF* textLabel(const std::string& text, float size, const kite::Vec2& at, const kite::Vec2& anchor,
                          const kite::Color3B& colour = kWhite) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), kFont, size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(colour);
    return l;
}

// Like textLabel, but the text wraps and aligns inside a fixed box. The anchor and position then
// place the box, not the first line of text.
kite::LabelTTF* boxLabel(const std::string& text, float size, const kite::Size& box, const kite::Vec2& at,
                         const kite::Vec2& anchor, kite::TextAlignment h, kite::VerticalTextAlignment v,
                         const kite::Color3B& colour = kWhite) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), kFont, size, box, h, v);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(colour);
    return l;
}

// A text with colour tags; one the colour label refuses (a "<" without a
// tag after it) is shown plainly rather than not at all.
kite::Node* colourLabel(const std::string& text, float size, int hAlign, const kite::Vec2& at) {
    kite::Node* n = ColorLabelTTF::create(text.c_str(), kFont, size, hAlign, 1);
    if (!n) {
        // Translates the alignment into an anchor so the plain label grows in the same direction:
        // 0 becomes 0.0 (left), 1 becomes 0.5 (centre) and 2 becomes 1.0 (right).
        const kite::Vec2 anchor(hAlign == 0 ? 0.0f : hAlign == 2 ? 1.0f : 0.5f, 0.5f);
        n = textLabel(text, size, at, anchor);
    }
    // The colour label was created without a position, so it is set here for both kinds of label.
    if (n) n->setPosition(at);
    return n;
}

// Lets a call create a label and add it in one expression: if the creation failed, the page is
// simply built without that label.
void add(kite::Node* parent, kite::Node* child, int z, int tag) {
    if (parent && child) parent->addChild(child, z, tag);
}

// A tag the parent does not have is ignored, so callers may switch boxes without knowing whether
// the layout displayed them.
void show(kite::Node* parent, int tag, bool on) {
    if (!parent) return;
    if (kite::Node* n = parent->getChildByTag(tag)) n->setVisible(on);
}

// The layout row carrying the tag, or -1.
int rowOfTag(const OrderTable& table, int tag) {
    // Bounded by the array size as well as by NumData, so a larger count cannot read past Data.
    // Rows of Type 0 are skipped, and the first row with the tag wins.
    for (int i = 0; i < table.NumData && i < OrderTable::MAX_ORDER; ++i)
        if (table.Data[i].Type != 0 && table.Data[i].Tag == tag) return i;
    return -1;
}

// Prefers the displayed node, so a box moved after display reports its present place. The table is
// asked when the node is gone, for example after rowButton replaced it; with neither, the answer
// is (0, 0).
kite::Vec2 boxAt(kite::Node* parent, const OrderTable& table, int tag) {
    if (parent)
        if (kite::Node* n = parent->getChildByTag(tag)) return n->getPosition();
    const int row = rowOfTag(table, tag);
    return row >= 0 ? table.Get_Position(row) : kite::Vec2(0, 0);
}

// The layout row's button in place of its sprite; null without the row.
SpriteButton* rowButton(kite::Node* parent, const OrderTable& table, int box, int tag, kite::Ref* target,
                        kite::SEL_MenuHandler selector, int se) {
    // The row is looked up before the sprite is removed, so a box missing from the table leaves
    // the parent unchanged.
    const int row = rowOfTag(table, box);
    if (!parent || row < 0) return nullptr;
    // The button is added under tag, not under box, so later code must look for it by the new tag.
    parent->removeChildByTag(box, true);
    SpriteButton::Data data;
    data.target = target;
    data.selector = selector;
    SpriteButton* b = SpriteButton::createUI(table.Data[row], data);
    if (!b) return nullptr;
    // A negative se leaves the button's sound as createUI set it.
    if (se >= 0) b->setSE(se);
    parent->addChild(b, table.Get_ZOrder(row), tag);
    return b;
}

// Loads a new sprite on each call. That matters because a node can have just one parent, and
// fillCardPanel needs the same picture three times.
kite::Sprite* offerPicture(const SceneExchangeRules::Download& d) {
    return d.name.empty() ? nullptr : ResourceManager::loadSprite(d.type, d.name.c_str());
}

// The rarity's name in the bitmap font; null for a rarity without one.
kite::Node* rarityLabel(int rarity) {
    if (!ExchangeShopRules::rarityShown(rarity)) return nullptr;
    return kite::LabelBMFont::create(UtilFunc::getCardRarityName(rarity), kRarityFont);
}

}  // namespace

// ---------------------------------------------------------------- the top

void SceneExchange::createExchangeTopItem() {
    // Rebuilds the whole shop top from nothing. The order matters: the panels take boxes and rows
    // from the displayed layout, and the strip comes last because it ends in visibleCardInfo,
    // which fills a panel and switches its button and so needs both to exist.
    kite::Node* layer = getChildByTag(kLayerTop);
    if (!layer) return;
    // This also takes away the two panels of an earlier build, as they are children of the layer
    // beside the top.
    layer->removeAllChildren();
    kite::Layer* top = kite::Layer::create();
    if (!top) return;
    layer->addChild(top, 0, kTagTop);

    // 1. The layout, its rarity rows left out; the tab boxes go again.
    topTable_.Load_IniFile(kCardLayout);
    {
        // The rows are blanked in a copy, so topTable_ keeps the full layout for the later lookups
        // by rowButton and boxAt.
        auto shown = std::make_unique<OrderTable>(topTable_);
        for (int r = kHiddenRowFirst; r <= kHiddenRowLast && r < OrderTable::MAX_ORDER; ++r) shown->Data[r].Type = 0;
        OrderTableDisplay::Display(*shown, top);
    }
    // Done after Display, because these boxes are removed as nodes and not as rows.
    for (int tag = kRemovedBoxFirst; tag <= kRemovedBoxLast; ++tag) top->removeChildByTag(tag, true);
    if (kite::Node* moved = top->getChildByTag(kBoxMoved)) moved->setPositionY(moved->getPositionY() - kBoxMovedBy);

    // 2. The tabs in screen order: items, cards, bath items; each item
    // tagged with its tab number.
    struct Tab {
        const char* off;
        int offTag;
        float x;
        int tab;
        const char* on;
        int onTag;
    };
    const Tab tabs[] = {
        {"vtip_taboff_item.png", kTagTabOffItem, 6, SceneExchangeRules::TAB_ITEM, "vtip_tabon_item.png", kTagTabOnItem},
        {"vtip_taboff_mivet.png", kTagTabOffCard, 84.5f, SceneExchangeRules::TAB_CARD, "vtip_tabon_mivet.png",
         kTagTabOnCard},
        {"vtip_taboff_bathitem.png", kTagTabOffBath, 162.5f, SceneExchangeRules::TAB_BATH_ITEM,
         "vtip_tabon_bathitem.png", kTagTabOnBath},
    };
    std::vector<kite::MenuItem*> items;
    for (const Tab& t : tabs) {
        // Comes before Create_MenuItem, which is given this picture's tag and turns it into the
        // tab's button.
        OrderTableDisplay::Add_OtData(top, t.off, t.offTag, kTabPriority, kite::Point(t.x, kTabY), kTabSize, true, 1, 255);
        // The last argument is the tab number that becomes the item's tag; pushTabButton reads it
        // back from the sender.
        if (MenuItemSpriteEx* item = UtilFunc::Create_MenuItem(top, OrderTable::zOrderOf(kTabPriority), t.offTag, t.tab)) {
            item->m_SE = kSeTab;
            item->setTarget(this, menu_selector(SceneExchange::pushTabButton));
            items.push_back(item);
        }
        // The three active pictures share one place and span the full 320 width. All start hidden,
        // and createExchangeTopItemScroll shows the one of the current tab.
        OrderTableDisplay::Add_OtData(top, t.on, t.onTag, kTabOnPriority, kTabOnAt, kTabOnSize, false, 1, 255);
        show(top, t.onTag, false);
    }
    if (RadioMenu* menu = RadioMenu::createWithArray(items)) {
        menu->setPosition(kite::Vec2(0, 0));
        menu->setSelected(rememberedTab_);
        top->addChild(menu, OrderTable::zOrderOf(kTabPriority), kTagTabs);
    }

    // 3. The shop character's comment and the balance.
    const int comment = SceneExchangeRules::kFirstComment +
                        static_cast<int>(static_cast<unsigned long>(lrand48()) %
                                         (SceneExchangeRules::kLastComment - SceneExchangeRules::kFirstComment + 1));
    // The draw runs over 1244 - 1241 + 1 = 4 messages: a draw of 6 gives 6 % 4 = 2 and message
    // 1243. The tag matters, since scrollSelected finds this label by it and replaces the text
    // with the offer's comment.
    if (kite::LabelTTF* l = textLabel(message(comment), 12, kCommentAt, kite::Vec2(0, 1), kBlack)) {
        l->setHorizontalAlignment(kite::kTextAlignmentLeft);
        top->addChild(l, kZTopLabel, kTagComment);
    }
    setBalanceLabel(top, kTagBalance);

    // 4. The card panel: its boxes of the layout, the rarity names, its button.
    if (kite::Layer* panel = kite::Layer::create()) {
        // The panel lies beside the top at z 1, so it is drawn above it. It stays hidden until
        // visibleCardInfo has filled it.
        panel->setVisible(false);
        layer->addChild(panel, 1, kTagCardPanel);
        for (int box : kCardPanelBoxes) {
            kite::Node* n = top->getChildByTag(box);
            if (!n) continue;
            // removeChild gives up the parent's reference, which may be the last one. The extra
            // retain keeps the node alive until the panel holds it, and release then balances the
            // count.
            n->retain();
            // Without cleanup, since the node is only changing its parent and goes on being used.
            top->removeChild(n, false);
            panel->addChild(n, n->getZOrder(), box);
            n->release();
        }
        // The rarity names are created once and later only switched on and off. Tags count
        // downwards: rarity 1 gets kTagRarityFirst and rarity 10 gets kTagRarityFirst - 9, so
        // fillCardPanel must use the same formula.
        for (int r = 1; r <= 10; ++r) {
            kite::Node* name = rarityLabel(r);
            if (!name) continue;
            name->setPosition(kCardRarityAt);
            name->setVisible(false);
            panel->addChild(name, kZPanelText, kTagRarityFirst + 1 - r);
        }
        // rowButton removes the plain sprite from the panel only, so one displayed on the top has
        // to go here, or it would stay behind the button.
        top->removeChildByTag(kCardBoxButton, true);
        // The button starts without touch; visibleCardInfo enables it when the chosen offer can be
        // bought.
        if (SpriteButton* b = rowButton(panel, topTable_, kCardBoxButton, kTagPanelButton, this,
                                        menu_selector(SceneExchange::selectExchange), 0))
            b->setTouchEnable(false, true);
    }

    // 5. The item panel: its own layout, the hidden boxes gone.
    if (kite::Layer* panel = kite::Layer::create()) {
        panel->setVisible(false);
        layer->addChild(panel, 1, kTagItemPanel);
        itemTable_.Load_IniFile(kItemLayout);
        OrderTableDisplay::Display(itemTable_, panel);
        // Removes the boxes the layout marks as not displayed, but only for tags 0 to 27. Hidden
        // boxes with higher tags stay as nodes, so show can still switch them on.
        for (int r = 0; r < itemTable_.NumData; ++r) {
            const OT_INFO& row = itemTable_.Data[r];
            if (row.Type != 0 && !row.Disp && row.Tag >= 0 && row.Tag <= kItemHiddenBoxLast)
                panel->removeChildByTag(row.Tag, true);
        }
        if (kite::Node* frame = panel->getChildByTag(kItemBoxPicture)) frame->setScale(kPanelPictureScale);
        if (SpriteButton* b = rowButton(panel, itemTable_, kItemBoxButton, kTagPanelButton, this,
                                        menu_selector(SceneExchange::selectExchange), 0))
            b->setTouchEnable(false, true);
    }

    // 6. The strip of the remembered tab.
    createExchangeTopItemScroll(rememberedTab_);
    // The page is built hidden, so making it visible is up to the caller.
    layer->setVisible(false);
}

// Changes the text of an existing label and creates one only when the tag is not there yet, so it
// serves both the first build and a later change of balance_.
void SceneExchange::setBalanceLabel(kite::Node* parent, int tag) {
    if (!parent) return;
    const std::string text = std::to_string(balance_);
    if (auto* l = dynamic_cast<kite::LabelTTF*>(parent->getChildByTag(tag))) {
        l->setString(text);
        return;
    }
    add(parent, textLabel(text, 15, kBalanceAt, kCentre), kZTopLabel, tag);
}

// Switches the strip to a tab: active picture, row list, strip or empty message, then the panel of
// the first entry. It resets the selection, so an entry number from the previous tab must not be
// used after it.
void SceneExchange::createExchangeTopItemScroll(int tab) {
    kite::Node* top = getTop();
    if (!top) return;
    // Indexed by tab number, so the order must follow the Tab enum (cards, items, bath items) and
    // not the order on screen.
    const int onTags[SceneExchangeRules::kTabs] = {kTagTabOnCard, kTagTabOnItem, kTagTabOnBath};
    for (int t = 0; t < SceneExchangeRules::kTabs; ++t) show(top, onTags[t], t == tab);
    // Either the list or the empty message may be left from the previous tab, so both are removed.
    top->removeChildByTag(kTagList, true);
    top->removeChildByTag(kTagEmpty, true);

    // Maps strip entries to offers. With tabRows_ = {0, 2, 5}, entry 1 is offers_[2]. Whenever
    // offers_ changes, this has to be built again before an entry is used.
    tabRows_ = SceneExchangeRules::tabOffers(offers_, tab);
    selected_ = 0;
    // Steps and rows are computed from the same offers and tab, because steps[i] below belongs to
    // tabRows_[i].
    const std::vector<float> steps = SceneExchangeRules::tabSteps(offers_, tab);
    if (tabRows_.empty()) {
        add(top, textLabel(message(SceneExchangeRules::emptyTabMessage(tab)), 16, kEmptyAt, kCentre), kZTopLabel,
            kTagEmpty);
    } else {
        std::vector<ScrollViewMenu::SpriteSetting2> rows;
        for (size_t i = 0; i < tabRows_.size(); ++i) {
            const SceneExchangeRules::Download d =
                SceneExchangeRules::stripPicture(offers_[static_cast<size_t>(tabRows_[i])]);
            ScrollViewMenu::SpriteSetting2 row;
            row.fileName = d.name;
            row.resType = d.type;
            row.step = kite::Vec2(steps[i], 0);
            rows.push_back(row);
        }
        ExchangeScrollViewMenu* list = ExchangeScrollViewMenu::createWithSpriteUsingResourceManager(
            rows.data(), kStripStart, static_cast<int>(rows.size()), kStripView);
        if (list) {
            list->setDirection(kite::kScrollViewDirectionHorizontal);
            // The scrollable width comes from the same steps that place the entries, so the
            // content ends where the entries do.
            list->setContentSize(kite::Size(ExchangeShopRules::stripWidth(steps, 0), kStripView.height));
            list->setPosition(kStripAt);
            list->setTappedCallback(this, callfunc_selector(SceneExchange::scrollSelected));
            top->addChild(list, kZStrip, kTagList);
            UtilFunc::scrollSeUpdate(list, 0, true);
            for (size_t i = 0; i < tabRows_.size(); ++i) {
                kite::MenuItem* item = list->getItem(static_cast<int>(i));
                const HTTP_INFO_REWARD& offer = offers_[static_cast<size_t>(tabRows_[i])];
                kite::Sprite* price = ExchangePriceTag::createNumberPrice(offer.price, kPriceDigitsAt, kPriceDigitsScale);
                // An entry without a menu item or price sprite is left without its price; the rest
                // of the strip is still finished.
                if (!item || !price) continue;
                price->setAnchorPoint(kite::Vec2(1, 1));
                price->setPosition(tab == SceneExchangeRules::TAB_CARD ? kPriceOnCard : kPriceOnItem);
                item->addChild(price, kZPrice);
            }
        }
    }
    // Shows the first entry. On an empty tab, entry 0 is already out of range, so both panels are
    // just hidden.
    visibleCardInfo(true, 0);
}

void SceneExchange::pushExchangeTab(int tab) {
    // The number indexes arrays of kTabs entries and is remembered for the next rebuild, so
    // anything outside 0 to 2 is refused before it is stored.
    if (tab < 0 || tab >= SceneExchangeRules::kTabs) return;
    rememberedTab_ = tab;
    createExchangeTopItemScroll(tab);
}

// The sender's tag is the tab number given to the menu item in createExchangeTopItem;
// pushExchangeTab checks its range.
void SceneExchange::pushTabButton(kite::Ref* sender) {
    if (auto* item = dynamic_cast<kite::Node*>(sender)) pushExchangeTab(item->getTag());
}

void SceneExchange::scrollSelected() {
    ExchangeScrollViewMenu* list = getList();
    if (!list) return;
    const int entry = list->getSelectedID();
    // The list reports its own entry number. Checking it against tabRows_ guards the two lookups
    // below and keeps the old selection when nothing valid was tapped.
    if (entry < 0 || static_cast<size_t>(entry) >= tabRows_.size()) return;
    selected_ = entry;
    visibleCardInfo(true, entry);
    if (kite::Node* top = getTop())
        if (auto* comment = dynamic_cast<kite::LabelTTF*>(top->getChildByTag(kTagComment)))
            comment->setString(offers_[static_cast<size_t>(tabRows_[static_cast<size_t>(entry)])].before_comment);
    WidgetSound::playSE(kSeTap);
}

// ---------------------------------------------------------------- the panels

void SceneExchange::visibleCardInfo(bool on, int entry) {
    // Hides both panels first and shows at most one at the end, after it is filled, so the texts
    // of the previous offer are not seen.
    kite::Node* cardPanel = getPanel(kTagCardPanel);
    kite::Node* itemPanel = getPanel(kTagItemPanel);
    for (kite::Node* p : {cardPanel, itemPanel})
        if (p) p->setVisible(false);
    if (!on || entry < 0 || static_cast<size_t>(entry) >= tabRows_.size()) return;
    const HTTP_INFO_REWARD& offer = offers_[static_cast<size_t>(tabRows_[static_cast<size_t>(entry)])];
    // Goes by tabOf, so only an exact "Fairy" uses the card panel.
    const bool card = SceneExchangeRules::tabOf(offer.content_type) == SceneExchangeRules::TAB_CARD;
    if (card) fillCardPanel(offer);
    else fillItemPanel(offer);
    // The button follows the chosen offer: with stock 0 or too small a balance it takes no touch.
    if (SpriteButton* b = getPanelButton(card ? kTagCardPanel : kTagItemPanel))
        b->setTouchEnable(rewardItemCanBuy(offer), true);
    if (kite::Node* p = card ? cardPanel : itemPanel) p->setVisible(true);
}

// Replaces the nodes that depend on the offer and reuses the layout boxes and rarity names. A tag
// added below must also stand in the removal list, or the old node would remain under the new one
// at the next selection.
void SceneExchange::fillCardPanel(const HTTP_INFO_REWARD& offer) {
    kite::Node* panel = getPanel(kTagCardPanel);
    if (!panel) return;
    for (int tag : {kTagPanelName, kTagPanelHp, kTagPanelAttack, kTagPanelCost, kTagPanelPrice, kTagPanelStock,
                    kTagPanelPicture, kTagPanelPictureButton})
        panel->removeChildByTag(tag, true);
    // The name needs the master card and is left out without one. The figures below come from the
    // offer itself and are shown either way.
    const FairyCardInfo* master = UtilFunc::Get_MasterFairy(offer.fairy.id);
    if (master) {
        if (FairyNameLabel* name = FairyNameLabel::create(*master, FairyNameLabel::kTwoLinesSmallSub, 12, 1, 0)) {
            name->setPosition(kCardNameAt);
            panel->addChild(name, kZPanelText, kTagPanelName);
        }
    }
    add(panel, textLabel(std::to_string(offer.fairy.hp), 12, kCardHpAt, kCentre), kZPanelText, kTagPanelHp);
    add(panel, textLabel(std::to_string(offer.fairy.attack), 12, kCardAttackAt, kCentre), kZPanelText, kTagPanelAttack);
    add(panel, textLabel(std::to_string(offer.fairy.cost), 12, kCardCostAt, kCentre), kZPanelText, kTagPanelCost);
    add(panel, textLabel(std::to_string(offer.price), 12, kCardPriceAt, kCentre), kZPanelText, kTagPanelPrice);
    if (ExchangeShopRules::stockMessageShown(offer.stock))
        add(panel, colourLabel(offer.stock_message, 11, 1, kCardStockAt), kZPanelText, kTagPanelStock);
    // The big picture with an invisible button of itself over it: the detail.
    const kite::Vec2 at = boxAt(panel, topTable_, kCardBoxPicture);
    // Loaded three times below: once to be seen and twice as the normal and pressed face of the
    // menu item.
    const SceneExchangeRules::Download large = SceneExchangeRules::largePicture(offer);
    if (kite::Sprite* picture = offerPicture(large)) {
        picture->setScale(kPanelPictureScale);
        picture->setPosition(at);
        panel->addChild(picture, kZPanelText - 1, kTagPanelPicture);
        kite::Sprite* normal = offerPicture(large);
        kite::Sprite* pressed = offerPicture(large);
        if (normal && pressed) {
            // Both faces are fully transparent, so only the picture beneath is visible, while the
            // menu item keeps the picture's size for touches.
            normal->setOpacity(0);
            pressed->setOpacity(0);
            if (MenuItemSpriteEx* item = MenuItemSpriteEx::create(normal, pressed, nullptr)) {
                item->setTarget(this, menu_selector(SceneExchange::pushFairyDetail));
                // Must equal the visible picture's scale and position, or the touch area would not
                // match what is seen.
                item->setScale(kPanelPictureScale);
                item->setPosition(at);
                if (kite::Menu* menu = kite::Menu::create(item, nullptr)) {
                    menu->setPosition(kite::Vec2(0, 0));
                    panel->addChild(menu, kZPanelText, kTagPanelPictureButton);
                }
            }
        }
    }
    // Exactly the matching name is shown. For a rarity outside 1 to 10, or one without a name, all
    // stay hidden.
    for (int r = 1; r <= 10; ++r) show(panel, kTagRarityFirst + 1 - r, r == offer.fairy.rarity);
    // Works the same way: a trademark_id outside 1 to 3 hides all three element boxes.
    for (int t = 1; t <= 3; ++t) show(panel, kCardElementBox[t], t == offer.fairy.trademark_id);
}

// The counterpart of fillCardPanel for the other tabs, with the same rule: tags added here must be
// in the removal list first.
void SceneExchange::fillItemPanel(const HTTP_INFO_REWARD& offer) {
    kite::Node* panel = getPanel(kTagItemPanel);
    if (!panel) return;
    for (int tag : {kTagPanelName, kTagPanelPrice, kTagPanelStock, kTagPanelPicture}) panel->removeChildByTag(tag, true);
    add(panel, boxLabel(offer.item.name, 11, kItemNameBox, kItemNameAt, kCentre, kite::kTextAlignmentLeft,
                        kite::kVerticalTextAlignmentCenter),
        kZPanelText, kTagPanelName);
    add(panel, textLabel(std::to_string(offer.price), 12, kItemPriceAt, kCentre), kZPanelText, kTagPanelPrice);
    if (ExchangeShopRules::stockMessageShown(offer.stock))
        add(panel, colourLabel(offer.stock_message, 11, 1, kItemStockAt), kZPanelText, kTagPanelStock);
    // Uses the small strip picture here; the large one appears only in the popup.
    if (kite::Sprite* thumb = offerPicture(SceneExchangeRules::stripPicture(offer))) {
        thumb->setPosition(boxAt(panel, itemTable_, kItemBoxPicture));
        panel->addChild(thumb, kZPanelText - 1, kTagPanelPicture);
    }
}

// ---------------------------------------------------------------- the popup

void SceneExchange::openPopup(const HTTP_INFO_REWARD& offer) {
    // A popup still sliding out under this tag is dropped at once, so two never exist side by
    // side.
    removeChildByTag(kTagPopup, true);
    // Recorded before the popup is added: its own menus keep their touch.
    touchLock_->beginInteractionExclusiveControl(true, kTagPopup, this);
    // Remembers that the touch lock is held. popupGone ends the lock only while this is set, and
    // pushFairyDetail refuses to open meanwhile.
    locked_ = true;
    kite::LayerColor* popup = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0));
    if (!popup) return;
    // The same test picks the layout, the fill method and the button boxes. They must agree,
    // because the box tags mean different things in the two layouts.
    const bool card = SceneExchangeRules::checkType(offer.content_type) == 0;
    OrderTable table;
    table.Load_IniFile(card ? kCardPopupLayout : kItemPopupLayout);
    OrderTableDisplay::Display(table, popup);
    if (card) fillCardPopup(popup, table, offer);
    else fillItemPopup(popup, table, offer);
    // The buttons get tags of their own, the same for both layouts, so closePopup can find them
    // without knowing which kind is open.
    rowButton(popup, table, card ? kCardPopupYes : kItemPopupYes, kTagPopupYes, this,
              menu_selector(SceneExchange::confirmExchangeYES), kSeYes);
    rowButton(popup, table, card ? kCardPopupNo : kItemPopupNo, kTagPopupNo, this,
              menu_selector(SceneExchange::confirmExchangeNO), kSeNo);
    // Placed off screen before it is added, so the popup slides in instead of appearing in place
    // for a frame.
    popup->setPosition(kite::Vec2(kPopupOut, 0));
    addChild(popup, kZPopup, kTagPopup);
    popup->runAction(kite::MoveTo::create(kPopupSlide, kite::Vec2(0, 0)));
}

// Fills the popup while it is still detached from the scene. Nothing has to be removed first,
// because openPopup creates a new popup each time.
void SceneExchange::fillCardPopup(kite::Node* popup, const OrderTable& table, const HTTP_INFO_REWARD& offer) {
    if (kite::Sprite* picture = offerPicture(SceneExchangeRules::largePicture(offer))) {
        picture->setScale(kCardPopupPictureScale);
        picture->setPosition(boxAt(popup, table, kCardPopupBoxPicture));
        popup->addChild(picture, kZPanelText - 1, kTagPopupPicture);
    }
    if (kite::Node* rarity = rarityLabel(offer.fairy.rarity)) {
        rarity->setPosition(kPopupRarityAt);
        popup->addChild(rarity, kZPanelText, kTagPopupRarity);
    }
    // The layout displays all three element boxes; this leaves the card's own one visible.
    for (int t = 1; t <= 3; ++t) show(popup, kCardPopupElementBox[t], t == offer.fairy.trademark_id);
    if (const FairyCardInfo* master = UtilFunc::Get_MasterFairy(offer.fairy.id)) {
        if (FairyNameLabel* name = FairyNameLabel::create(*master, FairyNameLabel::kTwoLinesSmallSub, 12, 1, 0)) {
            name->setPosition(kPopupNameAt);
            popup->addChild(name, kZPanelText, kTagPopupName);
        }
    }
    // Anchored at the left edge, so figures of different length begin at the same x.
    const kite::Vec2 left(0, 0.5f);
    add(popup, textLabel(std::to_string(offer.fairy.cost), 12, kPopupCostAt, left), kZPanelText, kTagPopupCost);
    add(popup, textLabel(std::to_string(offer.fairy.attack), 12, kPopupAttackAt, left), kZPanelText, kTagPopupAttack);
    add(popup, textLabel(std::to_string(offer.fairy.hp), 12, kPopupHpAt, left), kZPanelText, kTagPopupHp);
    if (ExchangeShopRules::stockMessageShown(offer.stock))
        add(popup, colourLabel(offer.stock_message, 11, 1, kPopupCardStockAt), kZPanelText, kTagPopupStock);
    add(popup, textLabel(std::to_string(offer.price), 12, kPopupCardPriceAt, kCentre), kZPanelText, kTagPopupPrice);
}

// Serves items and bath items alike. They differ in the picture, which largePicture chooses by
// content type, and in the title set at the end.
void SceneExchange::fillItemPopup(kite::Node* popup, const OrderTable& table, const HTTP_INFO_REWARD& offer) {
    if (kite::Sprite* picture = offerPicture(SceneExchangeRules::largePicture(offer))) {
        picture->setScale(kItemPopupPictureScale);
        picture->setPosition(boxAt(popup, table, kItemPopupBoxPicture));
        popup->addChild(picture, kZPanelText - 1, kTagPopupPicture);
    }
    add(popup, boxLabel(offer.item.name, 12, kPopupItemNameBox, kPopupItemNameAt, kCentre, kite::kTextAlignmentLeft,
                        kite::kVerticalTextAlignmentCenter),
        kZPanelText, kTagPopupName);
    // Anchored at its lower left corner, while the text starts at the top of the box, so a short
    // description leaves its space below.
    add(popup, boxLabel(offer.item.description, 11, kPopupItemTextBox, kPopupItemTextAt, kite::Vec2(0, 0),
                        kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentTop),
        kZPanelText, kTagPopupText);
    if (ExchangeShopRules::stockMessageShown(offer.stock))
        add(popup, colourLabel(offer.stock_message, 11, 1, kPopupItemStockAt), kZPanelText, kTagPopupStock);
    add(popup, textLabel(std::to_string(offer.price), 12, kPopupItemPriceAt, kCentre), kZPanelText, kTagPopupPrice);
    const int kind = SceneExchangeRules::checkType(offer.content_type);
    show(popup, kItemPopupTitleCard, kind == 0);
    show(popup, kItemPopupTitleItem, kind == 1);
    // Both layout titles are hidden for a bath item, and its own title takes the place of the item
    // title. The hidden box still reports its position, since show changes only the visibility.
    if (kind == 2) {
        if (kite::Sprite* title = OrderTableDisplay::createSprite(kPopupBathTitle)) {
            title->setPosition(boxAt(popup, table, kItemPopupTitleItem));
            popup->addChild(title, kZPanelText, kTagPopupBathTitle);
        }
    }
}

// Only starts the slide out. The popup stays a child of the scene until popupGone runs at the end
// of the sequence, so the touch lock is held during the movement.
void SceneExchange::closePopup() {
    kite::Node* popup = getPopup();
    if (!popup) return;
    // Stops a second tap on yes or no while the popup is moving away.
    for (int tag : {kTagPopupYes, kTagPopupNo})
        if (auto* b = dynamic_cast<SpriteButton*>(popup->getChildByTag(tag))) b->setTouchEnable(false, false);
    // Ends a slide in that may still be running, which would otherwise pull against the movement
    // out.
    popup->stopAllActions();
    popup->runAction(kite::Sequence::create(kite::MoveTo::create(kPopupSlide, kite::Vec2(kPopupOut, 0)),
                                            kite::CallFunc::create(this, callfunc_selector(SceneExchange::popupGone)),
                                            nullptr));
}

// Clean-up after the slide: the popup is removed first, then the dimming and the lock. Calling it
// with nothing open does no harm to the lock, as locked_ guards it.
void SceneExchange::popupGone() {
    removeChildByTag(kTagPopup, true);
    setDimmed(false);
    if (locked_) touchLock_->endInteractionExclusiveControl();
    locked_ = false;
}

// ---------------------------------------------------------------- the result page

void SceneExchange::createExchangeResult() {
    // Rebuilds the page from result_ and balanceBefore_, so both must be set before the call.
    // Calling it again starts from an empty page.
    kite::Node* page = getChildByTag(kLayerResult);
    if (!page) return;
    page->removeAllChildren();
    OrderTable table;
    table.Load_IniFile(kResultLayout);
    OrderTableDisplay::Display(table, page);
    const int kind = SceneExchangeRules::checkType(result_.content_type);
    // The bath title takes its place and z order from the items' title row. It is created for
    // every kind and switched at the end, like the layout's own titles.
    if (rowOfTag(table, kResultBoxItems) >= 0) {
        if (kite::Sprite* bath = OrderTableDisplay::createSprite(kResultBathTitle)) {
            bath->setPosition(boxAt(page, table, kResultBoxItems));
            page->addChild(bath, table.Get_ZOrder(rowOfTag(table, kResultBoxItems)), kTagResultBath);
        }
    }
    // "more" and back, one menu.
    MenuItemSpriteEx* more = UtilFunc::Create_MenuItem(page, 0, kResultBoxMore, kResultBoxMore);
    MenuItemSpriteEx* back = UtilFunc::Create_MenuItem(page, 0, kResultBoxBack, kResultBoxBack);
    // Either button may be missing from the layout, so each is tested before it gets its target.
    if (more) more->setTarget(this, menu_selector(SceneExchange::moreChange));
    if (back) back->setTarget(this, menu_selector(SceneExchange::backScene));
    if (kite::Menu* menu = kite::Menu::create(more, back, nullptr)) {
        menu->setPosition(kite::Vec2(0, 0));
        page->addChild(menu, kZPanelText, kTagResultMenu);
    }
    add(page, boxLabel(result_.after_comment, 12, kResultCommentBox, kResultCommentAt, kite::Vec2(0, 0),
                       kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentTop, kBlack),
        kZPanelText, kTagResultComment);
    // The card's name label only for a card: any other kind the checkType
    // puts with the cards (an oval) has no master card to name it.
    const bool fairy = result_.content_type == SceneExchangeRules::kFairy;
    // For a card, content_id is the master card id and the name comes from the master data. The
    // other kinds use the name sent by the server.
    if (fairy) {
        if (const FairyCardInfo* master = UtilFunc::Get_MasterFairy(result_.content_id)) {
            if (FairyNameLabel* name = FairyNameLabel::create(*master, FairyNameLabel::kTwoLines, 12, 1, 1)) {
                name->setPosition(kResultCardNameAt);
                page->addChild(name, kZPanelText, kTagResultName);
            }
        }
    } else {
        add(page, textLabel(result_.name, 12, kind == 0 ? kResultCardNameAt : kResultItemNameAt, kCentre), kZPanelText,
            kTagResultName);
    }
    // checkType 0 takes the reply's card message and the other kinds take their description.
    add(page, boxLabel(kind == 0 ? result_.card_message : result_.description, 11, kResultTextBox, kResultTextAt,
                       kCentre, kite::kTextAlignmentLeft, kite::kVerticalTextAlignmentCenter),
        kZPanelText, kTagResultText);
    // Aligned right, ending at x 160, while the text for the new balance starts at x 180, so the
    // two face each other whatever their length.
    add(page, colourLabel(ExchangeShopRules::beforeText(balanceBefore_), 15, 2, kResultBeforeAt), kZPanelText,
        kTagResultBefore);
    // The second argument is the signed change: from 1000 to 700 it is 700 - 1000 = -300. It is
    // widened to 64 bits before subtracting, because the difference of two 32-bit balances may not
    // fit in 32 bits.
    add(page,
        colourLabel(ExchangeShopRules::afterText(result_.point, static_cast<int64_t>(result_.point) - balanceBefore_),
                    15, 0, kResultAfterAt),
        kZPanelText, kTagResultAfter);
    add(page, textLabel(std::to_string(result_.point), 15, kBalanceAt, kCentre), kZTopLabel, kTagResultBalance);
    // The picture: a card at box 2, an item or bath item at box 3.
    SceneExchangeRules::Download picture;
    int box = kResultBoxItem;
    if (fairy) {
        picture.type = RESOURCE_TYPE_CARD;
        picture.name = UtilFunc::getMasterFairyFilename(result_.content_id, UtilFunc::CARD_SIZE_L3, 0);
        box = kResultBoxCard;
    } else {
        // Only the type and id are filled in, as stripPicture reads nothing else. This keeps the
        // file names in one place instead of building them here again.
        SceneExchangeRules::HTTP_INFO_REWARD as;
        as.content_type = kind == 2 ? SceneExchangeRules::kBathItem : SceneExchangeRules::kItem;
        as.item.id = result_.content_id;
        picture = SceneExchangeRules::stripPicture(as);
    }
    if (kite::Sprite* s = offerPicture(picture)) {
        // The layout box gives the position only; the picture is a node of its own with its own
        // tag.
        s->setPosition(boxAt(page, table, box));
        page->addChild(s, kZPanelText - 1, kTagResultPicture);
    }
    // Switched after all nodes exist, because show ignores a tag that is not there yet. At most
    // one of the three titles below remains visible.
    show(page, kResultBoxNever, false);
    show(page, kResultBoxItems, kind == 1);
    show(page, kResultBoxCards, kind == 0);
    show(page, kTagResultBath, kind == 2);
}

// ---------------------------------------------------------------- the card detail

void SceneExchange::pushFairyDetail(kite::Ref*) {
    const HTTP_INFO_REWARD* offer = selectedOffer();
    // Nothing opens without a selected offer, or while the popup or another detail holds the touch
    // lock.
    if (!offer || locked_) return;
    removeChildByTag(kLayerDetail, true);
    // Recorded before the new panel is added: its buttons keep their touch.
    touchLock_->beginInteractionExclusiveControl(true, kLayerDetail, this);
    // The same flag as for the popup, so only one of the two can hold the lock, and detailGone
    // knows it has one to end.
    locked_ = true;
    kite::LayerColor* layer = kite::LayerColor::create(kite::Color4B(0, 0, 0, 0));
    CardDetail* detail = CardDetail::create();
    // The lock was taken before the nodes were created, so a failed creation has to give it back
    // here, or the shop would stay without touch.
    if (!layer || !detail) {
        touchLock_->endInteractionExclusiveControl();
        locked_ = false;
        return;
    }
    addChild(layer, kLayerDetail, kLayerDetail);
    detail->createUI(CardDetail::kCloseOnly, this, menu_selector(SceneExchange::closeFairyDetail));
    layer->addChild(detail, 0, kTagDetail);
    setDimmed(true);
    // Without a master card the panel still opens, just without the card's data, and can be closed
    // as usual.
    if (const FairyCardInfo* master = UtilFunc::Get_MasterFairy(offer->fairy.id)) detail->updateInfo(*master, 0);
    detail->setVisible(true);
    detail->moveIn();
}

// Does nothing when no detail is open. The lock and the dimming are kept until moveOut has
// finished and calls detailGone.
void SceneExchange::closeFairyDetail(kite::Ref*) {
    CardDetail* detail = getCardDetail();
    if (!detail) return;
    detail->moveOut(kite::CallFunc::create(this, callfunc_selector(SceneExchange::detailGone)));
}

// Removing the layer also removes the detail panel inside it. As in popupGone, the lock is ended
// only if locked_ says it is held.
void SceneExchange::detailGone() {
    removeChildByTag(kLayerDetail, true);
    if (locked_) touchLock_->endInteractionExclusiveControl();
    locked_ = false;
    setDimmed(false);
}

}  // namespace mivet
