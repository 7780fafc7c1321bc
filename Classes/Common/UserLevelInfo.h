// One row of the master "levels" table as the game state keeps it. The
// level list starts with an all-zero placeholder, so level n sits at index n.
//
//   UserLevelInfo row = UserLevelInfo::fromRow(id, level, minExp, maxExp, lineCost, stamina, fellows);
#pragma once
#include <cstdint>

struct UserLevelInfo {
    int32_t id = 0;
    int32_t level = 0;
    int32_t expSpan = 0;      // max_exp - min_exp
    int32_t minExp = 0;
    int32_t maxExp = 0;
    int32_t maxLineCost = 0;
    int32_t maxStamina = 0;
    int32_t fixedValue1 = 0;  // 100 in every row read from the table
    int32_t fixedValue2 = 0;  // 10 in every row read from the table
    int32_t maxFellow = 0;
    int32_t fixedValue3 = 0;  // 10 in every row read from the table

    static UserLevelInfo fromRow(int32_t id, int32_t level, int32_t minExp, int32_t maxExp, int32_t maxLineCost,
                                 int32_t maxStamina, int32_t maxFellow) {
        UserLevelInfo row;
        row.id = id;
        row.level = level;
        row.expSpan = maxExp - minExp;
        row.minExp = minExp;
        row.maxExp = maxExp;
        row.maxLineCost = maxLineCost;
        row.maxStamina = maxStamina;
        row.fixedValue1 = 100;
        row.fixedValue2 = 10;
        row.maxFellow = maxFellow;
        row.fixedValue3 = 10;
        return row;
    }
};
