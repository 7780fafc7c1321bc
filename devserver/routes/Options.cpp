// The options: the push notifications and their update, the player's name
// and age group and their update (a name the world refuses answers
// {"valid": false}; any other becomes the player's name in
// "users/home.json"), the secret questions and the game account, its
// registration and its change. Every route checks the session header, the
// method and the body the game sends; a body of the wrong shape is a 400.
// The account calls answer 200 with an "error" list ({"error": []} when
// accepted); their bodies never reach the request log, and the same call
// sent again (a retry after a lost reply) gets the first answer and changes
// nothing.
#include "routes/Options.h"

#include <functional>
#include <string>

#include "Routes.h"
#include "routes/Domains.h"

namespace devserver {

namespace options {
// The header declares these names extern. Without that earlier declaration, a const at namespace
// scope would stay private to this source file and users of the header would fail to link.
const char* const kErrorEmailForm = "電子郵件地址的格式不正確";
const char* const kErrorEmailTaken = "此電子郵件地址已被使用";
const char* const kErrorCurrentPassword = "目前的密碼不正確";
const char* const kErrorQuestion = "請選擇秘密問題";
}  // namespace options

namespace {

// A header that is present but empty counts as missing too.
bool sessionMissing(const Request& rq) { return rq.header("X-Session").empty(); }

// Returns a pointer into the object itself, or null when the key is absent. The result must not be
// used once the object is gone or the key erased.
const picojson::value* member(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
}

// True only when the key holds a JSON text. On false, out keeps what it had, so callers start from
// an empty string or refuse the request.
bool textMember(const picojson::object& o, const char* key, std::string& out) {
    const picojson::value* v = member(o, key);
    if (!v || !v->is<std::string>()) return false;
    out = v->get<std::string>();
    return true;
}

// The game sends integers as JSON integers ("3", never "3.0" or "\"3\"").
bool integerMember(const picojson::object& o, const char* key, int64_t& out) {
    const picojson::value* v = member(o, key);
    if (!v || !v->is<int64_t>()) return false;
    out = v->get<int64_t>();
    return true;
}

// picojson::parse returns an error text, so an empty result means success. Valid JSON that is not
// an object, such as a list, is refused as well, and out is then left alone.
bool parseObject(const std::string& body, picojson::object& out) {
    picojson::value v;
    if (!picojson::parse(v, body).empty() || !v.is<picojson::object>()) return false;
    out = v.get<picojson::object>();
    return true;
}

// The world's lists hold ids as texts while the game sends integers, so both sides are compared as
// text: an entry with "id": "3" and a sent 3 both give "3". An entry without an id gives "", which
// no integer's text can equal.
std::string idText(const picojson::value& entry) {
    if (!entry.is<picojson::object>()) return "";
    const picojson::object& o = entry.get<picojson::object>();
    const picojson::value* id = member(o, "id");
    if (!id) return "";
    return id->is<std::string>() ? id->get<std::string>() : std::to_string(Routes::integer(*id));
}

// Missing texts simply stay empty. Whether the account counts as registered is derived from the
// email, so a section without an email describes an unregistered player.
World::OptionsState::Account accountFrom(const picojson::object& o) {
    World::OptionsState::Account a;
    textMember(o, "email", a.email);
    textMember(o, "password", a.password);
    textMember(o, "answer", a.answer);
    a.question = Routes::integer(o, "secret_question");
    a.registered = !a.email.empty();
    return a;
}

// Both outcomes of an account call use this shape: an empty list means accepted, one or more texts
// mean refused, and the status is 200 either way.
Reply errors(const picojson::array& list) {
    picojson::object reply;
    reply["error"] = picojson::value(list);
    return Reply::json(200, picojson::value(reply).serialize());
}

}  // namespace

// Builds a fresh options state from the world's section, then installs the routes, which look the
// state up again under the lock on each call. Section members of the wrong type are skipped and
// leave the defaults.
void installOptionsRoutes(Server& server, World& world) {
    {
        std::lock_guard<std::mutex> hold(world.lock());
        world.optionsState = std::make_shared<World::OptionsState>();
        World::OptionsState& s = *world.optionsState;
        const picojson::object& section = world.section("options");
        if (const picojson::value* v = member(section, "push_notifications"); v && v->is<picojson::array>())
            s.push = v->get<picojson::array>();
        s.generation = static_cast<int>(Routes::integer(section, "generation"));
        if (const picojson::value* v = member(section, "refused_names"); v && v->is<picojson::array>())
            for (const picojson::value& n : v->get<picojson::array>())
                if (n.is<std::string>()) s.refusedNames.push_back(n.get<std::string>());
        if (const picojson::value* v = member(section, "secret_questions"); v && v->is<picojson::array>())
            s.questions = v->get<picojson::array>();
        if (const picojson::value* v = member(section, "taken_emails"); v && v->is<picojson::array>())
            for (const picojson::value& e : v->get<picojson::array>())
                if (e.is<std::string>()) s.takenEmails.push_back(e.get<std::string>());
        if (const picojson::value* v = member(section, "registered_account"); v && v->is<picojson::object>())
            s.fixtureAccount = accountFrom(v->get<picojson::object>());
        if (const picojson::value* v = member(section, "account"); v && v->is<picojson::object>())
            s.account = accountFrom(v->get<picojson::object>());
    }
    // The optional group lets one pattern cover both account paths, registration and change.
    server.withholdBodies("/accounts(/update)?");
    // The handlers keep this raw pointer, so the world must outlive the server's use of them.
    World* w = &world;

    server.route("GET", "/options/push_notifications", [w](const Request& rq) {
        if (sessionMissing(rq)) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "a GET takes no body");
        std::lock_guard<std::mutex> hold(w->lock());
        picojson::object reply;
        reply["push_notifications"] = picojson::value(w->optionsState->push);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    // Every entry the game shows (the first eight), in list order, each
    // {"id": integer, "permitted": boolean}.
    server.route("POST", "/options/push_notifications/update", [w](const Request& rq) {
        if (sessionMissing(rq)) return Routes::error(401, "no session");
        picojson::object body;
        if (!parseObject(rq.body, body)) return Routes::error(400, "the body is not a JSON object");
        const picojson::value* list = member(body, "push_notifications");
        if (!list || !list->is<picojson::array>()) return Routes::error(400, "no push_notifications list");
        const picojson::array& sent = list->get<picojson::array>();
        std::lock_guard<std::mutex> hold(w->lock());
        picojson::array& push = w->optionsState->push;
        // With 12 entries stored the game must send 8; with 3 stored it must send 3. This bound
        // also keeps push[i] in range in both loops below.
        const std::size_t shown = push.size() < 8 ? push.size() : 8;
        if (sent.size() != shown) return Routes::error(400, "not every shown entry was sent");
        // This pass only checks. Nothing is written until every entry has passed, so a refused
        // call never leaves the list half updated.
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (!sent[i].is<picojson::object>()) return Routes::error(400, "an entry is not an object");
            const picojson::object& e = sent[i].get<picojson::object>();
            int64_t id = 0;
            const picojson::value* permitted = member(e, "permitted");
            if (!integerMember(e, "id", id) || !permitted || !permitted->is<bool>())
                return Routes::error(400, "an entry needs an integer id and a boolean permitted");
            if (std::to_string(id) != idText(push[i])) return Routes::error(400, "the entries are not in list order");
        }
        // The checks above make this pass certain to succeed: "permitted" is known to be there for
        // at(), and only that member changes, so the entry keeps its name and id.
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (push[i].is<picojson::object>())
                push[i].get<picojson::object>()["permitted"] = sent[i].get<picojson::object>().at("permitted");
        ++w->optionsState->pushUpdates;
        return Reply::json(200, "{}");
    });

    // The name as the player record has it; the age group as a text.
    server.route("GET", "/options/user", [w](const Request& rq) {
        if (sessionMissing(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        picojson::object reply;
        std::string name;
        textMember(w->player.user, "name", name);
        reply["name"] = picojson::value(name);
        // Reading and updating differ in type: a stored 1 goes out as "1", while the update
        // accepts only the integer 1.
        reply["generation"] = picojson::value(std::to_string(w->optionsState->generation));
        return Reply::json(200, picojson::value(reply).serialize());
    });

    server.route("POST", "/options/user/update", [w](const Request& rq) {
        if (sessionMissing(rq)) return Routes::error(401, "no session");
        picojson::object body;
        std::string name;
        int64_t generation = 0;
        if (!parseObject(rq.body, body) || !textMember(body, "name", name) ||
            !integerMember(body, "generation", generation))
            return Routes::error(400, "the body needs a text name and an integer generation");
        // Checked before the lock and before the name, so an unknown group is a 400 even when the
        // name would be refused. It also makes the later cast to int lossless.
        if (generation < 0 || generation > 2) return Routes::error(400, "no such generation");
        std::lock_guard<std::mutex> hold(w->lock());
        World::OptionsState& s = *w->optionsState;
        // An empty name is refused in the same way as a listed one; the list is matched exactly,
        // including letter case.
        bool refused = name.empty();
        for (const std::string& r : s.refusedNames) refused = refused || r == name;
        // Returns before either write, so a refused name leaves the age group unchanged too.
        if (refused) return Reply::json(200, "{\"valid\":false}");
        w->player.user["name"] = picojson::value(name);
        s.generation = static_cast<int>(generation);
        ++s.userUpdates;
        return Reply::json(200, "{\"valid\":true}");
    });

    server.route("GET", "/options/account", [w](const Request& rq) {
        if (sessionMissing(rq)) return Routes::error(401, "no session");
        std::lock_guard<std::mutex> hold(w->lock());
        const World::OptionsState& s = *w->optionsState;
        picojson::object account;
        // An unregistered player gets empty texts for both members, rather than the question
        // number "0".
        account["email"] = picojson::value(s.account.registered ? s.account.email : std::string());
        account["secret_question"] =
            picojson::value(s.account.registered ? std::to_string(s.account.question) : std::string());
        picojson::object reply;
        reply["secret_questions"] = picojson::value(s.questions);
        reply["account"] = picojson::value(account);
        return Reply::json(200, picojson::value(reply).serialize());
    });

    // Registration ("accounts") and change ("accounts/update"); the change
    // also needs the current password.
    auto account = [w](const Request& rq, bool change) {
        if (sessionMissing(rq)) return Routes::error(401, "no session");
        picojson::object body;
        const picojson::value* inner = nullptr;
        // The order matters: the body is parsed first, then inner is set to point into it, so body
        // must live as long as inner is used.
        if (!parseObject(rq.body, body) || !(inner = member(body, "account")) || !inner->is<picojson::object>())
            return Routes::error(400, "the body needs an account object");
        const picojson::object& a = inner->get<picojson::object>();
        std::string email, password, confirmation, answer, current;
        int64_t question = 0;
        // The current password is required for a change and forbidden for a registration, where
        // its mere presence is a 400.
        if (!textMember(a, "email", email) || !textMember(a, "password", password) ||
            !textMember(a, "password_confirmation", confirmation) || !textMember(a, "secret_question_answer", answer) ||
            !integerMember(a, "secret_question", question) ||
            (change && !textMember(a, "current_password", current)) || (!change && member(a, "current_password")))
            return Routes::error(400, "the account has the wrong keys");
        std::lock_guard<std::mutex> hold(w->lock());
        World::OptionsState& s = *w->optionsState;
        // The same call again: the first answer, nothing changed.
        static const std::hash<std::string> hash;
        // The path is part of the hash, so the same body sent to the other account route is a
        // different call. Only the hash is kept for the comparison, not the body with its
        // passwords.
        const std::size_t fingerprint = hash(rq.path + '\n' + rq.body);
        // This must come before the registration check below: a resent registration that was
        // already accepted would otherwise be refused as registered already. An empty stored reply
        // means no call is remembered.
        if (s.lastCallFingerprint == fingerprint && !s.lastCallReply.empty()) return Reply::json(200, s.lastCallReply);
        // A change needs a registered account and a registration needs an unregistered one, so the
        // call is out of place exactly when the two flags differ.
        if (change != s.account.registered)
            return Routes::error(400, change ? "no account to change" : "the account is registered already");
        // Reasons are collected rather than returned at the first, so one call can report a taken
        // address and an unknown question together.
        picojson::array refused;
        if (email.find('@') == std::string::npos) refused.push_back(picojson::value(options::kErrorEmailForm));
        bool taken = false;
        for (const std::string& t : s.takenEmails) taken = taken || t == email;
        if (taken) refused.push_back(picojson::value(options::kErrorEmailTaken));
        if (change && current != s.account.password) refused.push_back(picojson::value(options::kErrorCurrentPassword));
        bool known = false;
        for (const picojson::value& q : s.questions) known = known || idText(q) == std::to_string(question);
        if (!known) refused.push_back(picojson::value(options::kErrorQuestion));
        // A mismatch is a 400 instead of a listed reason. It returns before the call is
        // remembered, and any reasons collected so far are dropped.
        if (password.empty() || password != confirmation) return Routes::error(400, "the passwords do not match");
        if (refused.empty()) {
            s.account.registered = true;
            s.account.email = email;
            s.account.password = password;
            s.account.answer = answer;
            s.account.question = question;
            w->player.user["email_registered?"] = picojson::value(true);
            // The conditional picks the counter itself, not a copy, so the increment lands in the
            // state.
            ++(change ? s.accountUpdates : s.registrations);
        }
        const Reply reply = errors(refused);
        // Refusals are remembered as well as acceptances, so repeating a refused call returns the
        // same list without checking again. Only the latest call is kept.
        s.lastCallFingerprint = fingerprint;
        s.lastCallReply = reply.body;
        return reply;
    };
    server.route("POST", "/accounts", [account](const Request& rq) { return account(rq, false); });
    server.route("POST", "/accounts/update", [account](const Request& rq) { return account(rq, true); });

    server.route("GET", "/_devserver/options/account", [w](const Request& rq) {
        const std::string registered = Routes::queryParam(rq.query, "registered");
        if (registered != "0" && registered != "1") return Routes::error(400, "registered=0 or registered=1");
        std::lock_guard<std::mutex> hold(w->lock());
        World::OptionsState& s = *w->optionsState;
        s.account = registered == "1" ? s.fixtureAccount : World::OptionsState::Account();
        // Set explicitly because the fixture account counts as unregistered when the section gives
        // it no email.
        s.account.registered = registered == "1";
        // Forgets the last call. Otherwise a registration repeated after registered=0 would get
        // its old answer back and register nothing.
        s.lastCallReply.clear();
        return Reply::json(200, "{\"ok\":true}");
    });
}

}  // namespace devserver
