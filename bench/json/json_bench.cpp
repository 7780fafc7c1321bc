// The JSON layer against bare picojson on a 1 MB reply shaped like the
// game's card lists: parse alone, and parse + read every value + serialize.
// Bytes per second are of the reply text.
#include <benchmark/benchmark.h>

#include <string>

#include "Common/JSON.h"

namespace {

// Each benchmark comes in a pair, one calling picojson directly and one calling the JSON helpers,
// so the difference within a pair is the cost of the helpers. Both sides share the text that
// reply() builds, then walk the parsed tree with readBare or readLayer, or turn it back into text.
// The two readers add up the same card fields, which keeps their work comparable. A field added to
// or dropped from this list must therefore change in reply() and readLayer too; the nested skill
// object is handled apart from it.
const char* kKeys[] = {"id", "fairy_id", "level", "exp", "hp", "attack", "cost", "rarity", "element",
                       "limit_break", "friendship", "bath_time", "skill_level", "sale_price", "created_at",
                       "name", "description", "favorite", "is_new", "rate"};

// {"decks":[...],"user":{...},"user_fairies":[{20 members, a skill object}, ...]} of about 1 MB.
const std::string& reply() {
    // A static filled by a lambda is built on the first call only, so later benchmarks get the
    // same bytes. Callers fetch it before their timing loop, which keeps the building out of the
    // results.
    static std::string text = [] {
        std::string s = "{\"user\":{\"id\":1001,\"name\":\"玩家\",\"level\":57,\"acc_type\":0,\"money\":123456},"
                        "\"decks\":[";
        for (int d = 0; d < 5; ++d) {
            if (d) s += ',';
            s += "{\"deck_no\":" + std::to_string(d) + ",\"cards\":[";
            // Deck d lists nine consecutive ids, so d = 1 gives 100009 to 100017. They match ids
            // of the first cards in user_fairies, which also count up from 100000.
            for (int c = 0; c < 9; ++c) s += (c ? "," : "") + std::to_string(100000 + d * 9 + c);
            s += "]}";
        }
        s += "],\"user_fairies\":[";
        // The size of the text ends this loop, not a card count. A card takes well under 600
        // bytes, so the one that crosses the limit and the closing brackets still fit below 1 MiB.
        for (int i = 0; s.size() < (1u << 20) - 600; ++i) {
            if (i) s += ',';
            // Values follow from i, so every run gets identical text. For i = 7 the card has id
            // 100007, level 8, exp 259, day 08, favorite false, is_new true and rate 7.25. The day
            // stays within 1 to 9 because the 0 before it is fixed. The doubled backslash in the
            // description leaves a JSON escape in the text, giving the parser and serializer
            // escape work besides the multi-byte characters.
            s += "{\"id\":" + std::to_string(100000 + i) + ",\"fairy_id\":" + std::to_string(2000 + i % 400) +
                 ",\"level\":" + std::to_string(1 + i % 80) + ",\"exp\":" + std::to_string(i * 37 % 99999) +
                 ",\"hp\":" + std::to_string(800 + i % 900) + ",\"attack\":" + std::to_string(500 + i % 700) +
                 ",\"cost\":" + std::to_string(3 + i % 20) + ",\"rarity\":" + std::to_string(i % 6) +
                 ",\"element\":" + std::to_string(i % 5) + ",\"limit_break\":" + std::to_string(i % 4) +
                 ",\"friendship\":" + std::to_string(i % 101) + ",\"bath_time\":1700000000" +
                 ",\"skill_level\":" + std::to_string(1 + i % 10) + ",\"sale_price\":" + std::to_string(100 * (i % 50)) +
                 ",\"created_at\":\"2013-05-0" + std::to_string(1 + i % 9) + "T12:00:00+09:00\"" +
                 ",\"name\":\"精靈" + std::to_string(i) + "號\",\"description\":\"在森林裡守護泉水的精靈，\\n喜歡甜點。\"" +
                 ",\"favorite\":" + (i % 3 ? "false" : "true") + ",\"is_new\":" + (i % 7 ? "false" : "true") +
                 ",\"rate\":" + std::to_string(i % 100) + ".25" +
                 ",\"skill\":{\"skill_id\":" + std::to_string(300 + i % 60) + ",\"turn\":3,\"name\":\"治癒之光\"}}";
        }
        s += "]}";
        return s;
    }();
    return text;
}

// Touches every value, as a scene filling card records would.
int64_t readBare(const picojson::value& v) {
    int64_t sum = 0;
    const picojson::object& o = v.get<picojson::object>();
    const picojson::array& cards = o.find("user_fairies")->second.get<picojson::array>();
    for (const picojson::value& c : cards) {
        const picojson::object& card = c.get<picojson::object>();
        for (const char* k : kKeys) {
            // The result of find is used without a test for end(), so each name in kKeys must be
            // present in every card that reply() writes.
            const picojson::value& m = card.find(k)->second;
            if (m.is<std::string>()) sum += static_cast<int64_t>(m.get<std::string>().size());
            else if (m.is<bool>()) sum += m.get<bool>();
            else if (m.is<int64_t>()) sum += m.get<int64_t>();
            else sum += static_cast<int64_t>(m.get<double>());
        }
        const picojson::object& skill = card.find("skill")->second.get<picojson::object>();
        sum += skill.find("skill_id")->second.get<int64_t>() + static_cast<int64_t>(skill.find("name")->second.get<std::string>().size());
    }
    return sum;
}

// Reads by name through the typed getters what readBare reads by looping over kKeys and testing
// types. Booleans add 0 or 1, strings their byte length, and rate loses its fraction, as in
// readBare.
int64_t readLayer(const picojson::object& o) {
    int64_t sum = 0;
    // This array and the skill object below are local objects, where readBare binds references
    // into the tree, so the cost of producing them is part of the layer's time.
    picojson::array cards = JSON::getArray(o, "user_fairies");
    for (const picojson::value& c : cards) {
        // get<object>() on a value of another type is an error in picojson, so other entries are
        // passed over. The cards from reply() are all objects.
        if (!c.is<picojson::object>()) continue;
        const picojson::object& card = c.get<picojson::object>();
        sum += JSON::getInteger(card, "id") + JSON::getInteger(card, "fairy_id") + JSON::getInteger(card, "level") +
               JSON::getInteger(card, "exp") + JSON::getInteger(card, "hp") + JSON::getInteger(card, "attack") +
               JSON::getInteger(card, "cost") + JSON::getInteger(card, "rarity") + JSON::getInteger(card, "element") +
               JSON::getInteger(card, "limit_break") + JSON::getInteger(card, "friendship") +
               JSON::getInteger(card, "bath_time") + JSON::getInteger(card, "skill_level") +
               JSON::getInteger(card, "sale_price") + JSON::getBool(card, "favorite") + JSON::getBool(card, "is_new") +
               static_cast<int64_t>(JSON::getDouble(card, "rate"));
        sum += static_cast<int64_t>(JSON::getString(card, "created_at").size() + JSON::getString(card, "name").size() +
                                    JSON::getString(card, "description").size());
        picojson::object skill = JSON::getObject(card, "skill");
        sum += JSON::getInteger(skill, "skill_id") + static_cast<int64_t>(JSON::getString(skill, "name").size());
    }
    return sum;
}

// The value is declared inside the loop, so freeing the whole tree is timed along with building
// it.
void BM_BarePicojsonParse(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        picojson::value v;
        std::string err;
        picojson::parse(v, text.data(), text.data() + text.size(), &err);
        benchmark::DoNotOptimize(v);
    }
    // Counts the input once per iteration. The other benchmarks use the same formula, even those
    // that only read or serialize, so their rates can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_LayerParse(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        picojson::object o = JSON::JSONParse(text.data(), text.size());
        benchmark::DoNotOptimize(o);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_BarePicojsonParseReadSerialize(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        picojson::value v;
        std::string err;
        picojson::parse(v, text.data(), text.data() + text.size(), &err);
        // Handing the sum to DoNotOptimize keeps the compiler from dropping the reads as unused
        // work.
        benchmark::DoNotOptimize(readBare(v));
        std::string out = v.serialize();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Same three steps as the bare version, but the root is held as an object rather than a value, as
// JSONParse returns it and readLayer and JSON::serialize take it.
void BM_LayerParseReadSerialize(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        picojson::object o = JSON::JSONParse(text.data(), text.size());
        benchmark::DoNotOptimize(readLayer(o));
        std::string out = JSON::serialize(o);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The two halves of the round trip on an already parsed reply.
void BM_BareRead(benchmark::State& state) {
    const std::string& text = reply();
    picojson::value v;
    std::string err;
    picojson::parse(v, text.data(), text.data() + text.size(), &err);
    // Parsing happened before the loop, where the timer is not yet running, so only the walk is
    // measured. Every pass reads the same tree.
    for (auto _ : state) benchmark::DoNotOptimize(readBare(v));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_LayerRead(benchmark::State& state) {
    const std::string& text = reply();
    picojson::object o = JSON::JSONParse(text.data(), text.size());
    for (auto _ : state) benchmark::DoNotOptimize(readLayer(o));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_BareSerialize(benchmark::State& state) {
    const std::string& text = reply();
    picojson::value v;
    std::string err;
    picojson::parse(v, text.data(), text.data() + text.size(), &err);
    for (auto _ : state) {
        // A new string each time, so growing and freeing the output buffer is part of the measured
        // cost.
        std::string out = v.serialize();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_LayerSerialize(benchmark::State& state) {
    const std::string& text = reply();
    picojson::object o = JSON::JSONParse(text.data(), text.size());
    for (auto _ : state) {
        std::string out = JSON::serialize(o);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

// Benchmarks run in the order they are registered here. The unit affects only how times are
// printed.
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSerialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerSerialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePicojsonParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePicojsonParseReadSerialize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerParseReadSerialize)->Unit(benchmark::kMillisecond);
// Supplies main(), so it has to stand outside the unnamed namespace. The registrations above are
// static initializers and are done before main() starts.
BENCHMARK_MAIN();
