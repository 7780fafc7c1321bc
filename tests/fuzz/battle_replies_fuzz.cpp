// The battle's server replies and the start bodies that carry server text:
// the first byte picks the pre-battle reply (0), the start reply (1: the
// gate, then every card, the skills, the supporter and the tuning of a reply
// that passes it), the finish reply (2), or an opponent name put into the
// arena's start body (3: the body stays one JSON object holding that name).
#include <cstdlib>

#include "Battle/BattleServerCodec.h"
#include "Battle/r4BattleCal.h"
#include "FuzzTarget.h"

MIVET_FUZZ_TARGET(battle_replies) {
    if (size < 1) return 0;
    const std::string text = fuzzing::text(data + 1, size - 1);
    const picojson::object reply = JSON::JSONParse(text.c_str());
    switch (data[0] % 4) {
        case 0: {
            HTTP_PRE_BATTLE pre;
            BattleServerCodec::readPreBattle(reply, pre);
            break;
        }
        case 1: {
            std::string why;
            if (!BattleServerCodec::checkStartReply(reply, why)) break;
            PLAYER_INFO sides[2];
            const char* const keys[2] = {"attack_deck", "defense_deck"};
            for (int s = 0; s < 2; ++s) {
                const picojson::array cards = JSON::getArray(reply, keys[s]);
                for (size_t i = 0; i < cards.size(); ++i) {
                    SB_CARD_INFO card;
                    BattleServerCodec::CardRules rules;
                    rules.playerSide = s == 0;
                    BattleServerCodec::readStartCard(cards[i].get<picojson::object>(), static_cast<int>(i), rules, card);
                    // The gate promises places and lines in range.
                    if (card.place < 0 || card.place > 8 || !PLAYER_INFO::validLine(card.line)) std::abort();
                    sides[s].cards.push_back(card);
                }
                BattleServerCodec::readStartupSkills(JSON::getObject(reply, "skill_effects"), s == 0, sides[s].startupSkills);
            }
            BATTLE_SUPPORT_DATA support;
            BattleServerCodec::readSupport(JSON::getObject(reply, "support_master"), support);
            BATTLE_TUNING tuning;
            r4BattleCal::Read_Tuning(reply, tuning, &sides[0], &sides[1]);
            break;
        }
        case 2: {
            HTTP_BATTLE_RESULT result;
            BattleServerCodec::readFinishReply(reply, 12, result);
            break;
        }
        case 3: {
            HTTP_PRE_BATTLE pre;
            pre.target_user.npc = true;
            pre.target_user.npc_name = text;
            const picojson::object body = JSON::JSONParse(BattleServerCodec::arenaStart(pre, 0).body.c_str());
            // A name that is not UTF-8 may be refused by the parser; any other
            // must come back whole.
            if (!body.empty() && JSON::getString(body, "npc_name") != text) std::abort();
            break;
        }
    }
    return 0;
}
