// One candidate card of the reinforce scene as the compositions reply
// describes it: whether it sits in a deck or is the player's leader (a
// leader is never offered as a material) and what fusing it costs.
//
//   CompositionCardInfo r;
//   r.userFairyId = 41; r.inDeck = true; r.composeCost = 300;
//
// Plain value; any thread.
#pragma once
#include <cstdint>

namespace mivet {

struct CompositionCardInfo {
    int32_t userFairyId = 0;
    bool inDeck = false;        // "in_deck?"
    int32_t composeCost = 0;    // "compose_cost"
    bool leader = false;        // "leader?"
};

}  // namespace mivet
