/*
 * Builds one nested engine action from a flat list of numbers: a spawn of delayed, eased
 * sub-actions for a step, and a sequence over the steps. setCCAction walks the numbers,
 * makeSubAction picks the action and setCCEase wraps it. The result is started on the node at once
 * and no state is kept here.
 */
#include "Animation/SSActionController.h"

#include <vector>

#include "Animation/SSTimelineData.h"
#include "Widgets/MoveToX.h"
#include "Widgets/MoveToY.h"
#include "Widgets/ScaleToX.h"
#include "Widgets/ScaleToY.h"
#include "engine/kite.h"

namespace {

// The order is that of the sub-actions within a step: the enumerator is multiplied by
// kSubActionValues to find its four numbers.
enum SubAction { kMoveX, kMoveY, kScaleX, kScaleY, kRotate, kSubActions };

kite::ActionInterval* makeSubAction(int kind, float duration, float target) {
    switch (kind) {
        case kMoveX: return MoveToX::create(duration, kite::Vec2(target, 0));
        case kMoveY: return MoveToY::create(duration, kite::Vec2(0, target));
        case kScaleX: return ScaleToX::create(duration, target);
        case kScaleY: return ScaleToY::create(duration, target);
        default: return kite::RotateTo::create(duration, target);
    }
}

}  // namespace

// Scripts carry only the ease number, so the rate 2 and the period 0.3 are fixed here.
kite::ActionInterval* SSActionController::setCCEase(kite::ActionInterval* action, int easeNumber) {
    if (!action) return nullptr;
    switch (easeNumber) {
        case 0: return action;
        case 1: return kite::EaseIn::create(action, 2.0f);
        case 2: return kite::EaseOut::create(action, 2.0f);
        case 3: return kite::EaseInOut::create(action, 2.0f);
        case 4: return kite::EaseExponentialIn::create(action);
        case 5: return kite::EaseExponentialOut::create(action);
        case 6: return kite::EaseExponentialInOut::create(action);
        case 7: return kite::EaseSineIn::create(action);
        case 8: return kite::EaseSineOut::create(action);
        case 9: return kite::EaseSineInOut::create(action);
        case 10: return kite::EaseElasticIn::create(action, 0.3f);
        case 11: return kite::EaseElasticOut::create(action, 0.3f);
        case 12: return kite::EaseElasticInOut::create(action, 0.3f);
        case 13: return kite::EaseBounceIn::create(action);
        case 14: return kite::EaseBounceOut::create(action);
        case 15: return kite::EaseBounceInOut::create(action);
        case 16: return kite::EaseBackIn::create(action);
        case 17: return kite::EaseBackOut::create(action);
        case 18: return kite::EaseBackInOut::create(action);
        default: return nullptr;
    }
}

void SSActionController::setCCAction(kite::Node* node, const SSActCtrl* script) {
    if (!node || !script) return;
    const std::vector<double>& v = script->values;
    // The division drops a partial step, which keeps every index below inside the vector: 47
    // values give 2 steps, and the last index read is 39.
    const size_t steps = v.size() / kStepValues;
    std::vector<kite::FiniteTimeAction*> sequence;
    for (size_t s = 0; s < steps; ++s) {
        std::vector<kite::FiniteTimeAction*> together;
        for (int kind = 0; kind < kSubActions; ++kind) {
            // For scale y (kind 3) of step 1 this is 20 + 12 = 32, so values 32 to 35 are its
            // delay, duration, target and ease.
            const size_t at = s * kStepValues + static_cast<size_t>(kind) * kSubActionValues;
            const float delay = static_cast<float>(v[at]);
            const float duration = static_cast<float>(v[at + 1]);
            const float target = static_cast<float>(v[at + 2]);
            const int ease = static_cast<int>(v[at + 3]);
            // A negative length is as meaningless as none.
            if (!(duration > 0)) continue;
            kite::DelayTime* wait = kite::DelayTime::create(delay > 0 ? delay : 0);
            kite::ActionInterval* eased = setCCEase(makeSubAction(kind, duration, target), ease);
            // An unknown ease leaves only the wait.
            if (eased) together.push_back(kite::Sequence::createWithTwoActions(wait, eased));
            else together.push_back(wait);
        }
        // A step whose durations are all zero adds nothing and takes no time, even if it has
        // delays.
        if (!together.empty()) sequence.push_back(kite::Spawn::create(together));
    }
    if (sequence.empty()) return;
    node->runAction(kite::Sequence::create(sequence));
}
