#include "Widgets/r4TutorialInfo.h"

// The record is plain data; its one rule lives in the header so the battle
// can ask it without a call.
static_assert(sizeof(r4TutorialInfo) == 4 * sizeof(int), "four ints, nothing else");
