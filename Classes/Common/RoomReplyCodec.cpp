/*
 * Turns room replies and one small saved record into plain structs. The two list replies go
 * through readList on simdjson, with a lambda that fills one row from one object; the
 * single-object replies go through picojson and the JSON helpers.
 */
#include "Common/RoomReplyCodec.h"

#include <simdjson.h>

#include "Common/FixedText.h"
#include "Common/ReplyReader.h"

namespace {

// Never returns an empty list: null text, broken JSON, a missing key, a value that is not an array
// and an array without objects each end in one row named kNoneName, so the row count alone does
// not tell them from a real single entry.
template <class Row, class Fill>
std::vector<Row> readList(const char* text, const char* key, Fill fill) {
    std::vector<Row> rows;
    if (text) {
        // Kept between calls to reuse its memory. The next parse through it invalidates earlier
        // elements and string views, so fill has to copy what it keeps, and calls of one
        // instantiation must not overlap.
        static simdjson::dom::parser parser;
        simdjson::dom::object top;
        simdjson::dom::array list;
        if (parser.parse(text, std::char_traits<char>::length(text)).get_object().get(top) == simdjson::SUCCESS &&
            top.at_key(key).get_array().get(list) == simdjson::SUCCESS) {
            for (simdjson::dom::element e : list) {
                simdjson::dom::object o;
                if (e.get_object().get(o) != simdjson::SUCCESS) continue;
                Row row;
                fill(row, o);
                rows.push_back(row);
            }
        }
    }
    if (rows.empty()) {
        Row none;
        FixedText::copy(none.name, RoomReplyCodec::kNoneName);
        rows.push_back(none);
    }
    return rows;
}

}  // namespace

RoomReplyCodec::Room RoomReplyCodec::parseRoom(const char* text) {
    Room out;
    if (!text || !*text) return out;
    const picojson::object reply = JSON::JSONParse(text);
    // Set once JSONParse returns, whatever object came back, so it says that there was text, not
    // that room data was found.
    out.parsed = true;
    out.restBathTime = JSON::getDouble(JSON::getObject(reply, "user"), "rest_bath_time");
    RoomGrid::setResultRoom(out.userRoom, JSON::getObject(reply, "user_room"));
    // Only this copy is held to 0 to 999999; userRoom.segment keeps the number as read, and the
    // total is not clamped.
    out.segment = RoomGrid::clampSegment(out.userRoom.segment);
    out.totalSegment = out.userRoom.total_segment;
    const picojson::object rank = JSON::getObject(reply, "room_rank");
    out.roomRank.rank = JSON::getInteger(rank, "rank");
    out.roomRank.limit_segment = JSON::getInteger(rank, "limit_segment");
    out.roomRank.buffer_segment = JSON::getInteger(rank, "buffer_segment");
    out.roomRank.min_total_segment = JSON::getInteger(rank, "min_total_segment");
    out.roomRank.max_total_segment = JSON::getInteger(rank, "max_total_segment");
    out.roomThemeId = JSON::getInteger(reply, "room_theme_id");
    out.miniMivetId = JSON::getInteger(reply, "mini_mivet_id");
    return out;
}

std::vector<ROOM_DATA> RoomReplyCodec::parseThemes(const char* text) {
    return readList<ROOM_DATA>(text, "room_themes", [](ROOM_DATA& row, const simdjson::dom::object& o) {
        row.user_room_theme_id = replyread::intOf(o, "user_room_theme_id");
        row.room_theme_id = replyread::intOf(o, "room_theme_id");
        const std::string_view name = replyread::textOf(o, "name");
        // A missing name arrives here as a null pointer with length 0.
        FixedText::copy(row.name, sizeof row.name, name.data(), name.size());
    });
}

std::vector<CHIBI_DATA> RoomReplyCodec::parseMinis(const char* text) {
    return readList<CHIBI_DATA>(text, "user_mini_mivets", [](CHIBI_DATA& row, const simdjson::dom::object& o) {
        row.user_mini_mivet_id = replyread::intOf(o, "user_mini_mivet_id");
        row.mini_mivet_id = replyread::intOf(o, "mini_mivet_id");
        row.mini_mivet_id2 = replyread::intOf(o, "mini_mivet_id");
        const std::string_view name = replyread::textOf(o, "name");
        FixedText::copy(row.name, sizeof row.name, name.data(), name.size());
    });
}

RoomReplyCodec::Bath RoomReplyCodec::parseBath(const char* text) {
    Bath out;
    const picojson::object reply = JSON::JSONParse(text);
    out.inTime = JSON::getBool(reply, "in_time");
    out.needStamina = JSON::getInteger(reply, "need_stamina");
    out.message = JSON::getString(reply, "message");
    out.restTime = JSON::getDouble(reply, "rest_time");
    // Presence is kept apart from the value, so a reply without the key can be told from one that
    // reports 0.
    out.hasStamina = reply.count("stamina") != 0;
    out.stamina = JSON::getInteger(reply, "stamina");
    out.payStamina = JSON::getInteger(reply, "pay_stamina");
    // Equal is enough, so 5 against 5 gives true; needStamina plays no part.
    out.enoughStamina = out.stamina >= out.payStamina;
    return out;
}

RoomReplyCodec::NewRecord RoomReplyCodec::readNewRecord(const picojson::object& saved) {
    NewRecord record;
    record.roomId = JSON::getInteger(saved, "user_room_id");
    record.miniId = JSON::getInteger(saved, "user_mini_id");
    return record;
}

// The keys must match those readNewRecord looks up, or a saved record would not read back.
picojson::object RoomReplyCodec::newRecordValue(const NewRecord& record) {
    picojson::object value;
    JSON::setObject(value, "user_room_id", static_cast<int>(record.roomId));
    JSON::setObject(value, "user_mini_id", static_cast<int>(record.miniId));
    return value;
}
