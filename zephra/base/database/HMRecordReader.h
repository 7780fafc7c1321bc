// One prepared statement being stepped, with its result column names.
//
//   hmdb::HMRecordReader* reader = nullptr;
//   if (db.executeFormattedQueryForRead(error, reader, "SELECT id FROM t", args)) {
//       while (reader->next(error)) use(sqlite3_column_int(reader->statement(), 0));
//       bool clean = !reader->failed();   // end of rows, not a read error
//       delete reader;
//   }
//
// The reader owns its statement and finalizes it when deleted. When its
// connection closes first, the connection finalizes the statement and
// detaches the reader, which then reports no rows. Game thread only.
#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

#include "zephra/base/database/HMError.h"

namespace hmdb {

class HMDatabase;

class HMRecordReader {
public:
    HMRecordReader(HMDatabase* owner, sqlite3_stmt* statement);
    ~HMRecordReader();
    HMRecordReader(const HMRecordReader&) = delete;
    HMRecordReader& operator=(const HMRecordReader&) = delete;

    // Steps once: true on a row; false at the end of the rows or on an
    // error (failed() tells which). A busy or locked database is tried up
    // to 5 times, 20 microseconds apart.
    bool next(HMError*& error);

    // True when the last next() ended on an error rather than the end.
    bool failed() const { return failed_; }
    // The SQLite result of the last step (SQLITE_ROW, SQLITE_DONE or an error).
    int lastResult() const { return lastResult_; }

    // The column of that exact (case-sensitive) result name, or -1.
    int columnIndex(const char* name) const;
    const std::vector<std::string>& columnNames() const { return names_; }
    sqlite3_stmt* statement() const { return statement_; }

private:
    friend class HMDatabase;
    void detach();  // the connection finalized the statement

    HMDatabase* owner_;
    sqlite3_stmt* statement_;
    std::vector<std::string> names_;
    int lastResult_ = SQLITE_OK;
    bool failed_ = false;
};

}  // namespace hmdb
