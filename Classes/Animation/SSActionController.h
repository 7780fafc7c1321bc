// Turns an action script of a timeline set into engine actions: eased moves
// along x and y, scales along x and y, and a rotation, step after step.
//
//   const SSActCtrl* script = timeline->getMoveData(2);
//   SSActionController::setCCAction(player, script);       // runs on the node at once
//   kite::ActionInterval* a = SSActionController::setCCEase(kite::MoveTo::create(0.3f, p), 14);  // bounce out
//
// A script is steps of 20 values (a trailing partial step is ignored); each
// step is five sub-actions of (delay s, duration s, target, ease number):
// move x, move y, scale x, scale y, rotate (degrees). A sub-action of
// duration 0 is left out; the others wait their delay and then run eased.
// The sub-actions of a step run together, the steps one after another.
// Game thread only.
#pragma once

namespace kite {
class Node;
class ActionInterval;
}  // namespace kite
struct SSActCtrl;

class SSActionController {
public:
    static constexpr int kStepValues = 20;
    static constexpr int kSubActionValues = 4;
    static constexpr int kEaseCount = 19;  // 0 none .. 18 back in-out

    // Runs the script on node; nothing for a null node, a null script or a
    // script without a whole step.
    static void setCCAction(kite::Node* node, const SSActCtrl* script);
    // The action wrapped in the ease of that number (0: the action itself);
    // null for a null action or an unknown ease number.
    static kite::ActionInterval* setCCEase(kite::ActionInterval* action, int easeNumber);
};
