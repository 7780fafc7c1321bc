// The exchange on the screen: the exchange timeline with its cards and
// callbacks, the attacks and heals the rules (Battle/BattleExchange) decide,
// the step that waits for the timeline and the revival, the turn check and
// the return to the line choice, dead lines, the defend effect and the
// death animations.
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Animation/SSUserDataManager.h"
#include "Animation/SSimageListTemp.h"
#include "Battle/BattleLineChoice.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHPBar.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattleSkill.h"
#include "Battle/r4BattleVoice.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneBattle.h"
#include "Widgets/r4Counter.h"
#include "engine/kite.h"

namespace {

// The exchange's card animations by lane (L, C, R) and column.
const int kPlayerIdl2[9] = {275, 277, 276, 287, 289, 288, 299, 301, 300};
// In step with the "SET" names: entry n is the animation of name n, three entries to a lane.
// Reordering one list without the other would put pictures on the wrong cards.
const int kPlayerSet[9] = {272, 274, 273, 284, 286, 285, 296, 298, 297};
// The enemy's lists go by place on the screen and not by card place: entries 3 to 5 are the centre
// lane, where the enemy's current line stands.
const int kEnemyIdl2[9] = {387, 389, 388, 399, 401, 400, 375, 377, 376};
const int kEnemySet[9] = {384, 386, 385, 396, 398, 397, 372, 374, 373};
// The return timeline's enemy nodes. The turn check's list of "IDL2"
// numbers differs from the exchange's; the exchange's numbers hold for both.
const int kReturnEnemyOut[9] = {323, 325, 324, 327, 329, 328, 331, 333, 332};

// Indexed by the leader's element through elementOf, so the order has to follow the element
// numbers 0 to 2.
const char* const kAttackTextures[3] = {"battle_atack_pow_001_tex.png", "battle_atack_tec_001_tex.png",
                                        "battle_atack_spd_001_tex.png"};
const char* const kUserLinesIn[3] = {"UserLineL_IN", "UserLineC_IN", "UserLineR_IN"};
const char* const kUserLinesIdl[3] = {"UserLineL_IDL", "UserLineC_IDL", "UserLineR_IDL"};
// The picture named inside the animations' image lists. Replacing this name in a copy of the list
// is what gives an animation the face of a card.
const char* const kLargeImage = "fairy_00000000_l2.jpg";

// Animation slots of the scene's own players, clear of the timelines' and
// the startup icons'.
constexpr int kStunMarkerSlots = 760;  // + place
// Nine pairs at most take slots 770 to 778. The stun markers end at 768 and the defend effect has
// 780, so the ranges do not overlap.
constexpr int kDeathSlots = 770;       // + pair
constexpr int kDefendSlot = 780;
constexpr int kStunMarkerAnimation = 184;
constexpr int kDefendAnimation = 225;
// Used twice: as the tag of the delayed action that starts the effect, and as the tag of the
// effect's node. Actions and children are looked up separately, so the two do not clash.
constexpr int kDefendTag = 225;
constexpr int kDeadTint = 95;

// Turns an element outside 0 to 2 into 0, so that the texture table is not read out of range.
int elementOf(int e) { return e >= 0 && e < 3 ? e : 0; }

}  // namespace

// ---- building the exchange

SSPlayer* SceneBattle::replaceTimelinePlayer(int index, const char* name, int animation, const char* imageFrom,
                                             const std::string& imageTo, const char* textureFrom,
                                             const char* textureTo) {
    // Exchanges the player of one named timeline node for another animation at the same position,
    // scale, depth and tag. The record found by name serves both to fetch the old player and to
    // number the slot. Null means nothing was swapped, and the old node is then still in the tree,
    // because it is removed after the new player has loaded.
    SSTimelineManager* tl = Get_Timeline(index);
    if (!tl || !name) return nullptr;
    const int record = tl->searchAnimID(name);
    SSPlayer* old = tl->getSSPlayer(record);
    kite::Node* parent = tl->getParent(record);
    if (!old || !parent) return nullptr;
    // The temporary list is shared by all callers, so it is filled from the animation's own images
    // before each load; otherwise the names replaced for the card before would carry over.
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(animation));
    // An empty picture name skips the replacement and leaves the animation with its built-in
    // picture.
    if (imageFrom && !imageTo.empty()) SSimageListTemp::Replace_Name(imageFrom, imageTo.c_str());
    if (textureFrom && textureTo) SSimageListTemp::Replace_Name(textureFrom, textureTo);
    const int animSlot = kTimelineBase[index] + record;
    SSPlayer* fresh = SSController::load(animSlot, animation, SSimageListTemp::Get_ImageList());
    if (!fresh) return nullptr;
    fresh->setPosition(old->getPosition());
    fresh->setScaleX(old->getScaleX());
    fresh->setScaleY(old->getScaleY());
    fresh->setVisible(false);
    fresh->setLoop(0);
    fresh->setCallbackForUserdata(this, callfuncND_selector(SceneBattle::User_DataCallback));
    // Read before the old player is removed, since the removal may destroy it.
    const int z = old->getZOrder();
    const int tag = old->getTag();
    old->removeFromParentAndCleanup(true);
    parent->addChild(fresh, z, tag);
    return fresh;
}

// A place outside 0 to 8 gives an empty name, which replaceTimelinePlayer takes as no replacement.
std::string SceneBattle::playerLargeImage(const SB_CARD_INFO& card) const {
    if (card.place < 0 || card.place > 8) return std::string();
    return UtilFunc::getFairyFilename(userDeck_.slot(userDeckNo_, card.place).userFairyId, UtilFunc::CARD_SIZE_L2_B);
}

void SceneBattle::_Create_TimeLineBattle() {
    // The timeline of the exchange before goes first, because the new one takes the same index.
    _Remove_TimeLine(TIMELINE_EXCHANGE);
    SSTimelineManager* tl = _Create_TimeLine(TIMELINE_EXCHANGE, "SS_battle_Battle");
    if (tl) {
        addChild(tl, 5);
        tl->start();
        tl->setVisible(true);
    }
    // One roll per exchange; the rolls hold for the follow-ups too.
    exchange_.Roll();
    // The roll stands before this return, so the rules have fresh values even when the timeline
    // could not be made.
    if (!tl) return;
    if (!background_.empty())
        _TimeLine_ChangeBGTex("BattleBG_IN", TIMELINE_EXCHANGE, 308, "bg_000.jpg", background_.c_str());

    // Ties the function names in the timeline's data to the methods here; the timeline decides
    // when each is called. The spellings belong to the data, so "enemDamaged" and "enemyAtack"
    // must stay as they are.
    FuncData funcs[] = {
        {this, timeline_selector(SceneBattle::_Enemy_Damaged), "enemDamaged"},
        {this, timeline_selector(SceneBattle::_Enemy_Attack), "enemyAtack"},
        {this, timeline_selector(SceneBattle::_User_Attack), "userAtack"},
        {this, timeline_selector(SceneBattle::_User_Damaged), "userDamaged"},
        {this, timeline_selector(SceneBattle::_Attack_SetPosition), "setPosition"},
        {this, timeline_selector(SceneBattle::_Attack_Regene), "autoHeal"},
        {voice_, timeline_selector(r4BattleVoice::vo_btlDamage), "vo_btlDamage"},
        {voice_, timeline_selector(r4BattleVoice::vo_btlAtack), "vo_btlAtack"},
    };
    // The 8 is the number of entries above and has to change with them.
    tl->setFuncTable(funcs, 8);

    const int line = player_.line;
    // Both leaders' elements decide the animations for the whole lines, not the element of each
    // single card.
    const int a = cal_->Get_LeaderElement(&player_, line);
    const int e = cal_->Get_LeaderElement(&enemy_, enemy_.line);

    // The player's line cards first take their pictures, then the attack
    // animations replace their "ATACK" nodes.
    _Set_LeaderTexLine(TIMELINE_EXCHANGE, line, kPlayerIdl2, Get_NameTable(false, "IDL2"));
    _Set_LeaderTexLine(TIMELINE_EXCHANGE, line, kPlayerSet, Get_NameTable(false, "SET"));
    _Set_EnemyTexture(TIMELINE_EXCHANGE, kEnemyIdl2, Get_NameTable(true, "IDL2"), 0, true);
    _Set_EnemyTexture(TIMELINE_EXCHANGE, kEnemySet, Get_NameTable(true, "SET"), 0, true);
    for (SB_CARD_INFO& card : player_.cards) {
        if (card.line != line || card.place < 0 || card.place > 8) continue;
        // An empty deck slot gets no attack animation here; its nodes are removed further down.
        if (!UtilFunc::isEnableDeckSub(userDeck_.slot(userDeckNo_, card.place))) continue;
        const bool stunned = BattleExchange::Is_Stunned(card);
        int animation = 155;
        // The first match wins: defending, stunned, critical, equal elements, then the stronger
        // element, with 155 left for the rest. A stunned card in a critical exchange therefore
        // gets 154, while its unstunned neighbours get 158.
        if (defending_) animation = 159;
        else if (stunned) animation = 154;
        else if (player_.critical) animation = 158;
        else if (a == e) animation = 156;
        else if (r4BattleCal::Is_ElementStronger(a, e)) animation = 157;
        // A critical has one texture for all elements; otherwise the leader's element picks it.
        // Element 0 replaces the built-in name with itself, which changes nothing.
        const char* texture = player_.critical ? "battle_atack_non_001_tex.png" : kAttackTextures[elementOf(a)];
        SSPlayer* attack = replaceTimelinePlayer(TIMELINE_EXCHANGE, Get_NameTable(false, "ATACK")[card.place], animation,
                                                 kLargeImage, playerLargeImage(card), "battle_atack_pow_001_tex.png",
                                                 texture);
        if (!attack || !stunned) continue;
        kite::Node* parent = attack->getParent();
        SSPlayer* marker = SSController::load(kStunMarkerSlots + card.place, kStunMarkerAnimation, nullptr);
        if (!marker || !parent) continue;
        marker->setVisible(false);
        marker->setLoop(0);
        // Placed on the attack node and one step above it, so the marker is drawn in front of the
        // card. It stays hidden until showStunMarkers turns it on.
        marker->setPosition(attack->getPosition());
        marker->setCallbackForUserdata(this, callfuncND_selector(SceneBattle::User_DataCallback));
        parent->addChild(marker, attack->getZOrder() + 1);
        // The card's status keeps the pointer because showStunMarkers finds the marker there; the
        // timeline's node remains the parent that holds it.
        card.statusInfo[SB_CARD_INFO::STATUS_STUN].overlay = marker;
        card.statusInfo[SB_CARD_INFO::STATUS_STUN].overlayParent = parent;
    }

    // The enemy's current-line cards are hit with an animation of the
    // exchange's outcome.
    int damaged = 408;
    // Again the first match wins, and a shield outranks a critical: a critical attack on a
    // shielded enemy plays 411, not 412. The default of 408 is left for an attacker who has
    // neither the stronger nor the same element.
    if (defending_) damaged = 160;
    else if (enemy_.shield) damaged = 411;
    else if (player_.critical) damaged = 412;
    else if (r4BattleCal::Is_ElementStronger(a, e)) damaged = 410;
    else if (a == e) damaged = 409;
    const char* const* enemyDamaged = Get_NameTable(true, "DAMAGED");
    // Slots 3 to 5 are the centre lane. Enemy_PlaceAt turns a slot into the card's place for the
    // current line; where no card stands, the node is removed so that no blank card is hit.
    for (int slot = 3; slot < 6; ++slot) {
        SB_CARD_INFO* card = _Get_EnemyCardInfo(BattleExchange::Enemy_PlaceAt(enemy_.line, slot));
        SSPlayer* p = tl->getSSPlayer(enemyDamaged[slot]);
        if (!card) {
            if (p) p->removeFromParentAndCleanup(true);
            continue;
        }
        replaceTimelinePlayer(TIMELINE_EXCHANGE, enemyDamaged[slot], damaged, kLargeImage,
                              UtilFunc::getMasterFairyFilename(card->fairyId, UtilFunc::CARD_SIZE_L2_B,
                                                               card->limitBreakCnt),
                              nullptr, nullptr);
    }
    // Only the current lane of the enemy fights: the others leave the screen.
    for (const char* state : {"IDL2", "SET", "DAMAGED", "ATACK"}) {
        const char* const* names = Get_NameTable(true, state);
        for (int slot = 0; slot < 9; ++slot) {
            // Besides the two outer lanes, a centre slot without a card is switched off too, so
            // functions on its nodes do not run.
            const bool current = slot >= 3 && slot < 6 && _Get_EnemyCardInfo(BattleExchange::Enemy_PlaceAt(enemy_.line, slot));
            if (!current) tl->setNotPlayFunc(names[slot], true);
        }
    }

    for (const char* state : {"IDL2", "SET", "DAMAGED", "ATACK"}) {
        // The timeline brings nodes for all nine places, so those of empty deck slots are removed
        // in each of the four states.
        const char* const* names = Get_NameTable(false, state);
        for (int slot = 0; slot < 9; ++slot) {
            if (UtilFunc::isEnableDeckSub(userDeck_.slot(userDeckNo_, slot))) continue;
            if (SSPlayer* p = tl->getSSPlayer(names[slot])) p->removeFromParentAndCleanup(true);
        }
    }
    const char* const* set = Get_NameTable(false, "SET");
    for (int slot = 0; slot < 9; ++slot)
        if (kite::Node* p = tl->getSSPlayer(set[slot])) p->setPositionY(325);
    for (int l = 0; l < PLAYER_INFO::kLines; ++l) {
        if (l == line) continue;
        tl->setNotPlayFunc(kUserLinesIn[l], true);
        for (const char* state : {"IDL2", "SET", "DAMAGED", "ATACK"})
            for (int column = 0; column < 3; ++column) tl->setNotPlayFunc(Get_NameTable(false, state)[l * 3 + column], true);
        if (SSPlayer* p = tl->getSSPlayer(kUserLinesIn[l])) p->setVisible(false);
    }

    if (defending_) {
        // The shield comes one second into the exchange. The action is tagged so that
        // _Defend_EffectFinish can cancel it when the exchange ends sooner.
        kite::Action* later = kite::Sequence::create(kite::DelayTime::create(1.0f),
                                                     kite::CallFunc::create([this] { _Defend_Effect(); }), nullptr);
        later->setTag(kDefendTag);
        runAction(later);
    }
}

// Removes an effect left under the same tag before loading the new one. The pointer is assigned
// even when the load fails, so it does not keep pointing to the removed node.
void SceneBattle::_Defend_Effect() {
    removeChildByTag(kDefendTag, true);
    SSPlayer* effect = SSController::load(kDefendSlot, kDefendAnimation, nullptr);
    defendEffect_ = effect;
    if (!effect) return;
    effect->setLoop(0);
    effect->setStep(1);
    effect->setPosition(160, 220);
    addChild(effect, 100, kDefendTag);
}

void SceneBattle::_Defend_EffectFinish() {
    // An exchange over within its first second shows no shield afterwards.
    stopActionByTag(kDefendTag);
    // Null when the exchange was not defended, or ended before the delayed effect began.
    if (!defendEffect_) return;
    defendEffect_->setVisible(false);
    removeChildByTag(kDefendTag, true);
    defendEffect_ = nullptr;
}

// ---- the attack, damage-free helpers on the scene

BATTLE_LOG_INFO SceneBattle::_Attack(PLAYER_INFO* attacker, PLAYER_INFO* defender) {
    return exchange_._Attack(attacker, defender, defending_);
}

bool SceneBattle::_Heal_HP(PLAYER_INFO* side, int amount, bool useRegenFilter) {
    // The side is tested before its regen member's address is taken; without a side, or without
    // the filter, Heal_HP gets a null filter.
    return Heal_HP(side, amount, useRegenFilter && side ? &side->regen : nullptr, TIMELINE_LINE_SELECT, false, 0);
}

bool SceneBattle::_Heal_HPPer(PLAYER_INFO* side, float percent, int element) {
    // The rules turn the percentage into an amount, and the heal then follows the same path as a
    // fixed one, without the regen filter.
    return _Heal_HP(side, BattleExchange::Heal_PerAmount(side, percent, element), false);
}

bool SceneBattle::_Check_RegeneSub(PLAYER_INFO* side, STATUS_INFO_SUB* regen, int timelineSlot, bool allLines) {
    return exchange_._Check_RegeneSub(side, regen, timelineSlot, allLines);
}

bool SceneBattle::_Check_RegeneSub(PLAYER_INFO* side) { return exchange_._Check_RegeneSub(side); }

bool SceneBattle::_Check_Regene() { return exchange_._Check_Regene(); }

// ---- the exchange timeline's functions

bool SceneBattle::_Enemy_Damaged() {
    // The player's attack takes effect at this frame, and a defending player makes none. The rest
    // prepares the enemy's answer: the player's hit animations and the enemy's attack animations
    // are put in before the timeline reaches them.
    if (!defending_) _Attack(&player_, &enemy_);
    const int a = cal_->Get_LeaderElement(&player_, player_.line);
    const int e = cal_->Get_LeaderElement(&enemy_, enemy_.line);
    for (const SB_CARD_INFO& card : player_.cards) {
        if (card.line != player_.line || card.place < 0 || card.place > 8) continue;
        // Each outcome has three animations, one for each position in the line, which is why the
        // bases lie three apart. Under a shield, a card with lineloc 1 plays 177 + 1 = 178. The
        // shield is tested before the critical, so it wins when both apply.
        int base = 168;
        if (player_.shield) base = 177;
        else if (enemy_.critical) base = 180;
        else if (r4BattleCal::Is_ElementStronger(a, e)) base = 168;
        else if (a == e) base = 171;
        else base = 174;
        replaceTimelinePlayer(TIMELINE_EXCHANGE, Get_NameTable(false, "DAMAGED")[card.place], base + card.lineloc,
                              kLargeImage, playerLargeImage(card), nullptr, nullptr);
    }
    const char* const* enemyAttack = Get_NameTable(true, "ATACK");
    // Just the centre lane attacks, and slots without a card keep their nodes untouched.
    for (int slot = 3; slot < 6; ++slot) {
        SB_CARD_INFO* card = _Get_EnemyCardInfo(BattleExchange::Enemy_PlaceAt(enemy_.line, slot));
        if (!card) continue;
        replaceTimelinePlayer(TIMELINE_EXCHANGE, enemyAttack[slot], 161, kLargeImage,
                              UtilFunc::getMasterFairyFilename(card->fairyId, UtilFunc::CARD_SIZE_L2_B,
                                                               card->limitBreakCnt),
                              nullptr, nullptr);
    }
    // The mode changes in the middle of the timeline's update; _Display_Attack notices this and
    // leaves the new mode's step alone.
    if (_Is_Win()) Next_Mode(MODE_PRE_RESULT);
    return true;
}

// Shows or hides the markers of the side's current line. Cards that have no marker hold a null
// overlay and are passed over.
void SceneBattle::showStunMarkers(PLAYER_INFO* side, bool visible) {
    for (SB_CARD_INFO& card : side->cards) {
        if (card.line != side->line) continue;
        if (SSPlayer* m = card.statusInfo[SB_CARD_INFO::STATUS_STUN].overlay) m->setVisible(visible);
    }
}

bool SceneBattle::_Enemy_Attack() {
    // A battle won by this exchange has already left it (MODE_PRE_RESULT).
    if (_Is_Win()) return true;
    // A follow-up moves the timeline to the "userAtack" frame, from where the player's attack
    // plays once more with the rolls of this exchange.
    if (BattleExchange::Take_FollowUp(&player_)) {
        if (SSTimelineManager* tl = timelines_[TIMELINE_EXCHANGE]) tl->jumpToFunctionFrame("userAtack");
    }
    showStunMarkers(&player_, true);
    showStunMarkers(&enemy_, true);
    return true;
}

// Has nothing to do itself, but its name must stay in the function table's data: that frame is
// where a player's follow-up starts.
bool SceneBattle::_User_Attack() { return true; }

bool SceneBattle::_User_Damaged() {
    // The damage is applied before the loss is tested. On a loss the method ends there, so no
    // follow-up is taken and no dead lines are greyed.
    _Attack(&enemy_, &player_);
    if (_Is_Lose()) {
        Next_Mode(MODE_PRE_RESULT);
        return true;
    }
    // The mirror of the player's follow-up: the timeline goes to "enemyAtack", whose function runs
    // _Enemy_Attack again.
    if (BattleExchange::Take_FollowUp(&enemy_)) {
        if (SSTimelineManager* tl = timelines_[TIMELINE_EXCHANGE]) tl->jumpToFunctionFrame("enemyAtack");
    }
    showStunMarkers(&player_, false);
    // Runs after the hit, so a line that this attack brought to zero turns grey at once.
    _Check_Dead();
    return true;
}

bool SceneBattle::_Attack_SetPosition() {
    showStunMarkers(&player_, true);
    return true;
}

bool SceneBattle::_Attack_Regene() {
    // Regeneration is tried in an undecided battle. When _Check_Regene reports none, the timeline
    // skips to "turnEnd"; otherwise it plays on from here. The order of the tests matters, since
    // _Check_Regene is not called once either side has won.
    if (!_Is_Win() && !_Is_Lose() && !_Check_Regene())
        if (SSTimelineManager* tl = timelines_[TIMELINE_EXCHANGE]) tl->jumpToFunctionFrame("turnEnd");
    return true;
}

// ---- MODE_EXCHANGE

void SceneBattle::_Slide_Attack() {
    // Without a valid line nothing starts, and the line index is used below for both the used mark
    // and the node names.
    if (!PLAYER_INFO::validLine(player_.line)) return;
    phaseChoices_ = choicesInPhase() + 1;
    // Marks the line as used, which later hides its arrows on the return and line-select screens.
    player_.lineUsed[player_.line] = true;
    Next_Mode(MODE_EXCHANGE);
    _Startup_EffVisible(false);
    if (SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT]) {
        const char* const* idl = Get_NameTable(false, "IDL");
        for (int column = 0; column < 3; ++column)
            if (SSPlayer* p = tl->getSSPlayer(idl[player_.line * 3 + column])) p->setColor(kite::Color3B(185, 185, 185));
    }
}

bool SceneBattle::_Display_Attack(PLAYER_INFO*) {
    // Does one step for each call and returns true when the exchange is over. Step 0 builds the
    // timeline, step 1 plays it, step 4 waits for the revival's gauge animation and step 5 reports
    // the end. A decided battle leaves through MODE_PRE_RESULT and returns false.
    switch (subStep_) {
        case 0:
            _Create_TimeLineBattle();
            subStep_ = 1;
            return false;
        case 1: {
            SSTimelineManager* tl = timelines_[TIMELINE_EXCHANGE];
            if (tl && !tl->isEnded()) {
                // Remembered because update() runs the timeline's functions, and these may call
                // Next_Mode.
                const int mode = mode_;
                tl->update();
                // A callback decided the battle: its mode change stands alone.
                if (mode_ != mode) return false;
                if (!tl->isEnded()) return false;
            }
            _Defend_EffectFinish();
            if (_Is_Lose() || _Is_Win()) {
                Next_Mode(MODE_PRE_RESULT);
                return false;
            }
            if (exchange_.Revival_Line() >= 0) {
                // Cleared before Revive() starts the animation. Clearing it afterwards could wipe
                // out a finish already reported, and step 4 would wait without end.
                hpBar_->animationFinished = false;
                exchange_.Revive();
                subStep_ = 4;
                return false;
            }
            subStep_ = 5;
            return false;
        }
        case 4:
            if (hpBar_->animationFinished) subStep_ = 5;
            return false;
        case 5: return true;
        default: return false;
    }
}

// ---- MODE_TURN_CHECK

void SceneBattle::_Check_Turn() {
    // Read before step 0 removes and remakes the timeline. Step 0 returns without using it, so
    // step 1 picks up the new pointer on the next call.
    SSTimelineManager* back = timelines_[TIMELINE_RETURN_SELECT];
    switch (subStep_) {
        case 0: {
            _Remove_TimeLine(TIMELINE_RETURN_SELECT);
            // Made with its "setPosition" and "EnemyActiveSkill" functions, hidden.
            _Create_TimeLineReturnSelect();
            skill_->Invisible_StunStatus(&player_);
            enemySkillStep_ = 0;
            subStep_ = 1;
            return;
        }
        case 1: {
            // The timeline made hidden in step 0 is shown and started from its beginning here, one
            // call later.
            if (back) {
                back->setVisible(true);
                back->reset();
                back->start();
            }
            elementRollFrame_ = (enemy_.line + 1) % 3;
            // The return screen is made anew each turn: its lines take their
            // leaders' element colours here.
            _Change_TimeLineUserLine123(TIMELINE_RETURN_SELECT);
            if (!background_.empty())
                _TimeLine_ChangeBGTex("Battle_BG_OUT", TIMELINE_RETURN_SELECT, 334, "bg_000.jpg", background_.c_str());
            if (back) {
                // As in the exchange, the nodes of empty deck slots are taken out, here for the
                // two states that the return shows.
                for (const char* state : {"OUT", "IDL2"}) {
                    const char* const* names = Get_NameTable(false, state);
                    for (int slot = 0; slot < 9; ++slot) {
                        if (UtilFunc::isEnableDeckSub(userDeck_.slot(userDeckNo_, slot))) continue;
                        if (SSPlayer* p = back->getSSPlayer(names[slot])) p->removeFromParentAndCleanup(true);
                    }
                }
                for (int l = 0; l < PLAYER_INFO::kLines; ++l)
                    if (SSPlayer* p = back->getSSPlayer(kUserLinesIn[l])) {
                        // Both arrow parts are hidden on a line already used and shown on one
                        // still free.
                        p->setChildVisible(!player_.lineUsed[l], "ui_arrow_0");
                        p->setChildVisible(!player_.lineUsed[l], "ui_arrow_1");
                    }
            }
            _Set_EnemyTexture(TIMELINE_RETURN_SELECT, kReturnEnemyOut, Get_NameTable(true, "OUT"), 0, false);
            _Set_EnemyTexture(TIMELINE_RETURN_SELECT, kEnemyIdl2, Get_NameTable(true, "IDL2"), 0, false);
            if (SSTimelineManager* select = timelines_[TIMELINE_LINE_SELECT]) {
                // The line-select screen is visible again from here, apart from its three idle
                // line nodes.
                select->setVisible(true);
                for (const char* name : kUserLinesIdl)
                    if (SSPlayer* p = select->getSSPlayer(name)) p->setVisible(false);
            }
            subStep_ = 2;
            return;
        }
        case 2:
            // Removed one step after the return screen was set up and shown, so there is something
            // on the screen when the exchange goes.
            if (SSTimelineManager* tl = timelines_[TIMELINE_EXCHANGE]) tl->setVisible(false);
            _Remove_TimeLine(TIMELINE_EXCHANGE);
            subStep_ = 3;
            break;
        case 3: break;
        case 4: {
            // End_Turn decides the next mode. Any answer other than the line choice moves the
            // counter to phase_ + 1 and starts the count of choices from 0.
            const int next = exchange_.End_Turn(phase_, skill_);
            if (next != MODE_SELECT_LINE && phaseCounter_) phaseCounter_->targetValue = phase_ + 1;
            // The enemy's next line has come to the centre: each line's
            // arrows compare its leader with that line's leader.
            Change_TimeLineUserLineArrow(TIMELINE_LINE_SELECT);
            if (next != MODE_SELECT_LINE) phaseChoices_ = 0;
            Next_Mode(next);
            if (SSTimelineManager* select = timelines_[TIMELINE_LINE_SELECT])
                for (int l = 0; l < PLAYER_INFO::kLines; ++l)
                    if (SSPlayer* p = select->getSSPlayer(kUserLinesIdl[l])) {
                        // Set after the arrows were recomputed above, so that a used line ends up
                        // without them.
                        p->setChildVisible(!player_.lineUsed[l], "ui_arrow_0");
                        p->setChildVisible(!player_.lineUsed[l], "ui_arrow_1");
                    }
            return;
        }
        default: return;
    }
    // Steps 2 and 3 play the return until it has ended.
    if (!back) {
        // With no return timeline there is nothing to wait for, and the turn is closed on the next
        // call.
        subStep_ = 4;
        return;
    }
    // The update may run a function that changes the mode; subStep_ then belongs to the new mode
    // and must not be overwritten with 4.
    const int mode = mode_;
    back->update();
    if (mode_ != mode) return;
    if (back->isEnded()) subStep_ = 4;
}

// ---- dead lines

void SceneBattle::_Check_Dead() {
    const kite::Color3B grey(kDeadTint, kDeadTint, kDeadTint);
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) {
        // Every line is looked at on each call, and one at zero or below is greyed again, which
        // changes nothing if it already was.
        if (player_.lineHp[line] > 0.0f) continue;
        // Each timeline shows the cards under a state name of its own, so the same line is greyed
        // on whichever of the three exist at the moment.
        const struct {
            int slot;
            const char* state;
        } views[] = {{TIMELINE_LINE_SELECT, "IDL"}, {TIMELINE_EXCHANGE, "DAMAGED"}, {TIMELINE_RETURN_SELECT, "OUT"}};
        for (const auto& v : views) {
            SSTimelineManager* tl = timelines_[v.slot];
            if (!tl) continue;
            for (int column = 0; column < 3; ++column)
                if (SSPlayer* p = tl->getSSPlayer(Get_NameTable(false, v.state)[line * 3 + column])) p->setColor(grey);
        }
        SSTimelineManager* select = timelines_[TIMELINE_LINE_SELECT];
        if (!select) continue;
        for (const SB_CARD_INFO& card : player_.cards) {
            if (card.line != line || card.place < 0 || card.place > 8) continue;
            SSPlayer* node = select->getSSPlayer(Get_NameTable(false, "IDL")[card.place]);
            if (!node) continue;
            // The tags are built from the card's position in the line: lineloc 1 hides the
            // children tagged 2001 and 1001.
            for (int tag : {2000 + card.lineloc, 1000 + card.lineloc})
                if (kite::Node* child = node->getChildByTag(tag)) child->setVisible(false);
        }
    }
}

// ---- death animations

void SceneBattle::_Create_DeadAction() {
    // Starts from empty pairs, so that _Visible_DeadAction does not meet nodes from an earlier
    // end. The way the battle ended then picks the side, the timeline and the node names.
    for (auto& pair : deathPairs_) pair = {nullptr, nullptr};
    deathCount_ = 0;
    switch (endKind_) {
        case END_WIN_EXCHANGE:
            _Create_DeadAction(&enemy_, timelines_[TIMELINE_EXCHANGE], Get_NameTable(true, "DAMAGED"), enemy_.line);
            break;
        case END_LOSE_EXCHANGE:
            _Create_DeadAction(&player_, timelines_[TIMELINE_EXCHANGE], Get_NameTable(false, "DAMAGED"), player_.line);
            break;
        case END_WIN_SUPPORT:
            // A support win happens while the return screen may be showing, so the line-select
            // screen is brought up to date and the return hidden before the deaths are placed on
            // it.
            _Update_TimeLineSelectline();
            if (SSTimelineManager* tl = timelines_[TIMELINE_RETURN_SELECT]) tl->setVisible(false);
            [[fallthrough]];  // then as a skill's win
        case END_WIN_SKILL:
            // Stun and other overlays, auras and gauges are separate nodes that would otherwise
            // hang over the dying cards.
            for (SB_CARD_INFO& card : enemy_.cards)
                for (STATUS_INFO_SUB& group : card.statusInfo)
                    if (group.overlay) group.overlay->setVisible(false);
            _Update_EnemyAura(false);
            for (int c = 0; c < 3; ++c) {
                if (enemyGauges_[c]) enemyGauges_[c]->setVisible(false);
                if (enemyReady_[c]) enemyReady_[c]->setVisible(false);
            }
            // Outside an exchange the line-select screen shows all the enemy's lines, so each of
            // them gets its deaths and not just the current one.
            for (int line = 0; line < PLAYER_INFO::kLines; ++line)
                _Create_DeadAction(&enemy_, timelines_[TIMELINE_LINE_SELECT], Get_NameTable(true, "IDL"), line);
            break;
        default: break;
    }
}

void SceneBattle::_Create_DeadAction(PLAYER_INFO* side, SSTimelineManager* tl, const char* const* names, int line) {
    if (!side || !tl || !names || !PLAYER_INFO::validLine(line)) return;
    const bool enemy = side == &enemy_;
    for (const SB_CARD_INFO& card : side->cards) {
        // Nine is what the reserved animation slots and the pairs allow; further cards are passed
        // over.
        if (card.line != line || deathCount_ >= 9) continue;
        // Both the exchange and the line-select screen lay the enemy out
        // with its current line in the centre: a card's death plays where
        // the card is shown, not over another card's node.
        const int slot = enemy ? BattleLineChoice::Enemy_DisplayPosition(enemy_.line, card.place) : card.place;
        if (slot < 0) continue;
        SSPlayer* node = tl->getSSPlayer(names[slot]);
        kite::Node* parent = node ? node->getParent() : nullptr;
        if (!node || !parent) continue;
        // Chosen by the card's own place, unlike the node, which goes by the place on the screen.
        // Place 4 plays 201 for the enemy and 210 for the player; the ranges 197 to 205 and 206 to
        // 214 do not meet.
        const int animation = (enemy ? 197 : 206) + card.place;
        SSimageListTemp::Copy_List(SSController::getPlayerSSimage(animation));
        const std::string image =
            UtilFunc::getMasterFairyFilename(card.fairyId, UtilFunc::CARD_SIZE_L2_B, card.limitBreakCnt);
        SSimageListTemp::Replace_Name(kLargeImage, image.c_str());
        SSPlayer* death = SSController::load(kDeathSlots + deathCount_, animation, SSimageListTemp::Get_ImageList());
        if (!death) continue;
        death->setVisible(false);
        death->setLoop(0);
        death->setPosition(node->getPosition());
        death->setScaleX(node->getScaleX());
        death->setScaleY(node->getScaleY());
        setLeaderTasukiSub(kDeathSlots + deathCount_, !enemy, card.lineloc == 1, false);
        parent->addChild(death, node->getZOrder());
        // Recorded once the animation is in the tree. The count rises here and nowhere earlier, so
        // a card skipped above leaves no gap in the slots. The card's own node stays visible until
        // _Visible_DeadAction swaps the two.
        deathPairs_[deathCount_++] = {node, death};
    }
}

void SceneBattle::_Visible_DeadAction() {
    for (auto& pair : deathPairs_) {
        if (pair.first) pair.first->setVisible(false);
        if (pair.second) {
            // Rewound to frame 0 with the loop count cleared, because _Dead_Effect takes a count
            // above zero as the sign that this playing has finished.
            pair.second->setVisible(true);
            pair.second->setFrameNo(0);
            pair.second->setStep(1);
            pair.second->clearLoopCount();
        }
    }
}

void SceneBattle::_Dead_Effect() {
    // The first call starts the animations and does not test for the end, so they are on the
    // screen for at least one step.
    if (subStep_ == 0) {
        _Visible_DeadAction();
        subStep_ = 1;
        return;
    }
    // A touch skips the wait, and with no animations there is nothing to wait for. Otherwise the
    // first one to complete a loop ends the step for all of them.
    bool done = touch_.pressed || deathCount_ == 0;
    for (const auto& pair : deathPairs_)
        if (pair.second && pair.second->getLoopCount() > 0) done = true;
    if (done) Next_Mode(MODE_RESULT);
}
