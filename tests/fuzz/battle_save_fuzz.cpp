// A saved battle ("restore2.rd") read back: a file that passes the checks is
// one the battle can take up, and writing it again and reading that gives
// the same battle (the same bytes on the second write).
#include <cstdlib>

#include "Battle/BattleSaveCodec.h"
#include "FuzzTarget.h"

MIVET_FUZZ_TARGET(battle_save) {
    BattleSaveData d;
    std::string why;
    if (!BattleSaveCodec::decode(reinterpret_cast<const char*>(data), size, d, why)) return 0;
    const std::string once = BattleSaveCodec::encode(d);
    BattleSaveData again;
    if (!BattleSaveCodec::decode(once.data(), once.size(), again, why)) std::abort();
    if (BattleSaveCodec::encode(again) != once) std::abort();
    return 0;
}
