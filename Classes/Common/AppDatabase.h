// The save store "save.sqlite3" and the master database.
#pragma once

class AppDatabase {
public:
    // Opens the save database and makes sure the device key exists.
    static bool DB_SaveData();
    static unsigned openCount();
};
