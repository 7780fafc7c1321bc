// The error record of the SQLite wrapper: a SQLite result code and its text.
//
//   hmdb::HMError* error = nullptr;
//   db.buildStatement(error, statement, sql);   // error stays null
//
// Every signature of the wrapper carries an HMError out-parameter; no
// operation fills it (the connection keeps its last error instead, see
// HMDatabase::lastErrorCode), so callers never own one they did not make.
#pragma once
#include <string>

namespace hmdb {

class HMError {
public:
    HMError() = default;
    HMError(int code, std::string message) : code_(code), message_(std::move(message)) {}

    int code() const { return code_; }
    const std::string& message() const { return message_; }

private:
    int code_ = 0;
    std::string message_;
};

}  // namespace hmdb
