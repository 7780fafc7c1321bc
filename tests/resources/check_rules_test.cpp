// The resource check's rules without the layer or the server: when a type
// is due, the saved record, a newer list version, the entries a reply gives
// a type, and which cached files are stale (over a temporary cache folder
// with file times set by the test).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Resources/ResourceCheckRules.h"
#include "support/TestSupport.h"

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A fixed present makes the ages below exact and independent of the machine's clock.
const long kNow = 1800000000;

uint32_t ago(long seconds) { return static_cast<uint32_t>(kNow - seconds); }

// Every type gets the same time, so any entry a rule changes stands out from the rest.
ResourceCheckRules::Record recordOf(uint32_t time, double version) {
    ResourceCheckRules::Record r;
    for (uint32_t& t : r.check) t = time;
    r.version = version;
    return r;
}

// The value is pasted in as JSON text, so a string must bring its own quotes: checkArray(2, "-5")
// gives [-5,-5].
std::string checkArray(int n, const std::string& value) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + value;
    return out + "]";
}

// Sets the access and modification times together. A failed ASSERT leaves only this helper, so the
// calling test is marked failed but continues.
void setModified(const std::string& path, long seconds) {
    struct utimbuf t {seconds, seconds};
    ASSERT_EQ(::utime(path.c_str(), &t), 0) << path;
}

}  // namespace

TEST(ResourceCheckRules, ATypeIsDueAfterMoreThanTwelveWholeHours) {
    // Elapsed time is cut to whole hours before the comparison: 46799 s is 12 hours and not due,
    // 46800 s is 13 and due. A time of 0 lies 500000 hours back. The future row needs a signed
    // difference, as an unsigned one would wrap to a huge age and make the type due.
    struct Row {
        const char* name;
        uint32_t checked;
        bool due;
    } rows[] = {
        {"never checked", 0, true},
        {"12 h ago", ago(12 * 3600), false},
        {"12 h 59 min ago", ago(12 * 3600 + 59 * 60), false},
        {"12 h 59 min 59 s ago", ago(13 * 3600 - 1), false},
        {"13 h ago", ago(13 * 3600), true},
        {"a check time in the future", static_cast<uint32_t>(kNow + 20 * 3600), false},
    };
    for (const Row& r : rows) EXPECT_EQ(ResourceCheckRules::isDue(kNow, r.checked), r.due) << r.name;
    EXPECT_EQ(ResourceCheckRules::hoursSince(kNow, ago(13 * 3600 + 1)), 13);
}

TEST(ResourceCheckRules, TheRecordHoldsTwentySixTimesOrNone) {
    // A list of any length but 26 is dropped as a whole, yet the version beside it is still read.
    // Single values are mended instead: they are clamped to the range of 32 unsigned bits, and a
    // value that is not a number becomes 0.
    struct Row {
        const char* name;
        std::string text;
        uint32_t first, last;
        double version;
    } rows[] = {
        {"26 times", "{\"check\":" + checkArray(26, "1700000000.000000") + ",\"version\":3.000000}", 1700000000u,
         1700000000u, 3},
        {"25 times make every type due", "{\"check\":" + checkArray(25, "1700000000") + ",\"version\":3}", 0, 0, 3},
        {"27 times", "{\"check\":" + checkArray(27, "1700000000") + ",\"version\":2}", 0, 0, 2},
        {"no record", "", 0, 0, 0},
        {"not JSON", "check=1", 0, 0, 0},
        {"below zero reads 0", "{\"check\":" + checkArray(26, "-5") + "}", 0, 0, 0},
        {"above the range reads its top", "{\"check\":" + checkArray(26, "5e12") + "}", 4294967295u, 4294967295u, 0},
        {"a text reads 0", "{\"check\":" + checkArray(26, "\"7\"") + "}", 0, 0, 0},
    };
    for (const Row& r : rows) {
        ResourceCheckRules::Record rec = ResourceCheckRules::readRecord(r.text);
        // The first and last slots stand for the whole array, which shows that a list of 25 is not
        // taken over in part.
        EXPECT_EQ(rec.check[0], r.first) << r.name;
        EXPECT_EQ(rec.check[25], r.last) << r.name;
        EXPECT_EQ(rec.version, r.version) << r.name;
    }

    // Written as the game writes numbers, and read back the same.
    ResourceCheckRules::Record rec = recordOf(0, 3);
    // Different values at slots 1 and 25 would expose a shifted or shortened array. The second is
    // the largest 32-bit value, which a double holds exactly, so it survives the trip through
    // text.
    rec.check[1] = 1700000000u;
    rec.check[25] = 4294967295u;
    std::string text = ResourceCheckRules::writeRecord(rec);
    // Numbers carry six decimals and there are no spaces; the check array comes before the
    // version.
    EXPECT_EQ(text.substr(0, 49), "{\"check\":[0.000000,1700000000.000000,0.000000,0.0");
    EXPECT_NE(text.find(",4294967295.000000],\"version\":3.000000}"), std::string::npos) << text;
    ResourceCheckRules::Record back = ResourceCheckRules::readRecord(text);
    for (int i = 0; i < ResourceCheckRules::kTypeCount; ++i) EXPECT_EQ(back.check[i], rec.check[i]) << i;
    EXPECT_EQ(back.version, 3);
}

TEST(ResourceCheckRules, ANewerListVersionClearsTypesOneToTwentyFiveButNotZero) {
    struct Row {
        // Only a strictly greater version counts. 3.5 against 3 shows that the fraction matters:
        // cut to whole numbers, the two would be equal.
        double server;
        bool applied;
    } rows[] = {{2, false}, {3, false}, {3.5, true}};
    for (const Row& r : rows) {
        // Built anew for each row, because an applied version changes the record in place.
        ResourceCheckRules::Record rec = recordOf(ago(3600), 3);
        EXPECT_EQ(ResourceCheckRules::applyServerVersion(rec, r.server), r.applied) << r.server;
        // An older server version does not pull the record back: with 2 from the server, it stays
        // at 3.
        EXPECT_EQ(rec.version, r.applied ? r.server : 3) << r.server;
        EXPECT_EQ(rec.check[0], ago(3600)) << r.server;
        for (int type = 1; type < ResourceCheckRules::kTypeCount; ++type)
            ASSERT_EQ(rec.check[type], r.applied ? 0u : ago(3600)) << r.server << " type " << type;
    }
}

TEST(ResourceCheckRules, EntriesComeFromTheArrayNamedByTheTypesDirectory) {
    // Of the five card elements, the bare 5 and the object without a name are skipped, and the
    // time "soon" reads as 0 while its entry stays. "bg" is not an array and "voice" is absent, so
    // neither adds anything: 3 + 0 + 1 + 0 = 4 entries.
    picojson::object reply = JSON::JSONParse(
        "{\"version\":3,"
        "\"card\":[{\"name\":\"a.png\",\"time\":1700000000},{\"name\":\"b.png\",\"time\":\"soon\"},5,"
        "{\"time\":9},{\"name\":\"c.png\",\"time\":4102444800}],"
        "\"ssp/image\":[{\"name\":\"tex.png\",\"time\":12}],"
        "\"bg\":{\"name\":\"not a list\"}}");
    // Each call appends to the same vector, so entries keep the order of the calls and the texture
    // comes last, at index 3.
    std::vector<ResourceCheckInfo> out;
    ResourceCheckRules::appendEntries(reply, RESOURCE_TYPE_CARD, out);
    ResourceCheckRules::appendEntries(reply, RESOURCE_TYPE_BG, out);
    ResourceCheckRules::appendEntries(reply, RESOURCE_TYPE_SSP_IMAGE, out);
    ResourceCheckRules::appendEntries(reply, RESOURCE_TYPE_VOICE, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].name, "a.png");
    EXPECT_EQ(out[0].time, 1700000000);
    EXPECT_EQ(out[0].type, RESOURCE_TYPE_CARD);
    EXPECT_EQ(out[1].name, "b.png");
    EXPECT_EQ(out[1].time, 0);
    EXPECT_EQ(out[2].time, 4102444800LL);  // past 2038: 64 bits
    EXPECT_EQ(out[3].name, "tex.png");
    EXPECT_EQ(out[3].type, RESOURCE_TYPE_SSP_IMAGE);
}

TEST(ResourceCheckRules, OnlyFilesOlderThanTheFirstEntryOfTheirNameAreDeleted) {
    TempDir cache;
    // Times are in seconds, set against the entries below: older.png at 1000 is behind its listed
    // 2000 and goes, while equal.png at exactly 2000 stays.
    struct File {
        const char* name;
        long modified;
    } files[] = {{"older.png", 1000}, {"equal.png", 2000}, {"newer.png", 5000},
                 {"unlisted.png", 1},  {"twice.png", 1500}, {"guide.png", 1}};
    for (const File& f : files) {
        writeFile(cache.file(f.name), "x");
        // Must follow the write, which would set the modification time back to the present.
        setModified(cache.file(f.name), f.modified);
    }
    ::mkdir(cache.file("folder.png").c_str(), 0755);
    // For twice.png, modified at 1500, the order of the entries decides: the first says 1000 and
    // keeps it, whereas the second, 9999, would have deleted it.
    const std::vector<ResourceCheckInfo> entries = {
        {RESOURCE_TYPE_CARD, 2000, "older.png"},
        {RESOURCE_TYPE_CARD, 2000, "equal.png"},
        {RESOURCE_TYPE_BG, 2000, "newer.png"},
        {RESOURCE_TYPE_CARD, 9000, "missing.png"},         // listed, not cached: nothing to do
        {RESOURCE_TYPE_CARD, 1000, "twice.png"},           // the first entry of a name decides
        {RESOURCE_TYPE_BG, 9999, "twice.png"},
        {RESOURCE_TYPE_CARD, 9999, "folder.png"},          // not a file
        {RESOURCE_TYPE_PATH, 9999, "tutorial/guide.png"},  // a path is not the file's name
        {RESOURCE_TYPE_CARD, 9999, "../older.png"},
    };
    std::vector<ResourceCheckInfo> deleted;
    // The return value is the number of files removed, and `deleted` receives the matching entries
    // with their types.
    EXPECT_EQ(ResourceCheckRules::deleteStale(cache.path(), entries, deleted), 1);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].name, "older.png");
    EXPECT_EQ(deleted[0].type, RESOURCE_TYPE_CARD);
    // The remaining names prove that nothing else was touched; unlisted.png stays despite its time
    // of 1, because no entry names it.
    EXPECT_EQ(testing_support::listDir(cache.path()),
              (std::vector<std::string>{"equal.png", "folder.png", "guide.png", "newer.png", "twice.png", "unlisted.png"}));
}
