// The current row of an SQLite statement read by column name, as the row conversions shared by
// both stores read a row (see core/team/result_row.h for the team's).
#pragma once

#include "core/db/database.h"

#include <SQLiteCpp/Statement.h>
#include <cstdint>
#include <optional>
#include <string>

namespace db {

struct StatementRow {
    const SQLite::Statement& statement;

    std::int64_t integer(const char* column) const {
        return statement.getColumn(column).getInt64();
    }
    std::optional<std::int64_t> optional_integer(const char* column) const {
        return optional_id(statement, column);
    }
    std::string text(const char* column) const { return db::text(statement, column); }
    std::optional<std::string> optional_text(const char* column) const {
        return db::optional_text(statement, column);
    }
};

} // namespace db
