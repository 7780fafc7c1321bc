// The rules of the resource check, apart from its layer: when a resource
// type is due for examination, how the saved check record reads and writes,
// what a newer server list version does, which entries the timestamp list
// gives for a type, and which cached files are stale.
//
//   ResourceCheckRules::Record r = ResourceCheckRules::readRecord(
//       AppDatabase::DB_GetData(ResourceCheckRules::kRecordTable, ResourceCheckRules::kRecordColumn));
//   ResourceCheckRules::applyServerVersion(r, JSON::getDouble(reply, "version"));
//   std::vector<ResourceCheckInfo> entries, deleted;
//   for (int type = 0; type < ResourceCheckRules::kTypeCount; ++type)
//       if (ResourceCheckRules::isDue(now, r.check[type])) {
//           r.check[type] = now;
//           ResourceCheckRules::appendEntries(reply, type, entries);
//       }
//   ResourceCheckRules::deleteStale(Directory::getCacheDirectory(), entries, deleted);
//   std::vector<DownloadInfo> later = ResourceCheckRules::readDownloadList(JSON::JSONParse(listText));
//
// The rules:
// - A type is due when more than 12 whole hours (integer division of the
//   seconds by 3600) have passed since its check time: 12 h 59 min is not
//   due, 13 h is. A check time in the future is never due.
// - The record is {"check": [26 numbers], "version": <number>}. A "check"
//   array of any other length, or a text that is not such an object, leaves
//   every check time 0 (so every type is due); the version is read all the
//   same. Each time reads as an unsigned 32-bit number (below 0 as 0, above
//   the range as its top, anything but a number as 0).
// - A server version above the record's replaces it and clears the check
//   times of types 1 to 25; type 0 keeps its time.
// - A cached file is stale when the first entry of the same name (a plain
//   file name) has a server time later than the file's modification time;
//   an equal time keeps the file. Entries are looked up by name, so the walk
//   costs one look-up per cached file. Files without an entry stay, and
//   entries without a cached file fetch nothing.
//
// Plain code: the clock and the cache folder are the caller's. deleteStale
// deletes files and writes "[LOG]" lines (Print_Msg); the rest touches
// nothing. Any one thread at a time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Common/JSON.h"
#include "Resources/DownloadInfo.h"
#include "Resources/ResourceCheckInfo.h"
#include "Resources/ResourceManager.h"

class ResourceCheckRules {
public:
    static constexpr int kTypeCount = RESOURCE_TYPE_COUNT;
    static constexpr long kDueAfterHours = 12;
    // Where the record is saved (the table name's spelling is the saved one).
    static constexpr const char* kRecordTable = "resourse_checks";
    static constexpr const char* kRecordColumn = "time_json";

    struct Record {
        uint32_t check[kTypeCount] = {};  // per type, the second it was last examined
        double version = 0;               // the timestamp list's version
    };

    static Record readRecord(const std::string& text);
    // Compact JSON; every number in the "%f" form of the game's numbers.
    static std::string writeRecord(const Record& record);
    // True (and the record changed) when the server's version is newer.
    static bool applyServerVersion(Record& record, double serverVersion);

    // Whole hours from the check time to now.
    static long hoursSince(long now, uint32_t checkTime);
    static bool isDue(long now, uint32_t checkTime) { return hoursSince(now, checkTime) > kDueAfterHours; }

    // Appends one entry for each object of the reply's array named by the
    // type's directory ("card" for 1 ...), in list order; elements that are
    // not objects or have no name are skipped. "time" reads as a 64-bit
    // number of seconds.
    static void appendEntries(const picojson::object& reply, int type, std::vector<ResourceCheckInfo>& out);

    // The download list's entries: the "snd" array as sounds (type 6), then
    // the "voice" array as voices (type 10); elements that are not objects
    // or have no name are skipped.
    static std::vector<DownloadInfo> readDownloadList(const picojson::object& reply);

    // Walks the cache folder and deletes each stale file (see above),
    // appending its entry to deleted, with one "resource del::<name> [d-m
    // h:mi]" line each and "Delete count = <n>" at the end. The number of
    // files deleted.
    static int deleteStale(const std::string& cacheDir, const std::vector<ResourceCheckInfo>& entries,
                           std::vector<ResourceCheckInfo>& deleted);
};
