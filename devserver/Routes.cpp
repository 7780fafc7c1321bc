/*
 * Builds canned handlers, registers them with a Server, and offers small helpers for reading
 * queries and picojson values and for writing JSON. The registering functions capture what they
 * need by value, because the handlers run on connection threads long after the call has returned.
 * The helpers keep no changing state; a missing or mistyped input yields a fallback or an empty
 * value instead of an exception.
 */
#include "Routes.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace devserver {

namespace {
const char* const kMethods[] = {"GET", "POST", "PUT", "DELETE", "PATCH"};
}

std::string Routes::quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

void Routes::echo(Server& server, const std::string& pattern) {
    Handler h = [](const Request& rq) {
        std::string headers = "{";
        std::vector<std::string> seen;
        for (const auto& hd : rq.headers) {
            bool repeated = false;
            // Names are compared exactly here, so "Accept" and "accept" give two members, while
            // Request::header() treats them as one.
            for (const auto& s : seen) repeated = repeated || s == hd.first;
            if (repeated) continue;
            seen.push_back(hd.first);
            // A size above 1 means a member already follows the opening brace, so a comma is due.
            if (headers.size() > 1) headers += ",";
            headers += quote(hd.first) + ":" + quote(hd.second);
        }
        headers += "}";
        std::string body = "{\"method\":" + quote(rq.method) + ",\"path\":" + quote(rq.path) +
                           ",\"query\":" + quote(rq.query) + ",\"body\":" + quote(rq.body) +
                           ",\"headers\":" + headers + "}";
        return Reply::json(200, body);
    };
    for (const char* m : kMethods) server.route(m, pattern, h);
}

void Routes::fixed(Server& server, const std::string& pattern, int status, const std::string& body) {
    Handler h = [status, body](const Request&) { return Reply::json(status, body); };
    for (const char* m : kMethods) server.route(m, pattern, h);
}

std::string Routes::sizedBody(size_t n) {
    std::string out(n, 'x');
    // For n = 2500 this writes '0' at 0, '1' at 1000 and '2' at 2000; at 10000 the digits start
    // over with '0'.
    for (size_t i = 0; i < n; i += 1000) out[i] = static_cast<char>('0' + (i / 1000) % 10);
    return out;
}

void Routes::sized(Server& server, const std::string& pattern) {
    server.route("GET", pattern, [](const Request& rq) {
        // A pattern without a group, or a group that does not start with a number, gives an empty
        // body.
        size_t n = rq.matches.empty() ? 0 : std::strtoul(rq.matches[0].c_str(), nullptr, 10);
        return Reply::text(200, sizedBody(n));
    });
}

void Routes::scripted(Server& server, const std::string& pattern, const std::vector<int>& statuses) {
    // Shared by the handler copies of every method; requests of one script
    // take their turns in arrival order whichever thread serves them.
    auto turn = std::make_shared<std::atomic<size_t>>(0);
    Handler h = [turn, statuses](const Request& rq) {
        size_t k = turn->fetch_add(1);
        // With {500, 500, 200}, k = 0 and 1 give 500, and k = 2 and above give 200. The empty list
        // is tested first, since size() - 1 would wrap around.
        int status = statuses.empty() ? 200 : statuses[k < statuses.size() ? k : statuses.size() - 1];
        return Reply::json(status, "{\"status\":" + std::to_string(status) + ",\"attempt\":" + std::to_string(k + 1) +
                                       ",\"body\":" + quote(rq.body) + "}");
    };
    for (const char* m : kMethods) server.route(m, pattern, h);
}

size_t Routes::count(const Server& server, const std::string& path) {
    size_t n = 0;
    // Works on a copy of the log. A request enters it only once its handler has returned, or when
    // it is stalled, so one still being handled is not counted.
    for (const auto& rq : server.requests())
        if (rq.path == path) ++n;
    return n;
}

std::string Routes::urlDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string Routes::queryParam(const std::string& query, const std::string& name, bool* has) {
    if (has) *has = false;
    size_t pos = 0;
    // pos may equal the size, after a trailing '&' or for an empty query; substr() then yields an
    // empty pair and the loop ends.
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        std::string pair = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        size_t eq = pair.find('=');
        // Splitting comes before decoding, so an escaped separator stays part of its value:
        // "a=1%262" gives "1&2". Without '=' the whole pair is the name.
        if (urlDecode(pair.substr(0, eq)) == name) {
            if (has) *has = true;
            return eq == std::string::npos ? "" : urlDecode(pair.substr(eq + 1));
        }
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return std::string();
}

Reply Routes::error(int status, const std::string& what) {
    return Reply::json(status, "{\"error\":" + picojson::value(what).serialize() + "}");
}

int64_t Routes::integer(const picojson::object& o, const std::string& key, int64_t fallback) {
    auto it = o.find(key);
    return it == o.end() ? fallback : integer(it->second, fallback);
}

int64_t Routes::integer(const picojson::value& v, int64_t fallback) {
    if (v.is<int64_t>()) return v.get<int64_t>();
    if (v.is<double>()) return static_cast<int64_t>(v.get<double>());
    return fallback;
}

const picojson::array& Routes::arrayOf(const picojson::object& o, const std::string& key) {
    // Static because a reference is returned. A reference to a found array instead points into o
    // and lasts only as long as that entry does.
    static const picojson::array empty;
    auto it = o.find(key);
    return it != o.end() && it->second.is<picojson::array>() ? it->second.get<picojson::array>() : empty;
}

const picojson::object& Routes::objectOf(const picojson::object& o, const std::string& key) {
    static const picojson::object empty;
    auto it = o.find(key);
    return it != o.end() && it->second.is<picojson::object>() ? it->second.get<picojson::object>() : empty;
}

}  // namespace devserver
