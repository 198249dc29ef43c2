// The current row of an SQLite statement read by column name, as the row conversions shared by
// both stores read a row (see core/team/result_row.h for the team's).
#pragma once

#include "core/db/database.h"

#include <SQLiteCpp/Statement.h>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace db {

// The places of a statement's columns, each name looked up once for all its rows. The names are
// the row readers' literals, so their addresses stand for them.
class ColumnPlaces {
public:
    explicit ColumnPlaces(const SQLite::Statement& statement) : statement_(statement) {}

    int operator()(const char* name) const {
        for (const auto& [known, place] : found_) {
            if (known == name) {
                return place;
            }
        }
        const int place = statement_.getColumnIndex(name);
        found_.emplace_back(name, place);
        return place;
    }

private:
    const SQLite::Statement& statement_;
    mutable std::vector<std::pair<const char*, int>> found_;
};

struct StatementRow {
    const SQLite::Statement& statement;
    const ColumnPlaces& places;

    std::int64_t integer(const char* column) const {
        return statement.getColumn(places(column)).getInt64();
    }
    std::optional<std::int64_t> optional_integer(const char* column) const {
        return optional_id(statement, places(column));
    }
    std::string text(const char* column) const { return db::text(statement, places(column)); }
    std::optional<std::string> optional_text(const char* column) const {
        return db::optional_text(statement, places(column));
    }
    // A customer's hourly rate, as optional_rate reads it.
    std::optional<std::int64_t> rate(const char* column, Id customer_id) const {
        return optional_rate(statement, places(column), customer_id);
    }
};

} // namespace db
