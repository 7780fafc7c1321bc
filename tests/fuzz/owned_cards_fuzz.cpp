// The owned cards and decks reply ("user_cards").
#include "Common/MasterData.h"
#include "Common/gameData.h"
#include "FuzzTarget.h"

MIVET_FUZZ_TARGET(owned_cards) {
    gameData::getInstance();
    MasterData::Set_UserCardsData(fuzzing::text(data, size));
    return 0;
}
