// Quest select's lists on the game server, from the world's "quest" section
// (routes/QuestSelect.h):
//
//   GET /stages[?event_id=N]                     the entry list: the area list, or a stage list (the switch)
//   GET /middle_areas/1/small_areas[?event_id=N] the small areas of the middle area (the only one: 1)
//   GET /small_areas/<id>/stages[?event_id=N]    a small area's stages
//   GET /stages/<id>/supporters                  the stage's supporters in their three groups
//   GET /_devserver/quest_select?entry=areas|stages[&area=ID]
//   GET /_devserver/quest_select/supporters?stage=ID&like=ID
//   GET /_devserver/quest_select/stage?area=ID&stage=ID
//   GET /_devserver/player?KEY=VALUE...          stamina, max_stamina, fairy_count, max_fairy_count,
//                                                fellow_count, max_fellow of the player record;
//                                                fellow_count=max fills the friend list to max_fellow
//
// Every list route checks its session header and that a GET came without
// a body (401, 400); an unknown middle or small area is 404, an unknown or
// malformed event 400. With an event the event's own areas and stage lists
// answer. A reply carries every key the client reads, the three row arrays
// always present (two of them empty); the numbers the client reads through
// their text form go out as texts.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "../Routes.h"
#include "../World.h"
#include "Domains.h"
#include "QuestSelect.h"

namespace devserver {

// Both setPlayerValue and the /_devserver/player route check keys against this table, so a key
// added here becomes settable in both. The size 6 is also part of the declaration in
// QuestSelect.h, and the two must change together.
const char* const questselect::kPlayerKeys[6] = {"stamina",         "max_stamina",  "fairy_count",
                                                 "max_fairy_count", "fellow_count", "max_fellow"};

namespace {

// The fallback answers only for an absent key. A key that is present is returned as it stands,
// whatever its type, even null.
picojson::value valueOr(const picojson::object& o, const char* key, picojson::value fallback) {
    auto it = o.find(key);
    return it != o.end() ? it->second : fallback;
}

// The numbers among keys as their decimal text.
picojson::object withTexts(picojson::object o, std::initializer_list<const char*> keys) {
    // The object came in by value, so the texts go into the reply's copy and the world's section
    // keeps its numbers. An "id" of 1002 becomes "1002"; a key that is absent, or already a text
    // or a boolean, is left alone.
    for (const char* key : keys) {
        auto it = o.find(key);
        if (it != o.end() && (it->second.is<int64_t>() || it->second.is<double>()))
            it->second = picojson::value(std::to_string(Routes::integer(it->second)));
    }
    return o;
}

// Rows that are not objects pass through unchanged, so the reply keeps the row count and order of
// the section.
picojson::array rowsWithTexts(const picojson::array& rows, std::initializer_list<const char*> keys) {
    picojson::array out;
    for (const picojson::value& r : rows)
        out.push_back(r.is<picojson::object>() ? picojson::value(withTexts(r.get<picojson::object>(), keys)) : r);
    return out;
}

// Digits only: the empty text, a sign or a space is refused, and out is then left as the caller
// set it. The limit of 12 digits is checked before std::stoll, so the largest value is
// 999999999999, which fits a long long and cannot make stoll throw.
bool wholeNumber(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoll(text);
    return true;
}

// The game's lists (event 0) or an event's; null for an event the world has not.
const picojson::object* listsOf(const World::QuestSelectState& state, long long event) {
    // Event 0 stands for no event, and the section itself then serves as the lists. An event's
    // object is read through the same keys ("small_areas", "stage_lists", "middle_area"), so the
    // reply builders need not know which of the two they were given.
    if (event == 0) return &state.config;
    const picojson::object& events = Routes::objectOf(state.config, "events");
    // The key is rebuilt from the number, so an event_id of "007" finds the event stored under
    // "7". The pointer returned points into state.config and holds only while the caller keeps the
    // lock and the config is not replaced.
    auto it = events.find(std::to_string(event));
    return it != events.end() && it->second.is<picojson::object>() ? &it->second.get<picojson::object>() : nullptr;
}

// Shared by "/stages" in its areas mode and by the middle area route, so both give the same answer
// for the same lists. It changes no state: asking for the area list never counts as a visit.
picojson::object areaListReply(const picojson::object& lists) {
    picojson::object reply;
    reply["bgm"] = valueOr(lists, "bgm", picojson::value(std::string()));
    reply["middle_areas"] = picojson::value(picojson::array());
    reply["small_areas"] = picojson::value(rowsWithTexts(Routes::arrayOf(lists, "small_areas"), {"id"}));
    reply["stages"] = picojson::value(picojson::array());
    reply["middle_area"] = picojson::value(withTexts(Routes::objectOf(lists, "middle_area"), {"id", "complete_percent"}));
    // Fixed to false here, while a stage list takes its value from the section.
    reply["hide_episode_back"] = picojson::value(false);
    reply["links"] = picojson::value(Routes::arrayOf(lists, "links"));
    return reply;
}

// The list's story flags, after its "story_rules" for this answer.
picojson::object storyOf(const picojson::object& list, long long area, World::QuestSelectState* state) {
    picojson::object story = Routes::objectOf(list, "story");
    const picojson::object& rules = Routes::objectOf(list, "story_rules");
    // A list without rules sends its "story" as written and leaves no visit mark, since the return
    // comes before the insert below.
    if (!state || rules.empty()) return story;
    // insert() reports whether the area was new, so one call both asks and records. The first
    // answer gets "prologue" true; the second gets "prologue" false and "prologue_recollection"
    // true.
    const bool firstVisit = state->visited.insert(area).second;
    auto rule = rules.find("prologue_until_visited");
    if (rule != rules.end() && rule->second.evaluate_as_boolean()) {
        story["prologue"] = picojson::value(firstVisit);
        if (!firstVisit) story["prologue_recollection"] = picojson::value(true);
    }
    const long long after = Routes::integer(rules, "epilogue_after");
    // The cleared set holds two kinds of entries: a stage's number for its clear, and the same
    // number negated once its epilogue was sent. With epilogue_after 100106, the first answer
    // after the clear finds 100106 but not -100106, sends "epilogue" true and adds -100106; later
    // answers find both and send the recollection flag. Clearing the stage again does not bring
    // the epilogue back, only a reset does. Before the clear, the epilogue keys stay as "story"
    // has them.
    if (after != 0 && state->cleared.count(after)) {
        // Once: the clear is used up by the answer that plays it.
        const bool due = state->cleared.count(-after) == 0;
        story["epilogue"] = picojson::value(due);
        state->cleared.insert(-after);
        if (!due) story["epilogue_recollection"] = picojson::value(true);
    }
    return story;
}

// False when the small area has no stage list here. With a state the
// answer counts as the area's visit (story_rules).
bool stageListReply(const picojson::object& lists, long long area, picojson::object& reply,
                    World::QuestSelectState* state = nullptr) {
    const picojson::object& all = Routes::objectOf(lists, "stage_lists");
    auto it = all.find(std::to_string(area));
    // Returns before reply or the visit marks are touched, so a request for an unknown area uses
    // up no prologue or epilogue.
    if (it == all.end() || !it->second.is<picojson::object>()) return false;
    const picojson::object& list = it->second.get<picojson::object>();
    reply["bgm"] = valueOr(list, "bgm", picojson::value(std::string()));
    reply["middle_areas"] = picojson::value(picojson::array());
    reply["small_areas"] = picojson::value(picojson::array());
    reply["stages"] = picojson::value(rowsWithTexts(
        Routes::arrayOf(list, "stages"), {"id", "cost", "challenge_count", "badge", "square_complete", "x_position", "y_position"}));
    reply["small_area"] = picojson::value(withTexts(Routes::objectOf(list, "small_area"), {"id", "complete_percent"}));
    // This step may change state: storyOf records the visit and spends a due epilogue. Building
    // the reply twice for one request would make the second copy lose both.
    reply["story"] = picojson::value(storyOf(list, area, state));
    reply["hide_episode_back"] = valueOr(list, "hide_episode_back", picojson::value(false));
    reply["links"] = picojson::value(Routes::arrayOf(list, "links"));
    return true;
}

// The checks every list route makes; false with the refusal in `refusal`.
bool admit(const Request& rq, const World::QuestSelectState& state, const picojson::object*& lists, Reply& refusal) {
    // The order of the checks decides which refusal is sent when several apply: the session first,
    // then the body, then the event.
    if (rq.header("X-Session").empty()) {
        refusal = Routes::error(401, "no session");
        return false;
    }
    if (!rq.body.empty()) {
        refusal = Routes::error(400, "a GET takes no body");
        return false;
    }
    // has tells a missing event_id, which means the game's own lists, from one that was given. An
    // empty "event_id=" is given but is no number, so it is refused.
    bool has = false;
    const std::string text = Routes::queryParam(rq.query, "event_id", &has);
    long long event = 0;
    if (has && !wholeNumber(text, event)) {
        refusal = Routes::error(400, "event_id is not an event number");
        return false;
    }
    lists = listsOf(state, event);
    // An explicit event_id=0 parses and would find the game's lists, because 0 is the inner mark
    // for no event. It is refused here, so that only leaving the parameter out selects them.
    if (!lists || (has && event == 0)) {
        refusal = Routes::error(400, "no such event");
        return false;
    }
    return true;
}

// A supporter's "id", a number or its text, as text.
std::string idOf(const picojson::object& user) {
    // A user without an "id" gives the empty text, which no number's decimal text equals, so such
    // a row can never match a supporter in startRefusal.
    auto it = user.find("id");
    if (it == user.end()) return std::string();
    if (it->second.is<std::string>()) return it->second.get<std::string>();
    return std::to_string(Routes::integer(it->second));
}

Reply json(const picojson::object& o) { return Reply::json(200, picojson::value(o).serialize()); }

}  // namespace

// Builds a fresh state and swaps it in whole, so visits, clears, lent supporters, added rows and
// the entry switch are all dropped together. A reference taken into the old state must not be used
// after this call. Any "entry" other than the text "stages" means the area list.
void questselect::reset(World& world) {
    auto state = std::make_shared<World::QuestSelectState>();
    state->config = world.section("quest");
    auto entry = state->config.find("entry");
    state->entryStages = entry != state->config.end() && entry->second.is<std::string>() &&
                         entry->second.get<std::string>() == "stages";
    state->entryArea = Routes::integer(state->config, "entry_area");
    world.questSelectState = state;
}

bool questselect::setEntry(World& world, const std::string& mode, long long area) {
    // Refused before anything changes, so a bad mode leaves the former entry in place.
    if (mode != "areas" && mode != "stages") return false;
    if (!world.questSelectState) reset(world);
    world.questSelectState->entryStages = mode == "stages";
    // An area of 0 keeps the former area, so "entry=stages" alone goes back to the last one
    // chosen, or to the section's "entry_area". In "areas" mode the area is ignored.
    if (mode == "stages" && area > 0) world.questSelectState->entryArea = area;
    return true;
}

// Compares texts, not pointers, and writes the value without checking it against its maximum:
// stamina may be set above max_stamina.
bool questselect::setPlayerValue(World& world, const std::string& key, long long value) {
    for (const char* k : kPlayerKeys) {
        if (key != k) continue;
        world.player.user[key] = picojson::value(static_cast<int64_t>(value));
        return true;
    }
    return false;
}

// The world is const here, so a missing state is not created but answered like a stage without
// supporters. All three group keys are set in every case, which lets startRefusal read each one as
// an array.
picojson::object questselect::supporters(const World& world, long long stage) {
    picojson::object reply;
    const picojson::object* set = nullptr;
    if (world.questSelectState) {
        const picojson::object& all = Routes::objectOf(world.questSelectState->config, "supporters");
        auto it = all.find(std::to_string(stage));
        if (it != all.end() && it->second.is<picojson::object>()) set = &it->second.get<picojson::object>();
    }
    for (const char* group : {"fellow_users", "guild_users", "other_users"})
        reply[group] = picojson::value(set ? Routes::arrayOf(*set, group) : picojson::array());
    return reply;
}

std::string questselect::startRefusal(World& world, long long stage, long long supporter, long long event) {
    if (!world.questSelectState) reset(world);
    const picojson::object& config = world.questSelectState->config;
    const picojson::object& all = Routes::objectOf(config, "supporters");
    // The check depends on the entry's presence: a stage with an entry whose groups are all empty
    // refuses every supporter, and a stage without an entry accepts any.
    if (all.count(std::to_string(stage))) {
        bool found = false;
        const picojson::object reply = supporters(world, stage);
        // Looks through all three groups. Ids are compared as texts because the section may hold
        // them as numbers or as texts. Supporter 0 means none and never matches, so a stage with
        // an entry cannot be started without a supporter.
        for (const auto& group : reply)
            for (const picojson::value& u : group.second.get<picojson::array>())
                if (u.is<picojson::object>() && supporter != 0 && idOf(u.get<picojson::object>()) == std::to_string(supporter))
                    found = true;
        if (!found) return "not a supporter of this stage";
    }
    // Without an event the start is accepted here, and whether any list shows the stage is not
    // asked.
    if (event == 0) return std::string();
    const picojson::object* lists = listsOf(*world.questSelectState, event);
    if (!lists) return "no such event";
    // One row with the stage's id in any of the event's areas is enough, whether the row is active
    // or not.
    for (const auto& list : Routes::objectOf(*lists, "stage_lists")) {
        if (!list.second.is<picojson::object>()) continue;
        for (const picojson::value& row : Routes::arrayOf(list.second.get<picojson::object>(), "stages"))
            if (row.is<picojson::object>() && Routes::integer(row.get<picojson::object>(), "id") == stage) return std::string();
    }
    return "the stage is not the event's";
}

bool questselect::lendSupporters(World& world, long long stage, long long like) {
    if (!world.questSelectState) reset(world);
    // operator[] adds a null "supporters" when the section has none; the type check on the next
    // line then refuses it.
    picojson::value& all = world.questSelectState->config["supporters"];
    if (!all.is<picojson::object>()) return false;
    picojson::object& sets = all.get<picojson::object>();
    auto it = sets.find(std::to_string(like));
    if (it == sets.end() || !it->second.is<picojson::object>()) return false;
    // Stores a copy that replaces whatever the stage had, so a later change to one stage's set
    // does not reach the other's.
    sets[std::to_string(stage)] = picojson::value(it->second.get<picojson::object>());
    return true;
}

// Works on the game's own lists; an event's "stage_lists" are not touched. Each type is checked
// before get<>(), because picojson does not convert between types.
bool questselect::addStageRow(World& world, long long area, long long stage) {
    if (!world.questSelectState) reset(world);
    picojson::value& lists = world.questSelectState->config["stage_lists"];
    if (!lists.is<picojson::object>()) return false;
    auto it = lists.get<picojson::object>().find(std::to_string(area));
    if (it == lists.get<picojson::object>().end() || !it->second.is<picojson::object>()) return false;
    picojson::value& rows = it->second.get<picojson::object>()["stages"];
    if (!rows.is<picojson::array>()) return false;
    picojson::array& stages = rows.get<picojson::array>();
    // The array's size serves as the mark for no active row found, as no index can equal it.
    size_t last = stages.size();
    for (size_t i = 0; i < stages.size(); ++i) {
        if (!stages[i].is<picojson::object>()) continue;
        const picojson::object& r = stages[i].get<picojson::object>();
        auto active = r.find("active");
        if (active != r.end() && active->second.evaluate_as_boolean()) last = i;
    }
    if (last == stages.size()) return false;
    // The row is copied out before the insert, since inserting can move the vector's elements.
    // With rows active, active, inactive, last is 1 and the copy goes in at index 2, before the
    // inactive row. The copy keeps "active", so a second call places its row after this one.
    picojson::object row = stages[last].get<picojson::object>();
    row["id"] = picojson::value(static_cast<int64_t>(stage));
    stages.insert(stages.begin() + static_cast<std::ptrdiff_t>(last + 1), picojson::value(row));
    return true;
}

void questselect::noteCleared(World& world, long long stage) {
    if (!world.questSelectState) reset(world);
    // Only positive numbers are taken, because storyOf keeps its spent epilogues in the same set
    // as negative ones. Noting a stage twice changes nothing.
    if (stage > 0) world.questSelectState->cleared.insert(stage);
}

void installQuestSelectRoutes(Server& server, World& world) {
    {
        // Scoped so that the mutex is free again before the routes are added.
        std::lock_guard<std::mutex> hold(world.lock());
        questselect::reset(world);
    }
    // The handlers keep this pointer, so the world must outlive the server's use of the routes.
    World* w = &world;

    // A list route: the checks, then the answer from the game's or the event's lists.
    typedef std::function<Reply(const Request&, World::QuestSelectState&, const picojson::object& lists)> Answer;
    auto listRoute = [&server, w](const char* pattern, Answer answer) {
        // The handler copies w and answer, since both are locals that are gone when the install
        // returns. server is captured by reference only in the outer lambda, which runs during the
        // install.
        server.route("GET", pattern, [w, answer](const Request& rq) {
            // Held until the answer is built: lists points into the state's config, and a stage
            // list answer writes visits and epilogue marks. The std::mutex is not recursive, so an
            // Answer must not lock the world again.
            std::lock_guard<std::mutex> hold(w->lock());
            World::QuestSelectState& state = *w->questSelectState;
            const picojson::object* lists = nullptr;
            Reply refusal;
            if (!admit(rq, state, lists, refusal)) return refusal;
            return answer(rq, state, *lists);
        });
    };

    // With an event, the switch's area is looked up in the event's lists, so an event without a
    // stage list for entryArea is answered 404.
    listRoute("/stages", [](const Request&, World::QuestSelectState& state, const picojson::object& lists) {
        if (!state.entryStages) return json(areaListReply(lists));
        picojson::object reply;
        if (!stageListReply(lists, state.entryArea, reply, &state)) return Routes::error(404, "no such small area");
        return json(reply);
    });

    listRoute("/middle_areas/([0-9]+)/small_areas",
              [](const Request& rq, World::QuestSelectState&, const picojson::object& lists) {
                  long long id = 0;
                  // The pattern lets any count of digits through; wholeNumber is what keeps an
                  // overlong id from reaching stoll, and here turns it into a 404. The id is
                  // compared with that of the lists in use, the event's own when one was asked
                  // for.
                  if (!wholeNumber(rq.matches[0], id) || id != Routes::integer(Routes::objectOf(lists, "middle_area"), "id"))
                      return Routes::error(404, "no such middle area");
                  return json(areaListReply(lists));
              });

    listRoute("/small_areas/([0-9]+)/stages",
              [](const Request& rq, World::QuestSelectState& state, const picojson::object& lists) {
                  long long id = 0;
                  picojson::object reply;
                  // The || matters: stageListReply runs, and may record a visit, only once the id
                  // has been read.
                  if (!wholeNumber(rq.matches[0], id) || !stageListReply(lists, id, reply, &state))
                      return Routes::error(404, "no such small area");
                  return json(reply);
              });

    // Not a listRoute, as it needs no lists: an event_id in the query is not looked at. A stage
    // without supporters gets 200 with three empty groups, not 404.
    server.route("GET", "/stages/([0-9]+)/supporters", [w](const Request& rq) {
        if (rq.header("X-Session").empty()) return Routes::error(401, "no session");
        if (!rq.body.empty()) return Routes::error(400, "a GET takes no body");
        long long stage = 0;
        if (!wholeNumber(rq.matches[0], stage)) return Routes::error(404, "no such stage");
        std::lock_guard<std::mutex> hold(w->lock());
        return json(questselect::supporters(*w, stage));
    });

    server.route("GET", "/_devserver/quest_select", [w](const Request& rq) {
        long long area = 0;
        const std::string areaText = Routes::queryParam(rq.query, "area");
        // A missing area stays 0, which setEntry takes as keeping the former one, while a
        // malformed one is refused before the lock is taken.
        if (!areaText.empty() && !wholeNumber(areaText, area)) return Routes::error(400, "area");
        std::lock_guard<std::mutex> hold(w->lock());
        if (!questselect::setEntry(*w, Routes::queryParam(rq.query, "entry"), area))
            return Routes::error(400, "entry is areas or stages");
        return Reply::json(200, "{\"ok\":true}");
    });

    server.route("GET", "/_devserver/quest_select/clear", [w](const Request& rq) {
        long long stage = 0;
        // Stage 0 is refused here because noteCleared would drop it silently and the script would
        // still read ok. Whether the stage exists is not checked; a number that no
        // "epilogue_after" names simply has no effect.
        if (!wholeNumber(Routes::queryParam(rq.query, "stage"), stage) || stage == 0) return Routes::error(400, "stage");
        std::lock_guard<std::mutex> hold(w->lock());
        questselect::noteCleared(*w, stage);
        return Reply::json(200, "{\"ok\":true}");
    });

    server.route("GET", "/_devserver/quest_select/supporters", [w](const Request& rq) {
        long long stage = 0, like = 0;
        if (!wholeNumber(Routes::queryParam(rq.query, "stage"), stage) || stage == 0) return Routes::error(400, "stage");
        if (!wholeNumber(Routes::queryParam(rq.query, "like"), like)) return Routes::error(400, "like");
        std::lock_guard<std::mutex> hold(w->lock());
        // Covers both a section without supporters and a `like` stage without a set; in either
        // case the stage keeps the supporters it had.
        if (!questselect::lendSupporters(*w, stage, like)) return Routes::error(404, "no supporters to lend");
        return Reply::json(200, "{\"ok\":true}");
    });

    server.route("GET", "/_devserver/quest_select/stage", [w](const Request& rq) {
        long long area = 0, stage = 0;
        if (!wholeNumber(Routes::queryParam(rq.query, "area"), area)) return Routes::error(400, "area");
        if (!wholeNumber(Routes::queryParam(rq.query, "stage"), stage) || stage == 0) return Routes::error(400, "stage");
        std::lock_guard<std::mutex> hold(w->lock());
        // One 404 stands for every failure: no stage lists, no such area, or no active row to
        // copy.
        if (!questselect::addStageRow(*w, area, stage)) return Routes::error(404, "no stage list with an active row");
        return Reply::json(200, "{\"ok\":true}");
    });

    // The pages the lists' event links name ("page_title" of the link or
    // button whose "url" it is) and the tutorial's finish page: the game's
    // own, so they come with the session.
    server.route("GET", "/(events/[0-9a-z_/]+|tutorials/finish)", [w](const Request& rq) {
        // These are pages rather than lists, so the session is read from the query and not from
        // the X-Session header.
        if (Routes::queryParam(rq.query, "_masquerade_session").empty()) return Reply::page(401, "no session");
        // The captured group starts after the slash, so a link's "url" must be written without
        // one, such as "events/1", to match.
        const std::string path = rq.matches[0];
        if (path == "tutorials/finish") return Reply::page(200, "新手教學完成");
        std::lock_guard<std::mutex> hold(w->lock());
        std::string title;
        // A std::function, because a lambda cannot call itself by name. It walks the whole section
        // at any depth, the events' lists included, so a link is found wherever it sits.
        std::function<void(const picojson::value&)> look = [&](const picojson::value& v) {
            if (v.is<picojson::array>()) {
                for (const picojson::value& e : v.get<picojson::array>()) look(e);
            } else if (v.is<picojson::object>()) {
                const picojson::object& o = v.get<picojson::object>();
                auto url = o.find("url");
                auto name = o.find("page_title");
                // title.empty() keeps the first match with a title that is not empty; later links
                // to the same page do not replace it.
                if (url != o.end() && url->second.is<std::string>() && url->second.get<std::string>() == path &&
                    name != o.end() && name->second.is<std::string>() && title.empty())
                    title = name->second.get<std::string>();
                for (const auto& kv : o) look(kv.second);
            }
        };
        look(picojson::value(w->questSelectState->config));
        if (title.empty()) return Reply::page(404, "no such page");
        return Reply::page(200, title);
    });

    // Every KEY=VALUE of the query, or none when one of them is refused.
    server.route("GET", "/_devserver/player", [w](const Request& rq) {
        // Values are gathered first and set at the end, so a bad pair late in the query leaves the
        // player record as it was.
        std::vector<std::pair<std::string, long long>> values;
        size_t pos = 0;
        while (pos < rq.query.size()) {
            // For "stamina=3&fairy_count=120", amp is 9, the pair is "stamina=3" and the next pass
            // starts at 10. An empty pair between two ampersands has no '=' and is refused, while
            // a single trailing ampersand just ends the loop.
            size_t amp = rq.query.find('&', pos);
            const std::string pair = rq.query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
            pos = amp == std::string::npos ? rq.query.size() : amp + 1;
            const size_t eq = pair.find('=');
            long long v = 0;
            // Compared before decoding, so the word "max" counts only when spelled plainly, and
            // only for fellow_count.
            const bool toMax = eq != std::string::npos && pair.substr(0, eq) == "fellow_count" && pair.substr(eq + 1) == "max";
            if (toMax) {
                // This lock ends with its block and must: the same mutex is taken again below, and
                // it is not recursive. The value read is the record's max_fellow before this
                // query, so a max_fellow in the same query does not affect it.
                std::lock_guard<std::mutex> hold(w->lock());
                v = Routes::integer(w->player.user, "max_fellow");
            } else if (eq == std::string::npos || !wholeNumber(Routes::urlDecode(pair.substr(eq + 1)), v))
                return Routes::error(400, "KEY=VALUE with a whole number");
            values.emplace_back(Routes::urlDecode(pair.substr(0, eq)), v);
        }
        if (values.empty()) return Routes::error(400, "nothing to set");
        std::lock_guard<std::mutex> hold(w->lock());
        // A full pass over the keys before any is set, which makes the request all or nothing.
        // When a key comes twice, the later value wins.
        for (const auto& kv : values) {
            bool known = false;
            for (const char* k : questselect::kPlayerKeys) known = known || kv.first == k;
            if (!known) return Routes::error(400, "not a player value: " + kv.first);
        }
        for (const auto& kv : values) questselect::setPlayerValue(*w, kv.first, kv.second);
        return Reply::json(200, "{\"ok\":true}");
    });
}

}  // namespace devserver
