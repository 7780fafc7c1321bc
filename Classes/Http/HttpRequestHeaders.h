// The headers every game-server request carries, for the asynchronous and
// the blocking forms alike, and the rule that keeps the session id with the
// game server.
//
//   WebRequest* r = WebRequest::create(url, WebRequest::kPOST);
//   HttpRequestHeaders::apply(r, url);
//
// apply sets, in this order: "Content-Type" and "Accept" to
// "application/json", "User-Agent" to UtilFunc::Get_UserAgent(), and
// "X-Session" to gameData's session id, but only when one is held, the URL
// has the game server's origin (scheme, host and port of
// gameData::Get_HostUrl()) and the id holds no control character. Game
// thread (it reads gameData's session id).
#pragma once
#include <string>

#include "zephra/base/net/WebRequest.h"

class HttpRequestHeaders {
public:
    static void apply(zephraBase::Net::WebRequest* request, const char* url);
    // Only the "X-Session" header, by the same rule; the one place that rule
    // is kept, for the requests that send no other header of apply.
    static void applySession(zephraBase::Net::WebRequest* request, const char* url);

    // "scheme://host:port" of an http or https URL, scheme and host in lower
    // case, the port always written (80 and 443 by default); empty when the
    // URL has no such origin.
    static std::string originOf(const char* url);
    // The URL belongs to the game server: its origin is that of Get_HostUrl().
    static bool isGameServerUrl(const char* url);
    // Fit for a header value: not empty, no control character.
    static bool isSafeHeaderValue(const char* value);
};
