#include "Manager/AppSoundPlayer.h"

namespace {
unsigned g_inits = 0;
}

void AppSoundPlayer::init() { ++g_inits; }
unsigned AppSoundPlayer::initCount() { return g_inits; }
