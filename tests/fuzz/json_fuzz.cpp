// The JSON layer: any text parses without throwing, reads through every
// reader kind, and what it writes parses back to the same text.
#include <cstdlib>

#include "Common/JSON.h"
#include "FuzzTarget.h"

namespace {
void walk(const picojson::object& o, int depth) {
    for (const auto& member : o) {
        const char* key = member.first.c_str();
        JSON::getString(o, key);
        JSON::getInteger(o, key);
        JSON::getDouble(o, key);
        JSON::getBool(o, key);
        JSON::getArray(o, key);
        if (depth < 4) walk(JSON::getObject(o, key), depth + 1);
    }
}
}  // namespace

MIVET_FUZZ_TARGET(json) {
    const picojson::object parsed = JSON::JSONParse(reinterpret_cast<const char*>(data), size);
    walk(parsed, 0);
    const std::string written = JSON::serialize(parsed);
    // Written once, the text is stable: parsing it again writes it again.
    if (JSON::serialize(JSON::JSONParse(written.c_str())) != written) std::abort();
    return 0;
}
