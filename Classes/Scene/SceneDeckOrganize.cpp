// The deck organize scene's state that other screens set before opening it.
#include "Scene/SceneDeckOrganize.h"

int mivet::SceneDeckOrganize::_directJump = 0;
