// The battle scene's decisions, apart from the scene: its modes and end
// kinds, where the first server step goes, where the end of the downloads
// leads, which files the battle downloads in which order, which music it
// plays, and how it leaves.
//
//   switch (BattleRouting::firstStep(fromShop, quest, first, state, tutorial)) {
//       case BattleRouting::FIRST_LOAD_FILE: ... _Load_BattleFile(state) ...
//   }
//   BattleRouting::WaitRoute r = BattleRouting::resourceWait(queue->checkEnd(), restoreState, quest, reason);
//   for (const BattleRouting::Download& d : BattleRouting::downloadList(sources)) queue->Add_QueueRequest(d.type, d.name.c_str());
//
// Pure functions; the name helpers read the game state's owned cards, so
// they run on the game thread.
#pragma once
#include <string>
#include <vector>

#include "Battle/PLAYER_INFO.h"
#include "Common/UserDeck.h"

// SceneBattle's modes (2 and 12 are never set).
enum BattleMode : int {
    MODE_IDLE = 0,
    MODE_PRE_BATTLE = 1,
    MODE_DOWNLOAD = 3,
    MODE_RESOURCE_WAIT = 4,
    MODE_SAVE = 5,
    MODE_OPENING = 6,
    MODE_STARTUP_SKILL = 7,
    MODE_SUPPORT = 8,
    MODE_SELECT_LINE = 9,
    MODE_MENU = 10,
    MODE_EXCHANGE = 11,
    MODE_TURN_CHECK = 13,
    MODE_PRE_RESULT = 14,
    MODE_DEAD_EFFECT = 15,
    MODE_RESULT = 16,
    MODE_RESULT_ITEM = 17,
    MODE_CONTINUE_WAIT = 18,
};

// How a decided battle ended, recorded on entering MODE_PRE_RESULT.
enum BattleEndKind : int {
    END_NONE = 0,
    END_WIN_EXCHANGE = 1,
    END_LOSE_EXCHANGE = 2,
    END_WIN_SKILL = 3,
    END_WIN_SUPPORT = 4,
};

// The battle's nine timeline slots.
enum BattleTimeline : int {
    TIMELINE_OPENING = 0,
    TIMELINE_STARTUP_1 = 1,
    TIMELINE_STARTUP_2 = 2,
    TIMELINE_LINE_SELECT = 3,
    TIMELINE_RETURN_SELECT = 4,
    TIMELINE_EXCHANGE = 5,
    TIMELINE_UNIQUE_SKILL = 6,
    TIMELINE_SUPPORT = 7,
    TIMELINE_RESULT = 8,
    TIMELINE_COUNT = 9,
};

class BattleRouting {
public:
    // ---- the end kind Next_Mode(14) records from the mode it leaves
    static int endKindOf(int leavingMode, bool win, bool lose);

    // ---- the first server step: one choice, in this order
    enum FirstStep {
        FIRST_FROM_SHOP_RESULT,       // back from the shop, quest battle: MODE_RESULT
        FIRST_FROM_SHOP_RESULT_ITEM,  // back from the shop, arena battle: MODE_RESULT_ITEM
        FIRST_LOAD_FILE,              // resume states 12..16 outside the tutorial: "restore2.rd"
        FIRST_PRE_BATTLE,             // a quest battle: MODE_PRE_BATTLE posts the start call
        FIRST_CONFIRM_CHANGE,         // arena, a change of opponent
        FIRST_RESTORE_PRE_BATTLE,     // arena, resume state 18: "restore3.rd"
        FIRST_CONFIRM,                // arena: "battle_arena/confirm"
    };
    static FirstStep firstStep(bool fromShop, bool quest, bool first, int restoreState, bool tutorial);

    // ---- the end of the downloads (MODE_RESOURCE_WAIT)
    enum WaitRoute {
        WAIT_STAY,                // the queue is still busy
        WAIT_SAVE,                // a new battle, or state 12: MODE_SAVE
        WAIT_LINE_SELECT,         // states 13, 14: straight back to the line choice
        WAIT_RESULT,              // a decided battle: MODE_RESULT
        WAIT_RESULT_ITEM,         // a decided battle: MODE_RESULT_ITEM
        WAIT_LEAVE_QUEST_SELECT,  // cancelled, quest battle
        WAIT_LEAVE_ARENA_TOP,     // cancelled, arena battle
    };
    // A cancelled download leaves a quest battle for quest select (its
    // resume state goes with it) and an arena battle for the arena hub.
    // States 15 and 16 are routed to a result that the scene marks as
    // restored; to MODE_RESULT whenever the finish is still awaited
    // (finishAwaited: a finish whose reply was never taken in),
    // which sends it again.
    static WaitRoute resourceWait(int queueState, int restoreState, bool quest, int leaveReason,
                                  bool finishAwaited = false);

    // ---- music
    struct Music {
        std::string file;  // the start reply's file; empty: play table entry `table`
        int table = 0;
    };
    // The start reply's "bgm" when it is a plain file name; otherwise table
    // entry 9 (arena), 10 (quest, leave reason 6) or 8 (other quests).
    static Music battleMusic(const std::string& bgm, bool quest, int leaveReason);
    // The battle music file the downloads fetch.
    static const char* downloadMusic(bool quest, int leaveReason);

    // ---- downloads
    struct Download {
        int type;  // ResourceType
        std::string name;
    };
    struct DownloadSources {
        const UserDeck* deck = nullptr;   // the scene's copy
        int deckNo = 0;
        const PLAYER_INFO* enemy = nullptr;
        int supporterFairyId = 0;         // 0: no supporter
        int supporterLimitBreak = 0;
        bool quest = false;
        int leaveReason = 0;
        std::string bgm;                  // the start reply's
        std::string background;           // the quest's background (empty: none)
        struct Drop {
            std::string kind;             // "Fairy" for a card
            int id = 0;
        };
        std::vector<Drop> drops;          // the quest record's drops with a kind text
    };
    // Player deck cards (kinds 7, 0, 1, 4, 5), enemy cards (7, 1, 0, 4, 5),
    // the supporter (4, 5), the battle music and the reply's music, the
    // sound effects and jingles, then in a quest battle the background and
    // the drops' pictures.
    static std::vector<Download> downloadList(const DownloadSources& sources);
    // The sound effects the battle plays, in download order.
    static const int kSoundEffects[];
    static const int kSoundEffectCount;

    // ---- ways out
    enum Exit { EXIT_QUEST_SELECT, EXIT_ARENA_TOP };
    // A give-up, a cancelled download and a resume that cannot be read.
    static Exit normalExit(bool quest) { return quest ? EXIT_QUEST_SELECT : EXIT_ARENA_TOP; }
};
