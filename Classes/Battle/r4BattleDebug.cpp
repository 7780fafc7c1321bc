/*
 * Puts a developer overlay into a battle scene: a title item and a hidden grey layer whose pages
 * replace one another. Each page is a table of labels and member callbacks that showPage turns
 * into menu items, and the actions then call the scene or write HP straight into the side records.
 * Create_DebugMenu has to run before a page can open, because the pages look the layer up in the
 * scene by its tag. The HP actions do nothing until Set_PlayerInfo has supplied the sides.
 */
#include "Battle/r4BattleDebug.h"

#include <cstdio>

#include "Battle/BattleRouting.h"
#include "Battle/PLAYER_INFO.h"
#include "Battle/r4BattleCal.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"
#include "Scene/SceneBattle.h"
#include "Widgets/MenuEx.h"
#include "Widgets/MenuItemLabelEx.h"
#include "engine/Layer.h"
#include "engine/LabelTTF.h"

namespace {

// The path the shipped build's lines name for this file.
const char* const kSource = PRINT_MSG_SOURCE("Battle/r4BattleDebug");

}  // namespace

r4BattleDebug::r4BattleDebug(SceneBattle* battle) : battle_(battle) {}

r4BattleDebug::~r4BattleDebug() = default;

void r4BattleDebug::Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy) {
    player_ = player;
    enemy_ = enemy;
}

void r4BattleDebug::Create_DebugMenu() {
    // A second run would add another layer under the same tag and make the lookup by tag
    // ambiguous.
    if (titleLabel_ || titleMenu_ || !battle_) {
        Print_Msg(2, kSource, 111, "Create_DebugMenu error");
        return;
    }
    kite::LayerColor* layer = kite::LayerColor::create(kite::Color4B(200, 200, 200, 255), 320, 480);
    // Stays hidden until _Debug_Top has filled it with a page.
    layer->setVisible(false);
    battle_->addChild(layer, kZOrder, kTagMenuLayer);

    char title[64];
    if (battle_->isQuest())
        std::snprintf(title, sizeof title, "Debug (%d)", static_cast<int>(gameData::getInstance()->questResume.bossId));
    else
        std::snprintf(title, sizeof title, "Debug");
    titleLabel_ = kite::LabelTTF::create(title, "Arial", 18);
    MenuItemLabelEx* item = MenuItemLabelEx::create(titleLabel_, this, menu_selector(r4BattleDebug::_Debug_Top));
    item->setAnchorPoint(kite::Vec2(0, 0.5f));
    item->setPosition(kite::Vec2(10, 420));
    // The nullptr ends the variable argument list.
    titleMenu_ = MenuEx::create(item, nullptr);
    titleMenu_->setVisible(false);
    battle_->addChild(titleMenu_, kZOrder);
    skillAlwaysUse_ = false;
}

void r4BattleDebug::Set_Visible(bool visible) {
    // Affects the title only; a page that is already open stays open.
    if (titleMenu_) titleMenu_->setVisible(visible);
}

bool r4BattleDebug::Get_DebugLayerVisible() {
    kite::Node* layer = _Get_DebugMenuLayer();
    return layer && layer->isVisible();
}

void r4BattleDebug::Update_NPCID(int id) {
    if (!titleLabel_) return;
    char title[64];
    std::snprintf(title, sizeof title, "Debug (%d)", id);
    titleLabel_->setString(title);
}

kite::Node* r4BattleDebug::_Get_DebugMenuLayer() {
    // Looked up on every use instead of being stored, so a layer removed from the scene yields
    // null, not a stale pointer.
    return battle_ ? battle_->getChildByTag(kTagMenuLayer) : nullptr;
}

MenuEx* r4BattleDebug::_Get_DebugMenu() {
    kite::Node* layer = _Get_DebugMenuLayer();
    // Tag 0 is the one showPage gives to the page's menu.
    return layer ? dynamic_cast<MenuEx*>(layer->getChildByTag(0)) : nullptr;
}

void r4BattleDebug::_Close_Menu(kite::Ref*) {
    if (kite::Node* layer = _Get_DebugMenuLayer()) layer->setVisible(false);
}

// ---- pages

MenuEx* r4BattleDebug::showPage(const Item* items, int count) {
    kite::Node* layer = _Get_DebugMenuLayer();
    if (!layer) return nullptr;
    // Clearing first leaves a single menu on the layer, the one _Get_DebugMenu is to find.
    layer->removeAllChildrenWithCleanup(true);
    MenuEx* menu = MenuEx::create();
    for (int i = 0; i < count; ++i) {
        MenuItemLabelEx* item =
            MenuItemLabelEx::create(kite::LabelTTF::create(items[i].text, "Arial", 20), this, static_cast<kite::SEL_MenuHandler>(items[i].action));
        // Rows run downwards in steps of 40: row 0 at y 400, row 6 at y 160.
        item->setPosition(kite::Vec2(160, 400 - 40.0f * i));
        // The row number doubles as the tag by which setItemText finds the item, so reordering a
        // table means changing the tag passed there.
        item->setTag(i);
        menu->addChild(item);
    }
    layer->addChild(menu, 0, 0);
    return menu;
}

void r4BattleDebug::setItemText(int tag, const char* text) {
    MenuEx* menu = _Get_DebugMenu();
    // A missing menu, item or label turns the call into a no-op, so callers need not check that a
    // page is open.
    auto* item = menu ? dynamic_cast<kite::MenuItemLabel*>(menu->getChildByTag(tag)) : nullptr;
    if (auto* label = item ? dynamic_cast<kite::LabelTTF*>(item->getLabel()) : nullptr) label->setString(text);
}

void r4BattleDebug::_Debug_Top(kite::Ref*) {
    static const Item kItems[] = {
        {"結果", &r4BattleDebug::_Result_Menu},
        {"技能系統", &r4BattleDebug::_Skill_Menu},
        {"戰鬥系統", &r4BattleDebug::_Battle_Menu},
        {"關閉", &r4BattleDebug::_Close_Menu},
    };
    // The count is written by hand and must match the table, since showPage trusts it as the loop
    // limit. The layer is shown only once the page exists.
    if (!showPage(kItems, 4)) return;
    _Get_DebugMenuLayer()->setVisible(true);
}

void r4BattleDebug::_Battle_Menu(kite::Ref*) {
    // The HP actions only make sense while the player chooses a line.
    if (!battle_ || battle_->Get_Mode() != MODE_SELECT_LINE) return;
    static const Item kItems[] = {
        {"Line 1 恢復", &r4BattleDebug::_Mantan_Player1},
        {"Line 2 恢復", &r4BattleDebug::_Mantan_Player2},
        {"Line 3 恢復", &r4BattleDebug::_Mantan_Player3},
        {"敵HP恢復", &r4BattleDebug::_Mantan_Enemy},
        {"玩家HP瀕死", &r4BattleDebug::_Pinch_Player},
        {"敵HP瀕死", &r4BattleDebug::_Pinch_Enemy},
        {"返回頂部", &r4BattleDebug::_Debug_Top},
    };
    showPage(kItems, 7);
}

void r4BattleDebug::_Skill_Menu(kite::Ref*) {
    static const Item kItems[] = {
        {"スキル無制限", &r4BattleDebug::_Skill_AlwaysUse},
        {"返回頂部", &r4BattleDebug::_Debug_Top},
    };
    if (!showPage(kItems, 2)) return;
    // The table's text for row 0 is a placeholder that is replaced at once with the current state
    // of the switch.
    setItemText(0, skillAlwaysUse_ ? "技能無限:ON" : "技能無限:OFF");
}

void r4BattleDebug::_Result_Menu(kite::Ref*) {
    static const Item kItems[] = {
        {"強制勝利", &r4BattleDebug::_Force_Win},
        {"強制敗北", &r4BattleDebug::_Force_Lose},
        {"永遠戰鬥", &r4BattleDebug::_Eternity_Battle},
        {"返回頂部", &r4BattleDebug::_Debug_Top},
    };
    if (!showPage(kItems, 4)) return;
    // The endless battle is the opposite of judging, so the label reads OFF while judging is on.
    // battle_ needs no test here: showPage succeeds only if the layer was found through it.
    setItemText(2, battle_->Is_Judging() ? "永遠戰鬥:OFF" : "永遠戰鬥:ON");
}

// ---- actions

void r4BattleDebug::mantanPlayer(int line) {
    // Passes the line's whole maximum as the amount, whatever HP the line has now. The page closes
    // even when nothing could be healed.
    if (battle_ && player_) battle_->Heal_HP(player_, battle_->Get_Cal()->Get_MaxHP(line), nullptr, 3, true, line);
    _Close_Menu();
}

void r4BattleDebug::_Mantan_Player1(kite::Ref*) { mantanPlayer(0); }
void r4BattleDebug::_Mantan_Player2(kite::Ref*) { mantanPlayer(1); }
void r4BattleDebug::_Mantan_Player3(kite::Ref*) { mantanPlayer(2); }

void r4BattleDebug::_Mantan_Enemy(kite::Ref*) {
    // Uses the overload that takes a side, which reads the enemy's single pool and not a line.
    if (battle_ && enemy_) battle_->Heal_HP(enemy_, battle_->Get_Cal()->Get_MaxHP(enemy_), nullptr, 3, true, 0);
    _Close_Menu();
}

void r4BattleDebug::_Pinch_Player(kite::Ref*) {
    if (battle_ && player_) {
        for (int line = 0; line < PLAYER_INFO::kLines; ++line)
            if (player_->lineHp[line] > 0)
                battle_->Damage_HP(player_, static_cast<int>(player_->lineHp[line] - 10), false, -1, line);
    }
    _Close_Menu();
}

void r4BattleDebug::_Pinch_Enemy(kite::Ref*) {
    // The amount is the pool less 10, truncated: 250.5 HP gives 240.
    if (battle_ && enemy_) battle_->Damage_HP(enemy_, static_cast<int>(enemy_->hp - 10), false, -1, 0);
    _Close_Menu();
}

void r4BattleDebug::_Force_Win(kite::Ref*) {
    // HP is written directly, without going through Damage_HP. Both the line values and the pool
    // are cleared, so no HP field is left above 0.
    if (enemy_) {
        for (float& hp : enemy_->lineHp) hp = 0;
        enemy_->hp = 0;
    }
    result();
}

void r4BattleDebug::_Force_Lose(kite::Ref*) {
    if (player_) {
        // The player's total is the sum of its lines, so clearing hp alone would not bring it to
        // 0.
        for (float& hp : player_->lineHp) hp = 0;
        player_->hp = 0;
    }
    result();
}

void r4BattleDebug::result() {
    if (!battle_) return;
    battle_->Next_Mode(MODE_RESULT);
    _Close_Menu();
    // Turns judging back on, which also undoes an endless battle chosen earlier.
    battle_->Set_Judging(true);
}

void r4BattleDebug::_Eternity_Battle(kite::Ref*) {
    if (!battle_) return;
    // The page stays open, so the label must be refreshed here to show the new state.
    battle_->Set_Judging(!battle_->Is_Judging());
    setItemText(2, battle_->Is_Judging() ? "永遠戰鬥:OFF" : "永遠戰鬥:ON");
}

void r4BattleDebug::_Skill_AlwaysUse(kite::Ref*) {
    // Only records the choice; it takes effect through whoever reads Get_SkillAlwaysUse.
    skillAlwaysUse_ = !skillAlwaysUse_;
    setItemText(0, skillAlwaysUse_ ? "技能無限:ON" : "技能無限:OFF");
}
