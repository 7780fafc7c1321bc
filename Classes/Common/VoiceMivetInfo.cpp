/*
 * Maps a voice category to one of fourteen lists and appends the file name there.
 */
#include "Common/VoiceMivetInfo.h"

int VoiceMivetInfo::listOfCategory(int category) {
    static const int kSingle[] = {1400, 1500, 1600, 1700};
    for (int i = 0; i < 4; ++i)
        if (kSingle[i] == category) return i;
    if (category >= 900 && category <= 908) return 4;
    static const int kAfter[] = {1000, 1002, 1001, 1003, 1006, 1007, 1800, 1900, 3200};
    // List 4 is taken by the 900 to 908 range, so these start at 5: 1001, at index 2, gives list
    // 7.
    for (int i = 0; i < 9; ++i)
        if (kAfter[i] == category) return 5 + i;
    return -1;
}

bool VoiceMivetInfo::addMasterFile(int category, const char* masterFileName) {
    int list = listOfCategory(category);
    if (list < 0 || !masterFileName) return false;
    lists[list].push_back(std::string(masterFileName) + ".m4a");
    return true;
}
