// What the battle shows: damage and heals on the HP displays, the HP fills,
// the icons the skill rules drive, the line-select and return timelines,
// and the texture helpers that put the battle's card pictures, sashes and
// element marks into timeline animations.
#include <map>
#include <string>
#include <vector>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Animation/SSUVController.h"
#include "Animation/SSUserDataManager.h"
#include "Animation/SSimageListTemp.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHPBar.h"
#include "Battle/r4BattleSkill.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneBattle.h"
#include "Widgets/r4Counter.h"
#include "Widgets/r4DamageCounter.h"
#include "engine/kite.h"

namespace {

// The enemy card shown at display position p: its current line in the
// centre column.
const int kEnemyDisplay[3][9] = {{3, 4, 5, 0, 1, 2, 6, 7, 8}, {6, 7, 8, 3, 4, 5, 0, 1, 2}, {0, 1, 2, 6, 7, 8, 3, 4, 5}};

// A line of -1, meaning none chosen, falls back to 0, and anything above 2 becomes 2, so the
// result can index kEnemyDisplay.
int clampLine(int line) { return line < 0 ? 0 : line > 2 ? 2 : line; }

// The display position of an enemy card's place in a row; -1 when none.
int displayOf(int row, int place) {
    // Searches the row for the place, the reverse of reading the table: in row 0, place 0 is found
    // at position 3.
    for (int p = 0; p < 9; ++p)
        if (kEnemyDisplay[clampLine(row)][p] == place) return p;
    return -1;
}

// These tables run parallel to Get_NameTable: index = lane * 3 + place, with the leader in the
// middle of each three. Reordering one without the other would put a picture on the wrong slot.
const int kReturnOut[9] = {313, 315, 314, 316, 318, 317, 319, 321, 320};
const int kReturnIdl2[9] = {275, 277, 276, 287, 289, 288, 299, 301, 300};
const int kSelectIdl[9] = {248, 250, 249, 255, 257, 256, 262, 264, 263};
const int kSelectIn[9] = {245, 247, 246, 252, 254, 253, 259, 261, 260};
// The enemy tables are indexed by display position, not by card place; kEnemyDisplay translates
// between the two.
const int kEnemySelectIdl[9] = {363, 365, 364, 369, 371, 370, 357, 359, 358};
const int kEnemySelectIn[9] = {360, 362, 361, 366, 368, 367, 354, 356, 355};
// Indexed by element number, in the same order as kAttackTextures below. The words also complete
// the UV cell names, so their spelling must match the cells.
const char* const kElementWords[3] = {"pow", "tec", "spd"};
const char* const kAttackTextures[3] = {"battle_atack_pow_001_tex.png", "battle_atack_tec_001_tex.png",
                                        "battle_atack_spd_001_tex.png"};
const char* const kUserLines[3] = {"UserLineL_IDL", "UserLineC_IDL", "UserLineR_IDL"};

// Slots of the startup icons: three per card place and side, clear of the
// timelines' slots.
constexpr int kStartupIconSlots = 700;
// Player effects use tags 5000 to 5008 and enemy effects 5009 to 5017, one for each card place.
constexpr int kHealEffectTag = 5000;
constexpr int kHealEffectAnimation = 191;

// A maximum of 0 or less gives 0 instead of dividing by it. Otherwise the result is held between 0
// and 100: 30 of 120 gives 25, and 130 of 120 gives 100.
float percent(float hp, float max) {
    if (max <= 0.0f) return 0.0f;
    const float p = hp / max * 100.0f;
    return p < 0.0f ? 0.0f : p > 100.0f ? 100.0f : p;
}

}  // namespace

// ---- names

const char* const* SceneBattle::Get_NameTable(bool enemy, const char* state) {
    // The table hands out raw pointers into these strings, so both maps are static and a finished
    // entry is not changed again. Callers may keep the returned array.
    static std::map<std::string, std::vector<std::string>> texts;
    static std::map<std::string, std::vector<const char*>> tables;
    const std::string key = std::string(enemy ? "enemy_" : "card_") + state;
    auto it = tables.find(key);
    if (it != tables.end()) return it->second.data();
    static const char* const kLanes[3] = {"L", "C", "R"};
    static const char* const kPlaces[3] = {"thumbL", "leaderC", "thumbR"};
    std::vector<std::string>& names = texts[key];
    // All nine strings are added before any pointer is taken, since a growing vector would move
    // them. Slot 4 of the player's "IDL" table becomes "C_target_card_leaderC_IDL".
    for (int slot = 0; slot < 9; ++slot)
        names.push_back(std::string(kLanes[slot / 3]) + "_target_" + (enemy ? "enemy" : "card") + "_" +
                        kPlaces[slot % 3] + "_" + state);
    std::vector<const char*>& table = tables[key];
    for (const std::string& n : names) table.push_back(n.c_str());
    return table.data();
}

// ---- damage and heals

void SceneBattle::Damage_HP(PLAYER_INFO* side, int damage, bool showCritical, int shown, int line) {
    // exchange_ works out and applies the HP loss; the rest only shows it. When nothing was
    // applied, the counters, bars and icons stay as they are.
    if (!side) return;
    const BattleExchange::HpChange ch = exchange_.Apply_Damage(side, damage, line);
    if (!ch.applied) return;
    showHpChange(side, ch);
    hpBar_->Refresh_Pinch(side);
    // A negative shown means the amount really applied is displayed. Zero or more replaces the
    // number on screen without changing the HP lost.
    const int value = shown < 0 ? ch.amount : shown;
    // The critical flag belongs to the attacker, which is the side opposite the one being hurt.
    PLAYER_INFO* other = side == &enemy_ ? &player_ : &enemy_;
    // Both counters get the value and are hidden first, so a critical number left from an earlier
    // hit cannot stand beside a normal one.
    for (r4DamageCounter* c : {side->damageCounter, side->criticalCounter}) {
        if (!c) continue;
        c->currentValue = c->targetValue = value;
        c->setVisible(false);
    }
    r4DamageCounter* shownCounter = showCritical && other->critical ? side->criticalCounter : side->damageCounter;
    if (shownCounter) {
        shownCounter->setVisible(true);
        shownCounter->Animation();
    }
    startHpBars(side, ch);
    refreshStatusIcons(side);
}

void SceneBattle::showHpChange(PLAYER_INFO* side, const BattleExchange::HpChange& ch) {
    if (side == &enemy_) {
        if (r4Counter* c = side->counters[1]) c->targetValue = r4BattleCal::Trunc(side->hp);
    } else if (PLAYER_INFO::validLine(ch.line)) {
        if (r4Counter* c = side->counters[1 + 3 * ch.line]) c->targetValue = r4BattleCal::Trunc(side->lineHp[ch.line]);
    }
}

// Main and pinch fills get the same values and timing. The trail covers the same span but is
// passed 0.4 instead of 0 as its last argument, which sets it apart from the other two.
void SceneBattle::startHpBars(PLAYER_INFO* side, const BattleExchange::HpChange& ch) {
    if (side == &enemy_) {
        hpBar_->Start_BarAnim(r4BattleHPBar::kTagEnemyMain, ch.before, ch.after, 0.0f);
        hpBar_->Start_BarAnim(r4BattleHPBar::kTagEnemyPinch, ch.before, ch.after, 0.0f);
        hpBar_->Start_BarAnim(r4BattleHPBar::kTagEnemyTrail, ch.before, ch.after, 0.4f);
    } else if (PLAYER_INFO::validLine(ch.line)) {
        hpBar_->Start_BarAnim(r4BattleHPBar::kTagPlayerMain[ch.line], ch.before, ch.after, 0.0f);
        hpBar_->Start_BarAnim(r4BattleHPBar::kTagPlayerPinch[ch.line], ch.before, ch.after, 0.0f);
        hpBar_->Start_BarAnim(r4BattleHPBar::kTagPlayerTrail[ch.line], ch.before, ch.after, 0.4f);
    }
}

void SceneBattle::refreshStatusIcons(PLAYER_INFO* side) {
    for (SB_CARD_INFO& card : side->cards) {
        // A player card on a line with no HP left loses its startup status. Enemy cards share one
        // pool, so this line test does not apply to them.
        if (side == &player_ && PLAYER_INFO::validLine(card.line) && side->lineHp[card.line] <= 0.0f)
            skill_->Clear_StartupStatus(side, &card);
        else
            skill_->Update_StartupStatus(side, &card);
    }
}

bool SceneBattle::Heal_HP(PLAYER_INFO* side, int amount, STATUS_INFO_SUB* filter, int timelineSlot, bool allLines,
                          int line) {
    // The effects are placed on the qualifying cards first, and the HP changes afterwards in one
    // step for the whole call. True means at least one card qualified, even if no HP was gained;
    // false means nothing was healed.
    SSTimelineManager* tl = Get_Timeline(timelineSlot);
    if (!side || !tl) return false;
    bool any = false;
    // The return-select and exchange timelines name their resting cards "IDL2", so the lookup has
    // to follow the timeline in use.
    const char* state = timelineSlot == TIMELINE_RETURN_SELECT || timelineSlot == TIMELINE_EXCHANGE ? "IDL2" : "IDL";
    for (SB_CARD_INFO& card : side->cards) {
        if (!BattleExchange::Heal_Qualifies(side, card, filter, allLines)) continue;
        any = true;
        const bool enemy = side == &enemy_;
        // A player's place is already a slot number. An enemy card has to be converted, because
        // its display position differs from its place.
        const int position = enemy ? BattleExchange::Enemy_DisplaySlot(card.line, card.place) : card.place;
        // A card without a display position gets no effect but has already counted as healed, so
        // the HP change still takes place.
        if (position < 0 || position > 8) continue;
        const char* name = Get_NameTable(enemy, state)[position];
        SSPlayer* node = tl->getSSPlayer(name);
        kite::Node* parent = tl->getParent(name);
        if (!node || !parent) continue;
        const int tag = kHealEffectTag + (enemy ? 9 : 0) + card.place;
        // An effect left from an earlier heal of the same card is removed first, so repeated heals
        // do not pile up. The enemy card at place 2 uses tag 5011.
        parent->removeChildByTag(tag, true);
        SSPlayer* effect = SSController::load(kHealEffectAnimation, kHealEffectAnimation, nullptr);
        if (!effect) continue;
        effect->setLoop(0);
        effect->setPosition(node->getPosition());
        effect->setScale(node->getScale());
        parent->addChild(effect, node->getZOrder() + 1, tag);
    }
    if (!any) return false;
    const BattleExchange::HpChange ch = exchange_.Apply_Heal(side, amount, line);
    // The cards qualified but their HP did not change, so there is no number, sound or bar
    // movement.
    if (!ch.applied) return true;
    showHpChange(side, ch);
    if (r4DamageCounter* c = side->healCounter) {
        // The number shown is the amount passed in, not the change reported by exchange_.
        c->currentValue = c->targetValue = amount;
        c->setVisible(true);
        c->Animation();
    }
    startHpBars(side, ch);
    AppSoundPlayer::playSE(146);
    refreshStatusIcons(side);
    hpBar_->Refresh_Pinch(side);
    return true;
}

// ---- the HP fills

void SceneBattle::_Fill_UserHP(float from) {
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) {
        for (int tag : {r4BattleHPBar::kTagPlayerMain[line], r4BattleHPBar::kTagPlayerTrail[line],
                        r4BattleHPBar::kTagPlayerHeal[line], r4BattleHPBar::kTagPlayerPinch[line]}) {
            // Each bar tag gets one hidden node, made before the bars are started. A later call
            // finds it by tag and does not add a second.
            if (getChildByTag(tag)) continue;
            kite::Node* tween = kite::Node::create();
            tween->setVisible(false);
            addChild(tween, 0, tag);
        }
        // from and to are both percentages: with from at 0 and 150 of 600 HP left, the bar runs
        // from 0 to 25.
        const float to = percent(player_.lineHp[line], player_.lineMaxHp[line]);
        hpBar_->Start_BarAnim(r4BattleHPBar::kTagPlayerMain[line], from, to, 0.0f);
        hpBar_->Start_BarAnim(r4BattleHPBar::kTagPlayerPinch[line], from, to, 0.0f);
        // The trail gets no extra value here, so a fill moves all three bars together, unlike a
        // hit in startHpBars. The heal tag gets its node but no movement.
        hpBar_->Start_BarAnim(r4BattleHPBar::kTagPlayerTrail[line], from, to, 0.0f);
    }
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) {
        if (r4Counter* c = player_.counters[1 + 3 * line])
            c->targetValue = r4BattleCal::Trunc(player_.lineHp[line]);
        if (r4Counter* c = player_.counters[2 + 3 * line])
            c->targetValue = r4BattleCal::Trunc(player_.lineMaxHp[line]);
    }
}

void SceneBattle::_Fill_EnemyHP(float from) {
    // The same steps as _Fill_UserHP for the enemy's single pool: nodes first, then the three
    // bars, then the current and maximum counters.
    for (int tag : {r4BattleHPBar::kTagEnemyMain, r4BattleHPBar::kTagEnemyTrail, r4BattleHPBar::kTagEnemyHeal,
                    r4BattleHPBar::kTagEnemyPinch}) {
        if (getChildByTag(tag)) continue;
        kite::Node* tween = kite::Node::create();
        tween->setVisible(false);
        addChild(tween, 0, tag);
    }
    const float to = percent(enemy_.hp, enemy_.maxHp);
    hpBar_->Start_BarAnim(r4BattleHPBar::kTagEnemyMain, from, to, 0.0f);
    hpBar_->Start_BarAnim(r4BattleHPBar::kTagEnemyPinch, from, to, 0.0f);
    hpBar_->Start_BarAnim(r4BattleHPBar::kTagEnemyTrail, from, to, 0.0f);
    if (r4Counter* c = enemy_.counters[1]) c->targetValue = r4BattleCal::Trunc(enemy_.hp);
    if (r4Counter* c = enemy_.counters[2]) c->targetValue = r4BattleCal::Trunc(enemy_.maxHp);
}

// ---- r4BattleSkillView

void SceneBattle::Set_StatusIcon(PLAYER_INFO*, SB_CARD_INFO* card, int group, bool visible) {
    // The group indexes statusInfo, so it is checked before use. The overlay can be null, for
    // instance after _Remove_TimeLine has taken the exchange timeline away.
    if (!card || group < 0 || group >= SB_CARD_INFO::STATUS_COUNT) return;
    if (SSPlayer* p = card->statusInfo[group].overlay) p->setVisible(visible);
}

void SceneBattle::Restart_StatusIcon(PLAYER_INFO*, SB_CARD_INFO* card, int group) {
    if (!card || group < 0 || group >= SB_CARD_INFO::STATUS_COUNT) return;
    SSPlayer* p = card->statusInfo[group].overlay;
    if (!p) return;
    // The icon is rewound and set running from its first frame. Clearing the loop count keeps
    // earlier runs from counting towards the new one.
    p->setFrameNo(0);
    p->setStep(1);
    p->setLoop(0);
    p->clearLoopCount();
}

// The first icon answers for all three. _Remove_TimeLine clears it with the opening timeline,
// after which the answer is false again.
bool SceneBattle::Has_StartupIcons(PLAYER_INFO*, SB_CARD_INFO* card) { return card && card->players[0]; }

void SceneBattle::Create_StartupIcons(PLAYER_INFO* side, SB_CARD_INFO* card, int attackAnim, int hpAnim,
                                      int shieldAnim) {
    SSTimelineManager* tl = timelines_[TIMELINE_OPENING];
    if (!side || !card || !tl) return;
    const bool enemy = side == &enemy_;
    // Enemy places are looked up in row 0, whatever the current line is, so place 0 sits at
    // position 3. An unknown place falls back to position 0.
    int position = enemy ? displayOf(0, card->place) : card->place;
    if (position < 0) position = 0;
    const char* name = Get_NameTable(enemy, "IDL")[position];
    SSPlayer* node = tl->getSSPlayer(name);
    kite::Node* parent = tl->getParent(name);
    if (!node || !parent) return;
    // The three icons share one holder placed at the card's position and one step above it, so
    // they need no positions of their own.
    kite::Node* holder = kite::Node::create();
    holder->setPosition(node->getPosition());
    parent->addChild(holder, node->getZOrder() + 1);
    // This order fixes the icon numbers Show_StartupIcon takes: 0 attack, 1 HP, 2 shield.
    const int anims[3] = {attackAnim, hpAnim, shieldAnim};
    for (int k = 0; k < 3; ++k) {
        // Each side has 27 slots, three for each place. The enemy card at place 4 has its shield
        // icon in 700 + 27 + 12 + 2 = 741.
        const int slot = kStartupIconSlots + (enemy ? 27 : 0) + card->place * 3 + k;
        SSPlayer* icon = SSController::load(slot, anims[k], nullptr);
        if (!icon) continue;
        icon->setVisible(false);
        icon->setLoop(0);
        holder->addChild(icon, 0, k);
        // The card only borrows this pointer. The icon belongs to the node tree, which is why
        // _Remove_TimeLine must null it.
        card->players[k] = icon;
    }
}

void SceneBattle::Show_StartupIcon(PLAYER_INFO*, SB_CARD_INFO* card, int icon) {
    // A card whose icons were not created, or have gone with their timeline, is passed over
    // without error.
    if (!card || icon < 0 || icon > 2 || !card->players[icon]) return;
    card->players[icon]->setVisible(true);
    card->players[icon]->setFrameNo(0);
    card->players[icon]->clearLoopCount();
}

void SceneBattle::Play_Effect(int soundId) { AppSoundPlayer::playSE(soundId); }

// ---- timelines

void SceneBattle::_Remove_TimeLine(int index) {
    if (index < 0 || index >= TIMELINE_COUNT || !timelines_[index]) return;
    SSTimelineManager* tl = timelines_[index];
    // The entry is cleared before the teardown starts, so a lookup made during it finds no
    // timeline instead of one half taken apart.
    timelines_[index] = nullptr;
    // Status overlays attached to the exchange timeline are destroyed with it. Their pointers are
    // cleared first, but only where the overlay's parent hangs in this very timeline; others stay
    // valid.
    if (index == TIMELINE_EXCHANGE)
        for (PLAYER_INFO* side : {&player_, &enemy_})
            for (SB_CARD_INFO& card : side->cards)
                for (STATUS_INFO_SUB& group : card.statusInfo)
                    if (group.overlayParent && group.overlayParent->getParent() == tl) {
                        group.overlay = nullptr;
                        group.overlayParent = nullptr;
                    }
    // The startup icons hang in the opening timeline, so each card forgets them when that one is
    // removed.
    for (PLAYER_INFO* side : {&player_, &enemy_})
        for (SB_CARD_INFO& card : side->cards)
            if (index == TIMELINE_OPENING)
                for (SSPlayer*& p : card.players) p = nullptr;
    // This is the timeline's own release, which is not the reference count. The count is dropped
    // last, through the base class, and pairs with retain() in the create methods. Until then the
    // object outlives its removal from the parent.
    tl->release();
    tl->removeFromParentAndCleanup(true);
    static_cast<kite::Ref*>(tl)->release();
}

void SceneBattle::_Create_TimeLineSelectline() {
    // An existing timeline is kept, so a second call changes nothing.
    if (timelines_[TIMELINE_LINE_SELECT]) return;
    SSTimelineManager* tl = SSTimelineManager::create("SS_battle_lineSelect", kTimelineBase[TIMELINE_LINE_SELECT]);
    if (!tl) return;
    // This reference keeps the pointer in timelines_ valid, and _Remove_TimeLine gives it back.
    tl->retain();
    timelines_[TIMELINE_LINE_SELECT] = tl;
    tl->start();
    addChild(tl, 3);
    // Pictures are put in for the filled deck slots first. _Select_LinePhase then takes the "IDL"
    // players of the empty slots out.
    _Set_LeaderTex(TIMELINE_LINE_SELECT, kSelectIdl, Get_NameTable(false, "IDL"));
    _Set_LeaderTex(TIMELINE_LINE_SELECT, kSelectIn, Get_NameTable(false, "IN"));
    _Select_LinePhase();
    for (const char* line : kUserLines)
        if (SSPlayer* p = tl->getSSPlayer(line)) p->setVisible(true);
    // Without a background name the timeline keeps the picture it was made with.
    if (!background_.empty())
        _TimeLine_ChangeBGTex("SelectLineBG_IDL", TIMELINE_LINE_SELECT, 265, "bg_000.jpg", background_.c_str());
}

void SceneBattle::_Update_TimeLineSelectline() {
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    if (!tl) return;
    // Enemy pictures are set again on each update, because the card at a given position depends on
    // the enemy's current line. This comes before the restart below, since the new players are
    // created hidden and stopped.
    _Set_EnemyTexture(TIMELINE_LINE_SELECT, kEnemySelectIdl, Get_NameTable(true, "IDL"), 0, false);
    _Set_EnemyTexture(TIMELINE_LINE_SELECT, kEnemySelectIn, Get_NameTable(true, "IN"), 0, false);
    tl->reset();
    tl->start();
    const char* const* idl = Get_NameTable(false, "IDL");
    for (int slot = 0; slot < 9; ++slot)
        if (SSPlayer* p = tl->getSSPlayer(idl[slot])) p->setVisible(true);
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) {
        SSPlayer* p = tl->getSSPlayer(kUserLines[line]);
        if (!p) continue;
        const bool used = player_.lineUsed[line];
        // A used line stays visible but turns grey and loses its arrows, while an unused one gets
        // full colour and both arrows back.
        p->setColor(used ? kite::Color3B(185, 185, 185) : kite::Color3B(255, 255, 255));
        p->setChildVisible(!used, "ui_arrow_0");
        p->setChildVisible(!used, "ui_arrow_1");
        p->setVisible(true);
        if (kite::Node* parent = tl->getParent(kUserLines[line])) parent->setPositionY(150);
    }
    // -1 means nothing is chosen, so the choice from the last turn does not carry over.
    player_.line = -1;
    player_.uniqueIndex = player_.uniquePlace = -1;
    enemy_.uniquePlace = -1;
    // The cast gives null when the tag has no child or the child is no menu, and the button is
    // then left alone.
    if (auto* menu = dynamic_cast<kite::Menu*>(getChildByTag(kTagMenuButton))) {
        menu->setVisible(true);
        menu->setEnabled(true);
    }
    const bool fresh = phase_ == 0 && !player_.lineUsed[0] && !player_.lineUsed[1] && !player_.lineUsed[2];
    tl->setVisible(!fresh);
}

void SceneBattle::_Create_TimeLineReturnSelect() {
    if (timelines_[TIMELINE_RETURN_SELECT]) return;
    SSTimelineManager* tl =
        SSTimelineManager::create("SS_battle_returnLineSelect", kTimelineBase[TIMELINE_RETURN_SELECT]);
    if (!tl) return;
    tl->retain();
    timelines_[TIMELINE_RETURN_SELECT] = tl;
    // Unlike the line-select timeline, this one is created hidden and is not started here.
    tl->setVisible(false);
    addChild(tl, 4);
    _Set_LeaderTex(TIMELINE_RETURN_SELECT, kReturnOut, Get_NameTable(false, "OUT"));
    _Set_LeaderTex(TIMELINE_RETURN_SELECT, kReturnIdl2, Get_NameTable(false, "IDL2"));
}

void SceneBattle::_Select_LinePhase() {
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    if (!tl) return;
    const char* const* idl = Get_NameTable(false, "IDL");
    for (int slot = 0; slot < 9; ++slot) {
        // Filled slots are kept. Only the "IDL" player of an empty slot is removed here;
        // startLineSelectPhase does the same for "IN" as well.
        if (UtilFunc::isEnableDeckSub(userDeck_.slot(userDeckNo_, slot))) continue;
        if (SSPlayer* p = tl->getSSPlayer(idl[slot])) p->removeFromParentAndCleanup(true);
    }
}

bool SceneBattle::startLineSelectPhase() {
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    // Having no timeline also counts as done, so the result is true on every path.
    if (!tl) return true;
    for (const char* state : {"IDL", "IN"}) {
        const char* const* names = Get_NameTable(false, state);
        for (int slot = 0; slot < 9; ++slot) {
            if (UtilFunc::isEnableDeckSub(userDeck_.slot(userDeckNo_, slot))) continue;
            if (SSPlayer* p = tl->getSSPlayer(names[slot])) p->removeFromParentAndCleanup(true);
        }
    }
    return true;
}

// ---- texture helpers

void SceneBattle::_Set_LeaderTex(int index, const int* numbers, const char* const* names) {
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) _Set_LeaderTexLine(index, line, numbers, names);
}

// Replaces the three card players of one line. For each, the animation's image list is copied, the
// placeholder names are exchanged for the card's files, and a new player is loaded that takes over
// the old one's position, scale, depth and tag.
void SceneBattle::_Set_LeaderTexLine(int index, int line, const int* numbers, const char* const* names) {
    SSTimelineManager* tl = Get_Timeline(index);
    if (!tl || !PLAYER_INFO::validLine(line)) return;
    for (int p = 0; p < 3; ++p) {
        const int slot = line * 3 + p;
        const UserDeckSub& sub = userDeck_.slot(userDeckNo_, slot);
        const int record = tl->searchAnimID(names[slot]);
        SSPlayer* old = tl->getSSPlayer(record);
        kite::Node* parent = tl->getParent(record);
        const int n = numbers[slot];
        // An empty deck slot, a missing player or an animation number of 0 leaves the existing
        // player in place.
        if (!UtilFunc::isEnableDeckSub(sub) || !old || !parent || n == 0) continue;
        // SSimageListTemp works on one shared list, so copying, renaming and loading must stay in
        // this order, with no other use of the list in between.
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(n));
        const std::string large = UtilFunc::getFairyFilename(sub.userFairyId, UtilFunc::CARD_SIZE_L2_B);
        const std::string thumb = UtilFunc::getFairyFilename(sub.userFairyId, UtilFunc::CARD_SIZE_T1);
        SSimageListTemp::Replace_Name("fairy_00000000_l2.jpg", large.c_str());
        SSimageListTemp::Replace_Name("fairy_00000000_t1.jpg", thumb.c_str());
        // The timeline's base plus the record number gives each player its own controller slot.
        // The sash change below needs the same number to reach this player.
        const int animSlot = kTimelineBase[index] + record;
        SSPlayer* fresh = SSController::load(animSlot, n, SSimageListTemp::Get_ImageList());
        if (!fresh) continue;
        fresh->setPosition(old->getPosition());
        fresh->setScaleX(old->getScaleX());
        fresh->setScaleY(old->getScaleY());
        // The new player is stopped and hidden until it is started or shown from elsewhere.
        fresh->setStep(0);
        fresh->setVisible(false);
        fresh->setLoop(1);
        fresh->setCallbackForUserdata(this, callfuncND_selector(SceneBattle::User_DataCallback));
        setLeaderTasukiSub(animSlot, true, line == 0 && p == 1, p == 1 && line != 0);
        // Depth and tag are read before the removal, which may destroy the old player.
        const int z = old->getZOrder();
        const int tag = old->getTag();
        old->removeFromParentAndCleanup(true);
        parent->addChild(fresh, z, tag);
    }
}

void SceneBattle::_Set_EnemyTexture(int index, const int* numbers, const char* const* names, int mode,
                                    bool currentLineOnly) {
    SSTimelineManager* tl = Get_Timeline(index);
    if (!tl) return;
    // All nine positions are first hidden and barred from playing. The second loop frees only
    // those that have a card, so a vacant position cannot show a leftover picture.
    for (int p = 0; p < 9; ++p) {
        if (SSPlayer* old = tl->getSSPlayer(names[p])) old->setVisible(false);
        tl->setNotPlayFunc(names[p], true);
    }
    const int row = clampLine(enemy_.line);
    for (int p = 0; p < 9; ++p) {
        SB_CARD_INFO* card = _Get_EnemyCardInfo(kEnemyDisplay[row][p]);
        if (!card) continue;
        const int record = tl->searchAnimID(names[p]);
        SSPlayer* old = tl->getSSPlayer(record);
        kite::Node* parent = tl->getParent(record);
        if (!old || !parent) continue;
        int n = numbers[p];
        const bool stunned = card->statusInfo[SB_CARD_INFO::STATUS_STUN].turn[0] > 0;
        const bool critical = skill_->Get_CriticalAttack(&enemy_);
        // In mode 1 the situation picks the animation instead of the table. A stun comes before a
        // critical attack, and a critical before the elements: equal gives 162, the enemy's
        // stronger gives 163, anything else 161.
        if (mode == 1) {
            if (stunned) {
                n = 160;
            } else if (critical) {
                n = 164;
            } else {
                const int a = cal_->Get_LeaderElement(&enemy_, enemy_.line);
                const int b = cal_->Get_LeaderElement(&player_, player_.line);
                n = a == b ? 162 : r4BattleCal::Is_ElementStronger(a, b) ? 163 : 161;
            }
        }
        old->setVisible(false);
        tl->setNotPlayFunc(record, false);
        // With currentLineOnly, cards of the other lines are barred again and keep their hidden
        // players.
        if (currentLineOnly && card->line != enemy_.line) {
            tl->setNotPlayFunc(record, true);
            continue;
        }
        // With animation number 0 or a slot that is off, no picture is loaded and the old player
        // stays hidden.
        if (n == 0 || !Get_EnemySlot(card->place)) continue;
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(n));
        // Enemy cards are named by master id and limit break count, whereas the player's pictures
        // go by userFairyId.
        const std::string large = UtilFunc::getMasterFairyFilename(card->fairyId, UtilFunc::CARD_SIZE_L2_B, card->limitBreakCnt);
        const std::string thumb = UtilFunc::getMasterFairyFilename(card->fairyId, UtilFunc::CARD_SIZE_T1, card->limitBreakCnt);
        SSimageListTemp::Replace_Name("fairy_00000000_l2.jpg", large.c_str());
        SSimageListTemp::Replace_Name("fairy_00000000_t1.jpg", thumb.c_str());
        if (mode == 1) {
            // The attack texture follows the element of the enemy's current leader, not of each
            // card. A critical attack uses the "non" texture, and an element outside 0 to 2 falls
            // back to the first entry.
            const int e = cal_->Get_LeaderElement(&enemy_, enemy_.line);
            SSimageListTemp::Replace_Name("battle_atack_pow_001_tex.png",
                                          critical ? "battle_atack_non_001_tex.png" : kAttackTextures[e >= 0 && e < 3 ? e : 0]);
        }
        const int animSlot = kTimelineBase[index] + record;
        SSPlayer* fresh = SSController::load(animSlot, n, SSimageListTemp::Get_ImageList());
        if (!fresh) continue;
        fresh->setPosition(old->getPosition());
        fresh->setScaleX(old->getScaleX());
        fresh->setScaleY(old->getScaleY());
        fresh->setStep(0);
        fresh->setVisible(false);
        fresh->setLoop(1);
        fresh->setCallbackForUserdata(this, callfuncND_selector(SceneBattle::User_DataCallback));
        // The sash follows the card's own line and its place in that line, not the display
        // position, so the leader keeps it when the rows rotate.
        setLeaderTasukiSub(animSlot, false, card->line == 0 && card->lineloc == 1, card->lineloc == 1 && card->line != 0);
        SSUVController::Set_UVTable(6);
        // An element outside 0 to 2 is shown as "pow".
        const int element = card->element >= 0 && card->element < 3 ? card->element : 0;
        SSUVController::Set_UVChange(animSlot, "enemy_attr2_C_original",
                                     (std::string("enemy_attr2_C_") + kElementWords[element]).c_str());
        const int z = old->getZOrder();
        const int tag = old->getTag();
        old->removeFromParentAndCleanup(true);
        parent->addChild(fresh, z, tag);
    }
}

void SceneBattle::setLeaderTasukiSub(int slot, bool isPlayer, bool isLeader, bool isSubLeader) {
    // The UV table has to be chosen before the change, since _Set_EnemyAttrRoll switches to table
    // 7. Leader wins if both flags are set, and a card with neither gets the empty cell, which
    // hides the sash.
    SSUVController::Set_UVTable(6);
    const char* cell = "ui_leader_empty";
    if (isLeader) cell = isPlayer ? "ui_leader_user" : "ui_leader_enemy";
    else if (isSubLeader) cell = isPlayer ? "ui_subleader_user" : "ui_subleader_enemy";
    SSUVController::Set_UVChange(slot, "ui_leader", cell);
}

// Does the same exchange as _Set_LeaderTexLine for a single named player and one texture, but sets
// no user-data callback. If anything is missing, the old picture remains.
void SceneBattle::_TimeLine_ChangeBGTex(const char* name, int index, int animation, const char* from, const char* to) {
    SSTimelineManager* tl = Get_Timeline(index);
    if (!tl || !name || !from || !to) return;
    const int record = tl->searchAnimID(name);
    SSPlayer* old = tl->getSSPlayer(record);
    kite::Node* parent = tl->getParent(record);
    if (!old || !parent) return;
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(animation));
    SSimageListTemp::Replace_Name(from, to);
    const int animSlot = kTimelineBase[index] + record;
    SSPlayer* fresh = SSController::load(animSlot, animation, SSimageListTemp::Get_ImageList());
    if (!fresh) return;
    fresh->setPosition(old->getPosition());
    fresh->setScaleX(old->getScaleX());
        fresh->setScaleY(old->getScaleY());
    fresh->setVisible(false);
    fresh->setStep(0);
    fresh->setLoop(1);
    const int z = old->getZOrder();
    const int tag = old->getTag();
    old->removeFromParentAndCleanup(true);
    parent->addChild(fresh, z, tag);
}

void SceneBattle::_Set_EnemyAttrRoll() {
    SSPlayer* roll = hpBar_->getAttrRoll();
    if (!roll) return;
    // Lines without a leader keep speed, technique, power.
    int elements[3] = {2, 1, 0};
    for (const SB_CARD_INFO& card : enemy_.cards)
        if (card.leader && PLAYER_INFO::validLine(card.line) && card.element >= 0 && card.element < 3)
            elements[card.line] = card.element;
    SSUVController::Set_UVTable(7);
    // The roll is not in a timeline, so its slot is asked from the controller instead of being
    // worked out from a base.
    const int slot = SSController::getSSControllerNo(roll);
    static const char* const kCells[3] = {"gauge_attr_line1", "gauge_attr_line2", "gauge_attr_line3"};
    for (int line = 0; line < 3; ++line)
        SSUVController::Set_UVChange(slot, kCells[line], (std::string("gauge_attr_") + kElementWords[elements[line]]).c_str());
}

void SceneBattle::User_DataCallback(kite::Node* player, void* data) {
    // The engine passes untyped pointers. The static casts rely on this callback being set only on
    // SSPlayer objects, as the texture helpers do.
    if (!player || !data) return;
    SSUserDataManager::userDataCtrl(this, static_cast<SSPlayer*>(player), static_cast<const SSUserData*>(data));
}

void SceneBattle::User_AttrCallback(kite::Node* player, void* data) {
    if (!player || !data) return;
    auto* roll = dynamic_cast<SSPlayer*>(player);
    // elementRollFrame_ is the element to stop at, 0 to 2. Outside that range no stop is wanted
    // and the roll keeps turning.
    if (!roll || elementRollFrame_ < 0 || elementRollFrame_ > 2) return;
    static const int kStops[3] = {1, 21, 41};
    const int f = roll->getFrameNo();
    const int stop = kStops[elementRollFrame_];
    // The roll stops at the first callback on or past its frame. For element 0 nearly every frame
    // is past 1, so frames from 41 on are let through: at 45 it keeps turning, and at 2 it stops.
    if (f < stop || (elementRollFrame_ == 0 && f >= 41)) return;
    roll->setStep(0);
    // A callback may come a little late, so the frame is set back exactly: for element 1, a roll
    // caught at 23 returns to 21.
    roll->setFrameNo(stop);
    // -1 ends the request, so later callbacks leave the roll alone until a new element is set.
    elementRollFrame_ = -1;
}
