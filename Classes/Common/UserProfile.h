// The player's account record inside the game state
// (gameData::userProfile), filled from the server's "user" object by
// UtilFunc::Set_UserData.
//
//   const UserProfile& me = gameData::getInstance()->userProfile;
//   int lineLimit = UtilFunc::Get_LineCost(0);   // from me.maxLineCost
//
// All zero when the game state is made. Plain value; game thread.
#pragma once
#include <cstdint>

struct UserProfile {
    // Tutorial demo entries: true while the demo is still to be shown.
    enum TutorialDemo { DEMO_ARENA = 0, DEMO_CHARACTER_ROOM = 1, DEMO_DECK_ORGANIZE = 2, DEMO_BATH = 3 };
    static constexpr int kTutorialDemos = 32;

    int32_t id = 0;
    int32_t maxFairyCount = 0;
    int32_t fairyCount = 0;
    int32_t maxFellow = 0;
    int32_t fellowCount = 0;
    int32_t level = 0;
    int32_t exp = 0;          // EXP within the current level: "exp" - "min_exp"
    int32_t minExp = 0;
    int32_t maxExp = 0;
    int32_t maxStamina = 0;
    int32_t stamina = 0;
    int32_t maxAp = 0;
    int32_t ap = 0;
    int32_t money = 0;
    bool tutee = false;       // still in the tutorial
    bool emailRegistered = false;
    int32_t dpoint = 0;
    char name[81] = {};
    char code[81] = {};
    int32_t maxLineCost = 0;
    int32_t newsCount = 0;
    int32_t freeGachaCount = 0;
    bool oneshot = false;     // set by my page
    char oneshotPath[128] = {};
    bool tutorialDemo[kTutorialDemos] = {};
    int32_t skbGauge = 0;
};
