// One row of the master "evolution_maps" table: a card and the card it evolves into.
#pragma once
#include <cstdint>

struct EvolveInfo {
    int32_t fairyId = 0;
    int32_t afterFairyId = 0;
};
