/*
 * Passes variadic queries on to the hmdb connection as a va_list and wraps what comes back. One
 * method hands the caller a reader over the rows, the other steps the statement to its end itself;
 * both need the connection to be open.
 */
#include "zephra/base/database/ZPDatabase.h"

#include <cstdarg>

namespace zephraBase {
namespace Database {

ZPDatabase::ZPDatabase(const std::string& path) : ZPDatabase(path, kWritable | kCreate) {}

ZPDatabase::ZPDatabase(const std::string& path, int flags) : db_(new hmdb::HMDatabase(path, flags, "")) {}

ZPDatabase::~ZPDatabase() {
    delete db_;  // closes a connection its owner left open
}

bool ZPDatabase::executeFormattedQueryForRead(ZPDatabaseError*& error, ZPRecordReader*& reader, const char* format,
                                              ...) {
    error = nullptr;
    reader = nullptr;
    hmdb::HMError* hmError = nullptr;
    hmdb::HMRecordReader* hmReader = nullptr;
    va_list args;
    va_start(args, format);
    bool ok = db_->executeFormattedQueryForRead(hmError, hmReader, format, args);
    va_end(args);
    // The new ZPRecordReader takes over hmReader and deletes it with itself.
    if (hmReader) reader = new ZPRecordReader(hmReader);
    if (hmError) error = new ZPDatabaseError(hmError);
    return ok;
}

bool ZPDatabase::executeFormattedQuery(ZPDatabaseError*& error, const char* format, ...) {
    error = nullptr;
    hmdb::HMError* hmError = nullptr;
    hmdb::HMRecordReader* hmReader = nullptr;
    va_list args;
    va_start(args, format);
    bool ok = db_->executeFormattedQueryForRead(hmError, hmReader, format, args);
    va_end(args);
    if (hmError) error = new ZPDatabaseError(hmError);
    if (!hmReader) return false;
    // Preparing and binding run nothing; the statement takes effect only in these steps, and rows
    // it yields are dropped.
    while (hmReader->next(hmError)) {
    }
    bool finished = !hmReader->failed();
    delete hmReader;  // the connection keeps the step's error code
    return ok && finished;
}

}  // namespace Database
}  // namespace zephraBase
