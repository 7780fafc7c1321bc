// Where a restarted game resumes (gameData::restoreState, kept in "restore.rd").
#pragma once

enum RestoreState {
    RESTORE_NONE = 0,
    RESTORE_STAGE_STARTED = 1,          // 1 to 7 and 9: quest select, which resumes the stage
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
