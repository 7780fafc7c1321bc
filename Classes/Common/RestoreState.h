// Where a restarted game resumes (gameData::restoreState, kept in "restore.rd").
#pragma once

enum RestoreState {
    RESTORE_NONE = 0,
    RESTORE_STAGE_STARTED = 1,          // 1 to 7 and 9: quest select, which resumes the stage
    RESTORE_MAP_STARTED = 2,            // the quest map: its first square recorded
    RESTORE_MAP_STEP = 3,               // the quest map: a step ended on a square without a gimmick
    RESTORE_MAP_AFTER_BATTLE = 5,       // the quest map entered again after a battle,
    RESTORE_MAP_AFTER_KAGAMI = 6,       // ...the kagami page,
    RESTORE_MAP_AFTER_BOSS = 7,         // ...the boss battle,
    RESTORE_MAP_AFTER_SHOP = 9,         // ...the shop page
    RESTORE_QUEST_SHOP = 8,             // the quest's shop page
    RESTORE_STAGE_FINISHED = 10,        // 10 and 11: the quest result
    RESTORE_TUTORIAL_RESULT = 11,
    RESTORE_BATTLE_STARTED = 12,        // 12 to 16: the battle, from "restore2.rd"
    RESTORE_BATTLE_LINE_SELECT = 13,
    RESTORE_BATTLE_LINE_SELECT_AFTER_SKILL = 14,
    RESTORE_BATTLE_WON = 15,
    RESTORE_BATTLE_LOST = 16,
    RESTORE_LEAVE_MAP_FOR_BATTLE = 17,
    RESTORE_ARENA_PRE_BATTLE = 18,      // "restore3.rd"
    RESTORE_CHARACTER_ROOM = 19,        // 19 and above
};
