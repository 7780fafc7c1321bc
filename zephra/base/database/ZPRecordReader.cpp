/*
 * Reads values of the current row by column name, resolving the name on each call and leaving type
 * conversion to SQLite.
 */
#include "zephra/base/database/ZPRecordReader.h"

namespace zephraBase {
namespace Database {

bool ZPRecordReader::next() {
    hmdb::HMError* error = nullptr;
    return reader_->next(error);
}

int ZPRecordReader::column(const char* name) const {
    // Column names outlive a closed connection, so this check keeps the getters from reading
    // through a null statement.
    if (!reader_->statement()) return -1;
    return reader_->columnIndex(name);
}

int ZPRecordReader::intValue(const char* name) const {
    int i = column(name);
    return i < 0 ? 0 : sqlite3_column_int(reader_->statement(), i);
}

const char* ZPRecordReader::textValue(const char* name) const {
    int i = column(name);
    if (i < 0) return nullptr;
    return reinterpret_cast<const char*>(sqlite3_column_text(reader_->statement(), i));
}

double ZPRecordReader::doubleValue(const char* name) const {
    int i = column(name);
    return i < 0 ? 0.0 : sqlite3_column_double(reader_->statement(), i);
}

// Ask this before textValue on the same column: SQLite leaves the reported type undefined after a
// conversion.
bool ZPRecordReader::isNull(const char* name) const {
    int i = column(name);
    return i >= 0 && sqlite3_column_type(reader_->statement(), i) == SQLITE_NULL;
}

}  // namespace Database
}  // namespace zephraBase
