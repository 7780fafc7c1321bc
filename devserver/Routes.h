// Ready-made routes for tests of the game-server client: answer with what
// arrived, with a given status and body, or with a body of a given size;
// and a count of the requests a path received.
//
//   devserver::Server server;
//   devserver::Routes::echo(server, "/echo/.*");            // 200 {"method":..,"headers":{..},"body":..}
//   devserver::Routes::fixed(server, "/created", 201, "{}");
//   devserver::Routes::sized(server, "/bytes/([0-9]+)");     // 200, exactly N bytes of 'x'
//   devserver::Routes::scripted(server, "/flaky", {500, 500, 200});  // 500, 500, then 200 from then on
//   server.start();
//   size_t n = devserver::Routes::count(server, "/created");
//
// Safe from any thread, like the server's own routes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "Server.h"

namespace devserver {

class Routes {
public:
    // Every method: 200 with one JSON object holding "method", "path",
    // "query", "body" and "headers" (name -> value, names as sent; a repeated
    // name keeps its first value).
    static void echo(Server& server, const std::string& pattern);
    // Every method: this status and body (a JSON content type).
    static void fixed(Server& server, const std::string& pattern, int status, const std::string& body);
    // GET: 200 with as many bytes as the pattern's first group says
    // (digits), each 'x' except that byte i of every 1000 is '0' + i / 1000 % 10.
    static void sized(Server& server, const std::string& pattern);
    // Every method: the statuses in turn, one a request, the last one again
    // once the list is used up (an empty list answers 200); the body is
    // {"status":N,"attempt":K,"body":<what arrived>} with K counting the
    // requests from 1. Each call starts a new count.
    static void scripted(Server& server, const std::string& pattern, const std::vector<int>& statuses);
    // The body sized() answers for n bytes.
    static std::string sizedBody(size_t n);
    // Requests logged for this exact path (without the query).
    static size_t count(const Server& server, const std::string& path);
    // A JSON string literal of the text (quotes included).
    static std::string quote(const std::string& text);
    // A query or form text decoded: '+' is a space, "%XX" its byte (a
    // malformed escape stays as it is).
    static std::string urlDecode(const std::string& s);
    // The decoded value of name in "a=1&b=2" (the first one; "" when
    // missing or without '='); has says whether name was there at all.
    static std::string queryParam(const std::string& query, const std::string& name, bool* has = nullptr);
    // A refusal: this status with {"error": what}.
    static Reply error(int status, const std::string& what);
    // The whole number under key (a fraction cut toward zero); fallback when
    // missing or not a number.
    static int64_t integer(const picojson::object& o, const std::string& key, int64_t fallback = 0);
    // The same for a value. Read as an integer first: picojson's
    // get<double>() turns an integer value into a double in place, and
    // routes that read the world again look for integers.
    static int64_t integer(const picojson::value& v, int64_t fallback = 0);
    // The array or object under key; an empty one (that lives on) when
    // missing or of another type.
    static const picojson::array& arrayOf(const picojson::object& o, const std::string& key);
    static const picojson::object& objectOf(const picojson::object& o, const std::string& key);
};

}  // namespace devserver
