// The texts the player sees, by message id, from the master database's
// "messages" table (column "zh"), with a few built-in texts for the time
// before the master database exists.
//
//   const char* title = r4MessageManager::Get_Message(3);   // "往標題畫面" without a master database
//   r4MessageManager::Load_DB();                            // after the master database was replaced
//
// The table is loaded into memory once and reloaded by Load_DB. While it
// is empty, every look-up (other than ids 23 and 24) tries the load again,
// so texts appear as soon as the master database is present. The master
// database is opened read-only and hardened, and never created: a missing
// file leaves no file behind. Game thread only; a returned text stays
// valid until the next Load_DB.
#pragma once

class r4MessageManager {
public:
    // Empties the table and reads it again; non-zero when the query ran.
    static int Load_DB();
    // The text of an id: the table's text, "" for an id without a row, or
    // the built-in text while the table is empty.
    static const char* Get_Message(int id);
    // Ids held in memory (0 while the table is empty).
    static int Count();
};
