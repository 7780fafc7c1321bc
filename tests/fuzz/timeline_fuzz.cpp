// Timeline sets: the first byte picks the file of the set (0 ".ssa", 1
// ".sst", 2 ".ssm") the rest becomes; the other two are absent.
#include <cstdio>

#include "Animation/SSTimelineData.h"
#include "FuzzTarget.h"

MIVET_FUZZ_TARGET(timeline) {
    if (size < 1) return 0;
    static const char* const kinds[] = {".ssa", ".sst", ".ssm"};
    const std::string base = fuzzing::scratchDir() + "/tl_fuzz";
    for (const char* k : kinds) std::remove((base + k).c_str());
    if (!fuzzing::writeFile(base + kinds[data[0] % 3], data + 1, size - 1)) return 0;
    SSTimelineData d;
    d.loadData(base.c_str());
    for (int i = -1; i <= static_cast<int>(d.getAnime().size()); ++i) d.getAnime(i);
    for (int i = -1; i <= static_cast<int>(d.getActCtrls().size()); ++i) d.getActCtrl(i);
    return 0;
}
