/*
 * Builds a popup that shows one stored deck and the details of a chosen card. createUI clears the
 * view, draws the layout table into a panel layer, puts buttons over its boxes, then adds the
 * detail rows and totals as siblings of that panel. Tapping a card runs selectCard, which moves
 * the visible frame and calls updateCardDetail to refill the labels made earlier. The parts find
 * one another by child tag, so createUI has to run first; before it the lookups give null and are
 * skipped.
 */
#include "Widgets/MypageDeckView.h"

#include <cstdio>
#include <string>

#include "Common/OrderTableDisplay.h"
#include "Common/UserDeck.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "Resources/ResourceManager.h"
#include "Widgets/CardPicture.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/RarityLimitBreak.h"
#include "Widgets/WidgetSound.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"

namespace {

// The detail rows: y, caption, caption width, value size, colour.
struct DetailRow {
    float y;
    // Null for row 0, which then gets no caption label.
    const char* caption;
    float captionWidth;
    float size;
    kite::Color3B colour;
};
// The row index is also the value label's tag and the index into texts in updateCardDetail, so
// reordering rows means changing both.
const DetailRow kDetailRows[MypageDeckView::kRows] = {
    {440, nullptr, 30, 10, {255, 255, 255}},  {417, "Lv", 30, 9.5f, {255, 255, 255}},
    {406, "コスト", 30, 9.5f, {255, 255, 255}}, {395, "攻撃", 30, 9.5f, {255, 255, 255}},
    {384, "H P", 30, 9.5f, {255, 255, 255}},  {373, "L", 20, 10, {126, 255, 0}},
    {358, "秘", 20, 10, {255, 127, 1}},       {343, "S", 20, 10, {255, 228, 0}},
};
constexpr float kRowX = 120;
constexpr float kCaptionSize = 9.5f;
constexpr float kTotalsY = 307, kDeckHpX = 233, kDeckAtkX = 110;
constexpr float kSkillX = 88, kSkillY = 285;
constexpr float kLineX = 240, kLineHpY = 218, kLineAtkY = 230, kLineCostY = 243, kLinePitch = 62;
constexpr float kRarityX = 233, kRarityY = 100;
// The element marks of lines 0, 1, 2 (mark k is box first + k).
constexpr int kMarkBoxes[UserDeck::kLines] = {21, 18, 15};
constexpr int kHiddenRows[] = {27, 28, 29};
constexpr int kCloseSE = 3;

kite::LabelTTF* leftLabel(const std::string& text, float size, const kite::Vec2& anchor) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setHorizontalAlignment(kite::kTextAlignmentLeft);
    return l;
}

std::string ratio(int a, int b) {
    // Two ints of up to 11 characters, the slash and the terminator need 24 bytes, so 32 cannot
    // truncate.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", a, b);
    return text;
}

}  // namespace

// The view comes back empty; createUI fills it.
MypageDeckView* MypageDeckView::create() {
    auto* view = new MypageDeckView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

int MypageDeckView::lineMark(int middleUserFairyId, int element) {
    if (middleUserFairyId <= 0) return -1;
    return element >= 0 && element <= 2 ? element : -1;
}

kite::Node* MypageDeckView::panelBox(int tag) const {
    kite::Node* panel = getChildByTag(kTagPanel);
    return panel ? panel->getChildByTag(tag) : nullptr;
}

void MypageDeckView::createUI(SpriteButton::Data button) {
    createUI(button, gameData::getInstance()->getUserDeck()->mainDeckIndex);
}

void MypageDeckView::createUI(SpriteButton::Data button, int deckIndex) {
    // Clearing first lets createUI run again for another deck without leaving two children under
    // one tag.
    removeAllChildrenWithCleanup(true);
    deckIndex_ = deckIndex;
    // No slot is chosen by building; the detail values stay blank until selectCard or
    // updateCardDetail runs.
    selected_ = -1;
    // A copy for this build; buildTotals and updateCardDetail go back to the game state
    // themselves.
    const UserDeck decks = *gameData::getInstance()->getUserDeck();
    const bool valid = UserDeck::validDeck(deckIndex);

    // 2. The panel: frame and layout.
    kite::Layer* panel = kite::Layer::create();
    if (!panel) return;
    addChild(panel, 0, kTagPanel);
    if (kite::Layer* frame = UtilFunc::makeWindow(kFrameHeight, UtilFunc::COMMON_WINDOW_FRAME_NORMAL)) {
        // The frame's y is (480 - 436) / 2 + 13 = 35.
        frame->setPosition(kite::Vec2((320 - UtilFunc::kCommonWindowWidth) / 2, (480.0f - kFrameHeight) / 2 + 13));
        panel->addChild(frame, 0);
    }
    // The member is filled, not a local, because updateCardDetail later needs the picture box's
    // position and z order from it.
    OrderTable& table = table_;
    table.Load_IniFile(kLayout);
    // The types must be zeroed between loading and Display, or these rows would be drawn; the
    // bound check allows for a shorter table.
    for (int row : kHiddenRows)
        if (row < table.NumData) table.Data[row].Type = 0;
    OrderTableDisplay::Display(table, panel);

    // 3. The caller's button and the close button in place of their boxes.
    auto replace = [&](int box, SpriteButton::Data data, int se) {
        if (box >= table.NumData || table.Data[box].Type == 0) return;
        panel->removeChildByTag(table.Data[box].Tag, true);
        SpriteButton* b = SpriteButton::createUI(panel, table.Data[box], data);
        if (b && se >= 0) b->setSE(se);
    };
    replace(kBoxButton, button, -1);
    SpriteButton::Data closeData;
    closeData.target = this;
    closeData.selector = menu_selector(MypageDeckView::close);
    replace(kBoxClose, closeData, kCloseSE);

    // 4. Card buttons on the filled slots' boxes.
    const kite::SEL_MenuHandler selects[UserDeck::kSlots] = {
        menu_selector(MypageDeckView::selectCard1), menu_selector(MypageDeckView::selectCard2),
        menu_selector(MypageDeckView::selectCard3), menu_selector(MypageDeckView::selectCard4),
        menu_selector(MypageDeckView::selectCard5), menu_selector(MypageDeckView::selectCard6),
        menu_selector(MypageDeckView::selectCard7), menu_selector(MypageDeckView::selectCard8),
        menu_selector(MypageDeckView::selectCard9)};
    for (int slot = 0; slot < UserDeck::kSlots; ++slot) {
        // Boxes run backwards: slot 0 is box 14 and slot 8 is box 6.
        const int box = kBoxFirstSlot - slot;
        // valid is tested first so that decks.slot is not called with a bad deck index.
        if (!valid || box >= table.NumData || !UtilFunc::isEnableDeckSub(decks.slot(deckIndex, slot))) continue;
        const std::string file = UtilFunc::getFairyFilename(decks.slot(deckIndex, slot).userFairyId, UtilFunc::CARD_SIZE_T1);
        SpriteButton::Data data;
        data.target = this;
        data.selector = selects[slot];
        SpriteButton* b = SpriteButton::createUIFromExcelRM(file.c_str(), table.Data[box], data, RESOURCE_TYPE_CARD);
        if (!b) continue;
        b->setSE(WidgetSound::kTapSE);
        b->setScale(kCardScale);
        // Unlike the two swapped buttons, the box node under a card stays, since selectCard shows
        // and hides it as the selection frame.
        panel->addChild(b, kCardZ);
    }

    // 5. Each line's mark for its middle card's stored element.
    for (int line = 0; line < UserDeck::kLines; ++line) {
        const UserDeckSub middle = valid ? decks.slot(deckIndex, line * UserDeck::kColumns + 1) : UserDeckSub();
        const int mark = lineMark(middle.userFairyId, middle.element);
        for (int k = 0; k < 3; ++k)
            if (kite::Node* n = panel->getChildByTag(kMarkBoxes[line] + k)) n->setVisible(k == mark);
    }

    // 6-8. Detail rows and totals.
    buildDetailLayer();
    buildTotals();
}

void MypageDeckView::buildDetailLayer() {
    kite::Layer* detail = kite::Layer::create();
    if (!detail) return;
    addChild(detail, 0, kTagDetail);
    for (int row = 0; row < kRows; ++row) {
        const DetailRow& r = kDetailRows[row];
        if (r.caption) {
            if (kite::LabelTTF* caption = leftLabel(r.caption, kCaptionSize, kite::Vec2(0, 0))) {
                caption->setColor(r.colour);
                caption->setPosition(kite::Vec2(kRowX, r.y));
                detail->addChild(caption, 0, kTagCaption + row);
            }
        }
        if (kite::LabelTTF* value = leftLabel("", r.size, kite::Vec2(0, 0))) {
            // Values start right of their captions: x is 120 + 30 = 150 for rows 0 to 4 and 120 +
            // 20 = 140 for the skill rows.
            value->setPosition(kite::Vec2(kRowX + r.captionWidth, r.y));
            detail->addChild(value, 0, row);
            // The name label below takes this exact spot; the hidden label still receives the name
            // as text, readable through getCardDetailText(0).
            if (row == 0) value->setVisible(false);
        }
    }
    if (FairyNameLabel* name = FairyNameLabel::create()) {
        name->setPosition(kite::Vec2(kRowX + kDetailRows[0].captionWidth, kDetailRows[0].y));
        detail->addChild(name, 300, kTagName);
    }
}

void MypageDeckView::buildTotals() {
    gameData* gd = gameData::getInstance();
    const bool valid = UserDeck::validDeck(deckIndex_);
    // A bad deck index shows zero totals instead of querying the game state.
    const int hp = valid ? gd->getDeckTotalHP(deckIndex_) : 0;
    const int attack = valid ? gd->getDeckTotalATK(deckIndex_) : 0;
    if (kite::LabelTTF* l = leftLabel(std::to_string(hp), 14, kite::Vec2(0, 0))) {
        l->setPosition(kite::Vec2(kDeckHpX, kTotalsY));
        addChild(l, 1, kTagDeckHp);
    }
    if (kite::LabelTTF* l = leftLabel(std::to_string(attack), 14, kite::Vec2(0, 0))) {
        l->setPosition(kite::Vec2(kDeckAtkX, kTotalsY));
        addChild(l, 1, kTagDeckAtk);
    }
    std::string skill;
    if (valid && UtilFunc::isEnableDeckSub(gd->getUserDeck()->slot(deckIndex_, 1))) {
        const FairyCardInfo* leader = UtilFunc::getFairyParam(gd->getUserDeck()->slot(deckIndex_, 1).userFairyId);
        skill = UtilFunc::Get_FairySkillDesc(*leader, UtilFunc::SKILL_TYPE_LEADER);
    }
    // Anchored at half height, so the text is centred vertically on kSkillY.
    if (kite::LabelTTF* l = leftLabel(skill, 10, kite::Vec2(0, 0.5f))) {
        l->setPosition(kite::Vec2(kSkillX, kSkillY));
        addChild(l, 1, kTagLeaderSkill);
    }
    for (int line = 0; line < UserDeck::kLines; ++line) {
        const LineInfo info = getLineInfo(line);
        const float down = kLinePitch * static_cast<float>(line);
        const struct {
            std::string text;
            float y;
            int tag;
        } labels[] = {{std::to_string(info.hp), kLineHpY - down, kTagLineHp + line},
                      {std::to_string(info.attack), kLineAtkY - down, kTagLineAtk + line},
                      {ratio(info.cost, UtilFunc::Get_LineCost(line)), kLineCostY - down, kTagLineCost + line}};
        for (const auto& t : labels) {
            if (kite::LabelTTF* l = leftLabel(t.text, 11.5f, kite::Vec2(0, 0))) {
                l->setPosition(kite::Vec2(kLineX, t.y));
                addChild(l, 1, t.tag);
            }
        }
    }
}

MypageDeckView::LineInfo MypageDeckView::getLineInfo(int line) const {
    LineInfo info;
    // A bad deck or line gives the zeros of a fresh LineInfo.
    if (!UserDeck::validDeck(deckIndex_) || line < 0 || line >= UserDeck::kLines) return info;
    gameData* gd = gameData::getInstance();
    info.hp = gd->getDeckLineHP(deckIndex_, line);
    info.attack = gd->getDeckLineATK(deckIndex_, line);
    info.cost = gd->getDeckLineCST(deckIndex_, line);
    return info;
}

kite::LabelTTF* MypageDeckView::getCardDetailText(int tag) const {
    kite::Node* detail = getChildByTag(kTagDetail);
    // Null before createUI has run, for an unused tag, or when the child is not a text label.
    return detail ? dynamic_cast<kite::LabelTTF*>(detail->getChildByTag(tag)) : nullptr;
}

void MypageDeckView::selectCard(int slot) {
    // An invalid slot leaves the previous selection and detail as they were.
    if (!UserDeck::validSlot(slot)) return;
    selected_ = slot;
    // Every slot's frame is set, so the earlier one goes dark without being remembered; this also
    // hides the frames the layout drew.
    for (int s = 0; s < UserDeck::kSlots; ++s)
        if (kite::Node* frame = panelBox(kBoxFirstSlot - s)) frame->setVisible(s == slot);
    updateCardDetail(slot);
}

// Refills the detail area without touching selected_ or the frames, so a caller wanting those in
// step uses selectCard.
void MypageDeckView::updateCardDetail(int slot) {
    if (!UserDeck::validSlot(slot)) return;
    const UserDeck& decks = *gameData::getInstance()->getUserDeck();
    const UserDeckSub value = UserDeck::validDeck(deckIndex_) ? decks.slot(deckIndex_, slot) : UserDeckSub();
    const bool filled = UtilFunc::isEnableDeckSub(value);
    // card stays null for an empty slot or a bad deck, and that one test picks the placeholder
    // text, the unknown picture and no rarity below.
    const FairyCardInfo* card = filled ? UtilFunc::getFairyParam(value.userFairyId) : nullptr;

    // 1. The texts.
    std::string texts[kRows];
    if (card) {
        texts[0] = card->name;
        texts[1] = ratio(card->level, card->maxLevel);
        texts[2] = std::to_string(card->cost);
        texts[3] = std::to_string(card->attack);
        texts[4] = std::to_string(card->hp);
        texts[5] = UtilFunc::Get_FairySkillName(*card, UtilFunc::SKILL_TYPE_LEADER, false);
        texts[6] = UtilFunc::Get_FairySkillName(*card, UtilFunc::SKILL_TYPE_UNIQUE, false);
        texts[7] = UtilFunc::Get_FairySkillName(*card, UtilFunc::SKILL_TYPE_FREE, false);
    } else {
        // Starts at row 1: an empty slot has a blank name, while the other rows read "--".
        for (int row = 1; row < kRows; ++row) texts[row] = "--";
    }
    for (int row = 0; row < kRows; ++row)
        if (kite::LabelTTF* l = getCardDetailText(row)) l->setString(texts[row].c_str());
    if (kite::Node* detail = getChildByTag(kTagDetail)) {
        if (auto* name = dynamic_cast<FairyNameLabel*>(detail->getChildByTag(kTagName))) {
            if (card) name->setCardInfo(*card, FairyNameLabel::kTwoLinesLeft, 10, 1, 1);
            else name->setCardInfo("", "", FairyNameLabel::kTwoLinesLeft, 10, 1, 1);
        }
    }

    // 2-4. The big picture, the place boxes and the rarity.
    kite::Node* panel = getChildByTag(kTagPanel);
    if (!panel) return;
    const OrderTable& table = table_;
    if (kBoxPicture < table.NumData) {
        kite::Vec2 at = table.Get_Position(kBoxPicture);
        int z = table.Get_ZOrder(kBoxPicture);
        // The first time, the old node is the box the layout drew; later it is the previous
        // picture under the same tag. Its place and z order carry over, and the table's values
        // serve when no such node is left.
        if (kite::Node* old = panel->getChildByTag(kBoxPicture)) {
            at = old->getPosition();
            z = old->getZOrder();
            panel->removeChild(old, true);
        }
        const std::string file = card ? UtilFunc::getFairyFilename(*card, UtilFunc::CARD_SIZE_L3) : kUnknownPicture;
        if (kite::Sprite* picture = CardPicture::sprite(file.c_str(), true)) {
            picture->setPosition(at);
            picture->setScale(kPictureScale);
            panel->addChild(picture, z, kBoxPicture);
        }
    }
    // Slot 1 leads the whole deck, while 4 and 7 lead just their own lines, so at most one of
    // these two boxes shows.
    if (kite::Node* n = panel->getChildByTag(kBoxDeckLeader)) n->setVisible(slot == 1);
    if (kite::Node* n = panel->getChildByTag(kBoxLineLeader)) n->setVisible(slot == 4 || slot == 7);
    if (kite::Node* holder = panel->getChildByTag(kBoxRarity)) {
        // Removed before the card test, so repeated taps do not pile up displays and an empty slot
        // leaves the holder bare.
        holder->removeChildByTag(kTagRarity, true);
        if (card)
            if (kite::Node* rarity = RarityLimitBreak::create(*card, kite::Vec2(kRarityX, kRarityY), RarityLimitBreak::LAYOUT_STACKED))
                holder->addChild(rarity, 0, kTagRarity);
    }
}

// Children, deck index and selection all survive, so making the view visible again shows the same
// state.
void MypageDeckView::close(kite::Ref*) { setVisible(false); }
