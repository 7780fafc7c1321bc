// A card's voice file names, one list per voice "category_id" in the order
// of kCategories. Every file name is the master "file_name" plus ".m4a".
//
//   VoiceCardInfo voices;
//   voices.fairyId = 101;
//   voices.addMasterFile(2400, "voice_miko_2400_01");   // list 9: "voice_miko_2400_01.m4a"
//
// Plain value; any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VoiceCardInfo {
    static constexpr int kListCount = 12;
    static constexpr int kCategories[kListCount] = {2000, 3000, 3001, 2100, 2300, 2200,
                                                    2600, 2900, 3100, 2400, 2500, 1000};

    int32_t fairyId = 0;
    int32_t hasVoice = 0;  // 1 once any voice row was found
    std::vector<std::string> lists[kListCount];

    // The list of a category, or -1.
    static int listOfCategory(int category);
    // Files a master file name (".m4a" appended); false for another category.
    bool addMasterFile(int category, const char* masterFileName);
};
