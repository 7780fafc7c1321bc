// The one source of the battle rules' random numbers.
//
//   long r = r4BattleRandom::Draw() % 100;          // lrand48() unless replaced
//   r4BattleRandom::Set_Source(&scriptedDraw);       // tests script the draws
//   r4BattleRandom::Set_Source(nullptr);             // back to lrand48
//
// The rules take every draw through Draw(), one call per lrand48() of the
// rules, in their order; a replaced source therefore sees the exact draw
// order. The generator is seeded once by the application start-up
// (srand48), not here. Game thread only.
#pragma once

class r4BattleRandom {
public:
    // A source answers what lrand48() would: a value in 0 .. 2^31 - 1.
    using Source = long (*)();

    static long Draw();
    // Null restores lrand48.
    static void Set_Source(Source source);
};
