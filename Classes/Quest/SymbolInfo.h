// The server's record of one wandering symbol: the entry of the stage
// data's "symbols" list whose "seq_number" is the symbol's id
// (QuestStageData::symbolCheck).
//
//   SymbolInfo s = stage.symbolCheck(symbol->id);
//   if (s.found) ... s.symbolFile ...   // the character picture a kagami or miko symbol shows
//
// When "npc_user" is there its "id" and "level" are the user's. Plain
// value; any thread.
#pragma once
#include <cstdint>
#include <string>

#include "Quest/ChipInfo.h"

struct SymbolInfo {
    bool found = false;
    uint32_t id = 0;
    int32_t seqNumber = 0;
    ChipInfo::User user;
    ChipInfo::Drop drop;
    int32_t symbolId = 0;
    std::string symbolFile;   // the character picture on the map (types 1 and 3)
    std::string winImage;     // "win"."image"
    std::string winMessage;   // "win"."message"
    std::string finishScript;
};
