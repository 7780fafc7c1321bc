// The game server's routes, one domain a file: each file installs the paths
// of its domain on the server, over the state it keeps in the world.
//
//   void installPlayerRoutes(Server& server, World& world);   // routes/Player.cpp
//
// World::install calls every installer listed here, in this order.
#pragma once
#include "Server.h"
#include "World.h"

namespace devserver {

// "users/home.json", "items/recover_item_list", "items/<id>/use_recover_item.json".
void installPlayerRoutes(Server& server, World& world);
// The web pages of the footer and the card detail panel ("gachas", "shops",
// "users/<id>", ...), from the world's "pages" section; after the player's
// routes, whose record they check user ids against.
void installPageRoutes(Server& server, World& world);

// "resources/timestamp.json", "resources/download.json", "users/update_token"
// (installed ahead of the served resource tree, which they take precedence over).
void installResourceCheckRoutes(Server& server, World& world);
// "users/sessions", "users/register", "client_requirements/need_update",
// "tutorials/prepare_start" and its page, "maintenance.html", "errors" (routes/Startup.cpp).
void installStartupRoutes(Server& server, World& world);
// "user_cards", "decks/bulk_update.json" and the decks' control path over the
// card box (routes/Decks.cpp); first, as the battles read the box.
void installDeckRoutes(Server& server, World& world);
// The world's battles section with the player's decks and cards from the
// card box (the section itself before the routes are installed). Under
// lock() while routes run.
picojson::object battlesWithCardBox(const World& world);

// "battle_arena/confirm", the quest and arena start calls and each started
// battle's finish URL (routes/Battle.cpp).
void installBattleRoutes(Server& server, World& world);

// The replay rule's key of a started battle's finish call (the continue
// forgets it, so the finish after a continue counts).
std::string battleFinishKey(int battleId);
// What the battle routes kept: battles started, finishes credited (all
// battles together) and repeats of their start and finish calls answered
// from the replay record.
struct BattleRecord {
    size_t started = 0;
    size_t credited = 0;
    size_t repeats = 0;
};
BattleRecord battleRecord(World& world);

// "battle_arena", "tutorials/read_demo", "battle_arena/help" (routes/Arena.cpp).
void installArenaRoutes(Server& server, World& world);
// The arena record back to the world's "arena" section. Under lock().
void resetArena(World& world);
// A finished battle started on startPath ("battles" or "arena_npc_battles":
// an arena battle; any other path changes nothing) against the arena's
// opponent number offer, result 1 won: the record, the combo, a new attack
// history row, the rank once the rank-up count is reached. Under lock().
void arenaBattleFinished(World& world, const std::string& startPath, int result, int offer);
// "stages", "middle_areas/1/small_areas", "small_areas/<id>/stages" and the
// control paths "_devserver/quest_select", "_devserver/player" (routes/QuestSelect.cpp).
void installQuestSelectRoutes(Server& server, World& world);
// "compositions", "//compositions/<id>/elements", "compositions/<id>/execute",
// the outcome pages and "_devserver/reinforce" over the card box (routes/Reinforce.cpp).
void installReinforceRoutes(Server& server, World& world);
// "banners", "users/message", the pages they open and the control path
// "_devserver/mypage" (routes/Mypage.cpp); after the start-up's routes, whose
// session user its gauge switch changes.
void installMypageRoutes(Server& server, World& world);
// The character room: "user_room.json", the themes and mini characters,
// "baths/status", "baths/use_stamina" and a control path (routes/Room.cpp).
void installRoomRoutes(Server& server, World& world);
// "parttimes.json", a job's start and finish, "user_parttimes.json" and the
// control path "_devserver/jobs" (routes/Jobs.cpp); after the room's, whose
// grid a finish refills.
void installJobRoutes(Server& server, World& world);
// "baths/start", "baths/finish" and a control path (routes/Bath.cpp); after
// the room's, whose bath it closes again.
void installBathRoutes(Server& server, World& world);
// "options/push_notifications", "options/user", "options/account" and their
// updates, "accounts", "accounts/update" (routes/Options.cpp).
void installOptionsRoutes(Server& server, World& world);
// "battle_arena_point_exchange", its exchange and the control path
// "_devserver/exchange" (routes/Exchange.cpp); after the arena's, whose
// point it spends.
void installExchangeRoutes(Server& server, World& world);
// "segment_exchanges.json", its exchange and the control path
// "_devserver/data_exchange" (routes/DataExchange.cpp); after the room's,
// whose data it spends.
void installDataExchangeRoutes(Server& server, World& world);
// "items/recover_item_list/continue", each started battle's continue URL,
// "items/<id>/use_recover_item" and the shop page (routes/Continue.cpp);
// last, so its shop page takes the place of the plain one.
void installContinueRoutes(Server& server, World& world);
// The web page scene's scripted pages from the world's "webview" section
// and "invitations/add_invitation_review_record" (routes/WebPages.cpp); last,
// so a scripted page takes the place of another domain's plain one.
void installWebPageRoutes(Server& server, World& world);

// The keys of a cleared stage's finish reply (routes/QuestResult.h), the
// page "quest_result/next.html" and "_devserver/quest_finish"; before the
// quest's routes, whose finish reads them.
void installQuestResultRoutes(Server& server, World& world);
// "stages/<id>/start.json" over the world's stages (routes/Quest.cpp,
// routes/Quest.h); after the player's routes, whose stamina a start takes.
void installQuestRoutes(Server& server, World& world);

// The start reply the battle routes answer: the player's cards of deck, the
// opponent's deck, the startup skills, the supporter when asked for, the
// finish and continue URLs below base, the music and the tuning values.
picojson::object battleStartReply(const picojson::object& battles, int deck, const picojson::object& opponent,
                                  bool supporter, const std::string& base);
// The reply of a quest start call on path ("npc_battles",
// "symbol_npc_battles", "boss_battles") from the world's battles section,
// for tools that take the world's battles without a server.
picojson::object questStartReply(const World& world, const std::string& path, int deck, bool supporter);

}  // namespace devserver
