/*
 * Turns the two bath replies into a BathInfo, writes the finish call's body from that record, and
 * answers small display questions about it. Both readers follow one path: clear the lists, parse,
 * then fill them through the shared helpers, which drop list entries of the wrong kind. finishBody
 * depends on the characters and items that readStart stored and on chosenItem, which is set
 * outside this code. The functions share no state except the BathInfo passed in.
 */
#include "Scene/bath/BathReplyCodec.h"

#include <simdjson.h>

#include <algorithm>

#include "Common/FixedText.h"
#include "Common/MessageFormat.h"
#include "Common/ReplyReader.h"
#include "Common/UtilFunc.h"
#include "Manager/r4MessageManager.h"
#include <picojson.h>

namespace {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::object;

// Copies the text out, because the view is only borrowed while the returned string has to outlive
// the reader's local parser.
std::string text(const object& o, const char* key) {
    const std::string_view v = replyread::textOf(o, key);
    return std::string(v.data(), v.size());
}

// An absent name stays empty instead of becoming a bare ".m4a", so empty still means no sound.
std::string soundFile(const object& o, const char* key) {
    std::string name = text(o, key);
    if (!name.empty()) name += ".m4a";
    return name;
}

// Each object of the list under key (other kinds skipped).
template <class F>
void eachObject(const object& top, const char* key, F f) {
    array list;
    // A missing key or a value that is no array ends here too, since simdjson carries the first
    // error along the chain; the caller's list then stays empty.
    if (top.at_key(key).get_array().get(list) != simdjson::SUCCESS) return;
    for (element e : list) {
        object o;
        if (e.get_object().get(o) == simdjson::SUCCESS) f(o);
    }
}

std::vector<std::string> lines(const object& top, const char* key) {
    std::vector<std::string> out;
    eachObject(top, key, [&](const object& o) { out.push_back(text(o, "text")); });
    return out;
}

std::vector<bath::MivetMessage> messages(const object& top, const char* key) {
    std::vector<bath::MivetMessage> out;
    eachObject(top, key, [&](const object& o) {
        bath::MivetMessage m;
        m.mivetId = replyread::intOf(o, "mivet_id");
        if (m.mivetId != 0) m.name = UtilFunc::Get_MivetName(m.mivetId);
        m.text = text(o, "text");
        m.se = soundFile(o, "se");
        m.voice = soundFile(o, "voice");
        const int wait = replyread::intOf(o, "wait");
        // A missing wait reads as 0, so 0 and absent both give 3 seconds; 5 stays 5.
        m.wait = wait != 0 ? wait : 3;
        out.push_back(m);
    });
    return out;
}

// The caller owns the parser because top points into its document: the parser must live, and not
// parse again, for as long as top is used.
bool parse(simdjson::dom::parser& parser, const char* reply, object& top) {
    if (!reply) return false;
    return parser.parse(reply, std::char_traits<char>::length(reply)).get_object().get(top) == simdjson::SUCCESS;
}

}  // namespace

bool BathReplyCodec::readStart(const char* reply, bath::BathInfo& info) {
    simdjson::dom::parser parser;
    object top;
    info.beforeLines.clear();
    info.freeTalk.clear();
    info.questions.clear();
    info.items.clear();
    info.characterCount = 0;
    // Resets every slot, so a reply with fewer characters leaves no old id or picture behind the
    // new count.
    for (bath::BathCharacter& c : info.characters) c = bath::BathCharacter();
    if (!parse(parser, reply, top)) return false;
    info.beforeLines = lines(top, "before_messages");
    info.freeTalk = messages(top, "mivet_messages");
    info.questions = messages(top, "questions");
    info.mainCharacter = replyread::intOf(top, "main_user_fairy_id");
    eachObject(top, "user_fairies", [&](const object& o) {
        // Checked before the increment, so a fourth character is skipped and never written past
        // the array.
        if (info.characterCount >= bath::BathInfo::kMaxCharacters) return;
        bath::BathCharacter& c = info.characters[info.characterCount++];
        c.id = replyread::intOf(o, "id");
        c.image = text(o, "image");
    });
    eachObject(top, "bath_items", [&](const object& o) {
        bath::BathItem item;
        item.id = replyread::intOf(o, "id");
        item.quantity = replyread::intOf(o, "quantity");
        const std::string_view name = replyread::textOf(o, "name");
        FixedText::copy(item.name, sizeof item.name, name.data(), name.size());
        item.info = UtilFunc::Get_BathItemInfo(item.id);
        info.items.push_back(item);
    });
    return true;
}

bool BathReplyCodec::readFinish(const char* reply, bath::BathInfo& info) {
    simdjson::dom::parser parser;
    object top;
    info.afterLines.clear();
    info.resultLines.clear();
    info.afterVoices.clear();
    info.bondMessage.clear();
    if (!parse(parser, reply, top)) return false;
    info.afterLines = lines(top, "after_messages");
    info.resultLines = messages(top, "messages");
    info.bondBefore = replyread::numberOf(top, "before_skb");
    info.bondAfter = replyread::numberOf(top, "after_skb");
    info.bondMessage = text(top, "kizuna_message");
    array voices;
    // Read directly, as these entries are plain strings, not objects; empty ones are skipped so
    // that no bare ".m4a" is listed.
    if (top.at_key("after_voices").get_array().get(voices) == simdjson::SUCCESS)
        for (element e : voices) {
            std::string_view v;
            if (e.get_string().get(v) == simdjson::SUCCESS && !v.empty())
                info.afterVoices.push_back(std::string(v.data(), v.size()) + ".m4a");
        }
    return true;
}

std::string BathReplyCodec::finishBody(const bath::BathInfo& info) {
    picojson::object body;
    const int chosen = info.chosenItem;
    // An index outside the items, such as the initial -1, sends item id 0.
    const int32_t itemId = chosen >= 0 && chosen < static_cast<int>(info.items.size()) ? info.items[chosen].id : 0;
    body["bath_item_id"] = picojson::value(static_cast<int64_t>(itemId));
    body["main_user_fairy_id"] = picojson::value(static_cast<int64_t>(info.mainCharacter));
    picojson::array ids;
    // Ids of 0 or below are left out and the order is kept: 12, 0, 15 gives [12,15].
    for (int i = 0; i < info.characterCount; ++i)
        if (info.characters[i].id > 0) ids.push_back(picojson::value(static_cast<int64_t>(info.characters[i].id)));
    body["user_fairy_ids"] = picojson::value(ids);
    return picojson::value(body).serialize();
}

std::string BathReplyCodec::quantityText(int32_t quantity) {
    if (quantity < 0) {
        // Guards against null, from which a std::string must not be built.
        const char* none = r4MessageManager::Get_Message(1157);
        return none ? none : "";
    }
    if (quantity == 0) return MessageFormat::fill(r4MessageManager::Get_Message(1156), "持有數：%d個", {quantity});
    return MessageFormat::fill(r4MessageManager::Get_Message(1088), "持有數：%d個", {quantity});
}

bool BathReplyCodec::choosable(const bath::BathInfo& info) {
    // Only the items shown count: quantities 0, 0, 5 give false, while -1, 0 gives true because -1
    // is not 0.
    const size_t shown = std::min<size_t>(info.items.size(), bath::BathInfo::kMaxItemsShown);
    for (size_t i = 0; i < shown; ++i)
        if (info.items[i].quantity != 0) return true;
    return false;
}

float BathReplyCodec::characterX(int count, int i) {
    static const float kOne[] = {160};
    static const float kTwo[] = {100, 220};
    // The first of three stands in the middle, the second to its left and the third to its right.
    static const float kThree[] = {160, 70, 250};
    // An index outside the count falls back to the middle, which also keeps the two-entry table
    // within bounds.
    if (i < 0 || i >= count) return 160;
    if (count == 1) return kOne[0];
    if (count == 2) return kTwo[i];
    return i < 3 ? kThree[i] : 160;
}
