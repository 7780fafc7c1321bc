// The character lines the player's cards speak in a battle: at the opening,
// while the line choice waits, when a line attacks and is hit, when a unique
// skill is summoned and on the win screen.
//
//   auto* voice = new r4BattleVoice(scene, &player, &enemy);   // the scene owns it
//   voice->Set_VoiceCardInfo();                                // after the start reply
//   voice->vo_btlStart();                                      // the opening's "setEnemyDeck_L"
//   voice->release();
//
// The voices come from the master database's voice table, per card
// (VoiceCardInfo); a chosen file plays through the sound player, which
// fetches a missing voice first. A speaker is drawn among the qualifying
// voiced cards with lrand48, then one file of its list. Every operation
// answers true (they are timeline callbacks). The sides are the scene's.
// Game thread only.
#pragma once
#include <functional>
#include <vector>

#include "Battle/PLAYER_INFO.h"
#include "Common/VoiceCardInfo.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class r4BattleVoice : public kite::Ref {
public:
    // The categories the battle speaks.
    enum Category {
        VOICE_START = 2900,
        VOICE_SELECT = 3100,
        VOICE_ATTACK = 2100,
        VOICE_DAMAGE = 2300,
        VOICE_ACTIVE_SKILL = 2600,
        VOICE_WIN = 2200,
    };

    r4BattleVoice(kite::Node* scene, PLAYER_INFO* player, PLAYER_INFO* enemy);
    void Set_PlayerInfo(PLAYER_INFO* player, PLAYER_INFO* enemy);

    // Empties the list, then the voices of every voiced player card, in
    // card-list order.
    bool Set_VoiceCardInfo();
    const std::vector<VoiceCardInfo>& Get_VoiceList() const { return voices_; }

    bool vo_btlStart();        // any voiced card
    bool vo_btlSelect();       // any voiced card
    bool vo_btlAtack();        // the cards of the player's current line
    bool vo_btlDamage();       // the cards of the player's current line
    bool vo_btlActiveSkill();  // the cards sharing the fairy id of the card at uniquePlace
    // The deck leader's (place 1) first win line.
    bool resultWinVoice();

    // Queues every file of the battle's categories as voice downloads (type
    // 10); nothing calls it in the battle.
    using Enqueue = std::function<void(int type, const char* name)>;
    bool _Downlaod(const Enqueue& queue);

    // The file the last choice played; empty when none was.
    const std::string& lastPlayed() const { return last_; }

private:
    bool speak(int category, const std::function<bool(const SB_CARD_INFO&)>& qualifies);

    kite::Node* scene_ = nullptr;
    PLAYER_INFO* player_ = nullptr;
    PLAYER_INFO* enemy_ = nullptr;
    std::vector<VoiceCardInfo> voices_;
    std::string last_;
};
