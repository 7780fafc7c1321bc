/*
 * Forwards each draw to a replaceable function pointer that starts as, and on null returns to,
 * lrand48.
 */
#include "Battle/r4BattleRandom.h"

#include <cstdlib>

namespace {

long defaultSource() { return lrand48(); }

r4BattleRandom::Source g_source = &defaultSource;

}  // namespace

long r4BattleRandom::Draw() { return g_source(); }

void r4BattleRandom::Set_Source(Source source) { g_source = source ? source : &defaultSource; }
