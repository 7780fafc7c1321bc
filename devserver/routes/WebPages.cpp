// The game server's scripted pages for the web page scene, from the world's
// "webview" section, and the review record.
//
// Each page of "webview"/"pages" is a small HTML page at its "path" with
// its "title", one <meta name="native-call" content="..."> per entry of
// "calls" (the shell's web view runs them in order after the load, as the
// page's scripts would) and one <img src="..."> per entry of "images". A
// call is a text, or {"call": prefix, "json": value, "raw": true|false}
// (the value's JSON text after the prefix, URL-encoded unless raw), or
// {"call": prefix, "encoded": text} (the text URL-encoded after the
// prefix). Placeholders are filled before anything is encoded; in a call
// or a picture:
//   {origin}   the address the request came to ("http://127.0.0.1:PORT/")
//   {foreign}  the same server under another origin ("http://localhost:PORT/")
//   {session}  the page's "_masquerade_session", URL-encoded
// A page that says "session": true (one the game opens itself, which
// appends it) is refused (401) without "_masquerade_session"; the others
// are reached by links, which carry none.
//
// Pages of other domains may be given their scripted form here: this file
// is installed after them, and a later route of the same path replaces the
// earlier one (the tutorial's start page goes on to its conversation).
//
// GET "invitations/add_invitation_review_record": the player's review of
// the app recorded (X-Session required); {"result": "ok"}.
#include <cctype>
#include <cstdio>
#include <string>

#include "Routes.h"
#include "routes/Domains.h"

namespace devserver {

namespace {

std::string htmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string urlEncode(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

struct Page {
    std::string path;
    std::string title;
    std::vector<picojson::value> calls;
    std::vector<std::string> images;
    bool session = false;
};

std::string textOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : std::string();
}

// One call's address; fill replaces the placeholders of a text.
template <class Fill>
std::string callText(const picojson::value& call, const Fill& fill) {
    if (call.is<std::string>()) return fill(call.get<std::string>());
    if (!call.is<picojson::object>()) return std::string();
    const picojson::object& o = call.get<picojson::object>();
    const std::string prefix = fill(textOf(o, "call"));
    auto json = o.find("json");
    if (json == o.end()) return prefix + urlEncode(fill(textOf(o, "encoded")));
    auto raw = o.find("raw");
    const std::string value = fill(json->second.serialize());
    const bool asIs = raw != o.end() && raw->second.is<bool>() && raw->second.get<bool>();
    return prefix + (asIs ? value : urlEncode(value));
}

Reply render(const Page& p, const Request& rq) {
    const std::string host = rq.header("Host");
    const size_t colon = host.rfind(':');
    const std::string port = colon == std::string::npos ? std::string("80") : host.substr(colon + 1);
    const std::string session = Routes::queryParam(rq.query, "_masquerade_session");
    auto fill = [&](std::string text) {
        replaceAll(text, "{origin}", "http://" + host + "/");
        replaceAll(text, "{foreign}", "http://localhost:" + port + "/");
        replaceAll(text, "{session}", urlEncode(session));
        return text;
    };
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + htmlEscape(p.title) + "</title>";
    for (const picojson::value& c : p.calls)
        html += "<meta name=\"native-call\" content=\"" + htmlEscape(callText(c, fill)) + "\">";
    html += "</head><body><h1>" + htmlEscape(p.title) + "</h1>";
    for (const std::string& src : p.images) html += "<img src=\"" + htmlEscape(fill(src)) + "\">";
    html += "</body></html>";
    Reply r = Reply::text(200, html);
    r.contentType = "text/html; charset=utf-8";
    return r;
}

}  // namespace

void installWebPageRoutes(Server& server, World& world) {
    std::vector<Page> pages;
    {
        std::lock_guard<std::mutex> hold(world.lock());
        const picojson::object& section = world.section("webview");
        auto it = section.find("pages");
        if (it != section.end() && it->second.is<picojson::array>()) {
            for (const picojson::value& v : it->second.get<picojson::array>()) {
                if (!v.is<picojson::object>()) continue;
                const picojson::object& o = v.get<picojson::object>();
                Page p;
                p.path = textOf(o, "path");
                p.title = textOf(o, "title");
                auto calls = o.find("calls");
                if (calls != o.end() && calls->second.is<picojson::array>()) p.calls = calls->second.get<picojson::array>();
                auto images = o.find("images");
                if (images != o.end() && images->second.is<picojson::array>())
                    for (const picojson::value& i : images->second.get<picojson::array>())
                        if (i.is<std::string>()) p.images.push_back(i.get<std::string>());
                auto session = o.find("session");
                p.session = session != o.end() && session->second.is<bool>() && session->second.get<bool>();
                if (!p.path.empty()) pages.push_back(p);
            }
        }
    }
    for (const Page& p : pages) {
        server.route("GET", p.path, [p](const Request& rq) {
            if (p.session && Routes::queryParam(rq.query, "_masquerade_session").empty()) {
                Reply r = Reply::text(401, "<!DOCTYPE html><html><body>no session</body></html>");
                r.contentType = "text/html; charset=utf-8";
                return r;
            }
            return render(p, rq);
        });
    }

    server.route("GET", "/invitations/add_invitation_review_record", [](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        return Reply::json(200, "{\"result\":\"ok\"}");
    });
}

}  // namespace devserver
