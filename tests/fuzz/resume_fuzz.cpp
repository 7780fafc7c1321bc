// The resume files: the first byte picks "restore.rd" (even) or
// "restore1.rd" (odd); the rest is the file.
#include <cstdio>

#include "Common/gameData.h"
#include "FuzzTarget.h"
#include "zephra/base/io/ZPDirectory.h"

MIVET_FUZZ_TARGET(resume) {
    if (size < 1) return 0;
    fuzzing::scratchDir();
    const std::string docs = zephraBase::IO::Directory::getDocumentsDirectory();
    const bool quest = data[0] & 1;
    const std::string path = docs + "/" + (quest ? gameData::kQuestDataFile : gameData::kRestoreStateFile);
    if (!fuzzing::writeFile(path, data + 1, size - 1)) return 0;
    gameData::deleteInstance();
    gameData* gd = gameData::getInstance();
    if (quest)
        gd->Load_QuestData();
    else
        gd->Load_RestoreState();
    std::remove(path.c_str());
    return 0;
}
