// The result screens of a decided battle: the reward and record screens,
// the arena popups and the ways out.
#include "Scene/SceneBattle.h"

bool SceneBattle::resultBtn() { return pendingResult_ != nullptr; }

void SceneBattle::_Release_LoseCapture() {
    // _Release_LoseCapture_Minimal: the lose screen takes no capture yet.
}
