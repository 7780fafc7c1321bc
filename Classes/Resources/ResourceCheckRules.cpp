/*
 * Turns server replies and saved text into check records and entry lists, and removes cached files
 * older than the server's copies. A record passes through readRecord, applyServerVersion and
 * writeRecord. Entries gathered by appendEntries, which adds to its output so that several types
 * can share one vector, go to deleteStale, which hands back those whose files it removed so that
 * the caller can fetch them again.
 */
#include "Resources/ResourceCheckRules.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "Common/PrintMsg.h"
#include "zephra/base/io/ZPDirectory.h"
#include "zephra/base/io/ZPFinder.h"

using zephraBase::IO::Directory;

namespace {

uint32_t toCheckTime(const picojson::value& v) {
    double d = 0;
    if (v.is<int64_t>())
        d = static_cast<double>(v.get<int64_t>());
    else if (v.is<double>())
        d = v.get<double>();
    else
        return 0;
    // Written as a negation so that NaN also ends here. Together with the cap below, this keeps
    // the cast in range: -5 gives 0 and 5000000000 gives 4294967295.
    if (!(d > 0)) return 0;
    if (d >= static_cast<double>(std::numeric_limits<uint32_t>::max())) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(d);
}

int64_t toSeconds(double d) {
    // Converting NaN or an out-of-range double to an integer is undefined, so these cases are
    // settled before the cast.
    if (std::isnan(d)) return 0;
    // 2^63 is the first double outside the range.
    if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    // The literal rounds to -2^63, which is exactly the minimum, so including equality changes no
    // value.
    if (d <= -9223372036854775807.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

}  // namespace

ResourceCheckRules::Record ResourceCheckRules::readRecord(const std::string& text) {
    Record record;
    if (text.empty()) return record;
    picojson::object saved = JSON::JSONParse(text.c_str(), text.size());
    picojson::array check = JSON::getArray(saved, "check");
    if (check.size() == static_cast<size_t>(kTypeCount))
        for (int i = 0; i < kTypeCount; ++i) record.check[i] = toCheckTime(check[static_cast<size_t>(i)]);
    record.version = JSON::getDouble(saved, "version");
    return record;
}

std::string ResourceCheckRules::writeRecord(const Record& record) {
    picojson::array check;
    check.reserve(kTypeCount);
    // A double holds every 32-bit value exactly, so the cast loses nothing.
    for (uint32_t t : record.check) check.emplace_back(static_cast<double>(t));
    picojson::object out;
    JSON::setObject(out, "check", check);
    JSON::setObject(out, "version", record.version);
    return JSON::serialize(out);
}

bool ResourceCheckRules::applyServerVersion(Record& record, double serverVersion) {
    // An equal version or NaN counts as not newer and leaves the record alone.
    if (!(serverVersion > record.version)) return false;
    record.version = serverVersion;
    for (int type = 1; type < kTypeCount; ++type) record.check[type] = 0;
    return true;
}

long ResourceCheckRules::hoursSince(long now, uint32_t checkTime) {
    // Both sides are widened to signed 64 bits, so a check time ahead of the clock gives a
    // negative difference instead of wrapping: now 1000 and check time 8200 give -2.
    return static_cast<long>((static_cast<int64_t>(now) - static_cast<int64_t>(checkTime)) / 3600);
}

void ResourceCheckRules::appendEntries(const picojson::object& reply, int type, std::vector<ResourceCheckInfo>& out) {
    picojson::array list = JSON::getArray(reply, ResourceManager::getResouceDirectory(type));
    out.reserve(out.size() + list.size());
    for (const picojson::value& element : list) {
        if (!element.is<picojson::object>()) continue;
        const picojson::object& entry = element.get<picojson::object>();
        std::string name = JSON::getString(entry, "name");
        if (name.empty()) continue;
        out.push_back(ResourceCheckInfo{type, toSeconds(JSON::getDouble(entry, "time")), std::move(name)});
    }
}

std::vector<DownloadInfo> ResourceCheckRules::readDownloadList(const picojson::object& reply) {
    std::vector<DownloadInfo> out;
    for (int type : {RESOURCE_TYPE_SOUND, RESOURCE_TYPE_VOICE}) {
        for (const picojson::value& element : JSON::getArray(reply, ResourceManager::getResouceDirectory(type))) {
            if (!element.is<picojson::object>()) continue;
            std::string name = JSON::getString(element.get<picojson::object>(), "name");
            if (!name.empty()) out.push_back(DownloadInfo{type, std::move(name)});
        }
    }
    return out;
}

int ResourceCheckRules::deleteStale(const std::string& cacheDir, const std::vector<ResourceCheckInfo>& entries,
                                    std::vector<ResourceCheckInfo>& deleted) {
    // The first entry of each name whose cache file is the file of that name.
    std::unordered_map<std::string_view, const ResourceCheckInfo*> byName;
    byName.reserve(entries.size());
    // emplace keeps the first entry of a name. The keys and pointers refer into entries, so that
    // vector must not change while the map is in use, and deleted must be a different vector.
    for (const ResourceCheckInfo& e : entries)
        if (ResourceManager::getCacheName(e.type, e.name.c_str()) == e.name) byName.emplace(e.name, &e);

    // Names first: the folder is not changed while it is being listed.
    std::vector<std::string> files;
    zephraBase::IO::Finder finder;
    for (bool ok = Directory::findOpen(finder, cacheDir.c_str()); ok; ok = finder.next()) {
        const zephraBase::IO::DirectoryItem* item = finder.current();
        if (item && item->isFile()) files.push_back(item->getName());
    }

    int count = 0;
    for (const std::string& file : files) {
        auto it = byName.find(file);
        if (it == byName.end()) continue;
        std::string path = cacheDir + "/" + file;
        zephraBase::IO::tagZP_FILETIME_T times{};
        // A file whose modification time cannot be read is kept.
        if (!Directory::getTimestamp(path.c_str(), &times) || !times.modification.set) continue;
        const zephraBase::IO::ZP_FILETIME_BLOCK& m = times.modification;
        if (!(it->second->time > m.time64)) continue;
        // A file that could not be removed is neither counted nor listed, so deleted names only
        // files that are really gone.
        if (!Directory::remove(path.c_str())) continue;
        Print_Msg(4, __FILE__, __LINE__, "resource del::%s [%d-%d %d:%d]", file.c_str(), m.day, m.month + 1, m.hour,
                  m.minute);
        deleted.push_back(*it->second);
        ++count;
    }
    Print_Msg(4, __FILE__, __LINE__, "Delete count = %d", count);
    return count;
}
