// The data exchange's domain:
//
//   GET  /segment_exchanges.json                 the offers ("segment_exchanges")
//   POST /segment_exchanges/<id>/exchange.json   offer <id> for room data: the exchange record
//   GET  /_devserver/data_exchange[?...]         the record and the switches (routes/DataExchange.h)
//
// An exchange takes no body and is checked as a careful server would: the
// session header, no body, an offer the list holds, a stock that is not 0
// and room data that covers the price; anything else is 400 {"error":
// reason} and changes nothing. An accepted one lowers the room's data
// ("segment") by the price and a positive stock by one (-1 stays:
// unlimited), records the grant and answers {"content_type", "content_id",
// "price", "segment"}.
//
// Replays: the call carries nothing but the offer id, and the shop always
// asks for its list again before it can exchange again, so an exchange of
// the same offer with no list request since the last accepted one is that
// call sent again (a Retry, a resend after a kill): it gets the first
// reply and changes nothing.
#include "routes/DataExchange.h"

#include <mutex>
#include <string>

#include "Routes.h"
#include "routes/Domains.h"
#include "routes/Exchange.h"
#include "routes/Room.h"

namespace devserver {

namespace {

picojson::value integer(int64_t v) { return picojson::value(v); }

std::string textOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : std::string();
}

World::RoomState& room(World& world) {
    if (!world.roomState) resetRoom(world);
    return *world.roomState;
}

std::string resultOf(const picojson::object& entry, long long segment) {
    picojson::object reply;
    reply["content_type"] = picojson::value(textOf(entry, "content_type"));
    reply["content_id"] = integer(Routes::integer(entry, "content_id"));
    reply["price"] = integer(Routes::integer(entry, "price"));
    reply["segment"] = integer(segment);
    return picojson::value(reply).serialize();
}

}  // namespace

picojson::object* World::DataExchangeState::offer(int64_t id) { return exchangeOffer(offers, id); }

int64_t World::DataExchangeState::stockOf(int64_t id) { return exchangeStock(offers, id); }

void resetDataExchange(World& world) {
    auto state = std::make_shared<World::DataExchangeState>();
    state->offers = exchangeSectionOffers(world, "data_exchange");
    world.dataExchangeState = state;
}

void installDataExchangeRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        resetDataExchange(world);
    }
    World* w = &world;

    server.route("GET", "/segment_exchanges.json", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "a GET takes no body");
        std::lock_guard<std::mutex> hold(w->lock());
        World::DataExchangeState& x = *w->dataExchangeState;
        ++x.listGeneration;
        picojson::array list;
        for (const picojson::value& v : x.offers) {
            if (!v.is<picojson::object>()) continue;
            if (!x.emptyTab.empty() && textOf(v.get<picojson::object>(), "content_type") == x.emptyTab) continue;
            list.push_back(v);
        }
        picojson::object reply;
        reply["segment_exchanges"] = picojson::value(list);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("POST", "/segment_exchanges/([0-9]{1,9})/exchange\\.json", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        World::DataExchangeState& x = *w->dataExchangeState;
        World::DataExchangeState::Post post;
        post.offer = std::stoll(rq.matches[0]);
        post.body = rq.body;
        const std::string key = rq.matches[0] + "@" + std::to_string(x.listGeneration);
        Reply reply;
        picojson::object* entry = x.offer(post.offer);
        World::RoomState& r = room(*w);
        if (!rq.body.empty()) {
            post.reason = "an exchange takes no body";
        } else if (key == x.lastKey) {
            post.repeat = true;
            reply = Reply::json(200, x.lastReply);
        } else if (x.notJson) {
            reply = Reply::json(200, "exchanged");
        } else if (!entry) {
            post.reason = "no offer " + rq.matches[0];
        } else if (Routes::integer(*entry, "stock") == 0) {
            post.reason = "offer " + rq.matches[0] + " is sold out";
        } else if (r.segment < Routes::integer(*entry, "price")) {
            post.reason = "offer " + rq.matches[0] + " costs more than the room data";
        } else {
            const int64_t price = Routes::integer(*entry, "price");
            r.segment -= price;
            const int64_t stock = Routes::integer(*entry, "stock");
            if (stock > 0) (*entry)["stock"] = integer(stock - 1);
            x.granted.push_back({textOf(*entry, "content_type"), Routes::integer(*entry, "content_id"), price});
            reply = Reply::json(200, resultOf(*entry, r.segment));
            x.lastKey = key;
            x.lastReply = reply.body;
        }
        if (!post.reason.empty()) reply = Routes::error(400, post.reason);
        post.status = reply.status;
        x.posts.push_back(post);
        return reply;
    });

    server.route("GET", "/_devserver/data_exchange", [w](const Request& rq) {
        std::lock_guard<std::mutex> hold(w->lock());
        if (Routes::queryParam(rq.query, "reset") == "1") resetDataExchange(*w);
        World::DataExchangeState& x = *w->dataExchangeState;
        bool has = false;
        const std::string notJson = Routes::queryParam(rq.query, "not_json", &has);
        if (has) x.notJson = notJson == "1";
        const std::string emptyTab = Routes::queryParam(rq.query, "empty_tab", &has);
        if (has) x.emptyTab = emptyTab;
        const std::string segment = Routes::queryParam(rq.query, "segment", &has);
        if (has) {
            int64_t amount = 0;
            if (!exchangeAmount(segment, amount)) return Routes::error(400, "segment is not an amount");
            room(*w).segment = amount;
        }
        picojson::array granted;
        for (const auto& g : x.granted) {
            picojson::object o;
            o["content_type"] = picojson::value(g.type);
            o["content_id"] = integer(g.contentId);
            o["price"] = integer(g.price);
            granted.push_back(picojson::value(o));
        }
        picojson::object reply;
        reply["segment"] = integer(room(*w).segment);
        reply["posts"] = picojson::value(exchangePosts(x.posts));
        reply["granted"] = picojson::value(granted);
        reply["stocks"] = picojson::value(exchangeStocks(x.offers));
        reply["not_json"] = picojson::value(x.notJson);
        reply["empty_tab"] = picojson::value(x.emptyTab);
        return Reply::json(200, picojson::value(reply).serialize());
    });
}

}  // namespace devserver
