// The system voices: 36 file-name lists. A new record already holds the
// built-in lists 1 to 24; lists 0 and 25 to 35 are filled from the master
// "voices" table by category (100; 400, 600, 700, 800, 900, an always
// empty list, 1100, 1200, then 1300 split by character id 2, any other, 6).
//
//   SystemVoiceInfo voices;                       // built-in lists in place
//   voices.addMasterRow("voice_sys_0400_01", 2, 400);   // list 25
//   voices.lists[1][0];                            // "voice_rarud_0200_01.m4a"
//
// Every file name ends in ".m4a". Plain value; any thread.
#pragma once
#include <string>
#include <vector>

struct SystemVoiceInfo {
    static constexpr int kListCount = 36;

    std::vector<std::string> lists[kListCount];

    SystemVoiceInfo();

    // The list a master row goes to, or -1 for a category without one.
    static int listOf(int category, int characterId);
    // Files a master row (".m4a" appended); false when its category has no list.
    bool addMasterRow(const char* masterFileName, int characterId, int category);
};
