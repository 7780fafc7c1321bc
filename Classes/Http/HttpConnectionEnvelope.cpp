/*
 * Wraps request text in a JSON envelope and unwraps replies. Encoding mixes the text with the key
 * held in Impl::state and then base64-encodes it; decoding undoes the two steps in reverse order,
 * so both ends need the same key.
 */
#include "Http/HttpConnection.h"

#include <string>

#include "Common/JSON.h"
#include "Http/HttpConnectionImpl.h"
#include "zephra/base/data/ZPRb64.h"

// The optional envelope of request bodies and replies (no request or reply
// of the game uses it) and its key.

namespace {

// XORs each byte with the key, repeated as needed, so a second pass with the same key restores the
// text. With a 3-character key, byte 4 uses key[1]. An empty key or "none" changes nothing.
std::string mixWithKey(std::string bytes, const std::string& key) {
    if (key.empty() || key == "none") return bytes;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
    return bytes;
}

// The "data" text of an envelope; false for any other text.
bool envelopeData(const char* reply, std::string& out) {
    picojson::object o = JSON::JSONParse(reply);
    auto data = o.find("data");
    if (JSON::getString(o, "encoded") != "true" || data == o.end() || !data->second.is<std::string>()) return false;
    out = data->second.get<std::string>();
    return true;
}

}  // namespace

void HttpConnection::setZP159Key(const char* key) { Impl::state().key = key ? key : "none"; }

// Points into the stored string, so setting another key can invalidate it.
const char* HttpConnection::getZP159Key() { return Impl::state().key.c_str(); }

std::string HttpConnection::stringEncodeZP159(const std::string& text) {
    if (text.empty()) return std::string();
    std::string mixed = mixWithKey(text, Impl::state().key);
    zp_rb64_t* out = ZP_rb64_encode(mixed.data(), static_cast<int>(mixed.size()));
    std::string encoded = out && ZP_rb64_length(out) > 0 ? std::string(ZP_rb64_get(out), ZP_rb64_length(out)) : "";
    ZP_rb64_free(&out);
    return encoded;
}

std::string HttpConnection::stringDecodeZP159(const std::string& text) {
    if (text.empty()) return std::string();
    zp_rb64_t* out = ZP_rb64_decode(text.data(), static_cast<int>(text.size()));
    // Copied with an explicit length, since mixed bytes can include zeros, and before the free
    // below releases the buffer. A decode without output gives an empty string.
    std::string decoded = out && ZP_rb64_length(out) > 0 ? std::string(ZP_rb64_get(out), ZP_rb64_length(out)) : "";
    ZP_rb64_free(&out);
    return mixWithKey(decoded, Impl::state().key);
}

std::string HttpConnection::jsonEncode(const char* body) {
    picojson::object envelope;
    JSON::setObject(envelope, "data", stringEncodeZP159(body ? body : ""));
    JSON::setObject(envelope, "encoded", "true");
    return JSON::serialize(envelope);
}

std::string HttpConnection::getJsonData(const char* reply) {
    std::string data;
    return envelopeData(reply, data) ? data : std::string();
}

std::string HttpConnection::jsonDecode(const char* reply) {
    std::string data;
    // Text that is not an envelope comes back unchanged, while an envelope with empty data gives
    // an empty string.
    if (!envelopeData(reply, data)) return reply ? reply : "";
    return stringDecodeZP159(data);
}

