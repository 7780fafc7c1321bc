/*
 * Steps a prepared SQLite statement row by row and tells the owning connection when it ends or
 * fails. A closing connection calls detach, which clears both pointers; from then on next fails
 * with SQLITE_MISUSE.
 */
#include "zephra/base/database/HMRecordReader.h"

#include <unistd.h>

#include "zephra/base/database/HMDatabase.h"

namespace hmdb {

namespace {

constexpr int kTries = 5;
constexpr useconds_t kRetrySleepUs = 20;

bool isBusy(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

HMRecordReader::HMRecordReader(HMDatabase* owner, sqlite3_stmt* statement) : owner_(owner), statement_(statement) {
    // The names are copied now, so columnIndex still works after the connection has finalized the
    // statement. A statement without result columns, such as a plain INSERT, gives a count of 0.
    int count = sqlite3_column_count(statement_);
    names_.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement_, i);
        names_.emplace_back(name ? name : "");
    }
}

HMRecordReader::~HMRecordReader() {
    if (statement_) sqlite3_finalize(statement_);
    if (owner_) owner_->forget(this);
}

void HMRecordReader::detach() {
    statement_ = nullptr;
    owner_ = nullptr;
}

bool HMRecordReader::next(HMError*& error) {
    if (!statement_) {
        failed_ = true;
        lastResult_ = SQLITE_MISUSE;
        return false;
    }
    for (int attempt = 0; attempt < kTries; ++attempt) {
        int rc = sqlite3_step(statement_);
        lastResult_ = rc;
        if (rc == SQLITE_ROW) {
            failed_ = false;
            return true;
        }
        if (rc == SQLITE_DONE) {
            failed_ = false;
            if (owner_) owner_->noteResult(rc);
            // Callers stop at this result: stepping again after SQLITE_DONE makes SQLite rerun the
            // statement from its start.
            return false;
        }
        if (owner_) owner_->noteResult(rc);
        // Only a busy or locked database is worth another step: after any
        // other error SQLite would reset and rerun the statement.
        if (!isBusy(rc)) break;
        usleep(kRetrySleepUs);
    }
    failed_ = true;
    return false;
}

// With duplicate names the leftmost column wins.
int HMRecordReader::columnIndex(const char* name) const {
    if (!name) return -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace hmdb
