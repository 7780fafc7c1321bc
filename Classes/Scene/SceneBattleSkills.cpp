// Skills on the battle screen: the startup skills of both sides with their
// announcements, the quest supporter's strike at the start of a phase and
// the enemy's unique skills while the screen returns to the line choice.
// What a skill does to the numbers is the rules' (Battle/BattlePhaseSkills,
// r4BattleSkill).
#include <string>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Animation/SSUserDataManager.h"
#include "Animation/SSUVController.h"
#include "Animation/SSimageListTemp.h"
#include "Battle/r4BattleCal.h"
#include "Battle/r4BattleHPBar.h"
#include "Battle/r4BattleLog.h"
#include "Battle/r4BattleSkill.h"
#include "Battle/r4BattleVoice.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Battle/r4BattleSkillWindow.h"
#include "Scene/SceneBattle.h"
#include "Widgets/r4Counter.h"
#include "engine/kite.h"

namespace {

// Tag of the glow that _Check_StartupSkill1 puts beside the acting card's picture.
// _Check_StartupSkill2 looks it up again by this tag to see whether it has played through.
constexpr int kStartupTag = 892374;
constexpr int kActivationAnimation = 151;
constexpr int kActivationSlot = 784;
constexpr int kAnnounceSlot[2] = {785, 786};  // player, enemy
// The large-picture animations of the supporter's strike and the enemy's
// skill cut-in (their "c1"/"c2" textures become the card's).
constexpr int kSupportAnimation = 353;
constexpr int kEnemyCutInAnimation = 150;
constexpr int kShotSlot = 788;
constexpr int kSkillBgSlot = 789;
constexpr int kSkillBgTag = 876;
constexpr int kCutInTag = 877;
constexpr int kSkillOverlaySlot = 790;
// Each place on the board gets its own slot: place 0 loads into 791, place 8 into 799.
constexpr int kReadyMarkSlots = 791;  // + place
constexpr int kShotTag = 878;
// The tag lets a tap or the end of the shot cancel the half-second delay before it applies the
// skill.
constexpr int kShotDelayTag = 879;  // the action that applies a damaging skill
const char* const kElementActive[3] = {"vfx_bt_power_active", "vfx_bt_technic_active", "vfx_bt_speed_active"};
// Timelines 1 and 2 glow behind each side's startup skills.
const char* const kStartupEffectSets[2] = {"SS_battle_startupEffect_user", "SS_battle_startupEffect_enemy"};

// An element outside 0 to 2 counts as 0, so the result can index kElementActive and can be added
// to 144 for the shot animations 144, 145 and 146.
int elementOf(int e) { return e >= 0 && e < 3 ? e : 0; }

}  // namespace

// ---- startup skills

const char* SceneBattle::Get_StartupSkillIdlName(PLAYER_INFO* side, SB_CARD_INFO* card) {
    // Without a side or a card the name falls back to a fixed enemy picture, as it does below when
    // an enemy card has no display slot.
    if (!side || !card) return "L_target_enemy_thumbL_IDL";
    // The player's name table is indexed by place directly. A place outside 0 to 8 uses entry 0
    // instead of reading past the table.
    if (side == &player_) return Get_NameTable(false, "IDL")[card->place >= 0 && card->place < 9 ? card->place : 0];
    // Enemy cards are not shown at their own place number, so the place is first turned into a
    // display slot. A negative slot means there is none.
    const int slot = BattleExchange::Enemy_DisplaySlot(0, card->place);
    return slot < 0 ? "L_target_enemy_thumbL_IDL" : Get_NameTable(true, "IDL")[slot];
}

// Starts the show for the side's next startup skill: a glow over the acting card and the
// announcement with name and description. No numbers change here; _Check_StartupSkill2 applies the
// skill once the glow is through. Returns false only when the opening timeline has no node or
// parent for the card's picture.
bool SceneBattle::_Check_StartupSkill1(PLAYER_INFO* side, int tag) {
    if (!side) return true;
    const STARTUP_SKILL* s = BattlePhaseSkills::Next_StartupSkill(side);
    if (!s) return true;
    SB_CARD_INFO* card = BattlePhaseSkills::Card_AtPlace(side, s->from);
    SSTimelineManager* opening = timelines_[TIMELINE_OPENING];
    const char* name = Get_StartupSkillIdlName(side, card);
    SSPlayer* node = opening ? opening->getSSPlayer(name) : nullptr;
    kite::Node* parent = opening ? opening->getParent(name) : nullptr;
    if (!node || !parent) return false;
    // The image list is copied to the shared temporary list and edited there, so this has to
    // happen before the load below, which takes its textures from that list.
    SSimageListTemp::Copy_List(SSController::getPlayerSSimage(kActivationAnimation));
    const char* mine = kElementActive[elementOf(card->element)];
    // Whichever of the three element textures the animation names, it ends up with the card's own.
    // For element 1 both the power and the speed name become vfx_bt_technic_active.
    for (const char* e : kElementActive) SSimageListTemp::Replace_Name(e, mine);
    // A glow left from an earlier skill is removed first, so the later lookup by tag finds the new
    // one.
    parent->removeChildByTag(tag, true);
    if (SSPlayer* glow = SSController::load(kActivationSlot, kActivationAnimation, SSimageListTemp::Get_ImageList())) {
        glow->setLoop(0);
        // The glow is a sibling of the card's picture, not its child, so position and scale are
        // copied by hand. The z order one above draws it over the picture.
        glow->setPosition(node->getPosition());
        glow->setScaleX(node->getScaleX());
        glow->setScaleY(node->getScaleY());
        parent->addChild(glow, node->getZOrder() + 1, tag);
    }
    // Each side keeps one announcement at most. The pointer is cleared along with the node,
    // because _Startup_Skill polls it each frame.
    if (side->startupAnnounce) side->startupAnnounce->removeFromParentAndCleanup(true);
    side->startupAnnounce = nullptr;
    const bool player = side == &player_;
    // The work data slots are numbered per animation: here 1 is the name and 2 the description,
    // while the cut-ins further down use another order.
    SSUserDataManager::setWorkData(1, s->name.c_str());
    SSUserDataManager::setWorkData(2, s->description.c_str());
    SSPlayer* announce = SSController::load(kAnnounceSlot[player ? 0 : 1], player ? 152 : 153, nullptr);
    if (announce) {
        announce->setLoop(0);
        // The two announcements lie 120 above and below the middle of the screen at y 240, the
        // player's at 120 and the enemy's at 360.
        announce->setPosition(160, player ? 120 : 360);
        announce->setCallbackForUserdata(this, callfuncND_selector(SceneBattle::User_DataCallback));
        addChild(announce, 99);
        side->startupAnnounce = announce;
    }
    return true;
}

// Second half of a startup skill, called each frame until it returns true. It waits for the glow
// to finish one loop, removes it and then applies the skill at side->startupIndex. An index
// outside the array returns true with nothing applied.
bool SceneBattle::_Check_StartupSkill2(PLAYER_INFO* side, int tag) {
    if (!side) return true;
    SSTimelineManager* opening = timelines_[TIMELINE_OPENING];
    const int index = side->startupIndex;
    if (index < 0 || index >= PLAYER_INFO::kStartupSkills) return true;
    const STARTUP_SKILL& s = side->startupSkills[index];
    SB_CARD_INFO* from = BattlePhaseSkills::Card_AtPlace(side, s.from);
    // A missing timeline, card or glow does not hold the skill back: the wait is skipped and the
    // skill is applied at once.
    kite::Node* parent = opening && from ? opening->getParent(Get_StartupSkillIdlName(side, from)) : nullptr;
    if (parent) {
        if (auto* glow = dynamic_cast<SSPlayer*>(parent->getChildByTag(tag))) {
            if (glow->getLoopCount() < 1) return false;
        }
        parent->removeChildByTag(tag, true);
    }
    const bool enemySide = side == &enemy_;
    // The rules change the numbers and report back through two callbacks: healed HP goes to the HP
    // bar with its line, and a card touched by the skill gets its effect icon. _Startup_Effect
    // then waits for those icons.
    BattlePhaseSkills::Apply_StartupSkill(
        side, s, [this](PLAYER_INFO* who, int amount, int line) { hpBar_->Increase_HP(who, amount, line, true); },
        [this, side, enemySide](SB_CARD_INFO& card) { skill_->Create_StartupEffect(enemySide, side, &card); });
    AppSoundPlayer::playSE(143);
    return true;
}

// Tells whether the effect icons on the cards hit by the current skill have finished. A press
// sends the icons to their last frame and does not count them as running, so the same call already
// returns true.
bool SceneBattle::_Startup_Effect(PLAYER_INFO* side) {
    if (!side || side->startupIndex < 0 || side->startupIndex >= PLAYER_INFO::kStartupSkills) return true;
    const STARTUP_SKILL& s = side->startupSkills[side->startupIndex];
    bool done = true;
    for (const STARTUP_SKILL_EFFECT& effect : s.effects) {
        SB_CARD_INFO* card = BattlePhaseSkills::Card_AtPlace(side, effect.position);
        // A card whose first icon entry is null is taken as having no icons, and the rest of its
        // entries are not looked at.
        if (!card || !card->players[0]) continue;
        for (SSPlayer* icon : card->players) {
            if (!icon) continue;
            if (touch_.pressed) icon->setFrameNo(icon->getMaxFrameNo());
            else if (icon->isVisible() && icon->getLoopCount() < 1) done = false;
        }
    }
    return done;
}

// Runs the startup skills one after another, one call per frame. Step 0 fixes the order, 1 picks
// the next entry, 2 waits for its announcement, 3 waits for the glow and applies the skill, 4
// waits for the effect icons and goes back to 1. Step 5 tidies up and moves on to the supporter's
// strike. The loop exists only so that step 0 can run into step 1 within the same frame.
void SceneBattle::_Startup_Skill() {
    if (touch_.pressed) SSController::touchEnded();
    for (;;) {
        switch (subStep_) {
            case 0:
                startupOrder_ = BattlePhaseSkills::Startup_Order(&player_, &enemy_);
                // Step 1 increments before it reads, so -1 makes entry 0 the first one played.
                startupPlay_ = -1;
                for (int i = 0; i < 2; ++i) {
                    const int slot = i == 0 ? TIMELINE_STARTUP_1 : TIMELINE_STARTUP_2;
                    // The glow timelines are made only if there is a skill to play, and one that
                    // already exists is kept.
                    if (timelines_[slot] || startupOrder_.empty()) continue;
                    SSTimelineManager* tl = _Create_TimeLine(slot, kStartupEffectSets[i]);
                    if (!tl) continue;
                    addChild(tl, 6);
                    tl->start();
                }
                subStep_ = 1;
                continue;  // straight on to the first skill
            case 1:
                ++startupPlay_;
                // With two entries in the order, step 1 plays 0, then 1, and on reaching 2 goes to
                // step 5. An empty order goes there at once.
                if (startupPlay_ < static_cast<int>(startupOrder_.size())) {
                    _Check_StartupSkill1(startupOrder_[static_cast<size_t>(startupPlay_)].side, kStartupTag);
                    subStep_ = 2;
                } else {
                    subStep_ = 5;
                }
                return;
            case 2: {
                PLAYER_INFO* side = startupOrder_[static_cast<size_t>(startupPlay_)].side;
                if (!side->startupAnnounce) {
                    subStep_ = 1;
                    return;
                }
                if (side->startupAnnounce->getLoopCount() > 0) {
                    // The announcement has played once, so its texts are cleared before the skill
                    // takes effect.
                    SSUserDataManager::Clear_AllTag(this);
                    subStep_ = 3;
                }
                break;
            }
            case 3:
                if (_Check_StartupSkill2(startupOrder_[static_cast<size_t>(startupPlay_)].side, kStartupTag)) subStep_ = 4;
                break;
            case 4:
                if (_Startup_Effect(startupOrder_[static_cast<size_t>(startupPlay_)].side)) subStep_ = 1;
                break;
            case 5:
                // The announcements are only hidden here; the nodes and the sides' pointers stay.
                for (const STARTUP_INFO_LIST& e : startupOrder_)
                    if (e.side && e.side->startupAnnounce) e.side->startupAnnounce->setVisible(false);
                Next_Mode(MODE_SUPPORT);
                _Remove_TimeLine(TIMELINE_STARTUP_2);
                _Remove_TimeLine(TIMELINE_STARTUP_1);
                return;
            default: return;
        }
        // Reached only by the waiting steps 2, 3 and 4, which leave the switch with break. The
        // other steps return first, so step 5 does not get here after removing the timelines.
        for (int i = TIMELINE_STARTUP_1; i <= TIMELINE_STARTUP_2; ++i)
            if (SSTimelineManager* tl = timelines_[i]) tl->update();
        return;
    }
}

void SceneBattle::_Refresh_StartupSkillPhase() {
    BattlePhaseSkills::Refresh_StartupSkillPhase(&player_, phase_);
    BattlePhaseSkills::Refresh_StartupSkillPhase(&enemy_, phase_);
}

// ---- the supporter's strike

int SceneBattle::supporterAttack() const {
    // The strike's strength comes from the supporter's master data. An unknown card id gives 0.
    const FairyCardInfo* master = UtilFunc::Get_MasterFairy(supporter_.fairyId);
    return master ? master->attack : 0;
}

// Runs the supporter's strike, one step per frame. Step 0 decides whether there is one, 1 builds
// the timeline, 2 plays it and deals the first hit, 3 and 4 deal a second hit, 5 and 6 show a
// heal, and 7 leaves. Every path ends in step 7, which removes the timeline and picks the next
// mode.
void SceneBattle::_Support_Attack() {
    switch (subStep_) {
        case 0:
            if (isQuest() && Has_QuestSupporter()) {
                skill_->Recal_DamageDown(&player_);
                subStep_ = 1;
            } else {
                subStep_ = 7;
            }
            return;
        case 1: {
            _Remove_TimeLine(TIMELINE_SUPPORT);
            SSTimelineManager* tl = _Create_TimeLine(TIMELINE_SUPPORT, "SS_battle_support_attack");
            if (!tl) {
                // Without a timeline step 2 has nothing to wait for and deals the damage straight
                // away, so the strike still counts.
                subStep_ = 2;
                return;
            }
            tl->start();
            tl->setVisible(true);
            addChild(tl, 1000000);
            // The supporter's large picture: its two cut-in textures.
            if (SSPlayer* strike = _TimeLine_ChangeBigFairyTex("SS_BT_SUPPORT_ATTACK_ANIMATION", TIMELINE_SUPPORT,
                                                               kSupportAnimation, supporter_.fairyId,
                                                               supporter_.limitBreakCount))
                strike->setCallbackForUserdata(this, callfuncND_selector(SceneBattle::User_DataCallback));
            SSUserDataManager::setWorkData(1, supporter_.message.c_str());
            subStep_ = 2;
            return;
        }
        case 2: {
            SSTimelineManager* tl = timelines_[TIMELINE_SUPPORT];
            if (tl && !tl->isEnded()) {
                const int start = tl->Get_FunctionFrame("tapCheckStart");
                const int end = tl->Get_FunctionFrame("tapCheckEnd");
                const int f = tl->getFrame();
                // Between the two marks a tap jumps to the end mark, and without a tap the jump
                // comes by itself once more than 30 frames have passed. With marks at 10 and 60,
                // frames 10 to 40 wait for a tap and frame 41 jumps. If the marks lie 30 frames
                // apart or less, only a tap jumps.
                if (start >= 0 && end >= 0 && f >= start && f <= end && (touch_.pressed || f > start + 30)) {
                    tl->jumpToFunctionFrame("tapCheckEnd");
                    // The background and the large picture are players of their own and are set to
                    // the same frame, so they stay in step with the timeline.
                    for (const char* name : {"SS_BT_SUPPORT_ATTACK_CHARA_BG", "SS_BT_SUPPORT_ATTACK_ANIMATION"})
                        if (SSPlayer* p = tl->getSSPlayer(name)) p->setFrameNo(end);
                    SSUserDataManager::Clear_AllTag(this);
                }
                tl->update();
                // Tested again after the update, so the damage falls in the very frame in which
                // the timeline ends.
                if (!tl->isEnded()) return;
            }
            // Kept in a member because steps 3 and 5 read the second hit and the heal in later
            // frames.
            strike_ = BattlePhaseSkills::Support_Strike(supporter_, supporterAttack());
            Damage_HP(&enemy_, strike_.first, false, -1, 0);
            log_->Log_Support(strike_.first);
            // A negative second value means no second hit, while 0 still counts as one. A second
            // hit goes to step 3, otherwise a heal goes to step 5, and with neither the strike is
            // over.
            subStep_ = strike_.second >= 0 ? 3 : strike_.regen ? 5 : 7;
            return;
        }
        case 3:
            // The second hit waits until the enemy's HP counter has finished counting the first
            // one, so the two are seen separately.
            if (!enemyCounterSettled()) return;
            Damage_HP(&enemy_, strike_.second, true, -1, 0);
            log_->Log_Support(strike_.second);
            subStep_ = 4;
            return;
        case 4: subStep_ = 7; return;
        case 5:
            if (!enemyCounterSettled()) return;
            // The heal is shown on the timeline that carries the cards at that moment: the opening
            // in phase 0, the line choice later. Step 6 follows only if the call reports true.
            subStep_ = _Check_RegeneSub(&player_, &strike_.regenStatus,
                                        phase_ == 0 ? TIMELINE_OPENING : TIMELINE_LINE_SELECT, true)
                           ? 6
                           : 7;
            return;
        case 6:
            // The heal effects loop from the start: the next frame goes on.
            subStep_ = 7;
            return;
        case 7:
            _Remove_TimeLine(TIMELINE_SUPPORT);
            // Asked only now, when both hits are in: a beaten enemy leads to the result, otherwise
            // the player chooses a line.
            Next_Mode(_Is_Win() ? MODE_PRE_RESULT : MODE_SELECT_LINE);
            return;
        default: return;
    }
}

// True once the shown value has reached its target. A missing counter counts as settled, since
// steps 3 and 5 would otherwise wait for ever.
bool SceneBattle::enemyCounterSettled() const {
    const r4Counter* c = enemy_.counters[1];
    return !c || c->currentValue == c->targetValue;
}

// ---- the enemy's unique skills

std::vector<std::string> SceneBattle::characterLines(const SB_CARD_INFO& card) {
    // Joins the card's message lists in their order. The callers draw one line at random, so each
    // line is equally likely whichever list it came from. The result can be empty, and callers
    // must test that before taking a remainder by its size.
    std::vector<std::string> lines;
    for (const std::vector<std::string>& list : card.mivetMessage.lists) lines.insert(lines.end(), list.begin(), list.end());
    return lines;
}

bool SceneBattle::_Get_EnemyUseSkill(int index) { return BattlePhaseSkills::Get_EnemyUseSkill(&enemy_, &player_, index); }

// Looks for the next enemy card with a skill to use. The card is copied into enemy_.work, which
// the cut-in and the shot read, and uniqueIndex is set to mark the skill as not yet applied.
// _Cal_EnemyUniqueSkill sets it back to -1.
bool SceneBattle::_Check_EnemyUniqueSkill() {
    const int index = BattlePhaseSkills::Find_EnemyUniqueSkill(*cal_, &enemy_, &player_);
    if (index < 0) return false;
    enemy_.work = enemy_.cards[static_cast<size_t>(index)];
    enemy_.uniqueIndex = index;
    return true;
}

// Plays the enemy's unique skills, called once per frame. Step 0 looks for a card and starts its
// cut-in; step 1 follows cut-in and shot until both are gone and then returns to step 0. True
// means that no card is left to act. False means that a skill is still playing, or that the battle
// is lost and the mode has already changed.
bool SceneBattle::_Enemy_UniqueSkill() {
    SSTimelineManager* back = timelines_[TIMELINE_RETURN_SELECT];
    if (enemySkillStep_ == 0) {
        if (SSTimelineManager* select = timelines_[TIMELINE_LINE_SELECT])
            for (const char* name : {"UserLineL_IDL", "UserLineC_IDL", "UserLineR_IDL"})
                if (SSPlayer* p = select->getSSPlayer(name)) p->setVisible(true);
        // Step 0 is entered again after every skill, so a defeat caused by one card keeps the next
        // from acting.
        if (_Is_Lose()) {
            Next_Mode(MODE_PRE_RESULT);
            return false;
        }
        if (!_Check_EnemyUniqueSkill()) return true;
        if (back) {
            back->removeChildByTag(kSkillBgTag, true);
            SSimageListTemp::Copy_List(SSController::getPlayerSSimage(194));
            // The animation names a stock background, which is exchanged for the one of this
            // battle.
            if (!background_.empty()) SSimageListTemp::Replace_Name("bg_000.jpg", background_.c_str());
            if (SSPlayer* bg = SSController::load(kSkillBgSlot, 194, SSimageListTemp::Get_ImageList())) {
                bg->setStep(0);
                bg->setPosition(160, 240);
                back->addChild(bg, 0, kSkillBgTag);
            }
        }
        _Call_EnemyUniqueSkill();
        // A press from before the cut-in is dropped, or the next frame would take it as a tap to
        // skip.
        touch_.pressed = false;
        enemySkillStep_ = 1;
        return false;
    }
    // A tap ends the show at once: the delayed action is stopped, both animations go and the skill
    // is applied now. If the delay had already applied it, the call does nothing. The pointers are
    // cleared because the checks below read them.
    if (touch_.pressed) {
        stopActionByTag(kShotDelayTag);
        removeChildByTag(kCutInTag, true);
        removeChildByTag(kShotTag, true);
        enemySkillCutIn_ = nullptr;
        enemyShot_ = nullptr;
        _Cal_EnemyUniqueSkill();
        SSUserDataManager::Clear_AllTag(this);
    }
    if (enemySkillCutIn_ && enemySkillCutIn_->getLoopCount() > 0) _Enemy_UniqueSkillEffect();
    if (enemyShot_ && enemyShot_->getLoopCount() > 0) _Enemy_UniqueSkillFinish();
    // Covers a tap, a skill without a shot and animations that failed to load. The next frame
    // starts at step 0 and looks for another card.
    if (!enemySkillCutIn_ && !enemyShot_) {
        if (back) back->removeChildByTag(kSkillBgTag, true);
        enemySkillStep_ = 0;
    }
    return false;
}

void SceneBattle::_Call_EnemyUniqueSkill() {
    const SB_CARD_INFO& card = enemy_.work;
    std::string name = card.uniqueSkill.name;
    // The name carried by the card comes first; the lookup serves only cards that carry none.
    if (name.empty()) name = UtilFunc::Get_FairySkillName(card.card(), UtilFunc::SKILL_TYPE_UNIQUE, false);
    SSUserDataManager::setWorkData(1, name.c_str());
    const std::vector<std::string> lines = characterLines(card);
    SSUserDataManager::setWorkData(2, lines.empty() ? "" : lines[static_cast<size_t>(lrand48()) % lines.size()].c_str());
    SSUserDataManager::setWorkData(3, card.uniqueSkill.description.c_str());
    removeChildByTag(kCutInTag, true);
    enemySkillCutIn_ = _Set_ImageListBigFairyTex(kEnemyCutInAnimation, card.fairyId, card.limitBreakCnt);
    if (!enemySkillCutIn_) {
        // If the cut-in cannot be loaded, the skill goes straight on to its effect instead of
        // being lost.
        _Enemy_UniqueSkillEffect();
        return;
    }
    enemySkillCutIn_->setStep(1);
    enemySkillCutIn_->setLoop(0);
    enemySkillCutIn_->setPosition(160, 240);
    enemySkillCutIn_->setCallbackForUserdata(this, callfuncND_selector(SceneBattle::User_DataCallback));
    addChild(enemySkillCutIn_, 100, kCutInTag);
}

// Follows the cut-in. A skill that does not attack is applied at once. An attacking one plays the
// shot of its element and is applied half a second into it.
void SceneBattle::_Enemy_UniqueSkillEffect() {
    removeChildByTag(kCutInTag, true);
    enemySkillCutIn_ = nullptr;
    const int type = enemy_.work.uniqueSkill.type;
    if (!r4BattleSkill::Get_AttackUniqueSkill(type)) {
        _Cal_EnemyUniqueSkill();
        return;
    }
    removeChildByTag(kShotTag, true);
    // Element 2 loads animation 146; an element out of range loads 144.
    enemyShot_ = SSController::load(kShotSlot, 144 + elementOf(enemy_.work.element), nullptr);
    if (!enemyShot_) {
        _Cal_EnemyUniqueSkill();
        return;
    }
    enemyShot_->setLoop(0);
    enemyShot_->setPosition(160, 120);
    addChild(enemyShot_, 100, kShotTag);
    // The delay runs on the scene, not on the shot, so removing the shot does not stop it. That is
    // why the tap and the finish both stop it by its tag.
    kite::Action* apply = kite::Sequence::create(kite::DelayTime::create(0.5f),
                                                 kite::CallFunc::create([this] { _Cal_EnemyUniqueSkill(); }), nullptr);
    apply->setTag(kShotDelayTag);
    runAction(apply);
}

void SceneBattle::_Enemy_UniqueSkillFinish() {
    // A shot shorter than the half second still applies its skill, once,
    // before the next card is looked for.
    stopActionByTag(kShotDelayTag);
    _Cal_EnemyUniqueSkill();
    if (enemyShot_) enemyShot_->setVisible(false);
    removeChildByTag(kShotTag, true);
    enemyShot_ = nullptr;
    // The next card of the line, if any, plays from step 0.
    enemySkillStep_ = 0;
}

void SceneBattle::_Cal_EnemyUniqueSkill() {
    // Once per cut-in: a tap and the shot's delay may both ask.
    if (enemy_.uniqueIndex < 0) return;
    skill_->Cal_SkillUnique(&enemy_, &player_);
    enemy_.uniqueIndex = -1;
}

// ---- the player's unique skills

void SceneBattle::Click_UnSkillLoc(int column) {
    // Step 8 is set at the end of _Setup_Skill and means that a skill is already playing, so
    // further taps are ignored.
    if (subStep_ == 8) return;
    const int line = player_.work.line;
    if (!PLAYER_INFO::validLine(line)) return;
    player_.uniquePlace = line * 3 + column;
    player_.uniqueIndex = Get_CardListIndex(&player_, player_.uniquePlace);
    _Setup_Skill();
}

void SceneBattle::Click_UnSkillLoc1(kite::Ref*) { Click_UnSkillLoc(1); }
void SceneBattle::Click_UnSkillLoc2(kite::Ref*) { Click_UnSkillLoc(2); }
// The third button stands for column 0, so buttons 1, 2 and 3 give columns 1, 2 and 0.
void SceneBattle::Click_UnSkillLoc3(kite::Ref*) { Click_UnSkillLoc(0); }

// Starts the player's skill show for the card chosen in uniquePlace and uniqueIndex. It only
// builds the overlay, timeline and texts; the numbers change when the timeline calls
// _TimeLine_CallSkill. An empty place or a negative index returns before anything on screen is
// touched.
void SceneBattle::_Setup_Skill() {
    if (subStep_ == 8) return;
    SB_CARD_INFO* card = _Get_PlayerCardInfo(player_.uniquePlace);
    if (!card || player_.uniqueIndex < 0) return;
    _Startup_EffVisible(false);
    // The overlay is loaded for the first skill and kept, so later skills only make it visible
    // again.
    if (!skillOverlay_) {
        skillOverlay_ = SSController::load(kSkillOverlaySlot, 345, nullptr);
        if (skillOverlay_) {
            skillOverlay_->setPosition(160, 240);
            addChild(skillOverlay_, 6);
        }
    }
    if (skillOverlay_) skillOverlay_->setVisible(true);

    _Remove_TimeLine(TIMELINE_UNIQUE_SKILL);
    SSTimelineManager* tl = _Create_TimeLine(TIMELINE_UNIQUE_SKILL, "SS_battle_active_skill");
    if (tl) {
        tl->start();
        tl->setVisible(true);
        addChild(tl, 6);
        // The timeline reaches the code by these names: one plays the voice, the other applies the
        // skill. The count given to setFuncTable has to match the number of entries.
        FuncData funcs[] = {
            {voice_, timeline_selector(r4BattleVoice::vo_btlActiveSkill), "vo_btlActiveSkill"},
            {this, timeline_selector(SceneBattle::_TimeLine_CallSkill), "callSkill"},
        };
        tl->setFuncTable(funcs, 2);
        const std::string large = playerLargeImage(*card);
        // Only attacking skills get a shot, from the same three element animations as the enemy's.
        if (r4BattleSkill::Get_AttackUniqueSkill(card->uniqueSkill.type)) {
            if (SSPlayer* shot = replaceTimelinePlayer(TIMELINE_UNIQUE_SKILL, "ACTIVE_SKILL_SHOT_00_ANIM",
                                                       144 + elementOf(card->element), nullptr, std::string(),
                                                       nullptr, nullptr))
                shot->setStep(0);
        }
        replaceTimelinePlayer(TIMELINE_UNIQUE_SKILL, "ACTIVE_SKILL_SUMMON_ANIM", 348, "fairy_00000000_l2.jpg", large,
                              nullptr, nullptr);
    }
    std::string name = card->uniqueSkill.name;
    if (name.empty()) name = UtilFunc::Get_FairySkillName(card->card(), UtilFunc::SKILL_TYPE_UNIQUE, false);
    // Here slot 2 holds the skill name and slot 1 the spoken line, the reverse of the enemy's
    // cut-in.
    SSUserDataManager::setWorkData(2, name.c_str());
    const std::vector<std::string> lines = characterLines(*card);
    if (!lines.empty()) SSUserDataManager::setWorkData(1, lines[static_cast<size_t>(lrand48()) % lines.size()].c_str());

    if (SSTimelineManager* select = timelines_[TIMELINE_LINE_SELECT])
        if (SSPlayer* idle = select->getSSPlayer(Get_NameTable(false, "IDL")[card->place])) {
            // Takes away the card's ready mark and its charge animation, tagged lineloc plus 1000
            // and plus 2000. For lineloc 4 these are 1004 and 2004, the same tags that
            // _Player_UniqueSkillAdim uses.
            idle->removeChildByTag(card->lineloc + 1000, true);
            idle->removeChildByTag(card->lineloc + 2000, true);
        }
    if (kite::Node* window = skillWindow_->Get_Layer()) window->setVisible(false);
    subStep_ = 8;
}

bool SceneBattle::_TimeLine_CallSkill() {
    skill_->Cal_SkillUnique(&player_, &enemy_);
    return true;
}

// Turns each finished charge animation into a ready mark. Returns true when no charge animation
// was found. The call that removes the last one still returns false, so true comes with the call
// after it.
bool SceneBattle::_Player_UniqueSkillAdim() {
    SSTimelineManager* select = timelines_[TIMELINE_LINE_SELECT];
    if (!select) return true;
    bool none = true;
    for (const SB_CARD_INFO& card : player_.cards) {
        // Used skills are passed over, and so are places outside 0 to 8, which could not index the
        // name table.
        if (card.place < 0 || card.place > 8 || card.uniqueSkill.done) continue;
        if (!UtilFunc::isEnableDeckSub(userDeck_.slot(userDeckNo_, card.place))) continue;
        SSPlayer* idle = select->getSSPlayer(Get_NameTable(false, "IDL")[card.place]);
        if (!idle) continue;
        auto* charge = dynamic_cast<SSPlayer*>(idle->getChildByTag(card.lineloc + 2000));
        if (!charge) continue;
        none = false;
        if (charge->getLoopCount() != 1) continue;
        idle->removeChildByTag(card.lineloc + 2000, true);
        // A card whose line is invalid or has no HP left still gets its mark, but hidden.
        const bool dead = !PLAYER_INFO::validLine(card.line) || player_.lineHp[card.line] <= 0.0f;
        // A mark that already exists is reused and only its visibility is set again; otherwise one
        // is loaded below.
        if (kite::Node* ready = idle->getChildByTag(card.lineloc + 1000)) {
            ready->setVisible(!dead);
            continue;
        }
        // The leader's mark is animation 139, the others use 141, each in the slot of its place.
        SSPlayer* ready = SSController::load(kReadyMarkSlots + card.place, card.leader ? 139 : 141, nullptr);
        if (!ready) continue;
        ready->setLoop(0);
        ready->setVisible(!dead);
        idle->addChild(ready, 10, card.lineloc + 1000);
    }
    return none;
}
