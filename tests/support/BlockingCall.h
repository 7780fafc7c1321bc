// One blocking request of the client from the test thread, for tests that
// check a local server's routes directly: its status and body.
//
//   auto [status, body] = testing_support::blockingCall(WebRequest::kGET, server.baseUrl() + "user_room.json");
//
// The request carries the client's headers (the session id of gameData
// included), as the game's own requests do.
#pragma once
#include <cstdlib>
#include <string>
#include <utility>

#include "Http/HttpConnection.h"
#include "zephra/base/net/WebRequest.h"

namespace testing_support {

inline std::pair<int, std::string> blockingCall(zephraBase::Net::WebRequest::tagMETHOD method, const std::string& url,
                                                const char* body = nullptr) {
    int length = 0, status = 0;
    char* bytes = HttpConnection::connect_s(method, url.c_str(), body, &length, &status, true, false);
    std::string text = bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string();
    std::free(bytes);
    return {status, text};
}

}  // namespace testing_support
