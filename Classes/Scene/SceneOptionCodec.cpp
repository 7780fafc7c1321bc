/*
 * Turns server reply texts into plain structs and edited values back into JSON request bodies. The
 * readers parse a text, take members out by key and cut strings to a byte limit; the writers fill
 * a picojson tree and serialize it. No state is kept between calls. How much a reply held is told
 * through flags, a kind or a bool in the result.
 */
#include "Scene/SceneOptionCodec.h"

#include "Common/JSON.h"
#include "Scene/SceneOptionRules.h"

namespace SceneOptionCodec {

namespace {

// The type is tested first because picojson's get fails on a value of another type; an empty
// object lets the readers go on with the element's place kept.
picojson::object objectOf(const picojson::value& v) {
    return v.is<picojson::object>() ? v.get<picojson::object>() : picojson::object();
}

}  // namespace

std::vector<PushEntry> readPush(const char* text) {
    std::vector<PushEntry> entries;
    // Held by value: the parsed object is a temporary that ends with this statement.
    const picojson::array list = JSON::getArray(JSON::JSONParse(text), "push_notifications");
    for (std::size_t i = 0; i < list.size() && static_cast<int>(i) < kMaxPushEntries; ++i) {
        const picojson::object o = objectOf(list[i]);
        PushEntry e;
        e.name = SceneOptionRules::cut(JSON::getString(o, "name"), kNameBytes);
        e.id = JSON::getInteger(o, "id");
        e.permitted = JSON::getBool(o, "permitted");
        entries.push_back(e);
    }
    return entries;
}

// Names are left out; the server gets id and flag only, in the order of the entries. No limit is
// applied here, so the list is as long as the caller's.
std::string pushUpdateBody(const std::vector<PushEntry>& entries) {
    picojson::array list;
    for (const PushEntry& e : entries) {
        picojson::object o;
        JSON::setObject(o, "id", static_cast<int>(e.id));
        JSON::setObject(o, "permitted", e.permitted);
        JSON::setArray(list, o);
    }
    picojson::object body;
    JSON::setObject(body, "push_notifications", list);
    return JSON::serialize(body);
}

UserReply readUser(const char* text) {
    const picojson::object o = JSON::JSONParse(text);
    UserReply r;
    r.generation = JSON::getInteger(o, "generation");
    r.name = SceneOptionRules::cut(JSON::getString(o, "name"), kPlayerNameBytes);
    return r;
}

// The name goes out whole: only readUser cuts to kPlayerNameBytes, so a length limit is the
// caller's to apply before this.
std::string userUpdateBody(const std::string& name, int generation) {
    picojson::object body;
    JSON::setObject(body, "name", name);
    JSON::setObject(body, "generation", generation);
    return JSON::serialize(body);
}

bool nameRefused(const char* text) {
    picojson::object o;
    if (!JSON::JSONParse(text, o)) return false;
    auto valid = o.find("valid");
    // Refusal needs a real boolean false. {"valid": "false"} or {"valid": 0} fails the type test
    // and counts as not refused.
    return valid != o.end() && valid->second.is<bool>() && !valid->second.get<bool>();
}

AccountReply readAccount(const char* text) {
    AccountReply r;
    const picojson::object o = JSON::JSONParse(text);
    // An empty object ends here too, so {} leaves parsed false, whereas readAccountUpdate takes {}
    // as Done.
    if (o.empty()) return r;
    r.parsed = true;
    const picojson::array questions = JSON::getArray(o, "secret_questions");
    if (!questions.empty()) {
        r.hasQuestions = true;
        for (std::size_t i = 0; i < questions.size() && static_cast<int>(i) < SceneOptionRules::kMaxQuestions; ++i) {
            const picojson::object q = objectOf(questions[i]);
            Question entry;
            if (!q.empty()) {
                entry.id = JSON::getInteger(q, "id");
                entry.text = SceneOptionRules::cut(JSON::getString(q, "question"), kNameBytes);
            }
            // Pushed even when the element was no object, so that a position in r.questions stays
            // the position in the server's list.
            r.questions.push_back(entry);
        }
    }
    const picojson::object account = JSON::getObject(o, "account");
    if (!account.empty()) {
        r.hasAccount = true;
        r.email = SceneOptionRules::cut(JSON::getString(account, "email"), SceneOptionRules::kHeldBytes);
        r.secretQuestion = JSON::getInteger(account, "secret_question");
    }
    return r;
}

std::string accountBody(const AccountForm& form, bool change) {
    picojson::object account;
    JSON::setObject(account, "email", form.email);
    if (change) JSON::setObject(account, "current_password", form.currentPassword);
    JSON::setObject(account, "password", form.password);
    JSON::setObject(account, "password_confirmation", form.confirmation);
    JSON::setObject(account, "secret_question", static_cast<int>(form.question));
    JSON::setObject(account, "secret_question_answer", form.answer);
    picojson::object body;
    JSON::setObject(body, "account", account);
    // Serialized before the wiping below, which empties the strings it is made from. The result
    // holds the passwords as well, and its bytes are left to the caller.
    std::string text = JSON::serialize(body);
    // The copies in the value tree go with it; their bytes are the secrets.
    for (auto& kv : account)
        if (kv.second.is<std::string>()) SceneOptionRules::wipe(kv.second.get<std::string>());
    // body owns its own account object, apart from the local one, so its strings are wiped in a
    // second pass one level deeper.
    for (auto& kv : body)
        if (kv.second.is<picojson::object>())
            for (auto& inner : kv.second.get<picojson::object>())
                if (inner.second.is<std::string>()) SceneOptionRules::wipe(inner.second.get<std::string>());
    return text;
}

UpdateResult readAccountUpdate(const char* text) {
    UpdateResult r;
    picojson::object o;
    // This form of JSONParse reports failure apart from the object, which is what separates
    // Unreadable from an empty but valid reply.
    if (!JSON::JSONParse(text, o)) return r;
    r.kind = UpdateResult::Done;
    const picojson::array errors = JSON::getArray(o, "error");
    if (errors.empty()) return r;
    // Set by the array's size, not by the texts kept: {"error": [5]} is Refused with no texts, so
    // callers should go by kind rather than by errors.
    r.kind = UpdateResult::Refused;
    for (const picojson::value& e : errors)
        if (e.is<std::string>())
            r.errors.push_back(SceneOptionRules::cut(e.get<std::string>(), SceneOptionRules::kErrorTextBytes));
    return r;
}

}  // namespace SceneOptionCodec
