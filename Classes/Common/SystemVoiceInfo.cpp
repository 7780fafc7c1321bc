/*
 * Sorts voice file names into numbered lists: the constructor spreads a fixed character table over
 * the low lists, and addMasterRow later appends one master row at a time to the list that listOf
 * picks for its category.
 */
#include "Common/SystemVoiceInfo.h"

namespace {

// The characters of the built-in lists, in list order, with their 0200
// files and their 0300 file (empty for the five without one).
struct BuiltInCharacter {
    const char* files0200[2];
    const char* file0300;
};

const BuiltInCharacter kCharacters[11] = {
    {{"voice_rarud_0200_01", nullptr}, "voice_rarud_0300_01"},
    {{"voice_miko_0200_01", nullptr}, nullptr},
    {{"voice_manai_0200_01", nullptr}, nullptr},
    {{"voice_kagami_0200_01", nullptr}, nullptr},
    {{"voice_komachi_0200_01", nullptr}, nullptr},
    {{"voice_zuzividor_0200_01", "voice_zuzividor_0200_02"}, nullptr},  // rafflesia
    {{"voice_sasara_0200_01", nullptr}, "voice_sasara_0300_01"},
    {{"voice_madeleine_0200_01", nullptr}, "voice_madeleine_0300_01"},
    {{"voice_Katia_0200_01", nullptr}, "voice_Katia_0300_01"},
    {{"voice_akari_0200_01", nullptr}, "voice_akari_0300_01"},
    {{"voice_shimeji_0200_01", nullptr}, "voice_shimeji_0300_01"},
};

std::string m4a(const char* name) {
    return std::string(name) + ".m4a";
}

}  // namespace

// Character c owns list 3 + 2c for its 0200 files and 4 + 2c for its 0300 file; the 0200 files
// also join list 1. For c = 5 two files go to lists 1 and 13, and list 14 stays empty.
SystemVoiceInfo::SystemVoiceInfo() {
    for (int c = 0; c < 11; ++c) {
        const BuiltInCharacter& character = kCharacters[c];
        for (const char* file : character.files0200) {
            if (!file) continue;
            lists[1].push_back(m4a(file));
            lists[3 + 2 * c].push_back(m4a(file));
        }
        if (character.file0300) lists[4 + 2 * c].push_back(m4a(character.file0300));
    }
}

// The character id matters for 1300 only. No category gives 30, so no master row reaches that
// list.
int SystemVoiceInfo::listOf(int category, int characterId) {
    switch (category) {
        case 100: return 0;
        case 400: return 25;
        case 600: return 26;
        case 700: return 27;
        case 800: return 28;
        case 900: return 29;
        case 1100: return 31;
        case 1200: return 32;
        case 1300: return characterId == 2 ? 33 : characterId == 6 ? 35 : 34;
        default: return -1;
    }
}

// A null name appends nothing. Repeated rows are not looked for and append again.
bool SystemVoiceInfo::addMasterRow(const char* masterFileName, int characterId, int category) {
    int list = listOf(category, characterId);
    if (list < 0 || !masterFileName) return false;
    lists[list].push_back(m4a(masterFileName));
    return true;
}
