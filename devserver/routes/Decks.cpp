// The decks' domain over the one card box (routes/CardBox.h):
//
//   GET  /user_cards                   the owned cards and the five decks (boolean flags)
//   POST /decks/bulk_update.json       the deck list of the deck scene: stores the decks it carries
//   GET  /_devserver/decks             the posts received and the stored decks, as JSON
//   GET  /_devserver/decks?cards=N     the box holds N cards (500, 1000: copies of its own; 0: as described)
//   GET  /_devserver/decks?demo=1      the player's deck tutorial (demo 2) is pending at the next start-up
//   GET  /_devserver/decks?reset=1     the box back to the world's, no posts
//
// A deck list is checked as a careful server would: exactly the keys
// "decks" and "mode" (0 leaving, 1 save, 2 auto deck), every number an
// integer, each deck exactly "sort_order" (0 to 4, once), "main",
// "offensive", "defensive" (0 or 1; each 1 at most once) and
// "deck_user_fairies" (each exactly "position" 0 to 8, once, and
// "user_fairy_id", a card the player owns, once a deck), complete decks
// only (positions 1, 4 and 7), at most one deck in mode 2; "decks" may be
// empty. Anything else is 400 {"error": reason} and changes nothing. A
// deck it carries replaces that deck whole; decks it leaves out stay; a
// flag of 1 makes that deck the main, offensive or defensive one.
//
// Replays: a post whose body is the body of the post before it (a resend
// after a kill or a Retry) is answered with that post's reply and changes
// nothing.
#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "../Routes.h"
#include "../World.h"
#include "CardBox.h"
#include "Domains.h"

namespace devserver {

namespace {

// A missing key reads as JSON null, so callers can test the type directly without checking first
// that the key exists. The null is one shared static, which lets the function return a reference;
// a reference to a found value is only good while the object it came from lives.
const picojson::value& at(const picojson::object& o, const std::string& key) {
    static const picojson::value null;
    auto it = o.find(key);
    return it == o.end() ? null : it->second;
}

picojson::value integer(int64_t v) { return picojson::value(v); }

// The owned-card keys a battle card carries over from its box card.
const char* const kBattleKeys[] = {"fairy_id", "limit_break_count", "trademark_id", "hp", "attack"};

// Checks that the keys are exactly the given set, in two passes: first each required key must be
// present, then each present key must be a required one. On failure the reason names the first
// offending key; on success the reason is left untouched.
bool sameKeys(const picojson::object& o, std::initializer_list<const char*> keys, std::string& reason,
              const std::string& what) {
    for (const char* k : keys)
        if (!o.count(k)) {
            reason = what + " lacks \"" + k + "\"";
            return false;
        }
    for (const auto& m : o)
        if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return m.first == k; }) == keys.end()) {
            reason = what + " has the unknown key \"" + m.first + "\"";
            return false;
        }
    return true;
}

// Takes only a value picojson parsed as an integer: 1.0, a boolean or a missing key is refused.
// The value is written to out before the range test, so a refused out-of-range number still
// reaches the caller.
bool intIn(const picojson::object& o, const char* key, int64_t low, int64_t high, int64_t& out, std::string& reason,
           const std::string& what) {
    const picojson::value& v = at(o, key);
    if (!v.is<int64_t>()) {
        reason = what + " \"" + key + "\" is not an integer";
        return false;
    }
    out = v.get<int64_t>();
    if (out < low || out > high) {
        reason = what + " \"" + key + "\" is out of range";
        return false;
    }
    return true;
}

// One deck of a post after its checks, not yet stored. The index into slots is the card's
// position, and 0 marks an empty slot, which works because accepted card ids start at 1.
struct CheckedDeck {
    int order = 0;
    bool main = false, offensive = false, defensive = false;
    std::array<int64_t, CardBox::kSlots> slots{};
};

// The body as the route's header describes it, or a reason.
bool checkBody(const CardBox& box, const std::string& text, int64_t& mode, std::vector<CheckedDeck>& out,
               std::string& reason) {
    picojson::value doc;
    // picojson::parse returns its error text, so an empty string means the text was parsed.
    if (!picojson::parse(doc, text).empty() || !doc.is<picojson::object>()) {
        reason = "the body is not a JSON object";
        return false;
    }
    const picojson::object& body = doc.get<picojson::object>();
    if (!sameKeys(body, {"decks", "mode"}, reason, "the body")) return false;
    if (!intIn(body, "mode", 0, 2, mode, reason, "the body")) return false;
    if (!at(body, "decks").is<picojson::array>()) {
        reason = "\"decks\" is not an array";
        return false;
    }
    const picojson::array& decks = at(body, "decks").get<picojson::array>();
    if (mode == 2 && decks.size() > 1) {
        reason = "an auto deck carries at most one deck";
        return false;
    }
    if (decks.size() > static_cast<size_t>(CardBox::kDecks)) {
        reason = "more than five decks";
        return false;
    }
    // These live across the whole deck loop: a deck number may come once per post, and the flag
    // counters are judged only after the last deck.
    std::set<int64_t> orders;
    int mains = 0, offensives = 0, defensives = 0;
    for (const picojson::value& d : decks) {
        if (!d.is<picojson::object>()) {
            reason = "a deck is not an object";
            return false;
        }
        const picojson::object& o = d.get<picojson::object>();
        if (!sameKeys(o, {"deck_user_fairies", "defensive", "main", "offensive", "sort_order"}, reason, "a deck"))
            return false;
        CheckedDeck c;
        int64_t order = 0, main = 0, offensive = 0, defensive = 0;
        if (!intIn(o, "sort_order", 0, CardBox::kDecks - 1, order, reason, "a deck") ||
            !intIn(o, "main", 0, 1, main, reason, "a deck") ||
            !intIn(o, "offensive", 0, 1, offensive, reason, "a deck") ||
            !intIn(o, "defensive", 0, 1, defensive, reason, "a deck"))
            return false;
        // insert reports false in second when the number was already in the set, which is how a
        // repeated deck is noticed.
        if (!orders.insert(order).second) {
            reason = "deck " + std::to_string(order) + " comes twice";
            return false;
        }
        c.order = static_cast<int>(order);
        c.main = main == 1;
        c.offensive = offensive == 1;
        c.defensive = defensive == 1;
        // A bool adds as 0 or 1, so each counter ends as the number of decks in this post that
        // claim the flag.
        mains += c.main;
        offensives += c.offensive;
        defensives += c.defensive;
        if (!at(o, "deck_user_fairies").is<picojson::array>()) {
            reason = "\"deck_user_fairies\" is not an array";
            return false;
        }
        // Made anew for each deck, so one card may sit in several decks but only once within each.
        std::set<int64_t> cards;
        const std::string name = "deck " + std::to_string(order);
        for (const picojson::value& s : at(o, "deck_user_fairies").get<picojson::array>()) {
            if (!s.is<picojson::object>()) {
                reason = "a slot of " + name + " is not an object";
                return false;
            }
            const picojson::object& slot = s.get<picojson::object>();
            int64_t position = 0, id = 0;
            if (!sameKeys(slot, {"position", "user_fairy_id"}, reason, "a slot of " + name) ||
                !intIn(slot, "position", 0, CardBox::kSlots - 1, position, reason, "a slot of " + name) ||
                !intIn(slot, "user_fairy_id", 1, INT32_MAX, id, reason, "a slot of " + name))
                return false;
            // Position has passed its range check by now, so it is a valid index. A nonzero entry
            // means an earlier slot of this deck already took the position.
            if (c.slots[static_cast<size_t>(position)] != 0) {
                reason = name + " fills position " + std::to_string(position) + " twice";
                return false;
            }
            // Ownership covers the generated copies too, so a deck may hold them while the box is
            // enlarged.
            if (!box.owns(id)) {
                reason = "the player owns no card " + std::to_string(id);
                return false;
            }
            if (!cards.insert(id).second) {
                reason = name + " holds card " + std::to_string(id) + " twice";
                return false;
            }
            c.slots[static_cast<size_t>(position)] = id;
        }
        // Positions 1, 4 and 7 must be filled and the other six may stay empty. A deck with cards
        // at 0, 1 and 4 is refused because slots[7] is still 0; this also refuses a deck with no
        // cards at all.
        if (!c.slots[1] || !c.slots[4] || !c.slots[7]) {
            reason = name + " is not complete (positions 1, 4 and 7)";
            return false;
        }
        out.push_back(c);
    }
    // Compares only the decks of this post with each other. A clash with a stored deck is no
    // error, since storing a flag moves it away from its former holder.
    if (mains > 1 || offensives > 1 || defensives > 1) {
        reason = "two decks carry the same flag";
        return false;
    }
    return true;
}

std::string decksReply(const CardBox& box) {
    picojson::object reply;
    reply["decks"] = picojson::value(box.deckList());
    return picojson::value(reply).serialize();
}

// Adds demo 2 to the current player, the template and each stored start-up player, so the demo is
// pending whichever of these records is used.
void setDemoPending(World& world) {
    auto add = [](picojson::object& user) {
        // Works on a copy that is written back below. A missing or non-array list counts as empty,
        // and a list that already holds 2 is left as it is, so repeated calls add no duplicates.
        picojson::array ids = at(user, "tutorial_demo_ids").is<picojson::array>()
                                  ? at(user, "tutorial_demo_ids").get<picojson::array>()
                                  : picojson::array();
        for (const picojson::value& v : ids)
            if (Routes::integer(v) == 2) return;
        ids.push_back(integer(2));
        user["tutorial_demo_ids"] = picojson::value(ids);
    };
    add(world.player.user);
    add(world.startup.userTemplate);
    for (auto& p : world.startup.players) add(p.second);
}

}  // namespace

// ---------------------------------------------------------------- the box

void CardBox::load(const World& world) {
    // Clearing the replay record with the box matters: otherwise the same body sent after a reset
    // would get the old reply and its decks would not be stored again.
    cards.clear();
    posts.clear();
    lastBody.clear();
    lastReply.clear();
    lastStatus = 0;
    size = 0;
    const picojson::object& battles = world.section("battles");
    const picojson::object& section = world.section("decks");
    // The battle cards come first and form the base of the box, with "user_fairy_id" renamed to
    // "id". Keys the battle card lacks stay absent, except the level, which falls back to 20.
    if (at(battles, "player_cards").is<picojson::array>()) {
        for (const picojson::value& c : at(battles, "player_cards").get<picojson::array>()) {
            if (!c.is<picojson::object>()) continue;
            const picojson::object& b = c.get<picojson::object>();
            picojson::object card;
            card["id"] = integer(Routes::integer(b, "user_fairy_id"));
            for (const char* key : kBattleKeys)
                if (b.count(key)) card[key] = integer(Routes::integer(b, key));
            card["level"] = integer(Routes::integer(b, "level", 20));
            cards.push_back(picojson::value(card));
        }
    }
    // The section's own cards are laid over that base. An entry with a known id overwrites or adds
    // just the keys it carries: {"id": 7, "level": 35} changes card 7's level and keeps its hp. An
    // entry with a new id is appended whole. Non-objects are skipped in both loops, and the
    // lookups here and in card() rely on that, as they read each element as an object.
    if (at(section, "cards").is<picojson::array>()) {
        for (const picojson::value& c : at(section, "cards").get<picojson::array>()) {
            if (!c.is<picojson::object>()) continue;
            const picojson::object& extra = c.get<picojson::object>();
            const int64_t id = Routes::integer(extra, "id");
            auto same = std::find_if(cards.begin(), cards.end(), [id](const picojson::value& v) {
                return Routes::integer(v.get<picojson::object>(), "id") == id;
            });
            if (same == cards.end()) {
                cards.push_back(c);
                continue;
            }
            for (const auto& m : extra) same->get<picojson::object>()[m.first] = m.second;
        }
    }
    // The section's "decks" win over the battles' "player_decks", and with neither there are no
    // decks. The result is a temporary copy, kept alive by the const reference.
    const picojson::array& given = at(section, "decks").is<picojson::array>() ? at(section, "decks").get<picojson::array>()
                                   : at(battles, "player_decks").is<picojson::array>()
                                       ? at(battles, "player_decks").get<picojson::array>()
                                       : picojson::array();
    // Emptied first because the given list may be shorter than the box or hold entries that are no
    // arrays; those decks stay empty. Surplus decks and slots are ignored, and negative ids become
    // 0, the empty slot.
    for (auto& d : decks) d.fill(0);
    for (size_t d = 0; d < given.size() && d < static_cast<size_t>(kDecks); ++d) {
        if (!given[d].is<picojson::array>()) continue;
        const picojson::array& ids = given[d].get<picojson::array>();
        for (size_t s = 0; s < ids.size() && s < static_cast<size_t>(kSlots); ++s)
            decks[d][s] = std::max<int64_t>(0, Routes::integer(ids[s]));
    }
    // Each flag is kept as a single deck index rather than a mark on the decks, so two decks
    // cannot both be the main one. Without a setting, deck 0 carries all three.
    mainDeck = static_cast<int>(Routes::integer(section, "main", 0));
    offensiveDeck = static_cast<int>(Routes::integer(section, "offensive", 0));
    defensiveDeck = static_cast<int>(Routes::integer(section, "defensive", 0));
}

// The box's own cards, then generated copies until there are size cards. Copies take the originals
// in turn: with 3 cards and size 5, k = 0 copies the first card with 1 more hp and k = 1 the
// second with 2 more. A size at or below the number of own cards adds nothing.
picojson::array CardBox::allCards() const {
    picojson::array all = cards;
    // Without this return an enlarged but empty box would take a remainder by zero below.
    if (cards.empty()) return all;
    for (int64_t k = 0; static_cast<int>(all.size()) < size; ++k) {
        picojson::object copy = cards[static_cast<size_t>(k) % cards.size()].get<picojson::object>();
        copy["id"] = integer(kFirstCopyId + k);
        // Apart from their originals and from each other by HP + attack.
        copy["hp"] = integer(Routes::integer(copy, "hp") + 1 + k);
        all.push_back(picojson::value(copy));
    }
    return all;
}

bool CardBox::owns(int64_t userFairyId) const { return !card(userFairyId).empty(); }

// Returns an empty object for a card the player does not own, which owns() builds on. Own cards
// are searched first, then the id is matched against the range of the copies.
picojson::object CardBox::card(int64_t userFairyId) const {
    if (userFairyId <= 0) return picojson::object();
    for (const picojson::value& c : cards)
        if (Routes::integer(c.get<picojson::object>(), "id") == userFairyId) return c.get<picojson::object>();
    // With 10 own cards and size 500 there are 490 copies, numbered from kFirstCopyId on. Copy
    // kFirstCopyId + 2 is then element 12 of allCards(). The numbering and order here must stay in
    // step with that method.
    const int64_t copies = std::max<int64_t>(0, size - static_cast<int64_t>(cards.size()));
    if (!cards.empty() && userFairyId >= kFirstCopyId && userFairyId < kFirstCopyId + copies) {
        const picojson::array all = allCards();
        return all[cards.size() + static_cast<size_t>(userFairyId - kFirstCopyId)].get<picojson::object>();
    }
    return picojson::object();
}

// Lists all decks in index order, empty ones included. Empty slots are left out, so each entry has
// to name its position. The flags go out as booleans, although a post must send them as 0 or 1.
picojson::array CardBox::deckList() const {
    picojson::array list;
    for (int d = 0; d < kDecks; ++d) {
        picojson::object deck;
        deck["sort_order"] = integer(d);
        deck["main"] = picojson::value(d == mainDeck);
        deck["offensive"] = picojson::value(d == offensiveDeck);
        deck["defensive"] = picojson::value(d == defensiveDeck);
        picojson::array slots;
        for (int s = 0; s < kSlots; ++s) {
            if (decks[static_cast<size_t>(d)][static_cast<size_t>(s)] <= 0) continue;
            picojson::object entry;
            entry["position"] = integer(s);
            entry["user_fairy_id"] = integer(decks[static_cast<size_t>(d)][static_cast<size_t>(s)]);
            slots.push_back(picojson::value(entry));
        }
        deck["deck_user_fairies"] = picojson::value(slots);
        list.push_back(picojson::value(deck));
    }
    return list;
}

std::string CardBox::reply() const {
    picojson::object reply;
    reply["user_fairies"] = picojson::value(allCards());
    reply["decks"] = picojson::value(deckList());
    return picojson::value(reply).serialize();
}

// ---------------------------------------------------------------- battles

picojson::object battlesWithCardBox(const World& world) {
    // A copy, so the world's own section stays as it was loaded.
    picojson::object battles = world.section("battles");
    if (!world.cardBox) return battles;
    const CardBox& box = *world.cardBox;
    picojson::array decks;
    for (const auto& d : box.decks) {
        // Unlike deckList(), this keeps the zeros: the place in the array is the position, and
        // dropping an empty slot would shift the cards after it.
        picojson::array ids;
        for (int64_t id : d) ids.push_back(integer(id));
        decks.push_back(picojson::value(ids));
    }
    battles["player_decks"] = picojson::value(decks);
    picojson::array cards =
        at(battles, "player_cards").is<picojson::array>() ? at(battles, "player_cards").get<picojson::array>() : picojson::array();
    // Cards the section already describes keep their entry. Only cards that stand in a deck and
    // are not known yet are added below, and each added id joins the set so a card used in two
    // decks is added once.
    std::set<int64_t> known;
    for (const picojson::value& c : cards)
        if (c.is<picojson::object>()) known.insert(Routes::integer(c.get<picojson::object>(), "user_fairy_id"));
    for (const auto& d : box.decks) {
        for (int64_t id : d) {
            if (id <= 0 || known.count(id)) continue;
            const picojson::object owned = box.card(id);
            if (owned.empty()) continue;
            known.insert(id);
            picojson::object b;
            b["user_fairy_id"] = integer(id);
            for (const char* key : kBattleKeys) b[key] = integer(Routes::integer(owned, key));
            // The card's current values also serve as its base values, with the oval shares set to
            // 0.
            b["base_hp"] = b["hp"];
            b["base_attack"] = b["attack"];
            b["oval_hp"] = integer(0);
            b["oval_attack"] = integer(0);
            cards.push_back(picojson::value(b));
        }
    }
    battles["player_cards"] = picojson::value(cards);
    return battles;
}

// ---------------------------------------------------------------- routes

void installDeckRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        // The handlers below use the box without a null check, so it must exist before they are
        // registered.
        world.cardBox = std::make_shared<CardBox>();
        world.cardBox->load(world);
    }
    // The handlers keep this plain pointer, so the world must outlive the server's use of them.
    World* w = &world;

    server.route("GET", "/user_cards", [w](const Request&) {
        std::lock_guard<std::mutex> hold(w->lock());
        return Reply::json(200, w->cardBox->reply());
    });

    server.route("POST", "/decks/bulk_update\\.json", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        CardBox& box = *w->cardBox;
        CardBox::Post post;
        post.body = rq.body;
        // Only the immediately preceding body counts: after A, B, A the second A is processed
        // again. A refused post is replayed with its 400 as well. An empty body is checked afresh
        // each time, because an empty lastBody means no post is remembered.
        if (!box.lastBody.empty() && rq.body == box.lastBody) {
            post.repeat = true;
            post.status = box.lastStatus;
            box.posts.push_back(post);
            return Reply::json(box.lastStatus, box.lastReply);
        }
        int64_t mode = -1;
        std::vector<CheckedDeck> decks;
        std::string reason;
        Reply reply;
        // The whole body is checked before anything is stored, so a fault in the last deck cannot
        // leave the earlier ones half applied.
        if (!checkBody(box, rq.body, mode, decks, reason)) {
            post.reason = reason;
            reply = Routes::error(400, reason);
        } else {
            for (const CheckedDeck& d : decks) {
                // checkBody has limited the order to 0 to 4, so it is a valid index. The slots are
                // replaced together, which empties positions the post left out.
                box.decks[static_cast<size_t>(d.order)] = d.slots;
                // Setting the index takes the flag from its former deck. A flag of 0 changes
                // nothing: if deck 2 is the main one and is sent with "main" 0, it stays the main
                // one.
                if (d.main) box.mainDeck = d.order;
                if (d.offensive) box.offensiveDeck = d.order;
                if (d.defensive) box.defensiveDeck = d.order;
                post.decks.push_back(d.order);
            }
            reply = Reply::json(200, decksReply(box));
        }
        // Stays -1 when the body was refused before its mode was read; an out-of-range mode is
        // recorded as sent.
        post.mode = mode;
        post.status = reply.status;
        box.posts.push_back(post);
        box.lastBody = rq.body;
        box.lastReply = reply.body;
        box.lastStatus = reply.status;
        return reply;
    });

    server.route("GET", "/_devserver/decks", [w](const Request& rq) {
        std::lock_guard<std::mutex> hold(w->lock());
        CardBox& box = *w->cardBox;
        // The switches act in this order, so reset=1 with cards=500 reloads first, which sets the
        // size to 0, and then enlarges the fresh box.
        if (Routes::queryParam(rq.query, "reset") == "1") box.load(*w);
        const std::string cards = Routes::queryParam(rq.query, "cards");
        if (!cards.empty()) {
            // Digits only and at most six of them, so std::stoi below can neither throw nor
            // overflow.
            if (cards.size() > 6 || cards.find_first_not_of("0123456789") != std::string::npos)
                return Routes::error(400, "cards is not a card count");
            box.setSize(std::stoi(cards));
        }
        if (Routes::queryParam(rq.query, "demo") == "1") setDemoPending(*w);
        picojson::array posts;
        for (const CardBox::Post& p : box.posts) {
            picojson::object o;
            o["mode"] = integer(p.mode);
            o["status"] = integer(p.status);
            o["repeat"] = picojson::value(p.repeat);
            if (!p.reason.empty()) o["error"] = picojson::value(p.reason);
            picojson::array orders;
            for (int d : p.decks) orders.push_back(integer(d));
            o["decks"] = picojson::value(orders);
            posts.push_back(picojson::value(o));
        }
        picojson::object reply;
        reply["posts"] = picojson::value(posts);
        reply["decks"] = picojson::value(box.deckList());
        // Counts the generated copies too, as /user_cards would list them.
        reply["cards"] = integer(static_cast<int64_t>(box.allCards().size()));
        return Reply::json(200, picojson::value(reply).serialize());
    });
}

}  // namespace devserver
