// What a battle says to the game server and how it reads the answers: the
// start call's path and body for a quest or an arena battle, the finish
// body, and the readers of the pre-battle, start and finish replies.
//
//   BattleServerCodec::Request rq = BattleServerCodec::questStart(reason, deckNo, bossId, supporterId, stageId);
//   HttpConnection::request(scene, WebRequest::kPOST, rq.path.c_str(), rq.body.c_str(), scene, cb);
//
//   picojson::object reply = JSON::JSONParse(text);
//   std::string why;
//   if (!BattleServerCodec::checkStartReply(reply, why)) ...   // refused, nothing read
//   card.card() = *UtilFunc::Get_MasterFairy(fairyId);            // the master record first
//   BattleServerCodec::readStartCard(element, index, rules, card); // then the reply's values
//
// The start bodies are the server's printf texts byte for byte (a space
// after "{" and before "}", no other white space); a server-supplied text
// put into one is JSON-escaped. Replies are read with the JSON layer's
// rules (a missing key reads 0, false or empty), except where a function
// says otherwise. checkStartReply is the one gate before a start reply is
// used: after it, every place and line read from the reply is in range.
//
// Pure functions over values; any thread.
#pragma once
#include <string>

#include "Battle/BATTLE_SUPPORT_DATA.h"
#include "Battle/PLAYER_INFO.h"
#include "Common/HTTP_BATTLE_RESULT.h"
#include "Common/HTTP_PRE_BATTLE.h"
#include "Common/JSON.h"
#include "Common/SB_CARD_INFO.h"
#include "Common/STARTUP_SKILL.h"

class BattleServerCodec {
public:
    struct Request {
        std::string path;  // relative to the game server's base URL
        std::string body;
    };

    static constexpr const char* kConfirmPath = "battle_arena/confirm";
    // The most cards one side of a start reply may hold.
    static constexpr int kMaxSideCards = 9;

    // ---- requests
    // leaveReason 6 (the stage boss): "boss_battles" with "boss_id"; 3:
    // "symbol_npc_battles" with "npc_user_id"; any other: "npc_battles" with
    // "npc_user_id". "kind" is 0.
    static Request questStart(int leaveReason, int deckNo, int opponentId, int supporterUserId, int stageId);
    // A computer opponent (npc): "npc_battles" with its name and sample user;
    // a player: "battles" with "defense_user_id".
    static Request arenaStart(const HTTP_PRE_BATTLE& pre, int deckNo);
    // {"force_finish":F,"giveup":G,"log":[...],"phase":P,"result":R}: R 1
    // when won else 2, G 1 after a give-up, F 1 when phase is above 9,
    // P phase + 1.
    static std::string finishBody(bool won, bool gaveUp, int phase, const picojson::array& log);
    // The deck a start body names ("attack_deck_sort_order", 0..4); -1 when
    // it names none.
    static int startBodyDeck(const std::string& body);
    // The text as a JSON string with its quotes.
    static std::string quote(const std::string& text);

    // ---- the pre-battle reply
    // Every member of the record and its opponent; false (out untouched)
    // for an empty object.
    static bool readPreBattle(const picojson::object& reply, HTTP_PRE_BATTLE& out);

    // ---- the start reply
    // True when the reply can be read safely: "attack_deck" and
    // "defense_deck" are arrays of at most kMaxSideCards objects, each with
    // a numeric "position" 0..8, "fairy_id" and "hp"; the other card members
    // and "leader_skill" / "unique_skill" with their "params" and "messages",
    // "skill_effects", "support_master", "url", "continue_url", "bgm" and
    // the tuning numbers are of their kind where present. False with the
    // first fault in reason.
    static bool checkStartReply(const picojson::object& reply, std::string& reason);

    // What the battle's square effects change in a card as it is read.
    struct CardRules {
        bool playerSide = false;
        bool attackUp = false;       // square effect 1: atk x 1.1 (player)
        bool noUniqueSkill = false;  // square effect 4 (player)
        std::string noUniqueName;    // message 1145: the name a switched-off skill shows
    };
    // One card of a checked start reply into card, whose card part already
    // holds the master record: place, line, column and leader; "fairy_id",
    // the free-skill flag, limit breaks, the HP and attack values, the
    // element from "trademark_id", the leader skill (the card at place 1
    // only) and the unique skill.
    static void readStartCard(const picojson::object& element, int index, const CardRules& rules, SB_CARD_INFO& card);
    // The HP a player card gives its line under the square effects, scaled
    // in the order 2 (x 1.1), 6 (x 0.9), 7 (x 0.95), truncated each time.
    static int playerLineHp(int hp, bool hpUp, bool hpDown, bool hpDownLight);

    // ---- the start reply's skill and supporter objects
    // "to_attack_user" (player) or "to_defense_user" (enemy): the first nine
    // entries into out[0..8] with remaining phase count 2; entries past the
    // array's end are left as they were.
    static void readStartupSkills(const picojson::object& skillEffects, bool player, STARTUP_SKILL out[PLAYER_INFO::kStartupSkills]);
    static void readSupport(const picojson::object& supportMaster, BATTLE_SUPPORT_DATA& out);

    // ---- the finish reply
    // Every member of the record from a parsed reply. "rank_up" and
    // "level_up" hold only for the boolean true or a number other than 0.
    // Rewards are appended (the list is not cleared) and the rank bonus read
    // only when rank_up holds; "next_url" only when it is a text; with two or more "levels" elements the level
    // before is currentLevel with the first element's maxima and the level
    // after currentLevel + elements - 1 with the last element's values.
    static void readFinishReply(const picojson::object& reply, int currentLevel, HTTP_BATTLE_RESULT& out);
    static bool flagOf(const picojson::object& object, const char* key);
};
