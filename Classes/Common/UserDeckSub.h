// One deck slot: eight signed 32-bit integers in this order. The slot holds
// a card exactly when userFairyId is above 0.
//
//   UserDeckSub slot;                 // every integer -1: empty
//   bool filled = slot.userFairyId > 0;
//
// Plain value; any thread.
#pragma once
#include <cstdint>

struct UserDeckSub {
    int32_t fairyId = -1;       // master card id
    int32_t element = -1;
    int32_t level = -1;
    int32_t ovalIds[4] = {-1, -1, -1, -1};
    int32_t userFairyId = -1;   // the owned card in the slot
};
