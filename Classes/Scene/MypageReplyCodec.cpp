/*
 * Turns the two reply texts of my page into plain records and, for the message reply, into game
 * state as well. Each reader parses its text once, takes texts through small helpers that give an
 * empty string for anything but a JSON string, and appends to the vectors already in info. Reading
 * two replies of the same kind into one info therefore keeps the list entries of both. The two
 * readers fill different fields, so they may run in either order.
 */
#include "Scene/MypageReplyCodec.h"

#include <cstring>

#include "Common/JSON.h"
#include "Common/MarqueeMessage.h"
#include "Common/PrintMsg.h"
#include "Common/gameData.h"

namespace MypageReply {

namespace {

// A JSON string's text; "" for a missing key or any other kind (a JSON
// null must not become the four letters "null" on the screen).
std::string textOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : std::string();
}

// A URL: the text "null" stands for none.
std::string urlOf(const picojson::object& o, const char* key) {
    // A JSON null is already empty after textOf; the comparison below catches a real string
    // holding those four letters.
    std::string url = textOf(o, key);
    return url == "null" ? std::string() : url;
}

picojson::object parse(const char* text) { return JSON::JSONParse(text ? text : ""); }

}  // namespace

void readBanners(const char* text, HTTP_INFO& info) {
    const picojson::object reply = parse(text);
    for (const picojson::value& v : JSON::getArray(reply, "banenrs")) {
        // picojson's get fails on a value of another kind, so this check must stay ahead of it; a
        // stray number or text in the list is passed over.
        if (!v.is<picojson::object>()) continue;
        const picojson::object& o = v.get<picojson::object>();
        HTTP_INFO_BANNER b;
        b.id = JSON::getInteger(o, "id");
        b.url = urlOf(o, "url");
        b.native = textOf(o, "native");
        b.image_file = textOf(o, "image_file");
        const int status = JSON::getInteger(o, "status");
        if (status == kStatusRotating)
            info.banners.push_back(b);
        else if (status == kStatusEvent)
            info.eventBanner = b;
    }
}

void readMessage(const char* text, HTTP_INFO& info, gameData& game) {
    const picojson::object reply = parse(text);
    // 1. The force-topic flag arrives as a text (a JSON true reads the same).
    if (JSON::getString(reply, "force_topic") == "true") info.forceTopic = true;
    // 2.
    info.guildName = textOf(reply, "guild_name");
    // 3.
    for (const picojson::value& v : JSON::getArray(reply, "news")) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& o = v.get<picojson::object>();
        HTTP_INFO_NEWS n;
        n.kind = JSON::getInteger(o, "kind");
        n.text = textOf(o, "text");
        n.url = urlOf(o, "url");
        info.news.push_back(n);
    }
    // 4.
    game.Clear_Marquee();
    // Each entry goes to two places: info.marquees, which only grows here, and the game's list,
    // emptied just above so that messages of an earlier reply do not stay.
    for (const picojson::value& v : JSON::getArray(reply, "marquee_messages")) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& o = v.get<picojson::object>();
        HTTP_INFO_MARQUEE m;
        m.category = JSON::getInteger(o, "category");
        m.message = textOf(o, "message");
        info.marquees.push_back(m);
        MarqueeMessage message;
        message.type = m.category;
        message.text = m.message;
        game.Pushback_Marquee(message);
    }
    // 5. A path that does not fit is not opened cut short: it would be
    // another page.
    UserProfile& profile = game.userProfile;
    // Cleared before the reply's flag is looked at, so that a false flag, an empty path or a
    // refused one leaves no page from an earlier reply.
    profile.oneshotPath[0] = '\0';
    profile.oneshot = false;
    if (JSON::getBool(reply, "oneshot")) {
        const std::string path = textOf(reply, "oneshot_path");
        // The limit leaves out the terminating zero: a path of 127 characters passes and 128 bytes
        // are copied below, while one of 128 characters is refused.
        if (path.size() > kOneshotPathMax) {
            Print_Msg(3, __FILE__, __LINE__, "oneshot_path of %u characters refused", static_cast<unsigned>(path.size()));
        } else if (!path.empty()) {
            std::memcpy(profile.oneshotPath, path.c_str(), path.size() + 1);
            profile.oneshot = true;
        }
    }
    // 6. to 8.
    info.mypageVoice = textOf(reply, "mypage_voice");
    const picojson::object lines = JSON::getObject(reply, "leader_messages");
    const picojson::object voices = JSON::getObject(reply, "leader_voices");
    static const char* const kMessageKeys[3] = {"line1_leader_message", "line2_leader_message", "line3_leader_message"};
    static const char* const kVoiceKeys[3] = {"line1_leader_voice", "line2_leader_voice", "line3_leader_voice"};
    for (int i = 0; i < 3; ++i) {
        info.leaderMessage[i] = textOf(lines, kMessageKeys[i]);
        info.leaderVoice[i] = textOf(voices, kVoiceKeys[i]);
    }
}

}  // namespace MypageReply
