// The master database: a downloaded SQLite file read into the master lists.
#include <cstdio>

#include "Common/AppDatabase.h"
#include "Common/MasterData.h"
#include "Common/gameData.h"
#include "FuzzTarget.h"

MIVET_FUZZ_TARGET(masterdb) {
    fuzzing::scratchDir();
    gameData::getInstance();
    const std::string path = AppDatabase::Get_MasterDBPath();
    MasterData::DB_Close();
    if (!fuzzing::writeFile(path, data, size)) return 0;
    if (MasterData::DB_Open()) MasterData::Set_MasterTable();
    MasterData::DB_Close();
    std::remove(path.c_str());
    return 0;
}
