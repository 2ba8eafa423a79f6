#pragma once

#include <stdexcept>
#include <string>

namespace bank_draft {

// The core reports every failure as an Error whose message a user can act on;
// the widget layer catches it at the edge of each command and shows it.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A database statement failed (locked file, read-only file, full disk, ...).
class DbError : public Error {
public:
    DbError(const std::string& message, int code) : Error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// A write broke a constraint: a referenced payee or drawer, a duplicate serial.
class IntegrityError : public DbError {
public:
    using DbError::DbError;
};

}  // namespace bank_draft
