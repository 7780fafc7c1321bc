// The info window's bodies until it is built: the result goes straight on
// to its next button, as it does when no content layer can be made.
#include "Quest/SceneQuestResult.h"

#include "engine/Layer.h"
#include "engine/Node.h"

void SceneQuestResult::setInfoWindow() { setNextButton(); }

float SceneQuestResult::_Set_Infometion(kite::Layer* layer) { return layer ? 90 : 0; }

kite::Node* SceneQuestResult::makeInfoWindow(float) { return nullptr; }

void SceneQuestResult::infoSelClose(kite::Ref*) { setNextButton(); }

void SceneQuestResult::listSlideEnd(kite::Node*) { setNextButton(); }
