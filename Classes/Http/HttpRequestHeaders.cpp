/*
 * Puts the common headers on a web request and adds the session id only for the game server. The
 * decision compares two normalized origins: originOf reduces a URL to scheme, host and port, so
 * different spellings of one server match and other hosts do not. An unclear URL yields an empty
 * origin, which matches nothing.
 */
#include "Http/HttpRequestHeaders.h"

#include <cctype>
#include <cstring>

#include "Common/PrintMsg.h"
#include "Common/UtilFunc.h"
#include "Common/gameData.h"

namespace {

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for a negative char other than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string HttpRequestHeaders::originOf(const char* url) {
    if (!url) return std::string();
    const char* sep = std::strstr(url, "://");
    if (!sep) return std::string();
    std::string scheme = lower(std::string(url, sep));
    if (scheme != "http" && scheme != "https") return std::string();
    const char* start = sep + 3;
    const char* end = start + std::strcspn(start, "/?#");
    std::string authority(start, end);
    // Anything odd in the authority (blanks, control characters, a
    // backslash) may be read differently by the transfer: no origin then.
    for (char c : authority) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '\\') return std::string();
    }
    // Whatever stands before the last "@" is user information, not the host:
    // "http://game.example@elsewhere/" goes to elsewhere.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    std::string host, port;
    // A bracketed IPv6 host holds colons of its own, so the port is looked for after the bracket:
    // "[::1]:8080" gives host "[::1]" and port "8080".
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string::npos) return std::string();
        host = authority.substr(0, close + 1);
        std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return std::string();
            port = rest.substr(1);
        }
    } else {
        size_t colon = authority.rfind(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
    }
    if (host.empty()) return std::string();
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::string();
    if (port.empty()) port = scheme == "https" ? "443" : "80";
    // Leading zeros name the same port.
    size_t nz = port.find_first_not_of('0');
    // "0080" becomes "80", and a port of zeros alone becomes "0".
    port = nz == std::string::npos ? "0" : port.substr(nz);
    return scheme + "://" + lower(host) + ":" + port;
}

bool HttpRequestHeaders::isGameServerUrl(const char* url) {
    std::string mine = originOf(url);
    // The empty test is needed because two URLs without an origin would otherwise compare equal.
    return !mine.empty() && mine == originOf(gameData::Get_HostUrl().c_str());
}

bool HttpRequestHeaders::isSafeHeaderValue(const char* value) {
    if (!value || !*value) return false;
    // Carriage return and line feed fall in this range; in a value they could end the header and
    // begin another. Bytes from 0x80 up pass.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p)
        if (*p < 0x20 || *p == 0x7f) return false;
    return true;
}

void HttpRequestHeaders::apply(zephraBase::Net::WebRequest* request, const char* url) {
    if (!request) return;
    request->setRequestHeader("Content-Type", "application/json");
    request->setRequestHeader("Accept", "application/json");
    request->setRequestHeader("User-Agent", UtilFunc::Get_UserAgent());
    applySession(request, url);
}

void HttpRequestHeaders::applySession(zephraBase::Net::WebRequest* request, const char* url) {
    if (!request) return;
    const char* session = gameData::getInstance()->sessionId;
    // An empty id or a foreign URL is an ordinary case and sends no header, without a log line.
    if (!session[0] || !isGameServerUrl(url)) return;
    if (!isSafeHeaderValue(session)) {
        // The id itself stays out of the log.
        Print_Msg(3, __FILE__, __LINE__, "session id not sent: it holds a control character");
        return;
    }
    request->setRequestHeader("X-Session", session);
}
