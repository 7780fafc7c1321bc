// The facade's error record: wraps one hmdb::HMError.
//
// The facade's error out-parameters stay null (no operation makes one); the
// connection's last failure is read with ZPDatabase::lastErrorCode instead.
#pragma once
#include "zephra/base/database/HMError.h"

namespace zephraBase {
namespace Database {

class ZPDatabaseError {
public:
    explicit ZPDatabaseError(hmdb::HMError* error) : error_(error) {}
    ~ZPDatabaseError() { delete error_; }
    ZPDatabaseError(const ZPDatabaseError&) = delete;
    ZPDatabaseError& operator=(const ZPDatabaseError&) = delete;

    int code() const { return error_ ? error_->code() : 0; }
    const char* message() const { return error_ ? error_->message().c_str() : ""; }

private:
    hmdb::HMError* error_;  // owned
};

}  // namespace Database
}  // namespace zephraBase
