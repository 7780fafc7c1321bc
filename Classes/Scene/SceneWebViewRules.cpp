/*
 * Turns the text of page commands into plans that the scene carries out, and works out the page
 * view's rectangles, failures and origins. An entry is split at semicolons into commands, each
 * with a short name cut from its front. For a command, each of six groups compares that name with
 * its own words and returns a list of actions, plus a mark if the rest of the entry must be
 * dropped. The groups only describe what to do, so they touch neither the scene nor its sounds.
 * Values are read out of the command text by key or from a JSON part, and a small ring holds
 * entries that wait their turn.
 */
#include "Scene/SceneWebViewRules.h"

#include <cstdlib>
#include <cstring>

#include "Common/UtilFunc.h"
#include "Http/HttpRequestHeaders.h"

namespace {

using Act = SceneWebViewRules::Act;
using Action = SceneWebViewRules::Action;
using Group = SceneWebViewRules::Group;

// The command words.
const char* const command_card_detail = "card_detail?";
// Most words are looked for anywhere in the name, so a new word must not contain another by
// accident. A word ending in "?" matches only commands whose name keeps the question mark, that
// is, those with parameters after it.
const char* const command_quest = "stages";
const char* const command_questselect = "areas";
const char* const command_eventselect = "event_area";
const char* const command_questresult = "quest_result";
const char* const command_battle = "battles?";
const char* const command_battle_arena = "battle_arena";
const char* const command_battle_vchip = "battle_vchip";
const char* const command_deck = "deck";
const char* const command_tutorial = "tutorial_quest";
const char* const command_tutorial_end = "tutorial_end";
const char* const command_mypage = "mypage";
const char* const command_title = "title_back";
const char* const command_room = "room";
const char* const command_showload = "showloading";
const char* const command_hideload = "hideloading";
const char* const command_touchenable = "touchenable";
const char* const command_touchdisable = "touchdisable";
// Does not contain "touchenable", so a footer command does not set off group 2's page action as
// well.
const char* const command_touchenable_fotter = "fotter_enable";
const char* const command_touchdisable_fotter = "fotter_disable";
const char* const command_back = "historyback?";
const char* const command_download = "download_resources";
const char* const command_rescheck = "resource_check";
const char* const command_edgeready = "edgeready";
const char* const command_edgefinish = "edgefinish";
const char* const command_play_se = "play_se?";
const char* const command_play_bgm = "play_bgm?";
const char* const command_play_voice = "play_voice?";
const char* const command_stop_bgm = "stop_bgm";
const char* const command_initial = "initial";
const char* const command_status_update = "status_update";
const char* const command_hedaer_notice = "header_notice?";
const char* const command_review = "review";
const char* const command_browser = "browser?";
const char* const command_script = "script_story";
const char* const command_show_list = "show_list?";
const char* const command_clip_board = "clip_board";
const char* const command_composition = "composition";

// Heights taken from the page for the bars: with both shown, 43 + 47 = 90 is cut.
constexpr int kHeaderHeight = 43;
constexpr int kFooterHeight = 47;

bool contains(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }
// Stricter than contains: "preview" holds "review" but does not start with it. A name shorter than
// the word compares unequal.
bool startsWith(const std::string& name, const char* word) { return name.compare(0, std::strlen(word), word) == 0; }

Action act(Act a) {
    Action x;
    x.act = a;
    return x;
}
Action scene(SceneId id) {
    Action x = act(Act::Scene);
    x.scene = id;
    return x;
}
// Marks an action to be dropped while the dark mask is up. _Run_Group tests this when the action's
// turn comes.
Action masked(Action a) {
    a.unlessMasked = true;
    return a;
}

std::string decoded(const std::string& text) {
    std::string out;
    UtilFunc::url_decode(text.c_str(), out);
    return out;
}

// Reads digits up to the first other character, so "12&x=1" gives 12, which suits valueOf, whose
// result runs to the end of the command. Text without a leading number gives 0.
int leadingNumber(const std::string& text) { return std::atoi(text.c_str()); }

// ---- the six groups ---------------------------------------------------------------------

Group group1(const SceneWebViewRules::Command& c) {
    const std::string& n = c.name;
    Group g;
    Action to;
    // One chain, so a command leads to one scene at most, and the first matching word wins.
    if (contains(n, command_quest)) {
        to = scene(SceneId::Quest);
    } else if (contains(n, command_questselect)) {
        to = scene(SceneId::QuestSelect);
    } else if (contains(n, command_eventselect)) {
        to = scene(SceneId::QuestSelect);
        std::string id;
        // Without an event_id the number keeps its default. The scene stores the number as the
        // event id only if it is not negative.
        if (SceneWebViewRules::valueOf(c.text, "event_id=", &id)) to.number = leadingNumber(id);
    } else if (contains(n, command_questresult)) {
        to = scene(SceneId::QuestResult);
    } else if (contains(n, command_battle)) {
        std::string battle;
        SceneWebViewRules::valueOf(c.text, "battle_id=", &battle);
        // "continue" may stand anywhere in the command, but "kagami" counts only from battle_id=
        // onwards. With neither of them the arena opens.
        const bool fight = c.text.find("continue") != std::string::npos || battle.find("kagami") != std::string::npos;
        to = scene(fight ? SceneId::Battle : SceneId::BattleArena);
    } else if (contains(n, command_battle_arena)) {
        to = scene(SceneId::BattleArena);
    } else if (contains(n, command_battle_vchip)) {
        to = scene(SceneId::Exchange);
    } else if (contains(n, command_deck)) {
        to = scene(SceneId::DeckOrganize);
        // Asks the scene to set the deck's return target before it leaves.
        to.flag = true;
    } else {
        // No word matched: the plan is empty and the entry goes on to group 2.
        return g;
    }
    // The tap sound comes before the scene change, because nothing after it would run.
    g.actions = {act(Act::Tap), to};
    g.endsEntry = true;
    return g;
}

Group group2(const SceneWebViewRules::Command& c) {
    const std::string& n = c.name;
    Group g;
    if (contains(n, command_card_detail)) {
        // Both the sound and the request are marked, so a command that arrives under an open panel
        // is silent too. The flag lets the scene tell a missing JSON part from an empty one.
        Action detail = masked(act(Act::CardDetail));
        detail.flag = SceneWebViewRules::hasJson(c.text);
        if (detail.flag) detail.json = SceneWebViewRules::jsonOf(c.text, false);
        g.actions.push_back(masked(act(Act::Tap)));
        g.actions.push_back(detail);
    }
    if (contains(n, command_show_list)) {
        Action list = act(Act::ShowList);
        // Rows are capped and shortened before the window sees them.
        list.list = SceneWebViewRules::listTexts(SceneWebViewRules::jsonOf(c.text, false));
        g.actions.push_back(act(Act::Tap));
        g.actions.push_back(list);
    }
    if (contains(n, command_tutorial)) {
        g.actions.push_back(act(Act::Tap));
        g.actions.push_back(act(Act::TutorialQuest));
        // Unlike the plain tests around it, a command that leaves the scene returns at once, so no
        // later word can add actions to the plan.
        g.endsEntry = true;
        return g;
    }
    if (contains(n, command_tutorial_end)) g.actions.push_back(act(Act::TutorialEnd));
    if (contains(n, command_mypage)) {
        g.actions.push_back(act(Act::Tap));
        g.actions.push_back(scene(SceneId::Mypage));
        g.endsEntry = true;
        return g;
    }
    if (contains(n, command_room)) {
        g.actions.push_back(act(Act::Tap));
        g.actions.push_back(scene(SceneId::MivvetRoom));
        g.endsEntry = true;
        return g;
    }
    if (contains(n, command_title)) {
        std::string value;
        SceneWebViewRules::valueOf(c.text, "maintenance=", &value);
        // Only a clear "true" or "false" changes the maintenance flag. Any other value, or none,
        // leaves it alone, and the title scene opens either way.
        if (value.find("true") != std::string::npos || value.find("false") != std::string::npos) {
            Action m = act(Act::Maintenance);
            m.flag = value.find("true") != std::string::npos;
            g.actions.push_back(m);
        }
        g.actions.push_back(act(Act::Tap));
        g.actions.push_back(scene(SceneId::Start));
        g.endsEntry = true;
        return g;
    }
    if (contains(n, command_showload)) g.actions.push_back(act(Act::ShowLoading));
    if (contains(n, command_hideload)) g.actions.push_back(act(Act::HideLoading));
    // Enabling is held back under the mask, so the page cannot become touchable behind an open
    // panel. Disabling is not held back.
    if (contains(n, command_touchenable)) g.actions.push_back(masked(act(Act::TouchEnable)));
    if (contains(n, command_touchdisable)) g.actions.push_back(act(Act::TouchDisable));
    return g;
}

Group group3(const SceneWebViewRules::Command& c) {
    const std::string& n = c.name;
    Group g;
    // The same rule as for the page: enabling the footer waits for a free screen, disabling does
    // not.
    if (contains(n, command_touchenable_fotter)) g.actions.push_back(masked(act(Act::FooterEnable)));
    if (contains(n, command_touchdisable_fotter)) g.actions.push_back(act(Act::FooterDisable));
    if (contains(n, command_back)) {
        std::string enable;
        SceneWebViewRules::valueOf(c.text, "enable=", &enable);
        // Either value has the header rebuilt; which of the two it is makes no difference here.
        if (enable.find("true") != std::string::npos || enable.find("false") != std::string::npos)
            g.actions.push_back(act(Act::RebuildHeader));
    }
    if (contains(n, command_edgeready)) g.actions.push_back(act(Act::EdgeReady));
    if (contains(n, command_edgefinish)) g.actions.push_back(act(Act::EdgeFinish));
    return g;
}

Group group4(const SceneWebViewRules::Command& c) {
    const std::string& n = c.name;
    Group g;
    if (contains(n, command_play_se)) {
        if (SceneWebViewRules::hasJson(c.text)) {
            // Read raw, without URL decoding, unlike the other JSON commands in these groups.
            const picojson::object json = SceneWebViewRules::jsonOf(c.text, true);
            Action se = act(Act::PlaySeList);
            // Entries that are not strings, or are empty, are left out, so the queue holds only
            // playable names.
            for (const picojson::value& v : JSON::getArray(json, "filename"))
                if (v.is<std::string>() && !v.get<std::string>().empty()) se.list.push_back(v.get<std::string>() + ".m4a");
            // Chooses how the scene plays the list: 0 or 1 all at once, 2 one after another.
            se.number = JSON::getInteger(json, "option");
            g.actions.push_back(se);
        } else {
            std::string file;
            // The value runs to the end of the command, so the file name must come last:
            // "play_se?filename=tap" gives "tap.m4a".
            if (SceneWebViewRules::valueOf(c.text, "filename=", &file) && !file.empty()) {
                Action se = act(Act::PlaySeFile);
                se.text = file + ".m4a";
                g.actions.push_back(se);
            }
        }
    }
    if (contains(n, command_play_bgm)) {
        std::string value;
        // An id takes precedence over a name. With bgm_id=0 nothing plays, even if a bgm_name is
        // given too.
        if (SceneWebViewRules::valueOf(c.text, "bgm_id=", &value)) {
            const int id = leadingNumber(value);
            if (id >= 1) {
                Action bgm = act(Act::PlayBgmId);
                bgm.number = id;
                g.actions.push_back(bgm);
            }
        } else if (SceneWebViewRules::valueOf(c.text, "bgm_name=", &value) && !value.empty()) {
            Action bgm = act(Act::PlayBgmFile);
            bgm.text = value + ".m4a";
            g.actions.push_back(bgm);
        }
    }
    if (contains(n, command_stop_bgm)) g.actions.push_back(act(Act::StopBgm));
    if (contains(n, command_play_voice) && SceneWebViewRules::hasJson(c.text)) {
        const picojson::object json = SceneWebViewRules::jsonOf(c.text, false);
        const std::string file = JSON::getString(json, "filename");
        // The voice must come as JSON, with the mode "play" and a file name; otherwise it is
        // ignored.
        if (JSON::getString(json, "mode") == "play" && !file.empty()) {
            Action voice = act(Act::PlayVoice);
            voice.text = file + ".m4a";
            g.actions.push_back(voice);
        }
    }
    if (contains(n, command_download)) g.actions.push_back(act(Act::DownloadResources));
    return g;
}

Group group5(const SceneWebViewRules::Command& c) {
    const std::string& n = c.name;
    Group g;
    if (contains(n, command_rescheck)) {
        Action check = act(Act::ResourceCheck);
        std::string next;
        // The flag records whether an address was given at all, so the scene can keep its earlier
        // one if not.
        check.flag = SceneWebViewRules::valueOf(c.text, "next_url=", &next);
        check.text = decoded(next);
        g.actions.push_back(check);
    }
    if (contains(n, command_script)) {
        // Takes the name from between the two keys, so next_url must follow it:
        // "script_story?filename=op01&next_url=%2Ftop" gives "op01" and "/top". Only the address
        // is decoded, and a story without a name is dropped.
        const size_t at = c.text.find("filename=");
        if (at != std::string::npos) {
            const size_t from = at + std::strlen("filename=");
            const size_t next = c.text.find("&next_url=", from);
            Action story = act(Act::ScriptStory);
            story.text = c.text.substr(from, next == std::string::npos ? std::string::npos : next - from);
            if (next != std::string::npos) story.text2 = decoded(c.text.substr(next + std::strlen("&next_url=")));
            if (!story.text.empty()) g.actions.push_back(story);
        }
    }
    if (startsWith(n, command_review)) {
        Action review = act(Act::Review);
        // The whole command is passed on, since the update context reads what it needs from it.
        review.text = c.text;
        g.actions.push_back(act(Act::Tap));
        g.actions.push_back(review);
    }
    return g;
}

Group group6(const SceneWebViewRules::Command& c) {
    const std::string& n = c.name;
    Group g;
    if (startsWith(n, command_browser)) {
        std::string url;
        // Without a url key there is nothing to open, and no action is made.
        if (SceneWebViewRules::valueOf(c.text, "url=", &url)) {
            Action browser = act(Act::Browser);
            browser.text = decoded(url);
            g.actions.push_back(browser);
        }
    }
    if (startsWith(n, command_clip_board)) {
        // The tap sounds even if no text follows; the copy itself needs text that is not empty
        // after decoding.
        g.actions.push_back(act(Act::Tap));
        const std::string raw = UtilFunc::getQueryParam(c.text, "text=", "&");
        const std::string text = raw.empty() ? std::string() : UtilFunc::decodeURLString(raw);
        if (!text.empty()) {
            Action clip = act(Act::ClipBoard);
            clip.text = text;
            g.actions.push_back(clip);
        }
    }
    if (contains(n, command_initial)) g.actions.push_back(act(Act::Initial));
    if (startsWith(n, command_status_update)) g.actions.push_back(act(Act::StatusUpdate));
    if (startsWith(n, command_hedaer_notice) && SceneWebViewRules::hasJson(c.text)) {
        const picojson::object json = SceneWebViewRules::jsonOf(c.text, false);
        Action notice = act(Act::HeaderNotice);
        notice.text = JSON::getString(json, "type");
        notice.text2 = JSON::getString(json, "message");
        notice.delay = JSON::getDouble(json, "delay");
        notice.hold = JSON::getDouble(json, "disp");
        // The type is the filter: only a notice whose type contains "friendship" reaches the
        // header. Its message and times are read beforehand.
        if (notice.text.find("friendship") != std::string::npos) g.actions.push_back(notice);
    }
    // The whole name must match here: "composition&x=1" does, because the name ends at "&", but
    // "composition?x=1" keeps its "?" and does not.
    if (n == command_composition) {
        g.actions.push_back(scene(SceneId::Reinforce));
        g.endsEntry = true;
    }
    return g;
}

}  // namespace

// ---- native calls ---------------------------------------------------------------------------

std::string SceneWebViewRules::nativeCallName(const char* url) {
    // Skips leading colons and slashes and takes the text up to the next one: "://abc/def" gives
    // "abc". Null, or nothing but separators, gives an empty name.
    if (!url) return std::string();
    const std::string text = url;
    const size_t from = text.find_first_not_of(":/");
    if (from == std::string::npos) return std::string();
    const size_t to = text.find_first_of(":/", from);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

bool SceneWebViewRules::CommandRing::push(const std::string& entry) {
    // One slot stays free, so that equal positions can only mean an empty ring; with 4 slots it
    // would hold 3 entries. When full, the new entry is refused and the waiting ones are kept.
    if (waiting() >= kSlots - 1) return false;
    slots_[write_] = entry;
    write_ = (write_ + 1) % kSlots;
    return true;
}

bool SceneWebViewRules::CommandRing::pop(std::string* entry) {
    if (read_ == write_) return false;
    // Swapping hands the text over without copying it. The slot then holds the caller's old
    // string, which is why it is cleared. A null pointer just discards the entry.
    if (entry) entry->swap(slots_[read_]);
    slots_[read_].clear();
    read_ = (read_ + 1) % kSlots;
    return true;
}

void SceneWebViewRules::CommandRing::clear() {
    for (std::string& s : slots_) s.clear();
    write_ = read_ = 0;
}

// Reads one argument for sounds alone, without making a plan. The four tests are independent, so
// several fields can be filled, and each value runs to the end of the argument.
SceneWebViewRules::SoundCall SceneWebViewRules::soundCall(const std::string& argument) {
    SoundCall s;
    std::string value;
    if (argument.find("play_se?") != std::string::npos && valueOf(argument, "filename=", &value) && !value.empty())
        s.seFile = value + ".m4a";
    if (argument.find("play_bgm?") != std::string::npos && valueOf(argument, "bgm_id=", &value))
        s.bgmId = leadingNumber(value);
    s.stopBgm = argument.find("stop_bgm") != std::string::npos;
    if (argument.find("play_voice?") != std::string::npos && valueOf(argument, "filename=", &value) && !value.empty())
        s.voiceFile = value + ".m4a";
    return s;
}

// ---- geometry ---------------------------------------------------------------------------------

bool SceneWebViewRules::hasHeader(int menuType) { return (menuType & UtilFunc::WEB_VIEW_MENU_TYPE_HEADER_MASK) != 0; }
bool SceneWebViewRules::hasFooter(int menuType) { return (menuType & UtilFunc::WEB_VIEW_MENU_TYPE_FOOTER_MASK) != 0; }
int SceneWebViewRules::topInset(int menuType) { return hasHeader(menuType) ? kHeaderHeight : 0; }
int SceneWebViewRules::heightCut(int menuType) {
    return (hasHeader(menuType) ? kHeaderHeight : 0) + (hasFooter(menuType) ? kFooterHeight : 0);
}

// The page fills what the bars leave: a 320 by 568 window with both bars gives y = 43 and h = 568
// - 90 = 478.
SceneWebViewRules::ViewRect SceneWebViewRules::normalRect(int menuType, float windowWidth, float windowHeight) {
    ViewRect r;
    r.x = 0;
    r.y = topInset(menuType);
    r.w = static_cast<int>(windowWidth);
    r.h = static_cast<int>(windowHeight - static_cast<float>(heightCut(menuType)));
    return r;
}

// Scales a layout 640 wide to the frame. At 320 the scale is 0.5, giving y = -44, w = 320 and h =
// 568; the negative y puts the top above the frame. Fractions are cut towards zero, so at 750 the
// -103.125 becomes -103.
SceneWebViewRules::ViewRect SceneWebViewRules::edgeRect(float frameWidth) {
    const float s = frameWidth / 640.0f;
    ViewRect r;
    r.x = 0;
    r.y = static_cast<int>(-88.0f * s);
    r.w = static_cast<int>(640.0f * s);
    r.h = static_cast<int>(1136.0f * s);
    return r;
}

// ---- failures and origins ---------------------------------------------------------------------

bool SceneWebViewRules::countedFailure(const char* text, std::string* failingUrl) {
    // Null is read as empty text. A report without a FailingURL is not counted.
    const picojson::object error = JSON::JSONParse(text ? text : "");
    auto it = error.find("FailingURL");
    if (it == error.end()) return false;
    const std::string url = JSON::getString(error, "FailingURL");
    // Failed images and the page's own command scheme do not count as a failed page. The parts are
    // looked for anywhere in the address, and failingUrl is written only when the result is true.
    for (const char* ignored : {"webview://", ".jpg", ".png"})
        if (url.find(ignored) != std::string::npos) return false;
    if (failingUrl) *failingUrl = url;
    return true;
}

bool SceneWebViewRules::isGamePage(const std::string& page, const std::string& gameOrigin) {
    // Without this test, a page with no origin could equal an unset game origin and pass as a game
    // page.
    if (gameOrigin.empty()) return false;
    return HttpRequestHeaders::originOf(page.c_str()) == gameOrigin;
}

// Cuts at whichever of "?" and "#" comes first. With neither, the whole address is returned.
std::string SceneWebViewRules::withoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

// ---- commands ---------------------------------------------------------------------------------

std::vector<SceneWebViewRules::Command> SceneWebViewRules::splitEntry(const std::string& entry) {
    std::vector<Command> out;
    size_t start = 0;
    // The limit includes the end itself, so "a;" gives "a" and an empty command, and an empty
    // entry gives one empty command, which matches no word. Splitting comes before decoding, so an
    // encoded semicolon inside a value does not split it.
    while (start <= entry.size()) {
        size_t end = entry.find(';', start);
        if (end == std::string::npos) end = entry.size();
        Command c;
        c.text = entry.substr(start, end - start);
        c.name = nameOf(c.text);
        out.push_back(c);
        start = end + 1;
    }
    return out;
}

std::string SceneWebViewRules::nameOf(const std::string& command) {
    const size_t amp = command.find('&');
    const size_t question = command.find('?');
    // Keeps the "?" as part of the name, which words such as "play_se?" rely on. It counts only if
    // it comes before the first "&": "play_se?filename=a" gives "play_se?", and "deck&u=a?b" gives
    // "deck".
    if (question != std::string::npos && (amp == std::string::npos || question < amp))
        return command.substr(0, question + 1);
    return command.substr(0, amp);
}

// Finds the first place where the key occurs and returns all that follows, not stopping at "&":
// for "event_id=", "event_id=12&x=1" gives "12&x=1". Callers must cut the rest or expect the key
// last. If the key is missing, the output is emptied.
bool SceneWebViewRules::valueOf(const std::string& command, const char* key, std::string* out) {
    const size_t at = command.find(key);
    if (out) out->clear();
    if (at == std::string::npos) return false;
    if (out) *out = command.substr(at + std::strlen(key));
    return true;
}

bool SceneWebViewRules::hasJson(const std::string& command) { return command.find("json=") != std::string::npos; }

// Raw text goes to the reader as it stands; otherwise it is URL decoded first. Without a "json="
// part the object is empty.
picojson::object SceneWebViewRules::jsonOf(const std::string& command, bool raw) {
    std::string text;
    if (!valueOf(command, "json=", &text)) return picojson::object();
    // The reader takes the first complete value and ignores what follows.
    return JSON::JSONParse(raw ? text.c_str() : decoded(text).c_str());
}

std::string SceneWebViewRules::cutUtf8(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    // The text is longer than the limit here, so the byte at this index exists. With one ASCII
    // letter, a three-byte character and a limit of 3, the index steps back from 3 to 1, and just
    // the letter remains.
    size_t end = limit;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

std::vector<std::string> SceneWebViewRules::listTexts(const picojson::object& json) {
    std::vector<std::string> rows;
    for (const picojson::value& v : JSON::getArray(json, "listname")) {
        if (static_cast<int>(rows.size()) >= kListEntries) break;
        // An entry that is not a string still takes an empty row. The scene sends the chosen row's
        // index back to the page, so the rows must keep the page's numbering.
        rows.push_back(v.is<std::string>() ? cutUtf8(v.get<std::string>(), kListEntryBytes) : std::string());
    }
    return rows;
}

// Groups are numbered from 1 to 6, in the order the scene asks them. Any other number gives an
// empty plan.
SceneWebViewRules::Group SceneWebViewRules::group(int n, const Command& command) {
    switch (n) {
        case 1: return group1(command);
        case 2: return group2(command);
        case 3: return group3(command);
        case 4: return group4(command);
        case 5: return group5(command);
        case 6: return group6(command);
    }
    return Group();
}

// Returns the index of the first list that holds the file, so a name in two lists belongs to the
// earlier one. A null array, or a name in none, gives -1.
int SceneWebViewRules::listHolding(const std::vector<std::string>* lists, int count, const std::string& file) {
    for (int i = 0; lists && i < count; ++i)
        for (const std::string& f : lists[i])
            if (f == file) return i;
    return -1;
}
