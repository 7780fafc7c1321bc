/*
 * Turns a printf-like format and its arguments into a bound SQLite statement and keeps track of
 * the readers that step it. A query goes from buildSql, which writes the SQL text, through
 * buildStatement, which prepares it, to a second walk over the same format that binds the
 * arguments, and ends in an HMRecordReader that owns the statement. open must succeed first, and
 * close takes the statements back from readers still alive. Failures leave their code and text in
 * lastCode_ and lastMessage_.
 */
#include "zephra/base/database/HMDatabase.h"

#include <unistd.h>

#include <vector>

namespace hmdb {

namespace {

constexpr int kTries = 5;
constexpr useconds_t kRetrySleepUs = 20;

// Extended codes carry the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY.
bool isBusy(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Bounds for files that come from outside: no single text or blob, and no
// SQL text, can make the process allocate without limit.
constexpr int kDefensiveMaxLength = 16 * 1024 * 1024;
constexpr int kDefensiveMaxSqlLength = 100000;

}  // namespace

HMDatabase::HMDatabase(const std::string& path, int flags, const std::string& vfs)
    : path_(path), vfs_(vfs), flags_(flags) {}

HMDatabase::~HMDatabase() {
    close();
}

void HMDatabase::noteResult(int code) {
    lastCode_ = code;
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) {
        lastCode_ = SQLITE_OK;
        lastMessage_.clear();
        return;
    }
    const char* text = handle_ ? sqlite3_errmsg(handle_) : sqlite3_errstr(code);
    lastMessage_ = text ? text : "";
}

int HMDatabase::changes() const {
    return handle_ ? sqlite3_changes(handle_) : 0;
}

bool HMDatabase::open() {
    if (handle_) return true;
    int openFlags = SQLITE_OPEN_READONLY;
    if (flags_ & kWritable) {
        openFlags = SQLITE_OPEN_READWRITE;
        if (flags_ & kCreate) openFlags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, openFlags, vfs_.empty() ? nullptr : vfs_.c_str());
    if (rc != SQLITE_OK) {
        lastCode_ = rc;
        // SQLite usually hands back a handle even when opening fails; it holds the message, so it
        // is closed only after the text is copied.
        lastMessage_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (db) sqlite3_close(db);
        return false;
    }
    handle_ = db;
    sqlite3_extended_result_codes(handle_, 1);
    if (flags_ & kDefensive) applyDefensiveSettings();
    noteResult(SQLITE_OK);
    return true;
}

void HMDatabase::applyDefensiveSettings() {
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
#ifdef SQLITE_DBCONFIG_TRUSTED_SCHEMA
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
#endif
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
#ifdef SQLITE_DBCONFIG_ENABLE_VIEW
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
#endif
    sqlite3_db_config(handle_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(handle_, SQLITE_LIMIT_LENGTH, kDefensiveMaxLength);
    sqlite3_limit(handle_, SQLITE_LIMIT_SQL_LENGTH, kDefensiveMaxSqlLength);
    sqlite3_limit(handle_, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_exec(handle_, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
    // Without memory mapping, a file cut short while it is read gives an I/O error code instead of
    // a bus error signal.
    sqlite3_exec(handle_, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
}

bool HMDatabase::close() {
    if (!handle_) return true;
    // Readers still alive lose their statement now; they report no rows.
    for (HMRecordReader* reader : readers_) reader->detach();
    // Detached readers have no owner, so their destructors neither touch this set nor finalize the
    // statement a second time.
    readers_.clear();
    statements_.clear();
    // Each pass asks for the first remaining statement, since the one just finalized cannot serve
    // as a position. sqlite3_close refuses with SQLITE_BUSY while a statement is left.
    sqlite3_stmt* statement;
    while ((statement = sqlite3_next_stmt(handle_, nullptr)) != nullptr) sqlite3_finalize(statement);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        int rc = sqlite3_close(handle_);
        if (rc == SQLITE_OK) {
            handle_ = nullptr;
            lastCode_ = SQLITE_OK;
            lastMessage_.clear();
            return true;
        }
        lastCode_ = rc;
        usleep(kRetrySleepUs);
    }
    lastMessage_ = sqlite3_errstr(lastCode_);
    // handle_ stays set, so isOpen remains true and close can be called again.
    return false;
}

bool HMDatabase::buildStatement(HMError*& error, sqlite3_stmt*& statement, const char* sql) {
    statement = nullptr;
    if (!handle_ || !sql) {
        lastCode_ = SQLITE_MISUSE;
        lastMessage_ = "not open";
        return false;
    }
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
        sqlite3_reset(found->second);
        statement = found->second;
        return true;
    }
    for (int attempt = 0; attempt < kTries; ++attempt) {
        int rc = sqlite3_prepare_v2(handle_, sql, -1, &statement, nullptr);
        noteResult(rc);
        if (rc == SQLITE_OK && statement) return true;
        if (statement) sqlite3_finalize(statement);
        statement = nullptr;
        if (rc == SQLITE_OK) {
            // An empty or comment-only text prepares to no statement.
            lastCode_ = SQLITE_MISUSE;
            lastMessage_ = "no statement";
            return false;
        }
        if (!isBusy(rc)) return false;
        usleep(kRetrySleepUs);
    }
    return false;
}

// For example "id = %d AND p LIKE '5%%'" becomes "id = ? AND p LIKE '5%'", while "%5d" is refused
// because '5' follows the percent sign. On false, sql may hold the part already written.
bool HMDatabase::buildSql(const char* format, std::string& sql) {
    sql.clear();
    if (!format) return false;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            sql.push_back(*p);
            continue;
        }
        char next = p[1];
        if (next == '\0') break;  // a trailing "%" is dropped
        if (next == 'd' || next == 'f' || next == 's') {
            sql.push_back('?');
        } else if (next == '%') {
            sql.push_back('%');
        } else {
            return false;
        }
        ++p;
    }
    return true;
}

bool HMDatabase::executeFormattedQueryForRead(HMError*& error, HMRecordReader*& reader, const char* format,
                                              va_list arguments) {
    reader = nullptr;
    std::string sql;
    if (!buildSql(format, sql)) {
        lastCode_ = SQLITE_MISUSE;
        lastMessage_ = "format outside %d %f %s";
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    if (!buildStatement(error, statement, sql.c_str())) return false;

    va_list args;
    // The walk consumes a copy, so the caller's list is not advanced and stays the caller's to
    // end.
    va_copy(args, arguments);
    int index = 0;
    bool bound = true;
    for (const char* p = format; *p && bound; ++p) {
        if (*p != '%') continue;
        char next = p[1];
        if (next == '\0') break;
        ++p;
        int rc = SQLITE_OK;
        if (next == 'd') {
            rc = sqlite3_bind_int(statement, ++index, va_arg(args, int));
        } else if (next == 'f') {
            rc = sqlite3_bind_double(statement, ++index, va_arg(args, double));
        } else if (next == 's') {
            const char* text = va_arg(args, const char*);
            ++index;
            // SQLITE_TRANSIENT makes SQLite copy the text, so the caller may free it before the
            // reader is stepped.
            rc = text ? sqlite3_bind_text(statement, index, text, -1, SQLITE_TRANSIENT)
                      : sqlite3_bind_null(statement, index);
        } else {
            continue;  // "%%": nothing bound, no argument consumed
        }
        if (rc != SQLITE_OK) {
            noteResult(rc);
            bound = false;
        }
    }
    va_end(args);
    // Catches a bare "?" in the format: "a = ? AND b = %d" binds 1 value for 2 parameters, and the
    // unbound one would silently read as NULL. The opposite case, a placeholder inside quotes, has
    // already failed in a bind call with SQLITE_RANGE.
    if (bound && index != sqlite3_bind_parameter_count(statement)) {
        lastCode_ = SQLITE_RANGE;
        lastMessage_ = "placeholders and parameters differ";
        bound = false;
    }
    if (!bound) {
        sqlite3_finalize(statement);
        return false;
    }
    reader = new HMRecordReader(this, statement);
    readers_.insert(reader);
    return true;
}

}  // namespace hmdb
