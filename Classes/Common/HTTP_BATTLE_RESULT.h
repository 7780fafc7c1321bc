// The battle finish reply as the battle scene and the game state's battle
// snapshot keep it, with the arena rank-up rewards it may list.
//
// Copied and assigned member by member (texts and lists deeply). Plain
// value; game thread in practice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HTTP_BATTLE_RESULT_RANKUP_REWARD {
    std::string content_type;
    int32_t content_id = 0;
    int32_t quantity = 0;
    std::string name;
};

struct HTTP_BATTLE_RESULT {
    // The player's level values before and after the battle.
    struct Level {
        int32_t level = 0;
        int32_t minExp = 0;
        int32_t maxExp = 0;
        int32_t maxLineCost = 0;
        int32_t maxStamina = 0;
        int32_t maxFellow = 0;
    };

    int32_t result = 0;
    int32_t rank_up = 0;       // a flag kept in 32 bits
    int32_t level_up = 0;      // a flag kept in 32 bits
    int32_t add_exp = 0;
    int32_t before_point = 0;
    int32_t after_point = 0;
    int32_t total_win = 0;
    int32_t total_lose = 0;
    int32_t attack_win = 0;
    int32_t attack_lose = 0;
    int32_t defense_win = 0;
    int32_t defense_lose = 0;
    int32_t rank_up_count = 0;
    int32_t rank_down_count = 0;
    int32_t current_rank_id = 0;
    int32_t require_ap = 0;
    int32_t fight_money = 0;
    std::string result_message;
    bool last_rank = false;
    std::vector<HTTP_BATTLE_RESULT_RANKUP_REWARD> rank_up_rewards;
    float attack_bonus = 0.0f;
    float hp_bonus = 0.0f;
    Level levelBefore;
    Level levelAfter;
    std::string next_url;
    std::string kizuna_message;
    bool received = false;     // the finish reply has arrived
};
