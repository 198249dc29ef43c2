#include "core/db/database_failure.h"

#include "core/db/sqlite_codes.h"

#include <sqlite3.h>

namespace db {

bool is_damaged_database(const std::exception& error) {
    const auto* failure = dynamic_cast<const SQLite::Exception*>(&error);
    return failure != nullptr &&
           (primary_code(*failure) == SQLITE_CORRUPT || primary_code(*failure) == SQLITE_NOTADB);
}

std::optional<std::string> database_failure_kind(const std::exception& error) {
    const auto* failure = dynamic_cast<const SQLite::Exception*>(&error);
    if (failure == nullptr) {
        return std::nullopt;
    }
    return "SQLite::Exception, Fehlercode " + std::to_string(extended_code(*failure));
}

} // namespace db
