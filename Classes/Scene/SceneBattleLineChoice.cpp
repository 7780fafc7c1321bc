// The line choice (MODE_SELECT_LINE): a line dragged up attacks, dragged
// down defends; a tap on a card opens its skill window, where a ready
// unique skill is fired and played; the tutorial's lessons lock lines and
// explain them. The numbers (heights, distances, lessons) are
// Battle/BattleLineChoice's; this file moves the nodes.
//
// The touch tracker keeps its points after the finger lifts, and the tap
// and drag tests run every frame of step 5 on what it holds: a drag
// released while the screen's entry still plays is taken up again, and
// launched, once the entry has ended.
#include <cmath>
#include <cstdio>

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSTimelineManager.h"
#include "Animation/SSUVController.h"
#include "Animation/SSUserDataManager.h"
#include "Battle/BattleLineChoice.h"
#include "Battle/r4BattleSkillWindow.h"
#include "Battle/r4BattleVoice.h"
#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Manager/AppSoundPlayer.h"
#include "Scene/SceneBattle.h"
#include "Widgets/SpriteButton.h"
#include "Widgets/TutorialLayer.h"
#include "engine/Screenshot.h"
#include "engine/kite.h"

namespace {

const char* const kPath = SceneBattle::kSourcePath;

// The idle voice plays once per entry; every battle scene shares these.
int g_idleCounter = 0;
// Set when the voice plays, which also stops the counter; step 0 clears both, so the next entry
// can play it again.
bool g_idleLatch = false;

// Indexed by line number, 0 to 2. The same name serves the hit test of a drag and the lookup of
// the parent node that is moved.
const char* const kUserLines[3] = {"UserLineL_IDL", "UserLineC_IDL", "UserLineR_IDL"};
const kite::Vec2 kAnchor(0.5f, 0.5f);
const kite::Color3B kTapped(185, 185, 185);
const kite::Color3B kWhite(255, 255, 255);
const kite::Color3B kDead(95, 95, 95);
constexpr int kPhaseBanner = 195;
constexpr int kFinalBanner = 196;
constexpr int kSelectError = 149;
constexpr int kLineSwipe = 148;
// Game time step 8 waits for the skill's timeline before saying so.
constexpr double kSkillWaitLog = 3.0;

// Slots run three to a line, so 1, 4 and 7 are the middle cards and are hit-tested on their leader
// part; the others use the thumbnail part.
const char* tapPart(int slot) { return slot % 3 == 1 ? "target_card_leader_IN" : "target_card_thumbL_IN"; }

double gameTime() { return kite::Director::getInstance()->getTotalTime(); }

}  // namespace

int SceneBattle::Get_IdleVoiceCounter() { return g_idleCounter; }
bool SceneBattle::Get_IdleVoiceLatch() { return g_idleLatch; }

// Returns null for a bad index, a refused record range or a failed load; only a full success
// writes to timelines_.
SSTimelineManager* SceneBattle::_Create_TimeLine(int index, const char* name) {
    if (index < 0 || index >= TIMELINE_COUNT) return nullptr;
    int loadedEnd[TIMELINE_COUNT];
    // Each loaded timeline occupies the records from its base up to base plus count; -1 marks an
    // empty place. With a base of 100 and 20 records, the entry is 120.
    for (int j = 0; j < TIMELINE_COUNT; ++j)
        loadedEnd[j] = timelines_[j] ? kTimelineBase[j] + timelines_[j]->getRecordCount() : -1;
    const int end = BattleLineChoice::Timeline_WindowEnd(index, loadedEnd);
    if (end < 0) {
        Print_Msg(3, kPath, __LINE__, "timeline %s: slot %d is inside a loaded timeline's records; not created",
                  name ? name : "(null)", kTimelineBase[index]);
        return nullptr;
    }
    SSTimelineManager* tl = SSTimelineManager::create(name, kTimelineBase[index], end);
    if (!tl) return nullptr;
    // The reference taken here keeps the timeline alive while timelines_ points to it.
    tl->retain();
    timelines_[index] = tl;
    return tl;
}

// ---- the steps

void SceneBattle::_Select_Line() {
    // Steps 5 and 8 return because they update the line timeline themselves; falling through to
    // the update at the end would advance it twice in one call.
    switch (subStep_) {
        case 0: lineChoiceEntry(); break;
        case 1:
            if (SSTimelineManager* tl = timelines_[TIMELINE_OPENING]) tl->setVisible(false);
            if (SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT]) {
                tl->setVisible(true);
                // The banner belongs to the start of a phase, so coming back here after a line has
                // been chosen shows none.
                if (choicesInPhase() == 0) phaseBanner();
            }
            subStep_ = 2;
            break;
        case 2:
            if (SSTimelineManager* tl = timelines_[TIMELINE_RETURN_SELECT]) tl->setVisible(false);
            subStep_ = 3;
            break;
        case 3:
            // The lesson starts only after the banner has played through once. At the unique skill
            // step the start is left to step 4. tutorial_.step was already raised in step 0, so it
            // is one past the lesson just queued.
            if (Is_Tutorial() && phaseBanner_) {
                if (phaseBanner_->getLoopCount() < 1) break;
                if (tutorialLayer_ && tutorial_.step != r4TutorialInfo::kUniqueSkillStep) tutorialLayer_->start();
            }
            subStep_ = 4;
            break;
        case 4:
            if (Is_Tutorial() && tutorial_.step == r4TutorialInfo::kUniqueSkillStep) {
                // Stays in this step, trying again on each call, until the function reports true;
                // only then may the lesson's text begin.
                if (!_Player_UniqueSkillAdim()) break;
                if (tutorialLayer_) tutorialLayer_->start();
            }
            subStep_ = 5;
            // A run's touch script waits for it: from here a swipe chooses
            // a line. Arena battles only, so that a script's count of them
            // does not hang on how long a quest battle lasted.
            if (!isQuest() && !Is_Tutorial()) kite::markMoment("arena-line-choice");
            if (isQuest() && !Is_Tutorial()) kite::markMoment("quest-line-choice");  // ... and a quest battle's
            break;
        case 5: lineChoiceWait(); return;
        case 6: flight(); break;
        case 7:
            // The fire button is opened to touch only once the lesson's messages are finished, so
            // the player can't fire while they are still being shown.
            if (Is_Tutorial() && tutorialLayer_ && tutorialLayer_->checkEnd() == TUTORIAL_STATE_FINISHED)
                if (kite::Node* layer = skillWindow_->Get_Layer())
                    if (auto* b = dynamic_cast<SpriteButton*>(layer->getChildByTag(r4BattleSkillWindow::kFireTags[0])))
                        b->setTouchEnable(true, true);
            break;
        case 8: playChosenSkill(); return;
        // Steps 9 and 10 only let calls pass: a skill that ends in one call reaches
        // afterSkillWindow on the third call after it.
        case 9: subStep_ = 10; break;
        case 10: subStep_ = 11; break;
        case 11: afterSkillWindow(); break;
        default: break;
    }
    // Looked up again here, because the step that just ran may have created, replaced or removed
    // the timeline.
    if (SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT]) tl->update();
}

void SceneBattle::lineChoiceEntry() {
    g_idleCounter = 0;
    g_idleLatch = false;
    _Save_BattleFile(13);
    // Locks of the previous entry must go first: queueLesson sets them again only when there is a
    // lesson to queue.
    Clear_TutorialLocks();
    if (Is_Tutorial() && tutorial_.step < BattleLineChoice::kLessonCount) {
        if (tutorialLayer_) queueLesson(tutorial_.step);
        // Advances even without a tutorial layer. An entry at step 2 queues lesson 2 and leaves 3,
        // which is the value steps 3 and 4 compare.
        ++tutorial_.step;
    }
    _Create_TimeLineSelectline();
    _Update_TimeLineSelectline();
    subStep_ = 1;
}

// Requests go out in pairs, mask before message, so each text gets its own highlight. A highlight
// that is neither the clear value nor has a rectangle sends no mask request.
void SceneBattle::queueLesson(int lesson) {
    const BattleLineChoice::Lesson* l = BattleLineChoice::Get_Lesson(lesson);
    if (!l || !tutorialLayer_) return;
    tutorialLayer_->setWindowPos(0);
    tutorialLayer_->setBackground(0);
    for (int i = 0; i < l->count; ++i) {
        const BattleLineChoice::LessonText& t = l->texts[i];
        float r[4];
        if (t.highlight == BattleLineChoice::kClearHighlight) tutorialLayer_->clearMaskRequest();
        else if (BattleLineChoice::Lesson_Rect(t.highlight, r))
            tutorialLayer_->setMaskRequest(kite::Rect(r[0], r[1], r[2], r[3]));
        tutorialLayer_->setMesRequest(0, t.text);
    }
    // dragTest reads these: a locked line can be touched but neither moved nor chosen.
    for (int i = 0; i < 3; ++i) tutorialLocks_[i] = l->locks[i];
}

void SceneBattle::phaseBanner() {
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    if (!tl) return;
    // phaseBanner_ follows one banner at a time, so an older one is taken off the scene before the
    // pointer is reused.
    if (phaseBanner_) {
        phaseBanner_->removeFromParentAndCleanup(true);
        phaseBanner_ = nullptr;
    }
    SSPlayer* banner;
    // phase_ counts from zero: 0 shows num_1, 8 shows num_9, and anything higher gets the final
    // banner, which needs no number.
    if (phase_ > 8) {
        banner = SSController::load(kFinalBanner, kFinalBanner, nullptr);
    } else {
        banner = SSController::load(kPhaseBanner, kPhaseBanner, nullptr);
        if (banner) {
            char cell[16];
            std::snprintf(cell, sizeof cell, "num_%d", phase_ + 1);
            SSUVController::Set_UVTable(9);
            SSUVController::Set_UVChange(kPhaseBanner, "num_dum", cell);
        }
    }
    if (!banner) return;
    // One loop is enough for step 3, which waits for the loop count to reach 1.
    banner->setLoop(1);
    banner->setPosition(160, 240);
    tl->addChild(banner, 100);
    phaseBanner_ = banner;
}

// ---- step 5: the player's choice

void SceneBattle::lineChoiceWait() {
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    if (!tl) return;
    // The voice plays on the call numbered kIdleVoiceFrames: with a value of 3, the counter
    // reaches 3 on the third call and 3 > 2 holds.
    if (!g_idleLatch && ++g_idleCounter > BattleLineChoice::kIdleVoiceFrames - 1) {
        voice_->vo_btlSelect();
        g_idleLatch = true;
    }
    if (Is_Tutorial()) {
        if (tutorialLayer_) {
            // While the lesson's messages run, nothing below is reached: no tap or drag is read
            // and the line timeline isn't updated from here.
            if (tutorialLayer_->checkEnd() != TUTORIAL_STATE_FINISHED) return;
            tutorialLayer_->clearMaskRequest();
        }
    } else {
        _Player_UniqueSkillAdim();
    }
    // The tap test runs before the drag test, so a touch first marks the card under it and
    // dragTest can still withdraw that mark in the same call. Once a line is held, no new card is
    // marked.
    if (draggedLine_ < 0) tapTest();
    dragTest();
    const bool launched = !touch_.pressed && releaseTouch();
    // The first flight step is taken in the same call as the launch, so the line doesn't stand
    // still for a frame.
    if (launched) flight();
    if (SSTimelineManager* now = timelines_[TIMELINE_LINE_SELECT]) now->update();
}

// A negative phaseChoices_ means no count is held, and the number is worked out from the used
// flags and hit points.
int SceneBattle::choicesInPhase() const {
    // Dead lines stay used from phase to phase: the flags alone would hide
    // the banner of every phase after the first death.
    return phaseChoices_ >= 0 ? phaseChoices_ : BattleLineChoice::Lines_ChosenInPhase(player_.lineUsed, player_.lineHp);
}

SSPlayer* SceneBattle::selectCard(int slot) const {
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    if (!tl || slot < 0 || slot > 8) return nullptr;
    return tl->getSSPlayer(Get_NameTable(false, "IDL")[slot]);
}

// Marks the card under the finger, tints it and loads its data into work; opening the window is
// left to releaseTouch, once the finger is up.
void SceneBattle::tapTest() {
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    if (!tl) return;
    const char* const* idl = Get_NameTable(false, "IDL");
    const bool lesson = tutorial_.Get_UniqueSkillMode();
    int ahead = 0;
    for (int slot = 0; slot < 9; ++slot) {
        SSPlayer* node = tl->getSSPlayer(idl[slot]);
        if (!node) continue;
        // Counts every slot that has a node, before the other tests can reject it. If slot 0 has
        // no node, slot 1 gets index 0 and slot 2 gets index 1.
        const int index = ahead++;
        if (!UtilFunc::isEnableDeckSub(userDeck_.slot(userDeckNo_, slot))) continue;
        // Once a card is marked, only that one is tested, so sliding onto a neighbour doesn't
        // switch the choice.
        if (player_.uniquePlace >= 0 && slot != player_.uniquePlace) continue;
        // The unique skill lesson accepts only slot 1, and the enemy's cards are left out
        // altogether by the return below.
        if (lesson && slot != 1) continue;
        if (!tl->partCollision(idl[slot], tapPart(slot), touch_.current, kAnchor)) continue;
        SB_CARD_INFO* card = _Get_PlayerCardInfo(slot);
        if (!card) continue;
        node->setColor(kTapped);
        player_.uniquePlace = slot;
        player_.uniqueIndex = index;
        player_.work = *card;
        break;
    }
    if (lesson) return;
    const char* const* enemyIdl = Get_NameTable(true, "IDL");
    // Only the enemy's display places 3 to 5 can be tapped. What stands there depends on
    // enemy_.line, so the place is converted before the card is looked up.
    for (int p = 3; p <= 5; ++p) {
        if (enemy_.uniquePlace >= 0 && p != enemy_.uniquePlace) continue;
        SSPlayer* node = tl->getSSPlayer(enemyIdl[p]);
        if (!node || !tl->partCollision(enemyIdl[p], "target_card", touch_.current, kAnchor)) continue;
        SB_CARD_INFO* card = _Get_EnemyCardInfo(BattleLineChoice::Enemy_DisplayPlace(enemy_.line, p));
        if (!card) continue;
        enemy_.work = *card;
        node->setColor(kTapped);
        enemy_.uniquePlace = p;
        break;
    }
}

// Withdraws the player's mark only; a marked enemy card stays marked until releaseTouch deals with
// it.
void SceneBattle::untintTappedCard() {
    if (player_.uniquePlace < 0) return;
    if (SSPlayer* node = selectCard(player_.uniquePlace)) node->setColor(kWhite);
    player_.uniquePlace = -1;
}

void SceneBattle::dragTest() {
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    if (!tl) return;
    for (int j = 0; j < PLAYER_INFO::kLines; ++j) {
        // A held line shuts out the other two until releaseTouch sets draggedLine_ back to -1, so
        // a finger crossing over can't pick up a second line.
        if (draggedLine_ >= 0 && draggedLine_ != j) continue;
        float distance = 0.0f;
        kite::Node* parent = tl->getParent(kUserLines[j]);
        if (tl->partCollision(kUserLines[j], "ui_card_bg_b", touch_.current, kAnchor) && parent) {
            const BattleLineChoice::Drag d = BattleLineChoice::Drag_Line(touch_.begin.y, touch_.current.y);
            defending_ = d.defending;
            distance = d.distance;
            // Past this distance the touch counts as a drag, and the card marked by tapTest must
            // not open its window on release.
            if (d.cancelsTap) untintTappedCard();
            if (player_.lineUsed[j] || (Is_Tutorial() && tutorialLocks_[j])) {
                // The error sound waits until the touch is clearly a drag, and refusalSound_ keeps
                // it from sounding again on every frame of that drag.
                if (d.cancelsTap && !refusalSound_) {
                    AppSoundPlayer::playSE(kSelectError);
                    refusalSound_ = true;
                }
                continue;
            }
            draggedLine_ = j;
            parent->setPositionY(d.y);
            // Decided anew on each call: pulling the line back below the choosing distance sets -1
            // again, so the player can change their mind before letting go.
            player_.line = d.chooses ? j : -1;
        }
        // A line that isn't under the finger passes a distance of 0, which puts its icons at their
        // base height.
        placeStartupIcons(j, distance);
    }
}

void SceneBattle::placeStartupIcons(int line, float y) {
    SSTimelineManager* opening = timelines_[TIMELINE_OPENING];
    for (SB_CARD_INFO& card : player_.cards) {
        if (card.line != line || !card.players[0]) continue;
        kite::Node* holder = card.players[0]->getParent();
        if (!holder) continue;
        // The icons sit over the opening's card; they follow the line by the
        // distance it was moved.
        float base = 0.0f;
        if (opening && card.place >= 0 && card.place < 9)
            if (SSPlayer* node = opening->getSSPlayer(Get_NameTable(false, "IDL")[card.place]))
                base = node->getPositionY();
        holder->setPositionY(base + y);
    }
}

// Runs on every call of step 5 without a finger down, not just at the moment of release. True
// means a line was launched; opening a skill window returns false.
bool SceneBattle::releaseTouch() {
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    if (!tl) return false;
    draggedLine_ = -1;
    for (int slot = 0; slot < 9; ++slot) {
        SSPlayer* node = selectCard(slot);
        if (!node) continue;
        // slot / 3 is the line, so slots 3 to 5 read lineHp[1]. Cards of a line without hit points
        // go back to the dead tint, not to white.
        node->setColor(player_.lineHp[slot / 3] <= 0.0f ? kDead : kWhite);
    }
    // A marked player card takes precedence over a marked enemy card. The window opens only if the
    // finger was lifted on the card it had marked; elsewhere the mark is dropped.
    if (player_.uniquePlace < 0 && enemy_.uniquePlace >= 0) {
        const char* name = Get_NameTable(true, "IDL")[enemy_.uniquePlace];
        if (tl->partCollision(name, "target_card", touch_.end, kAnchor)) _Show_SkillWindow(&enemy_);
        else enemy_.uniquePlace = -1;
        if (SSPlayer* node = tl->getSSPlayer(name)) node->setColor(kWhite);
        return false;
    }
    // A launch needs the line timeline to have ended. Before that, control falls to the reset
    // below, but the touch points are kept, so dragTest finds the same choice again on the next
    // call.
    if (player_.uniquePlace < 0 && PLAYER_INFO::validLine(player_.line) && tl->isEnded()) {
        // Clears the points the drag was read from; left in place, step 5 would find the old drag
        // again the next time it runs.
        touch_.begin = touch_.current = touch_.delta = kite::Vec2(0, 0);
        AppSoundPlayer::playSE(kLineSwipe);
        subStep_ = 6;
        return true;
    }
    if (player_.uniquePlace >= 0) {
        // Kept in a local because uniquePlace may be -1 by the time the card's tint is restored.
        const int slot = player_.uniquePlace;
        if (tl->partCollision(Get_NameTable(false, "IDL")[slot], tapPart(slot), touch_.end, kAnchor))
            _Show_SkillWindow(&player_);
        else
            player_.uniquePlace = -1;
        if (SSPlayer* node = selectCard(slot)) node->setColor(kWhite);
    }
    player_.line = -1;
    // Without a launch, the choice is dropped and the lines are put back where they belong.
    _Set_SelectLinePos();
    return false;
}

// ---- step 6: the launched line

void SceneBattle::flight() {
    // The node's own height is the only state of the flight: each call reads it, asks Fly_Line for
    // the next one and writes it back.
    SSTimelineManager* tl = timelines_[TIMELINE_LINE_SELECT];
    if (!tl || !PLAYER_INFO::validLine(player_.line)) return;
    const int line = player_.line;
    kite::Node* parent = tl->getParent(kUserLines[line]);
    if (!parent) return;
    const BattleLineChoice::Flight f = BattleLineChoice::Fly_Line(parent->getPositionY());
    parent->setPositionY(f.y);
    if (f.attacks) _Slide_Attack();
    placeStartupIcons(line, std::fabs(f.y - BattleLineChoice::kRestHeight));
}

// ---- steps 7 to 11: the skill window and a unique skill

void SceneBattle::_Show_SkillWindow(PLAYER_INFO* side) {
    if (!side) return;
    skillWindow_->Set_Scene(this);
    // The first argument tells the window whether it is showing the enemy's card; tapTest must
    // have filled the side's work and uniquePlace beforehand.
    skillWindow_->Create_SkillWindow(side == &enemy_, side);
    subStep_ = 7;
}

// Leads to step 11, where afterSkillWindow decides whether the battle is won or the line choice
// goes on.
void SceneBattle::Close_SkillWindow(kite::Ref*) {
    subStep_ = 11;
    if (kite::Node* layer = skillWindow_->Get_Layer()) {
        if (kite::Node* overlay = getChildByTag(kTagOverlay)) overlay->removeChild(layer, true);
        else layer->removeFromParentAndCleanup(true);
    }
    // Must follow the removal: the layer may be destroyed by it, and the window must not keep a
    // pointer to it.
    skillWindow_->Forget_Layer();
    touch_.begin = touch_.current = touch_.end = kite::Vec2(0, 0);
}

// The casts are unchecked, so this may be registered only for SSPlayer nodes that pass SSUserData.
// Events arriving after the layer is gone are dropped.
void SceneBattle::SkillWindow_UserDataCallback(kite::Node* player, void* data) {
    kite::Node* owner = skillWindow_->Get_Layer();
    if (!player || !data || !owner) return;
    SSUserDataManager::userDataCtrl(owner, static_cast<SSPlayer*>(player), static_cast<const SSUserData*>(data));
}

void SceneBattle::playChosenSkill() {
    if (Is_Tutorial() && tutorialLayer_ && tutorialLayer_->checkEnd() == TUTORIAL_STATE_FINISHED)
        tutorialLayer_->clearMaskRequest();
    SSTimelineManager* tl = timelines_[TIMELINE_UNIQUE_SKILL];
    if (!tl) {
        // Nothing advances until the skill's timeline is there; say so once.
        if (skillWaitSince_ < 0) skillWaitSince_ = gameTime();
        if (!skillWaitLogged_ && gameTime() - skillWaitSince_ >= kSkillWaitLog) {
            Print_Msg(4, kSourcePath, __LINE__, "unique skill: no timeline SS_battle_active_skill after %.0f s",
                      kSkillWaitLog);
            skillWaitLogged_ = true;
        }
        return;
    }
    // Resets the wait, so that the next skill is timed and logged afresh.
    skillWaitSince_ = -1.0;
    skillWaitLogged_ = false;
    // A touch skips ahead in two stages. With playShot at frame 60 and callSkill at 90, a touch at
    // 20 jumps to 60, one at 70 jumps to 90, and one at 95 skips nothing.
    if (touch_.pressed) {
        const int frame = tl->getFrame();
        const int voice = tl->Get_FunctionFrame("vo_btlActiveSkill");
        // The jump below can pass over the frame that starts the voice, so it is played here if
        // that frame hasn't been reached.
        if (voice >= 0 && frame < voice) voice_->vo_btlActiveSkill();
        bool skipped = false;
        const int shot = tl->Get_FunctionFrame("playShot");
        const int call = tl->Get_FunctionFrame("callSkill");
        if (shot >= 0 && frame < shot) {
            tl->jumpToFunctionFrame("playShot");
            for (const char* name : {"ACTIVE_SKILL_BALOON_ANIM", "ACTIVE_SKILL_SUMMON_ANIM"})
                if (SSPlayer* p = tl->getSSPlayer(name)) p->setVisible(false);
            // Uses up the press; otherwise the same finger, still down on the next call, would go
            // straight on to callSkill.
            touch_.pressed = false;
            skipped = true;
        } else if (call >= 0 && frame < call) {
            tl->jumpToFunctionFrame("callSkill");
            if (SSPlayer* p = tl->getSSPlayer("ACTIVE_SKILL_SHOT_00_ANIM")) p->setVisible(false);
            skipped = true;
        }
        if (skipped) SSUserDataManager::Clear_AllTag(this);
    }
    tl->update();
    // The update may itself remove or replace the timeline, so the pointer is compared before tl
    // is used again.
    if (timelines_[TIMELINE_UNIQUE_SKILL] == tl && tl->isEnded()) {
        SSUserDataManager::Clear_AllTag(this);
        _Remove_TimeLine(TIMELINE_UNIQUE_SKILL);
        subStep_ = 9;
    }
    if (SSTimelineManager* select = timelines_[TIMELINE_LINE_SELECT]) select->update();
}

void SceneBattle::afterSkillWindow() {
    // Waits for the finger to lift, so a held touch isn't carried into step 5.
    if (touch_.pressed) return;
    // A unique skill may have beaten the last enemy, in which case the battle moves on without
    // another line choice.
    if (_Is_Win()) {
        Next_Mode(MODE_PRE_RESULT);
    } else {
        _Startup_EffVisible(true);
        player_.uniquePlace = -1;
        // The points of the touch that fired the skill would otherwise be
        // taken for a new tap on whatever card lies under that button.
        touch_.begin = touch_.current = touch_.end = kite::Vec2(0, 0);
        subStep_ = 5;
        _Save_BattleFile(14);
    }
    // Done for both outcomes, so the overlay neither covers the next choice nor stays behind after
    // a win.
    if (skillOverlay_) {
        skillOverlay_->removeFromParentAndCleanup(true);
        skillOverlay_ = nullptr;
    }
}
