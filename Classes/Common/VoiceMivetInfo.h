// A character's voice file names, fourteen lists by voice category: 1400,
// 1500, 1600, 1700, 900 to 908 (one list), 1000, 1002, 1001, 1003, 1006,
// 1007, 1800, 1900, 3200. Every file name is the master name plus ".m4a".
//
//   VoiceMivetInfo voices;
//   voices.addMasterFile(903, "voice_miko_0903_01");   // list 4
//
// Plain value; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VoiceMivetInfo {
    static constexpr int kListCount = 14;

    int32_t mivetId = 0;
    std::vector<std::string> lists[kListCount];

    // The list of a category, or -1.
    static int listOfCategory(int category);
    // Files a master file name (".m4a" appended); false for another category.
    bool addMasterFile(int category, const char* masterFileName);
};
