/*
 * Answers text look-ups from a map filled from the messages table, with a built-in switch standing
 * in while the map is empty. Load_DB reads the rows into a local map and swaps it in only after a
 * complete read. Get_Message starts that load itself whenever it finds the map empty, so a failing
 * load can run on many calls in a row, and sameFailure keeps those from flooding the log.
 */
#include "Manager/r4MessageManager.h"

#include <sys/stat.h>

#include <map>
#include <string>

#include "Common/AppDatabase.h"
#include "Common/PrintMsg.h"
#include "zephra/base/database/ZPDatabase.h"

using zephraBase::Database::ZPDatabase;
using zephraBase::Database::ZPDatabaseError;
using zephraBase::Database::ZPRecordReader;

namespace {

const char* const kSource = PRINT_MSG_SOURCE("Manager/r4MessageManager");

std::map<int, std::string> _MessList;
// Non-null only while Load_DB is reading; closeConnection deletes it and resets it to null.
ZPDatabase* g_connection = nullptr;

// What the last failed load saw, so that a look-up loop while the file is
// missing or broken reports it once rather than on every call.
struct FailureMark {
    int kind = 0;  // 0 none, 1 missing, 2 query failed
    long long mtime = 0;
    long long size = 0;
};
FailureMark g_lastFailure;

// Compares this failure with the last one and then remembers it. A missing file passes null, so
// its time and size stay 0. A failed query includes both, so a replaced file that still fails is
// reported again.
bool sameFailure(int kind, const struct stat* st) {
    FailureMark mark;
    mark.kind = kind;
    if (st) {
        mark.mtime = static_cast<long long>(st->st_mtime);
        mark.size = static_cast<long long>(st->st_size);
    }
    bool same = mark.kind == g_lastFailure.kind && mark.mtime == g_lastFailure.mtime && mark.size == g_lastFailure.size;
    g_lastFailure = mark;
    return same;
}

// "\" followed by "n" becomes a line break; nothing else changes.
std::string convertLineBreaks(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        // Reading p[1] stays inside the text, since after the last character comes the terminator.
        // The four characters a, \, n, b come out as three.
        if (p[0] == '\\' && p[1] == 'n') {
            out.push_back('\n');
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

const char* builtIn(int id) {
    switch (id) {
        case 1: return "發生了無法預期的錯誤。";
        case 2: return "如狀況沒有改善，煩請\n回去標題畫面一次，再繼續遊戲。";
        case 3: return "往標題畫面";
        case 4: return "再試一次";
        case 5: return "階段連線逾時";
        case 6: return "煩請您再次\n登入遊戲";
        case 7: return "請於訊號良好的地方再試一次";
        case 8: return "發生錯誤";
        case 9: return "煩請您再次\n登入遊戲\n如狀況沒有改善，\n請聯絡客戶服務查詢";
        case 10: return "資料錯誤";
        case 11: return "發生通訊錯誤";
        case 12: return "請於訊號良好的地方再試一次\n要再試一次嗎？";
        case 14: return "取消";
        case 15: return "無視";
        case 16: return "中斷存檔有破損\n將停止讀取，回到標題畫面";
        case 17: return "中斷存檔有破損\n將停止讀取，回到我的主頁";
        case 18: return "伺服器錯誤";
        case 19: return "通訊錯誤";
        case 20: return "連接錯誤";
        case 21: return "裝置端的暫存檔案已刪除";
        case 22: return "完了";
        default: return "";
    }
}

void closeConnection() {
    if (!g_connection) return;
    g_connection->close();
    delete g_connection;
    g_connection = nullptr;
}

}  // namespace

int r4MessageManager::Load_DB() {
    // The old texts go first, so a load that fails below leaves the table empty and look-ups fall
    // back to the built-in texts.
    _MessList.clear();
    closeConnection();

    std::string path = AppDatabase::Get_MasterDBPath();
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (!sameFailure(1, nullptr)) Print_Msg(4, kSource, __LINE__, "the master database is missing; built-in texts only");
        return 0;
    }

    g_connection = new ZPDatabase(path, AppDatabase::kMasterDBFlags);
    // Rows gather here first: a half-read table in _MessList would stop both the retries and the
    // built-in texts in Get_Message.
    std::map<int, std::string> loaded;
    bool ran = false;
    if (g_connection->open()) {
        ZPDatabaseError* error = nullptr;
        ZPRecordReader* rows = nullptr;
        if (g_connection->executeFormattedQueryForRead(error, rows, "select id, zh from messages")) {
            while (rows->next()) {
                // A row without text is left out, so its id looks up as "" and is not counted.
                // When an id occurs twice, the later row wins.
                if (rows->isNull("zh")) continue;
                const char* text = rows->textValue("zh");
                loaded[rows->intValue("id")] = convertLineBreaks(text ? text : "");
            }
            ran = !rows->failed();
            delete rows;
        }
    }
    closeConnection();
    if (!ran) {
        if (!sameFailure(2, &st)) Print_Msg(2, kSource, __LINE__, "Load message db error");
        return 0;
    }
    // Forgetting the last failure lets the same one be logged again if it returns after a good
    // load. A query that yields no rows also gets here and returns 1, yet the map stays empty and
    // the next look-up loads again.
    g_lastFailure = FailureMark();
    _MessList.swap(loaded);
    return 1;
}

const char* r4MessageManager::Get_Message(int id) {
    // These two ids are answered before the table is consulted, so a row with id 23 or 24 is not
    // used and asking for them starts no load.
    if (id == 23) return "更新";
    if (id == 24) return "程式需要更新\n將移動往下載頁面";
    if (_MessList.empty()) Load_DB();
    if (!_MessList.empty()) {
        auto found = _MessList.find(id);
        return found == _MessList.end() ? "" : found->second.c_str();
    }
    return builtIn(id);
}

int r4MessageManager::Count() {
    return static_cast<int>(_MessList.size());
}
