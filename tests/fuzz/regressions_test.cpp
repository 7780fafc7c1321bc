// Every input kept for a fuzz target runs through its reader cleanly: the
// checked-in corpus, and each input that ever crashed a target (moved from
// the fuzz run's artifacts to tests/fuzz/regressions/<target>/). Under the
// sanitizer build a fault in any of them fails this test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of dir/target, sorted; none when the folder does not exist.
std::vector<fs::path> kept(const char* dir, const char* target) {
    std::vector<fs::path> files;
    fs::path folder = fs::path(MIVET_FUZZ_DIR) / dir / target;
    if (!fs::is_directory(folder)) return files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzInputs, EveryTargetHasACorpus) {
    ASSERT_FALSE(fuzzing::registry().empty());
    for (const auto& t : fuzzing::registry()) EXPECT_FALSE(kept("corpus", t.name).empty()) << t.name;
}

TEST(FuzzInputs, EveryKeptInputRunsCleanly) {
    for (const auto& t : fuzzing::registry()) {
        for (const char* dir : {"regressions", "corpus"}) {
            for (const fs::path& file : kept(dir, t.name)) {
                SCOPED_TRACE(file.string());
                const std::vector<uint8_t> input = bytesOf(file);
                // libFuzzer hands a non-null pointer even for an empty input.
                static const uint8_t none = 0;
                EXPECT_EQ(t.run(input.empty() ? &none : input.data(), input.size()), 0);
                fuzzing::afterInput();
            }
        }
    }
}

TEST(FuzzInputs, RegressionFoldersNameTargets) {
    std::set<std::string> names;
    for (const auto& t : fuzzing::registry()) names.insert(t.name);
    fs::path folder = fs::path(MIVET_FUZZ_DIR) / "regressions";
    if (!fs::is_directory(folder)) return;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_directory()) {
            EXPECT_TRUE(names.count(e.path().filename().string())) << e.path();
        }
}

}  // namespace
