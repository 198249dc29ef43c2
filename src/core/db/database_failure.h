// What the windows need to know of a failure of the data store, without the database library.
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace db {

// Whether the failure says that the database file is damaged or is no database at all.
bool is_damaged_database(const std::exception& error);

// "SQLite::Exception, Fehlercode 11" for a failure of the database library, with its extended
// code; nothing for any other failure.
std::optional<std::string> database_failure_kind(const std::exception& error);

} // namespace db
