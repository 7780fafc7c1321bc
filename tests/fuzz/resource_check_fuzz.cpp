// The resource check's readers of outside data, chosen by the first byte:
// 0 the timestamp reply (every type's entries, then the stale walk over a
// small scratch cache), 1 the saved check record, 2 the download list.
// Whatever the reply says, only the cache's own files can be deleted, and a
// record written once reads back the same.
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "Resources/ResourceCheckRules.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

const char* const kCached[] = {"card_1001.png", "bg_main.jpg", "tutorial_01.sc"};

// The scratch cache holds exactly these files, each modified at second 1.
std::string freshCache() {
    fuzzing::scratchDir();
    std::string dir = zephraBase::IO::Directory::getCacheDirectory();
    for (const char* name : kCached) {
        std::string path = dir + "/" + name;
        fuzzing::writeFile(path, reinterpret_cast<const uint8_t*>("x"), 1);
        struct utimbuf t {1, 1};
        ::utime(path.c_str(), &t);
    }
    return dir;
}

void timestampReply(const std::string& body) {
    picojson::object reply = JSON::JSONParse(body.c_str(), body.size());
    ResourceCheckRules::Record record;
    ResourceCheckRules::applyServerVersion(record, JSON::getDouble(reply, "version"));
    std::vector<ResourceCheckInfo> entries, deleted;
    for (int type = 0; type < ResourceCheckRules::kTypeCount; ++type) {
        if (!ResourceCheckRules::isDue(1800000000, record.check[type])) std::abort();
        ResourceCheckRules::appendEntries(reply, type, entries);
    }
    for (const ResourceCheckInfo& e : entries)
        if (e.name.empty() || e.type < 0 || e.type >= ResourceCheckRules::kTypeCount) std::abort();
    std::string cache = freshCache();
    int count = ResourceCheckRules::deleteStale(cache, entries, deleted);
    if (count != static_cast<int>(deleted.size())) std::abort();
    const std::set<std::string> mine(std::begin(kCached), std::end(kCached));
    for (const ResourceCheckInfo& e : deleted)
        if (!mine.count(e.name)) std::abort();
}

void savedRecord(const std::string& body) {
    const std::string written = ResourceCheckRules::writeRecord(ResourceCheckRules::readRecord(body));
    if (ResourceCheckRules::writeRecord(ResourceCheckRules::readRecord(written)) != written) std::abort();
}

void downloadList(const std::string& body) {
    for (const DownloadInfo& d : ResourceCheckRules::readDownloadList(JSON::JSONParse(body.c_str(), body.size())))
        if (d.name.empty() || (d.type != RESOURCE_TYPE_SOUND && d.type != RESOURCE_TYPE_VOICE)) std::abort();
}

}  // namespace

MIVET_FUZZ_TARGET(resource_check) {
    if (size == 0) return 0;
    const std::string body = fuzzing::text(data + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            timestampReply(body);
            break;
        case 1:
            savedRecord(body);
            break;
        default:
            downloadList(body);
            break;
    }
    return 0;
}
