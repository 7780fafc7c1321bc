// Whether a stage's three map arrays ("stage_dat", "gimmick_dat",
// "symbol_dat") make a map that can be played: the arrays come from the
// server and are checked whole before a table is built from them, then
// every walk the map can take is tried once.
//
//   std::string why = QuestMapCheck::check(mapWords, gimmickWords, symbolWords);
//   if (why.empty()) {
//       mivet::r4QuestChip chip(mapWords, gimmickWords, symbolWords);
//       why = QuestMapCheck::checkWalks(chip);
//   }
//   if (!why.empty()) ... refuse the stage: why says what is wrong, for the log
//
// check refuses: W or H below 1; W x H cells past the array; a record
// count below 0, or above 32 (the resume record keeps 32 of each); a record
// length below 1, or one reaching past the array; a gimmick record shorter
// than its values, or without values; a symbol record shorter than its path,
// or without a position; a gimmick, symbol position, warp target or switch
// target off the grid; a warp not aimed at a square; a switch with more
// pairs than its effect's animation slots (32 + i, below the symbols' 94);
// no start square. An absent gimmick or symbol array is no gimmick or
// symbol.
//
// checkWalks walks, from every square, each of its joint directions, and
// from the square under every pointer and turn arrow, each of its values;
// a walk that would leave the grid, pass W x H cells, or end on an empty
// cell refuses the map.
//
// Plain functions; any thread.
#pragma once
#include <string>

#include "Quest/RawWords.h"

namespace mivet {
class r4QuestChip;
}

namespace QuestMapCheck {

constexpr int kMaxRecords = 32;
// The switch reveal plays its animations in slots 32 + pair; the map's
// symbols take slots from 94 on.
constexpr int kSwitchFirstSlot = 32;
constexpr int kSymbolFirstSlot = 94;
constexpr int kMaxSwitchPairs = kSymbolFirstSlot - kSwitchFirstSlot;

// "" when the arrays are sound, else what is wrong.
std::string check(const RawWords& map, const RawWords& gimmicks, const RawWords& symbols);
// "" when every walk ends on a square, else the first that does not.
std::string checkWalks(const mivet::r4QuestChip& chip);

}  // namespace QuestMapCheck
