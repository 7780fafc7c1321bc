// One SQLite connection with printf-like queries whose %d, %f and %s become
// bound parameters.
//
//   hmdb::HMDatabase db(path, hmdb::HMDatabase::kWritable | hmdb::HMDatabase::kCreate, "");
//   if (db.open()) {
//       hmdb::HMError* error = nullptr;
//       hmdb::HMRecordReader* reader = nullptr;
//       if (db.executeFormattedQueryForRead(error, reader, format, args)) { ...; delete reader; }
//       db.close();
//   }
//
// Format grammar: "%d" binds an int, "%f" a double, "%s" a NUL-terminated
// text (null binds NULL), each as one "?" parameter numbered from 1; "%%" is
// a literal "%"; a "%" at the very end is dropped. Any other "%" sequence
// refuses the query, since the compile-time check of callers follows
// printf's grammar and would let an argument through that this walk would
// not consume. A query whose parameter count differs from the placeholders
// (for example a placeholder inside quotes) is refused with nothing run.
//
// Game thread only. The destructor closes the connection when still open.
#pragma once
#include <sqlite3.h>

#include <cstdarg>
#include <map>
#include <set>
#include <string>

#include "zephra/base/database/HMError.h"
#include "zephra/base/database/HMRecordReader.h"

namespace hmdb {

class HMDatabase {
public:
    // Access flags. Neither writable nor create opens read-only; create is
    // honoured only together with writable. Defensive applies SQLite's
    // hardening for files that come from outside (see open()).
    static constexpr int kWritable = 0x1;
    static constexpr int kCreate = 0x2;
    static constexpr int kDefensive = 0x4;

    HMDatabase(const std::string& path, int flags, const std::string& vfs);
    ~HMDatabase();
    HMDatabase(const HMDatabase&) = delete;
    HMDatabase& operator=(const HMDatabase&) = delete;

    // True at once when open. A read-only open never creates the file: a
    // missing file fails with SQLITE_CANTOPEN and nothing appears on disk.
    // With kDefensive the connection also gets SQLite's defensive mode,
    // untrusted schema, no triggers, views or extension loading, checked
    // cell sizes, no memory mapping and bounded text and SQL lengths.
    bool open();
    // True when not open. Finalizes every statement still prepared (their
    // readers are detached), then tries to close up to 5 times.
    bool close();
    bool isOpen() const { return handle_ != nullptr; }

    // Prepares the whole SQL text (a busy database is tried up to 5 times).
    bool buildStatement(HMError*& error, sqlite3_stmt*& statement, const char* sql);

    // Builds, prepares and binds a formatted query; on success `reader`
    // receives a new reader (the caller deletes it) before the first row.
    bool executeFormattedQueryForRead(HMError*& error, HMRecordReader*& reader, const char* format, va_list arguments);

    // The SQLite result code and text of the last failure on this
    // connection (SQLITE_OK and "" after a success).
    int lastErrorCode() const { return lastCode_; }
    const std::string& lastErrorMessage() const { return lastMessage_; }
    // Rows changed by the last finished INSERT, UPDATE or DELETE.
    int changes() const;

    const std::string& path() const { return path_; }
    sqlite3* handle() const { return handle_; }

    // The SQL text a format becomes; false when the format holds a "%"
    // sequence outside the grammar. Exposed for the facade's tests.
    static bool buildSql(const char* format, std::string& sql);

private:
    friend class HMRecordReader;
    void forget(HMRecordReader* reader) { readers_.erase(reader); }
    void noteResult(int code);
    void applyDefensiveSettings();

    std::string path_;
    std::string vfs_;
    int flags_;
    sqlite3* handle_ = nullptr;
    // Looked up before preparing; nothing enters statements into it, so
    // every query prepares its own statement.
    std::map<std::string, sqlite3_stmt*> statements_;
    std::set<HMRecordReader*> readers_;
    int lastCode_ = SQLITE_OK;
    std::string lastMessage_;
};

}  // namespace hmdb
