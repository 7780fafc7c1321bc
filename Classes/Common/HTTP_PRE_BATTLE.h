// The arena pre-battle reply ("battle_arena/confirm") as the battle scene
// keeps it, with the opponent it offers.
//
//   HTTP_PRE_BATTLE pre;                          // every number 0, texts empty
//   BattleServerCodec::readPreBattle(reply, pre); // the reply's members
//   if (pre.target_user.npc) ...                  // a computer opponent: "npc_battles"
//
// Copied and assigned member by member (texts deeply). Plain value; game
// thread in practice.
#pragma once
#include <cstdint>
#include <string>

struct HTTP_PRE_BATTLE_TARGET_USER {
    int32_t defense_user_id = 0;
    std::string name;
    std::string npc_name;
    int32_t npc_sample_user_id = 0;
    int32_t level = 0;
    int32_t deck_cst = 0;
    int32_t deffense_win = 0;
    int32_t deffense_lose = 0;
    int32_t deck_leader_fairy_id = 0;
    int32_t limit_break_count = 0;
    bool npc = false;                 // true unless "npc" reads as the text "false"
    std::string phrase;
    // The opponent's line elements (Element numbering); a reply value of 0
    // or less leaves the field as it was.
    int32_t line1_trademark = 0;
    int32_t line2_trademark = 0;
    int32_t line3_trademark = 0;
};

struct HTTP_PRE_BATTLE {
    int32_t kind = 0;                 // sent back as "kind" in the start call
    int32_t change_count = 0;         // opponent changes left
    int32_t max_line_cst = 0;
    int32_t current_rank_id = 0;      // "current_rank" -> "id"
    std::string current_rank_name;    // "current_rank" -> "name"
    bool last_rank = false;           // "current_rank" -> "last_rank"
    int32_t total_attack_count = 0;
    int32_t combo = 0;
    int32_t combo_end_at = 0;         // read as a number and truncated
    int32_t win_count = 0;
    int32_t rank_up_count = 0;
    HTTP_PRE_BATTLE_TARGET_USER target_user;
};
