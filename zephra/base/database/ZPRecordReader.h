// The rows of one query, read by result column name.
//
//   ZPRecordReader* rows = nullptr;
//   if (db.executeFormattedQueryForRead(error, rows, "SELECT id, zh FROM messages")) {
//       while (rows->next()) store(rows->intValue("id"), rows->textValue("zh"));
//       if (rows->failed()) ...;        // a read error, not the end of the rows
//       delete rows;
//   }
//
// Owns its hmdb reader (and through it the statement). Values belong to the
// current row: a text stays valid until the next step. A reader whose
// connection was closed reports no rows. Game thread only.
#pragma once
#include "zephra/base/database/HMRecordReader.h"

namespace zephraBase {
namespace Database {

class ZPRecordReader {
public:
    explicit ZPRecordReader(hmdb::HMRecordReader* reader) : reader_(reader) {}
    ~ZPRecordReader() { delete reader_; }
    ZPRecordReader(const ZPRecordReader&) = delete;
    ZPRecordReader& operator=(const ZPRecordReader&) = delete;

    // Next row: true on a row, false at the end or on an error.
    bool next();
    // True when the last next() stopped on an error rather than the end.
    bool failed() const { return reader_->failed(); }

    // The column as a 32-bit integer; 0 when no column has that name.
    int intValue(const char* name) const;
    // The column's text, or null when no column has that name (SQL NULL
    // reads as null too; see isNull).
    const char* textValue(const char* name) const;
    // The column as a double; 0 when absent.
    double doubleValue(const char* name) const;
    // True when the column's value is NULL; false when absent.
    bool isNull(const char* name) const;
    bool hasColumn(const char* name) const { return reader_->columnIndex(name) >= 0; }

private:
    int column(const char* name) const;

    hmdb::HMRecordReader* reader_;  // owned
};

}  // namespace Database
}  // namespace zephraBase
