// The call sites of the quest map's later parts: each records its name in
// laterCalls (so the flow that reaches it can be followed and tested) and
// does nothing else until its part is built, when its body moves to the
// file of that part and its line here goes. Every part is built now.
#include "Quest/SceneQuest.h"
