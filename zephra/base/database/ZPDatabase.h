// All SQLite access of the game: printf-like query formats whose %d, %f and
// %s become bound parameters, so values never become part of the SQL text.
//
//   zephraBase::Database::ZPDatabase db(path);          // writable, created when missing
//   zephraBase::Database::ZPDatabaseError* error = nullptr;
//   if (db.open()) {
//       db.executeFormattedQuery(error, "UPDATE app_version SET version = %s WHERE id = 1", "1.0.4");
//       zephraBase::Database::ZPRecordReader* rows = nullptr;
//       if (db.executeFormattedQueryForRead(error, rows, "SELECT zh FROM messages WHERE id = %d", 23)) {
//           while (rows->next()) ...;
//           delete rows;
//       }
//       db.close();
//   }
//
// Formats are string constants of the program: the compiler checks each
// call's arguments against its format (%d int, %f double, %s const char*);
// any "%" sequence other than %d, %f, %s and %% is refused at run time.
// Outside text is always an argument, never part of a format.
//
// Failures are false results without a message; lastErrorCode() and
// lastErrorMessage() tell what SQLite reported (constraint, read-only,
// disk full, no such table ...). Game thread only. The destructor closes a
// connection still open.
#pragma once
#include <string>

#include "zephra/base/database/HMDatabase.h"
#include "zephra/base/database/ZPDatabaseError.h"
#include "zephra/base/database/ZPRecordReader.h"

namespace zephraBase {
namespace Database {

class ZPDatabase {
public:
    static constexpr int kWritable = hmdb::HMDatabase::kWritable;
    static constexpr int kCreate = hmdb::HMDatabase::kCreate;
    static constexpr int kDefensive = hmdb::HMDatabase::kDefensive;
    // A file from outside, only ever read: never created, hardened.
    static constexpr int kUntrustedReadOnly = kDefensive;

    // Writable and created when missing (flags 3).
    explicit ZPDatabase(const std::string& path);
    ZPDatabase(const std::string& path, int flags);
    virtual ~ZPDatabase();
    ZPDatabase(const ZPDatabase&) = delete;
    ZPDatabase& operator=(const ZPDatabase&) = delete;

    bool open() { return db_->open(); }
    bool close() { return db_->close(); }
    bool isOpen() const { return db_->isOpen(); }

    // Runs a query with result rows; on success `reader` is a new reader
    // before the first row, which the caller deletes.
    bool executeFormattedQueryForRead(ZPDatabaseError*& error, ZPRecordReader*& reader, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Runs a statement without result rows to its end. True only when it
    // was prepared, bound and ran to completion: a constraint, a read-only
    // file or a full disk is a false result.
    bool executeFormattedQuery(ZPDatabaseError*& error, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    int lastErrorCode() const { return db_->lastErrorCode(); }
    const char* lastErrorMessage() const { return db_->lastErrorMessage().c_str(); }
    // Rows changed by the last finished statement.
    int changes() const { return db_->changes(); }
    const std::string& path() const { return db_->path(); }

private:
    hmdb::HMDatabase* db_;  // owned
};

}  // namespace Database
}  // namespace zephraBase
