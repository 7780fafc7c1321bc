// The pre-battle panel's build (layout, pages, labels) and its filling from
// the pre-battle reply and the player's decks.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "Battle/r4BattlePvPMenu.h"
#include "Common/FairyCardInfo.h"
#include "Common/MessageFormat.h"
#include "Common/OrderTable.h"
#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Widgets/SpriteButton.h"
#include "engine/LabelAtlas.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "engine/kite.h"

namespace {

using Arg = MessageFormat::Arg;

// The page decorations taken from the panel's layout rows, in build order.
const int kTemplateTags[] = {2, 1, 0, 5, 4, 3, 10, 9, 8, 7, 6, 11, 12, 13, 14, 15, 16, 18, 31};
// Tags of children inside a page. They may repeat the panel's own tags, because a lookup by tag
// searches the children of one parent.
constexpr int kPageLeader = 18;
constexpr int kPageMarkerDefence = 11;
constexpr int kPageMarkerOffence = 12;
constexpr int kPageMarkerMain = 13;
constexpr int kLabelZ = 1000;
constexpr int kInfoZ = 300;
constexpr int kSeStart = 23;
constexpr int kSeChange = 2;
constexpr int kCardSizeLarge = 7;

// One label's look and place. A left row is anchored at its left edge, so x is where its text
// starts; the other rows keep the label's own anchor.
struct LabelRow {
    float size;
    kite::Color3B colour;
    float x, y;
    bool left;
};

const kite::Color3B kWhite(255, 255, 255);
const kite::Color3B kBlack(0, 0, 0);
const kite::Color3B kCombo(255, 228, 0);
const kite::Color3B kSkillText(156, 225, 121);

// The opponent's labels, by row: 0 name, 1 cost, 2 level, 3 defence record,
// 4 empty, 5 changes left, 6 and 7 hidden, 8 rank, 9 attack count, 10 combo
// count, 11 combo time left.
const LabelRow kInfoLabels[12] = {
    {11.5f, kWhite, 30, 344, true},  {14, kWhite, 180, 299, false},   {11.5f, kWhite, 190, 352, false},
    {14, kWhite, 84, 299, false},    {11.5f, kBlack, 105, 394, false}, {25, kWhite, 293, 235, false},
    {12, kWhite, 77, 336, false},    {12, kWhite, 166, 336, false},   {13, kWhite, 52, 410, true},
    {13, kWhite, 52, 390, true},     {10, kCombo, 124, 397, false},   {10, kCombo, 180, 397, false},
};

// A page's labels: 0 total HP, 1 total attack, 2 leader-skill name, 3 its description.
const LabelRow kDeckLabels[4] = {
    {15, kWhite, 255, 177, false},
    {15, kWhite, 162, 177, false},
    {9, kWhite, 148, 153, true},
    {9, kSkillText, 112, 138, true},
};

// Codes other than 0, 1 and 2 give the blank icon; buildPage passes -1 on purpose for an empty
// slot.
const char* elementIcon(int element) {
    switch (element) {
        case 0: return "btl_Lico_pw.png";
        case 1: return "btl_Lico_tk.png";
        case 2: return "btl_Lico_sp.png";
        default: return "btl_Lico_blank.png";
    }
}

kite::Sprite* picture(const char* name) { return OrderTableDisplay::createSprite(name); }

// Makes an empty label whose text is set later, found by its tag. leftAnchor05 matters for left
// rows alone: true puts y at the middle of the text, false at its bottom edge.
kite::LabelTTF* makeLabel(const LabelRow& row, int tag, bool leftAnchor05) {
    kite::LabelTTF* l = kite::LabelTTF::create("", "Arial", row.size);
    if (!l) return nullptr;
    l->setColor(row.colour);
    if (row.left) {
        l->setHorizontalAlignment(kite::kTextAlignmentLeft);
        l->setAnchorPoint(leftAnchor05 ? kite::Vec2(0, 0.5f) : kite::Vec2(0, 0));
    }
    l->setPosition(kite::Vec2(row.x, row.y));
    l->setTag(tag);
    return l;
}

std::string number(int v) { return std::to_string(v); }

}  // namespace

// Null also means that no node has the tag, and nothing is changed then, so the caller can decide
// what happens to a stale picture. Scale and visibility are not carried over: a caller that needs
// a scale sets it on the new picture.
kite::Node* r4BattlePvPMenu::replaceNode(kite::Node* parent, int tag, kite::Node* pic) {
    if (!parent || !pic) return nullptr;
    kite::Node* old = parent->getChildByTag(tag);
    if (!old) return nullptr;
    pic->setPosition(old->getPosition());
    // Position and z are read before the removal, since the old node may be destroyed by it.
    const int z = old->getZOrder();
    parent->removeChild(old, true);
    parent->addChild(pic, z, tag);
    return pic;
}

// Null before buildLabels has run or when that label could not be made, so callers test the
// result.
kite::LabelTTF* r4BattlePvPMenu::infoLabel(int row) const {
    kite::Node* info = getChildByTag(kTagInfoLayer);
    return info ? dynamic_cast<kite::LabelTTF*>(info->getChildByTag(row)) : nullptr;
}

// ---- the build

void r4BattlePvPMenu::Create_UI() {
    gameData* gd = gameData::getInstance();
    // A copy: the page cards, element icons and leader-skill texts come from it, while fillDecks
    // reads markers and totals from the live game state.
    decks_ = *gd->getUserDeck();
    // A stored index outside the decks falls back to deck 0, which keeps later slot and page
    // lookups in range.
    currentDeck_ = targetDeck_ = UserDeck::validDeck(decks_.offensiveDeckIndex) ? decks_.offensiveDeckIndex : 0;
    setTouchEnabled(true);
    built_ = true;

    OrderTable table;
    table.Load_IniFile(kLayout);  // without it: the pages, labels and flags, no pictures
    table.Display(this);
    if (kite::Node* leader = getChildByTag(kTagLeader)) leader->setScale(0.7f);

    for (int tag : {kTagStart, kTagChange}) {
        for (int i = 0; i < table.NumData; ++i) {
            const OT_INFO& row = table.Data[i];
            // The first usable row of the tag becomes the button. The picture Display made for it
            // is removed first, so that the tag does not lead to a plain picture.
            if (row.Tag != tag || row.Type == 0) continue;
            removeChildByTag(tag, true);
            SpriteButton::Data data;
            data.target = this;
            data.selector = tag == kTagStart ? menu_selector(r4BattlePvPMenu::startBattle)
                                             : menu_selector(r4BattlePvPMenu::change);
            SpriteButton* b = SpriteButton::createUI(this, row, data);
            if (b) b->setSE(tag == kTagStart ? kSeStart : kSeChange);
            break;
        }
    }

    // The panel's own nodes of the template rows: the pages take tags 0 to
    // 4 too, so they are set aside before any page is added.
    std::vector<kite::Node*> templates;
    // Gathered in a separate list because removing children during this walk would change the
    // container being walked.
    for (kite::Node* child : getChildren())
        for (int t : kTemplateTags)
            if (child->getTag() == t) templates.push_back(child);

    for (int p = 0; p < UserDeck::kDecks; ++p) buildPage(table, p);
    // Removed by pointer, not by tag: tags 0 to 4 now belong to the pages as well, and a removal
    // by tag could take a page.
    for (kite::Node* n : templates) removeChild(n, true);

    // The labels follow once the templates are gone, so that tag 5 leads to the info layer and not
    // to the picture that had the same tag.
    buildLabels();
    updateDeckPos(false);
    scheduleUpdate();
}

void r4BattlePvPMenu::buildPage(const OrderTable& table, int deck) {
    kite::Layer* page = kite::Layer::create();
    if (!page) return;
    addChild(page, kPageZ, deck);
    // Sprites are made anew from the table rows, so each page owns its decorations and the panel's
    // template nodes can be dropped afterwards. Just the first usable row of a tag counts.
    for (int t : kTemplateTags) {
        for (int i = 0; i < table.NumData; ++i) {
            const OT_INFO& row = table.Data[i];
            if (row.Tag != t || row.Type == 0) continue;
            if (kite::Sprite* s = picture(row.Filename)) {
                s->setPosition(table.Get_Position(i));
                page->addChild(s, table.Get_ZOrder(i), t);
            }
            break;
        }
    }
    // The deck leader's card, in place of its placeholder.
    if (kite::Node* placeholder = page->getChildByTag(kPageLeader)) {
        // Slot 1 holds the deck's leader. If it is empty, or its card cannot be loaded, the
        // placeholder still goes and the page shows no card.
        const UserDeckSub& leader = decks_.slot(deck, 1);
        if (UtilFunc::isEnableDeckSub(leader)) {
            std::string name = UtilFunc::getFairyFilename(leader.userFairyId, kCardSizeLarge);
            if (kite::Sprite* card = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, name.c_str())) {
                card->setScale(0.5f);
                card->setPosition(placeholder->getPosition());
                // Card and placeholder share tag 18 for a moment, which is why the placeholder is
                // then removed by pointer.
                page->addChild(card, placeholder->getZOrder(), kPageLeader);
            }
        }
        page->removeChild(placeholder, true);
    }
    // One of the five indicators stays visible: deck 3 shows tag 10 - 3 = 7.
    for (int t = 6; t <= 10; ++t)
        if (kite::Node* n = page->getChildByTag(t)) n->setVisible(t == 10 - deck);
    for (int line = 0; line < UserDeck::kLines; ++line) {
        const UserDeckSub& leader = decks_.slot(deck, line * 3 + 1);
        const char* icon = UtilFunc::isEnableDeckSub(leader) ? elementIcon(leader.element) : elementIcon(-1);
        replaceNode(page, 5 - line, picture(icon));
    }
}

void r4BattlePvPMenu::buildLabels() {
    kite::Node* info = kite::Node::create();
    if (info) {
        addChild(info, kInfoZ, kTagInfoLayer);
        for (int r = 0; r < 12; ++r)
            if (kite::LabelTTF* l = makeLabel(kInfoLabels[r], r, false)) info->addChild(l, kLabelZ, r);
    }
    for (int p = 0; p < UserDeck::kDecks; ++p) {
        kite::Node* page = getPage(p);
        // A page that could not be made gets no label layer, and fillDecks skips such a deck for
        // the same reason.
        kite::Node* layer = page ? kite::Node::create() : nullptr;
        if (!layer) continue;
        page->addChild(layer, kInfoZ, kTagPageInfo);
        for (int r = 0; r < 4; ++r)
            if (kite::LabelTTF* l = makeLabel(kDeckLabels[r], r, true)) layer->addChild(l, 0, r);
    }
}

// ---- the filling

void r4BattlePvPMenu::setInfo(HTTP_PRE_BATTLE info) {
    info_ = info;
    // Before Create_UI there are no nodes to fill, so the record is merely kept.
    if (!built_) return;
    fillOpponent();
    fillResultIcon();
    fillDecks();
}

int r4BattlePvPMenu::secondsLeft() const {
    // A missing end time counts as 0, which makes the result minus the current clock time, far
    // below 1, so the combo reads as over. An end 90 seconds ahead of the device clock gives 90.
    const long long end = info_.combo_end_at > 0 ? info_.combo_end_at : 0;
    return static_cast<int>(end - static_cast<long long>(std::time(nullptr)));
}

void r4BattlePvPMenu::fillOpponent() {
    const HTTP_PRE_BATTLE_TARGET_USER& t = info_.target_user;
    {
        const std::string name = UtilFunc::getMasterFairyFilename(t.deck_leader_fairy_id, kCardSizeLarge,
                                                                  t.limit_break_count);
        kite::Sprite* card = ResourceManager::loadSprite(RESOURCE_TYPE_CARD, name.c_str());
        if (card) card->setScale(0.615f);
        // Null here means no card picture or no node to replace. A hidden node keeps its place, so
        // the next reply whose card loads can still take over its position and z.
        if (!replaceNode(this, kTagLeader, card))
            if (kite::Node* old = getChildByTag(kTagLeader)) old->setVisible(false);  // no stale opponent
    }
    const int lines[3] = {t.line1_trademark, t.line2_trademark, t.line3_trademark};
    for (int k = 0; k < 3; ++k) replaceNode(this, 44 - k, picture(elementIcon(lines[k])));

    auto set = [this](int row, const std::string& text) {
        if (kite::LabelTTF* l = infoLabel(row)) l->setString(text);
    };
    set(0, !t.name.empty() ? t.name : t.npc_name);
    set(1, number(t.deck_cst));
    set(2, number(t.level));
    set(3, MessageFormat::fill(r4MessageManager::Get_Message(1032), "%d勝%d敗",
                               {Arg(t.deffense_win), Arg(t.deffense_lose)}));
    set(5, " " + number(info_.change_count));
    set(6, "??????");
    set(7, "??????");
    set(8, info_.current_rank_name);
    set(9, MessageFormat::fill(r4MessageManager::Get_Message(1211), "%d次", {Arg(info_.total_attack_count)}));

    if (SpriteButton* b = button(kTagChange)) b->setTouchEnable(info_.change_count > 0, true);
    changeEnabled_ = info_.change_count > 0;

    // A combo is shown from 2 up and with at least one whole second left; otherwise rows 10 and 11
    // are both hidden.
    const bool combo = secondsLeft() >= 1 && info_.combo >= 2;
    if (combo) set(10, MessageFormat::fill(r4MessageManager::Get_Message(1212), "%d連擊中", {Arg(info_.combo)}));
    for (int row : {10, 11})
        if (kite::LabelTTF* l = infoLabel(row)) l->setVisible(combo);
    updateComboTimer();

    char emblem[40];
    // The rank is padded to two digits: rank 7 loads cmm_emblem_07.png.
    std::snprintf(emblem, sizeof emblem, "cmm_emblem_%02d.png", info_.current_rank_id);
    replaceNode(this, kTagEmblem, ResourceManager::loadSprite(RESOURCE_TYPE_SSP_IMAGE, emblem));
}

void r4BattlePvPMenu::fillResultIcon() {
    // The old streak number goes first, before any early return, so that it cannot outlive the
    // reply it belonged to.
    removeChildByTag(kTagStreak, true);
    kite::Node* node = getChildByTag(kTagResultIcon);
    if (!node) return;
    const char* icon = "btl_ico_firstwin.png";
    bool streak = false;
    // A rank_up_count of 1 outranks a winning streak: with win_count 3 as well, the rank icon is
    // shown and no number. With neither, the first-win icon stays.
    if (info_.rank_up_count == 1) {
        icon = info_.last_rank ? "btl_ico_losereset.png" : "btl_ico_rankup.png";
    } else if (info_.win_count > 0) {
        icon = "btl_ico_rensyou.png";
        streak = true;
    }
    // Taken before replaceNode removes the node, because the streak number is placed relative to
    // it.
    const kite::Vec2 at = node->getPosition();
    const int z = node->getZOrder();
    kite::Sprite* s = picture(icon);
    // Without the picture the old icon is hidden, not left showing the previous reply's result,
    // and no streak number is added.
    if (!s) {
        node->setVisible(false);
        return;
    }
    replaceNode(this, kTagResultIcon, s);
    if (!streak) return;
    // The number counts one beyond the wins so far: win_count 3 shows 4.
    const std::string count = number(info_.win_count + 1);
    if (kite::LabelAtlas* n = kite::LabelAtlas::create(count.c_str(), "font30.png", 14, 14, 42)) {
        n->setScale(1.0f);
        // Anchored at its right edge, so a longer number grows to the left and its end stays 5
        // points left of the icon's position.
        n->setAnchorPoint(kite::Vec2(1, 0.5f));
        n->setPosition(kite::Vec2(at.x - 5, at.y - 9));
        addChild(n, z + 1, kTagStreak);
    }
}

void r4BattlePvPMenu::fillDecks() {
    gameData* gd = gameData::getInstance();
    const UserDeck& now = *gd->getUserDeck();
    for (int i = 0; i < UserDeck::kDecks; ++i) {
        kite::Node* page = getPage(i);
        kite::Node* layer = page ? page->getChildByTag(kTagPageInfo) : nullptr;
        if (!layer) continue;
        if (kite::Node* m = page->getChildByTag(kPageMarkerMain)) m->setVisible(i == now.mainDeckIndex);
        if (kite::Node* m = page->getChildByTag(kPageMarkerOffence)) m->setVisible(i == now.offensiveDeckIndex);
        if (kite::Node* m = page->getChildByTag(kPageMarkerDefence)) m->setVisible(i == now.defensiveDeckIndex);
        auto set = [layer](int row, const std::string& text) {
            if (auto* l = dynamic_cast<kite::LabelTTF*>(layer->getChildByTag(row))) l->setString(text);
        };
        set(0, number(gd->getDeckTotalHP(i)));
        set(1, number(gd->getDeckTotalATK(i)));
        // The leader comes from the copy made in Create_UI, which the page's card was built from
        // too, so card and skill text agree. An empty slot leaves rows 2 and 3 untouched.
        const UserDeckSub& leader = decks_.slot(i, 1);
        if (UtilFunc::isEnableDeckSub(leader)) {
            const FairyCardInfo* card = UtilFunc::getFairyParam(leader.userFairyId);
            set(2, UtilFunc::Get_FairySkillName(*card, 0, true));
            set(3, UtilFunc::Get_FairySkillDesc(*card, 0));
        }
    }
}

void r4BattlePvPMenu::updateComboTimer() {
    kite::LabelTTF* label = infoLabel(11);
    // Without a running combo the label keeps its text; fillOpponent has hidden the row in that
    // case.
    if (!label || info_.combo <= 1 || info_.combo_end_at <= 0) return;
    const int left = secondsLeft();
    std::string text;
    if (left < 1 || info_.combo_end_at < 1) {
        text = r4MessageManager::Get_Message(1214);
    } else {
        // Minutes wrap at 60, so whole hours are not shown: 125 seconds and 3725 seconds both read
        // 02:05.
        text = MessageFormat::fill(r4MessageManager::Get_Message(1213), "剩餘 %02d:%02d",
                                   {Arg(left / 60 % 60), Arg(left % 60)});
    }
    if (text.size() > 31) {
        // The text is cut to at most 31 bytes. Bytes of the form 10xxxxxx continue a UTF-8
        // character, so the cut steps back to a lead byte: a three-byte character at offsets 30 to
        // 32 is dropped whole and 30 bytes remain.
        size_t n = 31;  // never half a character
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        text.resize(n);
    }
    // Compared first, so that repeated calls within the same second leave the label alone.
    if (label->getString() != text) label->setString(text);
}
