// The player record: the server's "user" object copied into the game state.
#include "Common/UtilFunc.h"
#include "Common/gameData.h"
#include "FuzzTarget.h"

MIVET_FUZZ_TARGET(player_record) {
    const std::string text = fuzzing::text(data, size);
    gameData::getInstance();
    UtilFunc::Set_UserData(text.c_str(), true);
    UtilFunc::Set_UserData(text.c_str(), false);
    return 0;
}
