/*
 * Shows the HP of the three player lines and the enemy as animated bars with number counters.
 * Create_HPBar builds the bars under one root node per side, and Set_RootHPBar slides a root into
 * view. Start_BarAnim moves a tween node, found in the scene by tag, whose x position is a
 * percentage; each Update_HP call turns that x into the width of the texture rectangle the bar
 * displays. The numbers travel separately: HP changes set a counter's target, and Update_HP steps
 * the counters. The bars therefore depend on the scene already holding the tagged nodes.
 */
#include "Battle/r4BattleHPBar.h"

#include "Animation/SSController.h"
#include "Animation/SSPlayer.h"
#include "Animation/SSUVController.h"
#include "Battle/r4BattleCal.h"
#include "Common/PrintMsg.h"
#include "Widgets/r4Counter.h"
#include "Widgets/r4DamageCounter.h"
#include "engine/kite.h"

namespace {

const char* const kPath = PRINT_MSG_SOURCE("Battle/r4BattleHPBar.cpp");

// The bars' animations and places: player lines 0, 1, 2, then the enemy.
struct BarSpec {
    // Animation numbers, each also the slot its player is loaded into; a number used twice would
    // make two bars share a slot.
    int trail, main, heal, pinch;
    float x, y;
    float mirror;  // scale x of the trail, main and pinch bars
};
// The row order is fixed by Create_HPBar, which picks row type - 1 for types 1 to 3 and the last
// row for type 0.
const BarSpec kBars[4] = {
    {130, 131, 132, 137, -104.5f, 21.0f, -1.0f},
    {217, 218, 219, 220, 1.0f, 21.0f, -1.0f},
    {221, 222, 223, 224, 106.5f, 21.0f, -1.0f},
    {134, 135, 136, 138, -2.5f, -16.5f, 1.0f},
};

// Any table serves: the rectangle changes need one selected.
constexpr int kAnyUVTable = 1;

}  // namespace

// Before C++17 a static constexpr array indexed at run time needs a definition outside the class;
// from C++17 on these lines are redundant but allowed.
constexpr int r4BattleHPBar::kTagPlayerMain[3];
constexpr int r4BattleHPBar::kTagPlayerTrail[3];
constexpr int r4BattleHPBar::kTagPlayerHeal[3];
constexpr int r4BattleHPBar::kTagPlayerPinch[3];

r4BattleHPBar::r4BattleHPBar(kite::Node* scene, PLAYER_INFO* player, PLAYER_INFO* enemy) : scene_(scene) {
    Set_PlayerInfo(player, enemy);
}

r4BattleHPBar::~r4BattleHPBar() {
    // Balances the retain in Create_HPBar; the bars themselves are held by their root.
    if (playerRoot_) playerRoot_->release();
    if (enemyRoot_) enemyRoot_->release();
}

void r4BattleHPBar::Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy) {
    player_ = player;
    enemy_ = enemy;
}

// Has to be called before Create_HPBar(0), which reads the target only while it builds the enemy's
// base.
void r4BattleHPBar::Set_AttrCallback(kite::Ref* target, kite::SEL_CallFuncND selector) {
    attrTarget_ = target;
    attrSelector_ = selector;
}

r4BattleHPBar::Bar& r4BattleHPBar::Get_HPBar(int index) {
    // Any index outside 1..3 gives the enemy's bar, so a wrong index is not reported.
    return index >= 1 && index <= 3 ? bars_[index - 1] : bars_[3];
}

// ---- building

SSPlayer* r4BattleHPBar::_Create_SSBar(int animation, const kite::Vec2& position) {
    // Each bar sits in the slot of its own animation number, so its
    // rectangle changes touch no other player.
    SSPlayer* p = SSController::load(animation, animation, nullptr);
    if (!p) return nullptr;
    p->setVisible(true);
    p->setLoop(1);
    p->setPosition(position);
    return p;
}

void r4BattleHPBar::Create_HPBar(int type) {
    if (type < 0 || type > 3) {
        Print_Msg(2, kPath, __LINE__, "Create_HPBar type=%d error", type);
        return;
    }
    if (!scene_) return;
    const bool enemy = type == 0;
    // A reference, so the root made below is stored in the right member; the player's three lines
    // share one root, made by whichever is built first.
    kite::Node*& root = enemy ? enemyRoot_ : playerRoot_;
    if (!root) {
        root = kite::Layer::create();
        // Keeps the root valid for this object even if the scene drops its children.
        root->retain();
        // Both start outside their resting places, the enemy at y 530 and the player at -50;
        // Set_RootHPBar moves them to 480 and 0.
        root->setPosition(enemy ? kite::Vec2(160, 530) : kite::Vec2(160, -50));
        root->setVisible(false);
        scene_->addChild(root, kRootZOrder);
    }
    Bar& bar = enemy ? bars_[3] : bars_[type - 1];
    const BarSpec& spec = enemy ? kBars[3] : kBars[type - 1];
    if (enemy) {
        bar.base = _Create_SSBar(kAttrRollAnimation, kite::Vec2(133, -25));
        if (bar.base) {
            if (attrTarget_) bar.base->setCallbackForUserdata(attrTarget_, attrSelector_);
            bar.base->setStep(0);
            bar.base->setFrameNo(1);
            root->addChild(bar.base, 10);
        }
    } else if (type == 1) {
        // One base serves all three player lines, so it is made with type 1 only.
        bar.base = _Create_SSBar(128, kite::Vec2(0, 0));
        if (bar.base) root->addChild(bar.base, 10);
    }
    const kite::Vec2 at(spec.x, spec.y);
    // Stores the player in the bar even when loading failed, so a slot may be null and its users
    // test it. Bars start hidden; beginAction and Refresh_Pinch show them.
    auto place = [&](SSPlayer*& slot, int animation, float scaleX, bool stopped, int z) {
        slot = _Create_SSBar(animation, at);
        if (!slot) return;
        slot->setScaleX(scaleX);
        if (stopped) slot->setStep(0);
        slot->setVisible(false);
        root->addChild(slot, z);
    };
    place(bar.trail, spec.trail, spec.mirror, false, 11);
    place(bar.main, spec.main, spec.mirror, true, 11);
    // Heal is scaled the opposite way to the side's other bars: 1 for the player, -1 for the
    // enemy.
    place(bar.heal, spec.heal, enemy ? -1.0f : 1.0f, false, 12);
    place(bar.pinch, spec.pinch, spec.mirror, true, 13);
}

// ---- showing

void r4BattleHPBar::Set_RootHPBar(bool player) {
    kite::Node* root = getRoot(player);
    if (!root) return;
    root->setVisible(true);
    // Forced, so bars without a tween node also get a rectangle before they slide in.
    _Update_HPBar(true);
    // Ends an earlier slide, so two moves do not pull at the same root. The final callback
    // captures this object, which must still exist when the half-second move is over.
    root->stopAllActions();
    root->runAction(kite::Sequence::create(
        kite::EaseOut::create(kite::MoveTo::create(0.5f, player ? kite::Vec2(160, 0) : kite::Vec2(160, 480)), 2.0f),
        kite::CallFunc::create([this] { _Visible_Counter(); }), nullptr));
}

void r4BattleHPBar::_Visible_Counter() {
    for (PLAYER_INFO* side : {player_, enemy_}) {
        if (!side) continue;
        for (r4Counter* c : side->counters)
            if (c) c->setVisible(true);
        // The damage and critical counters end up hidden while the standing numbers appear.
        if (side->damageCounter) side->damageCounter->setVisible(false);
        if (side->criticalCounter) side->criticalCounter->setVisible(false);
    }
    if (phaseCounter_) phaseCounter_->setVisible(true);
}

void r4BattleHPBar::Set_PlCounter() {
    auto put = [](r4Counter* c, float value) {
        if (!c) return;
        c->targetValue = r4BattleCal::Trunc(value);
    };
    if (player_) {
        for (int line = 0; line < PLAYER_INFO::kLines; ++line) {
            put(player_->counters[1 + 3 * line], player_->lineHp[line]);
            put(player_->counters[2 + 3 * line], player_->lineMaxHp[line]);
        }
    }
    if (enemy_) {
        put(enemy_->counters[1], enemy_->hp);
        put(enemy_->counters[2], enemy_->maxHp);
    }
}

void r4BattleHPBar::stepCounters(PLAYER_INFO* side, int rows) {
    if (!side) return;
    for (int i = 0; i < rows; ++i)
        if (side->counters[i]) side->counters[i]->update();
}

void r4BattleHPBar::Update_HP() {
    // The bars are cut before the counters step, so the enemy's bars use the counter value from
    // before this update.
    _Update_HPBar(false);
    stepCounters(player_, PLAYER_INFO::kCounters);
    stepCounters(enemy_, PLAYER_INFO::kCounters);
    if (phaseCounter_) phaseCounter_->update();
}

void r4BattleHPBar::cutBar(SSPlayer* bar, const char* texture, const Cut& cut, float value, bool force) {
    if (!bar || !scene_) return;
    kite::Node* tween = scene_->getChildByTag(cut.tag);
    // Without a tween node there is nothing to follow. Only a forced call goes on, and it then
    // uses the full width.
    if (!tween && !force) return;
    int width = cut.width;
    if (tween) {
        const float x = tween->getPositionX();
        // x is a percentage of the full width: 50 of 206 gives 103. At x = 1 the result is 2,
        // which the next step raises to 3 while value is above 0, so a side that still has HP
        // keeps a visible sliver.
        width = x > 0.0f ? r4BattleCal::Trunc(x / 100.0f * static_cast<float>(cut.width)) : 0;
        if (value > 0.0f && width < 3) width = 3;
    }
    SSUVController::Set_UVChange(SSController::getSSControllerNo(bar), texture,
                                 kite::Rect(static_cast<float>(cut.x), static_cast<float>(cut.y),
                                            static_cast<float>(width), static_cast<float>(cut.height)),
                                 3);
}

void r4BattleHPBar::_Update_HPBar(bool force) {
    // The selected table is shared state, so it is remembered here and put back at the end if one
    // was selected.
    const int table = SSUVController::Get_UVTable();
    SSUVController::Set_UVTable(kAnyUVTable);
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) {
        // Decides only the minimum width; the length comes from the tween node.
        const float value = player_ ? player_->lineHp[line] : 0.0f;
        const Bar& b = bars_[line];
        cutBar(b.main, kPlayerTexture, {kTagPlayerMain[line], 26, 0, 206, 32}, value, force);
        cutBar(b.trail, kPlayerTexture, {kTagPlayerTrail[line], 26, 32, 206, 32}, value, force);
        cutBar(b.pinch, kPlayerTexture, {kTagPlayerPinch[line], 30, 64, 206, 32}, value, force);
    }
    // The enemy's minimum width follows the number on display, not the HP behind it, so the sliver
    // lasts until the counter has run down to 0.
    const float shown =
        enemy_ && enemy_->counters[1] ? static_cast<float>(enemy_->counters[1]->currentValue) : 0.0f;
    const Bar& e = bars_[3];
    cutBar(e.main, kEnemyTexture, {kTagEnemyMain, 32, 0, 448, 32}, shown, force);
    cutBar(e.trail, kEnemyTexture, {kTagEnemyTrail, 32, 32, 448, 32}, shown, force);
    cutBar(e.pinch, kEnemyTexture, {kTagEnemyPinch, 32, 64, 448, 32}, shown, force);
    if (table > 0) SSUVController::Set_UVTable(table);
}

void r4BattleHPBar::beginAction(int tag) {
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) {
        if (tag == kTagPlayerMain[line]) {
            // The flash of the line that was hit.
            if (SSPlayer* m = bars_[line].main) {
                m->setVisible(true);
                m->setFrameNo(0);
                m->setStep(1);
            }
            return;
        }
        if (tag == kTagPlayerTrail[line]) {
            // All three player trails appear, whichever line the tag names, and endAction hides
            // all three again.
            for (Bar& b : bars_)
                if (&b != &bars_[3] && b.trail) b.trail->setVisible(true);
            return;
        }
        if (tag == kTagPlayerHeal[line]) {
            // Heal restarts on all three lines from frame 0, with the loop count cleared so that
            // an earlier run does not count towards this one.
            for (int l = 0; l < PLAYER_INFO::kLines; ++l)
                if (SSPlayer* h = bars_[l].heal) {
                    h->setVisible(true);
                    h->setFrameNo(0);
                    h->setLoop(0);
                    h->clearLoopCount();
                }
            return;
        }
    }
    const Bar& e = bars_[3];
    if (tag == kTagEnemyMain && e.main) {
        e.main->setVisible(true);
        e.main->setFrameNo(0);
        e.main->setStep(1);
    } else if (tag == kTagEnemyTrail && e.trail) {
        e.trail->setVisible(true);
    } else if (tag == kTagEnemyHeal && e.heal) {
        e.heal->setVisible(true);
    }
}

void r4BattleHPBar::endAction(int tag) {
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) {
        if (tag == kTagPlayerMain[line]) {
            // The flash started on one line, but all three main bars are put back to a standing
            // frame 0. They stay visible, unlike the trail and heal bars.
            for (int l = 0; l < PLAYER_INFO::kLines; ++l)
                if (SSPlayer* m = bars_[l].main) {
                    m->setFrameNo(0);
                    m->setStep(0);
                }
            // Raised only for a player's main tag; the enemy branch below leaves the flag alone.
            animationFinished = true;
            return;
        }
        if (tag == kTagPlayerTrail[line]) {
            for (int l = 0; l < PLAYER_INFO::kLines; ++l)
                if (bars_[l].trail) bars_[l].trail->setVisible(false);
            return;
        }
        if (tag == kTagPlayerHeal[line]) {
            for (int l = 0; l < PLAYER_INFO::kLines; ++l)
                if (bars_[l].heal) bars_[l].heal->setVisible(false);
            return;
        }
    }
    const Bar& e = bars_[3];
    if (tag == kTagEnemyMain && e.main) {
        e.main->setFrameNo(0);
        e.main->setStep(0);
    } else if (tag == kTagEnemyTrail && e.trail) {
        e.trail->setVisible(false);
    } else if (tag == kTagEnemyHeal && e.heal) {
        e.heal->setVisible(false);
    }
}

void r4BattleHPBar::Start_BarAnim(int tag, float from, float to, float delay) {
    kite::Node* node = scene_ ? scene_->getChildByTag(tag) : nullptr;
    if (!node) return;
    // Placed at the start value at once, so the next bar update already shows it during the delay.
    node->setPosition(from, 0);
    // Drops a tween still running under this tag, so two do not move the same node.
    node->stopActionByTag(tag);
    // The first move goes from the start value to itself and so merely waits for the delay; the
    // real change takes 0.2 seconds. beginAction therefore runs before the wait: from 80 to 50
    // with delay 0.5, the flash starts at once, the bar shrinks after 0.5 and endAction runs at
    // about 0.7.
    kite::Sequence* seq = kite::Sequence::create(
        kite::CallFunc::create([this, tag] { beginAction(tag); }),
        kite::EaseOut::create(kite::MoveTo::create(delay, kite::Vec2(from, 0)), 1.0f),
        kite::EaseOut::create(kite::MoveTo::create(0.2f, kite::Vec2(to, 0)), 2.0f),
        kite::CallFunc::create([this, tag] { endAction(tag); }), nullptr);
    // One tag names the node, its action and the case in beginAction and endAction, so the three
    // must stay in step.
    seq->setTag(tag);
    node->runAction(seq);
}

void r4BattleHPBar::Refresh_Pinch(PLAYER_INFO* side) {
    if (!side || !cal_) return;
    auto show = [](SSPlayer* p, bool on) {
        if (!p) return;
        p->setVisible(on);
        p->setFrameNo(0);
        p->setStep(1);
    };
    // Any side other than the enemy is handled as the player, and the pinch tests read the sides
    // held by cal_, which must be the same ones.
    if (side == enemy_) {
        show(bars_[3].pinch, cal_->Get_EnemyPinch());
        return;
    }
    for (int line = 0; line < PLAYER_INFO::kLines; ++line) show(bars_[line].pinch, cal_->Get_UserPinch(line));
}

// ---- HP

void r4BattleHPBar::Increase_HP(PLAYER_INFO* side, int amount, int line, bool show) {
    if (!side) return;
    // Maximum and current HP rise by the same amount, so the missing HP stays the same: 300 of
    // 1000 raised by 200 becomes 500 of 1200.
    side->maxHp += static_cast<float>(amount);
    side->hp += static_cast<float>(amount);
    // The enemy has only its pool, so it is finished here and its line argument is ignored.
    if (side == enemy_) {
        if (show) {
            if (r4Counter* c = side->counters[1]) c->targetValue = r4BattleCal::Trunc(side->hp);
            if (r4Counter* c = side->counters[2]) c->targetValue = r4BattleCal::Trunc(side->maxHp);
        }
        return;
    }
    if (!PLAYER_INFO::validLine(line)) {
        Print_Msg(2, kPath, __LINE__, "Increase_HP line = %d error", line);
        return;
    }
    side->lineHp[line] += static_cast<float>(amount);
    side->lineMaxHp[line] += static_cast<float>(amount);
    // Without show the counters keep their old targets until something such as Set_PlCounter sets
    // them again.
    if (!show) return;
    if (r4Counter* c = side->counters[1 + 3 * line])
        c->targetValue = r4BattleCal::Trunc(side->lineHp[line]);
    if (r4Counter* c = side->counters[2 + 3 * line])
        c->targetValue = cal_ ? cal_->Get_MaxHP(line) : r4BattleCal::Trunc(side->lineMaxHp[line]);
}
