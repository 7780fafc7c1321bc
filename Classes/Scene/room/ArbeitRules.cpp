/*
 * Turns the server's job replies into plain records and works out the small values the job screens
 * show. Offers are read with one JSON library, the job state and the finished job with another,
 * and both paths cut texts to fit fixed buffers. A finished job's drops are named while they are
 * read and counted afterwards. The remaining helpers pick pictures, format the time left, place
 * cards and build the body that starts a job. Fields that are missing or of the wrong type become
 * zero or empty instead of failing the whole reply.
 */
#include "Scene/room/ArbeitRules.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Common/FixedText.h"
#include "Common/JSON.h"
#include "Common/MessageFormat.h"
#include "Common/ReplyReader.h"
#include "Common/UtilFunc.h"
#include "Manager/r4MessageManager.h"

namespace {

void copyText(char (&dst)[128], const std::string& src) {
    // One byte is held back for the closing zero, so at most 127 bytes of text are kept.
    const size_t n = FixedText::cutLength(src.c_str(), src.size(), sizeof dst - 1);
    FixedText::copy(dst, sizeof dst, src.c_str(), n);
}

std::string cut(const std::string& text, size_t limit) {
    return text.substr(0, FixedText::cutLength(text.c_str(), text.size(), limit));
}

int32_t intOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !(it->second.is<double>() || it->second.is<int64_t>())) return 0;
    return replyread::toInt32(it->second.get<double>());
}

int64_t longOf(const picojson::object& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !(it->second.is<double>() || it->second.is<int64_t>())) return 0;
    // Whole numbers are taken directly, since going through a double would lose exact values above
    // 2 to the power of 53.
    if (it->second.is<int64_t>()) return it->second.get<int64_t>();
    return static_cast<int64_t>(it->second.get<double>());
}

void readJob(ARBEIT_DATA& job, const picojson::object& o) {
    job = ARBEIT_DATA();
    job.id = intOf(o, "id");
    copyText(job.name, JSON::getString(o, "name"));
    job.exec_time = intOf(o, "exec_time");
    job.parttime_group_id = intOf(o, "parttime_group_id");
    job.hourly_point = intOf(o, "hourly_point");
    job.base_point = intOf(o, "base_point");
    copyText(job.parttime_group_name, JSON::getString(o, "parttime_group_name"));
}

void readPart(UserParttime& part, const picojson::object& o) {
    // Clearing the record first also empties its drops; without it a record read twice would
    // collect both lists.
    part = UserParttime();
    part.id = intOf(o, "id");
    part.parttime_id = intOf(o, "parttime_id");
    part.segment = intOf(o, "segment");
    part.exp = intOf(o, "exp");
    part.point = intOf(o, "point");
    part.end_parttime_at = longOf(o, "end_parttime_at");
    for (const picojson::value& v : JSON::getArray(o, "drops")) {
        if (!v.is<picojson::object>()) continue;
        const picojson::object& d = v.get<picojson::object>();
        ARBEIT_DROP drop;
        drop.content_type = JSON::getString(d, "content_type");
        drop.content_id = intOf(d, "content_id");
        ArbeitRules::nameDrop(drop);
        part.drops.push_back(drop);
    }
}

bool objectAt(const picojson::object& o, const char* key, const picojson::object*& out) {
    auto it = o.find(key);
    if (it == o.end() || !it->second.is<picojson::object>()) return false;
    // The pointer leads into the object passed in, so it is good only while that object lives. On
    // failure out is left untouched.
    out = &it->second.get<picojson::object>();
    return true;
}

}  // namespace

const char* const ArbeitRules::job_image[7] = {"job_boxblue.png",  "job_boxblue.png", "job_boxgray.png",
                                               "job_boxgreen.png", "job_boxpurple.png", "job_boxred.png",
                                               "job_boxyellow.png"};

// The remainder in C++ can be negative, hence the second step: group -1 gives -1, then 5, and
// stays 5. Group 7 wraps round to 1.
const char* ArbeitRules::listImage(int group) { return job_image[((group % 6) + 6) % 6]; }

// Here the group is clamped, not wrapped: 7 gives 5 and -3 gives 0.
const char* ArbeitRules::dialogImage(int group) { return job_image[std::max(0, std::min(5, group))]; }

std::vector<ARBEIT_DATA> ArbeitRules::parseOffers(const char* text) {
    std::vector<ARBEIT_DATA> offers;
    if (!text) return offers;
    // Kept between calls so its buffers are reused. Each parse invalidates what the last one
    // returned, so the texts are copied into the jobs, and two threads must not be in here at
    // once.
    static simdjson::dom::parser parser;
    simdjson::dom::object top;
    simdjson::dom::array list;
    if (parser.parse(text, std::strlen(text)).get_object().get(top) != simdjson::SUCCESS ||
        top.at_key("parttimes").get_array().get(list) != simdjson::SUCCESS)
        return offers;
    for (simdjson::dom::element e : list) {
        simdjson::dom::object o;
        // A list entry that is not an object is skipped, and the offers around it are still
        // returned.
        if (e.get_object().get(o) != simdjson::SUCCESS) continue;
        ARBEIT_DATA job;
        job.id = replyread::intOf(o, "id");
        copyText(job.name, std::string(replyread::textOf(o, "name")));
        job.exec_time = replyread::intOf(o, "exec_time");
        job.parttime_group_id = replyread::intOf(o, "parttime_group_id");
        job.hourly_point = replyread::intOf(o, "hourly_point");
        job.base_point = replyread::intOf(o, "base_point");
        // Multiplied in 64 bits and then clamped: 100000 times 50000 is 5000000000, which would
        // overflow an int32_t and is stored as 2147483647.
        const int64_t product = static_cast<int64_t>(job.hourly_point) * job.base_point;
        job.hourly_base = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, product)));
        copyText(job.parttime_group_name, std::string(replyread::textOf(o, "parttime_group_name")));
        offers.push_back(job);
    }
    return offers;
}

void ArbeitRules::setParttime(ARBEIT_DATA& job, const char* objectText) {
    readJob(job, JSON::JSONParse(objectText));
}

ArbeitRules::JobState ArbeitRules::parseJobState(const char* text) {
    JobState state;
    // Two characters or fewer, such as "{}", can't hold a job, so the state goes back with known
    // still unset.
    if (!text || std::strlen(text) <= 2) return state;
    picojson::object reply;
    if (!JSON::JSONParse(text, reply)) return state;
    const picojson::object* part = nullptr;
    // A reply that names no job record is no job (not job 0 finished).
    if (!objectAt(reply, "user_parttime", part)) return state;
    state.known = true;
    const picojson::object* job = nullptr;
    if (objectAt(reply, "parttime", job)) readJob(state.job, *job);
    state.lock = JSON::getBool(reply, "lock?");
    state.unlockData = intOf(reply, "unlock_data");
    int n = 0;
    for (const picojson::value& v : JSON::getArray(*part, "user_fairy_ids")) {
        if (n >= kMembers) break;
        // A value that isn't a number becomes 0 but keeps its place, so [5, "x", 7] gives 5, 0, 7.
        // Values beyond kMembers are ignored.
        state.members[n++] = v.is<double>() || v.is<int64_t>() ? replyread::toInt32(v.get<double>()) : 0;
    }
    state.endTime = longOf(*part, "end_parttime_at");
    // The details and drops are read only for a real job; the end time above is taken in either
    // case.
    if (state.job.id > 0) readPart(state.part, *part);
    return state;
}

bool ArbeitRules::parseFinish(const char* text, ARBEIT_RESULT_DATA& result) {
    picojson::object reply;
    if (!text || !JSON::JSONParse(text, reply)) return false;
    const picojson::object* part = nullptr;
    // The job record is required, while the room further down is optional: without it the call
    // still succeeds and result.room is left as it was.
    if (!objectAt(reply, "user_parttime", part)) return false;
    readPart(result.part, *part);
    const picojson::object* room = nullptr;
    if (objectAt(reply, "user_room", room)) RoomGrid::setResultRoom(result.room, *room);
    countDrops(result);
    return true;
}

void ArbeitRules::countDrops(ARBEIT_RESULT_DATA& result) {
    // The counters start from zero on each call, so counting the same result again doesn't double
    // them.
    result.items = result.exps = result.cards = result.ovals = result.points = result.total = 0;
    for (const ARBEIT_DROP& d : result.part.drops) {
        const std::string& t = d.content_type;
        // The first matching word decides, so a type is counted once. Experience and points stay
        // out of the total: two Fairy drops and one EXP drop give cards 2, exps 1 and total 2.
        if (t.find("Fairy") != std::string::npos) ++result.cards, ++result.total;
        else if (t.find("Item") != std::string::npos) ++result.items, ++result.total;
        else if (t.find("Oval") != std::string::npos) ++result.ovals, ++result.total;
        else if (t.find("EXP") != std::string::npos) ++result.exps;
        else if (t.find("Point") != std::string::npos) ++result.points;
    }
}

void ArbeitRules::nameDrop(ARBEIT_DROP& drop) {
    using Arg = MessageFormat::Arg;
    if (drop.content_type.find("Fairy") != std::string::npos) {
        // A card unknown to the master data leaves the name and description empty.
        if (FairyCardInfo* card = UtilFunc::Get_MasterFairy(drop.content_id)) {
            drop.name = card->name;
            drop.description = card->description;
        }
    } else if (drop.content_type.find("Item") != std::string::npos) {
        drop.name = cut(MessageFormat::fill(r4MessageManager::Get_Message(kMessageItem), "道具 %d", {Arg(drop.content_id)}),
                        kDropNameBytes);
    } else if (drop.content_type.find("Oval") != std::string::npos) {
        drop.name = cut(MessageFormat::fill(r4MessageManager::Get_Message(kMessageOval), "寶珠 %d", {Arg(drop.content_id)}),
                        kDropNameBytes);
    }
}

std::string ArbeitRules::boardText(int64_t end, int64_t now) {
    const int64_t s = end - now;
    // A job that is over, or has no end time, gives an empty text instead of 00:00.
    if (s < 1 || end < 1) return "";
    char text[32];
    // Rounded up to the next minute, so a running job never reads 00:00: 1 second left shows
    // 00:01, and 3541 seconds show 01:00.
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>((s + 59) / 3600), static_cast<int>(((s + 59) / 60) % 60));
    return text;
}

std::string ArbeitRules::dialogText(int64_t end, int64_t now) {
    const int64_t s = std::max<int64_t>(end - now, 0);
    char text[32];
    // Rounded down, unlike the board: 59 seconds show 00:00 and 3599 show 00:59. An end in the
    // past was raised to 0 above.
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(s / 3600), static_cast<int>((s / 60) % 60));
    return text;
}

int ArbeitRules::returnMembers(const int32_t members[kMembers], int32_t out[kMembers]) {
    int n = 0;
    // The output is wiped before the input is read, so the two arrays must not be the same.
    // Members {5, 0, 7} become {5, 7, 0} and the call returns 2.
    for (int i = 0; i < kMembers; ++i) out[i] = 0;
    for (int i = 0; i < kMembers; ++i)
        if (members[i] > 0) out[n++] = members[i];
    return n;
}

ArbeitRules::CardPlace ArbeitRules::cardPlace(int count, int k) {
    if (count <= 1) return {0, 160};
    if (count == 2) return k == 0 ? CardPlace{0, 100} : CardPlace{1, 220};
    static const CardPlace three[3] = {{2, 60}, {0, 160}, {1, 260}};
    // An index outside the three places is pulled to the nearest one, so the table is never read
    // past its ends.
    return three[std::max(0, std::min(2, k))];
}

std::string ArbeitRules::startBody(const int32_t members[kMembers]) {
    picojson::array ids;
    // Empty slots are left out, so {5, 0, 7} is sent as [5, 7]. The cast to int64_t stores the ids
    // as whole numbers, not as doubles.
    for (int i = 0; i < kMembers; ++i)
        if (members[i] > 0) ids.push_back(picojson::value(static_cast<int64_t>(members[i])));
    picojson::object body;
    body["user_fairy_ids"] = picojson::value(ids);
    return JSON::serialize(body);
}
