// My page on the game server, from the world's "mypage" section
// (routes/Mypage.h):
//
//   GET /banners              {"banenrs": [...]} (so spelled by the game server)
//   GET /users/message        news, marquee messages, the one-shot page, the leaders' lines and voices
//   GET <page>                the pages banners, news and the one-shot open (the section's "pages")
//   GET /_devserver/mypage?oneshot=0|1&force_topic=0|1&news=N&skb_gauge=N
//
// The two lists check their session header and that a GET came without a
// body (401, 400). The pages on the game server's origin need the page
// session ("_masquerade_session", 401 without it); the one page on the
// foreign origin must arrive without it (400 when it carries one: the
// client gave a session to another site).
#include <mutex>
#include <string>

#include "../Routes.h"
#include "../World.h"
#include "Domains.h"
#include "Mypage.h"

namespace devserver {

namespace {

const char* const kServer = "{server}";
const char* const kForeign = "{foreign}";

// A missing key or a value of another type gives an empty object. Returned by value, so the state
// built from it can change without touching the world's section.
picojson::object objectOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<picojson::object>() ? it->second.get<picojson::object>() : picojson::object();
}

picojson::array arrayOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<picojson::array>() ? it->second.get<picojson::array>() : picojson::array();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

Reply html(int status, const std::string& title) {
    Reply r = Reply::text(status, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                                      "</title></head><body><h1>" + title + "</h1></body></html>");
    r.contentType = "text/html; charset=utf-8";
    return r;
}

// Fills refusal only when it returns false. The session is checked first, so a request with
// neither a session nor an empty body gets 401.
bool admit(const Request& rq, Reply& refusal) {
    if (rq.header("X-Session").empty()) {
        refusal = Routes::error(401, "no session");
        return false;
    }
    if (!rq.body.empty()) {
        refusal = Routes::error(400, "a GET takes no body");
        return false;
    }
    return true;
}

// Leaves out untouched when the text is none of the four accepted words.
bool flagOf(const std::string& text, bool& out) {
    if (text == "1" || text == "true") return (out = true), true;
    if (text == "0" || text == "false") return (out = false), true;
    return false;
}

bool wholeNumber(const std::string& text, long long& out) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    // Nine digits at most keep std::stoll from throwing on overflow. "-5" passes as -5; "-", "+5"
    // and the empty string are refused.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(digits) * (negative ? -1 : 1);
    return true;
}

}  // namespace

std::string mypage::fillUrls(const std::string& text, const std::string& host) {
    std::string foreign = host;
    const std::string loopback = "127.0.0.1";
    if (foreign.compare(0, loopback.size(), loopback) == 0) foreign.replace(0, loopback.size(), "localhost");
    return replaceAll(replaceAll(text, kServer, "http://" + host + "/"), kForeign, "http://" + foreign + "/");
}

// Builds a fresh state from the section, which also drops the switches set since and restarts the
// request count. The gauge lives outside this state and stays as it is. The caller holds the
// world's lock.
void mypage::reset(World& world) {
    auto state = std::make_shared<World::MypageState>();
    const picojson::object& section = world.section("mypage");
    state->banners = arrayOf(section, "banners");
    state->message = objectOf(section, "message");
    state->pages = objectOf(section, "pages");
    world.mypageState = state;
}

void mypage::setNewsCount(World& world, int n) {
    if (!world.mypageState) reset(world);
    // Taken from the section, not from the current message, so a list cut short by an earlier call
    // gets its own entries back when it grows again.
    const picojson::array first = arrayOf(objectOf(world.section("mypage"), "message"), "news");
    picojson::array news;
    for (int i = 0; i < n; ++i) {
        // With two entries in the section and n = 4, the first two are kept and numbers 3 and 4
        // are made up, the third with the url "notices/3". An n of 0 gives an empty list.
        if (static_cast<size_t>(i) < first.size()) {
            news.push_back(first[static_cast<size_t>(i)]);
            continue;
        }
        picojson::object entry;
        entry["kind"] = picojson::value(std::string("5"));
        entry["text"] = picojson::value("公告 " + std::to_string(i + 1));
        entry["url"] = picojson::value("notices/" + std::to_string(i + 1));
        news.push_back(picojson::value(entry));
    }
    // Only the news is replaced; the message's other keys, such as the one-shot switch, keep their
    // values.
    world.mypageState->message["news"] = picojson::value(news);
}

// The value is written to both the current user and the startup's user template, so the two agree.
// Called under the world's lock.
void mypage::setGauge(World& world, long long gauge) {
    world.player.user["skb_gauge"] = picojson::value(static_cast<int64_t>(gauge));
    world.startup.userTemplate["skb_gauge"] = picojson::value(static_cast<int64_t>(gauge));
}

void installMypageRoutes(Server& server, World& world) {
    picojson::object pages;
    {
        std::lock_guard<std::mutex> hold(world.lock());
        mypage::reset(world);
        // A copy, so the routes below are registered without holding the lock. The set of page
        // routes is fixed here; a later reset adds or removes none.
        pages = world.mypageState->pages;
    }
    // The handlers keep this pointer, so the world must outlive the routes.
    World* w = &world;

    server.route("GET", "/banners", [w](const Request& rq) {
        Reply refusal;
        if (!admit(rq, refusal)) return refusal;
        std::lock_guard<std::mutex> hold(w->lock());
        picojson::object reply;
        reply["banenrs"] = picojson::value(w->mypageState->banners);
        // The placeholders are filled in the serialized text, not in the state, so each reply
        // carries the Host its own request came with.
        return Reply::json(200, mypage::fillUrls(picojson::value(reply).serialize(), rq.header("Host")));
    });

    server.route("GET", "/users/message", [w](const Request& rq) {
        Reply refusal;
        if (!admit(rq, refusal)) return refusal;
        std::lock_guard<std::mutex> hold(w->lock());
        // Counts admitted requests only; a refused one has returned before this.
        ++w->mypageState->messageRequests;
        return Reply::json(200, mypage::fillUrls(picojson::value(w->mypageState->message).serialize(), rq.header("Host")));
    });

    // The pages: "/path" on the game server's origin, "foreign:/path" on the other.
    for (const auto& entry : pages) {
        if (!entry.second.is<std::string>()) continue;
        const std::string title = entry.second.get<std::string>();
        // A key such as "foreign:/ad" is served at "/ad"; the eight characters cut off are the
        // prefix.
        const bool foreign = entry.first.compare(0, 8, "foreign:") == 0;
        const std::string path = foreign ? entry.first.substr(8) : entry.first;
        // Title and flag are captured by value because the pages map is local to this function.
        // The handler reads nothing of the world and so takes no lock.
        server.route("GET", path, [title, foreign](const Request& rq) {
            const bool session = !Routes::queryParam(rq.query, "_masquerade_session").empty();
            if (foreign && session) return html(400, "a session sent to another site");
            if (!foreign && !session) return html(401, "no session");
            return html(200, title);
        });
    }

    server.route("GET", "/_devserver/mypage", [w](const Request& rq) {
        bool has = false, flag = false;
        long long n = 0;
        // Held for the whole request, since setNewsCount and setGauge do not lock themselves. The
        // parameters are applied in order, so with oneshot=1&news=200 the one-shot is already set
        // when the news is refused.
        std::lock_guard<std::mutex> hold(w->lock());
        const std::string oneshot = Routes::queryParam(rq.query, "oneshot", &has);
        if (has) {
            if (!flagOf(oneshot, flag)) return Routes::error(400, "oneshot is 0 or 1");
            w->mypageState->message["oneshot"] = picojson::value(flag);
        }
        const std::string topic = Routes::queryParam(rq.query, "force_topic", &has);
        if (has) {
            if (!flagOf(topic, flag)) return Routes::error(400, "force_topic is 0 or 1");
            // A string here, while the one-shot above is a JSON boolean.
            w->mypageState->message["force_topic"] = picojson::value(std::string(flag ? "true" : "false"));
        }
        const std::string news = Routes::queryParam(rq.query, "news", &has);
        if (has) {
            // wholeNumber lets negative values through, so the range is checked here: -1 and 101
            // are both refused.
            if (!wholeNumber(news, n) || n < 0 || n > 100) return Routes::error(400, "news is 0 to 100");
            mypage::setNewsCount(*w, static_cast<int>(n));
        }
        const std::string gauge = Routes::queryParam(rq.query, "skb_gauge", &has);
        if (has) {
            // No range beyond wholeNumber's nine digits; a negative gauge is accepted.
            if (!wholeNumber(gauge, n)) return Routes::error(400, "skb_gauge is a whole number");
            mypage::setGauge(*w, n);
        }
        return Reply::json(200, "{\"ok\":true}");
    });
}

}  // namespace devserver
