// The result codes of an SQLite failure. The online backup reports its failures with the
// extended code in place of the error code, every other call with the primary one; these read
// both alike.
#pragma once

#include <SQLiteCpp/Exception.h>

namespace db {

// The primary result code (SQLITE_FULL, SQLITE_CORRUPT, ...).
inline int primary_code(const SQLite::Exception& error) {
    return error.getErrorCode() & 0xff;
}

// The extended result code (SQLITE_READONLY_ROLLBACK, ...), or the primary one when SQLite
// gave no other.
inline int extended_code(const SQLite::Exception& error) {
    return error.getExtendedErrorCode() > 0 ? error.getExtendedErrorCode() : error.getErrorCode();
}

} // namespace db
