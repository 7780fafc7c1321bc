// The reply envelope ({"data": ..., "encoded": "true"}) and its encoding.
#include <cstdlib>

#include "FuzzTarget.h"
#include "Http/HttpConnection.h"

MIVET_FUZZ_TARGET(envelope) {
    const std::string text = fuzzing::text(data, size);
    HttpConnection::getJsonData(text.c_str());
    HttpConnection::jsonDecode(text.c_str());
    HttpConnection::stringDecodeZP159(text);
    // What the client encodes, it decodes back.
    if (HttpConnection::stringDecodeZP159(HttpConnection::stringEncodeZP159(text)) != text) std::abort();
    return 0;
}
