/*
 * Files voice names by category, the category's index in kCategories choosing the list.
 */
#include "Common/VoiceCardInfo.h"

// Before C++17, indexing the array at run time needs this definition to link.
constexpr int VoiceCardInfo::kCategories[];

int VoiceCardInfo::listOfCategory(int category) {
    for (int i = 0; i < kListCount; ++i)
        if (kCategories[i] == category) return i;
    return -1;
}

bool VoiceCardInfo::addMasterFile(int category, const char* masterFileName) {
    int list = listOfCategory(category);
    if (list < 0 || !masterFileName) return false;
    lists[list].push_back(std::string(masterFileName) + ".m4a");
    return true;
}
