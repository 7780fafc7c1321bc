/*
 * Builds the battle pop-up that shows one line of a side's cards with their totals, bonuses and
 * skills. Opening it picks the line, copies that line's cards into three columns, displays the
 * layout in a fresh layer, and then runs drawing steps that find their nodes in the layer by tag.
 * The column number ties a copied card to its tags and its block of text. Skill state comes from
 * the scene's calculator, which takes an index into the live card list, so a column is first
 * mapped back to that index. The choices of line, totals and button are rules on plain values that
 * touch no nodes.
 */
#include "Battle/r4BattleSkillWindow.h"

#include <cstdio>
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUserDataManager.h"
#include "Battle/r4BattleCal.h"
#include "Common/OrderTable.h"
#include "Common/OrderTableDisplay.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Manager/r4MessageManager.h"
#include "Resources/ResourceManager.h"
#include "Scene/SceneBattle.h"
#include "Widgets/FairyNameLabel.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TutorialLayer.h"
#include "engine/kite.h"

namespace {

const kite::Color3B kWhite(255, 255, 255);
const kite::Color3B kBonus(255, 102, 153);
const kite::Color3B kTurns(255, 228, 0);
const kite::Color3B kDescription(26, 230, 248);
const kite::Color3B kDead(95, 95, 95);
constexpr int kStunAnimation = 184;
// Text is added at this z so that it draws over siblings in the window layer with a lower z.
constexpr int kLabelZ = 1000;

// f must hold exactly one int conversion. Output longer than 47 characters is cut, never written
// past the buffer.
std::string format(const char* f, int v) {
    char b[48];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// The anchor (0, 0.5) makes x the left edge and y the vertical middle, so longer text grows to the
// right and columns stay aligned. Returns null when the label cannot be created, so callers that
// go on to style the label must check it.
kite::LabelTTF* addLabel(kite::Node* layer, const std::string& text, float size, float x, float y,
                         const kite::Color3B& colour, int tag) {
    kite::LabelTTF* l = kite::LabelTTF::create(text.c_str(), "Arial", size);
    if (!l) return nullptr;
    l->setAnchorPoint(kite::Vec2(0.0f, 0.5f));
    l->setHorizontalAlignment(kite::kTextAlignmentLeft);
    l->setPosition(x, y);
    l->setColor(colour);
    layer->addChild(l, kLabelZ, tag);
    return l;
}

}  // namespace

// Before C++17, a static constexpr array that is indexed at run time or passed as a pointer needs
// this definition outside the class. Without it the program may fail to link.
constexpr int r4BattleSkillWindow::kColumnOfPosition[3];
constexpr int r4BattleSkillWindow::kFireTags[3];
constexpr int r4BattleSkillWindow::kMarkerTags[3];
constexpr int r4BattleSkillWindow::kCardTags[3];
constexpr int r4BattleSkillWindow::kLineTags[3];
constexpr int r4BattleSkillWindow::kElementTags[3];

// ---- rules

int r4BattleSkillWindow::Shown_Line(bool enemy, const PLAYER_INFO& side) {
    return enemy || !PLAYER_INFO::validLine(side.work.line) ? side.line : side.work.line;
}

// Copies the cards of one line into columns, with columnOfPosition translating lineloc to column:
// given {0, 2, 1}, a card at lineloc 1 lands in column 2. Cards with a position or column outside
// 0 to 2 are skipped, which keeps both array accesses in range. If two cards map to one column,
// the later one in side.cards wins.
r4BattleSkillWindow::Columns r4BattleSkillWindow::Gather_Cards(const PLAYER_INFO& side, int line,
                                                               const int columnOfPosition[3]) {
    Columns c;
    for (const SB_CARD_INFO& card : side.cards) {
        if (card.line != line || card.lineloc < 0 || card.lineloc > 2) continue;
        const int column = columnOfPosition[card.lineloc];
        if (column < 0 || column > 2) continue;
        c.ids[column] = card.fairyId;
        c.cards[column] = card;
    }
    return c;
}

// Attack and HP are summed differently because hp already contains its bonus while baseAtk does
// not. A card with baseAtk 100, adjustment 20, hp 500 and baseHp 450 adds 120 to atk, 20 to
// atkBonus, 500 to hp and 50 to hpBonus. An id of -1 marks an empty column.
r4BattleSkillWindow::Totals r4BattleSkillWindow::Line_Totals(const Columns& columns) {
    Totals t;
    for (int c = 0; c < 3; ++c) {
        if (columns.ids[c] == -1) continue;
        const SB_CARD_INFO& card = columns.cards[c];
        const int bonus = r4BattleCal::Get_AtkAdjust(&card);
        t.atk += card.baseAtk + bonus;
        t.atkBonus += bonus;
        t.hp += card.hp;
        t.hpBonus += card.hp - card.baseHp;
    }
    return t;
}

// Readiness is tested first, so a ready player card gets the button and not the marker. An enemy
// card never gets a button, even when ready; it shows the marker if it has a skill.
r4BattleSkillWindow::ColumnShow r4BattleSkillWindow::Column_Show(bool enemy, bool hasSkill, bool ready) {
    if (!enemy && ready) return SHOW_FIRE_BUTTON;
    return hasSkill ? SHOW_MARKER : SHOW_NOTHING;
}

// For the player, the count gives way to the fire button once the skill is ready. The enemy has no
// button, so its count stays even then.
bool r4BattleSkillWindow::Shows_TurnsLeft(bool enemy, bool hasSkill, bool ready) {
    return hasSkill && (enemy || !ready);
}

// Places the bonus just after a total that starts at x 165, allowing half of 13 per byte of text
// plus one byte as a gap. The division is done in integers: "1234" gives 5 * 13 / 2 = 32, so x is
// 197.
float r4BattleSkillWindow::Bonus_X(const std::string& totalText) {
    const int length = static_cast<int>(totalText.size());
    return 165.0f + static_cast<float>(((length + 1) * 13) / 2);
}

// ---- the window

SceneBattle* r4BattleSkillWindow::battle() const { return dynamic_cast<SceneBattle*>(scene_); }

// Null when there is no layer or no child with that tag, so each caller checks the result before
// using it.
kite::Node* r4BattleSkillWindow::row(int tag) const { return layer_ ? layer_->getChildByTag(tag) : nullptr; }

// shown_ holds copies, so the live card is found again by place and line together. Returns -1 for
// an empty column, and also when the card has left that line since the copy was made; callers then
// skip the column.
int r4BattleSkillWindow::cardIndex(int column) const {
    if (!side_ || column < 0 || column > 2 || shown_.ids[column] == -1) return -1;
    const SB_CARD_INFO& shown = shown_.cards[column];
    for (size_t i = 0; i < side_->cards.size(); ++i)
        if (side_->cards[i].place == shown.place && side_->cards[i].line == shown.line) return static_cast<int>(i);
    return -1;
}

void r4BattleSkillWindow::Create_SkillWindow(bool enemy, PLAYER_INFO* side) {
    SceneBattle* scene = battle();
    if (!scene || !side) return;
    side_ = side;
    AppSoundPlayer::playSE(2);
    kite::Node* overlay = scene->getChildByTag(SceneBattle::kTagOverlay);
    // Opening again replaces the old window. layer_ is cleared even without an overlay, so after
    // the early return below the drawing steps see null and do nothing.
    if (layer_) {
        if (overlay) overlay->removeChild(layer_, true);
        layer_ = nullptr;
    }
    if (!overlay) return;
    layer_ = kite::LayerColor::create(kite::Color4B(0, 0, 0, 128), 480, 500);
    layer_->setAnchorPoint(kite::Vec2(0, 0));
    layer_->setPosition(0, 0);
    layer_->setVisible(true);
    overlay->setVisible(true);
    overlay->addChild(layer_, 10000000);

    // The layout goes in before the drawing steps because they look up its card holders, line
    // marks and element marks by tag.
    OrderTable table;
    table.Load_IniFile(kLayout);
    OrderTableDisplay::Display(table, layer_);

    // line_ and shown_ must be set before the display steps, which read them and do not work them
    // out again.
    line_ = Shown_Line(enemy, *side);
    shown_ = Gather_Cards(*side, line_, columns_);
    _Create_SkillButton(&table);
    _Display_CardIcon(enemy, shown_.ids, shown_.cards, &table);
    _Display_SkillButton(enemy);
    _Display_HPAtk(enemy);
    _Display_LeaderSkill(enemy);
    _Display_CardData(enemy);

    // This runs last because it needs the finished close button, which it disables so the window
    // cannot be left that way during this lesson. The step counter belongs to the scene and
    // advances on each opening in this mode, with or without a tutorial layer.
    r4TutorialInfo& tutorial = scene->Get_TutorialInfo();
    if (tutorial.Get_UniqueSkillMode()) {
        if (TutorialLayer* t = scene->Get_TutorialLayer()) {
            t->setMaskRequest(kite::Rect(225, 245, 70, 50));
            t->setMesRequest(0, 42);
            t->start();
            t->setWindowPos(2);
        }
        if (auto* close = dynamic_cast<SpriteButton*>(row(kTagClose))) close->setTouchEnable(false, true);
        scene->Clear_TutorialLocks();
        ++tutorial.step;
        scene->Change_TimeLineUserLineArrow(TIMELINE_LINE_SELECT);
        scene->Display_SelectLine();
    }
}

void r4BattleSkillWindow::_Create_SkillButton(OrderTable* table) {
    SceneBattle* scene = battle();
    if (!table || !layer_ || !scene) return;
    const OT_INFO* box = nullptr;
    for (int i = 0; i < table->NumData; ++i)
        if (table->Data[i].Tag == kTagCloseBox) box = &table->Data[i];
    struct Wiring {
        int tag;
        kite::SEL_MenuHandler selector;
    };
    // The position in kFireTags is the column, and the handler numbers do not follow it: the
    // second column calls Loc3 and the third Loc2. Keep this in step with the position-to-column
    // mapping, or a button would fire another card's skill.
    const Wiring wiring[4] = {{kFireTags[0], menu_selector(SceneBattle::Click_UnSkillLoc1)},
                              {kFireTags[1], menu_selector(SceneBattle::Click_UnSkillLoc3)},
                              {kFireTags[2], menu_selector(SceneBattle::Click_UnSkillLoc2)},
                              {kTagClose, menu_selector(SceneBattle::Close_SkillWindow)}};
    for (const Wiring& w : wiring) {
        const OT_INFO* found = nullptr;
        for (int i = 0; i < table->NumData; ++i)
            if (table->Data[i].Tag == w.tag) found = &table->Data[i];
        if (!found) continue;
        OT_INFO r = *found;
        // The close button ignores its own layout position. It is centred on a width of 320, so a
        // width of 100 gives x 110, and is set 3 units beyond the box's y + h. The change is made
        // on a copy, leaving the table as loaded.
        if (w.tag == kTagClose && box) {
            r.x = (320.0f - r.w) / 2.0f;
            r.y = box->y + box->h + 3.0f;
        }
        // Any node already holding this tag goes first, so a later lookup by tag finds the button
        // and not the layout's node.
        layer_->removeChildByTag(w.tag, true);
        SpriteButton::Data data;
        data.target = scene;
        data.selector = w.selector;
        SpriteButton* b = SpriteButton::createUI(layer_, r, data);
        if (!b) continue;
        // Fire buttons start hidden; _Display_SkillButton only ever turns them on, for skills that
        // are ready.
        b->setVisible(w.tag == kTagClose);
        if (w.tag == kFireTags[0] && scene->Is_Tutorial()) b->setTouchEnable(false, true);
    }
}

void r4BattleSkillWindow::_Display_CardIcon(bool enemy, int* ids, SB_CARD_INFO* cards, OrderTable*) {
    if (!layer_ || !side_) return;
    for (int c = 0; c < 3; ++c) {
        if (ids[c] == -1) continue;
        kite::Node* holder = row(kCardTags[c]);
        if (!holder) continue;
        const SB_CARD_INFO& card = cards[c];
        const char* name = UtilFunc::getMasterFairyFilename(card.fairyId, 1, card.limitBreakCnt);
        kite::Sprite* picture = ResourceManager::loadSprite(1, name);
        if (!picture) continue;
        // Position and z are read before the holder is removed, since removal can destroy it. The
        // picture then takes over the holder's tag. If the picture fails to load, the holder stays
        // in place.
        const kite::Vec2 at = holder->getPosition();
        const int z = holder->getZOrder();
        picture->setPosition(at);
        layer_->removeChild(holder, true);
        layer_->addChild(picture, z, kCardTags[c]);
        if (card.statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] != 0) {
            if (SSPlayer* stun = SSController::load(kStunAnimation, kStunAnimation, nullptr)) {
                stun->setPosition(at);
                stun->setScale(0.65f);
                stun->setLoop(0);
                stun->setCallbackForUserdata(scene_, callfuncND_selector(SceneBattle::SkillWindow_UserDataCallback));
                layer_->addChild(stun, z + 1);
            }
        }
        // Only the player's side is darkened, when the shown line has no HP left. validLine comes
        // first because line_ indexes lineHp.
        if (!enemy && PLAYER_INFO::validLine(line_) && side_->lineHp[line_] <= 0.0f)
            picture->setColor(kDead);
    }
}

void r4BattleSkillWindow::_Display_SkillButton(bool enemy) {
    SceneBattle* scene = battle();
    if (!layer_ || !side_ || !scene) return;
    for (int l = 0; l < 3; ++l)
        if (kite::Node* n = row(kLineTags[l])) n->setVisible(l == line_);
    // At most one mark of each set stays visible; a leader element outside 0 to 2 hides all three
    // element marks.
    const int element = scene->Get_Cal()->Get_LeaderElement(side_, line_);
    for (int e = 0; e < 3; ++e)
        if (kite::Node* n = row(kElementTags[e])) n->setVisible(e == element);
    for (int c = 0; c < 3; ++c) {
        const int index = cardIndex(c);
        if (index < 0) continue;
        const bool has = scene->Get_Cal()->Has_UniqueSkill(side_, index);
        const bool ready = scene->Get_Cal()->Is_UniqueSkill(side_, index);
        switch (Column_Show(enemy, has, ready)) {
            case SHOW_FIRE_BUTTON:
                if (kite::Node* n = row(kFireTags[c])) n->setVisible(true);
                break;
            case SHOW_MARKER:
                if (kite::Node* n = row(kMarkerTags[c])) n->setVisible(true);
                break;
            case SHOW_NOTHING: break;
        }
    }
}

// For the enemy, kHidden replaces the totals but the bonuses are still printed. Bonus_X measures
// the text actually shown, so the bonus follows the mask's length as well as a number's.
void r4BattleSkillWindow::_Display_HPAtk(bool enemy) {
    if (!layer_) return;
    const Totals t = Line_Totals(shown_);
    const std::string atk = enemy ? std::string(kHidden) : format("%d", t.atk);
    const std::string hp = enemy ? std::string(kHidden) : format("%d", t.hp);
    addLabel(layer_, atk, 13, 165, 410, kWhite, kTagAtkTotal);
    addLabel(layer_, format("(+%d)", t.atkBonus), 13, Bonus_X(atk), 410, kBonus, kTagAtkBonus);
    addLabel(layer_, hp, 13, 165, 393, kWhite, kTagHpTotal);
    addLabel(layer_, format("(+%d)", t.hpBonus), 13, Bonus_X(hp), 393, kBonus, kTagHpBonus);
}

void r4BattleSkillWindow::_Display_LeaderSkill(bool enemy) {
    SceneBattle* scene = battle();
    if (!layer_ || !side_ || !scene) return;
    std::string text;
    // Square effect 3 switches off the player's leader skills, so a message replaces the skill
    // name here. The enemy's name is unaffected.
    if (!enemy && scene->Check_MasuNo(3)) {
        text = r4MessageManager::Get_Message(1144);
    } else {
        // The leader is the card at place 1 of the whole deck, so the text is the same whichever
        // line is shown.
        const SB_CARD_INFO* leader = nullptr;
        for (const SB_CARD_INFO& card : side_->cards)
            if (card.place == 1) leader = &card;
        const char* name = leader ? UtilFunc::Get_FairySkillName(leader->card(), UtilFunc::SKILL_TYPE_LEADER, true)
                                  : nullptr;
        // An empty leader slot reads as "no leader skill", like a leader without one.
        text = name && *name ? name : r4MessageManager::Get_Message(1058);
    }
    addLabel(layer_, text, 12, 30, 358, kWhite, kTagLeaderSkill);
}

void r4BattleSkillWindow::_Display_CardData(bool enemy) {
    SceneBattle* scene = battle();
    if (!layer_ || !side_ || !scene) return;
    for (int c = 0; c < 3; ++c) {
        const int index = cardIndex(c);
        if (index < 0) continue;
        const SB_CARD_INFO& card = shown_.cards[c];
        const float dy = -kColumnStep * c;
        // Each column owns ten tags, of which offsets 0 to 8 are used. The third column starts at
        // kTagCardData + 20, so the blocks cannot collide.
        const int base = kTagCardData + 10 * c;
        const int bonus = r4BattleCal::Get_AtkAdjust(&card);
        if (FairyNameLabel* name = FairyNameLabel::create(card.card(), FairyNameLabel::kOneLineBottomLeft, 10, 1, 1)) {
            name->setPosition(100, 329 + dy);
            layer_->addChild(name, kLabelZ, base + 0);
        }
        addLabel(layer_, enemy ? std::string(kHidden) : format("%d", card.baseAtk + bonus), 11, 132, 314 + dy, kWhite,
                 base + 1);
        addLabel(layer_, format("+%d", bonus), 11, 125, 294 + dy, kBonus, base + 2);
        addLabel(layer_, enemy ? std::string(kHidden) : format("%d", card.hp), 11, 227, 314 + dy, kWhite, base + 3);
        addLabel(layer_, format("+%d", card.hp - card.baseHp), 11, 195, 294 + dy, kBonus, base + 4);
        char cut[48];
        std::snprintf(cut, sizeof cut, "%.2f\xEF\xBC\x85", r4BattleCal::Get_DamagePercent(&card));
        addLabel(layer_, cut, 11, 165, 277 + dy, kWhite, base + 5);
        const bool has = scene->Get_Cal()->Has_UniqueSkill(side_, index);
        const bool ready = scene->Get_Cal()->Is_UniqueSkill(side_, index);
        if (Shows_TurnsLeft(enemy, has, ready))
            if (kite::LabelTTF* turns = addLabel(layer_, format("%d", scene->Get_Cal()->Get_RemainUniqueTurn(side_, index)),
                                                 14, 245, 262 + dy, kTurns, base + 6))
                turns->setScale(0.9f);
        // The card's own text wins; the lookup by card fills in when it is empty, and a null
        // result becomes an empty string because std::string must not be built from null.
        std::string skillName = card.uniqueSkill.name;
        if (skillName.empty()) {
            const char* n = UtilFunc::Get_FairySkillName(card.card(), UtilFunc::SKILL_TYPE_UNIQUE, false);
            skillName = n ? n : "";
        }
        std::string skillDesc = card.uniqueSkill.description;
        if (skillDesc.empty()) {
            const char* d = UtilFunc::Get_FairySkillDesc(card.card(), UtilFunc::SKILL_TYPE_UNIQUE);
            skillDesc = d ? d : "";
        }
        // Name and description share one spot and take turns by opacity. With both actions
        // running, the name shows from 0 to 4 seconds and the description from 4 to 8, then the
        // cycle repeats. The delays must stay equal in both sequences, or the texts would drift
        // into each other.
        kite::LabelTTF* nameLabel = addLabel(layer_, skillName, 11, 70, 258 + dy, kWhite, base + 7);
        kite::LabelTTF* descLabel = addLabel(layer_, skillDesc, 9, 70, 258 + dy, kDescription, base + 8);
        if (nameLabel) {
            nameLabel->setOpacity(255);
            if (!card.uniqueSkill.name.empty())
                nameLabel->runAction(kite::RepeatForever::create(kite::Sequence::create(
                    kite::FadeTo::create(0.0f, 255), kite::DelayTime::create(4.0f), kite::FadeTo::create(0.0f, 0),
                    kite::DelayTime::create(4.0f), nullptr)));
        }
        if (descLabel) {
            descLabel->setOpacity(0);
            if (!card.uniqueSkill.description.empty())
                descLabel->runAction(kite::RepeatForever::create(kite::Sequence::create(
                    kite::DelayTime::create(4.0f), kite::FadeTo::create(0.0f, 255), kite::DelayTime::create(4.0f),
                    kite::FadeTo::create(0.0f, 0), nullptr)));
        }
    }
}
