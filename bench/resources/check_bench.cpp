// The resource check's own work over a cache of 3,000 files listed by the
// server (120 in each of 25 directories): reading the timestamp reply and
// the saved record, examining all 26 types and walking the cache, with no
// file stale and with every file stale; and one frame's share, one type.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Common/PrintMsg.h"
#include "Resources/ResourceCheckRules.h"
#include "zephra/base/io/ZPDirectory.h"

namespace {

constexpr int kFiles = 3000;
constexpr int kPerType = kFiles / 25;
constexpr long kServerTime = 1700000000;
constexpr long kNow = 1800000000;

struct Cache {
    Cache() {
        char tmpl[] = "/tmp/mivet-bench-check-XXXXXX";
        root = mkdtemp(tmpl) ? tmpl : "/tmp";
        zephraBase::IO::Directory::IMP::initialize(root.c_str());
        PrintMsg::closeLogFile();
        dir = zephraBase::IO::Directory::getCacheDirectory();
        std::string text = "{\"version\":3";
        for (int type = 1; type <= 25; ++type) {
            text += ",\"";
            text += ResourceManager::getResouceDirectory(type);
            text += "\":[";
            for (int i = 0; i < kPerType; ++i) {
                std::string name = "res_" + std::to_string(type) + "_" + std::to_string(i) + ".png";
                names.push_back(name);
                text += (i ? ",{\"name\":\"" : "{\"name\":\"") + name + "\",\"time\":" + std::to_string(kServerTime) + "}";
            }
            text += "]";
        }
        reply = text + "}";
        write(kServerTime);
    }
    ~Cache() {
        zephraBase::IO::Directory::clear(root.c_str());
        zephraBase::IO::Directory::remove(root.c_str());
    }
    // Every listed file, modified at the given second.
    void write(long modified) {
        for (const std::string& n : names) {
            std::string path = dir + "/" + n;
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, "x", 1);
                ::close(fd);
            }
            struct utimbuf t {modified, modified};
            ::utime(path.c_str(), &t);
        }
    }
    std::string root, dir, reply;
    std::vector<std::string> names;
};

Cache& cache() {
    static Cache c;
    return c;
}

// What the check does between the timestamp reply and the re-download.
int check(const std::string& reply) {
    picojson::object parsed = JSON::JSONParse(reply.c_str(), reply.size());
    ResourceCheckRules::Record r = ResourceCheckRules::readRecord(
        "{\"check\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],\"version\":3}");
    ResourceCheckRules::applyServerVersion(r, JSON::getDouble(parsed, "version"));
    std::vector<ResourceCheckInfo> entries, deleted;
    for (int type = 0; type < ResourceCheckRules::kTypeCount; ++type)
        if (ResourceCheckRules::isDue(kNow, r.check[type])) {
            r.check[type] = kNow;
            ResourceCheckRules::appendEntries(parsed, type, entries);
        }
    return ResourceCheckRules::deleteStale(cache().dir, entries, deleted);
}

void BM_CheckOf3000FilesNoneStale(benchmark::State& state) {
    Cache& c = cache();
    for (auto _ : state) benchmark::DoNotOptimize(check(c.reply));
}
BENCHMARK(BM_CheckOf3000FilesNoneStale)->Unit(benchmark::kMillisecond);

// Each deletion also writes its "resource del::" line to the log file.
void BM_CheckOf3000FilesAllStale(benchmark::State& state) {
    Cache& c = cache();
    for (auto _ : state) {
        state.PauseTiming();
        c.write(kServerTime - 1);
        state.ResumeTiming();
        if (check(c.reply) != kFiles) state.SkipWithError("not every file was stale");
    }
    c.write(kServerTime);
}
BENCHMARK(BM_CheckOf3000FilesAllStale)->Unit(benchmark::kMillisecond);

// The examination runs one type a frame: this is one frame's share.
void BM_ExamineOneTypeOf120(benchmark::State& state) {
    Cache& c = cache();
    picojson::object parsed = JSON::JSONParse(c.reply.c_str(), c.reply.size());
    for (auto _ : state) {
        std::vector<ResourceCheckInfo> entries;
        ResourceCheckRules::appendEntries(parsed, RESOURCE_TYPE_CARD, entries);
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ExamineOneTypeOf120)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
