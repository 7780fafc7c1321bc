// The exchange shops' domain:
//
//   GET  /battle_arena_point_exchange               the balance ("point", the arena's) and the offers
//   POST /battle_arena_point_exchange/<id>/exchange offer <id> for points: the result record
//   GET  /_devserver/exchange[?...]                 the record and the switches (routes/Exchange.h)
//
// An exchange takes no body and is checked as a careful server would: the
// session header, no body, an offer the list holds, a stock that is not 0
// and a balance that covers the price; anything else is 400 {"error":
// reason} and changes nothing. An accepted one lowers the arena's point by
// the price and a positive stock by one (-1 stays: unlimited), grants the
// offer (a "Fairy" becomes a new card of the card box, level 1; other kinds
// are recorded) and answers {"content_type", "content_id", "content":
// {"name", "description"}, "card_message", "price", "point",
// "after_comment"}.
//
// Replays: the call carries nothing but the offer id, and the shop always
// asks for its list again before it can exchange again, so an exchange of
// the same offer with no list request since the last accepted one is that
// call sent again (a Retry, a resend after a kill): it gets the first
// reply and changes nothing.
#include "routes/Exchange.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "Routes.h"
#include "routes/CardBox.h"
#include "routes/Domains.h"

namespace devserver {

namespace {

picojson::value integer(int64_t v) { return picojson::value(v); }

const picojson::object& objectOf(const picojson::object& o, const char* key) {
    static const picojson::object empty;
    auto it = o.find(key);
    return it != o.end() && it->second.is<picojson::object>() ? it->second.get<picojson::object>() : empty;
}

std::string textOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : std::string();
}

// The keys an entry of the list carries (the result's own keys stay home).
picojson::object listed(const picojson::object& entry) {
    picojson::object out = entry;
    out.erase("after_comment");
    out.erase("card_message");
    return out;
}

int64_t contentIdOf(const picojson::object& entry) {
    const picojson::object& content = objectOf(entry, "content");
    if (textOf(entry, "content_type") == "Oval") return Routes::integer(objectOf(content, "oval"), "id");
    return Routes::integer(content, "id");
}

// A new card of the box for a "Fairy" offer; its user card id.
int64_t grantCard(World& world, const picojson::object& content) {
    CardBox& box = *world.cardBox;
    int64_t next = 9001;
    for (const picojson::value& c : box.cards)
        if (c.is<picojson::object>()) next = std::max(next, Routes::integer(c.get<picojson::object>(), "id") + 1);
    picojson::object card;
    card["id"] = integer(next);
    card["fairy_id"] = integer(Routes::integer(content, "id"));
    card["level"] = integer(1);
    card["max_level"] = integer(Routes::integer(content, "max_level", 40));
    for (const char* key : {"trademark_id", "rarity", "hp", "attack"}) card[key] = integer(Routes::integer(content, key));
    card["limit_break_count"] = integer(0);
    card["max_limit_break_count"] = integer(Routes::integer(content, "max_limit_break_count"));
    box.cards.push_back(picojson::value(card));
    return next;
}

std::string resultOf(const picojson::object& entry, int64_t point) {
    const picojson::object& content = objectOf(entry, "content");
    picojson::object reply, shown;
    reply["content_type"] = picojson::value(textOf(entry, "content_type"));
    reply["content_id"] = integer(contentIdOf(entry));
    shown["name"] = picojson::value(textOf(content, "name"));
    shown["description"] = picojson::value(textOf(content, "description"));
    reply["content"] = picojson::value(shown);
    reply["card_message"] = picojson::value(textOf(entry, "card_message"));
    reply["price"] = integer(Routes::integer(entry, "price"));
    reply["point"] = integer(point);
    reply["after_comment"] = picojson::value(textOf(entry, "after_comment"));
    return picojson::value(reply).serialize();
}

World::ArenaState& arena(World& world) {
    if (!world.arenaState) resetArena(world);
    return *world.arenaState;
}

}  // namespace

picojson::object* exchangeOffer(picojson::array& offers, int64_t id) {
    for (picojson::value& v : offers)
        if (v.is<picojson::object>() && Routes::integer(v.get<picojson::object>(), "id") == id)
            return &v.get<picojson::object>();
    return nullptr;
}

picojson::object exchangeStocks(const picojson::array& offers) {
    picojson::object stocks;
    for (const picojson::value& v : offers)
        if (v.is<picojson::object>()) {
            const picojson::object& o = v.get<picojson::object>();
            stocks[std::to_string(Routes::integer(o, "id"))] = integer(Routes::integer(o, "stock"));
        }
    return stocks;
}

bool exchangeAmount(const std::string& text, int64_t& out) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(text);
    return true;
}

picojson::object* World::ExchangeState::offer(int64_t id) { return exchangeOffer(offers, id); }

int64_t exchangeStock(picojson::array& offers, int64_t id) {
    const picojson::object* o = exchangeOffer(offers, id);
    return o ? Routes::integer(*o, "stock") : 0;
}

picojson::array exchangeSectionOffers(World& world, const char* name) {
    const picojson::object& section = world.section(name);
    auto it = section.find("offers");
    if (it != section.end() && it->second.is<picojson::array>()) return it->second.get<picojson::array>();
    return {};
}

int64_t World::ExchangeState::stockOf(int64_t id) { return exchangeStock(offers, id); }

void resetExchange(World& world) {
    auto state = std::make_shared<World::ExchangeState>();
    state->offers = exchangeSectionOffers(world, "point_exchange");
    world.exchangeState = state;
}

void installExchangeRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        resetExchange(world);
    }
    World* w = &world;

    server.route("GET", "/battle_arena_point_exchange", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "a GET takes no body");
        std::lock_guard<std::mutex> hold(w->lock());
        World::ExchangeState& x = *w->exchangeState;
        ++x.listGeneration;
        picojson::array list;
        for (const picojson::value& v : x.offers) {
            if (!v.is<picojson::object>()) continue;
            const picojson::object& entry = v.get<picojson::object>();
            if (!x.emptyTab.empty() && textOf(entry, "content_type") == x.emptyTab) continue;
            list.push_back(picojson::value(listed(entry)));
        }
        picojson::object reply;
        reply["point"] = integer(arena(*w).point);
        reply["exchanges"] = picojson::value(list);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("POST", "/battle_arena_point_exchange/([0-9]{1,9})/exchange", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        World::ExchangeState& x = *w->exchangeState;
        World::ExchangeState::Post post;
        post.offer = std::stoll(rq.matches[0]);
        const std::string key = rq.matches[0] + "@" + std::to_string(x.listGeneration);
        Reply reply;
        picojson::object* entry = x.offer(post.offer);
        World::ArenaState& a = arena(*w);
        if (!rq.body.empty()) {
            post.reason = "an exchange takes no body";
        } else if (key == x.lastKey) {
            post.repeat = true;
            reply = Reply::json(200, x.lastReply);
        } else if (x.emptyReply) {
            reply = Reply::json(200, "{}");
        } else if (!entry) {
            post.reason = "no offer " + rq.matches[0];
        } else if (Routes::integer(*entry, "stock") == 0) {
            post.reason = "offer " + rq.matches[0] + " is sold out";
        } else if (a.point < Routes::integer(*entry, "price")) {
            post.reason = "offer " + rq.matches[0] + " costs more than the balance";
        } else {
            a.point -= Routes::integer(*entry, "price");
            const int64_t stock = Routes::integer(*entry, "stock");
            if (stock > 0) (*entry)["stock"] = integer(stock - 1);
            World::ExchangeState::Grant grant;
            grant.type = textOf(*entry, "content_type");
            grant.contentId = contentIdOf(*entry);
            if (grant.type == "Fairy") grant.userFairyId = grantCard(*w, objectOf(*entry, "content"));
            x.granted.push_back(grant);
            reply = Reply::json(200, resultOf(*entry, a.point));
            x.lastKey = key;
            x.lastReply = reply.body;
        }
        if (!post.reason.empty()) reply = Routes::error(400, post.reason);
        post.status = reply.status;
        x.posts.push_back(post);
        return reply;
    });

    server.route("GET", "/_devserver/exchange", [w](const Request& rq) {
        std::lock_guard<std::mutex> hold(w->lock());
        if (Routes::queryParam(rq.query, "reset") == "1") resetExchange(*w);
        World::ExchangeState& x = *w->exchangeState;
        bool has = false;
        const std::string emptyReply = Routes::queryParam(rq.query, "empty_reply", &has);
        if (has) x.emptyReply = emptyReply == "1";
        const std::string emptyTab = Routes::queryParam(rq.query, "empty_tab", &has);
        if (has) x.emptyTab = emptyTab;
        const std::string point = Routes::queryParam(rq.query, "point", &has);
        if (has) {
            int64_t amount = 0;
            if (!exchangeAmount(point, amount)) return Routes::error(400, "point is not a balance");
            arena(*w).point = amount;
        }
        picojson::array granted;
        for (const auto& g : x.granted) {
            picojson::object o;
            o["content_type"] = picojson::value(g.type);
            o["content_id"] = integer(g.contentId);
            if (g.userFairyId) o["user_fairy_id"] = integer(g.userFairyId);
            granted.push_back(picojson::value(o));
        }
        picojson::object reply;
        reply["point"] = integer(arena(*w).point);
        reply["posts"] = picojson::value(exchangePosts(x.posts));
        reply["granted"] = picojson::value(granted);
        reply["stocks"] = picojson::value(exchangeStocks(x.offers));
        reply["empty_reply"] = picojson::value(x.emptyReply);
        reply["empty_tab"] = picojson::value(x.emptyTab);
        return Reply::json(200, picojson::value(reply).serialize());
    });
}

}  // namespace devserver
