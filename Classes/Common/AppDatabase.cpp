#include "Common/AppDatabase.h"

#include "zephra/base/platform/ZPAndroid.h"

namespace {
unsigned g_opens = 0;
}

// The save database itself lands with the settings; launch only needs the call.
bool AppDatabase::DB_SaveData() {
    ++g_opens;
    return true;
}

unsigned AppDatabase::openCount() { return g_opens; }
