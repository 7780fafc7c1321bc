// One status-effect group of a card in battle (hpup, stun, power,
// damageDown or shieldDown): one entry per deck slot.
//
// The two pointers are the overlay animation player and the node it was
// added to; the group refers to them and never owns them (a copy shares
// them). Plain value; game thread in practice.
#pragma once
#include <cstdint>

class SSPlayer;
namespace kite {
class Node;
}

struct STATUS_INFO_SUB {
    int32_t restart = 0;     // set when a status is placed, cleared when its icon restarts
    int32_t turn[9] = {};    // turns left
    int32_t target[9] = {};  // the element the effect applies to, 0 to 2, or 3 for all
    float value[9] = {};     // the effect's factor or amount
    SSPlayer* overlay = nullptr;
    kite::Node* overlayParent = nullptr;
};
