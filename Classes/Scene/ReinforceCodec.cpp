/*
 * Translates between the reinforce scene's JSON texts and its records. The readers parse a text,
 * walk its lists and skip entries they cannot use, while listed keeps the raw length so that a
 * caller can tell an empty list from one whose entries were all skipped. Card data passes through
 * cardOf, which asks the master tables only for ids of 1 or more. executeBody goes the other way
 * and writes the chosen ids as a request body.
 */
#include "Scene/ReinforceCodec.h"

#include "Common/AppDatabase.h"
#include "Common/JSON.h"

namespace mivet {
namespace ReinforceCodec {

namespace {

const char* const kButtonKeys[3] = {"left_button", "center_button", "right_button"};

std::string textOf(const picojson::value& v) { return v.is<std::string>() ? v.get<std::string>() : std::string(); }

std::string textAt(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? std::string() : textOf(it->second);
}

// A slot without a card ("user_fairy_id" below 1: no base chosen yet) is an
// empty card; the master look-up would report a missing card as an error.
FairyCardInfo cardOf(const picojson::object& o) {
    if (JSON::getInteger(o, "user_fairy_id") < 1) return FairyCardInfo();
    int kind = 0;
    // kind is an output the call demands; its value is dropped here.
    return AppDatabase::Get_FairyInfoFromJson(o, kind);
}

}  // namespace

Top readTop(const char* text) {
    Top top;
    const picojson::object reply = JSON::JSONParse(text);
    const picojson::object base = JSON::getObject(reply, "base_user_fairy");
    const FairyCardInfo card = cardOf(base);
    if (card.userFairyId >= 1) top.base = card;
    const picojson::array elements = JSON::getArray(reply, "elements");
    // Counted before any filtering: three elements, one of them a plain number, give listed 3 and
    // at most two candidates.
    top.listed = elements.size();
    for (const picojson::value& v : elements) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& e = v.get<picojson::object>();
        Candidate c;
        c.card = cardOf(e);
        // Tested on the finished card, so this drops both an entry without an id and one for which
        // the look-up gave back no user card.
        if (c.card.userFairyId < 1) continue;
        c.record.userFairyId = JSON::getInteger(e, "user_fairy_id");
        c.record.inDeck = JSON::getBool(e, "in_deck?");
        c.record.composeCost = JSON::getInteger(e, "compose_cost");
        c.record.leader = JSON::getBool(e, "leader?");
        top.candidates.push_back(c);
    }
    top.selectedLimitCount = JSON::getInteger(reply, "selected_limit_count");
    for (int i = 0; i < 3; ++i) {
        const picojson::object b = JSON::getObject(reply, kButtonKeys[i]);
        // Each button keeps its own place: without a centre button, index 1 stays at its defaults
        // and the right one is still index 2.
        EvButtonInfo& out = top.buttons[static_cast<size_t>(i)];
        out.image = textAt(b, "image");
        // The image decides whether a button exists; without one its text and URL are not read and
        // present is not set.
        if (out.image.empty()) continue;
        out.present = 1;
        out.text = textAt(b, "text");
        out.url = textAt(b, "url");
    }
    for (const picojson::value& v : JSON::getArray(reply, "rewards")) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& r = v.get<picojson::object>();
        std::vector<std::string> icons;
        // An icon that is not a text is kept as an empty string; the reward layout passes over
        // empty names.
        for (const picojson::value& name : JSON::getArray(r, "image_icons")) icons.push_back(textOf(name));
        top.rewards.emplace_back(JSON::getInteger(r, "type"), textAt(r, "message"), textAt(r, "image_icon"), icons);
    }
    return top;
}

Costs readCosts(const char* text) {
    Costs out;
    const picojson::object reply = JSON::JSONParse(text);
    const picojson::array elements = JSON::getArray(reply, "elements");
    out.listed = elements.size();
    for (const picojson::value& v : elements) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& e = v.get<picojson::object>();
        // Unlike readTop, this does not check the id, so an entry with an id below 1 still becomes
        // a cost.
        out.costs.push_back(Cost{JSON::getInteger(e, "user_fairy_id"), JSON::getInteger(e, "compose_cost")});
    }
    return out;
}

std::string readReturnUrl(const char* text) { return textAt(JSON::JSONParse(text), "return_url"); }

std::string executeBody(const std::vector<int32_t>& ids) {
    picojson::array list;
    for (int32_t id : ids) JSON::setArray(list, static_cast<int>(id));
    picojson::object body;
    JSON::setObject(body, "element_ids", list);
    return JSON::serialize(body);
}

}  // namespace ReinforceCodec
}  // namespace mivet
